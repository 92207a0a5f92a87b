// The global atom table: machine-wide, shared by every process of the
// machine, kept in the machine directory ("atoms.db", SQLite), so that an
// atom outlives the process that added it, as on Windows.
//
// Rules the callers may rely on:
// - String atoms are 0xC000 to 0xFFFF. Names are 1 to 255 bytes of
//   Windows-1252 text and compare case-insensitively; an atom keeps the case
//   it was first added with.
// - Each GlobalAddAtom of a name counts one reference; GlobalDeleteAtom drops
//   one, and the atom goes with its last reference. GlobalFindAtom and
//   GlobalGetAtomName change no count. A freed number may be given again.
// - Integer atoms: "#n" with n from 1 to 0xBFFF in decimal, or a name pointer
//   below 0x10000 (MAKEINTATOM), is the atom n itself; it is stored nowhere,
//   is always found, and deleting it succeeds. "#0" and n >= 0xC000 are
//   refused. "#" followed by anything but digits is a string name.
// - Errors: 87 ERROR_INVALID_PARAMETER for a bad name or buffer, 2 for a
//   name GlobalFindAtom does not find, 6 ERROR_INVALID_HANDLE for an atom
//   that does not exist, 31 when the table cannot be read or written, 8 when
//   all string atoms are taken.
// - Each call is one transaction: processes adding and deleting at once tear
//   nothing. The calls do not wait on the scheduler (they are quick; a busy
//   table is retried for up to 10 s of real time).
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace win32 {

inline constexpr ATOM MAXINTATOM = 0xC000;

inline const char* MAKEINTATOM(WORD value) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(value));
}

// The atom of the name, added or with one more reference; 0 on failure.
ATOM GlobalAddAtom(const char* name);
// The atom of the name; 0 when there is none.
ATOM GlobalFindAtom(const char* name);
// 0 on success; the atom itself on failure.
ATOM GlobalDeleteAtom(ATOM atom);
// Copies the name (an integer atom as "#n") with its terminating zero, cut
// to size - 1 bytes (last error 122 then); returns the bytes copied without
// the zero, 0 on failure.
UINT GlobalGetAtomName(ATOM atom, char* buffer, int size);

// For the machine tool: every string atom of the machine, in atom order.
struct AtomEntry {
    ATOM atom = 0;
    std::string name;
    DWORD references = 0;
};
std::vector<AtomEntry> listGlobalAtoms();
// One line of the listing, without the line end: "0xC001 2 USBFlags Set 1",
// that is the atom, its reference count and its name, with bytes below 0x20
// and the backslash written as \xNN so that every atom stays on its line.
std::string formatAtomLine(const AtomEntry& entry);

}  // namespace win32
