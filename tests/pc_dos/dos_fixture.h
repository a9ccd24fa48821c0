// A DOS drive C on a fresh temporary host folder, and small helpers that
// read, write and list through the DOS calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/core/regs.h"
#include "pc/core/settings.h"
#include "pc/dos/drives.h"
#include "pc/dos/files.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"

namespace dos_test {

class DosTest : public ::testing::Test {
 protected:
  DosTest() {
    top_.MakeDir("c");
    top_.MakeDir("prog");
    drive_c_ = top_.File("c");
    Boot();
  }

  // Drive C on `c`, Z on `prog`; `drives` as VEXLO_DRIVES would give it.
  void Boot(const std::string& drives = "") {
    pc::Settings settings;
    settings.start_dir = drive_c_;
    settings.program_dir = top_.File("prog");
    settings.drives = drives;
    Boot(settings);
  }
  // A fresh machine with these settings, its drives mapped from them.
  void Boot(const pc::Settings& settings) {
    machine_.Boot({.settings = settings, .map_drives = true});
  }

  // A host path inside drive C, and one in the folder above it.
  std::string C(const std::string& relative) const { return drive_c_ + "/" + relative; }
  const vexlo_test::TempDir& Top() const { return top_; }
  void HostWrite(const std::string& relative, const std::string& bytes) const {
    top_.Write("c/" + relative, bytes);
  }

  static uint16_t ReadAll(const char* path, std::string* content) {
    content->clear();
    uint16_t handle = 0;
    if (uint16_t error = pc::dos::Open(path, pc::dos::kOpenRead, &handle)) return error;
    char buffer[512];
    uint16_t done = 0;
    uint16_t error = 0;
    do {
      error = pc::dos::Read(handle, buffer, sizeof buffer, &done);
      content->append(buffer, done);
    } while (error == 0 && done == sizeof buffer);
    pc::dos::Close(handle);
    return error;
  }

  static uint16_t WriteNew(const char* path, const std::string& bytes) {
    uint16_t handle = 0;
    if (uint16_t error = pc::dos::Create(path, 0, &handle)) return error;
    uint16_t done = 0;
    uint16_t error = pc::dos::Write(handle, bytes.data(), uint16_t(bytes.size()), &done);
    pc::dos::Close(handle);
    return error;
  }

  // The names a search returns, in order.
  static std::vector<std::string> Find(const char* pattern, uint8_t mask) {
    std::vector<std::string> names;
    pc::dos::FindRecord record = {};
    for (uint16_t error = pc::dos::FindFirst(pattern, mask, &record); error == 0;
         error = pc::dos::FindNext(&record)) {
      names.push_back(record.name);
    }
    return names;
  }

 private:
  vexlo_test::TempDir top_;
  std::string drive_c_;
  vexlo_test::TestMachine machine_;
};

// A critical-error handler on interrupt 0x24 that records its calls and
// gives the answers in turn (the last one again when they run out).
class CriticalHandler {
 public:
  explicit CriticalHandler(std::vector<uint8_t> answers) : answers_(std::move(answers)) {
    address_ = pc::RegisterRoutine([this](pc::Regs& regs, std::span<const uint16_t>) {
      calls_.push_back(regs);
      size_t i = std::min(calls_.size() - 1, answers_.size() - 1);
      regs.set_al(answers_[i]);
    });
    pc::SetVector(0x24, address_);
  }
  ~CriticalHandler() {
    pc::SetVector(0x24, 0);
    pc::UnregisterRoutine(address_);
  }
  CriticalHandler(const CriticalHandler&) = delete;
  CriticalHandler& operator=(const CriticalHandler&) = delete;
  const std::vector<pc::Regs>& calls() const { return calls_; }

 private:
  std::vector<uint8_t> answers_;
  std::vector<pc::Regs> calls_;
  pc::FarPtr address_ = 0;
};

}  // namespace dos_test
