#pragma once
// A frame-rate label: once every `refresh` seconds (plus a frame) it samples the smoothed
// frame rate of that one frame, and writes it through `display` every frame. Frames and
// seconds are real ones, whatever the time scale. The label is a developer option: it shows
// only while the stored setting `developerSetting` is non-zero (off by default).
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Text.h"

#include <string>

namespace skyline {

class FPSCounter : public sky::Component {
public:
    // Seconds until the next sample.
    float timer = 0;
    // Seconds between samples; 0 samples every frame.
    float refresh = 0.5f;
    // The last sample, a whole number.
    float avgFramerate = 0;
    // "{0}" receives the frame rate.
    std::string display = "{0} FPS";
    // Stored setting (whole number) that turns the label on; players never see it otherwise.
    std::string developerSetting = "developer.showFps";
    // The label on the same object, found at start.
    sky::Ref<sky::Text> m_Text;

    // `display` with "{0}" replaced by the sample.
    std::string Label() const;

    void Start() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<FPSCounter>& t);

private:
    float m_SmoothRealDelta = 0;  // seconds
    // The label last written and what it was made from: it is built again only when one of
    // those or the label's text changed.
    std::string m_Written;
    std::string m_WrittenDisplay;
    float m_WrittenRate = 0;
    bool m_HasWritten = false;
};

}  // namespace skyline
