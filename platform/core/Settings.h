#pragma once
// Stored settings: integers, floats and text by string key, in an SQLite file.
//
// Writes never wait for the disk: each one is queued, seen at once by this object's reads,
// and committed in order by a background writer, which syncs each commit to the disk (WAL,
// synchronous=FULL). A process killed at any moment therefore loses at most the writes of the
// last few milliseconds, never a committed one, and never half of one SetMany. While another
// process holds the file locked the queue waits and is retried in order; nothing is dropped.
// Flush() waits for the queue (the scene manager flushes at every scene change, and the
// destructor at exit).
//
// Reads go to the file (other processes' committed writes are seen), with this object's queued
// writes laid over it.
//
// The default file is $XDG_DATA_HOME/skyline/settings.db (~/.local/share/skyline/settings.db);
// the SKYLINE_SETTINGS environment variable or the --settings option names another. Only a
// regular file that opens and is proven not to be a settings database (not SQLite, or SQLite
// with other tables) is reported, renamed aside to "<file>.corrupt-<unix time>" and replaced by
// an empty one. Anything else that keeps the file from being used (a folder or a device at the
// path, no permission, a folder that cannot be created, a lock held past the busy timeout)
// leaves the path exactly as it is: the settings then live in memory for this run, starting
// from the file's values when it could be read, and saveProblem() says why.
//
// Every method may be called from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace sky {

class Console;

class Settings {
public:
    using Value = std::variant<int64_t, double, std::string>;
    using Writes = std::vector<std::pair<std::string, Value>>;

    // Opens (creating when needed) the settings file at path; ":memory:" keeps them in memory
    // by choice (tests), which is not a save problem.
    explicit Settings(const std::string& path);
    // Flushes the queue (waiting at most a few seconds for a locked file), then closes.
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The default path from the environment as described above.
    static std::string DefaultPath();

    // Reads. A stored value of another kind (text for an integer, a float too large for a
    // float) gives the default and one warning per key.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    int64_t GetInt64(std::string_view key, int64_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    // Every stored value, queued writes included.
    std::map<std::string, Value> All() const;

    // Queued writes; they return in microseconds whatever the file is doing.
    void SetInt(std::string_view key, int64_t value);
    void SetFloat(std::string_view key, double value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Several values as one transaction: after a crash either all of them are stored or none.
    void SetMany(Writes values);

    // Writes `values` as one transaction and waits until it is on the disk. On failure (the file
    // is read-only, locked past `timeout`, settings are not being saved) returns why, and
    // nothing of `values` is stored, not even in memory. Returns "" on success.
    std::string Commit(Writes values, std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // Waits until every write queued before the call is on the disk, at most `timeout`.
    // Returns "" when it is, else why not (the writes stay queued and are retried).
    std::string Flush(std::chrono::milliseconds timeout = std::chrono::seconds(2));

    // "" while writes reach the file; otherwise why the player's progress is not being saved.
    // Set at open (in-memory fallback) or when a commit fails for a reason other than a
    // passing lock; cleared when a later commit succeeds.
    std::string saveProblem() const;
    // Writes queued so far and writes known to be on the disk, counted since open (one per
    // Set/Delete call, one per SetMany). For tests and tools that check durability.
    uint64_t queuedWrites() const;
    uint64_t committedWrites() const;

    const std::string& path() const { return m_path; }
    // Set when the file was found corrupt at open and moved aside; names the new location.
    const std::optional<std::string>& movedAside() const { return m_movedAside; }

private:
    struct Db;
    struct Op {
        enum Kind { Put, Delete, Clear } kind;
        std::string key;
        Value value;
    };
    struct Group {
        uint64_t seq;
        std::vector<Op> ops;
    };
    void OpenFile();
    void FallBackToMemory(const std::string& problem, bool copyFile);
    std::optional<Value> Read(std::string_view key) const;
    void Enqueue(std::vector<Op> ops);
    void WriterLoop();
    static std::vector<Op> Coalesced(const std::deque<Group>& groups);
    // Applies ops in one transaction on `db`; "" or the error. Sets busy for a lock.
    static std::string Apply(Db& db, const std::vector<Op>& ops, bool& busy);
    void Warn(std::string_view key, const std::string& what) const;

    std::string m_path;
    std::optional<std::string> m_movedAside;
    // The console of the world that opened the file; the writer thread logs there.
    Console* m_console;
    // Reads (and, in memory, writes) go through m_reader; the writer thread owns m_writer.
    std::unique_ptr<Db> m_reader;
    std::unique_ptr<Db> m_writer;
    bool m_persistent = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Group> m_pending;
    size_t m_inFlight = 0;  // groups at the front of m_pending the writer is committing now
    uint64_t m_nextSeq = 1;
    uint64_t m_committed = 0;  // highest seq on the disk
    uint64_t m_failedAttempt = 0;  // counts failed commit attempts, so waiters see one happen
    std::string m_lastError;
    std::string m_problem;
    bool m_lastBusy = false;
    uint64_t m_lastAttemptSeq = 0;  // highest seq the latest attempt tried to commit
    bool m_urgent = false;  // a waiter asked for an attempt now, without the back-off
    bool m_stop = false;
    mutable std::set<std::string, std::less<>> m_warned;
    std::thread m_thread;
};

}  // namespace sky
