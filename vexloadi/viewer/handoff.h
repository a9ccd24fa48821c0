// Handing a drawing to AutoCAD, and the viewer's commands on the file it
// shows: copy, delete and rename, with the viewports kept consistent.
#pragma once

namespace vexloadi {

// Writes the AutoCAD script "vexlo-a.scr" for the named file of the current
// directory and ends the program; returns only when the script cannot be
// written. From the viewer the name carries its extension.
void WriteAcadScript(const char* name, bool from_viewer);
void CopyViewed();
void DeleteViewed();
void RenameViewed();
// Takes the current viewport's file out of every viewport showing it.
void DropFile();

}  // namespace vexloadi
