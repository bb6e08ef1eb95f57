#pragma once
// What the tweening layer can animate besides plain getters and setters: the renderer's
// materials and the UI's canvas groups implement AlphaTarget, the UI's text labels TextTarget.
#include <string>

namespace sky {

class AlphaTarget {
public:
    virtual ~AlphaTarget() = default;
    // Opacity, 0 (clear) to 1 (opaque).
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

class TextTarget {
public:
    virtual ~TextTarget() = default;
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

}  // namespace sky
