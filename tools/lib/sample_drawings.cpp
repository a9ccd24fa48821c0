#include "tools/lib/sample_drawings.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>

#include "tools/lib/dwg_writer.h"

namespace vexlo_tools {

namespace {

constexpr double kPi = std::numbers::pi;

// The width of a string in the viewer's stroke font, so that labels can be centred.
double TextWidth(const std::string& text, double height) {
  double units = 0.0;
  for (char ch : text) {
    int advance = 4;
    if (std::string("!.:i|").find(ch) != std::string::npos) advance = 0;
    if (std::string("',;`l").find(ch) != std::string::npos) advance = 1;
    if (std::string("\"()1I[]{}").find(ch) != std::string::npos) advance = 2;
    if (std::string("0<>?jn").find(ch) != std::string::npos) advance = 3;
    if (ch == 'V' || ch == 'W') advance = 6;
    units += advance + 2;
  }
  return units * height / 6.0;
}

void CentredText(DwgWriter& w, double x, double y, double height, const std::string& text,
                 int16_t layer) {
  w.Text({x - TextWidth(text, height) / 2.0, y}, height, text, {.layer = layer},
         {.alignment = DwgAlignment{1, {x, y}}});
}

void Rectangle(DwgWriter& w, double x1, double y1, double x2, double y2, const DwgCommon& c = {}) {
  w.Line({x1, y1}, {x2, y1}, c);
  w.Line({x2, y1}, {x2, y2}, c);
  w.Line({x2, y2}, {x1, y2}, c);
  w.Line({x1, y2}, {x1, y1}, c);
}

// ---------------------------------------------------------------------------
// PLAN.DWG: the ground floor of a small house.

struct Span {
  double from = 0.0;
  double to = 0.0;
};

// One straight wall between two faces, with door openings cut into it: the
// faces are broken at each opening and closed by a jamb across the wall.
void Wall(DwgWriter& w, int16_t layer, bool horizontal, double face1, double face2, Span along1,
          Span along2, const std::vector<Span>& openings) {
  const DwgCommon c{.layer = layer};
  const auto at = [horizontal](double along, double across) {
    return horizontal ? DwgPoint{along, across} : DwgPoint{across, along};
  };
  for (const auto& [face, span] : {std::pair{face1, along1}, std::pair{face2, along2}}) {
    double from = span.from;
    for (const Span& gap : openings) {
      w.Line(at(from, face), at(gap.from, face), c);
      from = gap.to;
    }
    w.Line(at(from, face), at(span.to, face), c);
  }
  for (const Span& gap : openings) {
    w.Line(at(gap.from, face1), at(gap.from, face2), c);
    w.Line(at(gap.to, face1), at(gap.to, face2), c);
  }
}

std::vector<uint8_t> Plan() {
  DwgWriter w("AC1009");
  w.AutoHandles(0x20);
  const int16_t walls = w.AddLayer("WALLS", 7);
  const int16_t doors = w.AddLayer("DOORS", 1);
  const int16_t windows = w.AddLayer("WINDOWS", 5);
  const int16_t furniture = w.AddLayer("FURNITURE", 6);
  const int16_t text = w.AddLayer("TEXT", 2);
  const int16_t title = w.AddLayer("TITLE", 4);
  const int16_t grid = w.AddLayer("GRID", -8);         // switched off
  const int16_t notes = w.AddLayer("NOTES", 3, 0x01);  // frozen
  w.AddLayer("OLDWALLS", 7, 0x80);                     // deleted from the table

  // A door leaf of 0.9 with its swing, hinged at the base point.
  const int door = w.BeginBlock("DOOR", {0, 0});
  w.Line({0, 0}, {0, 0.9});
  w.Arc({0, 0}, 0.9, 0, kPi / 2);
  w.EndBlock();
  // A window one unit long and one unit deep, scaled to its opening and wall.
  const int window = w.BeginBlock("WINDOW", {0, 0});
  Rectangle(w, 0, 0, 1, 1);
  w.Line({0, 0.5}, {1, 0.5});
  w.EndBlock();
  const int chair = w.BeginBlock("CHAIR", {0, 0});
  Rectangle(w, -0.22, -0.22, 0.22, 0.22);
  w.Line({-0.22, 0.22}, {0.22, 0.22}, {.colour = 0});  // by block: takes the insert's colour
  w.Line({-0.22, 0.16}, {0.22, 0.16}, {.colour = 0});
  w.EndBlock();
  // A table with its chairs: a block that inserts another.
  const int table = w.BeginBlock("TABLE", {0, 0});
  Rectangle(w, -0.8, -0.45, 0.8, 0.45);
  w.Insert(chair, {-0.4, -0.7});
  w.Insert(chair, {0.4, -0.7});
  w.Insert(chair, {-0.4, 0.7}, {}, {.rotation = kPi});
  w.Insert(chair, {0.4, 0.7}, {}, {.rotation = kPi});
  w.EndBlock();
  const int bed = w.BeginBlock("BED", {0, 0});
  Rectangle(w, 0, 0, 1.6, 2.0);
  Rectangle(w, 0.15, 1.55, 0.75, 1.9);
  Rectangle(w, 0.85, 1.55, 1.45, 1.9);
  w.Line({0, 1.3}, {1.6, 1.3});
  w.EndBlock();
  const int bath = w.BeginBlock("BATH", {0, 0});
  Rectangle(w, 0, 0, 1.7, 0.75);
  w.Arc({0.3, 0.375}, 0.25, kPi / 2, 3 * kPi / 2);
  w.Arc({1.35, 0.375}, 0.25, -kPi / 2, kPi / 2);
  w.Line({0.3, 0.125}, {1.35, 0.125});
  w.Line({0.3, 0.625}, {1.35, 0.625});
  w.Circle({1.45, 0.375}, 0.04);
  w.EndBlock();

  // The title block: a frame, its labels, and attributes filled in where it is inserted.
  const int title_block = w.BeginBlock("TITLEBLK", {0, 0});
  Rectangle(w, 0, 0, 6, 3);
  for (double y : {0.75, 1.5, 2.25}) w.Line({0, y}, {6, y});
  w.Line({3, 0}, {3, 1.5});
  const std::pair<const char*, DwgPoint> labels[] = {
      {"PROJECT", {0.1, 2.6}}, {"TITLE", {0.1, 1.85}}, {"DRAWN", {0.1, 1.1}},
      {"DATE", {3.1, 1.1}},    {"SCALE", {0.1, 0.35}}, {"SHEET", {3.1, 0.35}}};
  for (const auto& [label, at] : labels) w.Text(at, 0.12, label);
  const std::pair<const char*, DwgPoint> fields[] = {
      {"PROJECT", {1.2, 2.45}}, {"TITLE", {1.2, 1.7}}, {"DRAWN", {1.0, 0.95}},
      {"DATE", {3.8, 0.95}},    {"SCALE", {1.0, 0.2}}, {"SHEET", {3.8, 0.2}}};
  for (const auto& [tag, at] : fields) {
    w.AttributeDefinition(at, 0.25, "", std::string(tag) + "?", tag);
  }
  w.AttributeDefinition({0.1, 0.02}, 0.1, "", "Job number?", "JOB", 0x01);
  w.EndBlock();

  // Outer walls, 0.3 thick, with the front door in the south wall.
  Wall(w, walls, true, 0, 0.3, {0, 14}, {0.3, 13.7}, {{2.0, 2.9}});
  Wall(w, walls, true, 9, 8.7, {0, 14}, {0.3, 13.7}, {});
  Wall(w, walls, false, 0, 0.3, {0, 9}, {0.3, 8.7}, {});
  Wall(w, walls, false, 14, 13.7, {0, 9}, {0.3, 8.7}, {});
  // Inner walls, 0.12 thick.
  Wall(w, walls, false, 6.94, 7.06, {0.3, 4.94}, {0.3, 4.94}, {{3.2, 4.1}});
  Wall(w, walls, true, 4.94, 5.06, {0.3, 13.7}, {0.3, 13.7},
       {{1.0, 1.9}, {6.0, 6.9}, {10.4, 11.3}});
  Wall(w, walls, false, 4.94, 5.06, {5.06, 8.7}, {5.06, 8.7}, {});
  Wall(w, walls, false, 9.44, 9.56, {5.06, 8.7}, {5.06, 8.7}, {});
  w.Line({3, 0.15}, {6, 0.15}, {.layer = walls, .deleted = true});

  // Doors of 0.9, hinged on one jamb of their opening; mirrored ones swing the other way.
  const DwgCommon on_doors{.layer = doors};
  w.Insert(door, {2.0, 0.3}, on_doors);
  w.Insert(door, {6.94, 3.2}, on_doors, {.rotation = kPi / 2});
  w.Insert(door, {1.0, 5.06}, on_doors);
  w.Insert(door, {6.9, 5.06}, on_doors, {.x_scale = -1});
  w.Insert(door, {10.4, 4.94}, on_doors, {.y_scale = -1});

  // Windows: one unit scaled to the opening along the wall and to the wall's depth.
  const DwgCommon on_windows{.layer = windows};
  // The two windows of the living room are one insert: a row of two columns.
  w.Insert(window, {3.6, 0}, on_windows,
           {.x_scale = 1.2, .y_scale = 0.3, .columns = DwgArray{2, 1.8}});
  w.Insert(window, {9.0, 0}, on_windows, {.x_scale = 2.0, .y_scale = 0.3});
  w.Insert(window, {14, 1.5}, on_windows, {.x_scale = 1.5, .y_scale = 0.3, .rotation = kPi / 2});
  w.Insert(window, {0.3, 6.2}, on_windows, {.x_scale = 1.2, .y_scale = 0.3, .rotation = kPi / 2});
  w.Insert(window, {1.5, 8.7}, on_windows, {.x_scale = 1.5, .y_scale = 0.3});
  w.Insert(window, {7.0, 8.7}, on_windows, {.x_scale = 0.8, .y_scale = 0.3});
  w.Insert(window, {11.0, 8.7}, on_windows, {.x_scale = 1.5, .y_scale = 0.3});

  const DwgCommon on_furniture{.layer = furniture};
  w.Insert(table, {3.6, 2.8}, on_furniture);
  w.Insert(bed, {2.0, 6.3}, on_furniture);
  w.Insert(bed, {10.3, 6.3}, {.layer = furniture, .colour = 30}, {.x_scale = 0.6, .y_scale = 1.0});
  w.Insert(bath, {5.2, 7.7}, on_furniture, {.x_scale = 1.0, .y_scale = 1.2});
  // Kitchen units along the east wall, and the hob.
  Rectangle(w, 13.1, 0.3, 13.7, 4.94, on_furniture);
  for (double y : {1.0, 1.2}) {
    for (double x : {13.25, 13.55}) w.Circle({x, y}, 0.1, on_furniture);
  }

  const std::pair<const char*, DwgPoint> rooms[] = {{"LIVING ROOM", {3.6, 4.2}},
                                                    {"KITCHEN", {10.0, 2.6}},
                                                    {"BEDROOM", {3.4, 5.5}},
                                                    {"BATH", {7.2, 6.2}},
                                                    {"BEDROOM 2", {11.6, 5.6}}};
  for (const auto& [name, at] : rooms) CentredText(w, at.x, at.y, 0.3, name, text);
  CentredText(w, 2.5, -0.8, 0.2, "ENTRANCE", text);

  // A grid on a layer that is off, and a note on a frozen one.
  for (int i = 0; i <= 14; i += 2) {
    w.Line({double(i), -0.5}, {double(i), 9.5}, {.layer = grid});
  }
  w.Text({0, 9.6}, 0.2, "CHECK DRAINS BEFORE POURING", {.layer = notes});
  // The drawing's last change went into the extra entity section, as an edit does.
  w.JumpToExtra();
  CentredText(w, 7.0, -1.6, 0.45, "GROUND FLOOR PLAN", text);
  w.JumpBack();

  w.Insert(
      title_block, {15, -1.0}, {.layer = title},
      {.attributes = {
           {.at = {16.2, 1.45}, .height = 0.25, .value = "HOUSE AT THE LAKE", .tag = "PROJECT"},
           {.at = {16.2, 0.7}, .height = 0.25, .value = "GROUND FLOOR", .tag = "TITLE"},
           {.at = {16.0, -0.05}, .height = 0.25, .value = "A. SMITH", .tag = "DRAWN"},
           {.at = {18.8, -0.05}, .height = 0.25, .value = "14.05.1992", .tag = "DATE"},
           {.at = {16.0, -0.8}, .height = 0.25, .value = "1:100", .tag = "SCALE"},
           {.at = {18.8, -0.8}, .height = 0.25, .value = "1/1", .tag = "SHEET"},
           {.at = {15.1, -0.98}, .height = 0.1, .value = "92-117", .tag = "JOB", .flags = 0x01}}});
  Rectangle(w, -1, -2.5, 21.5, 10.5, {.layer = title});
  w.SetLimits(-1, -2.5, 21.5, 10.5);
  return w.Build();
}

// ---------------------------------------------------------------------------
// PART.DWG: a flange plate in two views, dimensioned.

// A filled arrowhead with its tip at (x, y), pointing along angle.
void Arrow(DwgWriter& w, double x, double y, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double bx = x - 3.0 * c, by = y - 3.0 * s;
  w.Solid({x, y}, {bx - 0.8 * s, by + 0.8 * c}, {bx + 0.8 * s, by - 0.8 * c},
          {bx + 0.8 * s, by - 0.8 * c}, {.colour = 0});
}

// A dimension the way the CAD program keeps one: an anonymous block with the
// lines, arrows and text, and the dimension entity that inserts it.
void LinearDimension(DwgWriter& w, int16_t layer, int number, DwgPoint from, DwgPoint to,
                     double offset, const std::string& text) {
  const bool horizontal = from.y == to.y;
  const auto at = [&](double along, double across) {
    return horizontal ? DwgPoint{along, across} : DwgPoint{across, along};
  };
  const double a1 = horizontal ? from.x : from.y, a2 = horizontal ? to.x : to.y;
  const double base = horizontal ? from.y : from.x, line = base + offset;
  const double out = offset > 0 ? 2.0 : -2.0;
  const DwgCommon by_block{.colour = 0};
  const int block = w.BeginBlock("*D" + std::to_string(number), {0, 0}, {}, {.table_flags = 0x01});
  w.Line(at(a1, base + out / 2), at(a1, line + out / 2), by_block);
  w.Line(at(a2, base + out / 2), at(a2, line + out / 2), by_block);
  w.Line(at(a1, line), at(a2, line), by_block);
  const double along = horizontal ? 0.0 : kPi / 2;
  const DwgPoint p1 = at(a1, line), p2 = at(a2, line);
  Arrow(w, p1.x, p1.y, along + kPi);
  Arrow(w, p2.x, p2.y, along);
  const double middle = (a1 + a2) / 2.0, width = TextWidth(text, 3.5);
  const DwgPoint text_at = horizontal ? DwgPoint{middle - width / 2, line + 1.0}
                                      : DwgPoint{line - 1.0, middle - width / 2};
  w.Text(text_at, 3.5, text, by_block, {.rotation = along});
  w.EndBlock();
  w.Dimension(block, {.layer = layer},
              {.definition = p2,
               .text_middle = at(middle, line + 1.0),
               .type = 0,
               .point3 = from,
               .point4 = to});
}

std::vector<uint8_t> Part() {
  DwgWriter w("AC1006");
  const int16_t outline = w.AddLayer("OUTLINE", 7);
  const int16_t hidden = w.AddLayer("HIDDEN", 2);
  const int16_t centre = w.AddLayer("CENTER", 1);
  const int16_t dims = w.AddLayer("DIMS", 3);
  const int16_t text = w.AddLayer("TEXT", 4);
  const DwgCommon on_outline{.layer = outline};
  const DwgCommon on_hidden{.layer = hidden};
  const DwgCommon on_centre{.layer = centre};

  // The plate, 120 by 80 with corners rounded to 10: a closed polyline whose
  // corner segments are quarter circles (bulge tan(90 degrees / 4)).
  const double quarter = std::tan(kPi / 8);
  w.Polyline({{.at = {10, 0}},
              {.at = {110, 0}, .bulge = quarter},
              {.at = {120, 10}},
              {.at = {120, 70}, .bulge = quarter},
              {.at = {110, 80}},
              {.at = {10, 80}, .bulge = quarter},
              {.at = {0, 70}},
              {.at = {0, 10}, .bulge = quarter}},
             on_outline, {.flags = 0x01});
  w.Circle({60, 40}, 20, on_outline);
  w.Circle({60, 40}, 26, on_hidden);  // the counterbore on the back
  for (const DwgPoint& hole :
       {DwgPoint{15, 15}, DwgPoint{105, 15}, DwgPoint{15, 65}, DwgPoint{105, 65}}) {
    w.Circle(hole, 5, on_outline);
    w.Line({hole.x - 8, hole.y}, {hole.x + 8, hole.y}, on_centre);
    w.Line({hole.x, hole.y - 8}, {hole.x, hole.y + 8}, on_centre);
  }
  // A slot: two half circles, the right one given from -90 to 90 degrees.
  w.Arc({45, 70}, 4, kPi / 2, 3 * kPi / 2, on_outline);
  w.Arc({75, 70}, 4, -kPi / 2, kPi / 2, on_outline);
  w.Line({45, 66}, {75, 66}, on_outline);
  w.Line({45, 74}, {75, 74}, on_outline);
  w.Line({-6, 40}, {126, 40}, on_centre);
  w.Line({60, -6}, {60, 86}, on_centre);

  // The section A-A to the right, 20 thick, cut through the bore and its counterbore.
  w.Polyline({{.at = {150, 0}}, {.at = {170, 0}}, {.at = {170, 80}}, {.at = {150, 80}}}, on_outline,
             {.flags = 0x01});
  w.Line({150, 20}, {162, 20}, on_outline);
  w.Line({150, 60}, {162, 60}, on_outline);
  w.Polyline({{.at = {170, 14}}, {.at = {162, 14}}, {.at = {162, 66}}, {.at = {170, 66}}},
             on_outline);
  // The bolt holes lie behind the plane of the section.
  for (double y : {10.0, 20.0, 60.0, 70.0}) w.Line({150, y}, {170, y}, on_hidden);
  w.Line({146, 40}, {174, 40}, on_centre);
  // The cutting plane: a heavy trace with arrows drawn as tapering polylines.
  w.Trace({58.5, -30}, {61.5, -30}, {58.5, -24}, {61.5, -24}, on_outline);
  w.Polyline({{.at = {60, -30}, .start_width = 3, .end_width = 0}, {.at = {67, -30}}}, on_outline);
  w.Text({69, -32}, 5, "A", {.layer = text});

  LinearDimension(w, dims, 0, {0, 0}, {120, 0}, -12, "120");
  LinearDimension(w, dims, 1, {0, 0}, {0, 80}, -12, "80");
  LinearDimension(w, dims, 2, {15, 80}, {105, 80}, 12, "90");
  LinearDimension(w, dims, 3, {150, 0}, {170, 0}, -12, "20");
  // The bore's diameter, across the circle at 45 degrees.
  const DwgCommon by_block{.colour = 0};
  const int bore = w.BeginBlock("*D4", {0, 0}, {}, {.table_flags = 0x01});
  const double d = 20 * std::cos(kPi / 4);
  w.Line({60 - d, 40 - d}, {60 + d + 20, 40 + d + 20}, by_block);
  Arrow(w, 60 - d, 40 - d, 5 * kPi / 4);
  Arrow(w, 60 + d, 40 + d, kPi / 4);
  w.Text({60 + d + 20, 40 + d + 21}, 3.5, "%%c40 H7", by_block);
  w.EndBlock();
  w.Dimension(bore, {.layer = dims},
              {.definition = {60 - d, 40 - d},
               .text_middle = {60 + d + 26, 40 + d + 22},
               .type = 3,
               .text = std::string("%%c40 H7"),
               .point5 = DwgPoint{60 + d, 40 + d}});
  // The corner radius, with a leader.
  const int radius = w.BeginBlock("*D5", {0, 0}, {}, {.table_flags = 0x01});
  const double r = 10 - 10 * std::cos(kPi / 4);
  w.Line({120 - r, 80 - r}, {135, 92}, by_block);
  Arrow(w, 120 - r, 80 - r, std::atan2(80 - r - 92, 120 - r - 135));
  w.Text({136, 92}, 3.5, "R10", by_block);
  w.EndBlock();
  w.Dimension(radius, {.layer = dims},
              {.definition = {110, 70},
               .text_middle = {139, 93},
               .type = 4,
               .point6 = DwgPoint{120 - r, 80 - r, 0}});

  const DwgCommon on_text{.layer = text};
  w.Text({0, -48}, 6, "FLANGE PLATE FP-120", on_text);
  w.Text({0, -58}, 3.5, "MATERIAL S235  THICKNESS 20  SCALE 1:1", on_text);
  w.Text({0, -65}, 3.5, "ALL HOLES %%c10, UNLESS OTHERWISE STATED %%p0.1", on_text,
         {.width_factor = 0.8});
  w.Text({175, 84}, 5, "A-A", on_text, {.oblique = 0.25});
  return w.Build();
}

// ---------------------------------------------------------------------------
// MODEL.DWG: a house on rolling ground, with a tank, a mast and a ring, to be
// looked at from above the south-east.

std::vector<uint8_t> Model() {
  DwgWriter w("AC1009");
  w.AutoHandles(0x40);
  const auto on = [](int16_t layer) { return DwgCommon{.layer = layer}; };
  const int16_t terrain = w.AddLayer("TERRAIN", 3);
  const int16_t house = w.AddLayer("HOUSE", 7);
  const int16_t roof = w.AddLayer("ROOF", 1);
  const int16_t tank = w.AddLayer("TANK", 5);
  const int16_t ring = w.AddLayer("RING", 6);
  const int16_t fence = w.AddLayer("FENCE", 2);
  const int16_t mast = w.AddLayer("MAST", 4);

  // The ground: a 9 x 9 mesh, open both ways, gently rolling.
  std::vector<DwgPoint> ground;
  for (int row = 0; row < 9; ++row) {
    for (int column = 0; column < 9; ++column) {
      const double x = column * 5.0, y = row * 5.0;
      ground.push_back({x, y, 0.6 * std::sin(x / 7.0) * std::cos(y / 9.0) - 0.6});
    }
  }
  w.Mesh(9, 9, ground, false, false, on(terrain));

  // The house: a box of 3D faces, 10 by 8 and 5 high, under a gabled roof.
  // The long walls are two faces each, with the edge between them hidden.
  const double x0 = 6, y0 = 6, x1 = 16, y1 = 14, h = 5, top = 8;
  w.Face3D({x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, on(house));
  for (double y : {y0, y1}) {
    const double xm = (x0 + x1) / 2;
    w.Face3D({x0, y, 0}, {xm, y, 0}, {xm, y, h}, {x0, y, h}, on(house), {.invisible_edges = 0x02});
    w.Face3D({xm, y, 0}, {x1, y, 0}, {x1, y, h}, {xm, y, h}, on(house), {.invisible_edges = 0x08});
  }
  const double ym = (y0 + y1) / 2;
  for (double x : {x0, x1}) {
    w.Face3D({x, y0, 0}, {x, y1, 0}, {x, y1, h}, {x, y0, h}, on(house));
    w.Face3D({x, y0, h}, {x, y1, h}, {x, ym, top}, {x, ym, top}, on(roof));  // a gable triangle
  }
  w.Face3D({x0, y0, h}, {x1, y0, h}, {x1, ym, top}, {x0, ym, top}, on(roof));
  w.Face3D({x0, y1, h}, {x1, y1, h}, {x1, ym, top}, {x0, ym, top}, on(roof));
  // A chimney: a square with thickness, standing on the roof.
  w.Solid({13, 8.5, 6.5}, {14, 8.5, 6.5}, {13, 9.5, 6.5}, {14, 9.5, 6.5},
          {.layer = roof, .thickness = 2.5});
  // The house number on the south wall, in the wall's plane: x along the
  // world's x, y up, the elevation measured towards the south.
  w.Text({x0 + 1, 2, -(y0 - 0.05)}, 0.8, "NO. 7", {.layer = house},
         {.extrusion = DwgPoint{0, -1, 0}});

  // Four posts of the porch: circles with thickness.
  for (double x : {7.0, 10.0}) {
    w.Circle({x, 4, 0}, 0.2, {.layer = house, .thickness = 3});
  }
  // A fence: lines with thickness around the garden.
  const DwgPoint garden[] = {{2, 2}, {38, 2}, {38, 38}, {2, 38}};
  for (int i = 0; i < 4; ++i) {
    w.Line(garden[i], garden[(i + 1) % 4], {.layer = fence, .thickness = 1.2});
  }
  for (const DwgPoint& p : garden) w.Point({p.x, p.y, 1.2}, on(fence));

  // The tank: a cylinder as a mesh of two rings, closed around; with a lid.
  std::vector<DwgPoint> cylinder;
  for (double z : {0.0, 6.0}) {
    for (int i = 0; i < 16; ++i) {
      const double a = 2 * kPi * i / 16;
      cylinder.push_back({30 + 3 * std::cos(a), 10 + 3 * std::sin(a), z});
    }
  }
  w.Mesh(2, 16, cylinder, false, true, on(tank));
  w.Circle({30, 10, 6}, 3, on(tank));
  // A wheel leaning against it, in a plane of its own.
  // (Its own x and y are the world's y and z, its elevation lies along x.)
  w.Circle({10, 1.5, 26.5}, 1.5, {.layer = tank}, {.extrusion = DwgPoint{1, 0, 0}});

  // A ring: a torus, its mesh closed both ways.
  std::vector<DwgPoint> torus;
  for (int i = 0; i < 16; ++i) {
    const double a = 2 * kPi * i / 16;
    for (int j = 0; j < 8; ++j) {
      const double b = 2 * kPi * j / 8, radius = 4 + 1.2 * std::cos(b);
      torus.push_back(
          {28 + radius * std::cos(a), 28 + radius * std::sin(a), 2 + 1.2 * std::sin(b)});
    }
  }
  w.Mesh(16, 8, torus, true, true, on(ring));

  // The mast with its guy wires, and a spiral stair to its lamp.
  w.Line3D({20, 26, 0}, {20, 26, 12}, on(mast));
  for (const DwgPoint& anchor : {DwgPoint{16, 22, 0}, DwgPoint{24, 22, 0}, DwgPoint{20, 31, 0}}) {
    w.Line({20, 26, 10}, anchor, on(mast));
  }
  std::vector<DwgVertex> spiral;
  for (int i = 0; i <= 48; ++i) {
    const double a = kPi * i / 8;
    spiral.push_back({.at = {20 + 1.5 * std::cos(a), 26 + 1.5 * std::sin(a), i * 0.25},
                      .flags = 0x20});  // a 3D polyline's vertex
  }
  w.Polyline(spiral, on(mast), {.flags = 0x08});
  w.Point({20, 26, 12.2}, on(mast));

  w.SetViewDirection({1, -1, 0.8});
  return w.Build();
}

}  // namespace

std::vector<SampleDrawing> BuildSampleDrawings() {
  return {{"PLAN.DWG", Plan()}, {"PART.DWG", Part()}, {"MODEL.DWG", Model()}};
}

bool WriteSampleDrawings(const std::string& folder, std::string& error) {
  for (const SampleDrawing& sample : BuildSampleDrawings()) {
    const std::string path = folder + "/" + sample.name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(sample.bytes.data()),
               static_cast<std::streamsize>(sample.bytes.size()));
    if (!file) {
      error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace vexlo_tools
