// The fuzz target: open a drawing from bytes and draw it, with every vector
// going to a counter instead of a screen.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens, draws and closes the drawing; returns the vectors drawn (or -1 when
// the drawing was refused).
long DrawDrawingBytes(const uint8_t* data, size_t size);
