#include "platform/render/Screen.h"

#include <algorithm>

namespace sky {

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1) return;
    m_width = width;
    m_height = height;
}

int Screen::AddPointerListener(PointerListener listener) {
    m_listeners.emplace_back(m_nextId, std::move(listener));
    return m_nextId++;
}

void Screen::RemovePointerListener(int id) {
    std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

bool Screen::DispatchPointer(const PointerEvent& event) {
    // A copy: a listener may add or remove listeners while it runs.
    auto listeners = m_listeners;
    for (auto& [id, fn] : listeners)
        if (fn && fn(event)) return true;
    return false;
}

}  // namespace sky
