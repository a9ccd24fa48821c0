// What the entity walk and the primitives draw, record type by record type.
#include "pc/core/memory.h"
#include "tests/walk/walk_fixture.h"
#include "vexloadi/drawing/frames.h"

namespace walk_test {
namespace {

constexpr double kPi = 3.141592653589793;
// The writer takes angles in radians, so the tests state them in degrees and convert: Deg(10) is
// about 0.1745.
double Deg(double d) {
  return d * kPi / 180.0;
}

// The deleted line comes first, so a wrong length for it would also spoil the live one behind it.
// Vec equality covers the colour too: 7 is what a line with no colour option gets here.
TEST_F(Walk, DeletedRecordsAreSkippedWithTheirData) {
  for (const char* version : {"AC1004", "AC1006", "AC1009"}) {
    DwgWriter w(version);
    w.Line({0, 0}, {5, 0}, {.deleted = true});
    w.Line({1, 1}, {2, 2});
    auto v = Draw(w.Build());
    ASSERT_EQ(v.size(), 1u) << version;
    EXPECT_EQ(v[0], (Vec{1, 1, 2, 2, 7})) << version;
  }
}

TEST_F(Walk, ArcAngleRulesAndChords) {
  // 10 through 110 degrees with the 9 degree step: grid points 18 ... 108
  // degrees, then the end.
  DwgWriter w("AC1009");
  w.Arc({0, 0}, 100, Deg(10), Deg(110));
  auto v = Draw(w.Build());
  // One short chord from 10 to 18, ten full steps from 18 to 108, and a short one from 108 to 110
  // make 12. So v[k].x2 lies at 18 + 9k degrees up to k = 10, and v[11] ends at the arc's own end.
  // The int casts cut toward zero.
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[0].x1, int(100 * std::cos(Deg(10))));
  EXPECT_EQ(v[0].x2, int(100 * std::cos(Deg(18))));
  EXPECT_EQ(v[10].x2, int(100 * std::cos(Deg(108))));
  EXPECT_EQ(v[11].x2, int(100 * std::cos(Deg(110))));

  // A start below 0 gains 2 pi; an end then below it gains 2 pi: sweep 1.0.
  DwgWriter w2("AC1009");
  // The start -0.5 becomes about 5.783. The end 0.5 now lies below it and becomes about 6.783,
  // which leaves a sweep of 1.0; without the second step the sweep would be negative.
  w2.Arc({0, 0}, 1000, -0.5, 0.5);
  v = Draw(w2.Build());
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.front().x1, int(1000 * std::cos(-0.5)));
  EXPECT_EQ(v.front().y1, int(1000 * std::sin(2 * kPi - 0.5)));
  EXPECT_EQ(v.back().y2, int(1000 * std::sin(0.5)));
  // Start equals end: sweep 0, a single vector of length 0.
  DwgWriter w3("AC1009");
  w3.Arc({0, 0}, 1000, 1.0, 1.0);
  v = Draw(w3.Build());
  EXPECT_EQ(NonZero(v), 0);
}

TEST_F(Walk, ChordCountsFollowTheRadiusOnTheScreen) {
  struct Row {
    double radius;
    int chords;
  };
  // The rows sit in pairs on both sides of a limit: 4.9 and 5, 19.9 and 20, 299 and 300. Between
  // 20 and 50 the count goes from 20 to 40, and no row pins down where.
  for (Row r : {Row{4.9, 5}, Row{5, 10}, Row{19.9, 10}, Row{20, 20}, Row{50, 40}, Row{299, 40},
                Row{300, 80}}) {
    DwgWriter w("AC1009");
    w.Circle({0, 0}, r.radius);
    // A small circle is drawn on a fine grid of dots so that no chord shrinks to nothing.
    auto v = Draw(w.Build(), 1.0);
    // One chord may be missing among those with a length, and one vector more than the chord count
    // may be present. For radius 5 that allows 9 or 10 vectors with a length and at most 11 in
    // all.
    EXPECT_EQ(NonZero(v) >= r.chords - 1 && NonZero(v) <= r.chords, true) << r.radius;
    EXPECT_LE(v.size(), size_t(r.chords + 1)) << r.radius;
  }
}

