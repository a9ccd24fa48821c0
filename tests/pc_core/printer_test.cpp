// LPT1 on the host: a stretch of bytes handed to DOS's printer output at
// once is what the same bytes handed over one at a time are, through a
// device that fills up and comes back while they are sent.
#include "pc/printer/printer.h"

#include <sys/resource.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/settings.h"
#include "pc/printer/lpt.h"
#include "tests/pc_core/printer_service.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"

namespace {

// One step of a run: bytes sent, a status question, or the host file's
// room changed (a size limit on the process, or none).
struct Step {
  enum Kind { kBytes, kStatus, kLimit } kind = kBytes;
  std::vector<uint8_t> bytes;
  rlim_t limit = RLIM_INFINITY;
};

// The statuses the steps' questions got and the host file at the end.
struct Printed {
  std::vector<uint8_t> statuses;
  std::string file;
};

Printed PrintSteps(const std::vector<Step>& steps, const std::string& path, bool in_stretches) {
  vexlo_test::TestMachine machine;
  pc::Settings settings;
  settings.lpt1 = "file:" + path;
  machine.Boot({.settings = settings});
  Printed printed;
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  const struct rlimit saved = limit;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kBytes:
        if (in_stretches) {
          pc::dos::PrinterOutput(step.bytes.data(), step.bytes.size());
        } else {
          for (uint8_t b : step.bytes) pc::dos::PrinterOutput(b);
        }
        break;
      case Step::kStatus:
        printed.statuses.push_back(pc::bios::PrinterStatus(0));
        break;
      case Step::kLimit:
        limit.rlim_cur = std::min(step.limit, saved.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limit);
        break;
    }
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  pc::detail::ClosePrinter();
  machine.End();
  printed.file = vexlo_test::ReadFile(path);
  return printed;
}

TEST(Printer, AStretchOfBytesIsItsBytesOneAtATime) {
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  std::mt19937 random(5);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    // Stretches from a byte to more than a block and more than an off-line
    // printer holds, questions, and the disk full and free again.
    std::vector<Step> steps;
    size_t sent = 0;
    for (int i = 0; i < 60; ++i) {
      Step step;
      const unsigned pick = random() % 16;
      if (pick < 2) {
        step.kind = Step::kStatus;
      } else if (pick < 4) {
        step.kind = Step::kLimit;
        step.limit = random() % 3 == 0 ? RLIM_INFINITY : rlim_t(sent / 2 + random() % 100000);
      } else {
        const size_t sizes[] = {1, 7, 300, 5000, 65535, 65536, 200000, 1500000};
        size_t n = sizes[random() % 8];
        if (random() % 2 == 0) n = 1 + random() % n;
        step.bytes.resize(n);
        for (uint8_t& b : step.bytes) b = uint8_t(random());
        sent += n;
      }
      steps.push_back(std::move(step));
    }
    steps.push_back({.kind = Step::kLimit, .bytes = {}});
    steps.push_back({.kind = Step::kStatus, .bytes = {}});
    vexlo_test::TempDir dir;
    const Printed one_at_a_time = PrintSteps(steps, dir.File("bytes.prn"), false);
    const Printed stretches = PrintSteps(steps, dir.File("stretches.prn"), true);
    EXPECT_EQ(stretches.statuses, one_at_a_time.statuses);
    ASSERT_EQ(stretches.file.size(), one_at_a_time.file.size());
    EXPECT_TRUE(stretches.file == one_at_a_time.file);
  }
  std::signal(SIGXFSZ, old_handler);
}

// Without a printer nothing is kept, and a program that has taken the BIOS
// printer service sees every byte of a stretch.
TEST(Printer, AStretchGoesThroughAProgramsPrinterService) {
  vexlo_test::TempDir dir;
  vexlo_test::TestMachine machine;
  machine.Boot({});
  const uint8_t bytes[] = {'A', 'B', 'C'};
  pc::dos::PrinterOutput(bytes, 3);
  EXPECT_EQ(pc::bios::PrinterStatus(0) & pc::bios::kPrinterNotBusy, 0);
  pc::Settings settings;
  settings.lpt1 = "file:" + dir.File("lpt1.prn");
  machine.Boot({.settings = settings});
  std::string seen;
  const pc::FarPtr bios = pc_core_test::TakePrinterService(&seen);
  pc::dos::PrinterOutput(bytes, 3);
  pc::SetVector(0x17, bios);
  pc::dos::PrinterOutput(bytes, 2);
  EXPECT_EQ(seen, "ABC");
  machine.End();
  EXPECT_EQ(vexlo_test::ReadFile(dir.File("lpt1.prn")), "ABCAB");
}

}  // namespace
