#include "platform/render/Material.h"
#include "platform/core/JsonInput.h"

namespace sky {

namespace {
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
}  // namespace

std::shared_ptr<Material> Material::FromJson(
    const nlohmann::json& doc, const std::function<std::shared_ptr<Texture>(const std::string&, std::string&)>& loadTexture,
    std::string& error) {
    if (!doc.is_object()) {
        error = "/: a material is a JSON object";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const auto& v = it.value();
        if (key == "color" || key == "emission") {
            if (!ReadColor(v, key == "color" ? m->color : m->emission)) {
                error = "/" + key + ": expected [r, g, b(, a)] or \"#RRGGBB(AA)\"";
                return nullptr;
            }
        } else if (key == "texture") {
            if (!v.is_string()) { error = "/texture: expected a content path"; return nullptr; }
            std::string why;
            m->mainTexture = loadTexture ? loadTexture(v.get<std::string>(), why) : nullptr;
            if (!m->mainTexture) { error = "/texture: " + (why.empty() ? std::string("cannot load") : why); return nullptr; }
        } else if (key == "renderMode") {
            const auto& names = EnumNames<RenderMode>::names;
            bool ok = false;
            if (v.is_string())
                for (size_t k = 0; k < std::size(names); ++k)
                    if (v.get<std::string>() == names[k]) { m->renderMode = static_cast<RenderMode>(k); ok = true; }
            if (!ok) { error = "/renderMode: expected Opaque, Transparent or Additive"; return nullptr; }
        } else if (key == "lit") {
            if (!v.is_boolean()) { error = "/lit: expected true or false"; return nullptr; }
            m->lit = v.get<bool>();
        } else if (key == "name") {
            if (!v.is_string()) { error = "/name: expected text"; return nullptr; }
            m->name = v.get<std::string>();
        } else {
            error = "/" + key + ": unknown material key";
            return nullptr;
        }
    }
    return m;
}

std::shared_ptr<const Material> Material::Default() {
    static auto m = std::make_shared<const Material>();
    return m;
}

}  // namespace sky
