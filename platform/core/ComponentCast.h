#pragma once
// ComponentCast<T>(component): dynamic_cast<T*> for components, remembered per pair of
// (most-derived class, T). Look-ups by type (GetComponent<T>, FindObjectsOfType<T>, the UI's
// walks) run every frame over every component of many objects; the runtime's cast walks the
// class tree and compares type names each time, the remembered answer is one table probe.
// The table of each T is per thread, so any thread may cast.
#include "platform/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace sky {

namespace detail {

// The answers for one target class: for each most-derived class seen, the byte offset from
// its Component part to its target part, or kNoCast. Open addressing on the type's address.
class CastCache {
public:
    static constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;

    const std::ptrdiff_t* Find(const std::type_info* type) const {
        if (!m_slots) return nullptr;
        for (size_t i = Hash(type);; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (s.type == type) return &s.offset;
            if (!s.type) return nullptr;
        }
    }
    void Store(const std::type_info* type, std::ptrdiff_t offset);

private:
    struct Slot {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
    };
    size_t Hash(const std::type_info* type) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(type) >> 3) * 0x9e3779b97f4a7c15ull >> 32) & m_mask;
    }
    std::unique_ptr<Slot[]> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

}  // namespace detail

template <class T> T* ComponentCast(Component* c) {
    static_assert(std::is_polymorphic_v<T>);
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        thread_local detail::CastCache cache;
        const std::type_info* type = &typeid(*c);
        if (const std::ptrdiff_t* offset = cache.Find(type))
            return *offset == detail::CastCache::kNoCast ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + *offset);
        T* t = dynamic_cast<T*>(c);
        cache.Store(type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : detail::CastCache::kNoCast);
        return t;
    }
}

template <class T> const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace sky
