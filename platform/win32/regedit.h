// regedit's text format: a key tree written out as "REGEDIT4" text, and such
// text read back into the registry.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\x]      creates the key (and those above it)
//   "Name"="text"                        REG_SZ; \\ and \" are the escapes
//   @="text"                             the key's default value
//   "Count"=dword:0000000a               REG_DWORD
//   "Blob"=hex:01,02,03,\                REG_BINARY; a trailing \ continues
//     04,05                                the list on the next line
//   "List"=hex(7):61,00,62,00,00,00      REG_MULTI_SZ; hex(N): any type N
//   "Old"=-                              deletes the value
//   [-HKEY_LOCAL_MACHINE\Software\y]     deletes the key with its whole tree
//
// Rules:
// - Roots: HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT,
//   HKEY_USERS. Text is Windows-1252 bytes, passed through unchanged.
// - Lines end in CR LF when written and in LF or CR LF when read; blank lines
//   and lines beginning with ';' are skipped.
// - The export writes each key and then its subkeys, in enumeration order.
//   A REG_SZ that cannot stand between quotes (a line break or a zero inside)
//   and a REG_DWORD whose size is not 4 are written as hex(1): and hex(4):,
//   so that every value reads back byte for byte. A key or value name with
//   a line break cannot be written at all (ERROR_INVALID_DATA).
// - An import is one transaction: malformed text (ERROR_INVALID_DATA; a key
//   deeper than the registry allows is malformed, its deletion is not), a key
//   the user may not change (ERROR_ACCESS_DENIED) or a store error gives an
//   error naming the line, and nothing of the text is applied. Deleting a
//   key or value that does not exist is no error.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/win32/registry.h"

namespace win32 {

inline constexpr std::string_view kRegeditHeader = "REGEDIT4";

struct RegeditResult {
    LONG error = ERROR_SUCCESS;
    size_t line = 0;      // the line of the text at fault, 0 when none
    std::string message;  // for people: "line 7: bad dword value"
    bool ok() const { return error == ERROR_SUCCESS; }
};

// keyPath names the tree to write ("HKEY_LOCAL_MACHINE\Software\x", or a
// root); empty writes all four roots. ERROR_FILE_NOT_FOUND for a missing
// key, ERROR_INVALID_PARAMETER for a path that names no root.
// The text goes to out as the tree is walked, in pieces: after an error, what
// was written before it stays written (ERROR_CANTWRITE when out fails).
RegeditResult regeditExport(std::string_view keyPath, std::ostream& out);
// The whole text in one string, empty after an error: for small trees.
RegeditResult regeditExport(std::string_view keyPath, std::string& text);
RegeditResult regeditImport(std::string_view text);

}  // namespace win32
