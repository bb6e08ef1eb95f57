/*
 * Keeps a key-value store in a SQLite file, answering reads on the calling thread and committing
 * writes on one background thread. A write joins m_pending as a numbered group; WriterLoop applies
 * the whole queue in one transaction over its own connection and then drops those groups. Until
 * then Read and All lay the queued groups over what the reader connection finds, so a caller sees
 * its own writes at once. m_mutex guards the queue, the counters and the reader's statements, and
 * m_changed signals both new work and finished attempts. When the file cannot be used,
 * FallBackToMemory turns the reader into an in-memory database, no writer thread runs, and writes
 * are applied inside the call.
 */
#include "platform/core/Settings.h"

#include "platform/core/Console.h"

#include <sqlite3.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

namespace sky {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The value column has no declared type, so SQLite keeps each value in the type it was bound with
// and Column can tell integers, floats and text apart. Check compares the column names, their
// order and the primary key, so a change here needs the same change there.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// An unset variable and an empty one look the same to callers.
std::string EnvValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Errno() { return std::strerror(errno); }

}  // namespace

// One connection with its prepared statements. Statements are reset after use, so each read
// is its own transaction and sees other processes' commits.
struct Settings::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* all = nullptr;
    // Set by Open when the file was read and is certainly not a settings database.
    bool invalid = false;

    ~Db() { Close(); }
    // Statements are finalized before the connection is closed, and finalizing a null one does
    // nothing. Everything is nulled afterwards, so Open can call this on a fresh object and the
    // destructor can call it again.
    void Close() {
        for (sqlite3_stmt* s : {get, put, del, all}) sqlite3_finalize(s);
        get = put = del = all = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    // SQLite leaves the handle null after a failed open only when it could not allocate one, hence
    // the fixed text.
    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
    // The mask cuts an extended result code down to its primary code: 517, a kind of busy, becomes
    // 5, which is SQLITE_BUSY.
    int Code() const { return db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM; }
    // A file another process holds locked past the busy timeout is busy, not corrupt.
    bool Busy() const { return Code() == SQLITE_BUSY || Code() == SQLITE_LOCKED; }
    bool Exec(const char* sql, std::string& error) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
        error = msg ? msg : Error();
        sqlite3_free(msg);
        return false;
    }
    // Opens and checks the file; "" on success, otherwise why it cannot be used.
    std::string Open(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, int busyMs = 2000) {
        Close();
        invalid = false;
        // The URI flag is what lets FallBackToMemory pass a "file:...?immutable=1" name. After a
        // failed open the handle usually exists and carries the message; the next Close frees it.
        if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) return "cannot open: " + Error();
        sqlite3_busy_timeout(db, busyMs);
        std::string error;
        if (std::string why = Check(); !why.empty()) return why;
        if (!(flags & SQLITE_OPEN_READONLY)) {
            // WAL: our writer thread's commits never block reads on the main thread. A file
            // system without shared memory keeps the rollback journal, which works too.
            Exec("PRAGMA journal_mode=WAL", error);
            // FULL: a commit is on the disk before the writer goes on.
            if (!Exec("PRAGMA synchronous=FULL", error)) return error;
            if (!Exec(kSchema, error)) return "cannot create the settings table: " + error;
        }
        const char* sql[] = {"SELECT value FROM settings WHERE key = ?1",
                             "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                             "DELETE FROM settings WHERE key = ?1", "SELECT key, value FROM settings ORDER BY key"};
        // Runs parallel to sql: entry i of one is prepared into entry i of the other, so both
        // arrays and the loop bound must change together.
        sqlite3_stmt** out[] = {&get, &put, &del, &all};
        for (int i = 0; i < 4; ++i)
            if (sqlite3_prepare_v3(db, sql[i], -1, SQLITE_PREPARE_PERSISTENT, out[i], nullptr) != SQLITE_OK) {
                // A read-only file that was never written holds no table yet: nothing to read.
                if (flags & SQLITE_OPEN_READONLY) return {};
                return "cannot prepare statements: " + Error();
            }
        return {};
    }
    // Integrity and shape: an empty file, or one table "settings" with the columns key, value.
    std::string Check() {
        // Two ways to fail. This one is for content that was read and is wrong, so the file is
        // marked invalid; the other marks it only when SQLite itself reports corruption or a
        // foreign format. The difference matters because OpenFile moves an invalid file aside,
        // while a locked or temporarily unreadable one must stay where it is.
        auto proven = [this](std::string why) {
            invalid = true;
            return why;
        };
        auto failed = [this] {
            if (Code() == SQLITE_NOTADB || Code() == SQLITE_CORRUPT) invalid = true;
            return Error();
        };
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) != SQLITE_OK) return failed();
        // quick_check yields a single row "ok" or one row per problem; of several problems the
        // last is kept for the message.
        std::string result;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            if (t && std::string(reinterpret_cast<const char*>(t)) != "ok") result = reinterpret_cast<const char*>(t);
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return failed();
        if (!result.empty()) return proven("integrity check failed: " + result);

        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &s, nullptr) != SQLITE_OK)
            return failed();
        bool hasSettings = false, hasOther = false;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            (name == "settings" ? hasSettings : hasOther) = true;
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return failed();
        if (hasOther) return proven("it holds tables other than the settings table");
        // No table at all is accepted: it is a new or empty file, and Open creates the table next.
        if (!hasSettings) return {};

        if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid", -1, &s, nullptr) != SQLITE_OK)
            return failed();
        // Builds a signature of the layout, with '*' after a primary key column. The expected
        // table gives "key*," and then "value,", so "key*,value,"; a missing key, an extra column
        // or another order gives a different string.
        std::string columns;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            columns += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            columns += sqlite3_column_int(s, 1) ? "*," : ",";
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return failed();
        if (columns != "key*,value,") return proven("the settings table has an unexpected layout");
        return {};
    }
    // A NULL or a blob gives nullopt, so such a row reads as if the key were missing. Text is
    // taken by byte length, which keeps any zero bytes inside it.
    static std::optional<Value> Column(sqlite3_stmt* s, int col) {
        switch (sqlite3_column_type(s, col)) {
            case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(s, col));
            case SQLITE_FLOAT: return sqlite3_column_double(s, col);
            case SQLITE_TEXT:
                return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                                   static_cast<size_t>(sqlite3_column_bytes(s, col)));
            default: return std::nullopt;
        }
    }
    // Every row; false (with `error`) when the file could not be read.
    bool ReadAll(std::map<std::string, Value>& out, std::string& error) {
        // The statement is null after a read-only open of a file without the table; that counts as
        // an empty store, not as a failure.
        if (!all) return true;
        int rc;
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(all, 0)));
            if (auto v = Column(all, 1)) out[key] = std::move(*v);
        }
        // Reset on failure as well as success: a statement left in mid-step would hold its read
        // transaction open and pin an old view of the file.
        sqlite3_reset(all);
        if (rc != SQLITE_DONE) {
            error = Error();
            return false;
        }
        return true;
    }
    // Returns the step's result, so success is SQLITE_DONE and not SQLITE_OK. SQLITE_TRANSIENT
    // makes SQLite copy the bytes, because the view need not outlive the call, and the bindings
    // are cleared so the statement does not hold on to the last value.
    int Put(std::string_view key, const Value& v) {
        sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int64_t>(&v)) sqlite3_bind_int64(put, 2, *i);
        else if (auto* d = std::get_if<double>(&v)) sqlite3_bind_double(put, 2, *d);
        else {
            const std::string& t = std::get<std::string>(v);
            sqlite3_bind_text(put, 2, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        int rc = sqlite3_step(put);
        sqlite3_reset(put);
        sqlite3_clear_bindings(put);
        return rc;
    }
    int Delete(std::string_view key) {
        sqlite3_bind_text(del, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(del);
        sqlite3_reset(del);
        sqlite3_clear_bindings(del);
        return rc;
    }
};

Settings::Settings(const std::string& path) : m_path(path), m_console(&GetConsole()), m_reader(std::make_unique<Db>()) {
    // A store asked for in memory is a normal case, so it records no problem and starts no thread.
    // Commit relies on that to tell it from a file store that fell back.
    if (path == ":memory:") {
        if (std::string why = m_reader->Open(path); !why.empty()) m_console->Error("Settings: cannot create in-memory settings: " + why);
        return;
    }
    OpenFile();
    if (!m_persistent) return;
    // Opened without the create flag, because OpenFile has already made the file and its table
    // through the reader.
    m_writer = std::make_unique<Db>();
    // Short busy waits: the writer retries with its own back-off and must notice a stop.
    if (std::string why = m_writer->Open(path, SQLITE_OPEN_READWRITE, 50); !why.empty()) {
        m_writer.reset();
        FallBackToMemory("cannot open '" + path + "' for writing (" + why + ")", true);
        return;
    }
    // Started last, since the loop uses m_writer and the open file from its first pass.
    m_thread = std::thread([this] { WriterLoop(); });
}

// Ends either with m_persistent set and the reader open on the file, or in FallBackToMemory. The
// flag given there says whether the stored values are worth copying: true for a file that can be
// read but not written, false where there is nothing to read or reading already failed.
void Settings::OpenFile() {
    const std::string& path = m_path;
    fs::path file(path);
    fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    struct stat st {};
    bool exists = false;
    if (stat(path.c_str(), &st) == 0) {
        exists = true;
        if (S_ISDIR(st.st_mode)) return FallBackToMemory("'" + path + "' is a folder, not a settings file", false);
        if (!S_ISREG(st.st_mode)) return FallBackToMemory("'" + path + "' is not a regular file", false);
        if (access(path.c_str(), R_OK) != 0) return FallBackToMemory("cannot read '" + path + "': " + Errno(), false);
        if (access(path.c_str(), W_OK) != 0) return FallBackToMemory("cannot write '" + path + "': " + Errno(), true);
    } else if (errno == ENOENT || errno == ENOTDIR) {
        // A missing file is not an error: its folders are created here and Open creates the file
        // itself.
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(dir, ec);
        if (ec) return FallBackToMemory("cannot create the folder '" + dir.string() + "': " + ec.message(), false);
    } else {
        return FallBackToMemory("cannot open '" + path + "': " + Errno(), false);
    }
    // The journal (or WAL) lives beside the file: without write access to the folder every
    // commit would fail.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return FallBackToMemory("cannot write in the folder '" + dir.string() + "': " + Errno(), exists);

    std::string why = m_reader->Open(path);
    if (why.empty()) {
        m_persistent = true;
        return;
    }
    // Only a file proven invalid goes on to be moved aside. One that is locked, or fails for
    // another reason, may hold good settings and is left in place.
    if (m_reader->Busy()) return FallBackToMemory("'" + path + "' stays locked by another process (" + why + ")", false);
    if (!m_reader->invalid) return FallBackToMemory("cannot open '" + path + "' (" + why + ")", false);

    // The connection must be gone before the rename, or it would keep working on the moved file
    // and its side files.
    m_reader->Close();
    // Never overwrite a file we cannot read: keep it for inspection under a new name.
    std::error_code ec;
    // Looks for a free name: at time 1000 "s.db" becomes "s.db.corrupt-1000", and if that is taken
    // "s.db.corrupt-1000-1", then "-2". An error while probing ends the loop, and the rename then
    // decides.
    std::string aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec)
        return FallBackToMemory("'" + path + "' is not a readable settings database (" + why + ") and cannot be moved aside (" +
                                    ec.message() + ")",
                                false);
    // A hot journal belongs to the old file; applied to the new one it would corrupt it.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, aside + suffix, ignored);
    }
    m_movedAside = aside;
    m_console->Error("Settings: '" + path + "' is not a readable settings database (" + why + "); moved it to '" + aside +
                     "' and started with empty settings");
    if (std::string again = m_reader->Open(path); !again.empty())
        return FallBackToMemory("cannot create '" + path + "' (" + again + ")", false);
    m_persistent = true;
}

