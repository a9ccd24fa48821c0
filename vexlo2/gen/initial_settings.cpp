// Lays the initial settings file beside the plot program at build time:
// vexlo2_initial_settings FILE. A file that is already there and holds sound
// settings is the user's and is left as it is.
#include <cstdio>

#include "vexlo2/vexlo2.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexlo2_initial_settings FILE\n");
    return 2;
  }
  if (std::FILE* in = std::fopen(argv[1], "rb")) {
    unsigned char raw[sizeof(PlotSettings)];
    size_t got = std::fread(raw, 1, sizeof raw, in);
    std::fclose(in);
    PlotSettings kept;
    PlotSettingsFromBytes(raw, got, &kept);
    if (got >= kPlotSettingsNeeded && PlotSettingsProblem(kept) == nullptr) return 0;
  }
  PlotSettings initial = vexlo2::InitialSettings();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(&initial, sizeof initial, 1, out) != 1 ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "vexlo2_initial_settings: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
