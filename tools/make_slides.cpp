// make_slides: writes example slides with every record kind into a folder,
// once in each header form and byte order (NEWLSB.SLD, NEWMSB.SLD,
// OLDLSB.SLD, OLDMSB.SLD), for trying the viewer and seeding the fuzzer.
//
//   make_slides FOLDER
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/lib/sld_writer.h"

using vexlo_tools::SldByteOrder;
using vexlo_tools::SldForm;
using vexlo_tools::SldWriter;

namespace {

std::vector<uint8_t> Example(SldForm form, SldByteOrder order) {
  SldWriter w({.form = form, .order = order, .high_x = 639, .high_y = 349, .aspect = 1.3333333});
  w.Colour(7);
  w.Vector(0, 0, 639, 0);
  w.Vector(639, 0, 639, 349);
  w.Vector(639, 349, 0, 349);
  w.Vector(0, 349, 0, 0);
  // A star of offset vectors and a spiral of common-endpoint vectors.
  w.Colour(1);
  w.Vector(160, 175, 160, 175);
  for (int i = 0; i < 12; ++i) {
    double a = i * 0.5235987755982988;
    w.OffsetVector(0, 0, int8_t(100 * std::cos(a)), int8_t(100 * std::sin(a)));
  }
  w.Colour(3);
  w.Vector(480, 175, 481, 175);
  for (int i = 1; i < 80; ++i) {
    double a = i * 0.3, r = 1.5 + i * 0.02;
    w.CommonEndpoint(int8_t(r * 6 * std::cos(a)), int8_t(r * 6 * std::sin(a)));
  }
  // Solids: a triangle and a decagon, outlined.
  w.Colour(5);
  w.Polygon({{260, 40}, {380, 40}, {320, 140}});
  std::vector<std::pair<int16_t, int16_t>> ten;
  for (int i = 0; i < 10; ++i) {
    double a = i * 0.6283185307179586;
    ten.push_back({int16_t(320 + 60 * std::cos(a)), int16_t(260 + 60 * std::sin(a))});
  }
  w.Colour(2);
  w.Polygon(ten);
  w.PassOver(1);
  return w.Build();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_slides FOLDER\n");
    return 2;
  }
  struct Form {
    const char* name;
    SldForm form;
    SldByteOrder order;
  };
  for (const Form& f : {Form{"NEWLSB.SLD", SldForm::kNew, SldByteOrder::kLsbFirst},
                        Form{"NEWMSB.SLD", SldForm::kNew, SldByteOrder::kMsbFirst},
                        Form{"OLDLSB.SLD", SldForm::kOld, SldByteOrder::kLsbFirst},
                        Form{"OLDMSB.SLD", SldForm::kOld, SldByteOrder::kMsbFirst}}) {
    std::string path = std::string(argv[1]) + "/" + f.name;
    std::vector<uint8_t> bytes = Example(f.form, f.order);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make_slides: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  }
  return 0;
}