TEST_F(Walk, ByBlockColoursAndLayerZeroInsideBlocks) {
  DwgWriter w("AC1009");
  int walls = w.AddLayer("WALLS", 1);
  int notes = w.AddLayer("NOTES", 5);
  int block = w.BeginBlock("B", {0, 0});
  w.Line({0, 0}, {1, 0}, {.colour = 0});              // by block, layer 0
  w.Line({0, 1}, {1, 1}, {.layer = int16_t(notes)});  // its own layer's colour
  w.EndBlock();
  w.Line({0, 5}, {1, 5}, {.colour = 0});  // by block at the top: 7
  // The two inserts differ only in place and colour. This one has the colour 3 of its own; the
  // next has none and leaves the choice to the layers.
  w.Insert(block, {10, 0}, {.layer = int16_t(walls), .colour = 3});
  w.Insert(block, {20, 0}, {.layer = int16_t(walls)});
  auto v = Draw(w.Build());
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[0].c, 7);
  // An insert with its own colour gives it to both lines of the block, even to the one on NOTES.
  // Only under the second insert does that line show its layer's colour 5, while the by-block line
  // takes colour 1 from the insert's layer WALLS.
  EXPECT_EQ(v[1], (Vec{10, 0, 11, 0, 3}));
  EXPECT_EQ(v[2], (Vec{10, 1, 11, 1, 3}));
  EXPECT_EQ(v[3], (Vec{20, 0, 21, 0, 1}));  // layer 0 became WALLS
  EXPECT_EQ(v[4], (Vec{20, 1, 21, 1, 5}));
  // WALLS off: the layer-0 line goes with it, the NOTES line stays.
  Drawing.layers[walls].on = 0;
  Captured().clear();
  DrawDrawing();
  EXPECT_EQ(Captured().size(), 3u);
}

TEST_F(Walk, InsertFramesKeptForTheNextPushAreFreedWithTheChain) {
  // Nested inserts and texts push and pop frames; those popped are kept
  // for the next push, and go back to the heap with the chain.
  DwgWriter w("AC1009");
  const int inner = w.BeginBlock("IN", {0, 0});
  w.Text({0, 0}, 1.0, "AB");
  w.EndBlock();
  const int outer = w.BeginBlock("OUT", {0, 0});
  w.Insert(inner, {1, 1}, {}, {.rotation = 0.5});
  w.Text({2, 2}, 1.0, "C");
  w.EndBlock();
  w.Insert(outer, {5, 5});
  w.Insert(outer, {9, 5}, {}, {.x_scale = 2.0});
  w.Text({0, 0}, 1.0, "D");
  const std::vector<uint8_t> bytes = w.Build();
  FreeInsertFrames();
  const uint32_t free_before = pc::dos::FarFreeMemory();
  ResetInsertFrames();
  const std::vector<Vec> first = Draw(bytes);
  EXPECT_EQ(InsertDepth(), 0);
  EXPECT_EQ(Draw(bytes), first);
  CloseDrawing();
  FreeInsertFrames();
  EXPECT_EQ(pc::dos::FarFreeMemory(), free_before);
}

TEST_F(Walk, InsertArrays) {
  DwgWriter w("AC1009");
  int block = w.BeginBlock("P", {0, 0});
  w.Point({0, 0});
  w.EndBlock();
  w.Insert(block, {1, 2}, {},
           {.columns = vexlo_tools::DwgArray{2, 10}, .rows = vexlo_tools::DwgArray{3, 5}});
  w.Insert(block, {100, 100}, {.extra_options = 0x10});  // a column flag alone reads no count
  auto v = Draw(w.Build());
  // Columns run fastest: both points of row y = 2 (x = 1 and 1 + 10), then rows y = 7 and y = 12.
  // That gives 2 x 3 = 6 points, each a vector of length 0, and the plain insert adds the seventh.
  // The comparison fixes the order as well as the places.
  std::vector<Vec> expected = {{1, 2, 1, 2, 7},        {11, 2, 11, 2, 7}, {1, 7, 1, 7, 7},
                               {11, 7, 11, 7, 7},      {1, 12, 1, 12, 7}, {11, 12, 11, 12, 7},
                               {100, 100, 100, 100, 7}};
  EXPECT_EQ(v, expected);
}

TEST_F(Walk, NestedInsertTransforms) {
  DwgWriter w("AC1009");
  int b = w.BeginBlock("B", {0, 0});
  w.Point({1, 0});
  w.EndBlock();
  int a = w.BeginBlock("A", {0, 0});
  w.Insert(b, {1, 0});
  w.EndBlock();
  w.Insert(a, {10, 0}, {}, {.rotation = kPi / 2});
  auto v = Draw(w.Build(), 100.0);
  ASSERT_EQ(v.size(), 1u);
  // From the inside out: the point (1, 0) of B lands at (2, 0) in A, the quarter turn takes it to
  // (0, 2), and the insertion point makes it (10, 2). At 100 dots a unit that is (1000, 200). The
  // tolerance is for the cosine of kPi / 2, which is not exactly 0.
  EXPECT_NEAR(v[0].x1, 1000, 1);
  EXPECT_NEAR(v[0].y1, 200, 1);
}

