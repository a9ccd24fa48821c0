// The settings screen: the options, the resolution and copies questions of
// the LaserJet, and the calibration.
#include "vexlo2/vexlo2.h"

namespace vexlo2 {
namespace {

const char* PrinterName(uint8_t printer) {
  // The trailing blank counts: with the one printed after it in ChangePrinter, the name covers all
  // 13 columns of "Epson printer".
  return printer == kPlotLaserJet ? "HP LaserJet " : "Epson printer";
}

const char* OrientationName(uint8_t orientation) {
  return orientation == kLandscape ? "Landscape" : "Portrait";
}

const char* YesNo(uint8_t flag) {
  return flag != 0 ? "Yes" : "No";
}

// A key read without echo, as its character; the scan code that follows an
// extended key is read away with it.
int ReadChar() {
  int c = pc::dos::GetCharNoEcho();
  if (c == 0) pc::dos::GetCharNoEcho();
  return c;
}

// Any key but Y or y means no, Enter and Esc included.
bool AnswerYes() {
  int c = ReadChar();
  return c == 'Y' || c == 'y';
}

// Drops keys typed ahead, so that SettingsDialogue does not take them as options.
void DiscardKeys() {
  while (pc::bios::KeyWaiting()) pc::bios::ReadKey();
}

// Offers the other of the two printers. The part after the question runs whatever the answer: a
// LaserJet is asked for resolution and copies again, and an Epson gets its fixed 120 x 72.
void ChangePrinter() {
  PlotSettings& s = Plot.settings;
  uint8_t other = s.printer == kPlotLaserJet ? kPlotEpson : kPlotLaserJet;
  pc::con::GotoXY(1, 14);
  pc::dos::Printf("Change printer to %s? ", PrinterName(other));
  if (AnswerYes()) {
    s.printer = other;
    // The calibration was measured on the other printer, so it does not carry over.
    s.scale_x = s.scale_y = 1.0;
  }
  ClearRows(14);
  pc::con::GotoXY(23, 2);
  pc::dos::Printf("%s ", PrinterName(s.printer));
  if (s.printer == kPlotLaserJet) {
    AskResolution();
  } else {
    s.resolution_x = 120;
    s.resolution_y = 72;
  }
}

void AskOrigin() {
  PlotSettings& s = Plot.settings;
  pc::con::GotoXY(1, 14);
  pc::dos::Printf("New plot origin in inches: ");
  // Starting from the present origin keeps any value that ParsePair leaves alone.
  double x = s.origin_x, y = s.origin_y;
  ParsePair(&x, &y, 28, 14, false);
  // Further out than the dot fields reach at the finest resolution.
  if (std::fabs(x) > kMaxOriginInches || std::fabs(y) > kMaxOriginInches) {
    pc::con::GotoXY(28, 14);
    pc::con::ClrEol();
    pc::dos::Printf("Invalid Input");
    // Waits for a key, or ClearRows would wipe the message before it could be read.
    pc::bios::ReadKey();
  } else {
    s.origin_x = x;
    s.origin_y = y;
  }
  ClearRows(14);
  pc::con::GotoXY(23, 4);
  pc::con::ClrEol();
  pc::dos::Printf("%lg, %lg", s.origin_x, s.origin_y);
  DiscardKeys();
}

void AskArea() {
  PlotSettings& s = Plot.settings;
  pc::con::GotoXY(1, 14);
  pc::dos::Printf("Enter width and height (WxH) of plot area in inches: ");
  if (s.printer == kPlotLaserJet) {
    pc::dos::Printf("\n\nNote: The maximum paper size for the HP LaserJet family is");
    pc::dos::Printf("\n      7.99 x 10.28 for letter size and 7.99 x 13.28 for legal size.");
  }
  // Starting from 0 lets an unanswered question leave the area as it was: 8 x 0 passes every check
  // below and changes nothing. The upper limits are tested first, so a width that is too large is
  // reported even when the height is 0.
  double width = 0.0, height = 0.0;
  ParsePair(&width, &height, 54, 14, true);
  if (width > kMaxPlotWidthInches) {
    // The 36 here and the 100 below are plain text and must be changed along with the constants.
    pc::dos::Printf("\nPaper width specified exceeds maximum of 36\"\npress a key.");
    pc::bios::ReadKey();
  } else if (height > kMaxPlotHeightInches) {
    pc::dos::Printf("\nPaper height specified exceeds maximum of 100\"\npress a key.");
    pc::bios::ReadKey();
  } else if (width > 0.0 && height > 0.0 && (width < kMinPlotInches || height < kMinPlotInches)) {
    pc::con::GotoXY(54, 14);
    pc::con::ClrEol();
    pc::dos::Printf("Invalid Input");
    pc::bios::ReadKey();
  } else if (width > 0.0 && height > 0.0) {
    s.width = width;
    s.height = height;
  }
  ClearRows(14);
  pc::con::GotoXY(23, 5);
  pc::con::ClrEol();
  pc::dos::Printf("%lg x %lg", s.width, s.height);
  DiscardKeys();
}

}  // namespace

// The layout is fixed: values start at column 23 in rows 2, 4, 5, 6 and 7, and the prompt ends
// before column 13 of row 12. The functions that redraw a value or put the cursor back use these
// positions as numbers, so move both together.
void SettingsMenu() {
  const PlotSettings& s = Plot.settings;
  pc::con::ClrScr();
  pc::dos::Printf("\n0) Printer         :  %s\n", PrinterName(s.printer));
  pc::dos::Printf("\n1) Plot Origin     :  %lg, %lg", s.origin_x, s.origin_y);
  pc::dos::Printf("\n2) Plotting Area   :  %lg x %lg", s.width, s.height);
  pc::dos::Printf("\n3) Plot Orientation:  %s", OrientationName(s.orientation));
  pc::dos::Printf("\n4) Plot to a File  :  %s", YesNo(s.to_file));
  pc::dos::Printf("\n5) Calibrate printer.");
  pc::dos::Printf("\n\n6) Start printer plot");
  pc::dos::Printf("\n\nOption <6>: ");
}

// Expects SettingsMenu to have drawn the screen. Each change goes straight into Plot.settings, and
// the function returns only on Enter or 6; Esc and Ctrl-C end the program.
void SettingsDialogue() {
  PlotSettings& s = Plot.settings;
  while (true) {
    int c = ReadChar();
    switch (c) {
      case 27:
      case 3:
        // With no break here, this relies on Exit not returning; otherwise Esc would run on into
        // starting the plot.
        pc::dos::Exit(kPlotTerminated);
      case '\r':
      case '6':
        pc::dos::Printf("\n\nReading plot data...");
        return;
      case '0':
        ChangePrinter();
        break;
      case '1':
        AskOrigin();
        break;
      case '2':
        AskArea();
        break;
      case '3':
        s.orientation = s.orientation == kLandscape ? kPortrait : kLandscape;
        pc::con::GotoXY(23, 6);
        // The blank after the name wipes the last letter of "Landscape" when "Portrait" replaces
        // it; after "No" it does the same for "Yes".
        pc::dos::Printf("%s ", OrientationName(s.orientation));
        break;
      case '4':
        s.to_file = s.to_file != 0 ? 0 : 1;
        pc::con::GotoXY(23, 7);
        pc::dos::Printf("%s ", YesNo(s.to_file));
        break;
      case '5':
        Calibrate();
        break;
      default:
        // An unknown key has printed nothing, so the cursor is still at the prompt and need not be
        // moved.
        continue;
    }
    pc::con::GotoXY(13, 12);
  }
}

// Both questions fall back to a default, 75 dpi and 1 copy, rather than to the present settings or
// a second try. An entry of 200 dpi therefore gives 75.
void AskResolution() {
  PlotSettings& s = Plot.settings;
  // Three digits and the closing NUL.
  char text[4];
  pc::con::GotoXY(1, 14);
  pc::dos::Printf("Resolution (dots per inch) 75, 100, 150, 300  <75>:");
  int resolution = 75;
  if (EditField(text, 3, 52, 14) != -1) {
    resolution = std::atoi(text);
    if (resolution != 75 && resolution != 100 && resolution != 150 && resolution != 300)
      resolution = 75;
  }
  s.resolution_x = s.resolution_y = int16_t(resolution);
  pc::dos::Printf("\nNumber of copies (1-99) <1>:");
  int copies = 1;
  if (EditField(text, 2, 29, 15) != -1) {
    copies = std::atoi(text);
    // Text that is not a number reads as 0 and so also gives 1.
    if (copies <= 0 || copies >= 100) copies = 1;
  }
  s.copies = int16_t(copies);
  ClearRows(14);
}

void Calibrate() {
  PlotSettings& s = Plot.settings;
  pc::con::GotoXY(1, 14);
  pc::dos::Printf("To calibrate your printer:");
  pc::dos::Printf("\n  1) Draw a 1\" x 1\" square using AutoCAD.");
  pc::dos::Printf("\n  2) Printer plot the drawing and measure its width and height.");
  // Different scales mean a calibration is in force. It has to be reset and the square plotted
  // again, since a new measurement would otherwise include the old correction.
  if (s.scale_x == s.scale_y) {
    pc::dos::Printf("\n\nContinue with the calibration? ");
    if (AnswerYes()) {
      pc::dos::Printf("\n\nEnter measured width and height (WxH) of square in inches:");
      double w = 1.0, h = 1.0;
      ParsePair(&w, &h, 60, 20, true);
      // Only the proportion is corrected, by raising the scale of the shorter side: a square
      // measured as 0.95 x 1.0 gives scale_x = 1.0 / 0.95, about 1.053, and scale_y = 1. One
      // measured as 0.9 x 0.9 changes nothing.
      if (h > w) {
        s.scale_x = h / w;
        s.scale_y = 1.0;
      } else if (h < w) {
        s.scale_y = w / h;
        s.scale_x = 1.0;
      }
    }
  } else {
    pc::dos::Printf("\n\nScales were previously set and now have to be reset.");
    pc::dos::Printf("\nProceed with reset? ");
    if (AnswerYes()) {
      pc::dos::Printf("\n\nScales have been reset\nRe-printer plot your square.");
      pc::dos::Printf("\npress a key.");
      s.scale_x = s.scale_y = 1.0;
      pc::bios::ReadKey();
    }
  }
  ClearRows(14);
}

}  // namespace vexlo2
