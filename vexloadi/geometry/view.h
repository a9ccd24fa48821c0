// The 3D view pipeline: the orientation of the current viewport's view
// direction, and the projection of world points to view-plane coordinates.
// It is always a parallel projection along the view direction.
#pragma once

#include "pc/pc.h"
#include "vexloadi/geometry/vector.h"

namespace vexloadi {

// Every test of the pipeline uses this one tolerance.
constexpr double kViewTolerance = 0.000001;

struct ViewState {
  // Set while the current viewport is drawn through the 3D transform; the
  // drawing code calls ProjectPoint only then.
  bool View3DActive = false;
  Point3 reference_point;  // always the world origin
  Point3 view_up;          // as set, not normalised
  Point3 normal;           // view plane normal, unit length
  Point3 projection;       // direction of projection, as set
  // Rows 0-2 the rotation, row 3 the translation. Its columns are, in world
  // coordinates, screen right, screen up and the unit vector to the viewer.
  double ViewMatrix[4][3] = {};
  Point3 projection_in_view;  // the direction of projection after the rotation
  double shear_x = 0.0;
  double shear_y = 0.0;

  // Back to the state before the first build (tests).
  void Reset() { *this = ViewState{}; }
};

// The one pipeline state; it always describes the current viewport.
extern ViewState CurrentView;

// Rebuilds CurrentView from the current viewport's view direction and 3D
// flag. Call it whenever another viewport becomes current or the direction
// changes, before drawing.
void SetupView();

// Overwrites x and y with the view-plane coordinates of the world point
// (x, y, z). Every projected point of every drawing passes here.
inline void ProjectPoint(double& x, double& y, double z) {
  const auto& m = CurrentView.ViewMatrix;
  const double v0 = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
  const double v1 = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
  const double v2 = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
  x = v0 - v2 * CurrentView.shear_x;
  y = v1 - v2 * CurrentView.shear_y;
}

// The steps SetupView is made of. A rejected up, normal or projection
// direction writes a message and keeps the value of the previous build.
void SetViewReferencePoint(double x, double y, double z);
void SetViewUp(double x, double y, double z);
void SetViewPlaneNormal(double x, double y, double z);
void SetProjectionDirection(double x, double y, double z);
void BuildViewMatrix();
void ResetViewMatrix();
void TranslateView(double tx, double ty, double tz);
void RotateViewX(double s, double c);
void RotateViewY(double s, double c);
void RotateViewZ(double s, double c);
void SetObliqueShear();

}  // namespace vexloadi
