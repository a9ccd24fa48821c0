// The machine's core: key scripts and the idle rule, the console, DOS
// standard output, far addresses and vectors, the far heap, program start.
#include "pc/core/machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "pc/core/bios.h"
#include "pc/core/console.h"
#include "pc/core/keymap.h"
#include "pc/core/memory.h"
#include "pc/core/pic.h"
#include "pc/core/pointer.h"
#include "pc/core/program.h"
#include "pc/core/regs.h"
#include "pc/core/testing.h"
#include "pc/core/text_screen.h"
#include "pc/printer/printer.h"
#include "tests/pc_core/printer_service.h"
#include "tests/support/test_support.h"

namespace {

// These tests are of the machine itself, its boot, its end and its headless
// front end: they boot it with pc::BootMachine, as a program's run does.
pc::Machine& Boot(const std::string& keys, const std::string& screen_dir = "", int idle_exit = 20) {
  pc::Settings s;
  s.keys = keys;
  s.keys_given = true;
  s.screen_dir = screen_dir;
  s.screen_dir_given = !screen_dir.empty();
  s.idle_exit = idle_exit;
  pc::BootMachine(s, pc::testing::kProgramDrivers);
  return pc::TheMachine();
}

std::string Row(int row) {
  std::string text = pc::ScreenText(pc::TheMachine().screen);
  size_t start = 0;
  for (int i = 0; i < row; ++i) start = text.find('\n', start) + 1;
  std::string line = text.substr(start, text.find('\n', start) - start);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(KeyScript, ItemsBecomeBiosKeyWords) {
  Boot(
      "aA1!{Enter}{Esc}{Tab}{Bksp}{Up}{Down}{Left}{Right}{Home}{End}{PgUp}{PgDn}{Ins}{Del}"
      "{F1}{F10}{Ctrl-C}{Ctrl-v} ");
  const uint16_t expected[] = {0x1E61, 0x1E41, 0x0231, 0x0221, 0x1C0D, 0x011B, 0x0F09, 0x0E08,
                               0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100,
                               0x5200, 0x5300, 0x3B00, 0x4400, 0x2E03, 0x2F16, 0x3920};
  for (uint16_t key : expected) EXPECT_EQ(pc::bios::ReadKey(), key);
}

TEST(KeyScript, APollingProgramGetsTheNextKeyOnlyWhenIdle) {
  Boot("x");
  int polls = 0;
  while (!pc::bios::KeyWaiting()) ++polls;
  EXPECT_GE(polls, 900);
  EXPECT_LE(polls, 1100);
  EXPECT_EQ(pc::bios::ReadKey(), 0x2D78);
  // Drawing between the polls keeps the program busy: no key is handed over.
  Boot("y");
  for (int i = 0; i < 5000; ++i) {
    pc::TheMachine().NoteActivity();
    ASSERT_FALSE(pc::bios::KeyWaiting());
  }
}

TEST(KeyScript, WaitAndShotItemsTakeAnIdlePeriodEach) {
  vexlo_test::TempDir dir;
  Boot("{shot one}{wait}z", dir.path());
  pc::con::CPuts("hello");
  EXPECT_EQ(pc::bios::ReadKey(), 0x2C7A);
  std::string shot = vexlo_test::ReadFile(dir.File("one.txt"));
  ASSERT_EQ(std::count(shot.begin(), shot.end(), '\n'), 25);
  EXPECT_EQ(shot.substr(0, 5), "hello");
  EXPECT_EQ(shot.find('\n'), 80u);
  pc::ShutdownMachine();
  EXPECT_TRUE(vexlo_test::FileExists(dir.File("last.txt")));
}

TEST(KeyScript, AUsedUpScriptEndsWithEsc) {
  Boot("a", "", 3);
  EXPECT_EQ(pc::bios::ReadKey(), 0x1E61);
  EXPECT_EQ(pc::bios::ReadKey(), 0x011B);
  // A program that never stops waiting is switched off in the end.
  EXPECT_THROW(
      {
        for (;;) pc::bios::ReadKey();
      },
      pc::ProgramEnd);
}

// A press and its release that come in one go (a touchpad's tap, a click a
// tool sends) reach the program one idle apart, and a double click stays
// two presses.
TEST(ButtonHold, EveryPressIsSeenBeforeWhatFollows) {
  Boot("");
  std::string told;
  pc::AddPointerListener([&](const pc::PointerChange& c) {
    if (c.kind != pc::PointerChange::kMove)
      told += (c.kind == pc::PointerChange::kPress ? "P" : "R") + std::to_string(c.button);
  });
  pc::ButtonHold hold;
  hold.Button(0, true);
  hold.Button(0, false);
  hold.Button(0, true);
  hold.Button(0, false);
  EXPECT_EQ(told, "P0");
  EXPECT_TRUE(hold.Idle());
  EXPECT_EQ(told, "P0R0P0");
  EXPECT_TRUE(hold.Idle());
  EXPECT_EQ(told, "P0R0P0R0");
  EXPECT_FALSE(hold.Idle());
  // Without a press pending a release goes at once.
  hold.Button(1, false);
  EXPECT_EQ(told, "P0R0P0R0R1");
}

TEST(Console, WindowsCursorAndLines) {
  Boot("");
  pc::con::Window(11, 3, 20, 5);
  pc::con::TextAttr(0x1E);
  pc::con::ClrScr();
  pc::con::CPuts("0123456789AB");  // wraps at the window's right edge
  EXPECT_EQ(pc::con::WhereX(), 3);
  EXPECT_EQ(pc::con::WhereY(), 2);
  EXPECT_EQ(Row(2).substr(10), "0123456789");
  EXPECT_EQ(Row(3).substr(10), "AB");
  EXPECT_EQ(pc::TheMachine().screen.cells[2][10] >> 8, 0x1E);
  pc::con::GotoXY(2, 1);
  pc::con::ClrEol();
  EXPECT_EQ(Row(2).substr(10), "0");
  pc::con::GotoXY(1, 1);
  pc::con::InsLine();
  EXPECT_EQ(Row(3).substr(10), "0");
  pc::con::GotoXY(30, 1);  // outside the window: ignored
  EXPECT_EQ(pc::con::WhereX(), 1);
  // Text at the bottom scrolls the window only.
  pc::con::Window(1, 1, 80, 25);
  pc::con::GotoXY(1, 25);
  pc::con::CPuts("last\n");
  EXPECT_EQ(Row(23), "last");
  EXPECT_EQ(Row(24), "");
}

TEST(Console, SavedRectanglesComeBackExactly) {
  Boot("");
  pc::con::CPuts("abc\r\ndef");
  uint8_t saved[3 * 2 * 2];
  pc::con::GetText(1, 1, 3, 2, saved);
  pc::con::ClrScr();
  pc::con::PutText(5, 10, 7, 11, saved);
  EXPECT_EQ(Row(9), "    abc");
  EXPECT_EQ(Row(10), "    def");
}

TEST(DosOutput, WrittenAtTheCursorOverTheWholeScreen) {
  Boot("");
  pc::con::Window(10, 10, 20, 12);
  pc::dos::Printf("\nCan't open %s\npress a key", "PLAN.TXT");
  // "\n" is CR LF; the DOS console ignores the text window.
  EXPECT_EQ(Row(10), "Can't open PLAN.TXT");
  EXPECT_EQ(Row(11), "press a key");
  pc::dos::PrintDollarString("ab$cd");
  EXPECT_EQ(Row(11), "press a keyab");
  for (int i = 0; i < 30; ++i) pc::dos::Puts("\n");
  EXPECT_EQ(Row(24), "");
}

TEST(Interrupts, VectorsRoutinesAndFarAddresses) {
  Boot("");
  pc::Regs r;
  r.ax = 0x1234;
  pc::Int86(0x60, r);  // a null vector raises nothing
  EXPECT_EQ(r.ax, 0x1234);
  pc::FarPtr routine =
      pc::RegisterRoutine([](pc::Regs& regs, std::span<const uint16_t>) { regs.ax += 1; });
  pc::SetVector(0x60, routine);
  EXPECT_EQ(pc::GetVector(0x60), routine);
  pc::Int86(0x60, r);
  EXPECT_EQ(r.ax, 0x1235);
  char block[16] = "far";
  pc::FarPtr far = pc::FarAddress(block);
  EXPECT_EQ(pc::FarAddress(block), far);
  EXPECT_EQ(pc::HostAddress(far), block);
  EXPECT_EQ(pc::HostAddress(pc::MakeFar(pc::FarSegment(far), 2)), block + 2);
  EXPECT_EQ(pc::HostAddress(pc::MakeFar(0x0040, 0)), nullptr);
  EXPECT_EQ(pc::In(0x3E9), 0xFF);  // no device (COM3): the bus floats high
}

TEST(Interrupts, RoutinesAndFarAddressesKeepTheirMeaning) {
  Boot("");
  // A routine may unregister itself while it runs; then it names nothing.
  static pc::FarPtr self = 0;
  static int runs = 0;
  runs = 0;
  self = pc::RegisterRoutine([](pc::Regs&, std::span<const uint16_t>) {
    ++runs;
    pc::UnregisterRoutine(self);
  });
  pc::CallFar(self, {});
  pc::CallFar(self, {});
  EXPECT_EQ(runs, 1);
  // A routine goes with its machine: calling it on the next one is an
  // error, not a call that silently returns.
  pc::FarPtr old = pc::RegisterRoutine([](pc::Regs& r, std::span<const uint16_t>) { r.ax = 1; });
  pc::SetVector(0x24, old);
  Boot("");
  pc::Regs r;
  EXPECT_THROW(pc::CallFar(old, r, {}), std::logic_error);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(pc::GetVector(0x24), 0u);
  pc::FarPtr fresh = pc::RegisterRoutine([](pc::Regs& r, std::span<const uint16_t>) { r.ax = 2; });
  pc::CallFar(fresh, r, {});
  EXPECT_EQ(r.ax, 2);
  pc::ShutdownMachine();
  EXPECT_THROW(pc::CallFar(fresh, r, {}), std::logic_error);
  Boot("");
  // A block keeps its address while it is among the recently mapped; once
  // its slot has gone to others it is mapped afresh, never to another's.
  static char blocks[0x8001];
  pc::FarPtr first = pc::FarAddress(&blocks[0]);
  EXPECT_EQ(pc::FarAddress(&blocks[1]), pc::FarAddress(&blocks[1]));
  EXPECT_EQ(pc::FarAddress(&blocks[0]), first);
  for (char& b : blocks) pc::FarAddress(&b);
  EXPECT_EQ(pc::HostAddress(pc::FarAddress(&blocks[0])), &blocks[0]);
  EXPECT_EQ(pc::HostAddress(pc::FarAddress(&blocks[0x8000])), &blocks[0x8000]);
  EXPECT_NE(pc::HostAddress(first), &blocks[0]);
  // A block kept near at hand leaves with its slot: mapped again, it maps
  // to itself, not to the block that took its slot. The others lie where
  // the table of near blocks would not put them over it.
  alignas(1024) static char spread[16 * 34000];
  const pc::FarPtr kept = pc::FarAddress(&spread[0]);
  for (int k = 1, mapped = 0; mapped < 0x8000; ++k) {
    if (k % 64 == 0) continue;
    pc::FarAddress(&spread[16 * k]);
    ++mapped;
  }
  const pc::FarPtr again = pc::FarAddress(&spread[0]);
  EXPECT_NE(again, kept);
  EXPECT_EQ(pc::HostAddress(again), &spread[0]);
  EXPECT_NE(pc::HostAddress(kept), &spread[0]);
  // The block mapped last is found at its address as any other; a null
  // address finds nothing, before any block is mapped and after.
  const pc::FarPtr last = pc::FarAddress(&blocks[5]);
  EXPECT_EQ(pc::HostAddress(last), &blocks[5]);
  EXPECT_EQ(pc::HostAddress(last + 3), &blocks[5] + 3);
  EXPECT_EQ(pc::HostAddress(0), nullptr);
  Boot("");
  EXPECT_EQ(pc::HostAddress(0), nullptr);
  EXPECT_EQ(pc::HostAddress(last), nullptr);
}

// A routine registered as an entry and its context is called with that
// context; the routine called last is found again without a lookup, and
// forgotten when any routine goes.
TEST(Interrupts, EntryRoutinesAndTheLastCalledStayRight) {
  Boot("");
  struct Counter {
    int calls = 0;
    uint16_t last_word = 0;
  };
  static const pc::FarEntry count = [](void* context, pc::Regs& regs,
                                       std::span<const uint16_t> stack) {
    auto* counter = static_cast<Counter*>(context);
    ++counter->calls;
    counter->last_word = stack.empty() ? 0 : stack[0];
    regs.ax = uint16_t(counter->calls);
  };
  Counter a, b;
  const pc::FarPtr to_a = pc::RegisterRoutine(count, &a);
  const pc::FarPtr to_b = pc::RegisterRoutine(count, &b);
  const pc::FarPtr to_c =
      pc::RegisterRoutine([](pc::Regs& regs, std::span<const uint16_t>) { regs.bx = 7; });
  const uint16_t words[] = {0x55};
  for (int i = 0; i < 3; ++i) pc::CallFar(to_a, words);
  pc::Regs r;
  pc::CallFar(to_b, r, {});
  pc::CallFar(to_c, r, {});
  pc::CallFar(to_a, r, words);
  EXPECT_EQ(a.calls, 4);
  EXPECT_EQ(a.last_word, 0x55);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(r.ax, 4);
  EXPECT_EQ(r.bx, 7);
  // Unregistered while it is the routine called last: a call to its
  // address is a call to nothing, and the others are still found.
  pc::UnregisterRoutine(to_a);
  pc::CallFar(to_a, words);
  pc::CallFar(to_b, words);
  pc::CallFar(to_a, words);
  EXPECT_EQ(a.calls, 4);
  EXPECT_EQ(b.calls, 2);
  // A call while another routine goes: the last called is looked up again.
  pc::UnregisterRoutine(to_c);
  pc::CallFar(to_b, words);
  EXPECT_EQ(b.calls, 3);
  // A routine that goes while it runs further up (here through an entry
  // it calls) is kept until it returns.
  struct Sentinel {
    bool* gone;
    ~Sentinel() { *gone = true; }
  };
  static bool gone = false;
  static bool alive_after = false;
  static pc::FarPtr outer = 0;
  static const pc::FarEntry unregister_outer = [](void*, pc::Regs&, std::span<const uint16_t>) {
    pc::UnregisterRoutine(outer);
  };
  const pc::FarPtr remover = pc::RegisterRoutine(unregister_outer, nullptr);
  gone = false;
  alive_after = false;
  outer = pc::RegisterRoutine([sentinel = std::make_shared<Sentinel>(&gone), remover](
                                  pc::Regs&, std::span<const uint16_t>) {
    pc::CallFar(remover, {});
    alive_after = !*sentinel->gone;
  });
  pc::CallFar(outer, {});
  EXPECT_TRUE(alive_after);
  EXPECT_TRUE(gone);
  // Of an ended machine, an entry routine is an error like any other.
  Boot("");
  EXPECT_THROW(pc::CallFar(to_b, words), std::logic_error);
  EXPECT_EQ(b.calls, 3);
}

// A call to the routine called last is still a safe point: a line that
// opened since is served before the routine runs.
TEST(Interrupts, AnOpenLineIsServedBeforeTheRoutineCalledLast) {
  Boot("");
  static std::string order;
  order.clear();
  pc::SetVector(0x08, pc::RegisterRoutine([](pc::Regs&, std::span<const uint16_t>) {
                  order += 'i';
                  pc::detail::SetIrqLine(0, false);
                  pc::Out(0x20, 0x20);  // end of interrupt
                }));
  const pc::FarPtr routine =
      pc::RegisterRoutine([](pc::Regs&, std::span<const uint16_t>) { order += 'r'; });
  pc::CallFar(routine, {});
  pc::CallFar(routine, {});
  pc::detail::SetIrqLine(0, true);
  pc::CallFar(routine, {});
  pc::CallFar(routine, {});
  EXPECT_EQ(order, "rrirr");
}

// The front end is pumped at its cadence of safe points, whatever happens
// at a pump; every far call is a safe point, and a front end put in place of
// another starts its own count.
TEST(FrontEnd, PumpsComeAtTheirCadence) {
  Boot("");
  struct Counting : pc::FrontEnd {
    explicit Counting(uint32_t cadence) : FrontEnd(cadence) {}
    void Pump() override {
      ++pumps;
      if (throw_at_pump == pumps) throw pc::ProgramEnd{3};
    }
    void Idle() override {}
    int pumps = 0;
    int throw_at_pump = 0;
  };
  const pc::FarPtr nothing = pc::RegisterRoutine([](pc::Regs&, std::span<const uint16_t>) {});
  const auto calls = [&](int count) {
    for (int i = 0; i < count; ++i) pc::CallFar(nothing, {});
  };
  pc::Machine& m = pc::TheMachine();
  for (uint32_t cadence : {0u, 1u, 3u, 16u, 64u}) {
    SCOPED_TRACE(cadence);
    const int every = int(std::max(cadence, 1u));
    auto front = std::make_unique<Counting>(cadence);
    Counting* counting = front.get();
    // Halfway through the count of the front end before.
    calls(every / 2);
    m.front = std::move(front);
    calls(every - 1);
    EXPECT_EQ(counting->pumps, 0);
    calls(1);
    EXPECT_EQ(counting->pumps, 1);
    calls(every * 10);
    EXPECT_EQ(counting->pumps, 11);
    // A pump that ends the program leaves the cadence as it was.
    counting->throw_at_pump = 12;
    EXPECT_THROW(calls(every), pc::ProgramEnd);
    EXPECT_EQ(counting->pumps, 12);
    calls(every - 1);
    EXPECT_EQ(counting->pumps, 12);
    calls(1);
    EXPECT_EQ(counting->pumps, 13);
  }
}

TEST(Printer, DosPrinterOutputGoesThroughAProgramsPrinterService) {
  vexlo_test::TempDir dir;
  pc::Settings s;
  s.lpt1 = "file:" + dir.File("lpt1.prn");
  pc::BootMachine(s, pc::testing::kProgramDrivers);
  pc::dos::PrinterOutput('A');
  // A program that takes the BIOS printer service sees every byte DOS
  // prints, and passes it on to the service it took over.
  std::string seen;
  const pc::FarPtr bios = pc_core_test::TakePrinterService(&seen);
  pc::dos::PrinterOutput('B');
  pc::dos::PrinterOutput('C');
  pc::SetVector(0x17, bios);
  pc::dos::PrinterOutput('D');
  EXPECT_EQ(seen, "BC");
  EXPECT_EQ(pc::bios::PrinterStatus(0) & pc::bios::kPrinterNotBusy, pc::bios::kPrinterNotBusy);
  EXPECT_EQ(vexlo_test::ReadFile(dir.File("lpt1.prn")), "ABCD");
  pc::ShutdownMachine();
}

TEST(KeyScript, AKeyCheckGoesThroughAProgramsKeyboardService) {
  Boot("k");
  // A program that takes the keyboard interrupt sees every key check and
  // may answer it itself; given back, the BIOS answers again.
  static pc::FarPtr bios = 0;
  static int checks = 0;
  checks = 0;
  bios = pc::GetVector(0x16);
  pc::SetVector(0x16, pc::RegisterRoutine([](pc::Regs& r, std::span<const uint16_t>) {
                  if (r.ah() != 0x01) return pc::CallFar(bios, r, {});
                  ++checks;
                  r.flags &= uint16_t(~pc::Regs::kZero);
                  r.ax = 0x2D78;
                }));
  EXPECT_TRUE(pc::bios::KeyWaiting());
  EXPECT_TRUE(pc::bios::KeyWaiting());
  EXPECT_EQ(checks, 2);
  pc::SetVector(0x16, bios);
  EXPECT_FALSE(pc::bios::KeyWaiting());
  EXPECT_EQ(checks, 2);
  pc::ShutdownMachine();
}

TEST(Screen, ChangesAreTakenTogetherByTheFrontEnd) {
  pc::Machine& m = Boot("");
  m.TakeScreenChange();
  EXPECT_FALSE(m.TakeScreenChange());
  for (int i = 0; i < 100; ++i) pc::dos::Puts("x");
  EXPECT_TRUE(m.TakeScreenChange());
  EXPECT_FALSE(m.TakeScreenChange());
}

TEST(FarHeap, AllocationsAreCountedAgainstTheMachinesMemory) {
  pc::Settings s;
  s.free_memory = 10000;
  pc::BootMachine(s, pc::testing::kProgramDrivers);
  EXPECT_EQ(pc::dos::FarFreeMemory(), 10000u);
  void* a = pc::dos::Alloc(6000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pc::dos::FarFreeMemory(), 4000u);
  EXPECT_EQ(pc::dos::Alloc(5000), nullptr);
  EXPECT_EQ(pc::dos::AllocZeroed(size_t(1) << 62, 16), nullptr);
  pc::dos::Free(a);
  EXPECT_EQ(pc::dos::FarFreeMemory(), 10000u);
}

// Random allocations and frees, mostly small (they are kept for the next
// ones of their size), against a model of the blocks held: every block
// keeps its own bytes whatever comes and goes, and the free memory is the
// machine's less what is held, to the byte.
TEST(FarHeap, BlocksGivenBackAndTakenAgainKeepTheCountAndTheirBytes) {
  pc::Settings s;
  s.free_memory = 20000;
  pc::BootMachine(s, pc::testing::kProgramDrivers);
  struct Held {
    uint8_t* bytes;
    size_t size;
    uint8_t fill;
  };
  std::vector<Held> held;
  uint64_t used = 0;
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    if (held.empty() || random() % 2 == 0) {
      const size_t size = random() % 8 == 0 ? random() % 3000 : random() % 300;
      auto* bytes = static_cast<uint8_t*>(step % 3 == 0 ? pc::dos::AllocZeroed(size, 1)
                                                        : pc::dos::Alloc(size));
      if (used + size > s.free_memory) {
        ASSERT_EQ(bytes, nullptr) << "step " << step;
        continue;
      }
      ASSERT_NE(bytes, nullptr) << "step " << step;
      if (step % 3 == 0) {
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0) << "step " << step;
      }
      const uint8_t fill = uint8_t(step);
      std::memset(bytes, fill, size);
      held.push_back({bytes, size, fill});
      used += size;
    } else {
      const size_t k = random() % held.size();
      const Held h = held[k];
      for (size_t i = 0; i < h.size; ++i) ASSERT_EQ(h.bytes[i], h.fill) << "step " << step;
      pc::dos::Free(h.bytes);
      held.erase(held.begin() + std::ptrdiff_t(k));
      used -= h.size;
    }
    ASSERT_EQ(pc::dos::FarFreeMemory(), s.free_memory - used) << "step " << step;
  }
  pc::ShutdownMachine();
}

