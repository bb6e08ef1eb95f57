/*
 * Carries work between threads: a single worker, started by the first piece of work queued for it,
 * takes items in order, while main-thread work waits in a queue until the frame drains it. The
 * worker's queue, busy flag and stop flag share one mutex, released while an item runs, so that
 * item may queue more. Stopping is final: waiting items are dropped and later worker posts
 * ignored. A formatter for UTC times sits alongside.
 */
#include "platform/sdk/Threading.h"

#include "platform/sdk/Clock.h"

#include <ctime>

namespace sky::sdk {

bool ParseThreading(std::string_view text, Threading& out) {
    if (text == "inline") { out = Threading::Inline; return true; }
    if (text == "worker") { out = Threading::Worker; return true; }
    return false;
}

const char* ThreadingName(Threading t) { return t == Threading::Inline ? "inline" : "worker"; }

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    m_work.push_back(std::move(work));
}

void MainThreadQueue::RunPending() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(m_mutex);
        run.swap(m_work);
    }
    for (auto& w : run) w();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(m_mutex);
    return m_work.size();
}

void ServiceWorker::Run(Threading policy, std::function<void()> work) {
    if (policy == Threading::Inline) {
        work();
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_stop) return;
    if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
    m_queue.push_back(std::move(work));
    m_wake.notify_one();
}

void ServiceWorker::Drain() {
    std::unique_lock lock(m_mutex);
    // Work that drains from the worker itself would wait for its own busy flag to clear, so it
    // returns at once.
    if (m_thread.joinable() && std::this_thread::get_id() == m_thread.get_id()) return;
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void ServiceWorker::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
        m_wake.notify_all();
    }
    // Joined outside the lock, because Loop must take the mutex again to see the stop flag.
    if (m_thread.joinable()) m_thread.join();
}

void ServiceWorker::Loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) break;
        auto work = std::move(m_queue.front());
        m_queue.pop_front();
        // Set before unlocking; otherwise Drain would see an empty queue and return while the last
        // item still runs.
        m_busy = true;
        lock.unlock();
        work();
        lock.lock();
        m_busy = false;
        if (m_queue.empty()) m_idle.notify_all();
    }
    m_busy = false;
    m_idle.notify_all();
}

std::string FormatIso8601(UtcTime t) {
    int64_t ms = ToUnixMillis(t);
    // Rounds down before 1970, keeping the milliseconds in 0 to 999: -1 ms becomes second -1 plus
    // 999 ms.
    std::time_t secs = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    int millis = static_cast<int>(ms - static_cast<int64_t>(secs) * 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, millis);
    return out;
}

}  // namespace sky::sdk