TEST_F(Walk, BlockBasePointAndScale) {
  DwgWriter w("AC1006");
  int b = w.BeginBlock("B", {5, 5});
  w.Line({5, 5}, {6, 5});
  w.EndBlock();
  w.Insert(b, {0, 0}, {}, {.x_scale = 2, .y_scale = 3});
  auto v = Draw(w.Build());
  ASSERT_EQ(v.size(), 1u);
  // The base point is taken off before scaling: (5, 5) and (6, 5) become (0, 0) and (1, 0), then x
  // doubles. Scaling first would give (10, 15) and (12, 15) and move the line away from the
  // origin.
  EXPECT_EQ(v[0], (Vec{0, 0, 2, 0, 7}));
}

TEST_F(Walk, JumpsIntoTheExtraSectionAndBack) {
  DwgWriter w("AC1009");
  w.Line({0, 0}, {1, 0});
  w.JumpToExtra();
  w.Line({0, 1}, {1, 1});
  w.JumpBack();
  w.Line({0, 2}, {1, 2});
  auto v = Draw(w.Build());
  // The middle line is stored in the other section but must still be drawn second, so the walk
  // follows the jumps in drawing order and resumes after the first one.
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].y1, 1);
  EXPECT_EQ(v[2].y1, 2);
}

TEST_F(Walk, AJumpLoopEnds) {
  DwgWriter w("AC1009");
  w.Line({0, 0}, {1, 0});
  // Here() is taken just before the jump is written, so the jump's target is its own record.
  // Following it blindly would never end; the walk must return and keep the line it drew before.
  auto here = w.Here();
  w.Jump(here);  // a jump to itself
  auto v = Draw(w.Build());
  EXPECT_EQ(v.size(), 1u);
}

TEST_F(Walk, MeshesOpenAndClosed) {
  struct Row {
    bool closed_m, closed_n;
    size_t vectors;
  };
  // A 3 x 4 mesh has 3 x 3 = 9 edges along N and 4 x 2 = 8 along M, 17 in all. Closing M adds one
  // edge for each of the 4 columns (21), closing N one for each of the 3 rows (20), and both
  // together give 24.
  for (Row r :
       {Row{false, false, 17}, Row{true, false, 21}, Row{false, true, 20}, Row{true, true, 24}}) {
    DwgWriter w("AC1009");
    std::vector<DwgPoint> points;
    // The N index runs fastest: all four points of one row are written before the next row starts.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) points.push_back({double(j * 10), double(i * 10)});
    w.Mesh(3, 4, points, r.closed_m, r.closed_n);
    auto v = Draw(w.Build());
    EXPECT_EQ(v.size(), r.vectors) << r.closed_m << r.closed_n;
  }
}

TEST_F(Walk, PolylineBulgesAndClosing) {
  DwgWriter w("AC1009");
  // A bulge is the tangent of a quarter of the arc's angle, so 1.0 means 180 degrees: centre (1,
  // 0), radius 1. At 1000 dots a unit the arc ends at x = 2000 and its lowest point is near y =
  // -1000.
  w.Polyline({{.at = {0, 0}, .bulge = 1.0}, {.at = {2, 0}}});
  auto v = Draw(w.Build(), 1000.0);
  ASSERT_GT(v.size(), 10u);
  // A semicircle from (0, 0) through (1, -1) to (2, 0), counter-clockwise.
  EXPECT_EQ(v.front().x1, 0);
  EXPECT_NEAR(v.front().y1, 0, 1);
  EXPECT_EQ(v.back().x2, 2000);
  int lowest = 0;
  for (const Vec& x : v) lowest = std::min(lowest, x.y2);
  EXPECT_NEAR(lowest, -1000, 2);

  DwgWriter closed("AC1009");
  // Flag 1 closes the polyline: two sides between the three vertices, and a third from the last
  // vertex back to the first.
  closed.Polyline({{.at = {0, 0}}, {.at = {10, 0}}, {.at = {10, 10}}}, {}, {.flags = 1});
  v = Draw(closed.Build());
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[2], (Vec{10, 10, 0, 0, 7}));
}

TEST_F(Walk, PolylineOnALayerThatIsOff) {
  DwgWriter w("AC1009");
  // The negative colour number marks the layer as off. The polyline is closed, so its closing side
  // must stay hidden too, and the line behind it shows that the walk got past the vertex records
  // to the next entity.
  int off = w.AddLayer("OFF", -2);
  w.Polyline({{.at = {0, 0}}, {.at = {10, 0}}, {.at = {10, 10}}}, {.layer = int16_t(off)},
             {.flags = 1});
  w.Line({0, 0}, {3, 3});
  auto v = Draw(w.Build());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], (Vec{0, 0, 3, 3, 7}));
}

