#include "vexloadi/geometry/view.h"

#include "pc/pc.h"
#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

ViewState CurrentView;

namespace {

double AbsSum(double x, double y, double z) {
  return std::fabs(x) + std::fabs(y) + std::fabs(z);
}

}  // namespace

void SetupView() {
  SetViewReferencePoint(0.0, 0.0, 0.0);
  const Viewport& viewport = CurrentViewport();
  Point3 d = viewport.view_direction;
  CurrentView.View3DActive = viewport.is_3d;
  // A direction that cannot be looked along (none, or NaN from a broken
  // drawing header) gives the plan view. The viewport keeps what it has.
  const double size = AbsSum(d.x, d.y, d.z);
  if (!(size >= kViewTolerance) || !std::isfinite(size)) {
    d = Point3{0.0, 0.0, 1.0};
    CurrentView.View3DActive = false;
  }
  // World Z is up on the screen, except when looking straight along Z, where
  // it would be parallel to the line of sight.
  Point3 up{0.0, 0.0, 1.0};
  if (std::fabs(d.z) >= kViewTolerance && std::fabs(d.x) < kViewTolerance &&
      std::fabs(d.y) < kViewTolerance) {
    up = Point3{0.0, 1.0, 0.0};
  }
  SetViewUp(up.x, up.y, up.z);
  SetViewPlaneNormal(-d.x, -d.y, -d.z);
  SetProjectionDirection(d.x, d.y, d.z);
  BuildViewMatrix();
}

void SetViewReferencePoint(double x, double y, double z) {
  CurrentView.reference_point = Point3{x, y, z};
}

void SetViewUp(double x, double y, double z) {
  if (AbsSum(x, y, z) < kViewTolerance) {
    pc::dos::Puts("\aNo set-view-up direction");
    return;
  }
  CurrentView.view_up = Point3{x, y, z};
}

void SetViewPlaneNormal(double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length < kViewTolerance) {
    pc::dos::Puts("\aInvalid view plane normal");
    return;
  }
  CurrentView.normal = Point3{x / length, y / length, z / length};
}

void SetProjectionDirection(double x, double y, double z) {
  if (AbsSum(x, y, z) < kViewTolerance) {
    pc::dos::Puts("\aNo direction of projection");
    return;
  }
  CurrentView.projection = Point3{x, y, z};
}

void BuildViewMatrix() {
  const Point3 n = CurrentView.normal;
  const Point3 u = CurrentView.view_up;
  const Point3 ref = CurrentView.reference_point;
  auto& m = CurrentView.ViewMatrix;

  ResetViewMatrix();
  TranslateView(-ref.x, -ref.y, -ref.z);
  // Turn about X until the normal lies in the XZ plane, then about Y until
  // it points along -Z. A normal along X is already in that plane.
  const double e = std::sqrt(n.y * n.y + n.z * n.z);
  if (e > kViewTolerance) RotateViewX(-n.y / e, -n.z / e);
  RotateViewY(n.x, e);

  // Then about Z until the view up points up the screen.
  const double a = u.x * m[0][0] + u.y * m[1][0] + u.z * m[2][0];
  const double b = u.x * m[0][1] + u.y * m[1][1] + u.z * m[2][1];
  const double r = std::sqrt(a * a + b * b);
  if (r < kViewTolerance) pc::dos::Puts("\aSet-view-up along view plane normal");
  // With the up exactly along the line of sight any turn is as good as
  // another; keeping the matrix as it is avoids dividing by zero.
  if (r > 0.0) RotateViewZ(a / r, b / r);
  SetObliqueShear();
}

void ResetViewMatrix() {
  auto& m = CurrentView.ViewMatrix;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0 : 0.0;
  }
}

void TranslateView(double tx, double ty, double tz) {
  auto& m = CurrentView.ViewMatrix;
  m[3][0] += tx;
  m[3][1] += ty;
  m[3][2] += tz;
}

void RotateViewX(double s, double c) {
  auto& m = CurrentView.ViewMatrix;
  for (int i = 0; i < 3; ++i) {
    const double m1 = m[i][1];
    const double m2 = m[i][2];
    m[i][1] = m1 * c - m2 * s;
    m[i][2] = m1 * s + m2 * c;
  }
}

void RotateViewY(double s, double c) {
  auto& m = CurrentView.ViewMatrix;
  for (int i = 0; i < 3; ++i) {
    const double m0 = m[i][0];
    const double m2 = m[i][2];
    m[i][0] = m0 * c + m2 * s;
    m[i][2] = -m0 * s + m2 * c;
  }
}

void RotateViewZ(double s, double c) {
  auto& m = CurrentView.ViewMatrix;
  for (int i = 0; i < 3; ++i) {
    const double m0 = m[i][0];
    const double m1 = m[i][1];
    m[i][0] = m0 * c - m1 * s;
    m[i][1] = m0 * s + m1 * c;
  }
}

void SetObliqueShear() {
  const Point3 p = CurrentView.projection;
  const auto& m = CurrentView.ViewMatrix;
  Point3& q = CurrentView.projection_in_view;
  q.x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0];
  q.y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1];
  q.z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2];
  if (std::fabs(q.z) < kViewTolerance) {
    CurrentView.shear_x = 0.0;
    CurrentView.shear_y = 0.0;
  } else {
    CurrentView.shear_x = q.x / q.z;
    CurrentView.shear_y = q.y / q.z;
  }
}

}  // namespace vexloadi
