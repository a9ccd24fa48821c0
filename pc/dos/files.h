// DOS file services on host folders: drives, current directories, files by
// handle, directory search, and the critical-error hook. Paths are DOS paths
// ("C:\ACAD\PLAN.DWG", "PLAN.DWG", "..\X"); the return value of each call is
// a DOS error code, 0 for success.
#pragma once

#include <cstdint>

#include "pc/boundary.h"

namespace pc::dos {

enum DosError : uint16_t {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidAccess = 12,  // an open mode other than read, write, read/write
  kInvalidDrive = 15,
  kCurrentDirectory = 16,  // attempt to remove the current directory
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteProtect = 19,
  kDriveNotReady = 21,
  kWriteFault = 29,
  kReadFault = 30,
  kFail = 83,
  kFileExists = 80,
};

// File attributes.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

// Open modes (low bits of AL of function 3Dh).
constexpr uint8_t kOpenRead = 0;
constexpr uint8_t kOpenWrite = 1;
constexpr uint8_t kOpenReadWrite = 2;

// Seek origins (AL of function 42h).
constexpr uint8_t kSeekSet = 0;
constexpr uint8_t kSeekCur = 1;
constexpr uint8_t kSeekEnd = 2;

// Drives are numbered 1 = A as in most DOS calls unless said otherwise.
uint8_t GetCurrentDrive();                // 1 = A
uint16_t SetCurrentDrive(uint8_t drive);  // 1 = A; kInvalidDrive when unmapped
bool DriveExists(uint8_t drive);          // 1 = A

// Current directory of a drive (0 = the current drive), without drive and
// leading backslash, upper case, at most 64 characters ("" for the root).
uint16_t GetCurrentDirectory(uint8_t drive, char* buffer64);
uint16_t ChangeDirectory(const char* path);
uint16_t MakeDirectory(const char* path);
uint16_t RemoveDirectory(const char* path);

// Files by handle. Handles 0-4 are the standard devices; 1 and 2 write to the
// console. Counts are DOS's 16-bit counts.
uint16_t Open(const char* path, uint8_t mode, uint16_t* handle);
uint16_t Create(const char* path, uint8_t attributes, uint16_t* handle);  // truncates
uint16_t Read(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t Write(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
uint16_t Seek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t* position);
uint16_t Close(uint16_t handle);
uint16_t Delete(const char* path);
// Never replaces an existing file: kAccessDenied when `to` exists.
uint16_t Rename(const char* from, const char* to);
// Packed DOS date and time of an open file (function 5700h / 5701h).
uint16_t GetFileTime(uint16_t handle, uint16_t* date, uint16_t* time);
uint16_t SetFileTime(uint16_t handle, uint16_t date, uint16_t time);
uint16_t GetAttributes(const char* path, uint8_t* attributes);
// The full name of a path as DOS knows it ("C:\ACAD\PLAN.DWG"): drive,
// folders from the root, upper case, every part cut to 8.3, "." and ".."
// gone (function 60h). Two spellings of one file give the same name. The
// folders must exist; the file need not.
uint16_t TrueName(const char* path, char* buffer128);

// The DOS name, in `folder`, of the copy of the file `source`: a copy keeps
// its source's host name, so it is the name of the file of that host name
// there, or the name a new file of that host name gets there (kept for the
// copy's create). The names of one host file differ from folder to folder.
uint16_t CopyName(const char* source, const char* folder, char* name13);

// Shows the host path behind a DOS path (a file, or a folder) as the title
// of the host's window or terminal: "Vexlo — ~/cad/bridge sheet A.dwg".
// The DOS screen is not touched; a path DOS cannot resolve changes nothing.
void ShowHostTitle(const char* path);

// Closes every open file of the program (at its end).
void CloseAllFiles();

// Directory search. The record has the layout of the DOS disk transfer area
// after a find (43 bytes); the reserved bytes hold the search state.
#pragma pack(push, 1)
struct FindRecord {
  uint8_t reserved[21];
  uint8_t attributes;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];
};
#pragma pack(pop)
static_assert(sizeof(FindRecord) == 43);

// Finds the first entry matching a pattern with wildcards ("C:\ACAD\*.DWG")
// and an attribute mask with DOS semantics (normal files always; hidden,
// system and directories only when asked for).
uint16_t FindFirst(const char* pattern, uint8_t attribute_mask, FindRecord* record);
uint16_t FindNext(FindRecord* record);

// Disk free space of a drive (0 = current): bytes free and bytes in all.
uint16_t DiskFree(uint8_t drive, uint32_t* free_bytes, uint32_t* total_bytes);

}  // namespace pc::dos
