/*
 * Keeps a bounded, numbered history of log lines behind one mutex. Writing appends a line and
 * drops the oldest ones beyond the capacity, while a second counter marks how far an incremental
 * reader has got.
 */
#include "platform/core/Console.h"

#include "platform/core/World.h"

#include <algorithm>
#include <cstdio>

namespace sky {

void Console::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_lines.push_back(LogLine{level, std::string(text), m_next++});
    while (m_lines.size() > std::max<size_t>(m_capacity, 1)) m_lines.pop_front();
    if (m_echo) {
        // Under the lock so lines from SDK threads never interleave mid-line.
        const char* prefix = level == LogLevel::Error ? "[error] " : level == LogLevel::Warning ? "[warning] " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
}

std::vector<LogLine> Console::TakeNew() {
    std::lock_guard lock(m_mutex);
    std::vector<LogLine> out;
    for (const LogLine& line : m_lines)
        if (line.sequence >= m_taken) out.push_back(line);
    m_taken = m_next;
    return out;
}

std::vector<LogLine> Console::Lines() const {
    std::lock_guard lock(m_mutex);
    return {m_lines.begin(), m_lines.end()};
}

bool Console::Contains(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

void Console::Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
    // Numbering continues after a clear, so m_taken moves up to m_next instead of both returning
    // to zero.
    m_taken = m_next;
}

Console& GetConsole() {
    if (World* w = World::Current()) return w->console();
    // Lines written before any world exists (start-up, tools) still go somewhere visible.
    static Console processConsole;
    return processConsole;
}

}  // namespace sky
