// Slides made with the writer: the header forms and byte orders, every
// record kind, polygons at and past the vertex limit, the key stop, broken
// files, and the slide read from a DOS file.
#include <cmath>

#include "tests/slides/slide_fixture.h"
#include "tests/support/front_end.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"

namespace slide_test {
namespace {

// A front end that keeps what the program writes to DOS standard output and
// answers a key wait with Esc.
// Leaves a key read with Esc and keeps the standard output.
std::unique_ptr<vexlo_test::FakeFrontEnd> Recorder(std::string* out) {
  auto front = vexlo_test::EscapingFrontEnd();
  front->only_when_blocked = true;
  front->output = out;
  front->real_time = true;
  return front;
}

class Slides : public SlideTest {
 protected:
  void SetUp() override {
    pc::Settings settings;
    settings.mouse = "none";
    settings.start_dir = folder_.path();
    machine_.Boot({.settings = settings, .front = Recorder(&out_), .map_drives = true});
    ResetProgramState();
    InitDisplay(0x7A, 0x8074);
    GoGraphics();
    ShowMenuBar();
    // 500 x 500 inside: a square slide of that grid is drawn one to one,
    // each slide pixel one dot up and right of the viewport's corner.
    UseViewport(0, 0, 502, 502);
  }

  static SldHeader Square() { return {.high_x = 500, .high_y = 500, .aspect = 1.0}; }

  vexlo_test::TempDir folder_;
  std::string out_;
};

// One picture made of every record kind: two colours, absolute vectors, an
// offset vector, a chain of common-endpoint vectors, a record that is passed
// over, and two polygons.
void EveryRecordKind(SldWriter& w) {
  w.Colour(2);
  w.Vector(10, 20, 300, 20);
  w.Vector(300, 20, 300, 350);
  w.OffsetVector(-100, 5, 40, -90);
  w.CommonEndpoint(60, 60);
  w.CommonEndpoint(-120, 30);
  w.PassOver(7);
  w.Colour(5);
  w.Polygon({{50, 400}, {250, 380}, {150, 300}});
  w.Polygon({{400, 100},
             {450, 120},
             {470, 170},
             {460, 230},
             {420, 260},
             {380, 250},
             {350, 210},
             {340, 160},
             {350, 120},
             {370, 105}});
  w.Vector(0, 0, 599, 399);
}

TEST_F(Slides, AllFourFormsDrawPixelForPixelTheSame) {
  // The source pixels are not square (aspect 2.0 on a 600 x 400 grid): an
  // aspect read wrongly would change the picture.
  std::vector<std::vector<uint8_t>> slides;
  for (SldForm form : {SldForm::kNew, SldForm::kOld}) {
    for (SldByteOrder order : {SldByteOrder::kLsbFirst, SldByteOrder::kMsbFirst}) {
      SldWriter w({.form = form, .order = order, .high_x = 599, .high_y = 399, .aspect = 2.0});
      EveryRecordKind(w);
      slides.push_back(w.Build());
    }
  }
  UseViewport(0, 0, int16_t(Viewports.graphics_width), int16_t(Viewports.graphics_height));
  Picture first = Draw(slides[0]);
  EXPECT_EQ(Slide.swap, 0);
  EXPECT_DOUBLE_EQ(Slide.aspect, 2.0);
  EXPECT_GT(first.Lit(), 3000);
  for (size_t i = 1; i < slides.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(slides[i], slides[0]);
    Picture p = Draw(slides[i]);
    EXPECT_EQ(Slide.swap, (i % 2) ? 1 : 0);
    EXPECT_DOUBLE_EQ(Slide.aspect, 2.0);
    EXPECT_EQ(Slide.high_x, 599);
    EXPECT_EQ(Slide.high_y, 399);
    EXPECT_TRUE(p.pixels == first.pixels);
  }
}

TEST_F(Slides, TheOldFormsByteOrderIsFoundFromItsHeader) {
  // No test number in the old form: the order is the one in which the
  // aspect is a number near the shape of the pixel grid.
  for (int i = 0; i < 400; ++i) {
    double aspect = 0.5 + i * 0.00731;
    int16_t hx = int16_t(300 + (i * 37) % 1700);
    int16_t hy = int16_t(std::max(50.0, std::round(hx / aspect * (0.8 + 0.001 * i))));
    for (SldByteOrder order : {SldByteOrder::kLsbFirst, SldByteOrder::kMsbFirst}) {
      SldWriter w(
          {.form = SldForm::kOld, .order = order, .high_x = hx, .high_y = hy, .aspect = aspect});
      ASSERT_TRUE(Open(w.Build()));
      ASSERT_EQ(Slide.swap, order == SldByteOrder::kMsbFirst ? 1 : 0) << aspect << " " << hx;
      ASSERT_EQ(Slide.aspect, aspect);
      ASSERT_EQ(Slide.high_x, hx);
      ASSERT_EQ(Slide.high_y, hy);
    }
  }
}

TEST_F(Slides, EveryRecordKindDrawsWhereItsFieldsSay) {
  SldWriter w(Square());
  w.Colour(3);
  w.Vector(10, 20, 30, 40);
  w.OffsetVector(5, -5, -10, 10);  // relative to (10, 20)
  w.CommonEndpoint(7, 8);          // from (15, 15) + (7, 8) back to (15, 15)
  w.CommonEndpoint(-2, 1);         // chains on
  w.PassOver(0x33);
  w.Colour(0x81);
  w.Vector(100, 100, 200, 100);
  w.End();
  w.Vector(1, 1, 2, 2);  // after the end: never read
  std::vector<Vec> v = Vectors(w.Build(false));
  const std::vector<Vec> expected = {
      {11, 21, 31, 41, 3}, {16, 16, 1, 31, 3},         {23, 24, 16, 16, 3},
      {21, 25, 23, 24, 3}, {101, 101, 201, 101, 0x81},
  };
  EXPECT_EQ(v, expected);
  // One slide pixel per dot: the fit was kept.
  EXPECT_EQ(CurrentViewport().scale_x, 1.0);
  EXPECT_EQ(CurrentViewport().scale_y, 1.0);
}

TEST_F(Slides, ACommonEndpointBeforeAnyVectorOnlyStartsTheChain) {
  SldWriter w(Square());
  w.Colour(1);
  w.CommonEndpoint(-10, -20);  // from (32000, 32000): nothing to draw back to
  w.Vector(10, 10, 20, 10);
  w.CommonEndpoint(0, 5);
  EXPECT_EQ(Vectors(w.Build()), (std::vector<Vec>{{11, 11, 21, 11, 1}, {11, 16, 11, 11, 1}}));
}

TEST_F(Slides, ColourIsKeptFromOneSlideToTheNext) {
  SldWriter a(Square());
  a.Colour(9);
  Vectors(a.Build());
  SldWriter b(Square());
  b.Vector(1, 1, 2, 2);
  std::vector<Vec> v = Vectors(b.Build());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].c, 9);
}