// A program ended by its exit or by the window closing frees nothing: the
// machine's end gives back all it held (the sanitizer build finds a leak
// otherwise), and the next machine starts with its whole memory.
TEST(FarHeap, TheMachinesEndGivesBackWhatTheProgramHeld) {
  pc::Settings s;
  s.free_memory = 10000;
  pc::BootMachine(s, pc::testing::kProgramDrivers);
  void* kept = pc::dos::Alloc(3000);
  void* freed = pc::dos::Alloc(2000);
  void* also_kept = pc::dos::Alloc(1000);
  ASSERT_TRUE(kept && freed && also_kept);
  pc::dos::Free(freed);
  EXPECT_EQ(pc::dos::FarFreeMemory(), 6000u);
  pc::ShutdownMachine();
  pc::BootMachine(s, pc::testing::kProgramDrivers);
  EXPECT_EQ(pc::dos::FarFreeMemory(), 10000u);
  pc::ShutdownMachine();
}

TEST(ProgramStart, TheProgramSeesDosArgumentsAndTheTail) {
  static std::string tail, argv0, metaparm;
  static std::vector<std::string> args;
  setenv("VEXLO_HOST", "headless", 1);
  setenv("METAPARM", "/M:D", 1);
  vexlo_test::TempDir dir;
  dir.Write("My Drawing.dwg", "x");
  std::string long_arg(140, 'X');
  std::string host_path = dir.File("My Drawing.dwg");
  std::vector<std::string> host_args = {"vexlo", "plan", host_path, long_arg};
  std::vector<char*> argv;
  for (auto& a : host_args) argv.push_back(a.data());
  int code = pc::RunProgram(
      int(argv.size()), argv.data(), "TEST.EXE",
      [](int argc, char** av) {
        tail = pc::dos::CommandTail();
        argv0 = av[0];
        metaparm = pc::dos::GetEnv("METAPARM") ? pc::dos::GetEnv("METAPARM") : "";
        args.assign(av + 1, av + argc);
        pc::dos::Exit(7);
        return 0;
      },
      pc::testing::kProgramDrivers);
  unsetenv("METAPARM");
  EXPECT_EQ(code, 7);
  EXPECT_EQ(argv0, "Z:\\TEST.EXE");
  EXPECT_EQ(metaparm, "/M:D");
  EXPECT_EQ(tail.size(), 127u);  // cut as DOS cuts it
  ASSERT_GE(args.size(), 2u);
  EXPECT_EQ(args[0], "plan");              // a bare name passes unchanged
  EXPECT_EQ(args[1].substr(1, 2), ":\\");  // a host path became a DOS path
  EXPECT_EQ(args[1].find(' '), std::string::npos);
}

}  // namespace
