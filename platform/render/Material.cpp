/*
 * Builds a Material from a JSON document, one key at a time, starting from the class defaults, so
 * absent keys keep them. ReadMaterial checks each value's type before using it and reports a
 * mismatch through the reader; FromJson catches the resulting LoadError and turns it into an error
 * text and a null result.
 */
#include "platform/render/Material.h"
#include "platform/core/JsonInput.h"
#include "platform/reflect/JsonReader.h"

namespace sky {

namespace {
// Colours are gathered in locals and assigned at the end, so a rejected value leaves out as it
// was. Three components give alpha 1.
bool ReadColor(const nlohmann::json& j, Color& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t k = 0; k < j.size(); ++k) {
            if (!JsonToFloat(j[k], c[k])) return false;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        unsigned v[4] = {0, 0, 0, 255};
        // Each step reads two hex digits after the '#'. "#FF8000" runs for k = 0 to 2 and gives
        // 255, 128, 0, while alpha keeps its 255.
        for (size_t k = 0; k * 2 + 1 < s.size(); ++k) {
            try {
                v[k] = static_cast<unsigned>(std::stoul(s.substr(1 + k * 2, 2), nullptr, 16));
            } catch (...) {
                return false;
            }
        }
        out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
        return true;
    }
    return false;
}

void ReadMaterial(JsonReader& r, const nlohmann::json& doc,
                  const std::function<std::shared_ptr<Texture>(const std::string&, std::string&)>& loadTexture,
                  Material& m) {
    // The code after each check relies on Fail not returning, for example when it calls get on a
    // value of the wrong type.
    if (!doc.is_object()) r.Fail("a material is a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const auto& v = it.value();
        auto atKey = r.Enter(key);
        if (key == "color" || key == "emission") {
            if (!ReadColor(v, key == "color" ? m.color : m.emission)) r.Fail("expected [r, g, b(, a)] or \"#RRGGBB(AA)\"");
        } else if (key == "texture") {
            if (!v.is_string()) r.Fail("expected a content path");
            std::string why;
            // An empty loadTexture counts as a failed load, so a document with a texture is then
            // rejected.
            m.mainTexture = loadTexture ? loadTexture(v.get<std::string>(), why) : nullptr;
            if (!m.mainTexture) r.Fail(why.empty() ? std::string("cannot load") : why);
        } else if (key == "renderMode") {
            const auto& names = EnumNames<RenderMode>::names;
            bool ok = false;
            // The position in names is the enum value, so both lists must keep the same order:
            // "Additive" at 2 becomes RenderMode::Additive.
            if (v.is_string())
                for (size_t k = 0; k < std::size(names); ++k)
                    if (v.get<std::string>() == names[k]) { m.renderMode = static_cast<RenderMode>(k); ok = true; }
            if (!ok) r.Fail("expected Opaque, Transparent or Additive");
        } else if (key == "lit") {
            if (!v.is_boolean()) r.Fail("expected true or false");
            m.lit = v.get<bool>();
        } else if (key == "name") {
            if (!v.is_string()) r.Fail("expected text");
            m.name = v.get<std::string>();
        } else {
            r.Fail("unknown material key");
        }
    }
}

}  // namespace

std::shared_ptr<Material> Material::FromJson(
    const nlohmann::json& doc, const std::function<std::shared_ptr<Texture>(const std::string&, std::string&)>& loadTexture,
    std::string& error) {
    auto m = std::make_shared<Material>();
    // The file is named by the caller; the error starts at the JSON path.
    JsonReader r("");
    try {
        ReadMaterial(r, doc, loadTexture, *m);
    } catch (const LoadError& e) {
        // On failure the half-filled material is dropped with m. An empty path is shown as "/",
        // meaning the document itself.
        error = (e.jsonPath().empty() ? "/" : e.jsonPath()) + ": " + e.message();
        return nullptr;
    }
    return m;
}

std::shared_ptr<const Material> Material::Default() {
    // One instance is shared by all callers, and const keeps them from changing it for each other.
    static auto m = std::make_shared<const Material>();
    return m;
}

}  // namespace sky