TEST_F(Slides, APolygonAtTheVertexLimitDrawsAndOnePastItStopsTheSlide) {
  std::vector<std::pair<int16_t, int16_t>> ten;
  for (int i = 0; i < 10; ++i) {
    double a = i * 0.6283185307179586;
    ten.push_back({int16_t(250 + 200 * std::cos(a)), int16_t(250 + 200 * std::sin(a))});
  }
  SldWriter w(Square());
  w.Colour(4);
  w.Polygon(ten);
  w.Vector(1, 1, 5, 5);
  std::vector<Vec> v = Vectors(w.Build());
  ASSERT_EQ(v.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(v[i].x1, ten[i].first + 1);
    EXPECT_EQ(v[i].y1, ten[i].second + 1);
    EXPECT_EQ(v[i].x2, v[(i + 1) % 10].x1);  // the outline is closed
    EXPECT_EQ(v[i].y2, v[(i + 1) % 10].y1);
  }
  EXPECT_EQ(out_.find("Bad polygon definition."), std::string::npos);

  for (size_t count : {size_t(11), size_t(2)}) {
    SCOPED_TRACE(count);
    out_.clear();
    std::vector<std::pair<int16_t, int16_t>> bad = ten;
    bad.resize(count, {300, 300});
    SldWriter b(Square());
    b.Vector(1, 1, 5, 5);
    b.Polygon(bad);
    b.Vector(7, 7, 9, 9);  // after the bad polygon: not drawn
    EXPECT_EQ(Vectors(b.Build()).size(), 1u);
    EXPECT_NE(out_.find("Bad polygon definition."), std::string::npos) << out_;
    EXPECT_EQ(Slide.stop, 1);
  }
}

