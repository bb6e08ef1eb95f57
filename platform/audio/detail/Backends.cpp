/*
 * Provides the two outputs behind AudioBackend: a silent one that only hands out voice numbers,
 * and one that drives OpenAL. In the OpenAL one a voice is an OpenAL source, and Start attaches
 * the clip's buffer, applies the parameters through Update and plays from the offset. Sample data
 * is uploaded on a clip's first start and shared by later ones through a map keyed by clip id. The
 * context made in Open must be current for these calls.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/detail/AudioBackend.h"
#include "platform/core/Console.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace sky::detail {

namespace {

class SilentBackend final : public AudioBackend {
public:
    bool hasDevice() const override { return false; }
    uint32_t CreateVoice() override { return m_next++; }
    void DestroyVoice(uint32_t) override {}
    void Start(uint32_t, const AudioClip&, float, const VoiceParams&) override {}
    void Stop(uint32_t) override {}
    void Pause(uint32_t) override {}
    void Resume(uint32_t) override {}
    void Update(uint32_t, const VoiceParams&) override {}

private:
    // Starts at 1 because callers take 0 as no voice and would ask for another on each Play.
    uint32_t m_next = 1;
};

class OpenAlBackend final : public AudioBackend {
public:
    // May return false with the device or context already made; the destructor then releases
    // whichever exists.
    bool Open() {
        m_device = alcOpenDevice(nullptr);
        if (!m_device) return false;
        m_context = alcCreateContext(m_device, nullptr);
        if (!m_context || !alcMakeContextCurrent(m_context)) return false;
        // Gain falls as reference distance over distance: with minDistance 1, a sound 4 m away
        // plays at a quarter. Nearer than minDistance or beyond maxDistance it changes no further.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        return true;
    }
    ~OpenAlBackend() override {
        if (m_context) {
            alcMakeContextCurrent(m_context);
            // Sources go before buffers, since OpenAL refuses to delete a buffer still attached to
            // a source. The context is then released before it is destroyed, and the device closes
            // last.
            for (ALuint s : m_sources) {
                alSourceStop(s);
                alDeleteSources(1, &s);
            }
            for (auto& [id, b] : m_buffers) alDeleteBuffers(1, &b);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(m_context);
        }
        if (m_device) alcCloseDevice(m_device);
    }
    bool hasDevice() const override { return true; }
    uint32_t CreateVoice() override {
        ALuint s = 0;
        alGenSources(1, &s);
        // A device has a limited number of sources. On failure the caller gets 0, which the other
        // voice methods ignore, so the sound is silent but its clock still runs.
        if (alGetError() != AL_NO_ERROR || s == 0) return 0;
        m_sources.push_back(s);
        return s;
    }
    void DestroyVoice(uint32_t voice) override {
        auto it = std::find(m_sources.begin(), m_sources.end(), voice);
        if (it == m_sources.end()) return;
        ALuint s = voice;
        alSourceStop(s);
        alDeleteSources(1, &s);
        m_sources.erase(it);
    }
    void Start(uint32_t voice, const AudioClip& clip, float offset, const VoiceParams& p) override {
        if (!voice) return;
        ALuint buffer = Buffer(clip);
        // OpenAL does not let the buffer of a playing or paused source be changed, so the voice is
        // stopped first.
        alSourceStop(voice);
        alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
        Update(voice, p);
        alSourcef(voice, AL_SEC_OFFSET, offset);
        alSourcePlay(voice);
        // OpenAL keeps an error until it is read. Clearing it here stops CreateVoice or Buffer
        // from taking an old error for their own.
        alGetError();
    }
    void Stop(uint32_t voice) override {
        if (voice) alSourceStop(voice);
    }
    void Pause(uint32_t voice) override {
        if (voice) alSourcePause(voice);
    }
    void Resume(uint32_t voice) override {
        if (!voice) return;
        // Playing a source that already plays would start it over.
        ALint state = 0;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (state == AL_PAUSED) alSourcePlay(voice);
    }
    void Update(uint32_t voice, const VoiceParams& p) override {
        if (!voice) return;
        alSourcef(voice, AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
        alSourcef(voice, AL_PITCH, std::max(p.pitch, 0.01f));  // OpenAL refuses a pitch of 0
        alSourcei(voice, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        // Positions arrive already in the listener's frame, so OpenAL's own listener stays at its
        // default place.
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
        // OpenAL's frame is right-handed with the listener looking down -Z.
        alSource3f(voice, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        alSourcef(voice, AL_REFERENCE_DISTANCE, std::max(0.01f, p.minDistance));
        // Keeps the range in order: minDistance 10 with maxDistance 5 gives a maximum of 10.
        alSourcef(voice, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
    }

private:
    // Converts and uploads a clip once. Clips do not change after creation, so the buffer stays
    // valid and is kept until the backend is destroyed.
    ALuint Buffer(const AudioClip& clip) {
        auto it = m_buffers.find(clip.id());
        if (it != m_buffers.end()) return it->second;
        std::vector<int16_t> pcm(clip.samples().size());
        // Clamping keeps loud samples from overflowing 16 bits: 1.5 becomes 32767, 0.5 becomes
        // 16384 and -1 becomes -32767.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(clip.samples()[i], -1.0f, 1.0f) * 32767.0f));
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.frequency());
        if (alGetError() != AL_NO_ERROR) LogWarning("Audio: clip '" + clip.name + "' could not be given to the device");
        // Stored even after a failed upload, so a clip the device refuses is warned about once and
        // not on each start.
        m_buffers[clip.id()] = b;
        return b;
    }

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    std::vector<ALuint> m_sources;
    std::map<uint64_t, ALuint> m_buffers;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSilentBackend() { return std::make_unique<SilentBackend>(); }

std::unique_ptr<AudioBackend> MakeOpenAlBackend() {
    auto b = std::make_unique<OpenAlBackend>();
    // Returning null here destroys the half-opened backend, and AudioSystem falls back to the
    // silent one.
    if (!b->Open()) return nullptr;
    return b;
}

}  // namespace sky::detail
