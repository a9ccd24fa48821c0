// Byte and geometry helpers shared by the parts of the drawing writer.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/lib/dwg_writer.h"

namespace vexlo_tools::dwg_detail {

// The checksum of release 11 records, table entries, header and trailer.
inline uint16_t Crc16(const uint8_t* data, size_t size) {
  // The register starts at 0xC0C1 and takes each byte low bit first, so 0xA001 is the bit-reversed
  // form of the polynomial 0x8005. An empty range returns the start value.
  uint16_t crc = 0xC0C1;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// Overwrites in place and resizes nothing, so v must already hold at + 2 bytes. 0x1234 is stored
// as 34 12.
inline void PutU16(std::vector<uint8_t>& v, size_t at, uint16_t value) {
  v[at] = value & 0xFF;
  v[at + 1] = value >> 8;
}

inline void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) v[at + i] = (value >> (8 * i)) & 0xFF;
}

inline void PutF64(std::vector<uint8_t>& v, size_t at, double value) {
  // The bits are copied into an integer first, so the shifts give little-endian bytes whatever the
  // byte order of the host.
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) v[at + i] = (bits >> (8 * i)) & 0xFF;
}

inline void PutXyz(std::vector<uint8_t>& v, size_t at, DwgPoint p) {
  PutF64(v, at, p.x);
  PutF64(v, at + 8, p.y);
  PutF64(v, at + 16, p.z);
}

// A growing little-endian byte string.
class Bytes {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) {
    U8(value & 0xFF);
    U8(value >> 8);
  }
  void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
  void U32(uint32_t value) {
    // PutU32 writes into bytes that exist, so the room is made first and then filled.
    bytes_.resize(bytes_.size() + 4);
    PutU32(bytes_, bytes_.size() - 4, value);
  }
  void F64(double value) {
    bytes_.resize(bytes_.size() + 8);
    PutF64(bytes_, bytes_.size() - 8, value);
  }
  void Xy(DwgPoint p) {
    F64(p.x);
    F64(p.y);
  }
  void Xyz(DwgPoint p) {
    Xy(p);
    F64(p.z);
  }
  void Str(const std::string& text) {
    // A 16-bit count goes before the characters and no terminator follows: "AB" becomes 02 00 41
    // 42.
    I16(static_cast<int16_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  void Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t>& Vec() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Compares version strings byte by byte over six characters, as the reader does.
inline bool AtLeast(const std::string& version, const char* than) {
  // A short version is padded with zero bytes and so sorts before any longer one it begins. than
  // must have six readable bytes.
  std::string v = version.substr(0, 6);
  v.resize(6, '\0');
  return std::memcmp(v.data(), than, 6) >= 0;
}

inline DwgPoint Scaled(DwgPoint v, double f) {
  return {v.x * f, v.y * f, v.z * f};
}
inline DwgPoint Sum(DwgPoint a, DwgPoint b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline double Dot(DwgPoint a, DwgPoint b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline DwgPoint Cross(DwgPoint a, DwgPoint b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline DwgPoint Unit(DwgPoint v) {
  // A zero vector gives +z, which avoids a division by zero.
  const double length = std::sqrt(Dot(v, v));
  return length > 0.0 ? Scaled(v, 1.0 / length) : DwgPoint{0.0, 0.0, 1.0};
}

// Carries a point of an entity's own coordinate system to the world, by the
// arbitrary axis rule of the format.
inline DwgPoint OcsToWorld(DwgPoint p, DwgPoint normal) {
  const DwgPoint n = Unit(normal);
  // Near the z axis the cross product with world z would almost vanish, so world y is used there.
  // Normal (0, 0, -1) gives ax (-1, 0, 0) and ay (0, 1, 0), so (2, 3, 0) lands at (-2, 3, 0).
  const bool near_z = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64;
  const DwgPoint ax = Unit(Cross(near_z ? DwgPoint{0, 1, 0} : DwgPoint{0, 0, 1}, n));
  const DwgPoint ay = Unit(Cross(n, ax));
  return Sum(Sum(Scaled(ax, p.x), Scaled(ay, p.y)), Scaled(n, p.z));
}

}  // namespace vexlo_tools::dwg_detail
