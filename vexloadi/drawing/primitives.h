// The drawing primitives: every entity becomes straight vectors through the
// point chain (entity to world, block to world, view projection, device
// mapping) and ends in the line output hook.
#pragma once

#include "pc/pc.h"
#include "vexloadi/drawing/entity_codes.h"

namespace vexloadi {

void DrawSegment(int16_t c, double x1, double y1, double x2, double y2, WalkMode mode);
void DrawViewSegment(int16_t c, double x1, double y1, double x2, double y2);
void DrawArc(int16_t c, double cx, double cy, double r, double start, double sweep, WalkMode mode);
void DrawQuad(int16_t c, double x1, double y1, double x2, double y2, double x3, double y3,
              double x4, double y4, WalkMode mode);
void DrawPolySegment(int16_t c, double x1, double y1, double x2, double y2, double bulge,
                     WalkMode mode);

// A device point as doubles, before the conversion to integers.
struct DevicePoint {
  double x = 0.0;
  double y = 0.0;
};

// The point chain. entity_coords: the point is in the entity's own system
// (its extrusion applies).
DevicePoint ChainPoint(double x, double y, double z, WalkMode mode, bool entity_coords);
// Steps 2 to 4 only: a world or block point.
DevicePoint MapViewPoint(double x, double y);
// Whether every vector between these points would be refused by the
// screen's clipper: the map to device dots is affine, so a shape inside the
// hull of mapped points is drawn there, and a hull beyond one edge of the
// current viewport draws nothing. Only the screen is asked: other line
// outputs clip in their own way (or not at all), so for them it is false.
bool HullBeyondViewport(const DevicePoint* points, int count);
// Hands a vector to the line output hook, each coordinate truncated.
void EmitVector(const DevicePoint& a, const DevicePoint& b, int16_t c);

}  // namespace vexloadi