TEST_F(Slides, AKeyStopsTheDrawingAndIsLeftWaiting) {
  SldWriter w(Square());
  w.Colour(1);
  for (int i = 0; i < 100; ++i) w.Vector(int16_t(i), 0, int16_t(i), 100);
  ASSERT_TRUE(Open(w.Build()));
  static int drawn = 0;
  drawn = 0;
  Display.LineOutput = [](int32_t, int32_t, int32_t, int32_t, int16_t) {
    if (++drawn == 3) pc::TheMachine().PushKey(0x1C0D);
  };
  DrawSlide();
  // Within a few records of the key.
  EXPECT_GE(drawn, 3);
  EXPECT_LE(drawn, 3 + 16);
  ASSERT_EQ(pc::TheMachine().keys.size(), 1u);
  EXPECT_EQ(pc::TheMachine().keys.front(), 0x1C0D);
  // A key waiting before the drawing starts: nothing is drawn.
  drawn = 100;
  DrawSlide();
  EXPECT_EQ(drawn, 100);
  // The next redraw starts again from the first record.
  pc::TheMachine().keys.clear();
  drawn = 1000;
  DrawSlide();
  EXPECT_EQ(drawn, 1100);
}

TEST_F(Slides, AKeyStopInsideAPolygonDoesNotSpoilTheNextRedraw) {
  SldWriter w(Square());
  w.Vector(1, 1, 2, 2);
  w.Polygon({{10, 10}, {50, 10}, {30, 40}});
  ASSERT_TRUE(Open(w.Build()));
  Display.LineOutput = Capture;
  Captured().clear();
  DrawSlide();
  ASSERT_EQ(Captured().size(), 4u);
  Slide.polygon.count = 2;  // as a stop inside the polygon leaves it
  Captured().clear();
  DrawSlide();
  EXPECT_EQ(Captured().size(), 4u);
  EXPECT_EQ(out_.find("Bad polygon definition."), std::string::npos);
}

TEST_F(Slides, BrokenFilesDrawWhatTheyHoldAndNoMore) {
  SldWriter full(Square());
  full.Colour(1);
  full.Vector(10, 10, 20, 20);
  full.Vector(30, 30, 40, 40);
  std::vector<uint8_t> good = full.Build(false);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t vectors;
  };
  std::vector<uint8_t> cut = good;
  cut.resize(cut.size() - 3);  // the second vector runs past the end
  std::vector<uint8_t> header_only = SldWriter(Square()).Header();
  std::vector<uint8_t> short_header(good.begin(), good.begin() + 18);
  std::vector<uint8_t> partial_header(good.begin(), good.begin() + 25);
  SldWriter no_grid({.high_x = 0, .high_y = -5, .aspect = -3.0});
  no_grid.Vector(10, 10, 20, 20);
  SldWriter nan_aspect({.form = SldForm::kOld, .high_x = 100, .high_y = 100, .aspect = NAN});
  nan_aspect.Vector(10, 10, 20, 20);
  SldWriter far_out(Square());
  far_out.Vector(-32768, -32768, 0x7FFF, 0x7FFF);
  far_out.OffsetVector(127, 127, -128, -128);
  for (const Case& c :
       {Case{"no end record", good, 2}, Case{"cut inside a vector", cut, 1},
        Case{"header only", header_only, 0}, Case{"18 bytes", short_header, 0},
        Case{"header cut short", partial_header, 0}, Case{"no pixel grid", no_grid.Build(), 1},
        Case{"aspect not a number", nan_aspect.Build(), 1},
        Case{"coordinates at the ends", far_out.Build(), 2}, Case{"empty", {}, 0}}) {
    SCOPED_TRACE(c.what);
    std::vector<Vec> v = Vectors(c.bytes);
    EXPECT_EQ(v.size(), c.vectors);
    for (const Vec& x : v) EXPECT_LT(std::abs(double(x.x1)), 1e7) << x;
    const Viewport& vp = CurrentViewport();
    EXPECT_TRUE(std::isfinite(vp.scale_x) && vp.scale_x > 0.0);
    EXPECT_TRUE(std::isfinite(vp.scale_y) && vp.scale_y > 0.0);
  }
}

