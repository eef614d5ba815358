/*
 * Checks that text from outside the program, here a line full of HTML tags, shows literally in
 * message boxes, in the text-edit dialog and on the status line instead of being rendered as rich
 * text. Each modal call blocks in its own loop, so OnNextModal is armed first to collect the
 * dialog's labels and reject it.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QMessageBox>

#include "panel/panel_ids.h"
#include "tests/qt/panel_test_support.h"

namespace harkdeck::test {
namespace {

constexpr Time64 kT = 1'700'000'000;

// Texts the program did not write itself, which Qt would take for markup.
constexpr const char* kMarkupLine = "<img src=\"/etc/passwd\"><b>arm:</b>";

// The labels of the modal dialog on top, with the text each would show.
struct CShownLabel {
  QString text;
  Qt::TextFormat format;
};

// Labels with no text are skipped, so icon labels do not count.
std::vector<CShownLabel> LabelsOf(QWidget* modal) {
  std::vector<CShownLabel> labels;
  for (const QLabel* label : modal->findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) labels.push_back({label->text(), label->textFormat()});
  }
  return labels;
}

// The first label containing the wanted text decides; if none contains it, the text was not shown
// and the result is false.
bool ShowsAsPlainText(const std::vector<CShownLabel>& labels, const QString& wanted) {
  for (const CShownLabel& label : labels) {
    if (label.text.contains(wanted)) return label.format == Qt::PlainText;
  }
  return false;
}

TEST(PlainTextTest, BoxesDialogsAndTheStatusLineShowOutsideTextAsItIs) {
  CQtPanel panel("plain", kT);
  const QString line = QString::fromUtf8(kMarkupLine);
  std::vector<CShownLabel> box;
  std::vector<CShownLabel> edit;
  panel.Run([&] {
    for (const CBoxKind kind : {CBoxKind::kOk, CBoxKind::kError, CBoxKind::kYesNo}) {
      box.clear();  // not the labels of the box before
      CQtPanel::OnNextModal([&](QWidget* modal) {
        box = LabelsOf(modal);
        static_cast<QDialog*>(modal)->reject();
      });
      panel.window.MessageBox(std::string(kMarkupLine) + " is not a good command", kind);
      // The kind is printed as a number so a failure names the box kind.
      EXPECT_TRUE(ShowsAsPlainText(box, line + " is not a good command")) << static_cast<int>(kind);
    }

    CQtPanel::OnNextModal([&](QWidget* modal) {
      edit = LabelsOf(modal);
      static_cast<QDialog*>(modal)->reject();
    });
    std::string text = "2030-01-01 08:00:00";
    // The markup is the prompt, shown as a label in the edit dialog.
    panel.window.EditText(kMarkupLine, &text);

    // The status line is a label on the main window, checked after Run returns.
    panel.window.SetText(kCtlStatus, kMarkupLine);
  });
  EXPECT_TRUE(ShowsAsPlainText(edit, line));
  const auto* status = static_cast<QLabel*>(panel.window.Control(kCtlStatus));
  EXPECT_EQ(status->text(), line);
  EXPECT_EQ(status->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace harkdeck::test
