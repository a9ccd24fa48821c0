// The fuzz target over slides: open a slide from bytes and draw it in plan,
// turned in 3D and zoomed far in, with every vector going to a counter.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens, draws and closes the slide; returns the vectors drawn.
long DrawSlideBytes(const uint8_t* data, size_t size);