// Reads what it can from the file first and only then reopens the reader on ":memory:", which
// closes its connection to the file. m_problem stays set for the run, which makes Commit refuse
// while plain setters still work in memory.
void Settings::FallBackToMemory(const std::string& problem, bool copyFile) {
    m_persistent = false;
    m_problem = problem;
    std::map<std::string, Value> values;
    if (copyFile) {
        // The player's progress is still shown, even though it cannot be saved this run.
        Db file;
        std::string error;
        // Without a write-ahead log the file alone holds everything, and an immutable open
        // creates nothing beside it; with one, its last commits are read too.
        std::error_code ec;
        bool hasLog = fs::exists(m_path + "-wal", ec);
        bool read = hasLog && file.Open(m_path, SQLITE_OPEN_READONLY, 200).empty() && file.ReadAll(values, error);
        if (!read) {
            // The first attempt may have delivered some rows before it failed; they must not mix
            // with those of the second.
            values.clear();
            std::string uri = "file:";
            for (char ch : m_path) {
                // These characters have a meaning in a URI: '?' starts the parameters, '#' the
                // fragment and '%' an escape. '?' is 0x3F, so its high half gives '3' and its low
                // half 'F', and "a?b" becomes "a%3Fb".
                if (ch == '?' || ch == '#' || ch == '%') {
                    const char* hex = "0123456789ABCDEF";
                    uri += '%';
                    uri += hex[(ch >> 4) & 0xf];
                    uri += hex[ch & 0xf];
                } else {
                    uri += ch;
                }
            }
            read = file.Open(uri + "?immutable=1", SQLITE_OPEN_READONLY, 0).empty() && file.ReadAll(values, error);
        }
        if (!read) values.clear();
    }
    if (std::string why = m_reader->Open(":memory:"); !why.empty()) m_console->Error("Settings: cannot create in-memory settings: " + why);
    for (const auto& [k, v] : values) m_reader->Put(k, v);
    m_console->Error("Settings: " + problem + "; the file is left as it is, and settings are kept in memory for this run only" +
                     (values.empty() ? "" : " (starting from its " + std::to_string(values.size()) + " stored values)") +
                     ": progress will not be saved");
}

