#include "platform/core/Object.h"

#include <atomic>

namespace sky {

namespace {
// Ids are never reused, even across worlds, so a stale id can never name a new object.
std::atomic<uint64_t> g_nextInstanceId{1};
}  // namespace

Object::Object()
    : m_id(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)), m_handle(std::make_shared<detail::ObjectHandle>()) {
    m_handle->target = this;
}

Object::~Object() {
    // The owner normally released the handle already; this covers objects deleted directly
    // (staged objects of a failed load), so no Ref ever sees a dead target.
    m_handle->target = nullptr;
}

}  // namespace sky
