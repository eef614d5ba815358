/*
 * Renders the recorder panel as text lines for a terminal. ShowImage stores each control's image
 * id as the window would draw it, and from those images derives the state word and the Vox and
 * script flags. RenderPanel reads the stored images back as characters to build the title, both
 * read-outs, mode, state, level bar, status text and a key legend wrapped to the terminal width.
 */
#include "platform/console/console_panel.h"

#include <algorithm>

#include "panel/panel_ids.h"
#include "panel/readout_digits.h"
#include "platform/console/console_keys.h"
#include "recording/vox_threshold.h"

namespace harkdeck {

namespace {

// A digit not drawn yet reads 0, as the window's first images do.
char GlyphOf(const CConsolePanel& panel, int controlId) {
  const auto found = panel.images.find(controlId);
  return found == panel.images.end() ? '0' : ReadoutChar(found->second);
}

std::string Glyphs(const CConsolePanel& panel, int first, int count) {
  std::string text;
  for (int id = first; id < first + count; ++id) text += GlyphOf(panel, id);
  return text;
}

std::string LevelBar(int level, int cells) {
  const int clamped = std::clamp(level, 0, 100);
  // Levels are clamped to 0..100 first; with 20 cells, a level of 57 lights 57*20/100 = 11 after
  // truncation.
  const int lit = clamped * cells / 100;
  return "[" + std::string(static_cast<std::size_t>(lit), '#') +
         std::string(static_cast<std::size_t>(cells - lit), '.') + "]";
}

std::string TextOf(const CConsolePanel& panel, int controlId) {
  const auto found = panel.texts.find(controlId);
  return found == panel.texts.end() ? std::string() : found->second;
}

// Lays the key legend out in lines no wider than the terminal.
void AppendKeyLegend(std::vector<std::string>* lines, int width) {
  std::string line;
  auto add = [&](const std::string& item) {
    // A line that would grow past the width with the two spaces and the item is pushed first; an
    // item wider than the width still gets a line of its own.
    if (!line.empty() && static_cast<int>(line.size() + 2 + item.size()) > width) {
      lines->push_back(line);
      line.clear();
    }
    if (!line.empty()) line += "  ";
    line += item;
  };
  for (const CConsoleKey& key : ConsoleKeys())
    add(std::string(1, key.key) + " " + std::string(key.label));
  add(std::string(1, kThresholdDownKey) + std::string(1, kThresholdUpKey) +
      " vox threshold down/up");
  add("q close without saving the threshold");
  if (!line.empty()) lines->push_back(line);
}

}  // namespace

void ShowImage(CConsolePanel* panel, int controlId, int bitmapId) {
  // Stored before the switch, so the figure case can see the Rec image already set earlier in the
  // same pass.
  panel->images[controlId] = bitmapId;
  switch (controlId) {
    case kCtlFigure:
      // The keys are lit before the figure is drawn.
      if (bitmapId == kBmpStanding) {
        panel->state = "idle";
      } else if (bitmapId == kBmpCrouched) {
        panel->state = "armed";
      } else if (bitmapId >= kBmpWalk0 && bitmapId < kBmpWalk0 + 4) {
        const auto rec = panel->images.find(kCtlRec);
        const bool recording = rec != panel->images.end() && rec->second == kBmpRecLit;
        // A walking figure without a lit Rec key is taken as playing.
        panel->state = recording ? "recording" : "playing";
      }
      break;
    case kCtlVox:
      // The sunken key is only the press; the next tick shows the outcome.
      if (bitmapId != kBmpVoxSunken) panel->voxOn = bitmapId != kBmpVox;
      break;
    case kCtlScript:
      panel->scriptActive = bitmapId == kBmpScriptLit;
      break;
    default:
      break;
  }
}

std::string ReadoutText(const CConsolePanel& panel, int firstControl) {
  // The top read-out has no separator controls, so its dashes and colons are fixed text.
  if (firstControl == kCtlNowFirst) {
    return Glyphs(panel, kCtlNowFirst, 4) + "-" + Glyphs(panel, kCtlNowFirst + 4, 2) + "-" +
           Glyphs(panel, kCtlNowFirst + 6, 2) + " " + Glyphs(panel, kCtlNowFirst + 8, 2) + ":" +
           Glyphs(panel, kCtlNowFirst + 10, 2) + ":" + Glyphs(panel, kCtlNowFirst + 12, 2);
  }
  // The separators come from their images, so a span shows a blank or a hundreds-of-days digit
  // where a date shows dashes.
  return Glyphs(panel, kCtlYear1000, 4) + GlyphOf(panel, kCtlSeparator1) +
         Glyphs(panel, kCtlMonth10, 2) + GlyphOf(panel, kCtlSeparator2) +
         Glyphs(panel, kCtlDay10, 2) + " " + Glyphs(panel, kCtlHour10, 2) + ":" +
         Glyphs(panel, kCtlMinute10, 2) + ":" + Glyphs(panel, kCtlSecond10, 2);
}

std::string ModeLabel(const CConsolePanel& panel) {
  const auto found = panel.images.find(kCtlMode);
  // With no mode image drawn yet, the label reads Begin.
  switch (found == panel.images.end() ? kBmpModeBegin : found->second) {
    case kBmpModeEnd:
      return "End";
    case kBmpModeDuration:
      return "Duration";
    case kBmpModeCountdown:
      return "Countdown";
    case kBmpModeRecorded:
      return "Recorded";
    default:
      return "Begin";
  }
}

std::vector<std::string> RenderPanel(const CConsolePanel& panel, int width) {
  std::vector<std::string> lines;
  lines.push_back(panel.title);
  lines.push_back("  Now        " + ReadoutText(panel, kCtlNowFirst));
  std::string mode = ModeLabel(panel);
  // Padded or cut to 11 characters so that it matches the width of "Now" and its spaces, and both
  // read-outs start in the same column.
  mode.resize(11, ' ');
  lines.push_back("  " + mode + ReadoutText(panel, kCtlYear1000) + "   step " +
                  TextOf(panel, kCtlStepText));
  lines.push_back("  State " + panel.state + "   Vox " + (panel.voxOn ? "on" : "off") +
                  "   Script " + (panel.scriptActive ? "running" : "none"));
  lines.push_back("  Level " + LevelBar(panel.meter, 20) + " " + std::to_string(panel.meter) +
                  "   Vox threshold " + std::to_string(VoxThreshold(panel.slider)));
  lines.push_back("  " + TextOf(panel, kCtlStatus));
  lines.emplace_back();
  AppendKeyLegend(&lines, width);
  return lines;
}

}  // namespace harkdeck
