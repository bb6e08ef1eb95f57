#pragma once
// Where sound goes. Voices are handles to one playing sound each (a source's clip or one of its
// one-shots); 0 is no voice.
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>

namespace sky {
class AudioClip;
}

namespace sky::detail {

struct VoiceParams {
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    // Position relative to the listener, in the listener's frame (+X right, +Y up, +Z ahead).
    Vector3 position{0, 0, 0};
    float minDistance = 1;
    float maxDistance = 500;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool hasDevice() const = 0;
    virtual uint32_t CreateVoice() = 0;
    virtual void DestroyVoice(uint32_t voice) = 0;
    virtual void Start(uint32_t voice, const AudioClip& clip, float offsetSeconds, const VoiceParams& p) = 0;
    virtual void Stop(uint32_t voice) = 0;
    virtual void Pause(uint32_t voice) = 0;
    virtual void Resume(uint32_t voice) = 0;
    virtual void Update(uint32_t voice, const VoiceParams& p) = 0;
};

std::unique_ptr<AudioBackend> MakeSilentBackend();
// nullptr when no device opens.
std::unique_ptr<AudioBackend> MakeOpenAlBackend();

}  // namespace sky::detail
