#pragma once
// The OpenGL 3.3 core renderer of the window host. Needs a current context for its whole life.
#include "platform/render/RenderBackend.h"

#include <memory>
#include <string>

namespace sky::detail {

// nullptr with `error` set when the shaders do not build on this driver.
std::unique_ptr<RenderBackend> CreateGlRenderBackend(std::string& error);

}  // namespace sky::detail
