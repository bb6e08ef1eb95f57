/*
 * Holds the table of quality presets and selects one by index.
 */
#include "platform/render/QualitySettings.h"

namespace sky {

const std::vector<QualityPreset>& QualitySettings::presets() {
    // Rows fill QualityPreset by position, so they must follow its field order.
    static const std::vector<QualityPreset> p = {
        {"Low", false, 1024, 40, 0.75f, 0.5f, false, 220},
        {"High", true, 2048, 70, 1.0f, 1.0f, true, 500},
    };
    return p;
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> n;
    for (const auto& p : presets()) n.push_back(p.name);
    return n;
}

void QualitySettings::SetQualityLevel(int index) {
    int last = static_cast<int>(presets().size()) - 1;
    if (index < 0 || index > last) {
        // With two presets, 5 becomes 1 and -3 becomes 0. m_level thus stays a valid index, which
        // current() uses without a check.
        int clamped = std::clamp(index, 0, last);
        m_world.console().Warning("Quality level " + std::to_string(index) + " does not exist; using " +
                                  std::to_string(clamped) + " (" + presets()[static_cast<size_t>(clamped)].name + ")");
        index = clamped;
    }
    m_level = index;
}

}  // namespace sky
