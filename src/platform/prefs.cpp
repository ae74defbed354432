#include "platform/prefs.h"

#include "platform/installed.h"
#include "platform/log.h"
#include "platform/trace.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <variant>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// A row's value as SQLite typed it. Anything but an integer or a text (a real, a blob, a null
// written by some other tool) is kept as present but reads as the fallback.
using Value = std::variant<std::monostate, long long, std::string>;
using Rows = std::map<std::string, Value, std::less<>>;

constexpr const char* fileName = "prefs.sqlite";
// The files SQLite keeps beside the database; they belong to it and move with it.
constexpr const char* sideSuffixes[] = {"-wal", "-shm", "-journal"};
// Long enough to outlast another process's write, short enough not to freeze the game.
constexpr int busyTimeoutMs = 1000;

// An open database that passed the checks, with its two write statements.
struct Disk {
    fs::path path;
    Db db;
    Stmt upsert;
    Stmt erase;
};

// Damaged: the file's content is at fault and is moved aside. Unusable: the file may be fine
// (locked by another process, disk trouble), so it is left alone and the store lives in memory.
enum class Fault { damaged, unusable };

struct OpenError {
    Fault fault;
    std::string reason;
};

struct Opened {
    Rows rows;
    std::optional<Disk> disk; // empty when the file is read-only: rows loaded, writes not kept
};

using OpenResult = std::variant<Opened, OpenError>;

bool isLockOrMemory(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM;
}

// Reading the file: any failure but a lock means its content cannot be read.
OpenError readError(int rc, std::string reason) {
    return {isLockOrMemory(rc) ? Fault::unusable : Fault::damaged, std::move(reason)};
}

// Writing the file during set-up: only a corrupt file is the file's fault.
OpenError writeError(int rc, std::string reason) {
    const int primary = rc & 0xff;
    const bool corrupt = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    return {corrupt ? Fault::damaged : Fault::unusable, std::move(reason)};
}

std::string message(sqlite3* db, int rc) {
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text ? text : sqlite3_errstr(rc);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

struct Query {
    int rc = SQLITE_OK;
    std::vector<std::vector<std::string>> rows;

    std::string first() const {
        return rows.empty() || rows.front().empty() ? std::string() : rows.front().front();
    }
};

// Runs fixed SQL (never built from keys or values) and collects every row as texts.
Query run(sqlite3* db, const char* sql) {
    Query query;
    sqlite3_stmt* raw = nullptr;
    query.rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const Stmt stmt(raw);
    if (query.rc != SQLITE_OK)
        return query;
    while ((query.rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(raw); ++c)
            row.push_back(columnText(raw, c));
        query.rows.push_back(std::move(row));
    }
    if (query.rc == SQLITE_DONE)
        query.rc = SQLITE_OK;
    return query;
}

// Checks the content without writing to it, so a file moved aside keeps its bytes. Returns
// whether the database is still empty (a new file).
std::variant<bool, OpenError> checkContent(sqlite3* db) {
    const Query check = run(db, "PRAGMA quick_check");
    if (check.rc != SQLITE_OK)
        return readError(check.rc, message(db, check.rc));
    if (check.first() != "ok") {
        std::string first = check.rows.empty() ? "no answer" : check.first();
        // The check's report spans lines; the log wants one short line.
        std::ranges::replace(first, '\n', ' ');
        if (first.size() > 160)
            first = first.substr(0, 160) + "...";
        return OpenError{Fault::damaged, "integrity check failed: " + first};
    }

    const Query objects = run(db, "SELECT count(*) FROM sqlite_master");
    if (objects.rc != SQLITE_OK)
        return readError(objects.rc, message(db, objects.rc));
    if (objects.first() == "0")
        return true;

    const Query tables =
        run(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
    if (tables.rc != SQLITE_OK)
        return readError(tables.rc, message(db, tables.rc));
    if (tables.first() != "1")
        return OpenError{Fault::damaged, "it holds no settings table"};

    const Query columns = run(db, "SELECT name, type, pk FROM pragma_table_info('prefs')");
    if (columns.rc != SQLITE_OK)
        return readError(columns.rc, message(db, columns.rc));
    const auto& c = columns.rows;
    const bool shaped = c.size() == 2 && equalsNoCase(c[0][0], "key") &&
                        equalsNoCase(c[0][1], "TEXT") && c[0][2] == "1" &&
                        equalsNoCase(c[1][0], "value") && c[1][1].empty() && c[1][2] == "0";
    if (!shaped)
        return OpenError{Fault::damaged, "its settings table has the wrong columns"};
    return false;
}

std::variant<Rows, OpenError> loadRows(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &raw, nullptr);
    const Stmt stmt(raw);
    if (rc != SQLITE_OK)
        return readError(rc, message(db, rc));
    Rows rows;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) == SQLITE_NULL)
            continue;
        Value value;
        switch (sqlite3_column_type(raw, 1)) {
        case SQLITE_INTEGER:
            value = static_cast<long long>(sqlite3_column_int64(raw, 1));
            break;
        case SQLITE_TEXT:
            value = columnText(raw, 1);
            break;
        default:
            break;
        }
        rows.insert_or_assign(columnText(raw, 0), std::move(value));
    }
    if (rc != SQLITE_DONE)
        return readError(rc, message(db, rc));
    return rows;
}

