#pragma once
// A notice of an ad network: any number of handlers, added and removed by id, raised from
// whatever thread the network delivers on. Handlers run outside the lock, on a copy of the
// list taken when the notice is raised, so a handler may add or remove handlers.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace sky::sdk {

template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Returns the id that Remove takes; never 0.
    int Add(Handler h) {
        std::lock_guard lock(m_mutex);
        int id = ++m_nextId;
        m_handlers.emplace_back(id, std::make_shared<Handler>(std::move(h)));
        return id;
    }
    void Remove(int id) {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_handlers, [id](const auto& e) { return e.first == id; });
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_handlers.clear();
    }
    size_t size() const {
        std::lock_guard lock(m_mutex);
        return m_handlers.size();
    }
    void Raise(Args... args) const {
        std::vector<std::shared_ptr<Handler>> copy;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& e : m_handlers) copy.push_back(e.second);
        }
        for (const auto& h : copy) (*h)(args...);
    }

private:
    mutable std::mutex m_mutex;
    int m_nextId = 0;
    std::vector<std::pair<int, std::shared_ptr<Handler>>> m_handlers;
};

}  // namespace sky::sdk
