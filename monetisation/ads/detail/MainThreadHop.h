#pragma once
// Hands ad-network notices to the main thread. A notice that already runs there goes through
// at once; one from a service thread waits for the start of the next frame. Either way it is
// dropped when its manager is gone by then.
#include "platform/core/World.h"
#include "platform/sdk/Services.h"

#include <memory>
#include <thread>
#include <utility>

namespace vantora::detail {

class MainThreadHop {
public:
    // Main thread, once the manager's world is known.
    void Bind(sky::World& world) {
        m_queue = &sky::sdk::Services::Of(world).mainThread();
        m_main = std::this_thread::get_id();
        if (!m_alive) m_alive = std::make_shared<char>(0);
    }
    // Main thread: later notices of this manager are dropped.
    void Unbind() { m_alive.reset(); }

    // A handler that runs `f` on the main thread while the manager lives.
    template <class F> auto Wrap(F f) const {
        std::weak_ptr<char> alive = m_alive;
        sky::sdk::MainThreadQueue* queue = m_queue;
        std::thread::id main = m_main;
        return [alive, queue, main, f](auto&&... args) {
            if (std::this_thread::get_id() == main) {
                if (!alive.expired()) f(args...);
                return;
            }
            if (!queue) return;
            queue->Post([alive, f, args...]() mutable {
                if (!alive.expired()) f(args...);
            });
        };
    }

private:
    sky::sdk::MainThreadQueue* m_queue = nullptr;
    std::thread::id m_main;
    std::shared_ptr<char> m_alive;
};

}  // namespace vantora::detail
