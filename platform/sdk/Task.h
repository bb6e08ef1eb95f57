#pragma once
// Asynchronous results of the outside services, shaped like the tasks their SDKs hand out.
//
// A service completes a task on the thread its threading policy names (the caller's, or the
// service worker). Continuations run either on the completing thread (ContinueWith) or on the
// engine's main thread at the start of the next frame (ContinueWithOnMainThread). Status reads
// are lock-free, so a per-frame step or a routine may poll IsCompleted() every frame.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sky::sdk {

class MainThreadQueue;

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

// The result type of tasks that carry no value.
struct Unit {};

// A service failure with the service's own message.
class ServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T> class TaskCompletionSource;

template <class T>
class Task {
public:
    Task() = default;

    bool valid() const { return m_state != nullptr; }
    TaskStatus Status() const { return m_state ? m_state->status.load(std::memory_order_acquire) : TaskStatus::Faulted; }
    // Ended in any way: completed, faulted or cancelled.
    bool IsCompleted() const { return Status() != TaskStatus::Running; }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::RanToCompletion; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    // The value; meaningful only after successful completion.
    const T& Result() const { return m_state->result; }
    // The failure's message when faulted, else empty.
    const std::string& Exception() const { return m_state->error; }

    // Runs `fn` on the thread that completes the task, or at once when it has ended.
    void ContinueWith(std::function<void(Task<T>)> fn) const {
        std::unique_lock lock(m_state->mutex);
        if (Status() == TaskStatus::Running) {
            m_state->continuations.push_back(std::move(fn));
            return;
        }
        lock.unlock();
        fn(*this);
    }
    // Runs `fn` on the main thread, at the start of the first frame after the task ends.
    void ContinueWithOnMainThread(std::function<void(Task<T>)> fn) const;

private:
    friend class TaskCompletionSource<T>;
    struct State {
        std::mutex mutex;
        std::atomic<TaskStatus> status{TaskStatus::Running};
        T result{};
        std::string error;
        std::vector<std::function<void(Task<T>)>> continuations;
        MainThreadQueue* mainThread = nullptr;
    };
    explicit Task(std::shared_ptr<State> s) : m_state(std::move(s)) {}
    std::shared_ptr<State> m_state;
};

// The producing side of a Task. Exactly one of the Set calls takes effect.
template <class T>
class TaskCompletionSource {
public:
    explicit TaskCompletionSource(MainThreadQueue* mainThread)
        : m_state(std::make_shared<typename Task<T>::State>()) {
        m_state->mainThread = mainThread;
    }
    Task<T> task() const { return Task<T>(m_state); }
    void SetResult(T value) { Finish(TaskStatus::RanToCompletion, std::move(value), {}); }
    void SetException(std::string message) { Finish(TaskStatus::Faulted, T{}, std::move(message)); }
    void SetCanceled() { Finish(TaskStatus::Canceled, T{}, {}); }

private:
    void Finish(TaskStatus status, T value, std::string error) {
        std::vector<std::function<void(Task<T>)>> run;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->status.load(std::memory_order_relaxed) != TaskStatus::Running) return;
            m_state->result = std::move(value);
            m_state->error = std::move(error);
            m_state->status.store(status, std::memory_order_release);
            run.swap(m_state->continuations);
        }
        for (auto& fn : run) fn(Task<T>(m_state));
    }
    std::shared_ptr<typename Task<T>::State> m_state;
};

}  // namespace sky::sdk

#include "platform/sdk/Threading.h"

namespace sky::sdk {
template <class T> void Task<T>::ContinueWithOnMainThread(std::function<void(Task<T>)> fn) const {
    MainThreadQueue* queue = m_state->mainThread;
    ContinueWith([queue, fn = std::move(fn)](Task<T> t) mutable {
        queue->Post([fn = std::move(fn), t]() mutable { fn(t); });
    });
}
}  // namespace sky::sdk
