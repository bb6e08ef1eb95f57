#pragma once
// The library object an ad manager works for. Found once through Vantora::Instance and kept
// while it lives; found again only when it is gone (a later Vantora, or none).
#include "monetisation/core/Vantora.h"
#include "platform/core/Object.h"

namespace vantora::detail {

class LibraryLink {
public:
    // The library, or nullptr when the loaded scenes hold none.
    Vantora* get() {
        if (!m_lib || !m_lib->IsAlive()) m_lib.Reset(Vantora::Instance());
        return m_lib.Get();
    }

private:
    sky::Ref<Vantora> m_lib;
};

}  // namespace vantora::detail
