#include "platform/gfx/ui_canvas.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <epoxy/gl.h>
#include <imgui.h>

#include "platform/engine/log.h"
#include "platform/gfx/gl_program.h"

namespace gw::gfx {

namespace {

// Rasterised sizes in pixels; between them the next larger one is scaled down.
constexpr float kFontSizes[] = {12, 16, 22, 30, 42, 60, 84};

// Latin with the accents of the game's languages, general punctuation and the euro sign.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2000, 0x206F, 0x20AC, 0x20AC, 0};

const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec4 uMap;  // virtual to NDC: scale xy, offset zw
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPos * uMap.xy + uMap.zw, 0.0, 1.0);
}
)";

const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTex;
out vec4 fragColour;
void main() { fragColour = vColour * texture(uTex, vUv); }
)";

ImU32 toImColour(const Colour& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

ImTextureID toTextureId(unsigned glId) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(glId)); }

}  // namespace

struct UiCanvas::Gl {
    GlProgram program;
    GLint map = -1, tex = -1;
    GLuint fontTexture = 0, vao = 0, vbo = 0, ibo = 0;
    std::vector<ImFont*> fonts;  // parallel to kFontSizes

    ~Gl() {
        if (fontTexture) glDeleteTextures(1, &fontTexture);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
    }
};

UiCanvas::UiCanvas() : gl_(std::make_unique<Gl>()) {}

UiCanvas::~UiCanvas() {
    if (context_) ImGui::DestroyContext(context_);
}

std::unique_ptr<UiCanvas> UiCanvas::create(const std::string& fontPath, glm::vec2 virtualSize) {
    std::unique_ptr<UiCanvas> ui(new UiCanvas());
    ui->virtual_ = glm::max(virtualSize, glm::vec2(1.0f));
    Gl& gl = *ui->gl_;
    if (!gl.program.build("ui", kUiVs, kUiFs)) return nullptr;
    gl.map = gl.program.uniform("uMap");
    gl.tex = gl.program.uniform("uTex");

    ImGuiContext* previous = ImGui::GetCurrentContext();
    ui->context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ui->context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    const bool haveFont = std::filesystem::exists(fontPath);
    if (!haveFont) Log::error("gfx: font " + fontPath + " not found; using the built-in font");
    for (float px : kFontSizes) {
        ImFontConfig cfg;
        cfg.SizePixels = px;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        ImFont* f = haveFont ? io.Fonts->AddFontFromFileTTF(fontPath.c_str(), px, &cfg, kGlyphRanges) : nullptr;
        if (!f) f = io.Fonts->AddFontDefault(&cfg);
        gl.fonts.push_back(f);
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &gl.fontTexture);
    glBindTexture(GL_TEXTURE_2D, gl.fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    io.Fonts->SetTexID(toTextureId(gl.fontTexture));
    io.Fonts->ClearTexData();
    ImGui::SetCurrentContext(previous);

    glGenVertexArrays(1, &gl.vao);
    glGenBuffers(1, &gl.vbo);
    glGenBuffers(1, &gl.ibo);
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, col)));
    glBindVertexArray(0);
    return ui;
}

void UiCanvas::begin(glm::ivec2 framebufferSize) {
    framebuffer_ = glm::max(framebufferSize, glm::ivec2(1));
    scale_ = std::min(framebuffer_.x / virtual_.x, framebuffer_.y / virtual_.y);
    offset_ = (glm::vec2(framebuffer_) - virtual_ * scale_) * 0.5f;
    ImGui::SetCurrentContext(context_);
    if (list_) ImGui::EndFrame();  // the previous frame was never ended: drop it
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(virtual_.x, virtual_.y);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    list_ = ImGui::GetBackgroundDrawList();
    clipDepth_ = 0;
}

ImFont* UiCanvas::fontFor(float size) const {
    const float px = size * scale_;
    for (size_t i = 0; i < gl_->fonts.size(); ++i)
        if (kFontSizes[i] >= px) return gl_->fonts[i];
    return gl_->fonts.back();
}

void UiCanvas::rect(const Rect& r, const Colour& colour, float rounding) {
    if (!list_) return;
    list_->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), toImColour(colour), rounding);
}

void UiCanvas::rectOutline(const Rect& r, const Colour& colour, float thickness, float rounding) {
    if (!list_) return;
    list_->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), toImColour(colour), rounding, 0, thickness);
}

