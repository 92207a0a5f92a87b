// A trace of what the programs show, for scripts and demos: with
// TARNET_UI_TRACE set to a file (appended to) or "-" (standard output), one
// line per tray icon added, changed (its picture or its tip) or deleted and
// per message box.
//
// Rules the callers may rely on:
// - Lines are UTF-8, the program's 1252 texts converted, line breaks inside
//   a text written as "\n"; each line is flushed when written.
// - Tray lines: "tray add|modify|delete owner=<hex> id=<n> icon=<module>:<id>
//   tip=<text>", the module the icon was loaded from by its file name
//   ("system" for the system's icons, "-" when unknown).
//   Message boxes: "msgbox style=<hex> caption=<text> text=<text>".
// - Without the variable nothing is written; a file that cannot be opened
//   is skipped silently.
#pragma once

#include <string>

#include "platform/ui/types.h"

namespace ui {

inline constexpr const char* kTraceVariable = "TARNET_UI_TRACE";

void traceTray(const char* what, win32::HWND owner, win32::UINT id, win32::HICON icon,
               const std::string& tip);
void traceMessageBox(win32::UINT style, const std::string& caption, const std::string& text);

}  // namespace ui