Settings::~Settings() {
    if (m_thread.joinable()) {
        // Flush takes m_mutex itself, so it runs before the lock below. Whatever is still queued
        // after three seconds is counted and reported, because WriterLoop leaves as soon as it
        // sees m_stop, even with groups waiting.
        if (std::string why = Flush(std::chrono::seconds(3)); !why.empty()) {
            std::lock_guard lock(m_mutex);
            size_t lost = 0;
            for (const Group& g : m_pending) lost += g.ops.size();
            m_console->Error("Settings: " + std::to_string(lost) + " writes could not be saved to '" + m_path + "': " + why);
        }
        {
            // Set under the lock so that the writer cannot check m_stop, miss the change and then
            // go to sleep past the notification.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
}

// The first source that yields a path wins: the program's own variable, the XDG data folder, HOME,
// the password database, and finally the current folder. With HOME=/home/u the result is
// /home/u/.local/share/skyline/settings.db.
std::string Settings::DefaultPath() {
    if (std::string p = EnvValue("SKYLINE_SETTINGS"); !p.empty()) return p;
    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
    // (append, not operator+: GCC 12 warns falsely about the latter at -O2, bug 105329)
    if (std::string xdg = EnvValue("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') return xdg.append("/skyline/settings.db");
    std::string home = EnvValue("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return (fs::path(home.empty() ? std::string(".") : home) / ".local/share/skyline/settings.db").string();
}

// Writing ---------------------------------------------------------------------------------------

std::string Settings::Apply(Db& db, const std::vector<Op>& ops, bool& busy) {
    // Applies the operations as one transaction: all of them or none. An empty result means
    // committed; otherwise busy tells a lock held elsewhere from a real failure.
    busy = false;
    std::string error;
    auto fail = [&](std::string what) {
        // Read before the rollback, which would replace the connection's last error code. Some
        // errors make SQLite roll back by itself, so the autocommit state is asked first.
        busy = db.Busy();
        if (!sqlite3_get_autocommit(db.db)) {
            std::string ignored;
            db.Exec("ROLLBACK", ignored);
        }
        return what;
    };
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here and not
    // halfway through the operations.
    if (!db.Exec("BEGIN IMMEDIATE", error)) return fail(error);
    for (const Op& op : ops) {
        int rc = SQLITE_DONE;
        switch (op.kind) {
            case Op::Put: rc = db.Put(op.key, op.value); break;
            case Op::Delete: rc = db.Delete(op.key); break;
            case Op::Clear:
                if (!db.Exec("DELETE FROM settings", error)) return fail(error);
                break;
        }
        if (rc != SQLITE_DONE) return fail("cannot store '" + op.key + "': " + db.Error());
    }
    if (!db.Exec("COMMIT", error)) return fail(error);
    return {};
}

// The number is drawn and the group appended under one lock, here and in Commit, so numbers rise
// from the front of m_pending to its back. The writer depends on this when it takes the last
// group's number as covering all those before it.
void Settings::Enqueue(std::vector<Op> ops) {
    std::unique_lock lock(m_mutex);
    uint64_t seq = m_nextSeq++;
    if (!m_persistent) {
        // In memory the write is as stored as it will ever be, at once.
        bool busy = false;
        if (std::string why = Apply(*m_reader, ops, busy); !why.empty()) m_console->Error("Settings: " + why);
        m_committed = seq;
        return;
    }
    m_pending.push_back(Group{seq, std::move(ops)});
    lock.unlock();
    m_changed.notify_all();
}

// The writes of `groups` in order, keeping only the last write of each key (and nothing before
// the last DeleteAll): the same end state in one transaction, however long the queue grew
// while the file was locked.
std::vector<Settings::Op> Settings::Coalesced(const std::deque<Group>& groups) {
    std::vector<Op> ops;
    size_t total = 0;
    for (const Group& g : groups) total += g.ops.size();
    // A short queue is copied as it is; sorting out repeats pays only for a long one.
    if (total <= 64) {
        for (const Group& g : groups) ops.insert(ops.end(), g.ops.begin(), g.ops.end());
        return ops;
    }
    // The keys are views into the groups' own strings, so the queue must not change during this
    // call; WriterLoop holds the lock for it.
    std::map<std::string_view, size_t> last;
    std::vector<const Op*> all;
    all.reserve(total);
    for (const Group& g : groups)
        for (const Op& op : g.ops) all.push_back(&op);
    // In a long queue containing A=1, Clear, B=2, A=3, B=4, from points at Clear, the last writes
    // are A=3 and B=4, and the result is Clear, A=3, B=4. A Delete counts as a write of its key
    // and is kept, since the file may still hold the row.
    size_t from = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->kind == Op::Clear) from = i;
    for (size_t i = from; i < all.size(); ++i)
        if (all[i]->kind != Op::Clear) last[all[i]->key] = i;
    for (size_t i = from; i < all.size(); ++i)
        if (all[i]->kind == Op::Clear || last[all[i]->key] == i) ops.push_back(*all[i]);
    return ops;
}

void Settings::WriterLoop() {
    std::unique_lock lock(m_mutex);
    auto retryAt = Clock::now();
    auto backoff = std::chrono::milliseconds(10);
    for (;;) {
        // An empty queue sleeps until notified; a queue in back-off sleeps until retryAt. New
        // writes wake the loop but do not shorten the back-off; only m_urgent, set by Commit and
        // Flush, does.
        while (!m_stop && (m_pending.empty() || (!m_urgent && Clock::now() < retryAt))) {
            if (m_pending.empty()) m_changed.wait(lock);
            else m_changed.wait_until(lock, retryAt);
        }
        if (m_stop) return;
        // Cleared before the attempt, so one request buys one early try and a file that stays
        // locked is not hammered.
        m_urgent = false;
        // Everything queued goes in one transaction: groups are never split, and the file
        // always holds the result of some prefix of the writes in order.
        std::vector<Op> ops = Coalesced(m_pending);
        // Marks the front groups this attempt covers. While the lock is released others may append
        // behind them, and Commit does not withdraw a marked group, so erasing this many from the
        // front later removes exactly what was written.
        m_inFlight = m_pending.size();
        uint64_t last = m_pending.back().seq;
        m_lastAttemptSeq = last;
        // Released for the disk work so readers and setters are not held up. The groups stay in
        // m_pending meanwhile, so Read finds their values whether or not the commit has landed.
        lock.unlock();
        bool busy = false;
        std::string error = Apply(*m_writer, ops, busy);
        lock.lock();
        if (error.empty()) {
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_inFlight));
            m_committed = last;
            backoff = std::chrono::milliseconds(10);
            if (!m_problem.empty()) {
                m_problem.clear();
                m_console->Log("Settings: saving to '" + m_path + "' works again");
            }
        } else {
            ++m_failedAttempt;
            m_lastError = error;
            m_lastBusy = busy;
            if (busy) {
                // Another process is writing: try again soon, in order, dropping nothing.
                retryAt = Clock::now() + backoff;
                // Successive waits are 10, 20, 40, 80, 160, 320 and then 500 ms; a successful
                // write sets the next one back to 10.
                backoff = std::min(backoff * 2, std::chrono::milliseconds(500));
            } else {
                // Logged only when the text changes, so a full disk retried every second gives one
                // line and not a stream.
                if (m_problem != error)
                    m_console->Error("Settings: cannot save to '" + m_path + "': " + error +
                                     "; progress is kept in memory and saving is retried");
                m_problem = error;
                retryAt = Clock::now() + std::chrono::seconds(1);
            }
        }
        // Zeroed before the notification, because Commit waits for its group to leave the attempt
        // before it judges the outcome.
        m_inFlight = 0;
        m_changed.notify_all();
    }
}

void Settings::SetInt(std::string_view key, int64_t value) { Enqueue({Op{Op::Put, std::string(key), value}}); }
void Settings::SetFloat(std::string_view key, double value) { Enqueue({Op{Op::Put, std::string(key), value}}); }
void Settings::SetString(std::string_view key, std::string_view value) {
    Enqueue({Op{Op::Put, std::string(key), std::string(value)}});
}
// The zero only fills the value slot; Delete and Clear do not use it.
void Settings::DeleteKey(std::string_view key) { Enqueue({Op{Op::Delete, std::string(key), int64_t{0}}}); }
void Settings::DeleteAll() { Enqueue({Op{Op::Clear, {}, int64_t{0}}}); }

// All pairs form one group and so land in the file together or not at all.
void Settings::SetMany(Writes values) {
    std::vector<Op> ops;
    ops.reserve(values.size());
    for (auto& [k, v] : values) ops.push_back(Op{Op::Put, std::move(k), std::move(v)});
    Enqueue(std::move(ops));
}

// Waits until the values are in the file and returns "" only then. On failure the group is
// withdrawn, so the caller can treat the values as not stored.
std::string Settings::Commit(Writes values, std::chrono::milliseconds timeout) {
    std::vector<Op> ops;
    ops.reserve(values.size());
    for (auto& [k, v] : values) ops.push_back(Op{Op::Put, std::move(k), std::move(v)});
    std::unique_lock lock(m_mutex);
    if (!m_persistent) {
        if (!m_problem.empty()) return "progress is not being saved: " + m_problem;
        bool busy = false;
        std::string why = Apply(*m_reader, ops, busy);
        if (why.empty()) m_committed = m_nextSeq++;
        return why;
    }
    const uint64_t seq = m_nextSeq++;
    m_pending.push_back(Group{seq, std::move(ops)});
    m_urgent = true;
    m_changed.notify_all();
    const auto deadline = Clock::now() + timeout;
    const uint64_t attempts = m_failedAttempt;
    // A failure counts only if it came after this call began, was not a mere lock, and the latest
    // attempt reached this group. If group 8 is queued while an attempt up to 7 runs, that
    // attempt's failure leaves m_lastAttemptSeq at 7 and the wait goes on.
    auto hardFailure = [&] { return m_failedAttempt > attempts && !m_lastBusy && m_lastAttemptSeq >= seq; };
    m_changed.wait_until(lock, deadline, [&] { return m_committed >= seq || hardFailure(); });
    // True while the writer is working on this group. Withdrawing it then would upset the writer's
    // count of groups to erase and could report failure for values that do land, so the call may
    // outlast its timeout by the rest of that attempt.
    auto inFlight = [&] {
        for (size_t i = 0; i < m_inFlight && i < m_pending.size(); ++i)
            if (m_pending[i].seq == seq) return true;
        return false;
    };
    // An attempt holding the group is running: its outcome decides.
    m_changed.wait(lock, [&] { return !inFlight(); });
    if (m_committed >= seq) return {};
    // Without this the writer would retry later and store values the caller was told had failed;
    // Read would also go on showing them.
    std::erase_if(m_pending, [seq](const Group& g) { return g.seq == seq; });
    std::string why = m_lastError.empty() ? "timed out" : m_lastError;
    return m_lastBusy ? "the settings file stays locked by another process (" + why + ")" : why;
}

std::string Settings::Flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (!m_persistent) return {};
    // The newest queued group, not the newest number: a failed Commit's number never lands.
    if (m_pending.empty()) return {};
    // Groups queued after this point are not waited for. Unlike Commit, a failed or timed-out
    // Flush withdraws nothing, and the writer keeps retrying.
    const uint64_t target = m_pending.back().seq;
    m_urgent = true;
    m_changed.notify_all();
    const uint64_t attempts = m_failedAttempt;
    if (m_changed.wait_until(lock, Clock::now() + timeout, [&] {
            return m_committed >= target || (m_failedAttempt > attempts && !m_lastBusy && m_lastAttemptSeq >= target);
        }) &&
        m_committed >= target)
        return {};
    std::string why = m_lastError.empty() ? "timed out" : m_lastError;
    return m_lastBusy ? "the settings file stays locked by another process (" + why + ")" : why;
}

std::string Settings::saveProblem() const {
    std::lock_guard lock(m_mutex);
    return m_problem;
}

// The last number handed out, which includes a Commit that was later withdrawn.
uint64_t Settings::queuedWrites() const {
    std::lock_guard lock(m_mutex);
    return m_nextSeq - 1;
}

uint64_t Settings::committedWrites() const {
    std::lock_guard lock(m_mutex);
    return m_committed;
}

// Reading ---------------------------------------------------------------------------------------

std::optional<Settings::Value> Settings::Read(std::string_view key) const {
    // Held for the whole read, since the get statement below is shared by all callers as well as
    // the queue.
    std::lock_guard lock(m_mutex);
    // The newest queued write of the key wins over the file.
    for (auto g = m_pending.rbegin(); g != m_pending.rend(); ++g)
        for (auto op = g->ops.rbegin(); op != g->ops.rend(); ++op) {
            // The scan runs from newest to oldest, so a Clear hides everything before it, the file
            // included. With A=1, Clear, B=2 queued, reading A passes B and stops at Clear with no
            // value.
            if (op->kind == Op::Clear) return std::nullopt;
            if (op->key != key) continue;
            if (op->kind == Op::Delete) return std::nullopt;
            return op->value;
        }
    sqlite3_stmt* s = m_reader->get;
    if (!s) return std::nullopt;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Value> out;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) out = Db::Column(s, 0);
    else if (rc != SQLITE_DONE) m_console->Error("Settings: cannot read '" + std::string(key) + "': " + m_reader->Error());
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return out;
}

