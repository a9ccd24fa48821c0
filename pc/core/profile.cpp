// The machine profiles, and the first megabyte as programs peek and poke
// it: the BIOS data area, the adapter memory and the ROMs of the profile.
#include "pc/core/profile.h"

#include <sys/mman.h>

#include <cstdio>
#include <memory>
#include <new>

#include "pc/core/machine.h"
#include "pc/core/ports.h"
#include "pc/core/regs.h"

namespace pc {
namespace {

// Builds the table of machines a boot can imitate and answers byte and word accesses to the first
// megabyte from the one chosen. InstallProfile runs first: it picks the profile by name, makes one
// bank per RAM area, fills two BIOS data bytes and attaches the card's ports. From then on a peek
// turns its far address into a linear one and tries the BIOS data area, the RAM areas and the ROM
// signatures in that order, while a poke stops after RAM. The chosen profile, the banks and the
// Hercules page switch belong to the booted machine, the table to the whole process.
constexpr uint32_t kModelByte = 0xFFFFE;  // F000:FFFE
constexpr char kAt[] = "\xFC", kXt[] = "\xFE";

// A colour card's text pages at B800 (32 KB), a mono card's at B000.
const RamArea kColourText{0xB8000, 0x8000, 0x8000};
const RamArea kMonoText{0xB0000, 0x8000, 0x8000};
// The EGA BIOS's bytes for an enhanced colour display with 256 KB, and for
// a monochrome display.
constexpr uint8_t kEga256k = 0x60, kEcdSwitches = 0x09, kMonoSwitches = 0x0B;

std::vector<MachineProfile> MakeProfiles() {
  std::vector<MachineProfile> p;
  // The reference points into the vector, and the next add may move its elements, so each profile
  // is finished before another is begun. The model byte goes in as roms[0], which the older
  // machines below overwrite with kXt.
  auto add = [&p](const char* name, const char* what) -> MachineProfile& {
    p.push_back(MachineProfile{});
    p.back().name = name;
    p.back().what = what;
    p.back().roms.push_back({kModelByte, kAt});
    return p.back();
  };
  auto ega = [&add](const char* name, const char* what) -> MachineProfile& {
    MachineProfile& m = add(name, what);
    m.ram = {kColourText};
    m.ega_info = kEga256k;
    m.ega_switches = kEcdSwitches;
    return m;
  };
  {
    // This entry must stay first: CurrentProfile and InstallProfile fall back to the front of the
    // list.
    MachineProfile& m = add("vga", "IBM VGA, colour");
    m.video = VideoBios::kVga;
    m.ram = {kColourText};
    m.ega_info = kEga256k;
    m.ega_switches = kEcdSwitches;
  }
  {
    MachineProfile& m = add("mcga", "IBM MCGA (PS/2 Model 30)");
    m.video = VideoBios::kMcga;
    m.ram = {kColourText};
  }
  ega("ega", "IBM EGA with an enhanced colour display, 256 KB");
  {
    MachineProfile& m = ega("ega-mono", "IBM EGA with a monochrome display");
    // Replaces the colour text area that ega() put in, so that nothing answers at B800 on this
    // machine.
    m.ram = {kMonoText};
    m.ega_switches = kMonoSwitches;
  }
  {
    MachineProfile& m = ega("video7", "Video-7 Vega Deluxe on a monochrome display");
    m.roms.push_back({0xC002A, "VEGA BIOS Code, "});
    m.roms.push_back({0xC3FFE, std::string(1, '\x01')});
    m.ram = {kMonoText};
    m.ega_switches = kMonoSwitches;
  }
  {
    MachineProfile& m = ega("tseng", "Tseng Labs EVA/480");
    m.roms.push_back({0xC0076, "Tseng"});
    m.roms.push_back({0xC0099, "4"});
  }
  ega("paradise", "Paradise Auto EGA/480").roms.push_back({0xC003C, "PARADISE"});
  ega("genoa", "Genoa SuperEGA").roms.push_back({0xC0070, "EXTMODE"});
  ega("nsi", "NSI Smart EGA/Plus").roms.push_back({0xC0048, "NSI "});
  {
    MachineProfile& m = add("cga", "IBM CGA: 16 KB seen twice at B800");
    m.roms[0].second = kXt;
    // The bank is half the window, so BC000 lies 0x4000 into the area, 0x4000 % 0x4000 is 0, and
    // it reaches the same byte as B8000.
    m.ram = {{0xB8000, 0x8000, 0x4000}};
  }
  {
    MachineProfile& m = add("mono", "IBM monochrome adapter: 4 KB at B000");
    m.roms[0].second = kXt;
    m.ram = {{0xB0000, 0x8000, 0x1000}};
  }
  {
    MachineProfile& m = add("hercules", "Hercules graphics card: its second page on port 3BFh");
    m.roms[0].second = kXt;
    // The switched area has to be the last in the list, since InstallProfile looks only at
    // ram.back() when it decides whether to attach port 3BFh.
    m.ram = {kMonoText, {0xB8000, 0x8000, 0x8000, true}};
  }
  {
    MachineProfile& m = add("stb", "STB GraphicsPlus-II: 48 KB from B000, seen again at BC00");
    m.roms[0].second = kXt;
    // The window is not a whole number of banks: BC000 is offset 0xC000 and wraps to 0, and the
    // last address, BFFFF, lands on 0x3FFF.
    m.ram = {{0xB0000, 0x10000, 0xC000}};
  }
  add("toshiba", "Toshiba 3100").roms.push_back({0xFE000, "T310"});
  add("nec", "NEC PC-9800").roms.push_back({0xE8DEE, "NEC "});
  {
    MachineProfile& m = add("pc3270", "IBM 3270 PC");
    m.video = VideoBios::kPc3270;
    m.ports = {{0x188, 0x04}};
    m.ram = {kColourText};
  }
  {
    MachineProfile& m = add("sigma", "Sigma Designs Color-400");
    m.video = VideoBios::kSigma;
    m.ram = {kColourText};
  }
  {
    MachineProfile& m = add("att", "AT&T 6300 (Olivetti M24)");
    m.roms.push_back({0xFC050, "OLIV"});
    m.ram = {kColourText};
  }
  {
    MachineProfile& m = add("att-deb", "AT&T 6300 with the display enhancement board at A000");
    m.roms.push_back({0xFC050, "OLIV"});
    m.ram = {kColourText, {0xA0000, 0x10000, 0x10000}};
  }
  {
    MachineProfile& m = add("wyse", "WYSE WY-700: memory at A000, port 3DFh");
    m.ram = {{0xA0000, 0x10000, 0x10000}};
    m.ports = {{0x3DF, 0xF4}};
  }
  add("fullpage", "a full-page display: memory from A000 to C7FF").ram = {
      {0xA0000, 0x28000, 0x28000}};
  {
    MachineProfile& m = add("tecmar", "Tecmar Graphics Master: memory at A000");
    m.ram = {{0xA0000, 0x10000, 0x10000}};
    m.ports = {{0x39A, 0x00}};
  }
  return p;
}

// The bytes of one RAM area, zero at power on. They are mapped from the
// host as pages that are zero until written: a program that never touches
// the adapter's memory costs no page of it.
class Bank {
 public:
  explicit Bank(size_t size) : size_(size) {
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, not null. A throw here leaves nothing to unmap, as the
    // destructor does not run for an object that was not fully built.
    if (pages == MAP_FAILED) throw std::bad_alloc();
    bytes_ = static_cast<uint8_t*>(pages);
  }
  // The bank owns its mapping, and a copy would unmap the same pages a second time.
  Bank(const Bank&) = delete;
  Bank& operator=(const Bank&) = delete;
  ~Bank() { munmap(bytes_, size_); }
  // There is no bounds check; Ram() keeps the index in range by taking it modulo the area's
  // bank_size, the size the bank was made with.
  uint8_t& operator[](size_t i) { return bytes_[i]; }

