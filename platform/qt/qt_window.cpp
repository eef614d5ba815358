/*
 * Implements the recorder's window on a fixed-size Qt dialog: the constructor builds one widget
 * per layout-table entry and keeps those with ids in lookup maps, and the IWindow setters find
 * controls there by id and change them. RunModal links a dialog object for the length of exec();
 * while one is linked, button clicks, Escape and Enter, the close box, context-menu choices and
 * timer ticks go to it, and with none linked they are ignored or left to QDialog. Message boxes,
 * file choosers and other dialogs open as modal children of this window.
 */
#include "platform/qt/qt_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>

#include "app/profile_name.h"
#include "panel/panel_ids.h"
#include "platform/qt/hint_dialogs.h"
#include "platform/qt/image_control.h"
#include "platform/qt/panel_layout.h"
#include "platform/qt/panel_widgets.h"

namespace harkdeck {

namespace {

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CQtWindow::CQtWindow(std::string profile) : m_profile(std::move(profile)) {
  setWindowTitle(QString::fromStdString(ProfileTitle(kMainTitle, m_profile)));
  setWindowIcon(m_bitmaps.ProgramIcon());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // The window's size goes through the same dialog-unit scaling as its controls, and the user
  // cannot resize it.
  setFixedSize(FromDialogUnits(0, 0, kMainWidthDu, kMainHeightDu).size());
  SetPanelColours(this);
  BuildPanel();
  // Ticks reach the dialog only while RunModal has one linked, and carry the id given to the last
  // StartTimer.
  connect(&m_timer, &QTimer::timeout, this, [this] {
    if (m_dialog != nullptr) m_dialog->OnTimer(m_timerId);
  });
}

void CQtWindow::BuildPanel() {
  for (const CTemplateControl& entry : PanelControls()) {
    const QRect place = FromDialogUnits(entry.x, entry.y, entry.width, entry.height);
    QWidget* control = nullptr;
    switch (entry.kind) {
      case CControlKind::kButton:
      case CControlKind::kBitmap: {
        const bool notify = entry.kind == CControlKind::kButton;
        auto* image = new CImageControl(this, notify);
        image->move(place.topLeft());
        image->resize(place.size());
        image->ShowImage(entry.image, m_bitmaps.Find(entry.image));
        if (notify) {
          const int id = entry.id;
          connect(image, &CImageControl::clicked, this,
                  [this, id](Qt::KeyboardModifiers modifiers) { Click(id, modifiers); });
        }
        // Image controls also get their own map, so SetImage and ImageOf reach them without a
        // cast.
        if (entry.id != -1) m_images[entry.id] = image;
        control = image;
        break;
      }
      case CControlKind::kGroupBox:
        control = MakeGroupBox(this, place);
        break;
      case CControlKind::kMeter:
        m_meter = MakeMeter(this, place);
        control = m_meter;
        break;
      case CControlKind::kSlider:
        m_slider = MakeSlider(this, place);
        control = m_slider;
        break;
      case CControlKind::kText:
      case CControlKind::kCentredText:
        control = MakeText(this, place, QString::fromLatin1(entry.text),
                           entry.kind == CControlKind::kCentredText);
        break;
    }
    // Every case above sets control, which this step relies on; the object name lets a control be
    // found by its id as text.
    if (entry.id != -1) {
      control->setObjectName(QString::number(entry.id));
      m_controls[entry.id] = control;
    }
  }
}

CDialogResult CQtWindow::RunModal(IWindowEvents& dialog) {
  // Linked before OnInitDialog so a timer started there, and every event during exec(), is passed
  // on to it.
  m_dialog = &dialog;
  dialog.OnInitDialog();
  const int result = exec();
  // The timer stops before OnDestroy and the link is cleared after it, so no tick reaches a dialog
  // that has torn down.
  m_timer.stop();
  dialog.OnDestroy();
  m_dialog = nullptr;
  // Only done(Accepted), which EndDialog gives for kOk, maps to kOk; any other end is kCancel.
  return result == QDialog::Accepted ? CDialogResult::kOk : CDialogResult::kCancel;
}

void CQtWindow::Click(int controlId, Qt::KeyboardModifiers modifiers) {
  // Stored before OnCommand so IsCtrlDown, asked from inside the handler, tells how this click was
  // made; the value stays until the next click.
  m_clickModifiers = modifiers;
  if (m_dialog != nullptr) m_dialog->OnCommand(controlId);
}

void CQtWindow::SetImage(int controlId, int bitmapId) {
  const auto found = m_images.find(controlId);
  if (found != m_images.end()) found->second->ShowImage(bitmapId, m_bitmaps.Find(bitmapId));
}

int CQtWindow::ImageOf(int controlId) const {
  const auto found = m_images.find(controlId);
  return found == m_images.end() ? 0 : found->second->BitmapId();
}

void CQtWindow::SetText(int controlId, const std::string& text) {
  // Only label controls take text; other kinds and unknown ids are ignored.
  if (auto* label = qobject_cast<QLabel*>(Control(controlId)); label != nullptr) {
    ShowFittedText(label, QString::fromStdString(text));
  }
}

void CQtWindow::SetMeter(int position) {
  if (m_meter->value() != position) m_meter->setValue(position);
}

// The table holds exactly one slider and one meter, so BuildPanel has set both pointers before any
// call here.
int CQtWindow::SliderPosition() { return m_slider->value(); }

void CQtWindow::SetSliderPosition(int position) { m_slider->setValue(position); }

void CQtWindow::SetTitle(const std::string& title) {
  setWindowTitle(QString::fromStdString(ProfileTitle(title, m_profile)));
}

CBoxAnswer CQtWindow::MessageBox(const std::string& text, CBoxKind kind) {
  QMessageBox box(this);
  // The application palette keeps the box from inheriting the panel's navy and yellow from this
  // parent.
  box.setPalette(QApplication::palette());
  box.setWindowTitle(windowTitle());
  // Script lines and file names are shown as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  switch (kind) {
    case CBoxKind::kOk:
      box.setIcon(QMessageBox::Information);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case CBoxKind::kError:
      box.setIcon(QMessageBox::Critical);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case CBoxKind::kYesNo:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
  }
  const int answer = box.exec();
  // Ok and error boxes report kOk however they were closed; a yes/no box counts anything but Yes,
  // such as Escape, as kNo.
  if (kind != CBoxKind::kYesNo) return CBoxAnswer::kOk;
  return answer == QMessageBox::Yes ? CBoxAnswer::kYes : CBoxAnswer::kNo;
}

void CQtWindow::ShowDialog(const CDialogTemplate& dialog) {
  RunTemplateDialog(this, dialog, m_bitmaps.ProgramIcon());
}

bool CQtWindow::EditText(const std::string& caption, std::string* text) {
  return RunDateTimeDialog(this, caption, text);
}

std::optional<std::string> CQtWindow::ChooseFileToOpen(const CFileDialogRequest& request) {
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!request.initialFolder.empty()) {
    dialog.setDirectory(QString::fromStdString(request.initialFolder));
  }
  if (!request.defaultExtension.empty()) {
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
  }
  // A pattern given as the proposed name ("*.txt") narrows the list as the
  // filter does; a plain name is proposed as it is.
  QStringList filters;
  // A filter name wins over a pattern in fileName: with fileName "*.txt" and no filter name the
  // list is "*.txt" and "All files (*)" and nothing is preselected, while "notes.txt" is
  // preselected with no filter list.
  if (!request.filterName.empty()) {
    filters << QString::fromStdString(request.filterName);
  } else if (request.fileName.find('*') != std::string::npos) {
    filters << QString::fromStdString(request.fileName);
  }
  if (!filters.isEmpty()) dialog.setNameFilters(filters << QStringLiteral("All files (*)"));
  if (!request.fileName.empty() && request.fileName.find('*') == std::string::npos) {
    dialog.selectFile(QString::fromStdString(request.fileName));
  }
  // A cancelled dialog, or one with nothing selected, gives no path; otherwise the first selected
  // file.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

bool CQtWindow::IsCtrlDown() { return (m_clickModifiers & Qt::ControlModifier) != 0; }

void CQtWindow::StartTimer(int id, int periodMs) {
  m_timerId = id;
  // One timer serves every id: starting again replaces both the id and the period.
  m_timer.start(periodMs);
}

void CQtWindow::EndDialog(CDialogResult result) {
  done(result == CDialogResult::kOk ? QDialog::Accepted : QDialog::Rejected);
}

QWidget* CQtWindow::Control(int controlId) const {
  const auto found = m_controls.find(controlId);
  return found == m_controls.end() ? nullptr : found->second;
}

void CQtWindow::keyPressEvent(QKeyEvent* event) {
  // Escape and Enter go to the dialog's handlers instead of QDialog's own reject and accept, so
  // the dialog decides whether the window closes.
  if (m_dialog == nullptr) return QDialog::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Escape:
      m_dialog->OnCancel();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      m_dialog->OnOK();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void CQtWindow::closeEvent(QCloseEvent* event) {
  // The close box takes the cancel path; done() then hides the window.
  event->ignore();
  if (m_dialog != nullptr) m_dialog->OnCancel();
}

void CQtWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setPalette(QApplication::palette());
  QAction* about = menu.addAction(FromView(kAboutMenuText));
  QAction* room = menu.addAction(FromView(kListeningRoomMenuText));
  const QAction* chosen = menu.exec(event->globalPos());
  // The menu runs its own event loop, so the link is checked after it returns; closing it without
  // a choice gives null, which matches neither action.
  if (m_dialog == nullptr) return;
  if (chosen == about) m_dialog->OnSysCommand(kAboutCommand);
  if (chosen == room) m_dialog->OnSysCommand(kListeningRoomCommand);
}

}  // namespace harkdeck