TEST_F(Walk, FacesWithInvisibleEdges) {
  DwgWriter w("AC1006");
  // Bit 0 stands for edge 1 and bit 2 for edge 3: 0x05 = 1 + 4.
  w.Face3D({0, 0}, {10, 0}, {10, 10}, {0, 10}, {}, {.invisible_edges = 0x05});
  auto v = Draw(w.Build());
  // Edges 1-2 and 3-4 hidden: 2-3, then 4-1.
  std::vector<Vec> expected = {{10, 0, 10, 10, 7}, {0, 10, 0, 0, 7}};
  EXPECT_EQ(v, expected);
}

TEST_F(Walk, ThicknessInPlanView) {
  DwgWriter w("AC1009");
  w.Line({0, 0}, {4, 0}, {.thickness = 2.0});
  auto v = Draw(w.Build());
  // A line with thickness gives four vectors: the base, the two uprights and the top. Seen from
  // above, the uprights shrink to points but are still sent, and the top falls on the base.
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0], (Vec{0, 0, 4, 0, 7}));
  EXPECT_TRUE(v[1].Zero());
  EXPECT_TRUE(v[2].Zero());
  EXPECT_EQ(v[3], (Vec{0, 0, 4, 0, 7}));
}

TEST_F(Walk, ThicknessSeenFromTheSide) {
  DwgWriter w("AC1009");
  w.Line({0, 0}, {4, 0}, {.thickness = 2.0});
  // Looking along -y with z up: the line's side is a 4 x 2 rectangle.
  auto v = Draw(w.Build(), 10.0, {0, -1, 0});
  ASSERT_EQ(v.size(), 4u);
  // The same four vectors as in plan view, now with the uprights visible: at 10 dots a unit the
  // thickness 2 is 20 dots high and the length 4 is 40 dots wide.
  EXPECT_EQ(v[1], (Vec{0, 0, 0, 20, 7}));
  EXPECT_EQ(v[3], (Vec{0, 20, 40, 20, 7}));
}

TEST_F(Walk, AttributesAndDefinitions) {
  DwgWriter w("AC1009");
  int b = w.BeginBlock("T", {0, 0});
  w.AttributeDefinition({0, 0}, 6, "default", "Prompt", "TAG");  // never drawn inside a block
  w.EndBlock();
  vexlo_tools::DwgAttribute shown{.at = {0, 0}, .height = 6, .value = "I", .tag = "A"};
  vexlo_tools::DwgAttribute hidden{
      .at = {0, 0}, .height = 6, .value = "WWW", .tag = "B", .flags = 1};
  w.Insert(b, {0, 0}, {}, {.attributes = {shown, hidden}});
  auto v = Draw(w.Build());
  // Just the visible value, as the same text would be drawn.
  DwgWriter text("AC1009");
  text.Text({0, 0}, 6, "I");
  auto expected = Draw(text.Build());
  // Without this check two empty lists would compare equal and the test would prove nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(v, expected);
}

TEST_F(Walk, UnknownTypesAreSkippedByTheirLength) {
  DwgWriter w("AC1009");
  // The walk draws nothing for a viewport and must step over it. The line behind it carries
  // several optional fields; its end points come out right only if these are read or passed over
  // correctly.
  w.Viewport({0, 0}, 10, 10, 1);
  w.Line({0, 0}, {1, 1},
         {.paper_space = true, .eed = std::vector<uint8_t>{1, 2, 3}, .viewport = 2});
  auto v = Draw(w.Build());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], (Vec{0, 0, 1, 1, 7}));
}

TEST_F(Walk, ASelfInsertingBlockStopsAtTheNestingLimit) {
  DwgWriter w("AC1009");
  int b = w.BeginBlock("LOOP", {0, 0});
  w.Point({0, 0});
  w.Insert(0, {1, 0});  // block 0 is LOOP itself
  w.EndBlock();
  // Each level below the nesting limit draws the block's point once before it inserts the block
  // again, hence kMaxInsertNesting - 1 points.
  w.Insert(b, {0, 0});
  auto v = Draw(w.Build());
  EXPECT_EQ(int(v.size()), kMaxInsertNesting - 1);
}

TEST_F(Walk, IndicesOutsideTheTables) {
  DwgWriter w("AC1009");
  w.Line({0, 0}, {1, 0}, {.layer = 999});  // drawn as on a layer that is on, in white
  w.Insert(77, {0, 0});                    // no such block: nothing
  // This line proves that the walk goes on after the insert of a block that does not exist.
  w.Line({0, 1}, {1, 1});
  auto v = Draw(w.Build());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].c, 7);
}

}  // namespace
}  // namespace walk_test
