#include "platform/win32/registry_store.h"

#include <pthread.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/win32/machine_env.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_kept_reads.h"

namespace win32::regstore {

namespace {

constexpr const char* kDatabaseFile = "registry.db";
constexpr int kSchemaVersion = 1;
// Long enough for any other process's transaction (they are all short),
// short enough that a wedged peer gives an error rather than a hang.
constexpr int kBusyTimeoutMs = 10'000;

// The longest chain of parents walked up from a key: far deeper than any
// tree the registry ever let anyone make, so that only a loop in a damaged
// database reaches it.
constexpr size_t kLongestChain = 1 << 20;

constexpr std::array<std::string_view, 4> kRootNames = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                        "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER NOT NULL,
    name BLOB NOT NULL,
    fold BLOB NOT NULL,
    UNIQUE(parent, fold));
CREATE TABLE IF NOT EXISTS vals(
    key INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    name BLOB NOT NULL,
    fold BLOB NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key, fold));
CREATE INDEX IF NOT EXISTS vals_order ON vals(key, seq);
CREATE INDEX IF NOT EXISTS keys_order ON keys(parent, id);
CREATE TABLE IF NOT EXISTS protected(key INTEGER PRIMARY KEY);
INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES
    (1, 0, CAST('HKEY_CLASSES_ROOT' AS BLOB), CAST('HKEY_CLASSES_ROOT' AS BLOB)),
    (2, 0, CAST('HKEY_CURRENT_USER' AS BLOB), CAST('HKEY_CURRENT_USER' AS BLOB)),
    (3, 0, CAST('HKEY_LOCAL_MACHINE' AS BLOB), CAST('HKEY_LOCAL_MACHINE' AS BLOB)),
    (4, 0, CAST('HKEY_USERS' AS BLOB), CAST('HKEY_USERS' AS BLOB));
)sql";

}  // namespace

struct Connection {
    sqlite3* db = nullptr;
    uint64_t generation = 0;
    pid_t pid = 0;
    std::unordered_map<const char*, sqlite3_stmt*> statements;
    bool sharedRead = false;  // the read scopes' transaction is open
    // What reads found, for as long as nothing has changed: this is the
    // process's one connection to the store, so its own writes all pass
    // here and drop it.
    KeptReads kept;

    void close() {
        for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
        statements.clear();
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        sharedRead = false;
        kept.clear();
    }
};

