#pragma once
// The local Firebase application service. The dependency check answers with the configured
// status: setting "sandbox.firebase.dependencyStatus" (a status name, default "Available"), or
// whatever the control console set since.
#include "platform/sdk/FirebaseApp.h"
#include "platform/sdk/sandbox/SandboxContext.h"

#include <atomic>

namespace sky::sdk {

class FirebaseAppSandbox final : public FirebaseApp {
public:
    explicit FirebaseAppSandbox(SandboxContext ctx);
    Task<DependencyStatus> CheckAndFixDependenciesAsync() override;

    DependencyStatus dependencyStatus() const { return m_status.load(); }
    void SetDependencyStatus(DependencyStatus s) { m_status.store(s); }
    void SetThreading(Threading t) { m_threading.store(t); }

private:
    SandboxContext m_ctx;
    std::atomic<DependencyStatus> m_status{DependencyStatus::Available};
    std::atomic<Threading> m_threading;
};

}  // namespace sky::sdk
