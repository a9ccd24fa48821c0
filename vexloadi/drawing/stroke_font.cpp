// The glyphs of the stroke font, one byte sequence per character code from 32
// to 157.
//
// Capitals and digits stand on the baseline (y = 4) and reach the cap height
// (y = 10); lower case has its x-height at y = 8, ascenders to 10 and
// descenders to 2. Round shapes are octagons with corners cut by one unit, so
// every vector lies on the grid and the set plots evenly at any size. A glyph
// spans x = 0 to its advance byte, which leaves the two units of the pen's
// advance as the gap to the next character.
#include "vexloadi/drawing/stroke_font.h"

namespace vexloadi {

namespace {

// Space and every code without a shape of its own.
const uint8_t kEmpty[] = {0, 4};

// Records: tag, then coordinate pairs x,y; the end record carries the advance.
// clang-format off
const uint8_t kGlyph033[] = {2, 0,10, 0,6,  3, 0,4, 0,5,  0, 0};  // !
// Read record by record: tag 2 with four coordinates, tag 3 with four more, then 0 and the
// advance. No length is stored, so one missing byte shifts each later tag. Advance 2 puts the next
// character at x = 4.
const uint8_t kGlyph034[] = {2, 0,10, 0,8,  3, 2,10, 2,8,  0, 2};  // "
const uint8_t kGlyph035[] = {2, 1,5, 1,9,  3, 3,5, 3,9,  3, 0,8, 4,8,  3, 0,6, 4,6,  0, 4};  // #
// The S is squeezed between y = 5 and y = 9, so the bar from 10 to 4 sticks out one unit at both
// ends.
const uint8_t kGlyph036[] = {  // $
    2, 4,8, 3,9,  1, 1,9,  1, 0,8,  1, 1,7,  1, 3,7,  1, 4,6,  1, 3,5,  1, 1,5,  1, 0,6,
    3, 2,10, 2,4,  0, 4};
// The slash, then two diamonds that each return to their first point: the left one around 1,9 and
// the right one around 3,5. This is index 5, which DrawStrokeText tests to find the %% sequences.
const uint8_t kGlyph037[] = {  // %
    2, 0,4, 4,10,  3, 0,9, 1,10,  1, 2,9,  1, 1,8,  1, 0,9,  3, 2,5, 3,6,  1, 4,5,  1, 3,4,
    1, 2,5,  0, 4};
const uint8_t kGlyph038[] = {  // &
    2, 4,4, 1,8,  1, 1,9,  1, 2,10,  1, 3,9,  1, 3,8,  1, 0,6,  1, 0,5,  1, 1,4,  1, 2,4,  1, 4,6,
    0, 4};
const uint8_t kGlyph039[] = {2, 1,10, 0,8,  0, 1};  // '
const uint8_t kGlyph040[] = {2, 2,11, 0,9,  1, 0,5,  1, 2,3,  0, 2};  // (
const uint8_t kGlyph041[] = {2, 0,11, 2,9,  1, 2,5,  1, 0,3,  0, 2};  // )
const uint8_t kGlyph042[] = {2, 2,5, 2,9,  3, 0,8, 4,6,  3, 0,6, 4,8,  0, 4};  // *
const uint8_t kGlyph043[] = {2, 2,5, 2,9,  3, 0,7, 4,7,  0, 4};  // +
const uint8_t kGlyph044[] = {2, 1,5, 1,4,  1, 0,3,  0, 1};  // ,
const uint8_t kGlyph045[] = {2, 0,7, 4,7,  0, 4};  // -
const uint8_t kGlyph046[] = {2, 0,4, 0,5,  0, 0};  // .
// The last two zeros are one end record, tag 0 and advance 0. The pen still moves 2 units, so the
// dot needs no width of its own.
const uint8_t kGlyph047[] = {2, 0,4, 4,10,  0, 4};  // /
// Three units wide where the letter O has four; the outlines are otherwise alike, so the width
// alone tells the two apart.
const uint8_t kGlyph048[] = {  // 0
    2, 1,4, 0,5,  1, 0,9,  1, 1,10,  1, 2,10,  1, 3,9,  1, 3,5,  1, 2,4,  1, 1,4,  0, 3};
const uint8_t kGlyph049[] = {2, 0,9, 1,10,  1, 1,4,  3, 0,4, 2,4,  0, 2};  // 1
const uint8_t kGlyph050[] = {  // 2
    2, 0,9, 1,10,  1, 3,10,  1, 4,9,  1, 4,8,  1, 0,4,  1, 4,4,  0, 4};
const uint8_t kGlyph051[] = {  // 3
    2, 0,9, 1,10,  1, 3,10,  1, 4,9,  1, 4,8,  1, 3,7,  1, 4,6,  1, 4,5,  1, 3,4,  1, 1,4,
    1, 0,5,  3, 1,7, 3,7,  0, 4};
const uint8_t kGlyph052[] = {2, 3,4, 3,10,  1, 0,6,  1, 4,6,  0, 4};  // 4
const uint8_t kGlyph053[] = {  // 5
    2, 4,10, 0,10,  1, 0,7,  1, 3,7,  1, 4,6,  1, 4,5,  1, 3,4,  1, 1,4,  1, 0,5,  0, 4};
const uint8_t kGlyph054[] = {  // 6
    2, 4,9, 3,10,  1, 1,10,  1, 0,9,  1, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  1, 4,6,  1, 3,7,
    1, 0,7,  0, 4};
const uint8_t kGlyph055[] = {2, 0,10, 4,10,  1, 1,4,  0, 4};  // 7
// One path: the upper loop starts at the waist and closes at 1,7 after drawing it, and the lower
// loop runs on from there to end at 3,7. The waist is drawn once.
const uint8_t kGlyph056[] = {  // 8
    2, 1,7, 0,8,  1, 0,9,  1, 1,10,  1, 3,10,  1, 4,9,  1, 4,8,  1, 3,7,  1, 1,7,  1, 0,6,
    1, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  1, 4,6,  1, 3,7,  0, 4};
// The 6 turned half round: each point x,y of that glyph becomes 4 - x, 14 - y, so its start 4,9 is
// 0,5 here. A change to one shape has to be carried to the other to keep them matched.
const uint8_t kGlyph057[] = {  // 9
    2, 0,5, 1,4,  1, 3,4,  1, 4,5,  1, 4,9,  1, 3,10,  1, 1,10,  1, 0,9,  1, 0,8,  1, 1,7,
    1, 4,7,  0, 4};
const uint8_t kGlyph058[] = {2, 0,4, 0,5,  3, 0,7, 0,8,  0, 0};  // :
const uint8_t kGlyph059[] = {2, 1,7, 1,8,  3, 1,5, 1,4,  1, 0,3,  0, 1};  // ;
const uint8_t kGlyph060[] = {2, 3,9, 0,7,  1, 3,5,  0, 3};  // <
const uint8_t kGlyph061[] = {2, 0,8, 4,8,  3, 0,6, 4,6,  0, 4};  // =
const uint8_t kGlyph062[] = {2, 0,9, 3,7,  1, 0,5,  0, 3};  // >
const uint8_t kGlyph063[] = {  // ?
    2, 0,9, 1,10,  1, 2,10,  1, 3,9,  1, 3,8,  1, 2,7,  1, 2,6,  3, 2,4, 2,5,  0, 3};
const uint8_t kGlyph064[] = {  // @
    2, 3,6, 2,6,  1, 1,7,  1, 2,8,  1, 3,8,  1, 3,6,  1, 4,6,  1, 4,9,  1, 3,10,  1, 1,10,
    1, 0,9,  1, 0,5,  1, 1,4,  1, 4,4,  0, 4};
const uint8_t kGlyph065[] = {2, 0,4, 0,6,  1, 2,10,  1, 4,6,  1, 4,4,  3, 0,6, 4,6,  0, 4};  // A
const uint8_t kGlyph066[] = {  // B
    2, 0,7, 3,7,  1, 4,6,  1, 4,5,  1, 3,4,  1, 0,4,  1, 0,10,  1, 3,10,  1, 4,9,  1, 4,8,
    1, 3,7,  0, 4};
const uint8_t kGlyph067[] = {  // C
    2, 4,9, 3,10,  1, 1,10,  1, 0,9,  1, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  0, 4};
// The right corners are cut by two units, 2,10 to 4,8 and 4,6 to 2,4, not by one as in the other
// round capitals.
const uint8_t kGlyph068[] = {  // D
    2, 0,4, 0,10,  1, 2,10,  1, 4,8,  1, 4,6,  1, 2,4,  1, 0,4,  0, 4};
const uint8_t kGlyph069[] = {2, 4,10, 0,10,  1, 0,4,  1, 4,4,  3, 0,7, 3,7,  0, 4};  // E
const uint8_t kGlyph070[] = {2, 4,10, 0,10,  1, 0,4,  3, 0,7, 2,7,  0, 4};  // F
const uint8_t kGlyph071[] = {  // G
    2, 4,9, 3,10,  1, 1,10,  1, 0,9,  1, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  1, 4,7,  1, 2,7,  0, 4};
const uint8_t kGlyph072[] = {2, 0,4, 0,10,  3, 4,4, 4,10,  3, 0,7, 4,7,  0, 4};  // H
const uint8_t kGlyph073[] = {2, 1,4, 1,10,  3, 0,10, 2,10,  3, 0,4, 2,4,  0, 2};  // I
const uint8_t kGlyph074[] = {2, 4,10, 4,5,  1, 3,4,  1, 1,4,  1, 0,5,  1, 0,6,  0, 4};  // J
// The lower leg starts at 1,7 because that point lies on the arm from 4,10 to 0,6, which rises one
// unit per unit of x. Moving the arm means moving the leg's start.
const uint8_t kGlyph075[] = {2, 0,4, 0,10,  3, 4,10, 0,6,  3, 1,7, 4,4,  0, 4};  // K
const uint8_t kGlyph076[] = {2, 0,10, 0,4,  1, 4,4,  0, 4};  // L
const uint8_t kGlyph077[] = {2, 0,4, 0,10,  1, 2,7,  1, 4,10,  1, 4,4,  0, 4};  // M
const uint8_t kGlyph078[] = {2, 0,4, 0,10,  1, 4,4,  1, 4,10,  0, 4};  // N
const uint8_t kGlyph079[] = {  // O
    2, 1,4, 0,5,  1, 0,9,  1, 1,10,  1, 3,10,  1, 4,9,  1, 4,5,  1, 3,4,  1, 1,4,  0, 4};
const uint8_t kGlyph080[] = {  // P
    2, 0,4, 0,10,  1, 3,10,  1, 4,9,  1, 4,8,  1, 3,7,  1, 0,7,  0, 4};
// Repeats the outline of O point for point and adds the tail; O slash does the same with its
// slash. Nothing is shared between the arrays, so a new O outline has to be copied into both.
const uint8_t kGlyph081[] = {  // Q
    2, 1,4, 0,5,  1, 0,9,  1, 1,10,  1, 3,10,  1, 4,9,  1, 4,5,  1, 3,4,  1, 1,4,  3, 2,6, 4,4,
    0, 4};
const uint8_t kGlyph082[] = {  // R
    2, 0,4, 0,10,  1, 3,10,  1, 4,9,  1, 4,8,  1, 3,7,  1, 0,7,  3, 2,7, 4,4,  0, 4};
const uint8_t kGlyph083[] = {  // S
    2, 4,9, 3,10,  1, 1,10,  1, 0,9,  1, 0,8,  1, 1,7,  1, 3,7,  1, 4,6,  1, 4,5,  1, 3,4,
    1, 1,4,  1, 0,5,  0, 4};
const uint8_t kGlyph084[] = {2, 0,10, 4,10,  3, 2,10, 2,4,  0, 4};  // T
const uint8_t kGlyph085[] = {2, 0,10, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  1, 4,10,  0, 4};  // U
// V and W are the widest glyphs, with x up to 6 and an advance of 6; the next character then
// starts at x = 8.
const uint8_t kGlyph086[] = {2, 0,10, 3,4,  1, 6,10,  0, 6};  // V
const uint8_t kGlyph087[] = {2, 0,10, 1,4,  1, 3,8,  1, 5,4,  1, 6,10,  0, 6};  // W
const uint8_t kGlyph088[] = {2, 0,4, 4,10,  3, 0,10, 4,4,  0, 4};  // X
const uint8_t kGlyph089[] = {2, 0,10, 2,7,  1, 4,10,  3, 2,7, 2,4,  0, 4};  // Y
const uint8_t kGlyph090[] = {2, 0,10, 4,10,  1, 0,4,  1, 4,4,  0, 4};  // Z
const uint8_t kGlyph091[] = {2, 2,11, 0,11,  1, 0,3,  1, 2,3,  0, 2};  // [
const uint8_t kGlyph092[] = {2, 0,10, 4,4,  0, 4};  // backslash
const uint8_t kGlyph093[] = {2, 0,11, 2,11,  1, 2,3,  1, 0,3,  0, 2};  // ]
const uint8_t kGlyph094[] = {2, 0,8, 2,10,  1, 4,8,  0, 4};  // ^
// Lies at y = 3, below the baseline. The vector ends at x = 4 and the next character starts at 6,
// so a run of underscores shows gaps of 2 units.
const uint8_t kGlyph095[] = {2, 0,3, 4,3,  0, 4};  // _
const uint8_t kGlyph096[] = {2, 0,10, 1,8,  0, 1};  // `
const uint8_t kGlyph097[] = {  // a
    2, 1,8, 3,8,  1, 4,7,  1, 4,4,  3, 4,6, 1,6,  1, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  0, 4};
const uint8_t kGlyph098[] = {  // b
    2, 0,10, 0,4,  3, 0,7, 1,8,  1, 3,8,  1, 4,7,  1, 4,5,  1, 3,4,  1, 1,4,  1, 0,5,  0, 4};
const uint8_t kGlyph099[] = {  // c
    2, 4,7, 3,8,  1, 1,8,  1, 0,7,  1, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  0, 4};
// The bowl, from 4,7 round to 4,5, is the same in d, g and q and starts and ends on the stem. In b
// and p it is mirrored, with x replaced by 4 - x.
const uint8_t kGlyph100[] = {  // d
    2, 4,10, 4,4,  3, 4,7, 3,8,  1, 1,8,  1, 0,7,  1, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  0, 4};
const uint8_t kGlyph101[] = {  // e
    2, 0,6, 4,6,  1, 4,7,  1, 3,8,  1, 1,8,  1, 0,7,  1, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  0, 4};
const uint8_t kGlyph102[] = {2, 4,9, 3,10,  1, 2,10,  1, 1,9,  1, 1,4,  3, 0,8, 3,8,  0, 4};  // f
const uint8_t kGlyph103[] = {  // g
    2, 4,8, 4,3,  1, 3,2,  1, 1,2,  1, 0,3,  3, 4,7, 3,8,  1, 1,8,  1, 0,7,  1, 0,5,  1, 1,4,
    1, 3,4,  1, 4,5,  0, 4};
const uint8_t kGlyph104[] = {2, 0,10, 0,4,  3, 0,7, 1,8,  1, 3,8,  1, 4,7,  1, 4,4,  0, 4};  // h
const uint8_t kGlyph105[] = {2, 0,4, 0,8,  3, 0,9, 0,10,  0, 0};  // i
const uint8_t kGlyph106[] = {2, 3,8, 3,3,  1, 2,2,  1, 1,2,  1, 0,3,  3, 3,9, 3,10,  0, 3};  // j
const uint8_t kGlyph107[] = {2, 0,10, 0,4,  3, 4,8, 0,6,  3, 2,7, 4,4,  0, 4};  // k
const uint8_t kGlyph108[] = {2, 0,10, 0,5,  1, 1,4,  0, 1};  // l
const uint8_t kGlyph109[] = {  // m
    2, 0,8, 0,4,  3, 0,7, 1,8,  1, 2,7,  1, 2,4,  3, 2,7, 3,8,  1, 4,7,  1, 4,4,  0, 4};
const uint8_t kGlyph110[] = {2, 0,8, 0,4,  3, 0,7, 1,8,  1, 2,8,  1, 3,7,  1, 3,4,  0, 3};  // n
const uint8_t kGlyph111[] = {  // o
    2, 1,4, 0,5,  1, 0,7,  1, 1,8,  1, 3,8,  1, 4,7,  1, 4,5,  1, 3,4,  1, 1,4,  0, 4};
const uint8_t kGlyph112[] = {  // p
    2, 0,8, 0,2,  3, 0,7, 1,8,  1, 3,8,  1, 4,7,  1, 4,5,  1, 3,4,  1, 1,4,  1, 0,5,  0, 4};
const uint8_t kGlyph113[] = {  // q
    2, 4,8, 4,2,  3, 4,7, 3,8,  1, 1,8,  1, 0,7,  1, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  0, 4};
const uint8_t kGlyph114[] = {2, 0,8, 0,4,  3, 0,7, 1,8,  1, 3,8,  1, 4,7,  0, 4};  // r
const uint8_t kGlyph115[] = {  // s
    2, 4,7, 3,8,  1, 1,8,  1, 0,7,  1, 1,6,  1, 3,6,  1, 4,5,  1, 3,4,  1, 1,4,  1, 0,5,  0, 4};
const uint8_t kGlyph116[] = {2, 1,10, 1,5,  1, 2,4,  1, 3,4,  1, 4,5,  3, 0,8, 3,8,  0, 4};  // t
const uint8_t kGlyph117[] = {2, 0,8, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,  3, 4,8, 4,4,  0, 4};  // u
const uint8_t kGlyph118[] = {2, 0,8, 2,4,  1, 4,8,  0, 4};  // v
const uint8_t kGlyph119[] = {2, 0,8, 1,4,  1, 2,7,  1, 3,4,  1, 4,8,  0, 4};  // w
const uint8_t kGlyph120[] = {2, 0,8, 4,4,  3, 0,4, 4,8,  0, 4};  // x
// The long stroke goes from 4,8 to 1,2 and passes through 2,4, exactly where the short one ends,
// so the two meet without a gap.
const uint8_t kGlyph121[] = {2, 0,8, 2,4,  3, 4,8, 1,2,  0, 4};  // y
const uint8_t kGlyph122[] = {2, 0,8, 4,8,  1, 0,4,  1, 4,4,  0, 4};  // z
const uint8_t kGlyph123[] = {  // {
    2, 2,11, 1,10,  1, 1,8,  1, 0,7,  1, 1,6,  1, 1,4,  1, 2,3,  0, 2};
const uint8_t kGlyph124[] = {2, 0,3, 0,11,  0, 0};  // |
const uint8_t kGlyph125[] = {  // }
    2, 0,11, 1,10,  1, 1,8,  1, 2,7,  1, 1,6,  1, 1,4,  1, 0,3,  0, 2};
const uint8_t kGlyph126[] = {2, 0,7, 1,8,  1, 3,6,  1, 4,7,  0, 4};  // ~
// %%d draws this glyph: code 127 is index 95. The next two are reached likewise, plus-minus as
// index 96 and diameter as 97, so these three entries must keep their places in kGlyphs.
const uint8_t kGlyph127[] = {2, 0,9, 1,10,  1, 2,9,  1, 1,8,  1, 0,9,  0, 2};  // degree
const uint8_t kGlyph128[] = {2, 2,10, 2,6,  3, 0,8, 4,8,  3, 0,5, 4,5,  0, 4};  // plus-minus
const uint8_t kGlyph129[] = {  // diameter
    2, 0,6, 0,8,  1, 1,9,  1, 3,9,  1, 4,8,  1, 4,6,  1, 3,5,  1, 1,5,  1, 0,6,  3, 0,4, 4,10,
    0, 4};
const uint8_t kGlyph134[] = {  // a ring
    2, 1,8, 3,8,  1, 4,7,  1, 4,4,  3, 4,6, 1,6,  1, 0,5,  1, 1,4,  1, 3,4,  1, 4,5,
    3, 1,10, 2,11,  1, 3,10,  1, 2,9,  1, 1,10,  0, 4};
// The peak is at y = 9, one lower than in the plain A, so that the ring standing on it ends at y =
// 11, the highest point the font uses.
const uint8_t kGlyph143[] = {  // A ring
    2, 0,4, 0,6,  1, 2,9,  1, 4,6,  1, 4,4,  3, 0,6, 4,6,  3, 2,9, 1,10,  1, 2,11,  1, 3,10,
    1, 2,9,  0, 4};
// The crossbar from 4,6 to 0,6 serves both letters, and the stem at x = 2 is drawn upwards to
// close the a.
const uint8_t kGlyph145[] = {  // ae
    2, 0,8, 1,8,  1, 2,7,  1, 3,8,  1, 4,7,  1, 4,6,  1, 0,6,  1, 0,5,  1, 1,4,  1, 2,4,  1, 2,7,
    3, 2,5, 3,4,  1, 4,5,  0, 4};
const uint8_t kGlyph146[] = {  // AE
    2, 0,4, 2,10,  1, 4,10,  3, 2,10, 2,4,  1, 4,4,  3, 1,7, 3,7,  0, 4};
const uint8_t kGlyph155[] = {  // o slash
    2, 1,4, 0,5,  1, 0,7,  1, 1,8,  1, 3,8,  1, 4,7,  1, 4,5,  1, 3,4,  1, 1,4,  3, 0,4, 4,8,
    0, 4};
const uint8_t kGlyph157[] = {  // O slash
    2, 1,4, 0,5,  1, 0,9,  1, 1,10,  1, 3,10,  1, 4,9,  1, 4,5,  1, 3,4,  1, 1,4,  3, 0,4, 4,10,
    0, 4};

// Indexed by character code minus 32: A is 65, hence entry 33. The codes beginning each row are
// only comments, so an entry left out moves all later characters down by one and leaves a null
// pointer at the end. A code without a shape gets kEmpty, whose advance of 4 moves the pen 6
// units.
const uint8_t* const kGlyphs[kStrokeGlyphCount] = {
    /*  32 */ kEmpty, kGlyph033, kGlyph034, kGlyph035, kGlyph036, kGlyph037, kGlyph038, kGlyph039,
    /*  40 */ kGlyph040, kGlyph041, kGlyph042, kGlyph043, kGlyph044, kGlyph045, kGlyph046, kGlyph047,
    /*  48 */ kGlyph048, kGlyph049, kGlyph050, kGlyph051, kGlyph052, kGlyph053, kGlyph054, kGlyph055,
    /*  56 */ kGlyph056, kGlyph057, kGlyph058, kGlyph059, kGlyph060, kGlyph061, kGlyph062, kGlyph063,
    /*  64 */ kGlyph064, kGlyph065, kGlyph066, kGlyph067, kGlyph068, kGlyph069, kGlyph070, kGlyph071,
    /*  72 */ kGlyph072, kGlyph073, kGlyph074, kGlyph075, kGlyph076, kGlyph077, kGlyph078, kGlyph079,
    /*  80 */ kGlyph080, kGlyph081, kGlyph082, kGlyph083, kGlyph084, kGlyph085, kGlyph086, kGlyph087,
    /*  88 */ kGlyph088, kGlyph089, kGlyph090, kGlyph091, kGlyph092, kGlyph093, kGlyph094, kGlyph095,
    /*  96 */ kGlyph096, kGlyph097, kGlyph098, kGlyph099, kGlyph100, kGlyph101, kGlyph102, kGlyph103,
    /* 104 */ kGlyph104, kGlyph105, kGlyph106, kGlyph107, kGlyph108, kGlyph109, kGlyph110, kGlyph111,
    /* 112 */ kGlyph112, kGlyph113, kGlyph114, kGlyph115, kGlyph116, kGlyph117, kGlyph118, kGlyph119,
    /* 120 */ kGlyph120, kGlyph121, kGlyph122, kGlyph123, kGlyph124, kGlyph125, kGlyph126, kGlyph127,
    /* 128 */ kGlyph128, kGlyph129, kEmpty, kEmpty, kEmpty, kEmpty, kGlyph134, kEmpty,
    /* 136 */ kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kGlyph143,
    /* 144 */ kEmpty, kGlyph145, kGlyph146, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
    /* 152 */ kEmpty, kEmpty, kEmpty, kGlyph155, kEmpty, kGlyph157,
};
// clang-format on

}  // namespace

const uint8_t* StrokeGlyph(int index) {
  // An index outside the table gives the blank glyph, never null, so DrawGlyph can walk the result
  // unchecked. Index 126, for example, is one past the last.
  if (index < 0 || index >= kStrokeGlyphCount) return kEmpty;
  return kGlyphs[index];
}

}  // namespace vexloadi
