/*
 * Keeps named atoms as rows of a SQLite file, with the number as key and the folded name unique.
 * Calls that take a name or a number settle integer atoms first, without opening the file; for
 * string atoms they open a Table that lives as long as the call. Adding and deleting take the
 * write lock before their first read, so the row they decide on cannot change before they write.
 * Failures come back through the return value together with the last error.
 */
#include "platform/win32/atoms.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/win32/ansi_case.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/machine_env.h"

namespace win32 {

namespace {

constexpr size_t kMaxName = 255;
constexpr int kBusyMs = 10'000;

struct Name {
    ATOM integer = 0;  // non-zero: an integer atom
    std::string text;
};

// The atom a name stands for, or nothing (last error set) when it is no name.
std::optional<Name> parseName(const char* name) {
    // Tested before anything is read through the pointer, since a value this small is a number and
    // not an address.
    const auto raw = reinterpret_cast<uintptr_t>(name);
    if (raw < 0x10000) {
        if (raw == 0 || raw >= MAXINTATOM) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return std::nullopt;
        }
        return Name{static_cast<ATOM>(raw), {}};
    }
    // Looking one byte past the limit tells a name of 255 bytes from a longer one without reading
    // on to its end.
    const size_t length = strnlen(name, kMaxName + 1);
    if (length == 0 || length > kMaxName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    std::string text(name, length);
    // A lone "#" fails the size test and stays a string name.
    if (text[0] == '#' && text.size() > 1 &&
        text.find_first_not_of("0123456789", 1) == std::string::npos) {
        unsigned long value = 0;
        // Stops as soon as the value reaches the limit, so a long run of digits cannot overflow:
        // "#99999999" stops at 99999 and is refused. Leading zeros do no harm, "#007" being atom
        // 7.
        for (size_t i = 1; i < text.size() && value < MAXINTATOM; ++i)
            value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        if (value == 0 || value >= MAXINTATOM) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return std::nullopt;
        }
        return Name{static_cast<ATOM>(value), {}};
    }
    return Name{0, std::move(text)};
}

// One connection for one call, so that every process (and a machine switched
// by a test) sees the table as it is on disk.
class Table {
  public:
    // A constructor that fails leaves db_ null, which callers must check with ok() before using
    // the table.
    Table() {
        const MachineEnv& machine = MachineEnv::current();
        createMachineDir(machine.dir());
        const std::string path = machine.path("atoms.db").string();
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails, and it has to be closed
            // all the same.
            close();
            return;
        }
        // Set before the first statement, because creating the table can already meet another
        // process's lock.
        sqlite3_busy_timeout(db_, kBusyMs);
        // The unique folded column gives names differing only in case one shared row, while name
        // keeps the spelling for display. Both are blobs, so they compare byte by byte without any
        // text encoding.
        if (!exec("CREATE TABLE IF NOT EXISTS atoms (atom INTEGER PRIMARY KEY, name BLOB NOT NULL,"
                  " folded BLOB NOT NULL UNIQUE, refs INTEGER NOT NULL)"))
            close();
    }
    ~Table() { close(); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool ok() const { return db_ != nullptr; }
    bool exec(const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // IMMEDIATE takes the write lock at once. With a plain BEGIN two processes could both read the
    // same free number before either wrote.
    bool begin() { return exec("BEGIN IMMEDIATE"); }
    bool commit() { return exec("COMMIT"); }
    void rollback() { exec("ROLLBACK"); }

    // Finalises itself when it goes out of scope. It must be declared after its Table, so that it
    // is destroyed first: sqlite3_close refuses to close a connection that still has statements.
    class Statement {
      public:
        Statement(sqlite3* db, const char* sql) {
            if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
        }
        ~Statement() { sqlite3_finalize(stmt_); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        bool ok() const { return stmt_ != nullptr; }
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the folded name in
        // GlobalFindAtom may be bound.
        Statement& bind(int i, std::string_view blob) {
            sqlite3_bind_blob(stmt_, i, blob.data(), static_cast<int>(blob.size()),
                              SQLITE_TRANSIENT);
            return *this;
        }
        Statement& bind(int i, int64_t v) {
            sqlite3_bind_int64(stmt_, i, v);
            return *this;
        }
        // A statement that failed to prepare reports an error here, so callers need to test only
        // the result of the step.
        int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
        int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }
        std::string blob(int col) {
            const void* p = sqlite3_column_blob(stmt_, col);
            const int n = sqlite3_column_bytes(stmt_, col);
            return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n))
                     : std::string();
        }

      private:
        sqlite3_stmt* stmt_ = nullptr;
    };
    Statement statement(const char* sql) { return Statement(db_, sql); }

  private:
    void close() {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }
    sqlite3* db_ = nullptr;
};

// The lowest string atom not in use, or 0 when all are taken.
ATOM freeAtom(Table& table) {
    // Walks the used numbers upwards until a gap shows. With 0xC000, 0xC001 and 0xC003 taken, next
    // reaches 0xC002, sees the larger 0xC003 and stops. The caller must hold the write
    // transaction, or the number could be taken before it is inserted.
    auto s = table.statement("SELECT atom FROM atoms ORDER BY atom");
    int64_t next = MAXINTATOM;
    while (s.step() == SQLITE_ROW) {
        const int64_t used = s.integer(0);
        if (used > next) break;
        if (used == next) ++next;
    }
    // With the whole range in use, next ends at 0x10000, which no ATOM can hold.
    return next <= 0xFFFF ? static_cast<ATOM>(next) : 0;
}