 private:
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

struct Memory {
  const MachineProfile* profile = nullptr;
  // Has the same order as profile->ram, because Ram() uses one index for both.
  std::vector<std::unique_ptr<Bank>> banks;  // one per RAM area
  bool second_page = false;                  // a Hercules card's, by port 3BFh
};

Memory& TheMemory() {
  return TheMachine().Part<Memory>();
}

uint32_t Linear(FarPtr address) {
  // Wraps at one megabyte as a 20-bit address bus does: FFFF:0010 gives 0xFFFF0 + 0x10 = 0x100000,
  // which becomes 0.
  return ((uint32_t(FarSegment(address)) << 4) + FarOffset(address)) & 0xFFFFF;
}

// The RAM byte at a linear address, or null.
uint8_t* Ram(uint32_t linear) {
  Memory& m = TheMemory();
  if (m.profile == nullptr) return nullptr;
  for (size_t i = 0; i < m.profile->ram.size(); ++i) {
    const RamArea& area = m.profile->ram[i];
    // The first test also protects the second: the subtraction is unsigned and would wrap for an
    // address below the area.
    if (linear < area.start || linear - area.start >= area.length) continue;
    // While the page is switched off its addresses fall through to the ROMs or to 0xFF, and writes
    // to them are dropped.
    if (area.second_page && !m.second_page) continue;
    return &(*m.banks[i])[(linear - area.start) % area.bank_size];
  }
  return nullptr;
}

}  // namespace

const std::vector<MachineProfile>& MachineProfiles() {
  // Built once and not changed afterwards, so the pointer that Memory keeps to a profile stays
  // valid.
  static const std::vector<MachineProfile> profiles = MakeProfiles();
  return profiles;
}

const MachineProfile& CurrentProfile() {
  // Asking for the machine's part needs a machine, hence the check; with none, or before
  // InstallProfile has run, the first profile answers.
  const MachineProfile* profile = MachineExists() ? TheMemory().profile : nullptr;
  return profile != nullptr ? *profile : MachineProfiles().front();
}

namespace detail {

void InstallProfile() {
  Memory& m = TheMemory();
  const std::string& name = TheMachine().settings.profile;
  for (const MachineProfile& profile : MachineProfiles()) {
    if (name == profile.name) m.profile = &profile;
  }
  if (m.profile == nullptr) {
    std::string names;
    for (const MachineProfile& profile : MachineProfiles())
      names += std::string(names.empty() ? "" : ", ") + profile.name;
    std::fprintf(stderr, "vexlo: VEXLO_MACHINE=%s is not a machine profile (%s); using vga\n",
                 name.c_str(), names.c_str());
    m.profile = &MachineProfiles().front();
  }
  // Banks are appended, so they match the areas index by index only if the list was empty before.
  for (const RamArea& area : m.profile->ram)
    m.banks.push_back(std::make_unique<Bank>(area.bank_size));
  // Profiles without EGA bytes write 0 to both places.
  SetBiosDataByte(0x87, m.profile->ega_info);
  SetBiosDataByte(0x88, m.profile->ega_switches);
  for (const auto& [port, value] : m.profile->ports) {
    const uint8_t answer = value;
    // The handler carries its own copy of the byte and gives it for every read of that port.
    AttachPorts(port, port, PortDevice{[answer](uint16_t) { return answer; }, nullptr});
  }
  if (!m.profile->ram.empty() && m.profile->ram.back().second_page) {
    // Only bit 1 of the value counts: writing 3 turns the second page on, writing 1 turns it off.
    // The handler looks the memory up at each write and holds no reference to it.
    AttachPorts(0x3BF, 0x3BF,
                PortDevice{nullptr, [](uint16_t, uint8_t v) { TheMemory().second_page = v & 2; }});
  }
}

}  // namespace detail

uint8_t PeekByte(FarPtr address) {
  const uint32_t linear = Linear(address);
  // The BIOS data area, 0x400 to 0x4FF, is kept elsewhere: 0040:0087 is linear 0x487 and asks for
  // byte 0x87.
  if (linear >= 0x400 && linear < 0x500) return detail::BiosDataByte(uint16_t(linear - 0x400));
  if (const uint8_t* ram = Ram(linear)) return *ram;
  for (const auto& [start, bytes] : CurrentProfile().roms) {
    // Signatures may hold bytes above 0x7F, such as the model byte; the cast keeps them from being
    // sign-extended where char is signed.
    if (linear >= start && linear - start < bytes.size()) return uint8_t(bytes[linear - start]);
  }
  return 0xFF;
}

// Low byte first. The offset wraps inside its segment, so a word at offset FFFF takes its high
// byte from offset 0 of the same segment.
uint16_t PeekWord(FarPtr address) {
  const uint16_t low = PeekByte(address);
  return uint16_t(low |
                  (PeekByte(MakeFar(FarSegment(address), uint16_t(FarOffset(address) + 1))) << 8));
}

void PokeByte(FarPtr address, uint8_t value) {
  const uint32_t linear = Linear(address);
  if (linear >= 0x400 && linear < 0x500) {
    detail::SetBiosDataByte(uint16_t(linear - 0x400), value);
  } else if (uint8_t* ram = Ram(linear)) {
    *ram = value;
  }
}

// Splits and wraps the word as PeekWord does; each half finds its own place, so one may be kept
// and the other dropped at the edge of an area.
void PokeWord(FarPtr address, uint16_t value) {
  PokeByte(address, uint8_t(value));
  PokeByte(MakeFar(FarSegment(address), uint16_t(FarOffset(address) + 1)), uint8_t(value >> 8));
}

}  // namespace pc
