#pragma once
// The local store services: in-app review and in-app update.
//
// Review: "sandbox.review.request" and "sandbox.review.launch" name the error code each step
// answers with ("NoError" by default). Every launch is counted.
// Update: "sandbox.update.available" (0 or 1, default 0), "sandbox.update.stalenessDays"
// (-1 = none reported), "sandbox.update.priority" (0 to 5), "sandbox.update.error" (the error
// code of the info request, "NoError" by default). A flexible update of an available version
// downloads at once; completing it "installs" it and answers NoError, since nothing restarts.
#include "platform/sdk/PlayReview.h"
#include "platform/sdk/PlayUpdate.h"
#include "platform/sdk/sandbox/SandboxContext.h"

#include <mutex>

namespace sky::sdk {

class ReviewSandbox final : public ReviewManager {
public:
    struct Behaviour {
        ReviewErrorCode request = ReviewErrorCode::NoError;
        ReviewErrorCode launch = ReviewErrorCode::NoError;
    };
    explicit ReviewSandbox(SandboxContext ctx);

    Task<ReviewFlowResult> RequestReviewFlow() override;
    Task<ReviewErrorCode> LaunchReviewFlow(const PlayReviewInfo& info) override;

    Behaviour behaviour() const;
    void SetBehaviour(const Behaviour& b);
    int requests() const;
    int launches() const;
    void SetThreading(Threading t);

private:
    SandboxContext m_ctx;
    mutable std::mutex m_mutex;
    Behaviour m_behaviour;
    uint64_t m_nextId = 1;
    int m_requests = 0;
    int m_launches = 0;
};

class UpdateSandbox final : public AppUpdateManager {
public:
    struct Behaviour {
        bool available = false;
        std::optional<int> stalenessDays;
        int priority = 0;
        AppUpdateErrorCode infoError = AppUpdateErrorCode::NoError;
    };
    explicit UpdateSandbox(SandboxContext ctx);

    Task<AppUpdateInfoResult> GetAppUpdateInfo() override;
    Task<AppUpdateErrorCode> StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options) override;
    Task<AppUpdateErrorCode> CompleteUpdate() override;

    Behaviour behaviour() const;
    void SetBehaviour(const Behaviour& b);
    bool downloaded() const;
    bool installed() const;
    std::optional<AppUpdateOptions> lastOptions() const;
    void SetThreading(Threading t);

private:
    template <class T> Task<T> Answer(T value);
    SandboxContext m_ctx;
    mutable std::mutex m_mutex;
    Behaviour m_behaviour;
    bool m_downloaded = false;
    bool m_installed = false;
    std::optional<AppUpdateOptions> m_lastOptions;
};

}  // namespace sky::sdk