ATOM addString(const std::string& text) {
    Table table;
    if (!table.ok() || !table.begin()) {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    const std::string folded = upperAnsi(text);
    ATOM atom = 0;
    bool written = false;
    {
        // The statements of this block are finalised at its end, before the commit.
        auto find = table.statement("SELECT atom FROM atoms WHERE folded = ?");
        find.bind(1, folded);
        if (find.step() == SQLITE_ROW) {
            atom = static_cast<ATOM>(find.integer(0));
            // A known name keeps its number and first spelling; only the count moves.
            auto up = table.statement("UPDATE atoms SET refs = refs + 1 WHERE atom = ?");
            written = up.bind(1, atom).step() == SQLITE_DONE;
        } else if ((atom = freeAtom(table)) != 0) {
            auto insert =
                table.statement("INSERT INTO atoms (atom, name, folded, refs) VALUES (?, ?, ?, 1)");
            written = insert.bind(1, atom).bind(2, text).bind(3, folded).step() == SQLITE_DONE;
        } else {
            table.rollback();
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
    }
    // A failed commit can leave the transaction open, so it is rolled back just like a failed
    // write.
    if (!written || !table.commit()) {
        table.rollback();
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    return atom;
}

}  // namespace

ATOM GlobalAddAtom(const char* name) {
    const auto parsed = parseName(name);
    if (!parsed) return 0;
    if (parsed->integer) return parsed->integer;
    return addString(parsed->text);
}

ATOM GlobalFindAtom(const char* name) {
    const auto parsed = parseName(name);
    if (!parsed) return 0;
    if (parsed->integer) return parsed->integer;
    Table table;
    if (!table.ok()) {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    // One SELECT sees a consistent table by itself, so no transaction is begun.
    auto find = table.statement("SELECT atom FROM atoms WHERE folded = ?");
    find.bind(1, upperAnsi(parsed->text));
    if (find.step() != SQLITE_ROW) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return static_cast<ATOM>(find.integer(0));
}

ATOM GlobalDeleteAtom(ATOM atom) {
    if (atom < MAXINTATOM) return 0;
    Table table;
    if (!table.ok() || !table.begin()) {
        SetLastError(ERROR_GEN_FAILURE);
        return atom;
    }
    int64_t refs = 0;
    {
        auto find = table.statement("SELECT refs FROM atoms WHERE atom = ?");
        if (find.bind(1, atom).step() != SQLITE_ROW) {
            table.rollback();
            SetLastError(ERROR_INVALID_HANDLE);
            return atom;
        }
        // Read under the write lock, so the choice between counting down and deleting still holds
        // when the change is made.
        refs = find.integer(0);
    }
    bool written;
    {
        // A count of 2 becomes 1 and the row stays; at 1 the row is deleted, and freeAtom can find
        // its number again.
        auto change = table.statement(refs > 1 ? "UPDATE atoms SET refs = refs - 1 WHERE atom = ?"
                                               : "DELETE FROM atoms WHERE atom = ?");
        written = change.bind(1, atom).step() == SQLITE_DONE;
    }
    if (!written || !table.commit()) {
        table.rollback();
        SetLastError(ERROR_GEN_FAILURE);
        return atom;
    }
    return 0;
}

UINT GlobalGetAtomName(ATOM atom, char* buffer, int size) {
    if (!buffer || size <= 0 || atom == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name;
    if (atom < MAXINTATOM) {
        name = "#" + std::to_string(atom);
    } else {
        Table table;
        if (!table.ok()) {
            SetLastError(ERROR_GEN_FAILURE);
            return 0;
        }
        auto find = table.statement("SELECT name FROM atoms WHERE atom = ?");
        if (find.bind(1, atom).step() != SQLITE_ROW) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        name = find.blob(0);
    }
    // One byte is kept for the zero. With size 5, "Printer" is cut to "Prin" and 4 is returned;
    // with size 1 only the zero is written and the result is 0.
    const size_t room = static_cast<size_t>(size) - 1;
    const size_t n = name.size() < room ? name.size() : room;
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    if (n < name.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<UINT>(n);
}

std::vector<AtomEntry> listGlobalAtoms() {
    std::vector<AtomEntry> out;
    Table table;
    if (!table.ok()) return out;
    auto all = table.statement("SELECT atom, name, refs FROM atoms ORDER BY atom");
    while (all.step() == SQLITE_ROW)
        out.push_back(
            {static_cast<ATOM>(all.integer(0)), all.blob(1), static_cast<DWORD>(all.integer(2))});
    return out;
}

std::string formatAtomLine(const AtomEntry& entry) {
    // The longest head, "0xFFFF 4294967295 ", takes 18 characters and the zero.
    char head[32];
    std::snprintf(head, sizeof head, "0x%04X %u ", entry.atom, entry.references);
    std::string line = head;
    for (const char c : entry.name) {
        // Unsigned, so that accented letters above 0x7F are not taken for control bytes. A tab
        // becomes \x09 and a backslash \x5C.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || c == '\\') {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", b);
            line += esc;
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace win32
