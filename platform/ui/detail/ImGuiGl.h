#pragma once
// Draws Dear ImGui draw data with OpenGL 3.3 core: one VAO, a textured shader, scissor rects,
// and the dissolve shader for command ranges bracketed by the dissolve callbacks.
#include "platform/ui/UiDrawContext.h"

#include <imgui.h>

#include <memory>
#include <string>

namespace sky::detail {

// Markers placed in draw lists around dissolving content; UserCallbackData points at a
// DissolveParams that lives until the frame is drawn.
void DissolveBeginCallback(const ImDrawList*, const ImDrawCmd*);
void DissolveEndCallback(const ImDrawList*, const ImDrawCmd*);

class ImGuiGlRenderer {
public:
    // nullptr with `error` set when the shaders do not build.
    static std::unique_ptr<ImGuiGlRenderer> Create(std::string& error);
    ~ImGuiGlRenderer();
    // Uploads the atlas of the current ImGui context and stores its texture id there.
    void UploadFonts();
    void Render(const ImDrawData* data, int width, int height);

private:
    ImGuiGlRenderer() = default;
    unsigned m_program = 0, m_dissolve = 0, m_vao = 0, m_vbo = 0, m_ebo = 0, m_fontTex = 0;
};

}  // namespace sky::detail