std::variant<Stmt, OpenError> prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK)
        return readError(rc, message(db, rc));
    return stmt;
}

// How a store file is opened. Reading only is the fallback for a folder the game may not write
// to; `immutable` reads a WAL-mode file even where SQLite cannot create its shared-memory file.
enum class Access { readWrite, readOnly, immutable };

// A file URI for `path`, with the characters a URI gives meaning to escaped.
std::string immutableUri(const fs::path& path) {
    std::string uri = "file:";
    for (const char c : path.string()) {
        if (c == '?' || c == '#' || c == '%') {
            constexpr const char* hex = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            uri += {'%', hex[byte >> 4], hex[byte & 0xf]};
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

int openConnection(const fs::path& path, Access access, sqlite3** raw) {
    switch (access) {
    case Access::readWrite:
        return sqlite3_open_v2(path.c_str(), raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr);
    case Access::readOnly:
        return sqlite3_open_v2(path.c_str(), raw, SQLITE_OPEN_READONLY, nullptr);
    case Access::immutable:
        return sqlite3_open_v2(immutableUri(path).c_str(), raw,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    return SQLITE_MISUSE;
}

// An empty file (a first start killed before its first write) opens as a new store: SQLite
// discards a journal left beside an empty database.
OpenResult tryOpen(const fs::path& path, Access access = Access::readWrite) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    const bool existed = fs::exists(status);
    if (existed && !fs::is_regular_file(status))
        return OpenError{Fault::damaged, "it is not a file"};
    if (!existed && access != Access::readWrite)
        return OpenError{Fault::unusable, "there is no file to read"};

    sqlite3* raw = nullptr;
    const int openRc = openConnection(path, access, &raw);
    Db db(raw);
    if (openRc != SQLITE_OK) {
        // A file that cannot be opened is moved aside; a missing one that cannot be made is not
        // the file's fault.
        return OpenError{existed ? Fault::damaged : Fault::unusable, message(raw, openRc)};
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    // Until the checks pass, closing must not fold a journal into a file that may be moved aside.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    const auto content = checkContent(raw);
    if (const auto* error = std::get_if<OpenError>(&content))
        return *error;
    const bool fresh = std::get<bool>(content);
    const bool readOnly = access != Access::readWrite || sqlite3_db_readonly(raw, "main") == 1;

    if (!readOnly) {
        const Query wal = run(raw, "PRAGMA journal_mode = WAL");
        if (wal.rc != SQLITE_OK)
            return writeError(wal.rc, message(raw, wal.rc));
        const Query sync = run(raw, "PRAGMA synchronous = FULL");
        if (sync.rc != SQLITE_OK)
            return writeError(sync.rc, message(raw, sync.rc));
        if (fresh) {
            const Query create =
                run(raw, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value)");
            if (create.rc != SQLITE_OK)
                return writeError(create.rc, message(raw, create.rc));
        }
    } else if (fresh) {
        return OpenError{Fault::unusable, "the file is read-only and holds no settings yet"};
    }

    auto rows = loadRows(raw);
    if (const auto* error = std::get_if<OpenError>(&rows))
        return *error;
    if (readOnly)
        return Opened{std::get<Rows>(std::move(rows)), std::nullopt};
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    auto upsert = prepare(raw, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (const auto* error = std::get_if<OpenError>(&upsert))
        return *error;
    auto erase = prepare(raw, "DELETE FROM prefs");
    if (const auto* error = std::get_if<OpenError>(&erase))
        return *error;
    return Opened{std::get<Rows>(std::move(rows)),
                  Disk{path, std::move(db), std::get<Stmt>(std::move(upsert)),
                       std::get<Stmt>(std::move(erase))}};
}

std::optional<Opened> openReadOnly(const fs::path& path) {
    OpenResult result = tryOpen(path, Access::readOnly);
    // Without its -wal file a WAL-mode store has nothing SQLite must merge, so reading it as
    // immutable misses nothing.
    std::error_code ec;
    if (std::holds_alternative<OpenError>(result) &&
        !fs::exists(fs::path(path.string() + "-wal"), ec))
        result = tryOpen(path, Access::immutable);
    if (auto* opened = std::get_if<Opened>(&result))
        return std::move(*opened);
    return std::nullopt;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool anyExists(const fs::path& base) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base, ec)))
        return true;
    return std::ranges::any_of(sideSuffixes, [&](const char* suffix) {
        return fs::exists(fs::symlink_status(fs::path(base.string() + suffix), ec));
    });
}

// Picks "<file>.damaged-<date>-<time>", with a counter when that is taken.
std::optional<fs::path> damagedName(const fs::path& path) {
    const std::string base = path.string() + ".damaged-" + timestamp();
    for (int n = 1; n <= 1000; ++n) {
        const fs::path candidate =
            n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (!anyExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Moves the file and SQLite's files beside it; returns what went wrong, if anything.
std::optional<std::string> moveAside(const fs::path& path, const fs::path& target) {
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        std::error_code statusEc;
        if (fs::exists(fs::symlink_status(path, statusEc)))
            return ec.message();
    }
    for (const char* suffix : sideSuffixes) {
        const fs::path side(path.string() + suffix);
        if (!fs::exists(fs::symlink_status(side, ec)))
            continue;
        fs::rename(side, fs::path(target.string() + suffix), ec);
        // A leftover journal must not be applied to the fresh store.
        if (ec && !fs::remove(side, ec))
            return "could not move " + side.string() + ": " + ec.message();
    }
    return std::nullopt;
}

class Store final : public PrefsStore {
  public:
    Store(Rows rows, std::optional<Disk> disk) : rows_(std::move(rows)), disk_(std::move(disk)) {}

    int getInt(std::string_view key, int fallback) const override {
        const auto* value = find<long long>(key);
        return value && *value >= INT_MIN && *value <= INT_MAX ? static_cast<int>(*value)
                                                               : fallback;
    }

    std::string getString(std::string_view key, std::string_view fallback) const override {
        const auto* value = find<std::string>(key);
        return value ? *value : std::string(fallback);
    }

    bool hasKey(std::string_view key) const override { return rows_.contains(key); }

    void setInt(std::string_view key, int value) override {
        rows_.insert_or_assign(std::string(key), static_cast<long long>(value));
        persist(key, [value](sqlite3_stmt* stmt) { return sqlite3_bind_int64(stmt, 2, value); });
        trace::Event("pref").add("key", key).add("value", value).emit();
    }

    void setString(std::string_view key, std::string_view value) override {
        rows_.insert_or_assign(std::string(key), std::string(value));
        persist(key, [value](sqlite3_stmt* stmt) { return bindText(stmt, 2, value); });
        trace::Event("pref").add("key", key).add("value", value).emit();
    }

    void deleteAll() override {
        rows_.clear();
        if (disk_) {
            sqlite3_stmt* stmt = disk_->erase.get();
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE)
                logWriteFailure("the erase of all settings", rc);
            sqlite3_reset(stmt);
        }
        trace::Event("pref").add("erase", true).emit();
    }

  private:
    template <class T> const T* find(std::string_view key) const {
        const auto it = rows_.find(key);
        return it == rows_.end() ? nullptr : std::get_if<T>(&it->second);
    }

    // One UPSERT, its own transaction. A failure keeps the value in memory for this run.
    template <class BindValue> void persist(std::string_view key, const BindValue& bindValue) {
        if (!disk_)
            return;
        sqlite3_stmt* stmt = disk_->upsert.get();
        int rc = bindText(stmt, 1, key);
        if (rc == SQLITE_OK)
            rc = bindValue(stmt);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE)
            logWriteFailure("the setting \"" + std::string(key) + "\"", rc);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

    void logWriteFailure(const std::string& what, int rc) const {
        log::error("could not save " + what + " to " + disk_->path.string() + " (" +
                   message(disk_->db.get(), rc) + "); the change lasts only for this run");
    }

    Rows rows_;
    std::optional<Disk> disk_;
};

std::unique_ptr<PrefsStore> makeStore(Opened opened) {
    return std::make_unique<Store>(std::move(opened.rows), std::move(opened.disk));
}

} // namespace

std::unique_ptr<PrefsStore> PrefsStore::inMemory() {
    return std::make_unique<Store>(Rows{}, std::nullopt);
}

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& folder) {
    const std::string memoryOnly = "; settings last only for this run";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        log::error("could not create the folder " + folder.string() + " for stored settings (" +
                   ec.message() + ")" + memoryOnly);
        return inMemory();
    }
    const fs::path path = folder / fileName;

    const auto keptReadOnly = [&](Opened opened) {
        log::error("stored settings in " + path.string() +
                   " are read-only; changes will not be kept after this run");
        return makeStore(std::move(opened));
    };
    OpenResult first = tryOpen(path);
    if (auto* opened = std::get_if<Opened>(&first)) {
        if (!opened->disk)
            return keptReadOnly(std::move(*opened));
        return makeStore(std::move(*opened));
    }
    // A folder the game may not write to still holds readable progress: read what can be read.
    // A file that fails even this is left to the handling below.
    if (auto opened = openReadOnly(path))
        return keptReadOnly(std::move(*opened));
    const auto& error = std::get<OpenError>(first);
    if (error.fault == Fault::unusable) {
        log::error("could not use stored settings in " + path.string() + " (" + error.reason + ")" +
                   memoryOnly);
        return inMemory();
    }

    // The connection is closed by now (it lived inside tryOpen), so the files can move.
    const std::string damaged =
        "stored settings in " + path.string() + " were damaged (" + error.reason + ")";
    const auto target = damagedName(path);
    if (!target) {
        log::error(damaged + " and no free name was found to move them aside" + memoryOnly);
        return inMemory();
    }
    if (const auto moveError = moveAside(path, *target)) {
        log::error(damaged + " and could not be moved aside (" + *moveError + ")" + memoryOnly);
        return inMemory();
    }

    OpenResult fresh = tryOpen(path);
    if (auto* opened = std::get_if<Opened>(&fresh); opened && opened->disk) {
        log::error(damaged + "; moved them to " + target->string() + " and started with defaults");
        return makeStore(std::move(*opened));
    }
    const std::string reason = std::holds_alternative<OpenError>(fresh)
                                   ? std::get<OpenError>(fresh).reason
                                   : std::string("the new file is read-only");
    log::error(damaged + "; moved them to " + target->string() +
               ", but a fresh store could not be made (" + reason + ")" + memoryOnly);
    return inMemory();
}

namespace prefs {

void install(PrefsStore* store) {
    Installed<PrefsStore>::set(store);
}

PrefsStore& store() {
    return Installed<PrefsStore>::require("stored-settings store");
}

int getInt(std::string_view key, int fallback) {
    return store().getInt(key, fallback);
}
std::string getString(std::string_view key, std::string_view fallback) {
    return store().getString(key, fallback);
}
void setInt(std::string_view key, int value) {
    store().setInt(key, value);
}
void setString(std::string_view key, std::string_view value) {
    store().setString(key, value);
}
void deleteAll() {
    store().deleteAll();
}

} // namespace prefs
} // namespace platform