void Settings::Warn(std::string_view key, const std::string& what) const {
    {
        std::lock_guard lock(m_mutex);
        // Each key is reported once, so a bad value read every frame does not flood the console.
        // Callers must not hold m_mutex, which is taken here.
        if (!m_warned.emplace(key).second) return;
    }
    m_console->Warning("Settings: '" + std::string(key) + "' " + what + "; using the default");
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
    auto v = Read(key);
    if (!v) return defaultValue;
    auto* i = std::get_if<int64_t>(&*v);
    if (!i) {
        Warn(key, "holds a value that is not a whole number");
        return defaultValue;
    }
    // A value beyond int is held at the nearest limit: 3000000000 comes back as 2147483647.
    // GetInt64 returns it unchanged.
    return static_cast<int>(std::clamp<int64_t>(*i, INT_MIN, INT_MAX));
}

int64_t Settings::GetInt64(std::string_view key, int64_t defaultValue) const {
    auto v = Read(key);
    if (!v) return defaultValue;
    auto* i = std::get_if<int64_t>(&*v);
    if (!i) {
        Warn(key, "holds a value that is not a whole number");
        return defaultValue;
    }
    return *i;
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
    auto v = Read(key);
    if (!v) return defaultValue;
    if (auto* i = std::get_if<int64_t>(&*v)) return static_cast<float>(*i);
    // Infinity, NaN and doubles too large for a float, such as 1e39, are turned down before the
    // cast, whose result would be undefined when out of range. Whole numbers were already accepted
    // above.
    if (auto* d = std::get_if<double>(&*v); d && std::isfinite(*d) && std::abs(*d) <= std::numeric_limits<float>::max())
        return static_cast<float>(*d);
    Warn(key, "holds a value that is not a number within float's range");
    return defaultValue;
}

// A key holding a number gives the default without a warning, unlike the numeric getters.
std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
    auto v = Read(key);
    auto* t = v ? std::get_if<std::string>(&*v) : nullptr;
    return t ? *t : std::string(defaultValue);
}

bool Settings::HasKey(std::string_view key) const { return Read(key).has_value(); }

std::map<std::string, Settings::Value> Settings::All() const {
    std::lock_guard lock(m_mutex);
    std::map<std::string, Value> out;
    std::string error;
    // When reading fails part-way, the rows read so far stay in the result and the queued writes
    // are still laid over them.
    if (!m_reader->ReadAll(out, error)) m_console->Error("Settings: cannot list settings: " + error);
    // Oldest to newest, the reverse of Read, because here each write is replayed on the map and
    // later ones must win.
    for (const Group& g : m_pending)
        for (const Op& op : g.ops) {
            if (op.kind == Op::Clear) out.clear();
            else if (op.kind == Op::Delete) out.erase(op.key);
            else out[op.key] = op.value;
        }
    return out;
}

}  // namespace sky
