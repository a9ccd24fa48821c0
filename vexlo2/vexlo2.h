// VEXLO2, the printer-plot program: the plot settings and their file, the
// settings screen, and the rasteriser that prints the plot vector file band
// by band on an Epson dot-matrix printer or an HP LaserJet, or into a file.
#pragma once

#include "common/plot_records.h"
#include "pc/pc.h"

// In a namespace of its own: the tests link it with the other programs.
namespace vexlo2 {

// Exit codes.
enum PlotExit : int {
  kPlotDone = 0,           // a normal run, also a cancelled plot
  kPlotTerminated = 251,   // the user left the settings, or an error stopped the program
  kPlotNoOutputFile = 99,  // Esc at the output file name
};

constexpr int kFullBandBytes = 64801;
constexpr int kOutputBufferBytes = 8192;
// The plot file is read 512 records at a time (the DOS layer reads ahead of
// it in large blocks). Every record's key check polls the keyboard, and a
// read is what tells the machine that the program is busy: a thousand polls
// with nothing else between are taken for a program waiting for a key, and
// a script's next key (which the plot reads away) or its Esc would come.
constexpr int kRecordsPerRead = 512;

// Everything the program keeps between its steps.
struct PlotState {
  const char* program_path = nullptr;  // argv[0]: the settings file lies beside it
  const char* settings_file_name = "VEXLO-A.CFG";
  pc::FarPtr saved_break_vector = 0;  // the Ctrl-Break vector at the start
  pc::FarPtr break_handler = 0;       // ours, while a plot runs
  PlotSettings settings;
  bool plot_running = false;

  // Set by the Ctrl-Break handler or by Ctrl-C typed while rasterising.
  volatile uint8_t CancelFlag = 0;
  uint8_t* BandBuffer = nullptr;
  int32_t band_size = kFullBandBytes;
  int32_t page_width = 0;     // dots across
  int32_t page_height = 0;    // dots along the paper
  int32_t bytes_per_row = 0;  // LaserJet rows
  int32_t band_height = 0;    // rows printed per phase
  int32_t phase_count = 0;    // phases minus one
  int32_t band_top = 0;       // rows rasterised in this phase, inclusive
  int32_t band_bottom = 0;
  // The plot vector file is read a block at a time.
  uint8_t read_block[sizeof(PlotFileHeader) + kRecordsPerRead * sizeof(PlotRecord)] = {};
  PlotFileHeader block_header;  // the bytes before a later block: not read
  void (*set_dot)(int32_t x, int32_t row) = nullptr;
  void (*send_row)(const uint8_t* bytes, int n) = nullptr;

  // The output file, when plotting to a file, and its write buffer.
  bool output_open = false;
  uint16_t output = 0;
  char output_name[128] = {};  // as it was created, for the clean-up of a terminated plot
  int output_count = 0;
  uint8_t output_buffer[kOutputBufferBytes] = {};
};

extern PlotState Plot;
void ResetPlotState();

// The entry of both builds; they differ only in the settings file name.
int PlotProgramMain(int argc, char** argv, const char* settings_file_name);

// Settings (settings.cpp, dialogue.cpp).
void ReadSettingsFile(const char* mode);  // "rb" reads, "wb" derives and writes
void ComputeDerivedFields(PlotSettings& settings);
PlotSettings InitialSettings();
void SettingsMenu();
void SettingsDialogue();
void ParsePair(double* first, double* second, int column, int row, bool positive);
int EditField(char* buffer, int max_length, int column, int row);
void AskResolution();
void Calibrate();
void ClearRows(int row);
[[noreturn]] void PlotTerminated();

// The plot (raster.cpp, output.cpp).
[[noreturn]] void PlotMain(const char* drawing_path);
void OpenOutput(const char* drawing_path);
// Asks until the printer has taken what was sent, or the user aborts.
void WaitForPrinter();
void SizeBands(int32_t feed_extent);
void Rasterise(const char* plot_file);
// The records of one block of the file; false when Ctrl-C stops the reading.
bool RasterRecords(const PlotRecord* records, size_t n, int32_t cross_extent);
void RasterLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void SetDotEpson(int32_t x, int32_t row);
void SetDotLaser(int32_t x, int32_t row);
void OutputBand();
void SendEpsonRow(const uint8_t* bytes, int n);
void SendLaserRow(const uint8_t* bytes, int n);
void SendBytes(const uint8_t* bytes, int n);
void SendLaserStart();
void SendEnd();
int CheckCancel();
void CloseOutput();

}  // namespace vexlo2