namespace {

std::mutex storeMutex;
Connection connection;
int readScopes = 0;  // ReadScope objects alive in this process
std::atomic<uint64_t> workSteps{0};

LONG mapError(int code, bool write) {
    switch (code & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return ERROR_SUCCESS;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
        case SQLITE_CONSTRAINT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:  // a table or column of ours missing: not our database
            return ERROR_BADDB;
        case SQLITE_NOMEM:
            return ERROR_OUTOFMEMORY;
        case SQLITE_CANTOPEN:
            return ERROR_CANTOPEN;
        default:
            return write ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

bool execAll(sqlite3* db, const char* sql, int& rc) {
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

// One row, one integer column.
bool queryInt(sqlite3* db, const char* sql, int64_t& out, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        out = sqlite3_column_int64(stmt, 0);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

bool integrityOk(sqlite3* db, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return false;
    bool ok = false;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        ok = text && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
        rc = ok ? SQLITE_OK : SQLITE_CORRUPT;
    }
    sqlite3_finalize(stmt);
    return ok;
}

// Subkeys in creation order, for the first subkey and every enumeration: a
// database made before this index sorted all of a key's subkeys at each
// step, so deleting a wide tree took time in the square of its width.
LONG addKeyOrder(sqlite3* db) {
    int rc = SQLITE_OK;
    int64_t present = 0;
    if (!queryInt(db,
                  "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = "
                  "'keys_order'",
                  present, rc))
        return mapError(rc, false);
    if (present) return ERROR_SUCCESS;
    if (!execAll(db, "CREATE INDEX IF NOT EXISTS keys_order ON keys(parent, id)", rc))
        return mapError(rc, true);
    return ERROR_SUCCESS;
}

// Brings the database to our schema. Two processes may race to create it,
// so the check is repeated under the write lock.
LONG prepareSchema(sqlite3* db) {
    int rc = SQLITE_OK;
    int64_t version = 0;
    if (!queryInt(db, "PRAGMA user_version", version, rc)) return mapError(rc, false);
    if (version == 0) {
        // Only an empty database is made ours; one with tables of its own
        // is somebody else's, and is not written into.
        int64_t objects = 0;
        if (!queryInt(db, "SELECT count(*) FROM sqlite_master", objects, rc))
            return mapError(rc, false);
        if (objects != 0) return ERROR_BADDB;
        if (!execAll(db, "BEGIN IMMEDIATE", rc)) return mapError(rc, true);
        bool ok = queryInt(db, "PRAGMA user_version", version, rc);
        if (ok && version == 0) {
            ok = execAll(db, kSchema, rc) && execAll(db, "PRAGMA user_version = 1", rc);
            version = kSchemaVersion;
        }
        if (ok) ok = execAll(db, "COMMIT", rc);
        if (!ok) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return mapError(rc, true);
        }
    }
    if (version != kSchemaVersion) return ERROR_BADDB;
    // A database of ours has its tables and its four roots; anything else is
    // not ours, or was damaged.
    int64_t tables = 0;
    if (!queryInt(db,
                  "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                  "name IN ('keys', 'vals', 'protected')",
                  tables, rc))
        return mapError(rc, false);
    if (tables != 3) return ERROR_BADDB;
    if (LONG rc = addKeyOrder(db)) return rc;
    int64_t roots = 0;
    if (!queryInt(db, "SELECT count(*) FROM keys WHERE id BETWEEN 1 AND 4 AND parent = 0", roots,
                  rc))
        return mapError(rc, false);
    return roots == 4 ? ERROR_SUCCESS : ERROR_BADDB;
}

// Said once per process on its error stream, as the system's own message
// that a program's failing registry calls come from.
LONG reportDamaged(const std::filesystem::path& path, const std::string& why) {
    static std::once_flag said;
    std::call_once(said, [&] {
        std::fprintf(stderr, "the registry is damaged: %s: %s\n", path.c_str(), why.c_str());
    });
    return ERROR_BADDB;
}

// This process's id, without a system call at every registry call: it
// changes only in the child of a fork.
std::atomic<pid_t> ownPid{0};

void learnOwnPid() {
    ownPid.store(getpid(), std::memory_order_relaxed);
}

pid_t processId() {
    static const bool followed = [] {
        learnOwnPid();
        pthread_atfork(nullptr, nullptr, learnOwnPid);
        return true;
    }();
    (void)followed;
    return ownPid.load(std::memory_order_relaxed);
}

LONG openConnection(Connection& c) {
    const uint64_t generation = MachineEnv::generation();
    if (c.db && c.pid != processId()) {
        // Inherited across fork: the parent still uses it, so it is left
        // alone (neither closed nor used) and this process opens its own.
        c.statements.clear();
        c.db = nullptr;
        c.sharedRead = false;
        c.kept.clear();
    }
    // The machine's folder changes only with a switch, which counts.
    if (c.db && c.generation == generation) return ERROR_SUCCESS;
    c.close();

    const auto path = MachineEnv::current().path(kDatabaseFile);
    // A database that is there but empty lost its contents: it is damaged,
    // not new. A new one is made for its owner before SQLite opens it, so
    // that its journal files take its mode.
    std::error_code ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (existed && std::filesystem::is_regular_file(path, ec) &&
        std::filesystem::file_size(path, ec) == 0 && !ec)
        return reportDamaged(path, "the database file is empty");
    if (!existed) {
        createMachineDir(path.parent_path());
        createOwnerOnlyFile(path);
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return mapError(rc, false);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Read and checked before anything is written: switching the journal
    // mode writes the header.
    LONG result = ERROR_SUCCESS;
    if (!integrityOk(db, rc)) result = mapError(rc == SQLITE_OK ? SQLITE_CORRUPT : rc, false);
    if (result == ERROR_SUCCESS &&
        !execAll(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", rc))
        result = mapError(rc, false);
    if (result == ERROR_SUCCESS) result = prepareSchema(db);
    if (result != ERROR_SUCCESS) {
        const std::string why = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        if (result == ERROR_BADDB)
            return reportDamaged(path, why == "not an error" ? "not a registry" : why);
        return result;
    }
    c.db = db;
    c.generation = generation;
    c.pid = processId();
    return ERROR_SUCCESS;
}

}  // namespace

// A cached statement, bound in order and reset when it goes out of scope.
// A failure is recorded in the transaction, after which every step is empty.
class Statement {
  public:
    Statement(Tx& tx, const char* sql) : tx_(tx), stmt_(tx.prepare(sql)) {}
    ~Statement() {
        if (stmt_) {
            workSteps +=
                static_cast<uint64_t>(sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_VM_STEP, 1));
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int64_t v) {
        if (stmt_) check(sqlite3_bind_int64(stmt_, ++arg_, v));
        return *this;
    }
    Statement& bindBytes(std::span<const BYTE> v) {
        // A zero-length blob, not NULL: the columns are NOT NULL.
        static const BYTE empty = 0;
        if (stmt_)
            check(sqlite3_bind_blob64(stmt_, ++arg_, v.empty() ? &empty : v.data(), v.size(),
                                      SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindText(std::string_view v) {
        return bindBytes({reinterpret_cast<const BYTE*>(v.data()), v.size()});
    }

    // True while there is a row.
    bool step() {
        if (!stmt_ || tx_.failed_) return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) tx_.fail(rc);
        return false;
    }
    // Runs a statement that returns no rows.
    LONG run() {
        step();
        return tx_.failed_;
    }

    int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }
    std::string text(int col) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        const int n = sqlite3_column_bytes(stmt_, col);
        return p && n > 0 ? std::string(p, static_cast<size_t>(n)) : std::string();
    }
    std::vector<BYTE> bytes(int col) {
        const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, col));
        const int n = sqlite3_column_bytes(stmt_, col);
        return p && n > 0 ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
    }

  private:
    void check(int rc) {
        if (rc != SQLITE_OK) tx_.fail(rc);
    }
    Tx& tx_;
    sqlite3_stmt* stmt_;
    int arg_ = 0;
};

LONG Tx::fail(int sqliteCode) {
    if (failed_ == ERROR_SUCCESS) failed_ = mapError(sqliteCode, write_);
    if (failed_ == ERROR_SUCCESS) failed_ = ERROR_BADDB;
    return failed_;
}

namespace {

// The connection's prepared statement for sql, prepared at its first use;
// null with rc set when it does not prepare.
sqlite3_stmt* keptStatement(Connection& c, const char* sql, int& rc) {
    rc = SQLITE_OK;
    auto it = c.statements.find(sql);
    if (it != c.statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    c.statements.emplace(sql, stmt);
    return stmt;
}

}  // namespace

sqlite3_stmt* Tx::prepare(const char* sql) {
    if (failed_) return nullptr;
    int rc = SQLITE_OK;
    sqlite3_stmt* stmt = keptStatement(conn_, sql, rc);
    if (!stmt) fail(rc);
    return stmt;
}

// ---- names ------------------------------------------------------------------

KeyId rootOf(HKEY predefined) {
    const auto v = reinterpret_cast<uintptr_t>(predefined);
    return v >= 0x80000000u && v <= 0x80000003u ? static_cast<KeyId>(v - 0x80000000u + 1) : 0;
}

HKEY rootHandle(KeyId root) {
    return reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u + (root - 1)));
}

std::string_view rootName(KeyId root) {
    return root >= 1 && root <= kLastRoot ? kRootNames[static_cast<size_t>(root - 1)]
                                          : std::string_view();
}

KeyId rootByName(std::string_view name) {
    const std::string folded = foldName(name);
    for (size_t i = 0; i < kRootNames.size(); ++i)
        if (folded == kRootNames[i]) return static_cast<KeyId>(i + 1);
    return 0;
}

bool splitFullPath(std::string_view full, KeyId& root, std::string_view& rest) {
    const size_t cut = full.find('\\');
    root = rootByName(full.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : full.substr(cut + 1);
    return root != 0;
}

namespace {

char foldChar(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    unsigned char u = c;
    if (c >= 'a' && c <= 'z') u = static_cast<unsigned char>(c - 0x20);
    // Windows-1252: à..þ but ÷, and the four letters whose capitals lie
    // in 0x80..0x9F (š œ ž ÿ).
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        u = static_cast<unsigned char>(c - 0x20);
    else if (c == 0x9A || c == 0x9C || c == 0x9E)
        u = static_cast<unsigned char>(c - 0x10);
    else if (c == 0xFF)
        u = 0x9F;
    return static_cast<char>(u);
}

// A name in the form in which names compare, on the stack when it is short:
// every lookup folds its name.
class FoldedName {
  public:
    explicit FoldedName(std::string_view name) {
        char* out = small_;
        if (name.size() > sizeof small_) {
            large_.resize(name.size());
            out = large_.data();
        }
        std::transform(name.begin(), name.end(), out, foldChar);
        view_ = {out, name.size()};
    }
    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;
    operator std::string_view() const { return view_; }

  private:
    char small_[64];
    std::string large_;
    std::string_view view_;
};

}  // namespace

std::string foldName(std::string_view name) {
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(), foldChar);
    return out;
}

// ---- keys -------------------------------------------------------------------

LONG Tx::exists(KeyId key) {
    const bool* kept = conn_.kept.exists(key);
    bool found = kept && *kept;
    if (!kept) {
        Statement s(*this, "SELECT 1 FROM keys WHERE id = ?");
        found = s.bind(key).step();
        if (failed_) return failed_;
        conn_.kept.keepExists(key, found);
    }
    return found ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG Tx::describe(KeyId key, KeyId& parent, std::string& name) {
    Statement s(*this, "SELECT parent, name FROM keys WHERE id = ?");
    if (!s.bind(key).step()) return failed_ ? failed_ : ERROR_BADKEY;
    parent = s.integer(0);
    name = s.text(1);
    return ERROR_SUCCESS;
}

LONG Tx::pathOf(KeyId key, KeyId& root, std::string& path) {
    path.clear();
    // Deeper than Windows allows (512) only in a damaged database.
    for (int depth = 0; depth < 600; ++depth) {
        if (key >= 1 && key <= kLastRoot) {
            root = key;
            return ERROR_SUCCESS;
        }
        KeyId parent = 0;
        std::string name;
        if (LONG rc = describe(key, parent, name)) return rc;
        path = path.empty() ? name : name + "\\" + path;
        key = parent;
    }
    return ERROR_BADDB;
}

LONG Tx::child(KeyId parent, std::string_view name, KeyId& out) {
    const FoldedName fold(name);
    const KeyId* kept = conn_.kept.child(parent, fold);
    KeyId id = kept ? *kept : 0;
    if (!kept) {
        Statement s(*this, "SELECT id FROM keys WHERE parent = ? AND fold = ?");
        if (s.bind(parent).bindText(fold).step()) id = s.integer(0);
        if (failed_) return failed_;
        conn_.kept.keepChild(parent, fold, id);
    }
    if (!id) return ERROR_FILE_NOT_FOUND;
    out = id;
    return ERROR_SUCCESS;
}

LONG Tx::addChild(KeyId parent, std::string_view name, KeyId& out) {
    const FoldedName fold(name);
    Statement s(*this, "INSERT INTO keys(parent, name, fold) VALUES (?, ?, ?)");
    if (LONG rc = s.bind(parent).bindText(name).bindText(fold).run()) return rc;
    conn_.kept.forgetChild(parent, fold);
    out = sqlite3_last_insert_rowid(conn_.db);
    return ERROR_SUCCESS;
}

LONG Tx::childAt(KeyId parent, DWORD index, Child& out) {
    if (const auto* kept = conn_.kept.childAt(parent, index)) {
        if (!*kept) return ERROR_NO_MORE_ITEMS;
        out = **kept;
        return ERROR_SUCCESS;
    }
    std::optional<Child> found;
    {
        Statement s(*this,
                    "SELECT id, name FROM keys WHERE parent = ? ORDER BY id LIMIT 1 OFFSET ?");
        if (s.bind(parent).bind(index).step()) found = Child{s.integer(0), s.text(1)};
    }
    if (failed_) return failed_;
    conn_.kept.keepChildAt(parent, index, found);
    if (!found) return ERROR_NO_MORE_ITEMS;
    out = std::move(*found);
    return ERROR_SUCCESS;
}

LONG Tx::children(KeyId parent, std::vector<Child>& out) {
    out.clear();
    Statement s(*this, "SELECT id, name FROM keys WHERE parent = ? ORDER BY id");
    s.bind(parent);
    while (s.step()) out.push_back({s.integer(0), s.text(1)});
    return failed_;
}

namespace {

// The names of "a\b\c" one at a time, without a list of them: every
// registry call walks a path. One trailing backslash is tolerated; an empty
// name anywhere else is a bad path.
class PathNames {
  public:
    explicit PathNames(std::string_view path) : rest_(path) {
        if (!rest_.empty() && rest_.back() == '\\') rest_.remove_suffix(1);
        done_ = rest_.empty();
    }
    // The whole path checked before any of it is used, and its length.
    LONG check(size_t& count) const {
        count = 0;
        PathNames names = *this;
        for (std::string_view name; names.next(name); ++count) {
            if (name.empty()) return ERROR_BAD_PATHNAME;
            if (name.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
        }
        return ERROR_SUCCESS;
    }
    bool next(std::string_view& name) {
        if (done_) return false;
        const size_t end = rest_.find('\\');
        name = rest_.substr(0, end);
        if (end == std::string_view::npos)
            done_ = true;
        else
            rest_.remove_prefix(end + 1);
        return true;
    }

  private:
    std::string_view rest_;
    bool done_ = false;
};

}  // namespace

LONG Tx::open(KeyId base, std::string_view path, KeyId& out) {
    PathNames names(path);
    size_t count = 0;
    if (LONG rc = names.check(count)) return rc;
    if (LONG rc = exists(base)) return rc;
    KeyId at = base;
    for (std::string_view name; names.next(name);)
        if (LONG rc = child(at, name, at)) return rc;
    out = at;
    return ERROR_SUCCESS;
}

LONG Tx::depthOf(KeyId key, size_t& depth) {
    // Bounded, so that a damaged database with a loop still ends.
    Statement s(*this,
                "WITH RECURSIVE up(id, n) AS (SELECT ?1, 0 UNION ALL SELECT k.parent, up.n + 1 "
                "FROM keys k JOIN up ON k.id = up.id WHERE k.parent <> 0 AND up.n <= ?2) "
                "SELECT max(n) FROM up");
    if (!s.bind(key).bind(static_cast<int64_t>(kMaxDepth)).step())
        return failed_ ? failed_ : ERROR_BADKEY;
    depth = static_cast<size_t>(s.integer(0));
    return ERROR_SUCCESS;
}

LONG Tx::create(KeyId base, std::string_view path, KeyId& out, bool& created) {
    created = false;
    PathNames names(path);
    size_t count = 0;
    if (LONG rc = names.check(count)) return rc;
    if (LONG rc = exists(base)) return rc;
    size_t depth = 0;
    if (base > kLastRoot)
        if (LONG rc = depthOf(base, depth)) return rc;
    if (depth + count > kMaxDepth) return ERROR_INVALID_PARAMETER;
    KeyId at = base;
    for (std::string_view name; names.next(name);) {
        LONG rc = created ? ERROR_FILE_NOT_FOUND : child(at, name, at);
        if (rc == ERROR_FILE_NOT_FOUND) {
            // Below a key made here nothing is protected and the root is the
            // same: only the first new key's parent is checked, so a deep
            // path costs in proportion to its depth.
            if (!created && (rc = mayWrite(at))) return rc;
            rc = addChild(at, name, at);
            created = true;
        }
        if (rc) return rc;
    }
    out = at;
    return ERROR_SUCCESS;
}

LONG Tx::removeKey(KeyId key) {
    if (key <= kLastRoot) return ERROR_ACCESS_DENIED;
    if (LONG rc = exists(key)) return rc;
    // Rare: everything found below and beside it goes.
    conn_.kept.clear();
    {
        Statement s(*this, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
        if (s.bind(key).step()) return ERROR_ACCESS_DENIED;
        if (failed_) return failed_;
    }
    Statement values(*this, "DELETE FROM vals WHERE key = ?");
    Statement mark(*this, "DELETE FROM protected WHERE key = ?");
    Statement row(*this, "DELETE FROM keys WHERE id = ?");
    values.bind(key).run();
    mark.bind(key).run();
    return row.bind(key).run();
}

LONG Tx::subtreeOf(KeyId key, std::vector<KeyId>& tree) {
    // Level by level through the index of subkeys: a recursive query would
    // build and free temporary tables at every call. A key seen twice (a
    // loop, only in a damaged database) is not walked again.
    tree.assign(1, key);
    std::unordered_set<KeyId> seen{key};
    for (size_t i = 0; i < tree.size(); ++i) {
        Statement s(*this, "SELECT id FROM keys WHERE parent = ?");
        s.bind(tree[i]);
        while (s.step()) {
            const KeyId id = s.integer(0);
            if (id <= kLastRoot) return ERROR_BADDB;
            if (seen.insert(id).second) tree.push_back(id);
        }
    }
    return failed_;
}

LONG Tx::removeTree(KeyId key) {
    if (key <= kLastRoot) return ERROR_ACCESS_DENIED;
    if (LONG rc = exists(key)) return rc;
    conn_.kept.clear();
    std::vector<KeyId> tree;
    if (LONG rc = subtreeOf(key, tree)) return rc;
    for (KeyId id : tree) {
        Statement values(*this, "DELETE FROM vals WHERE key = ?");
        Statement mark(*this, "DELETE FROM protected WHERE key = ?");
        Statement row(*this, "DELETE FROM keys WHERE id = ?");
        values.bind(id).run();
        mark.bind(id).run();
        row.bind(id).run();
    }
    return failed_;
}

// ---- values -----------------------------------------------------------------

LONG Tx::value(KeyId key, std::string_view name, Value& out) {
    const FoldedName fold(name);
    if (const auto* kept = conn_.kept.value(key, fold)) {
        if (!*kept) return ERROR_FILE_NOT_FOUND;
        out = **kept;
        return ERROR_SUCCESS;
    }
    std::optional<Value> found;
    {
        Statement s(*this, "SELECT name, type, data FROM vals WHERE key = ? AND fold = ?");
        if (s.bind(key).bindText(fold).step())
            found = Value{s.text(0), static_cast<DWORD>(s.integer(1)), s.bytes(2)};
    }
    if (failed_) return failed_;
    conn_.kept.keepValue(key, fold, found);
    if (!found) return ERROR_FILE_NOT_FOUND;
    out = std::move(*found);
    return ERROR_SUCCESS;
}

LONG Tx::valueAt(KeyId key, DWORD index, Value& out) {
    Statement s(*this,
                "SELECT name, type, data FROM vals WHERE key = ? ORDER BY seq LIMIT 1 OFFSET ?");
    if (!s.bind(key).bind(index).step()) return failed_ ? failed_ : ERROR_NO_MORE_ITEMS;
    out = {s.text(0), static_cast<DWORD>(s.integer(1)), s.bytes(2)};
    return ERROR_SUCCESS;
}

LONG Tx::values(KeyId key, std::vector<Value>& out) {
    out.clear();
    Statement s(*this, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY seq");
    s.bind(key);
    while (s.step()) out.push_back({s.text(0), static_cast<DWORD>(s.integer(1)), s.bytes(2)});
    return failed_;
}

LONG Tx::setValue(KeyId key, std::string_view name, DWORD type, std::span<const BYTE> data) {
    if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> text;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // Up to the first zero, then exactly one: readers count on it.
        const auto* end = std::find(data.data(), data.data() + data.size(), BYTE{0});
        text.assign(data.data(), end);
        text.push_back(0);
        data = text;
    }
    const FoldedName fold(name);
    Statement s(*this,
                "INSERT INTO vals(key, seq, name, fold, type, data) VALUES "
                "(?1, (SELECT coalesce(max(seq), 0) + 1 FROM vals WHERE key = ?1), ?2, ?3, ?4, ?5) "
                "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    conn_.kept.forgetValue(key, fold);
    return s.bind(key).bindText(name).bindText(fold).bind(type).bindBytes(data).run();
}

LONG Tx::removeValue(KeyId key, std::string_view name) {
    const FoldedName fold(name);
    Statement s(*this, "DELETE FROM vals WHERE key = ? AND fold = ?");
    conn_.kept.forgetValue(key, fold);
    if (LONG rc = s.bind(key).bindText(fold).run()) return rc;
    return sqlite3_changes(conn_.db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// ---- access -----------------------------------------------------------------

LONG Tx::accessOf(KeyId key, KeyAccess& out) {
    if (const KeyAccess* kept = conn_.kept.access(key)) {
        out = *kept;
        return ERROR_SUCCESS;
    }
    // Up to the root one key at a time, with whether it or a key above it is
    // protected: a plain lookup per level, where a recursive query would
    // build and free temporary tables at every call.
    KeyAccess access;
    KeyId at = key;
    for (size_t walked = 0; access.root == 0; ++walked) {
        // Only a loop in a damaged database walks this far.
        if (walked > kLongestChain) return ERROR_BADDB;
        Statement up(*this,
                     "SELECT parent, EXISTS(SELECT 1 FROM protected WHERE key = ?1) FROM keys "
                     "WHERE id = ?1");
        if (!up.bind(at).step()) return failed_ ? failed_ : walked ? ERROR_BADDB : ERROR_BADKEY;
        access.held = access.held || up.integer(1) != 0;
        if (at <= kLastRoot)
            access.root = at;
        else
            at = up.integer(0);
    }
    conn_.kept.keepAccess(key, access);
    out = access;
    return ERROR_SUCCESS;
}

LONG Tx::mayWrite(KeyId key, bool subtree) {
    KeyAccess access;
    if (LONG rc = accessOf(key, access)) return rc;
    if (access.root != kCurrentUser && !MachineEnv::current().settings().admin)
        return ERROR_ACCESS_DENIED;
    if (access.held) return ERROR_ACCESS_DENIED;
    if (subtree) {
        // Most registries protect nothing: then no key below needs a look.
        Statement any(*this, "SELECT EXISTS(SELECT 1 FROM protected)");
        if (!any.step()) return failed_ ? failed_ : ERROR_BADDB;
        if (!any.integer(0)) return ERROR_SUCCESS;
        std::vector<KeyId> tree;
        if (LONG rc = subtreeOf(key, tree)) return rc;
        for (KeyId id : tree) {
            Statement mark(*this, "SELECT 1 FROM protected WHERE key = ?");
            if (mark.bind(id).step()) return ERROR_ACCESS_DENIED;
        }
        return failed_;
    }
    return ERROR_SUCCESS;
}

LONG Tx::setProtected(KeyId key, bool on) {
    Statement s(*this, on ? "INSERT OR IGNORE INTO protected(key) VALUES (?)"
                          : "DELETE FROM protected WHERE key = ?");
    conn_.kept.forgetAccess();
    return s.bind(key).run();
}

// ---- transactions -----------------------------------------------------------

namespace {

// A transaction's own statements, kept prepared on the connection: every
// registry call begins and ends one, and parsing them anew each time cost
// more than most calls' own queries.
constexpr char kBegin[] = "BEGIN";
constexpr char kBeginWrite[] = "BEGIN IMMEDIATE";
constexpr char kCommit[] = "COMMIT";
constexpr char kRollback[] = "ROLLBACK";
// Moves whenever another connection, of this process or another, has
// committed since this one last read.
constexpr char kDataVersion[] = "PRAGMA data_version";

int runKept(Connection& c, const char* sql) {
    int rc = SQLITE_OK;
    sqlite3_stmt* stmt = keptStatement(c, sql, rc);
    if (!stmt) return rc;
    rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Starts the read a transaction just begun, and keeps what earlier reads
// found only if the store has not changed since.
int followStore(Connection& c) {
    int rc = SQLITE_OK;
    sqlite3_stmt* stmt = keptStatement(c, kDataVersion, rc);
    if (!stmt) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        c.kept.follow(sqlite3_column_int64(stmt, 0));
        rc = SQLITE_OK;
    }
    sqlite3_reset(stmt);
    return rc;
}

// Ends the read scopes' transaction, if one is open: what comes next sees
// the store as it is now.
void endSharedRead(Connection& c) {
    if (!c.sharedRead) return;
    c.sharedRead = false;
    if (runKept(c, kCommit) != SQLITE_OK) runKept(c, kRollback);
}

}  // namespace

LONG transact(bool write, const std::function<LONG(Tx&)>& body) {
    std::lock_guard<std::mutex> lock(storeMutex);
    if (LONG rc = openConnection(connection)) return rc;
    // A write sees the store as it is and makes its changes at once.
    if (write) endSharedRead(connection);
    const bool shared = !write && readScopes > 0;
    Tx tx(connection, write);
    tx.generation_ = connection.generation;
    if (!connection.sharedRead) {
        int rc = runKept(connection, write ? kBeginWrite : kBegin);
        if (rc == SQLITE_OK && (rc = followStore(connection)) != SQLITE_OK)
            runKept(connection, kRollback);
        if (rc != SQLITE_OK) {
            connection.kept.clear();
            return mapError(rc, write);
        }
        connection.sharedRead = shared;
    }
    const int64_t changesBefore = sqlite3_total_changes64(connection.db);
    LONG result = body(tx);
    if (tx.failed_) {
        result = tx.failed_;
        connection.kept.clear();
    }
    // The scope's end commits it; a read that failed ends it at once.
    if (shared && !tx.failed_) return result;
    connection.sharedRead = false;
    int rc = SQLITE_OK;
    bool undone = false;
    if (write && result != ERROR_SUCCESS) {
        runKept(connection, kRollback);
        undone = true;
    } else if ((rc = runKept(connection, kCommit)) != SQLITE_OK) {
        runKept(connection, kRollback);
        undone = true;
        if (result == ERROR_SUCCESS) result = mapError(rc, write);
    }
    // What the transaction read after its own changes is no longer so.
    if (undone && sqlite3_total_changes64(connection.db) != changesBefore) connection.kept.clear();
    // A damaged file may have been replaced by the time of the next call.
    if (result == ERROR_BADDB) connection.close();
    return result;
}

void enterReadScope() {
    std::lock_guard<std::mutex> lock(storeMutex);
    ++readScopes;
}

void leaveReadScope() {
    std::lock_guard<std::mutex> lock(storeMutex);
    // A connection inherited across fork is the parent's to end.
    if (--readScopes == 0 && connection.db && connection.pid == processId())
        endSharedRead(connection);
}

namespace {

LONG backup(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) return mapError(sqlite3_errcode(to), true);
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    return rc == SQLITE_DONE ? ERROR_SUCCESS : mapError(rc, true);
}

}  // namespace

LONG copyStore(std::shared_ptr<sqlite3>& copy) {
    std::lock_guard<std::mutex> lock(storeMutex);
    if (LONG rc = openConnection(connection)) return rc;
    endSharedRead(connection);
    sqlite3* memory = nullptr;
    if (sqlite3_open(":memory:", &memory) != SQLITE_OK) {
        sqlite3_close(memory);
        return ERROR_OUTOFMEMORY;
    }
    copy.reset(memory, sqlite3_close);
    return backup(connection.db, memory);
}

LONG restoreStore(sqlite3* copy) {
    std::lock_guard<std::mutex> lock(storeMutex);
    if (LONG rc = openConnection(connection)) return rc;
    endSharedRead(connection);
    // Written through this connection, which its data version does not count.
    connection.kept.clear();
    return backup(copy, connection.db);
}

uint64_t workDone() {
    return workSteps.load();
}

void closeStore() {
    std::lock_guard<std::mutex> lock(storeMutex);
    if (connection.pid == processId()) connection.close();
    connection.statements.clear();
    connection.db = nullptr;
}

}  // namespace win32::regstore
