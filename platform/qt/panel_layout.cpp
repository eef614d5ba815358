/*
 * Holds the main panel's layout as one fixed table of controls, each with an id, a kind, a place
 * and size in dialog units, and the bitmap or text it starts with, and turns those units into
 * pixels. A builder walks PanelControls() in order and passes each entry through FromDialogUnits,
 * so the table's order is also the order the widgets are made. The table is constexpr, so the span
 * handed out stays valid for the whole run.
 */
#include "platform/qt/panel_layout.h"

#include <array>

#include "panel/panel_ids.h"

namespace harkdeck {

namespace {

using enum CControlKind;

// Id for entries that are drawn but never looked up or changed afterwards: BuildPanel registers no
// entry whose id is -1, so this value and that check must stay equal.
constexpr int kFixed = -1;

// Entries become sibling widgets in this order, and a later Qt sibling is painted over an earlier
// one, so each group box, listed after the controls it surrounds, draws its outline on top of
// them. Ids must stay unique: a repeated id would replace the earlier control in the window's
// lookup maps. Buttons and bitmaps name the bitmap they first show; only text entries carry a
// string, and the status line starts empty.
constexpr std::array kControls{
    CTemplateControl{kCtlArm, kButton, 7, 77, 53, 28, kBmpArm, nullptr},
    CTemplateControl{kCtlRec, kButton, 68, 76, 53, 28, kBmpRec, nullptr},
    CTemplateControl{kCtlStop, kButton, 129, 77, 53, 28, kBmpStop, nullptr},
    CTemplateControl{kCtlPlay, kButton, 190, 77, 53, 28, kBmpPlay, nullptr},
    CTemplateControl{kCtlSource, kButton, 129, 122, 53, 28, kBmpSource, nullptr},
    CTemplateControl{kCtlVox, kButton, 309, 122, 53, 28, kBmpVox, nullptr},
    CTemplateControl{kCtlNowFirst, kBitmap, 68, 12, 13, 17, kBmpDigit0, nullptr},
    CTemplateControl{kCtlNowFirst + 1, kBitmap, 81, 12, 13, 17, kBmpDigit0, nullptr},
    CTemplateControl{kCtlNowFirst + 2, kBitmap, 94, 12, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlNowFirst + 3, kBitmap, 107, 12, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kFixed, kBitmap, 120, 12, 20, 20, kBmpDash, nullptr},
    CTemplateControl{kCtlNowFirst + 4, kBitmap, 133, 12, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlNowFirst + 5, kBitmap, 146, 12, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kFixed, kBitmap, 159, 12, 13, 17, kBmpDash, nullptr},
    CTemplateControl{kCtlNowFirst + 6, kBitmap, 172, 12, 13, 17, kBmpDigit0, nullptr},
    CTemplateControl{kCtlNowFirst + 7, kBitmap, 185, 12, 13, 17, kBmpDigit0, nullptr},
    CTemplateControl{kCtlNowFirst + 8, kBitmap, 210, 12, 13, 17, kBmpDigit0, nullptr},
    CTemplateControl{kCtlNowFirst + 9, kBitmap, 223, 12, 13, 17, kBmpDigit0, nullptr},
    CTemplateControl{kFixed, kBitmap, 236, 12, 20, 20, kBmpColon, nullptr},
    CTemplateControl{kCtlNowFirst + 10, kBitmap, 249, 12, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlNowFirst + 11, kBitmap, 262, 12, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kFixed, kBitmap, 275, 12, 13, 17, kBmpColon, nullptr},
    CTemplateControl{kCtlNowFirst + 12, kBitmap, 288, 12, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlNowFirst + 13, kBitmap, 301, 12, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kFixed, kGroupBox, 65, 6, 252, 25, 0, nullptr},
    CTemplateControl{kCtlYear1000, kBitmap, 68, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlYear100, kBitmap, 81, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlYear10, kBitmap, 94, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlYear1, kBitmap, 107, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlSeparator1, kBitmap, 120, 42, 20, 20, kBmpDash, nullptr},
    CTemplateControl{kCtlMonth10, kBitmap, 133, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlMonth1, kBitmap, 146, 42, 13, 17, kBmpDigit0, nullptr},
    CTemplateControl{kCtlSeparator2, kBitmap, 159, 42, 20, 20, kBmpDash, nullptr},
    CTemplateControl{kCtlDay10, kBitmap, 172, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlDay1, kBitmap, 185, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlHour10, kBitmap, 210, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlHour1, kBitmap, 223, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kFixed, kBitmap, 236, 42, 20, 20, kBmpColon, nullptr},
    CTemplateControl{kCtlMinute10, kBitmap, 249, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlMinute1, kBitmap, 262, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kFixed, kBitmap, 275, 42, 20, 20, kBmpColon, nullptr},
    CTemplateControl{kCtlSecond10, kBitmap, 288, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kCtlSecond1, kBitmap, 301, 42, 20, 20, kBmpDigit0, nullptr},
    CTemplateControl{kFixed, kGroupBox, 65, 36, 252, 35, 0, nullptr},
    CTemplateControl{kCtlMode, kButton, 7, 42, 53, 28, kBmpModeBegin, nullptr},
    CTemplateControl{kCtlMeter, kMeter, 326, 14, 12, 84, 0, nullptr},
    CTemplateControl{kCtlSlider, kSlider, 344, 12, 13, 90, 0, nullptr},
    CTemplateControl{kFixed, kText, 326, 103, 30, 8, 0, "Vox level"},
    CTemplateControl{kFixed, kGroupBox, 320, 7, 42, 108, 0, nullptr},
    CTemplateControl{kCtlStatus, kText, 15, 110, 301, 8, 0, ""},
    CTemplateControl{kFixed, kBitmap, 9, 5, 53, 28, kBmpNow, nullptr},
    CTemplateControl{kCtlBack, kButton, 250, 77, 53, 28, kBmpBack, nullptr},
    CTemplateControl{kCtlExit, kButton, 250, 122, 53, 28, kBmpExit, nullptr},
    CTemplateControl{kCtlHelp, kButton, 190, 122, 53, 28, kBmpHelp, nullptr},
    CTemplateControl{kCtlFigure, kBitmap, 18, 121, 31, 28, kBmpStanding, nullptr},
    CTemplateControl{kCtlForward, kButton, 294, 77, 22, 28, kBmpForward, nullptr},
    CTemplateControl{kCtlEditBar, kButton, 95, 60, 199, 10, kBmpEditBar, nullptr},
    CTemplateControl{kCtlMarker, kBitmap, 49, 121, 10, 9, kBmpMarkerDark, nullptr},
    CTemplateControl{kCtlScript, kButton, 68, 122, 53, 28, kBmpScript, nullptr},
    CTemplateControl{kCtlStepText, kCentredText, 275, 87, 16, 8, 0, "2"},
    CTemplateControl{kCtlHalveStep, kButton, 273, 96, 19, 9, kBmpStepKey, nullptr},
    CTemplateControl{kCtlDoubleStep, kButton, 273, 77, 19, 9, kBmpStepKey, nullptr},
};

}  // namespace

// A view over the static table, valid for the whole run, so callers may keep it without copying.
std::span<const CTemplateControl> PanelControls() { return kControls; }

// Scales 3/2 across and 13/8 down, each product divided in integer arithmetic so fractions are
// dropped: the arm button at 7, 77 sized 53 by 28 lands at x 21/2 = 10, y 1001/8 = 125, with width
// 159/2 = 79 and height 364/8 = 45. Place and size are rounded separately, so neighbouring
// controls may end up a pixel apart or overlapping.
QRect FromDialogUnits(int x, int y, int width, int height) {
  return {x * 3 / 2, y * 13 / 8, width * 3 / 2, height * 13 / 8};
}

}  // namespace harkdeck
