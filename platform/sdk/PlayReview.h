#pragma once
// The store's in-app review service: request a review flow, then launch it once with the info
// the request returned.
#include "platform/sdk/Task.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace sky::sdk {

enum class ReviewErrorCode { NoError, PlayStoreNotFound, ErrorUnknown };
const char* ReviewErrorCodeName(ReviewErrorCode c);
std::optional<ReviewErrorCode> ParseReviewErrorCode(std::string_view name);

// Opaque ticket for one launch.
struct PlayReviewInfo {
    uint64_t id = 0;
};

struct ReviewFlowResult {
    ReviewErrorCode error = ReviewErrorCode::NoError;
    std::optional<PlayReviewInfo> info;  // set when error is NoError
};

class ReviewManager {
public:
    virtual ~ReviewManager() = default;
    virtual Task<ReviewFlowResult> RequestReviewFlow() = 0;
    // Completes when the flow is over (the store never says whether the user rated).
    virtual Task<ReviewErrorCode> LaunchReviewFlow(const PlayReviewInfo& info) = 0;
};

}  // namespace sky::sdk
