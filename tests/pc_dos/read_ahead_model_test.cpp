// Handles opened for reading read ahead of the program. Whatever a program
// does with its handles (seeks of every kind, reads small and large, writes
// through another handle of the same file, a child program writing it), each
// read gives what the file holds at the position, as if every read went to
// the host: checked against a model of the files over random sequences.
#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "tests/pc_dos/dos_fixture.h"

namespace dos_test {
namespace {

struct ModelHandle {
  const char* name = nullptr;
  uint8_t access = pc::dos::kOpenRead;
  uint16_t handle = 0;
  int64_t position = 0;
};

class ReadAhead : public DosTest {};

TEST_F(ReadAhead, EveryReadIsWhatTheFileHoldsThroughRandomSequences) {
  std::mt19937 random(20);
  auto bytes = [&](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = char(random());
    return s;
  };
  // C.DAT is read on through many blocks, as a plot reads its file.
  std::map<std::string, std::string> model = {
      {"A.DAT", bytes(20000)}, {"B.DAT", bytes(700)}, {"C.DAT", bytes(300000)}};
  for (const auto& [name, content] : model) HostWrite(name, content);

  std::vector<ModelHandle> handles = {{"A.DAT"}, {"A.DAT"},
                                      {"B.DAT"}, {"A.DAT", pc::dos::kOpenReadWrite},
                                      {"C.DAT"}, {"C.DAT", pc::dos::kOpenReadWrite}};
  for (ModelHandle& h : handles) ASSERT_EQ(pc::dos::Open(h.name, h.access, &h.handle), 0);

  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int step = 0; step < 4000; ++step) {
    ModelHandle& h = handles[size_t(pick(int(handles.size())))];
    std::string& content = model[h.name];
    const int64_t size = int64_t(content.size());
    const std::string where = "step " + std::to_string(step) + ", " + h.name;
    switch (pick(6)) {
      case 0:
      case 1: {  // a seek
        const uint8_t origin = uint8_t(pick(3));
        const int32_t reach = int32_t(std::max<int64_t>(size, 20000));
        const int32_t offset = std::uniform_int_distribution<int32_t>(-300, reach + 4000)(random) -
                               (origin == pc::dos::kSeekEnd ? reach : 0);
        const int64_t base = origin == pc::dos::kSeekSet   ? 0
                             : origin == pc::dos::kSeekCur ? h.position
                                                           : size;
        uint32_t position = 0;
        const uint16_t error = pc::dos::Seek(h.handle, offset, origin, &position);
        if (base + offset < 0) {
          EXPECT_EQ(error, pc::dos::kInvalidFunction) << where;
        } else {
          ASSERT_EQ(error, 0) << where;
          h.position = base + offset;
          ASSERT_EQ(position, uint32_t(h.position)) << where;
        }
        break;
      }
      case 2:
      case 3: {  // a read, mostly small; now and then reads on, one after another
        const int reads = pick(5) == 0 ? 1 + pick(40) : 1;
        const int kind = pick(4);
        for (int i = 0; i < reads; ++i) {
          const uint16_t count = uint16_t(kind == 0   ? pick(9000)
                                          : kind == 1 ? 4096 + pick(2) * 4
                                          : kind == 2 ? pick(70000)
                                                      : pick(60));
          std::string got(count, '\0');
          uint16_t done = 0;
          ASSERT_EQ(pc::dos::Read(h.handle, got.data(), count, &done), 0) << where;
          const std::string want =
              h.position >= size ? std::string() : content.substr(size_t(h.position), count);
          ASSERT_EQ(got.substr(0, done), want) << where << " at " << h.position;
          h.position += done;
        }
        break;
      }
      case 4: {  // a write through the read-write handle, of nothing now and then
        if (h.access != pc::dos::kOpenReadWrite) break;
        const std::string data = bytes(pick(5) == 0 ? 0 : size_t(pick(3000)));
        uint16_t done = 0;
        ASSERT_EQ(pc::dos::Write(h.handle, data.data(), uint16_t(data.size()), &done), 0) << where;
        if (content.size() < size_t(h.position)) content.resize(size_t(h.position), '\0');
        if (data.empty())
          content.resize(size_t(h.position));
        else
          content.replace(size_t(h.position), data.size(), data);
        h.position += int64_t(data.size());
        break;
      }
      case 5: {
        if (pick(2) == 0) {
          // A read handle closed and opened again.
          if (h.access != pc::dos::kOpenRead) break;
          ASSERT_EQ(pc::dos::Close(h.handle), 0);
          ASSERT_EQ(pc::dos::Open(h.name, h.access, &h.handle), 0);
          h.position = 0;
        } else {
          // A child program writes into the file where it lies, and ends.
          const std::string data = bytes(size_t(pick(400)) + 1);
          const size_t at = size_t(pick(int(content.size()) + 1));
          const int fd = open(C(h.name).c_str(), O_WRONLY);
          ASSERT_GE(fd, 0);
          ASSERT_EQ(pwrite(fd, data.data(), data.size(), off_t(at)), ssize_t(data.size()));
          close(fd);
          content.replace(at, data.size(), data);
          pc::dos::ForgetReadAhead();
        }
        break;
      }
    }
  }
  for (ModelHandle& h : handles) EXPECT_EQ(pc::dos::Close(h.handle), 0);
  for (const auto& [name, content] : model) {
    EXPECT_TRUE(vexlo_test::ReadFile(C(name)) == content) << name;
  }
}

}  // namespace
}  // namespace dos_test
