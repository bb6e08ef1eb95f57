/*
 * Answers the Firebase dependency check with a status taken from a setting or set later through
 * SetDependencyStatus. The status and the threading mode are atomics, so they can be changed while
 * checks are being started, without a lock.
 */
#include "platform/sdk/sandbox/FirebaseAppSandbox.h"

#include <array>

namespace sky::sdk {

namespace {
// Indexed by the enumerator's value, and the index is cast back when parsing, so the order must
// follow DependencyStatus.
constexpr std::array<const char*, 8> kNames = {"Available",           "UnavailableDisabled",
                                               "UnavailableInvalid",  "UnavailableMissing",
                                               "UnavailablePermission", "UnavailableUpdating",
                                               "UnavailableUpdaterequired", "UnavailableOther"};
}

const char* DependencyStatusName(DependencyStatus s) { return kNames[static_cast<size_t>(s)]; }

// Exact, case-sensitive match; an unknown name gives nullopt, and the constructor then keeps
// Available.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<DependencyStatus>(i);
    return std::nullopt;
}

FirebaseAppSandbox::FirebaseAppSandbox(SandboxContext ctx) : m_ctx(std::move(ctx)), m_threading(m_ctx.threading) {
    std::string name = m_ctx.settings->GetString("sandbox.firebase.dependencyStatus", "Available");
    if (auto s = ParseDependencyStatus(name)) {
        m_status = *s;
    } else {
        m_ctx.console->Error("Firebase sandbox: unknown dependency status '" + name +
                             "' in setting sandbox.firebase.dependencyStatus; using Available");
    }
}

Task<DependencyStatus> FirebaseAppSandbox::CheckAndFixDependenciesAsync() {
    TaskCompletionSource<DependencyStatus> tcs(m_ctx.mainThread);
    // Read once at the call: a status set afterwards affects later checks, not this pending one.
    DependencyStatus s = m_status.load();
    m_ctx.worker->Run(m_threading.load(), [tcs, s]() mutable { tcs.SetResult(s); });
    return tcs.task();
}

}  // namespace sky::sdk