TEST_F(Slides, PointsZoomedFarInKeepTheirPlace) {
  // At 100 dots per slide pixel the scaled points leave 16 bits behind;
  // they must not wrap round into the picture.
  SldWriter w(Square());
  w.Vector(0, 0, 500, 500);
  w.Polygon({{0, 0}, {500, 0}, {500, 500}});
  ASSERT_TRUE(Open(w.Build()));
  Viewport& v = CurrentViewport();
  v.scale_x = v.scale_y = 100.0;
  v.offset_x = v.offset_y = 25000;
  Display.LineOutput = Capture;
  Captured().clear();
  DrawSlide();
  ASSERT_EQ(Captured().size(), 4u);
  EXPECT_EQ(Captured()[0], (Vec{-25000, -25000, 25000, 25000, Slide.colour}));
  EXPECT_EQ(Captured()[2], (Vec{25000, -25000, 25000, 25000, Slide.colour}));
}

TEST_F(Slides, ASlideSeenFromTheSideIsTurnedIn3D) {
  SldWriter w(Square());
  w.Vector(0, 0, 400, 0);
  w.Vector(0, 0, 0, 400);
  std::vector<Vec> plan = Vectors(w.Build());
  Viewport& v = CurrentViewport();
  v.view_direction = {std::sqrt(0.5), 0.0, std::sqrt(0.5)};
  v.is_3d = true;
  SetupView();
  Display.LineOutput = Capture;
  Captured().clear();
  DrawSlide();
  std::vector<Vec> turned = Captured();
  ASSERT_EQ(turned.size(), 2u);
  auto length = [](const Vec& x) { return std::hypot(x.x2 - x.x1, x.y2 - x.y1); };
  // Seen from 45 degrees to the right, widths shrink by cos 45 and heights
  // stay.
  EXPECT_NEAR(length(turned[0]), length(plan[0]) * std::sqrt(0.5), 2.0);
  EXPECT_NEAR(length(turned[1]), length(plan[1]), 2.0);
}

TEST_F(Slides, AFitKeepsTheSlidesShapeInAnyViewport) {
  // A wide slide of square pixels in a tall viewport and the other way
  // round: one scale across and up, the whole slide inside.
  struct Case {
    int16_t hx, hy, x1, y1;
  };
  for (const Case& c : {Case{1874, 829, 402, 702}, Case{300, 900, 1002, 402}}) {
    UseViewport(0, 0, c.x1, c.y1);
    SldWriter w({.high_x = c.hx, .high_y = c.hy, .aspect = double(c.hx) / c.hy});
    w.Vector(0, 0, c.hx, c.hy);
    std::vector<Vec> v = Vectors(w.Build());
    ASSERT_EQ(v.size(), 1u);
    const Viewport& vp = CurrentViewport();
    // The newer form keeps the aspect to seven decimals.
    EXPECT_NEAR(vp.scale_x / vp.scale_y, 1.0, 1e-6);
    EXPECT_GE(v[0].x1, 0);
    EXPECT_GE(v[0].y1, 0);
    EXPECT_LE(v[0].x2, c.x1);
    EXPECT_LE(v[0].y2, c.y1);
    EXPECT_TRUE(v[0].x2 >= c.x1 - 3 || v[0].y2 >= c.y1 - 3) << v[0];
  }
}

TEST_F(Slides, ASlideIsReadFromItsFileAsFromMemory) {
  SldWriter w({.order = SldByteOrder::kMsbFirst, .high_x = 500, .high_y = 500, .aspect = 1.0});
  w.Colour(6);
  // More than one read buffer of records.
  for (int i = 0; i < 2000; ++i) w.Vector(int16_t(i % 500), 0, 0, int16_t(i % 500));
  std::vector<uint8_t> bytes = w.Build();
  folder_.Write("ROOF.SLD", bytes);
  std::vector<Vec> from_memory = Vectors(bytes);
  CloseSlide();
  ASSERT_TRUE(OpenSlide("C:\\ROOF.SLD", 1));
  Display.LineOutput = Capture;
  Captured().clear();
  DrawSlide();
  EXPECT_EQ(Captured(), from_memory);
  EXPECT_EQ(from_memory.size(), 2000u);
}

TEST_F(Slides, ASlideThatCannotBeOpenedIsReportedAndThePictureStays) {
  out_.clear();
  EXPECT_FALSE(OpenSlide("C:\\NOSUCH.SLD", 1));
  size_t message = out_.find(" Error opening slide ");
  ASSERT_NE(message, std::string::npos) << out_;
  EXPECT_NE(out_.find(" press a key ", message), std::string::npos) << out_;
  Picture before = Screen();
  DrawSlideViewport();
  EXPECT_TRUE(Screen().pixels == before.pixels);
}

}  // namespace
}  // namespace slide_test
