#pragma once
// The base of everything that lives in a scene, and the references that point at it.
//
// A Ref<T> never dangles: when its target is destroyed the reference becomes empty. Reading
// through an empty reference throws MissingReferenceError, which the engine catches at the
// boundary of the one callback that did it, logs and survives (see World::Guard).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace sky {

class Object;

// Raised when code reads through an empty Ref. `what()` names the field when known.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
// Shared between an object and every reference to it; the object clears `target` when it dies.
struct ObjectHandle {
    Object* target = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the process; never reused.
    uint64_t GetInstanceID() const { return m_id; }
    // False from the moment Destroy or DestroyImmediate is called on this object.
    bool IsAlive() const { return !m_destroyRequested; }

    const std::shared_ptr<detail::ObjectHandle>& Handle() const { return m_handle; }

protected:
    // Clears every reference to this object; called by the owner just before deletion.
    void ReleaseHandle() { m_handle->target = nullptr; }
    bool m_destroyRequested = false;
    friend class World;
    friend class GameObject;

private:
    uint64_t m_id;
    std::shared_ptr<detail::ObjectHandle> m_handle;
};

// A weak, self-emptying reference to a GameObject, a Component or any other Object.
// Copyable; comparing and testing never throws; `->` and `*` throw when empty.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) { Reset(other.Get()); }

    void Reset(T* target = nullptr) {
        m_ptr = target;
        m_handle = target ? static_cast<const Object*>(target)->Handle() : nullptr;
    }

    // The target, or nullptr when none was set or it was destroyed.
    T* Get() const { return m_handle && m_handle->target ? m_ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    // Names the field this reference fills, so a missing-reference error can say which.
    void SetFieldName(const char* name) { m_field = name; }
    const char* FieldName() const { return m_field; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T& Checked() const {
        T* p = Get();
        if (!p) {
            throw MissingReferenceError(std::string("The reference") + (m_field ? std::string(" '") + m_field + "'" : std::string()) +
                                        " is empty: its object was destroyed or never assigned");
        }
        return *p;
    }
    T* m_ptr = nullptr;
    std::shared_ptr<detail::ObjectHandle> m_handle;
    const char* m_field = nullptr;
};

}  // namespace sky
