// Terminal bytes to BIOS key words, through the description of a real
// terminal (xterm-256color from the terminfo database). The expected words
// are written out from the PC keyboard's scan codes and the BIOS character
// codes, not taken from the tables under test.
#if __has_include(<chafa/chafa.h>) && __has_include(<term.h>)

#include "pc/terminal/key_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/terminal/description.h"

namespace {

using pc::terminal::Input;
using pc::terminal::KeyDecoder;
using pc::terminal::MouseReport;

// Overwrites TERM for the whole test process, so the result does not depend on the terminal the
// tests are started from. A failed load is recorded as a test failure but does not stop the
// caller, which then gets whatever keys the description holds.
std::vector<pc::terminal::KeySequence> XtermKeys() {
  setenv("TERM", "xterm-256color", 1);
  pc::terminal::Description d;
  std::string error;
  EXPECT_TRUE(pc::terminal::LoadDescription(STDOUT_FILENO, &d, &error)) << error;
  return d.keys;
}

// Feeds all the bytes at once and then flushes, so that an Esc left waiting at the end still comes
// out as a key. Input of a kind other than a key becomes FFFFh.
std::vector<uint16_t> Words(const std::string& bytes) {
  // The description is loaded once, on the first call; the decoder is new each time, so no
  // half-read sequence passes from one case to the next.
  static const std::vector<pc::terminal::KeySequence> keys = XtermKeys();
  KeyDecoder decoder(keys);
  std::vector<Input> inputs;
  decoder.Feed(bytes, &inputs);
  decoder.Flush(&inputs);
  std::vector<uint16_t> words;
  for (const Input& in : inputs) words.push_back(in.kind == Input::kKey ? in.word : 0xFFFF);
  return words;
}

// An empty word list means that the bytes must produce no input. The bytes come from string
// literals, so a case cannot contain a NUL: the string would end there.
struct KeyCase {
  const char* what;
  std::string bytes;
  std::vector<uint16_t> words;  // 0xFFFF: Ctrl-Break
};

TEST(KeyDecoder, TerminalBytesBecomeBiosKeyWords) {
  // A word has the scan code in its high byte and the character in its low byte: 1E61h is scan
  // code 1Eh with 'a' (61h), and F1 without a character is 3B00h. In xterm's sequences the
  // modifier parameter is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so "1;5P" is Ctrl-F1. Some
  // literals are split because a hex escape would otherwise swallow a following digit or letter
  // such as 1 or a.
  const KeyCase kCases[] = {
      {"F1", "\x1BOP", {0x3B00}},
      {"Shift-F1", "\x1B[1;2P", {0x5400}},
      {"Ctrl-F1", "\x1B[1;5P", {0x5E00}},
      {"Alt-F1", "\x1B[1;3P", {0x6800}},
      {"F5", "\x1B[15~", {0x3F00}},
      {"F10", "\x1B[21~", {0x4400}},
      {"Alt-F10", "\x1B[21;3~", {0x7100}},
      {"F12 has no word of function 00h", "\x1B[24~", {}},
      {"Up", "\x1BOA", {0x4800}},
      {"Down", "\x1BOB", {0x5000}},
      {"Left", "\x1BOD", {0x4B00}},
      {"Right", "\x1BOC", {0x4D00}},
      {"Home", "\x1BOH", {0x4700}},
      {"End", "\x1BOF", {0x4F00}},
      {"PgUp", "\x1B[5~", {0x4900}},
      {"PgDn", "\x1B[6~", {0x5100}},
      {"Ins", "\x1B[2~", {0x5200}},
      {"Del", "\x1B[3~", {0x5300}},
      {"Ctrl-Left", "\x1B[1;5D", {0x7300}},
      {"Ctrl-Right", "\x1B[1;5C", {0x7400}},
      {"Ctrl-Home", "\x1B[1;5H", {0x7700}},
      {"Ctrl-End", "\x1B[1;5F", {0x7500}},
      {"Ctrl-PgUp", "\x1B[5;5~", {0x8400}},
      {"Ctrl-PgDn", "\x1B[6;5~", {0x7600}},
      {"Shift-Up is Up", "\x1B[1;2A", {0x4800}},
      {"Alt-Up has no word", "\x1B[1;3A", {}},
      {"Shift-Tab", "\x1B[Z", {0x0F00}},
      {"keypad Enter", "\x1BOM", {0x1C0D}},
      {"Backspace", "\x7F", {0x0E08}},
      {"Enter", "\r", {0x1C0D}},
      {"Tab", "\t", {0x0F09}},
      {"letters", "aZ", {0x1E61, 0x2C5A}},
      {"digits and signs", "1!/ ", {0x0231, 0x0221, 0x352F, 0x3920}},
      {"Ctrl-C", "\x03", {0x2E03}},
      {"Ctrl-V", "\x16", {0x2F16}},
      {"Ctrl-H", "\x08", {0x2308}},
      {"Ctrl-Enter", "\n", {0x1C0A}},
      {"Alt-X", "\x1Bx", {0x2D00}},
      {"Alt-Shift-X", "\x1BX", {0x2D00}},
      {"Alt-1",
       "\x1B"
       "1",
       {0x7800}},
      {"Alt-=", "\x1B=", {0x8300}},
      {"Alt-Enter", "\x1B\r", {0x1C00}},
      {"Esc alone", "\x1B", {0x011B}},
      {"Esc twice", "\x1B\x1B", {0x011B, 0x011B}},
      {"Esc then a key sequence", "\x1B\x1BOP", {0x011B, 0x3B00}},
      {"Ctrl-\\ is Ctrl-Break", "\x1C", {0xFFFF}},
      {"code page 437 letters", "\xC3\xA9\xC3\xBC", {0x0082, 0x0081}},
      {"a character the PC has not",
       "\xE2\x82\xAC"
       "a",
       {0x1E61}},
      {"malformed UTF-8 is dropped",
       "\xC3"
       "a",
       {0x1E61}},
      {"an unknown sequence is dropped whole", "\x1B[99;7~b", {0x3062}},
      {"keys in a row", "\x1BOAx\x1B[6~", {0x4800, 0x2D78, 0x5100}},
  };
  for (const KeyCase& c : kCases) {
    EXPECT_EQ(Words(c.bytes), c.words) << c.what;
  }
}

TEST(KeyDecoder, WaitsForTheRestOfASequenceUntilFlushed) {
  KeyDecoder decoder(XtermKeys());
  std::vector<Input> inputs;
  // Esc O may still grow into a function key, so the decoder holds it back; the P of the next call
  // completes F1.
  decoder.Feed("\x1BO", &inputs);
  EXPECT_TRUE(inputs.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("P", &inputs);
  // An assertion that ends the test here, since the next line indexes the first input.
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].word, 0x3B00);
  // Esc and '[' typed, and nothing more: Esc and Alt-[ (no word).
  inputs.clear();
  // A lone Esc could also begin a sequence, so only the flush settles that it was the Esc key.
  decoder.Feed("\x1B", &inputs);
  EXPECT_TRUE(inputs.empty());
  decoder.Flush(&inputs);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].word, 0x011B);
  EXPECT_FALSE(decoder.Pending());
}

