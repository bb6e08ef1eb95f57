/*
 * Turns ImGui draw data into OpenGL calls on the default framebuffer. Create builds the two
 * programs and one vertex array, UploadFonts makes the atlas texture that text commands refer to,
 * and Render streams each draw list into the same two buffers and draws it command by command.
 * Dissolve markers in a list switch the program for the commands between them. The GL context must
 * be current for all of this, the destructor included.
 */
#include "platform/ui/detail/ImGuiGl.h"

#include "platform/render/GlProgram.h"
#include "platform/render/Shaders.h"

#include <epoxy/gl.h>

namespace sky::detail {

// The bodies stay empty because Render recognises these two by address and handles them itself,
// without calling them.
void DissolveBeginCallback(const ImDrawList*, const ImDrawCmd*) {}
void DissolveEndCallback(const ImDrawList*, const ImDrawCmd*) {}


std::unique_ptr<ImGuiGlRenderer> ImGuiGlRenderer::Create(std::string& error) {
    // From here on an early return destroys the renderer, whose destructor releases whatever was
    // already made. The constructor is private, which rules out make_unique.
    std::unique_ptr<ImGuiGlRenderer> r(new ImGuiGlRenderer());
    ShaderProgramSource ui = GetShaderProgram("ui"), dissolve = GetShaderProgram("dissolve");
    r->m_program = gl::BuildProgram(ui.vertex.c_str(), ui.fragment.c_str(), error);
    if (!r->m_program) return nullptr;
    r->m_dissolve = gl::BuildProgram(dissolve.vertex.c_str(), dissolve.fragment.c_str(), error);
    if (!r->m_dissolve) return nullptr;
    glGenVertexArrays(1, &r->m_vao);
    glGenBuffers(1, &r->m_vbo);
    glGenBuffers(1, &r->m_ebo);
    glBindVertexArray(r->m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, r->m_vbo);
    // The vertex array records this binding, so it is made while the array is bound. The
    // GL_ARRAY_BUFFER binding is not recorded; each attribute pointer below captures the buffer
    // bound at that moment.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->m_ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Colours are four bytes normalised by GL_TRUE, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    return r;
}

// Members still 0 after a failed Create do no harm, since GL ignores the name 0 in these deletes.
ImGuiGlRenderer::~ImGuiGlRenderer() {
    if (m_fontTex) glDeleteTextures(1, &m_fontTex);
    glDeleteBuffers(1, &m_vbo);
    glDeleteBuffers(1, &m_ebo);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteProgram(m_program);
    glDeleteProgram(m_dissolve);
}

void ImGuiGlRenderer::UploadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // The texture name is made once and refilled by later calls, so an id already stored in the
    // atlas stays valid.
    if (!m_fontTex) glGenTextures(1, &m_fontTex);
    glBindTexture(GL_TEXTURE_2D, m_fontTex);
    // GL's default minifying filter expects mipmaps; none are uploaded, so without this the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The GL name itself travels as the texture id; Render casts it back when binding.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(m_fontTex)));
}

void ImGuiGlRenderer::Render(const ImDrawData* data, int width, int height) {
    if (!data || width <= 0 || height <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    float L = data->DisplayPos.x, R = L + data->DisplaySize.x, T = data->DisplayPos.y, B = T + data->DisplaySize.y;
    // Column-major, mapping the display's left and right to -1 and 1 and its top and bottom to 1
    // and -1. For a 1920 by 1080 display at the origin, x = 960 becomes 0 and y = 1080 becomes -1.
    const float proj[16] = {2 / (R - L), 0, 0, 0, 0, 2 / (T - B), 0, 0, 0, 0, -1, 0, (R + L) / (L - R), (T + B) / (B - T), 0, 1};
    // Uniform values belong to a program, so both are set again at each switch.
    auto use = [&](unsigned program) {
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "uProj"), 1, GL_FALSE, proj);
        glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    };
    use(m_program);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        // A fresh store for each list lets lists differ in size and leaves data of earlier draws
        // undisturbed.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback == &DissolveBeginCallback) {
                // Read here, during Render, so the parameters must still be alive then. The marker
                // draws nothing; the dissolve program stays in use until the end marker.
                const auto* p = static_cast<const DissolveParams*>(cmd.UserCallbackData);
                use(m_dissolve);
                glUniform1f(glGetUniformLocation(m_dissolve, "uFactor"), Mathf::Clamp01(p->factor));
                glUniform1f(glGetUniformLocation(m_dissolve, "uEdge"), std::max(0.0f, p->edgeWidth));
                glUniform1f(glGetUniformLocation(m_dissolve, "uSoftness"), Mathf::Clamp01(p->softness));
                glUniform4f(glGetUniformLocation(m_dissolve, "uEdgeColor"), p->edgeColor.r, p->edgeColor.g, p->edgeColor.b, p->edgeColor.a);
                glUniform1f(glGetUniformLocation(m_dissolve, "uScale"), p->noiseScale);
                glUniform2f(glGetUniformLocation(m_dissolve, "uScreen"), static_cast<float>(width), static_cast<float>(height));
                continue;
            }
            if (cmd.UserCallback == &DissolveEndCallback) {
                use(m_program);
                continue;
            }
            if (cmd.UserCallback) {
                cmd.UserCallback(list, &cmd);
                continue;
            }
            // Clip rectangles are in display coordinates with y downwards, while glScissor counts
            // from the bottom. At height 1080, a clip from y = 100 to 300 becomes a scissor
            // starting at 780 and 200 high.
            float x0 = cmd.ClipRect.x - L, y0 = cmd.ClipRect.y - T, x1 = cmd.ClipRect.z - L, y1 = cmd.ClipRect.w - T;
            // Also keeps negative sizes from glScissor, which rejects them.
            if (x1 <= x0 || y1 <= y0) continue;
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(height - y1), static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            // IdxOffset counts indices and is turned into bytes here. VtxOffset is added to each
            // index by GL, which lets 16-bit indices reach vertices past 65535.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                     reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
                                     static_cast<GLint>(cmd.VtxOffset));
        }
    }
    glBindVertexArray(0);
    // A scissor left on would also limit later clears. Culling and depth testing stay off, so a
    // pass that needs them has to enable them.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace sky::detail
