#pragma once
// How a surface looks: colour with alpha, emission, an optional texture, and whether it is lit
// and blended. Material files are JSON in content/materials/:
//   { "color": [1, 0.5, 0, 1], "emission": [0, 0, 0], "texture": "sprites/Brick.png",
//     "renderMode": "Transparent", "lit": true }
// Every key is optional; an unknown key or a wrong-typed value rejects the file.
//
// A renderer shares its material file with every other user until code asks for its own
// copy (MeshRenderer::material()); then changes to the copy affect that object only.
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace sky {

enum class RenderMode { Opaque, Transparent, Additive };
template <class E> struct EnumNames;
template <> struct EnumNames<RenderMode> {
    static constexpr const char* names[] = {"Opaque", "Transparent", "Additive"};
};

class Material {
public:
    Color color = Color::White();
    Color emission = Color::Black();
    std::shared_ptr<Texture> mainTexture;
    RenderMode renderMode = RenderMode::Opaque;
    bool lit = true;
    std::string name;

    // Opaque materials ignore alpha; Transparent blends by it; Additive adds colour.
    bool blended() const { return renderMode != RenderMode::Opaque; }
    void SetColor(const Color& c) { color = c; }
    void SetAlpha(float a) { color.a = a; }

    // Parses a material document. `loadTexture` resolves texture paths (content assets).
    // nullptr with `error` naming the JSON key when the document is invalid.
    static std::shared_ptr<Material> FromJson(
        const nlohmann::json& doc, const std::function<std::shared_ptr<Texture>(const std::string&, std::string&)>& loadTexture,
        std::string& error);
    // The material of renderers that name none: white, lit, opaque.
    static std::shared_ptr<const Material> Default();
};

}  // namespace sky
