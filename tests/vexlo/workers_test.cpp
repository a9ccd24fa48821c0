// The shared pieces in-process: a file that draws past its time is stopped
// by its walk, and a batch in which one worker crashes and one hangs reports
// every file and goes on.
#include "vexlo/workers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "vexlo/session.h"

namespace {

TEST(VexloSession, AFileThatTakesLongerThanItsTimeIsStoppedAndSaysSo) {
  const std::string plan = std::string(VEXLO_BIN_DIR) + "/PLAN.DWG";
  const vexlo::Canvas canvas;
  vexlo::Budget no_time;
  no_time.seconds = 0.0;
  vexlo::Report report;
  vexlo::Input input;
  ASSERT_TRUE(input.Open(plan, canvas, no_time, &report));
  input.Fit(vexlo::View::kStored);
  input.Draw([](int32_t, int32_t, int32_t, int32_t, int16_t) {}, no_time, &report);
  EXPECT_TRUE(report.stopped);
  EXPECT_FALSE(report.Whole());
  ASSERT_FALSE(report.messages.empty());
  EXPECT_EQ(report.messages.back(), "stopped: it took longer than its time");

  // The next file starts afresh on the same machine.
  vexlo::Report again;
  ASSERT_TRUE(input.Open(plan, canvas, vexlo::Budget{}, &again));
  input.Fit(vexlo::View::kStored);
  uint64_t drawn = 0;
  static uint64_t* counter = nullptr;
  counter = &drawn;
  input.Draw([](int32_t, int32_t, int32_t, int32_t, int16_t) { ++*counter; }, vexlo::Budget{},
             &again);
  EXPECT_TRUE(again.Whole()) << again.Json();
  EXPECT_GT(drawn, 500u);
  EXPECT_EQ(again.vectors, drawn);
}

TEST(VexloWorkers, AWorkerThatDiesOrHangsCostsItsFileOnly) {
  vexlo::Jobs jobs;
  jobs.count = 6;
  jobs.workers = 2;
  jobs.seconds_per_file = 1.0;
  jobs.run = [](int i) {
    if (i == 2) std::abort();
    if (i == 4) pause();  // a file that never ends
    return vexlo::JobResult{"done " + std::to_string(i), true};
  };
  jobs.lost = [](int i, pid_t, const std::string& why) {
    return vexlo::JobResult{"lost " + std::to_string(i) + ": " + why, false};
  };
  testing::internal::CaptureStdout();
  const bool whole = vexlo::RunJobs(jobs);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(whole);
  for (int i : {0, 1, 3, 5})
    EXPECT_NE(out.find("done " + std::to_string(i) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("lost 2: the drawing stopped its worker (Aborted)"), std::string::npos) << out;
  EXPECT_NE(out.find("lost 4: stopped: it took longer than 1 s"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6);
}

}  // namespace
