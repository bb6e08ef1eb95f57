#pragma once
// The enabled components of one type on active objects of a World, kept by the components
// themselves (OnEnable adds, OnDisable removes) so systems that visit them every frame need not
// scan the scenes. Ordered by instance id, which is creation order: the order a scan of the
// scenes' objects gives for objects loaded from scene files. Module internal.
#include "platform/core/World.h"

#include <algorithm>
#include <vector>

namespace sky::detail {

template <class T> class ActiveSet final : public Subsystem {
public:
    explicit ActiveSet(World&) {}

    void Add(T& c) {
        auto it = std::lower_bound(m_items.begin(), m_items.end(), &c, ById);
        if (it == m_items.end() || *it != &c) m_items.insert(it, &c);
    }
    void Remove(T& c) {
        auto it = std::lower_bound(m_items.begin(), m_items.end(), &c, ById);
        if (it != m_items.end() && *it == &c) m_items.erase(it);
    }
    // Valid until a component of the type is enabled or disabled.
    const std::vector<T*>& items() const { return m_items; }

private:
    static bool ById(const T* a, const T* b) { return a->GetInstanceID() < b->GetInstanceID(); }
    std::vector<T*> m_items;
};

}  // namespace sky::detail