void UiCanvas::image(const Texture& texture, const Rect& r, const Colour& tint, const Rect& uv, float rotationDegrees,
                     glm::vec2 pivot) {
    if (!list_) return;
    const glm::vec2 p(r.x + r.w * pivot.x, r.y + r.h * pivot.y);
    const float a = glm::radians(rotationDegrees), c = std::cos(a), s = std::sin(a);
    // Counter-clockwise on a y-down screen.
    auto corner = [&](float x, float y) {
        const glm::vec2 d = glm::vec2(x, y) - p;
        return ImVec2(p.x + d.x * c + d.y * s, p.y - d.x * s + d.y * c);
    };
    list_->AddImageQuad(toTextureId(texture.glId()), corner(r.x, r.y), corner(r.x + r.w, r.y),
                        corner(r.x + r.w, r.y + r.h), corner(r.x, r.y + r.h), ImVec2(uv.x, uv.y + uv.h),
                        ImVec2(uv.x + uv.w, uv.y + uv.h), ImVec2(uv.x + uv.w, uv.y), ImVec2(uv.x, uv.y),
                        toImColour(tint));
}

glm::vec2 UiCanvas::measureText(std::string_view text, float size) const {
    const ImFont* font = fontFor(size);
    const ImVec2 s = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    return {s.x, s.y};
}

void UiCanvas::text(std::string_view text, glm::vec2 pos, float size, const Colour& colour, HAlign h, VAlign v) {
    if (!list_ || size <= 0.0f) return;
    ImFont* font = fontFor(size);
    const glm::vec2 total = measureText(text, size);
    float y = pos.y - (v == VAlign::Middle ? total.y * 0.5f : v == VAlign::Bottom ? total.y : 0.0f);
    const ImU32 col = toImColour(colour);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const char* b = text.data() + start;
        const char* e = text.data() + end;
        const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, b, e).x;
        const float x = pos.x - (h == HAlign::Centre ? w * 0.5f : h == HAlign::Right ? w : 0.0f);
        if (e > b) list_->AddText(font, size, ImVec2(x, y), col, b, e);
        y += size;
        start = end + 1;
    }
}

void UiCanvas::pushClip(const Rect& r) {
    if (!list_) return;
    list_->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), true);
    ++clipDepth_;
}

void UiCanvas::popClip() {
    if (!list_ || clipDepth_ == 0) return;
    list_->PopClipRect();
    --clipDepth_;
}

void UiCanvas::end(FrameStats* stats) {
    if (!list_) return;
    while (clipDepth_ > 0) popClip();
    ImGui::SetCurrentContext(context_);
    ImGui::Render();
    list_ = nullptr;
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return;

    Gl& gl = *gl_;
    glViewport(0, 0, framebuffer_.x, framebuffer_.y);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    gl.program.use();
    // Virtual (y down) to framebuffer pixels to NDC (y up).
    const glm::vec2 sx(2.0f * scale_ / framebuffer_.x, -2.0f * scale_ / framebuffer_.y);
    const glm::vec2 ox(2.0f * offset_.x / framebuffer_.x - 1.0f, 1.0f - 2.0f * offset_.y / framebuffer_.y);
    setUniform(gl.map, glm::vec4(sx, ox));
    setUniform(gl.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* cl = data->CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cl->VtxBuffer.Size * sizeof(ImDrawVert)),
                     cl->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cl->IdxBuffer.Size * sizeof(ImDrawIdx)),
                     cl->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : cl->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            const glm::vec2 lo = toFramebuffer({cmd.ClipRect.x, cmd.ClipRect.y});
            const glm::vec2 hi = toFramebuffer({cmd.ClipRect.z, cmd.ClipRect.w});
            const int x0 = static_cast<int>(std::floor(lo.x)), y0 = static_cast<int>(std::floor(lo.y));
            const int x1 = static_cast<int>(std::ceil(hi.x)), y1 = static_cast<int>(std::ceil(hi.y));
            if (x1 <= x0 || y1 <= y0) continue;
            glScissor(x0, framebuffer_.y - y1, x1 - x0, y1 - y0);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                     reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)),
                                     static_cast<GLint>(cmd.VtxOffset));
            if (stats) {
                stats->drawCalls++;
                stats->triangles += cmd.ElemCount / 3;
            }
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

}  // namespace gw::gfx
