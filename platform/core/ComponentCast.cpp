#include "platform/core/ComponentCast.h"

namespace sky::detail {

void CastCache::Store(const std::type_info* type, std::ptrdiff_t offset) {
    // At most half full, so a probe for a missing class ends at an empty slot soon.
    if ((m_count + 1) * 2 > m_mask + 1 || !m_slots) {
        const size_t old = m_slots ? m_mask + 1 : 0;
        std::unique_ptr<Slot[]> slots = std::move(m_slots);
        m_mask = (old ? old * 2 : 16) - 1;
        m_slots = std::make_unique<Slot[]>(m_mask + 1);
        m_count = 0;
        for (size_t i = 0; i < old; ++i)
            if (slots[i].type) Store(slots[i].type, slots[i].offset);
    }
    size_t i = Hash(type);
    while (m_slots[i].type && m_slots[i].type != type) i = (i + 1) & m_mask;
    if (!m_slots[i].type) ++m_count;
    m_slots[i] = {type, offset};
}

}  // namespace sky::detail
