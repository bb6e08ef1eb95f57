#pragma once
// Where the services deliver their notices.
//
// Real SDKs call back on their own threads; the sandboxes do the same on one service worker
// thread, or, for deterministic tests, on the calling thread. The policy is chosen per service.
// Notices that must reach the main thread go through the MainThreadQueue, which the engine
// drains at the start of every frame.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace sky::sdk {

enum class Threading {
    Inline,  // the notice runs on the thread that made the call, before the call returns
    Worker,  // the notice runs on the service worker thread
};

// "inline" or "worker"; false when the text is neither.
bool ParseThreading(std::string_view text, Threading& out);
const char* ThreadingName(Threading t);

// Work handed to the main thread from any thread; the internal lock is held only to move the
// queue, never while work runs.
class MainThreadQueue {
public:
    void Post(std::function<void()> work);
    // Main thread: runs everything posted so far, in order. Work posted meanwhile waits.
    void RunPending();
    size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_work;
};

// The service worker thread. Started on first use; Stop joins it and drops work not yet run.
class ServiceWorker {
public:
    ServiceWorker() = default;
    ~ServiceWorker() { Stop(); }
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    // Runs `work` per `policy`: now on this thread, or queued for the worker.
    void Run(Threading policy, std::function<void()> work);
    // Blocks until the worker has run everything queued so far (tests, shutdown).
    void Drain();
    void Stop();

private:
    void Loop();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace sky::sdk
