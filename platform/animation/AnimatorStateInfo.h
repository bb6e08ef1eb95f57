#pragma once
// What an animator layer plays: a copy taken when asked, valid after the controller changes.
#include <string>
#include <string_view>

namespace sky {

struct AnimatorStateInfo {
    std::string name;       // state name ("" when the layer plays nothing)
    std::string layerName;  // for full-path names: "Base Layer.Grounded"
    std::string tag;
    // Time in the state as a fraction of its length: grows past 1 (2.5 = half-way through the
    // third loop of a looping clip; past the end of a non-looping clip, which holds its last
    // frame).
    float normalizedTime = 0;
    // Seconds of one pass through the state's motion at the state's own speed.
    float length = 0;
    // State speed times its speed parameter (the animator's speed not included).
    float speed = 1;
    bool loop = false;

    // The state's name, or "<layer>.<state>".
    bool IsName(std::string_view n) const {
        if (n == name) return true;
        return n.size() == layerName.size() + 1 + name.size() && n.substr(0, layerName.size()) == layerName &&
               n[layerName.size()] == '.' && n.substr(layerName.size() + 1) == name;
    }
    bool IsTag(std::string_view t) const { return t == tag; }
};

}  // namespace sky
