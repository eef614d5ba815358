/*
 * Gives the panel its navy and yellow look and makes the widgets its layout table needs beyond
 * plain Qt ones: an etched frame, a zoned level meter, a styled vertical slider and labels sized
 * to their text. Each Make function parents the new widget to the panel and places it at the pixel
 * rectangle given, so Qt deletes it with the panel. ShowFittedText later changes a label's text,
 * shrinking the font to keep it inside the width MakeText gave.
 */
#include "platform/qt/panel_widgets.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace harkdeck {

namespace {

const QColor kPanelNavy(0, 0, 128);
const QColor kPanelYellow(255, 255, 0);
const QColor kEtchDark(0, 0, 64);
const QColor kEtchLight(96, 96, 200);

class CGroupFrame final : public QWidget {
 public:
  explicit CGroupFrame(QWidget* parent) : QWidget(parent) {
    // The frame only outlines a group and is made after the controls it surrounds, so it lies on
    // top of them; letting mouse events pass through lets clicks reach those controls.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // A 1-pixel outline covers the rect's size plus one, so shrinking by 2 keeps the light copy,
    // shifted one pixel down and right, inside the widget instead of clipped at its edges.
    const QRect frame = rect().adjusted(0, 0, -2, -2);
    painter.setPen(kEtchDark);
    painter.drawRect(frame);
    painter.setPen(kEtchLight);
    painter.drawRect(frame.translated(1, 1));
  }
};

// Fills from the bottom through green, yellow and red zones that stay put,
// so the colour tells the level as well as the height.
class CLevelMeter final : public QProgressBar {
 public:
  explicit CLevelMeter(QWidget* parent) : QProgressBar(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.setPen(kEtchDark);
    painter.drawLine(rect().topLeft(), rect().topRight());
    painter.drawLine(rect().topLeft(), rect().bottomLeft());
    painter.setPen(kEtchLight);
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    painter.drawLine(rect().topRight(), rect().bottomRight());
    painter.fillRect(inside, QColor(0, 0, 56));
    const int span = maximum() - minimum();
    // A zero or inverted range has nothing to scale by and would divide by zero below.
    if (span <= 0) return;
    // Integer share of the inner height: the meter is 84 du, so 136 px tall with 134 px inside,
    // and a value of 50 in 0..100 fills 134*50/100 = 67 px up from the bottom.
    const int filled = inside.height() * (value() - minimum()) / span;
    if (filled <= 0) return;
    // The gradient spans the whole inner height, not just the filled part, so each colour stays at
    // its height and a low level shows only green.
    QLinearGradient zones(inside.bottomLeft(), inside.topLeft());
    zones.setColorAt(0.0, QColor(0, 200, 60));
    zones.setColorAt(0.6, QColor(120, 230, 0));
    zones.setColorAt(0.78, QColor(255, 230, 0));
    zones.setColorAt(1.0, QColor(255, 40, 0));
    painter.fillRect(QRect(inside.left(), inside.bottom() - filled + 1, inside.width(), filled),
                     zones);
  }
};

}  // namespace

void SetPanelColours(QWidget* panel) {
  QPalette colours = panel->palette();
  colours.setColor(QPalette::Window, kPanelNavy);
  colours.setColor(QPalette::WindowText, kPanelYellow);
  colours.setColor(QPalette::Text, kPanelYellow);
  panel->setPalette(colours);
  // Without auto-fill the Window colour would not be painted behind the panel; child widgets take
  // this palette and font unless they set their own.
  panel->setAutoFillBackground(true);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  panel->setFont(font);
}

QWidget* MakeGroupBox(QWidget* panel, QRect place) {
  auto* frame = new CGroupFrame(panel);
  frame->setGeometry(place);
  return frame;
}

QProgressBar* MakeMeter(QWidget* panel, QRect place) {
  auto* meter = new CLevelMeter(panel);
  meter->setOrientation(Qt::Vertical);
  meter->setRange(0, 100);
  meter->setValue(0);
  meter->setTextVisible(false);
  meter->setGeometry(place);
  return meter;
}

QSlider* MakeSlider(QWidget* panel, QRect place) {
  auto* slider = new QSlider(Qt::Vertical, panel);
  slider->setRange(0, 100);
  // Inverted appearance swaps which end shows the minimum, and inverted controls makes keys and
  // wheel move the value the way the handle appears to move.
  slider->setInvertedAppearance(true);
  slider->setInvertedControls(true);
  slider->setTickPosition(QSlider::NoTicks);
  slider->setFocusPolicy(Qt::StrongFocus);
  slider->setStyleSheet(
      QStringLiteral("QSlider::groove:vertical { background: rgb(0,0,56); width: 4px;"
                     " border: 1px solid rgb(96,96,200); border-radius: 2px; }"
                     "QSlider::handle:vertical { height: 9px; margin: 0 -6px; border-radius: 2px;"
                     " border: 1px solid rgb(44,44,28);"
                     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(250,250,228),"
                     " stop:0.5 rgb(206,206,165), stop:1 rgb(150,150,110)); }"));
  slider->setGeometry(place);
  return slider;
}

QLabel* MakeText(QWidget* panel, QRect place, const QString& text, bool centred) {
  auto* label = new QLabel(text, panel);
  // The status line shows file names and script lines: never markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  label->setGeometry(place);
  // The panel's font runs a little wider than the template's: a fixed label
  // grows rather than clips.
  if (!text.isEmpty() && !centred) {
    // Only the width grows, to the text's advance plus one pixel: a 45 px place whose text
    // measures 50 px becomes 51 px wide. Empty and centred labels keep the template width, so the
    // status line and the step text are never widened here.
    label->resize(std::max(place.width(), label->fontMetrics().horizontalAdvance(text) + 1),
                  place.height());
  }
  return label;
}

void ShowFittedText(QLabel* label, const QString& text) {
  if (label->text() == text) return;
  // Starting from the parent's font rather than the label's lets a shorter text return to full
  // size after a long one shrank it.
  const QFont panelFont = label->parentWidget()->font();
  QFont font = panelFont;
  if (QFontMetrics(font).horizontalAdvance(text) > label->width()) {
    font.setFamily(QStringLiteral("DejaVu Sans Condensed"));
    // Goes down one pixel at a time and stops at 8 px even if the text still overflows: an 11 px
    // text that is too wide tries condensed at 11, then 10, 9 and 8.
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > label->width()) {
      font.setPixelSize(font.pixelSize() - 1);
    }
  }
  if (font != label->font()) label->setFont(font);
  label->setText(text);
}

}  // namespace harkdeck
