// A machine with the ADI display driver logging every packet, the program
// drive on a temporary folder, and helpers to read what the driver got.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/settings.h"
#include "pc/core/text_screen.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"

namespace display_test {

// The log line of a packet made of these words: "<opcode> <length> <bytes>".
inline std::string Packet(std::initializer_list<int> words) {
  std::string line = std::to_string(*words.begin()) + " " + std::to_string(2 * words.size());
  char byte[4];
  for (int word : words) {
    for (int shift : {0, 8}) {
      std::snprintf(byte, sizeof byte, " %02x", unsigned(uint16_t(word) >> shift) & 0xFFu);
      line += byte;
    }
  }
  return line;
}

// The same for a record sent whole (the kinit record).
inline std::string PacketOf(const void* record, size_t length) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  std::string line = std::to_string(bytes[0] | (bytes[1] << 8)) + " " + std::to_string(length);
  char byte[4];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof byte, " %02x", unsigned(bytes[i]));
    line += byte;
  }
  return line;
}

// The bytes of a logged packet.
inline std::vector<uint8_t> PacketBytes(const std::string& line) {
  std::istringstream fields(line);
  int opcode = 0, length = 0;
  fields >> opcode >> length;
  std::vector<uint8_t> bytes;
  unsigned byte = 0;
  while (fields >> std::hex >> byte) bytes.push_back(uint8_t(byte));
  return bytes;
}

// The exit code a call ends the program with, or -1 when it returns.
inline int ExitCodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const pc::ProgramEnd& end) {
    return end.exit_code;
  }
  return -1;
}

struct MachineOptions {
  std::string adi_answer;           // VEXLO_ADI_ANSWER
  std::string adi_vector = "0x7A";  // VEXLO_ADI_VECTOR
  uint32_t free_memory = 450 * 1024;
};

inline MachineOptions WithAnswer(const std::string& answer) {
  MachineOptions options;
  options.adi_answer = answer;
  return options;
}

inline MachineOptions WithVector(const std::string& vector) {
  MachineOptions options;
  options.adi_vector = vector;
  return options;
}

inline MachineOptions WithFreeMemory(uint32_t free_memory) {
  MachineOptions options;
  options.free_memory = free_memory;
  return options;
}

class MachineTest : public testing::Test {
 protected:
  void SetUp() override { Boot(MachineOptions{}); }

  // Boots a fresh machine; the program drive Z: is program_dir_.
  void Boot(const MachineOptions& options) {
    pc::Settings settings;
    settings.host = "headless";
    settings.keys = "x";
    settings.keys_given = true;
    settings.program_dir = program_dir_.path();
    settings.start_dir = program_dir_.path();
    settings.adi_log = log_dir_.File("adi" + std::to_string(++boots_) + ".log");
    settings.adi_answer = options.adi_answer;
    settings.adi_vector = options.adi_vector;
    settings.free_memory = options.free_memory;
    log_path_ = settings.adi_log;
    seen_ = 0;
    machine_.Boot({.settings = settings,
                   .headless = true,
                   .map_drives = true,
                   .program = "Z:\\VEXLOADI.EXE"});
  }

  // The packets logged since the last call.
  std::vector<std::string> TakePackets() {
    std::vector<std::string> lines;
    std::istringstream log(vexlo_test::ReadFile(log_path_));
    std::string line;
    size_t index = 0;
    while (std::getline(log, line)) {
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
      if (index++ >= seen_) lines.push_back(line);
    }
    seen_ = index;
    return lines;
  }

  // The opcodes of the packets logged since the last call.
  std::vector<int> TakeOpcodes() {
    std::vector<int> opcodes;
    for (const std::string& line : TakePackets()) opcodes.push_back(std::stoi(line));
    return opcodes;
  }

  static std::string Screen() { return pc::ScreenText(pc::TheMachine().screen); }

  // The file on the program drive, as bytes.
  std::string ProgramFile(const std::string& name) const {
    return vexlo_test::ReadFile(program_dir_.File(name));
  }

  vexlo_test::TempDir program_dir_;
  vexlo_test::TempDir log_dir_;
  vexlo_test::TestMachine machine_;
  std::string log_path_;
  size_t seen_ = 0;
  int boots_ = 0;
};

}  // namespace display_test
