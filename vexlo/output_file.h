// An output written safely: into a temporary file beside it, then put in
// place whole, so that a failed or stopped export never leaves a cut file
// and an output that exists is replaced only when asked.
#pragma once

#include <sys/types.h>

#include <string>

namespace vexlo {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // The temporary file goes if it was not put in place.
  ~OutputFile();

  // Makes the output's folder when missing and the temporary file beside
  // the output; false with the reason.
  bool Create(const std::string& path, std::string* error);
  const std::string& temporary() const { return temporary_; }
  // Puts the temporary file in place: over an existing output only with
  // `replace`. False with the reason; existed() then says whether the
  // output was there.
  bool Publish(bool replace, std::string* error);
  bool existed() const { return existed_; }

 private:
  std::string path_;
  std::string temporary_;
  bool existed_ = false;
};

// The temporary name of `path` in the process `pid`.
std::string TemporaryName(const std::string& path, pid_t pid);
// Removes what a process that ended in the middle of an output left.
void RemoveTemporary(const std::string& path, pid_t pid);

}  // namespace vexlo
