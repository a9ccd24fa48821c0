// The shell's commands that change the disk or its view of it: copy,
// delete and rename of files, make and remove directory, select drive,
// choose the file filter, and the line editor they share.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

struct DirNode;
struct FileEntry;

enum class EditMode : uint8_t { kName = 0, kPath = 1 };

// Edits a line of at most max_length characters: in a box at column of its
// row position, otherwise on the viewer's prompt row at column position.
// Returns the length, 0 when nothing usable was entered.
int EditLine(char* buffer, int max_length, int position, int column, EditMode mode, bool in_box);
bool FileExists(const char* path);
// The name the copy of source gets in the destination folder (see
// pc::dos::CopyName); name when DOS cannot tell.
void CopyTargetName(const char* source, const char* destination, const char* name,
                    char* target_name);

enum class CopyResult : uint8_t {
  kCopied,
  kFailedUntouched,  // the destination was never opened for writing
  kFailedWritten,    // failed once the destination was created: it holds what it held
};
CopyResult CopyFile(const char* source, const char* destination);
// 1 copied, 2 skipped by the user, 0 failed.
int CopyOneFile(const char* source, const char* destination, const char* name, int replace_all);
bool AskCopyTarget(char* destination, const char* what);
int DeleteOneFile(const char* name, int confirm);
enum class ConfirmWhat : uint8_t { kDelete, kReplace };
int AskConfirmAll(ConfirmWhat which);
DirNode* FindDirNode(const char* path, DirNode* current);

// The commands of the file list (the current file's name, or all tagged).
void CopyCommand(DirNode* dir, const char* name, bool tagged);
void DeleteCommand(DirNode* dir, const char* name, bool tagged);
FileEntry* RenameFile(const char* name, FileEntry* entry, DirNode* dir);
// A drawing handed to AutoCAD.
void AcadCommand(const char* name);

// The commands of the tree.
void MakeDirectory(DirNode* node);
DirNode* RemoveDirectory(DirNode* node, int* row);
void SelectDrive(uint16_t* key);
void ChooseFileSpec(uint16_t* key);

// The viewer's file commands on the file it shows; the viewer asks the
// questions, these do the work and keep the file lists right.
void ViewerCopy(const char* destination, const char* name);
bool ViewerDelete(const char* name);
bool ViewerRename(const char* new_name, const char* old_name);

}  // namespace vexloadi
