#pragma once
// Sound data: interleaved float samples (-1..1) with a channel count and a sample rate, read
// from WAV files in content/ (PCM 8/16/24/32-bit or float 32/64-bit, mono or stereo) or made
// by code (procedural sounds, tests). Immutable once made and shared by every source.
#include "platform/core/Assets.h"
#include "platform/reflect/FieldTraits.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sky {

class World;

class AudioClip {
public:
    std::string name;
    std::string path;  // content path, "" for clips made in code

    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    // Sample frames (one sample per channel each).
    size_t frames() const { return m_channels > 0 ? m_samples.size() / static_cast<size_t>(m_channels) : 0; }
    // Seconds.
    float length() const { return m_frequency > 0 ? static_cast<float>(frames()) / static_cast<float>(m_frequency) : 0.0f; }
    const std::vector<float>& samples() const { return m_samples; }
    // Unique per clip for the process; backends key their buffers by it.
    uint64_t id() const { return m_id; }

    // Interleaved samples; channels 1 or 2, frequency 1..384000 Hz. Throws std::invalid_argument.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels, int frequency);
    // A mono sine tone of `seconds` at `hertz`, amplitude 0..1.
    static std::shared_ptr<AudioClip> Tone(std::string name, float hertz, float seconds, float amplitude = 0.5f,
                                           int frequency = 44100);
    // Parses WAV bytes; throws std::runtime_error naming `displayName` and what is wrong.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<uint8_t>& bytes, const std::string& displayName);
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, const std::string& displayName);
    // 16-bit PCM WAV bytes of a clip (tools that write generated sounds, tests).
    std::vector<uint8_t> ToWav() const;

private:
    std::vector<float> m_samples;
    int m_channels = 1;
    int m_frequency = 44100;
    uint64_t m_id = 0;
};

// Registers the WAV loader on the world's Assets. Idempotent.
void EnsureAudioAssets(World& world);

namespace detail {
void PrepareAudioAssetRead(LoadContext& c);
}

// Scene fields naming a sound make sure the loader exists on the loading world first.
template <> struct FieldTraits<AssetRef<AudioClip>> {
    static std::string Name() { return "Asset"; }
    static void Read(AssetRef<AudioClip>& a, const nlohmann::json& j, LoadContext& c) {
        a.asset.reset();
        a.path.clear();
        if (j.is_null()) return;
        detail::PrepareAudioAssetRead(c);
        auto loaded = codec::ReadAsset(j, c, a.path, [&c](std::string_view p, std::string& err) {
            return std::static_pointer_cast<void>(c.assets().Load<AudioClip>(p, &err));
        });
        a.asset = std::static_pointer_cast<AudioClip>(loaded);
    }
    static nlohmann::json Write(const AssetRef<AudioClip>& a, const SaveContext&) {
        return a.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(a.path);
    }
};

}  // namespace sky
