#pragma once
// The scene-singleton accessor: a static slot that a component claims when it is created,
// and that, when empty or holding a destroyed object, is refilled with the first component of
// that type in the loaded scenes (possibly none).
//
//   class Fader : public Component {
//   public:
//       static Fader* Instance() { return s_instance.Get(); }
//       void Awake() override { s_instance.Claim(this); }
//   private:
//       static inline SceneSingleton<Fader> s_instance;
//   };
#include "platform/core/World.h"

namespace sky {

template <class T>
class SceneSingleton {
public:
    // The slot, or a fresh search when it is empty or its object is gone.
    T* Get() {
        // A Destroy()ed holder still exists until the end of the frame, but no longer counts.
        if (!m_slot || !m_slot->IsAlive()) m_slot.Reset(FindObjectOfType<T>());
        return m_slot.Get();
    }
    // Fills an empty slot; returns whether this component now holds it.
    bool Claim(T* self) {
        if (m_slot && m_slot->IsAlive() && m_slot.Get() != self) return false;
        m_slot.Reset(self);
        return true;
    }
    bool IsEmpty() const { return !m_slot; }
    void Clear() { m_slot.Reset(); }
    // The slot as is, without searching.
    T* Peek() const { return m_slot.Get(); }

private:
    Ref<T> m_slot;
};

}  // namespace sky
