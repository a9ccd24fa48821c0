#include "pc/core/settings.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace pc {
namespace {

bool Env(const char* name, std::string* value) {
  const char* v = std::getenv(name);
  if (v == nullptr) return false;
  *value = v;
  return true;
}

}  // namespace

Settings Settings::FromEnvironment(const std::string& program_dir) {
  Settings s;
  s.program_dir = program_dir;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr) s.start_dir = cwd;
  Env("VEXLO_HOST", &s.host);
  std::string keys_file;
  if (Env("VEXLO_KEYS", &s.keys)) {
    s.keys_given = true;
  } else if (Env("VEXLO_KEYS_FILE", &keys_file)) {
    std::ifstream in(keys_file, std::ios::binary);
    if (!in) {
      std::cerr << "vexlo: cannot read the key script " << keys_file << "\n";
    } else {
      std::stringstream text;
      text << in.rdbuf();
      s.keys = text.str();
      s.keys_given = true;
    }
  }
  std::string number;
  if (Env("VEXLO_IDLE_EXIT", &number)) {
    char* end = nullptr;
    long v = std::strtol(number.c_str(), &end, 10);
    if (end != number.c_str() && v > 0 && v < 1000000) s.idle_exit = int(v);
  }
  s.screen_dir_given = Env("VEXLO_SCREEN_DIR", &s.screen_dir);
  Env("VEXLO_DRIVES", &s.drives);
  if (Env("VEXLO_FREE_MEMORY", &number)) {
    char* end = nullptr;
    unsigned long v = std::strtoul(number.c_str(), &end, 0);
    if (end != number.c_str()) {
      if (*end == 'K' || *end == 'k') v *= 1024;
      s.free_memory = v > 0xFFFFFFFFul ? 0xFFFFFFFFu : uint32_t(v);
    }
  }
  Env("VEXLO_ADI_VECTOR", &s.adi_vector);
  Env("VEXLO_ADI_MODE", &s.adi_mode);
  Env("VEXLO_ADI_LOG", &s.adi_log);
  Env("VEXLO_ADI_ANSWER", &s.adi_answer);
  Env("VEXLO_MOUSE", &s.mouse);
  Env("VEXLO_TERMINAL_PICTURE", &s.terminal_picture);
  std::string digitizer;
  if (Env("VEXLO_DIGITIZER", &digitizer)) s.digitizer = digitizer == "1";
  Env("VEXLO_COM1", &s.com1);
  Env("VEXLO_COM2", &s.com2);
  Env("VEXLO_MACHINE", &s.profile);
  Env("VEXLO_LPT1", &s.lpt1);
  return s;
}

}  // namespace pc
