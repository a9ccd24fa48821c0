/*
 * Runs the viewer's actions on a drawing or slide file: handing it to AutoCAD through a script, or
 * copying, deleting and renaming it. The copy, delete and rename commands first check that the
 * current viewport holds a file, ask in the menu row and end by redrawing that row. Delete, and a
 * rename that changes the extension, go through DropFile, which empties the viewports showing the
 * file and then closes it.
 */
#include "vexloadi/viewer/handoff.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/screen_layout.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/reactions.h"
#include "vexloadi/shell/file_ops.h"
#include "vexloadi/shell/paths.h"
#include "vexloadi/shell/screen.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/viewer/layers.h"
#include "vexloadi/viewer/menu.h"
#include "vexloadi/viewer/slide.h"

namespace vexloadi {

namespace {

// AutoCAD reads a script line by line and takes a blank as the end of an
// answer, so the drawing's path must be one DOS name after another: the
// characters of DOS names, colons and backslashes, nothing else.
bool UsableInScript(const char* path) {
  for (const char* c = path; *c != '\0'; ++c) {
    // The cast keeps characters above 127 from reaching isalnum as negative values, which it does
    // not accept.
    if (std::isalnum(uint8_t(*c))) continue;
    if (std::strchr(":\\._$~!#%&'()@^`{}-", *c) == nullptr) return false;
  }
  return true;
}

// From the first dot on, dot included ("PLAN.DWG" gives ".DWG"), or null for a name without one.
const char* Extension(const char* name) {
  return std::strchr(name, '.');
}

// The menu row is written again after a command's questions.
void CleanPromptRow() {
  RedrawMenuBar();
  ShowStatus(0);
}

bool ViewportHoldsFile() {
  if (CurrentViewport().file_type != FileKind::kNone) return true;
  Beep();
  return false;
}

// Copies the current viewport's file name and writes the command's question
// about it ("Copy PLAN.DWG To:") at column 1 of the menu row; the question's
// length.
int AskAboutViewed(const char* verb, const char* tail, char (&name)[13]) {
  // The caller gets its own copy of the name, because DropFile later overwrites the viewport's
  // with "*NONE*".
  std::snprintf(name, sizeof name, "%s", CurrentViewport().file_name);
  char prompt[40];
  const int length = std::snprintf(prompt, sizeof prompt, "%s %s %s", verb, name, tail);
  PromptText(prompt, 1);
  return length;
}

void EmptyViewport(int index) {
  Viewport& v = Viewports.list[index];
  ClearViewport(index);
  // Needs file_type as it was, so it comes before the reset to kNone.
  if (v.file_type == FileKind::kDrawing) FreeLayers(index);
  std::snprintf(v.file_name, sizeof v.file_name, "*NONE*");
  v.file_type = FileKind::kNone;
}

}  // namespace

void WriteAcadScript(const char* name, bool from_viewer) {
  char bare[13];
  std::snprintf(bare, sizeof bare, "%s", name);
  if (from_viewer) {
    if (char* dot = std::strchr(bare, '.')) *dot = '\0';
  }
  char path[kPathBytes];
  BuildDirPath(path, bare, 1);
  // Checked before Create, so a refused path leaves an existing script as it was.
  if (!UsableInScript(path)) {
    ReportError("This drawing's path cannot be written in an AutoCAD script");
    return;
  }
  uint16_t handle = 0;
  if (pc::dos::Create("vexlo-a.scr", 0, &handle) != pc::dos::kOk) {
    ReportError("No more file handles");
    return;
  }
  // A DOS text file: each line ends in CR LF.
  char script[96];
  int length = std::snprintf(script, sizeof script, "2\r\n%s\r\n", path);
  uint16_t written = 0;
  uint16_t error = pc::dos::Write(handle, script, uint16_t(length), &written);
  // Close stands first so that it runs even after a failed write. The count is tested as well,
  // since DOS reports a full disk by writing fewer bytes without an error; the incomplete script
  // is then deleted.
  if (pc::dos::Close(handle) != pc::dos::kOk || error != pc::dos::kOk || written != length) {
    pc::dos::Delete("vexlo-a.scr");
    ReportError("No more file handles");
    return;
  }
  if (from_viewer) {
    CloseDrawing();
    Display.AcadTopRows = 0;
    ClearGraphics();
    GoText();
  }
  TermDisplay();
  RestoreTextScreen();
  pc::dos::Puts("\nRun VEXLOAB.BAT instead of VEXLOADI.EXE for automatic");
  pc::dos::Puts("\nloading of drawing.");
  pc::dos::Exit(0);
}

void CopyViewed() {
  if (!ViewportHoldsFile()) return;
  char name[13];
  const int length = AskAboutViewed("Copy", "To:", name);
  char destination[45];
  // The question starts at column 1, so length + 2 leaves one blank before the answer: "Copy
  // PLAN.DWG To:" has 17 characters and the answer starts at column 19. An empty answer copies
  // nothing.
  if (EditLine(destination, 44, length + 2, 0, EditMode::kPath, false) > 0)
    ViewerCopy(destination, name);
  CleanPromptRow();
}

void DeleteViewed() {
  if (!ViewportHoldsFile()) return;
  char name[13];
  AskAboutViewed("Delete", "(Y/N):", name);
  if (AskYes()) {
    if (ViewerDelete(name)) {
      DropFile();
    } else {
      Beep();
      PromptText("DELETE ERROR: Access Denied.  Press a key", 1);
      pc::bios::ReadKey();
    }
  }
  CleanPromptRow();
}

void RenameViewed() {
  if (!ViewportHoldsFile()) return;
  char old_name[13];
  const int length = AskAboutViewed("Rename", "To:", old_name);
  char new_name[13];
  if (EditLine(new_name, 12, length + 2, 0, EditMode::kName, false) > 0) {
    if (!ViewerRename(new_name, old_name)) {
      Beep();
      PromptText("RENAME ERROR: Duplicate Name.  Press a key", 1);
      pc::bios::ReadKey();
    } else {
      const char* old_extension = Extension(old_name);
      const char* new_extension = Extension(new_name);
      // The file stays in the viewports only if its extension is unchanged: PLAN.DWG to HOUSE.DWG
      // just replaces the stored names, PLAN.DWG to PLAN.BAK drops the file.
      if (old_extension == nullptr || new_extension == nullptr ||
          std::strcmp(old_extension, new_extension) != 0) {
        DropFile();
      } else {
        for (int i = 0; i < Viewports.count; ++i) {
          Viewport& v = Viewports.list[i];
          if (std::strcmp(v.file_name, old_name) == 0)
            std::snprintf(v.file_name, sizeof v.file_name, "%s", new_name);
        }
        std::snprintf(CurrentViewport().file_name, sizeof CurrentViewport().file_name, "%s",
                      new_name);
      }
    }
  }
  CleanPromptRow();
}

void DropFile() {
  const int current = Viewports.current_index;
  char name[13];
  // Copied first, since EmptyViewport changes file_name; the kind is read before the current
  // viewport is emptied for the same reason.
  std::snprintf(name, sizeof name, "%s", CurrentViewport().file_name);
  for (int i = 0; i < Viewports.count; ++i) {
    if (i != current && std::strcmp(Viewports.list[i].file_name, name) == 0) EmptyViewport(i);
  }
  FileKind kind = CurrentViewport().file_type;
  EmptyViewport(current);
  if (kind == FileKind::kSlide)
    CloseSlide();
  else if (kind == FileKind::kDrawing)
    CloseDrawing();
  ShowStatus(0);
}

}  // namespace vexloadi
