// The card check's diagnostic report: a text file of the component
// identities, the system and the card's state, for support requests, then
// opened in Notepad.
#pragma once

#include <ctime>
#include <string>

#include "monitor/tool_sheet_host.h"
#include "platform/win32/version.h"

namespace monitor {

// The system's name by platform and version; empty when none matches.
std::string SystemName(const win32::OSVERSIONINFO& version);
// The head: the library's header block, the date line and the system line.
std::string ReportHead(const MonitorHost& host, const std::tm& now,
                       const win32::OSVERSIONINFO& version);
// What follows the head: the component lines, the state's texts and the
// closing rule.
std::string ReportBody(const ToolSheetHost& host, const std::string& diagnoseText);
// The chosen path with every ".txt.txt" made ".txt".
std::string ReportPath(std::string chosen);

// Asks for the file, writes head and body into it and opens it in the
// Windows folder's Notepad. A cancel or a file that cannot be created ends
// it silently.
void WriteDiagnosticReport(const ToolSheetHost& host, win32::HWND owner,
                           const std::string& diagnoseText);

}  // namespace monitor
