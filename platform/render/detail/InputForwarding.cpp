#include "platform/render/detail/InputForwarding.h"

namespace sky::detail {

void ForwardInputEvent(World&, const SDL_Event&) {}

}  // namespace sky::detail
