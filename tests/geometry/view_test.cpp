#include "vexloadi/geometry/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "tests/support/front_end.h"
#include "tests/support/machine.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/viewer_state.h"

using namespace vexloadi;

namespace {

// Keeps what the program writes to DOS standard output.
std::unique_ptr<vexlo_test::FakeFrontEnd> CaptureFrontEnd(std::string* out) {
  auto front = std::make_unique<vexlo_test::FakeFrontEnd>();
  front->output = out;
  front->real_time = true;
  return front;
}

class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    machine_.Boot({.front = CaptureFrontEnd(&output_)});
    ResetProgramState();
  }

  // Builds the view of direction d through the current viewport.
  static void Look(const Point3& d, bool is_3d = true) {
    CurrentViewport().view_direction = d;
    CurrentViewport().is_3d = is_3d;
    SetupView();
  }

  static Point3 Column(int c) {
    const auto& m = CurrentView.ViewMatrix;
    return Point3{m[0][c], m[1][c], m[2][c]};
  }

  std::string output_;
  vexlo_test::TestMachine machine_;
};

double Dot(const Point3& a, const Point3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

void ExpectNear(const Point3& actual, const Point3& expected, double eps) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

struct DirectionCase {
  Point3 d;
  Point3 up_chosen;
  Point3 right;
  Point3 screen_up;
};

TEST_F(ViewTest, WorkedViewDirections) {
  const double h = 1.0 / std::sqrt(2.0);
  const double s6 = 1.0 / std::sqrt(6.0);
  const DirectionCase cases[] = {
      {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, {0, 1, 0}},
      {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}},
      {{1, -1, 1}, {0, 0, 1}, {h, h, 0}, {-s6, s6, 2 * s6}},
      // Nearly vertical and nearly horizontal directions either side of 1e-6.
      {{0, 0, 5}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
      {{0.0000005, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
      {{1, 1, 0.0000001}, {0, 0, 1}, {-h, h, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "d = " << c.d.x << ", " << c.d.y << ", " << c.d.z);
    Look(c.d);
    ExpectNear(CurrentView.view_up, c.up_chosen, 0);
    ExpectNear(Column(0), c.right, 1e-6);
    ExpectNear(Column(1), c.screen_up, 1e-6);
    // Column 2 is the unit vector towards the viewer.
    const double length = VectorLength(c.d);
    ExpectNear(Column(2), {c.d.x / length, c.d.y / length, c.d.z / length}, 1e-6);
    EXPECT_TRUE(CurrentView.View3DActive);
  }
  EXPECT_EQ(output_, "");
}

TEST_F(ViewTest, ProjectPointGivesScreenCoordinatesAndLeavesZ) {
  Look({1, -1, 1});
  double x = 1.0, y = 2.0, z = 3.0;
  ProjectPoint(x, y, z);
  EXPECT_NEAR(x, 3.0 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(y, 7.0 / std::sqrt(6.0), 1e-12);
  EXPECT_EQ(z, 3.0);

  // The plan view is the identity on x and y.
  Look({0, 0, 1}, 0);
  x = -12.5;
  y = 40.25;
  ProjectPoint(x, y, z);
  EXPECT_EQ(x, -12.5);
  EXPECT_EQ(y, 40.25);
}

TEST_F(ViewTest, NoDirectionIsThePlanViewWithout3D) {
  Look({0, 0, 1}, 1);
  ViewState plan = CurrentView;

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Point3 degenerate[] = {{0, 0, 0}, {3e-7, -3e-7, 3e-7}, {nan, 0, 1}};
  for (const auto& d : degenerate) {
    SCOPED_TRACE(testing::Message() << "d = " << d.x << ", " << d.y << ", " << d.z);
    Look(d, 1);
    EXPECT_FALSE(CurrentView.View3DActive);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(CurrentView.ViewMatrix[r][c], plan.ViewMatrix[r][c]);
    }
    ExpectNear(CurrentView.normal, plan.normal, 0);
    // The viewport keeps the direction it had.
    const Point3 kept = CurrentViewport().view_direction;
    EXPECT_EQ(std::memcmp(&kept, &d, sizeof d), 0);
  }
  EXPECT_EQ(output_, "");
}

TEST_F(ViewTest, The3DFlagIsCopiedFromTheViewport) {
  Look({1, 2, 3}, 1);
  EXPECT_TRUE(CurrentView.View3DActive);
  Look({0, 0, 1}, 0);
  EXPECT_FALSE(CurrentView.View3DActive);
}

// Directions all over the sphere, and the ones close to the axes where the
// tolerances decide, stay orthographic and right-handed.
TEST_F(ViewTest, ShearStaysNegligibleForEveryDirection) {
  auto check = [](const Point3& d) {
    SCOPED_TRACE(testing::Message() << "d = " << d.x << ", " << d.y << ", " << d.z);
    Look(d);
    EXPECT_LT(std::fabs(CurrentView.shear_x), 1e-5);
    EXPECT_LT(std::fabs(CurrentView.shear_y), 1e-5);
    const Point3 right = Column(0), up = Column(1), toward = Column(2);
    EXPECT_NEAR(VectorLength(right), 1.0, 1e-9);
    EXPECT_NEAR(VectorLength(up), 1.0, 1e-9);
    EXPECT_NEAR(Dot(right, up), 0.0, 1e-9);
    Point3 cross;
    Cross(cross, right, up);
    ExpectNear(cross, toward, 1e-9);
    const double length = VectorLength(d);
    ExpectNear(toward, {d.x / length, d.y / length, d.z / length}, 1e-5);
  };
  for (int i = 0; i <= 36; ++i) {
    const double polar = std::numbers::pi * i / 36.0;
    for (int j = 0; j < 72; ++j) {
      const double azimuth = 2.0 * std::numbers::pi * j / 72.0;
      check({std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth),
             std::cos(polar)});
    }
  }
  EXPECT_EQ(output_, "");
  // Around the tolerance, where a turn is skipped or the up changes. A unit
  // direction with a horizontal part of exactly 1e-6 still gets world Z as
  // up, which ends up just short of 1e-6 off the line of sight and warns.
  for (double small : {1e-7, 5e-7, 9.9e-7, 1e-6, 1.1e-6, 1e-5}) {
    for (double sign : {1.0, -1.0}) {
      check({sign, small, 0});
      check({sign, 0, small});
      check({sign, small, small});
      check({sign, -small, small});
      check({small, sign, 0});
      check({small, 0, sign});
      check({0, small, sign});
      check({small, small, sign});
    }
  }
}

TEST_F(ViewTest, RejectedDirectionsWriteTheirMessageAndKeepTheOldValue) {
  Look({1, -1, 1});
  const ViewState before = CurrentView;

  SetViewUp(0, 0, 0);
  EXPECT_EQ(output_, "\aNo set-view-up direction");
  ExpectNear(CurrentView.view_up, before.view_up, 0);

  output_.clear();
  SetViewPlaneNormal(0, 5e-7, 0);
  EXPECT_EQ(output_, "\aInvalid view plane normal");
  ExpectNear(CurrentView.normal, before.normal, 0);

  output_.clear();
  SetProjectionDirection(-3e-7, 3e-7, 3e-7);
  EXPECT_EQ(output_, "\aNo direction of projection");
  ExpectNear(CurrentView.projection, before.projection, 0);

  // Up is stored as given, the normal at unit length.
  output_.clear();
  SetViewUp(0, 0, 7);
  SetViewPlaneNormal(0, 3, 4);
  EXPECT_EQ(output_, "");
  ExpectNear(CurrentView.view_up, {0, 0, 7}, 0);
  ExpectNear(CurrentView.normal, {0, 0.6, 0.8}, 1e-15);
}

TEST_F(ViewTest, UpAlongTheNormalWarnsAndStillBuilds) {
  // Longer than 1 and within about 1e-6 of vertical: up is world Z, which
  // the first two turns carry almost onto the line of sight.
  Look({1.5e-6, 0, 2});
  EXPECT_EQ(output_, "\aSet-view-up along view plane normal");

  // Exactly along it: any screen orientation will do, but the matrix must
  // stay finite.
  output_.clear();
  SetViewReferencePoint(0, 0, 0);
  SetViewUp(0, 0, 1);
  SetViewPlaneNormal(0, 0, -1);
  SetProjectionDirection(0, 0, 1);
  BuildViewMatrix();
  EXPECT_EQ(output_, "\aSet-view-up along view plane normal");
  for (const auto& row : CurrentView.ViewMatrix) {
    for (double v : row) EXPECT_TRUE(std::isfinite(v));
  }
  EXPECT_TRUE(std::isfinite(CurrentView.shear_x));
  EXPECT_TRUE(std::isfinite(CurrentView.shear_y));
}

}  // namespace
