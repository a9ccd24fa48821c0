// Build step: turns an 8 x 16 PSF console font of the host into the code
// page 437 font table of the PC. Each code page 437 character is placed by
// the font's own Unicode table, so no glyph is drawn or copied by hand.
//
//   vexlo_font8x16_gen FONT.psf[.gz] OUTPUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pc/core/text_screen.h"

namespace {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr const char* kPackageHint =
    "the 8 x 16 console font comes from the Debian package console-data "
    "(apt-get install console-data)";

struct Font {
  std::vector<std::vector<uint8_t>> glyphs;  // 16 row bytes each
  std::map<char32_t, size_t> glyph_of;       // first glyph that shows a character
};

bool ReadAll(const char* path, std::vector<uint8_t>* bytes) {
  // gzread passes a file that is not compressed through unchanged.
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t chunk[16384];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0)
    bytes->insert(bytes->end(), chunk, chunk + got);
  bool ok = got == 0;
  gzclose(file);
  return ok;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

bool Fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

bool TakeGlyphs(const std::vector<uint8_t>& b, size_t start, size_t count, size_t size_bytes,
                Font* font, std::string* error) {
  if (start + count * size_bytes > b.size()) return Fail(error, "the font file is cut short");
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* g = b.data() + start + i * size_bytes;
    font->glyphs.emplace_back(g, g + kGlyphHeight);
  }
  return true;
}

void Map(Font* font, char32_t c, size_t glyph) {
  font->glyph_of.emplace(c, glyph);
}

// PSF version 1: 16-bit Unicode table, 0xFFFE starts a sequence, 0xFFFF ends a glyph.
bool ParsePsf1(const std::vector<uint8_t>& b, Font* font, std::string* error) {
  uint8_t mode = b[2];
  size_t height = b[3];
  size_t count = (mode & 0x01) ? 512 : 256;
  if (height != kGlyphHeight) return Fail(error, "the font is not 16 dots high");
  if (!TakeGlyphs(b, 4, count, height, font, error)) return false;
  if ((mode & 0x02) == 0) return Fail(error, "the font has no Unicode table");
  size_t at = 4 + count * height;
  for (size_t glyph = 0; glyph < count; ++glyph) {
    bool in_sequence = false;
    while (true) {
      if (at + 2 > b.size()) return Fail(error, "the Unicode table is cut short");
      uint16_t u = uint16_t(b[at] | b[at + 1] << 8);
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE)
        in_sequence = true;
      else if (!in_sequence)
        Map(font, u, glyph);
    }
  }
  return true;
}

// PSF version 2: UTF-8 Unicode table, 0xFE starts a sequence, 0xFF ends a glyph.
bool ParsePsf2(const std::vector<uint8_t>& b, Font* font, std::string* error) {
  if (b.size() < 32) return Fail(error, "the font header is cut short");
  uint32_t header_size = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16);
  uint32_t glyph_bytes = Le32(b, 20), height = Le32(b, 24), width = Le32(b, 28);
  if (width != kGlyphWidth || height != kGlyphHeight || glyph_bytes != kGlyphHeight)
    return Fail(error, "the font is not 8 x 16 dots");
  if (count > 65536) return Fail(error, "the font claims too many glyphs");
  if (!TakeGlyphs(b, header_size, count, glyph_bytes, font, error)) return false;
  if ((flags & 0x01) == 0) return Fail(error, "the font has no Unicode table");
  size_t at = header_size + size_t(count) * glyph_bytes;
  for (size_t glyph = 0; glyph < count; ++glyph) {
    bool in_sequence = false;
    while (true) {
      if (at >= b.size()) return Fail(error, "the Unicode table is cut short");
      uint8_t lead = b[at];
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        in_sequence = true;
        ++at;
        continue;
      }
      int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
      char32_t c = extra == 0   ? lead
                   : extra == 1 ? lead & 0x1F
                   : extra == 2 ? lead & 0x0F
                                : lead & 0x07;
      if (at + 1 + extra > b.size()) return Fail(error, "the Unicode table is cut short");
      for (int i = 1; i <= extra; ++i) c = (c << 6) | (b[at + i] & 0x3F);
      at += 1 + extra;
      if (!in_sequence) Map(font, c, glyph);
    }
  }
  return true;
}

bool Parse(const std::vector<uint8_t>& b, Font* font, std::string* error) {
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) return ParsePsf1(b, font, error);
  if (b.size() >= 4 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86)
    return ParsePsf2(b, font, error);
  return Fail(error, "not a PSF console font");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FONT.psf[.gz] OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  const char* font_path = argv[1];
  std::vector<uint8_t> bytes;
  if (!ReadAll(font_path, &bytes)) {
    std::fprintf(stderr, "cannot read the console font %s: %s\n", font_path, kPackageHint);
    return 1;
  }
  Font font;
  std::string error;
  if (!Parse(bytes, &font, &error)) {
    std::fprintf(stderr, "%s: %s (%s)\n", font_path, error.c_str(), kPackageHint);
    return 1;
  }
  std::string out =
      "// Generated when the PC is built, from the console font\n"
      "// " +
      std::string(font_path) +
      "\n"
      "// Do not edit: see pc/adi/gen/font8x16_gen.cpp.\n"
      "#include <cstdint>\n\n"
      "namespace pc::detail {\n"
      "extern const uint8_t kCp437Font8x16[256][16];\n"
      "const uint8_t kCp437Font8x16[256][16] = {\n";
  int missing = 0;
  for (int code = 0; code < 256; ++code) {
    char32_t c = pc::Cp437ToUnicode(uint8_t(code));
    auto found = font.glyph_of.find(c);
    if (found == font.glyph_of.end()) {
      std::fprintf(stderr, "%s: no glyph for code page 437 character 0x%02X (U+%04X)\n", font_path,
                   code, unsigned(c));
      ++missing;
      continue;
    }
    const std::vector<uint8_t>& g = font.glyphs[found->second];
    char line[160];
    int n = std::snprintf(line, sizeof line, "    {");
    for (int row = 0; row < kGlyphHeight; ++row)
      n += std::snprintf(line + n, sizeof line - size_t(n), "0x%02x%s", g[size_t(row)],
                         row + 1 < kGlyphHeight ? ", " : "");
    std::snprintf(line + n, sizeof line - size_t(n), "},  // 0x%02X\n", code);
    out += line;
  }
  out += "};\n}  // namespace pc::detail\n";
  if (missing > 0) {
    std::fprintf(stderr, "%s lacks %d code page 437 characters; %s\n", font_path, missing,
                 kPackageHint);
    return 1;
  }
  FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
