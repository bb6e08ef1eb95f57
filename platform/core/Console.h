#pragma once
// The engine console: log, warning and error lines, kept for tests and the control console
// and echoed to standard error.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class LogLevel { Log, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    uint64_t sequence;  // grows by one per line over the whole run
};

class Console {
public:
    // Thread-safe: SDK notices on other threads may log.
    void Write(LogLevel level, std::string_view text);
    void Log(std::string_view text) { Write(LogLevel::Log, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // Lines written since the previous call (for the control console's "logs").
    std::vector<LogLine> TakeNew();
    // The most recent lines, oldest first; at most `capacity` are kept.
    std::vector<LogLine> Lines() const;
    // True when some kept line contains text (tests).
    bool Contains(std::string_view text) const;
    void Clear();

    void SetEcho(bool echo) { m_echo = echo; }
    void SetCapacity(size_t lines) { m_capacity = lines; }

private:
    mutable std::mutex m_mutex;
    std::deque<LogLine> m_lines;
    uint64_t m_next = 0;
    uint64_t m_taken = 0;
    size_t m_capacity = 10000;
    bool m_echo = true;
};

// The console of the current World (see World::Current). Usable before any World exists.
Console& GetConsole();
inline void Log(std::string_view text) { GetConsole().Log(text); }
inline void LogWarning(std::string_view text) { GetConsole().Warning(text); }
inline void LogError(std::string_view text) { GetConsole().Error(text); }

}  // namespace sky