// Builds an expected mouse input; column and row count from 0.
Input Mouse(MouseReport::Kind kind, int button, int column, int row) {
  Input in;
  in.kind = Input::kMouse;
  in.mouse.kind = kind;
  in.mouse.button = button;
  in.mouse.column = column;
  in.mouse.row = row;
  return in;
}

// A report is Esc [ < code ; column ; row, ending in M, or in m for a release. Its positions count
// from 1, so 10;5 becomes column 9, row 4. Code 2 (right) is expected as button 1 and code 1
// (middle) as button 2. Adding 32 marks motion, so 35 is 32 + 3, motion with no button held,
// expected as -1.
TEST(KeyDecoder, SgrMouseReports) {
  struct MouseCase {
    const char* bytes;
    Input expected;
  };
  const MouseCase kCases[] = {
      {"\x1B[<0;10;5M", Mouse(MouseReport::kPress, 0, 9, 4)},
      {"\x1B[<0;10;5m", Mouse(MouseReport::kRelease, 0, 9, 4)},
      {"\x1B[<2;1;1M", Mouse(MouseReport::kPress, 1, 0, 0)},
      {"\x1B[<1;80;25M", Mouse(MouseReport::kPress, 2, 79, 24)},
      {"\x1B[<35;11;6M", Mouse(MouseReport::kMotion, -1, 10, 5)},
      {"\x1B[<32;11;6M", Mouse(MouseReport::kMotion, 0, 10, 5)},
      {"\x1B[<64;3;3M", Mouse(MouseReport::kWheel, 0, 2, 2)},
      {"\x1B[<16;2;2M", Mouse(MouseReport::kPress, 0, 1, 1)},  // with Ctrl
  };
  for (const MouseCase& c : kCases) {
    KeyDecoder decoder(XtermKeys());
    std::vector<Input> inputs;
    // A byte at a time: reports come split across reads.
    for (const char* p = c.bytes; *p != '\0'; ++p) decoder.Feed(std::string(1, *p), &inputs);
    // The message skips the leading Esc, so that a failure prints the report as text instead of
    // sending it to the terminal as a sequence.
    ASSERT_EQ(inputs.size(), 1u) << c.bytes + 1;
    EXPECT_TRUE(inputs[0] == c.expected) << c.bytes + 1;
  }
  // A broken report is dropped, and what follows is typed.
  KeyDecoder decoder(XtermKeys());
  std::vector<Input> inputs;
  decoder.Feed("\x1B[<0;x;5Mq", &inputs);
  decoder.Flush(&inputs);
  ASSERT_FALSE(inputs.empty());
  // Only the last input is pinned down, as the q typed after the report; the loop below allows the
  // broken bytes to yield other inputs, but no mouse report.
  EXPECT_EQ(inputs.back().word, 0x1071);
  for (const Input& in : inputs) EXPECT_NE(in.kind, Input::kMouse);
}

}  // namespace

#endif
