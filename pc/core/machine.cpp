#include "pc/core/machine.h"

#include <stdexcept>

#include "pc/core/pic.h"
#include "pc/core/pointer.h"
#include "pc/core/regs.h"
#include "pc/core/timer.h"
#include "pc/devices/devices.h"
#include "pc/dos/drives.h"
#include "pc/dos/files.h"
#include "pc/printer/lpt.h"

namespace pc {
namespace {

std::unique_ptr<Machine> instance;

std::unique_ptr<Machine>& Instance() {
  return instance;
}

}  // namespace

Machine* detail::booted_machine = nullptr;

void detail::MachineNotBooted() {
  throw std::logic_error(
      "the PC is used before it was booted (BootMachine, or pc::testing::BootTestMachine)");
}

void BootMachine(const Settings& settings, const ResidentDrivers& drivers,
                 std::unique_ptr<FrontEnd> front) {
  if (Instance()) ShutdownMachine();
  Instance() = std::make_unique<Machine>();
  detail::booted_machine = Instance().get();
  Machine& m = *Instance();
  detail::far_memory = &m.bus.far_memory;
  detail::direct_call = &m.bus.direct_call;
  m.settings = settings;
  for (auto& row : m.screen.cells) {
    for (auto& cell : row) cell = 0x0720;
  }
  // What the ROM and the resident programs of a PC do at power-on, in that
  // order: each step fills this new machine's vectors and parts. Nothing
  // is reset here, as nothing of an ended machine is left to reset.
  detail::InstallInterruptControllers();
  detail::InstallBios();
  detail::InstallProfile();
  detail::InstallCtrlBreak();
  detail::InstallPrinter(settings.lpt1);
  m.front = front ? std::move(front) : MakeHeadlessFrontEnd(settings);
  if (drivers.adi_display) detail::InstallAdiDriver();
  devices::InstallDevices();
  // The DOS mouse driver is resident when the boot asks for it and the host
  // has a pointer.
  if (drivers.dos_mouse && settings.mouse != "none") detail::InstallMouseDriver();
  // The host pointer drives whichever pointing devices there are.
  auto pointing = [](const std::string& com) {
    return com == "tablet" || com.rfind("mouse:", 0) == 0;
  };
  m.pointer.present = settings.mouse != "none" || settings.digitizer || pointing(settings.com1) ||
                      pointing(settings.com2) || settings.bus_mouse_line != 0;
}

int ShutdownMachine() {
  if (!Instance()) return 0;
  // Calls go the whole way from here: the front end ends before the machine.
  detail::direct_call = nullptr;
  // The PC may be switched off on the way (the window closed): the files
  // are closed and the front end finished all the same.
  int exit_code = 0;
  try {
    dos::CloseAllFiles();
    detail::ClosePrinter();
  } catch (const ProgramEnd&) {
  }
  try {
    if (Instance()->front) Instance()->front->Finish();
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  Instance()->EndParts();
  detail::booted_machine = nullptr;
  detail::far_memory = nullptr;
  Instance().reset();
  return exit_code;
}

FrontEnd::~FrontEnd() {
  if (detail::direct_call != nullptr &&
      detail::direct_call->safe_points_left == &safe_points_left_) {
    *detail::direct_call = {};
  }
}

Machine::~Machine() {
  EndParts();
}

void* Machine::FindPart(const void* key, std::shared_ptr<void> (*make)()) {
  PartSeen& seen = seen_[reinterpret_cast<uintptr_t>(key) % kPartsSeen];
  for (const PartRecord& part : parts_) {
    if (part.key == key) {
      seen = {key, part.record.get()};
      return part.record.get();
    }
  }
  // Made before it is listed: a part may ask for others as it is made.
  std::shared_ptr<void> record = make();
  void* made = record.get();
  parts_.push_back({key, std::move(record)});
  seen = {key, made};
  return made;
}

void Machine::EndParts() {
  while (!parts_.empty()) {
    // A part that goes may make another; that one goes in the next round.
    std::vector<PartRecord> parts = std::move(parts_);
    parts_.clear();
    seen_.fill({});
    while (!parts.empty()) parts.pop_back();
  }
}

void Machine::IdleAfterPolls() {
  empty_polls_ = 0;
  if (front) front->Idle();
}

void NoteBusy() {
  if (MachineExists()) TheMachine().NoteActivity();
}

void Machine::WaitInput() {
  devices::PollHostSerial();
  empty_polls_ = 0;
  blocked_on_input = true;
  if (front) front->Idle();
  blocked_on_input = false;
}

void Machine::PushKey(uint16_t key) {
  // The BIOS buffer holds 15 keys; further keys are lost with a beep.
  if (keys.size() >= 15) {
    if (front) front->Beep();
    return;
  }
  keys.push_back(key);
  // A key may move the program's pointer (the arrow keys): it goes its own
  // way then, until the host pointer moves again.
  pointer.follow.Release();
}

void Machine::CtrlBreak() {
  PushKey(0x0000);
  if (GetVector(0x1B) != 0) {
    Regs r;
    Int86(0x1B, r);
  }
}

}  // namespace pc
