/*
 * Builds audio clips from raw samples, generated tones or WAV bytes, writes them back as WAV, and
 * registers the loader that lets the asset system read them. Loading flows from file to bytes to
 * parsed floats, and these paths all end in Create, which validates the format, cleans the samples
 * and assigns the id. Bad input is reported by exceptions; the registered loader turns them into
 * an error text and a null result.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/World.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace sky {

namespace {
// Atomic, so clips created on different threads still get distinct ids; counting starts at 1.
std::atomic<uint64_t> g_nextClipId{1};

constexpr size_t kMaxWavBytes = size_t(1) << 30;

// WAV fields are little-endian. Assembling them byte by byte works on any host and at unaligned
// addresses.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void Put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels, int frequency) {
    if (channels != 1 && channels != 2) throw std::invalid_argument("an audio clip has 1 or 2 channels");
    if (frequency <= 0 || frequency > 384000) throw std::invalid_argument("an audio clip's sample rate is 1 to 384000 Hz");
    // Samples are interleaved, so a stereo clip needs an even count.
    if (samples.size() % static_cast<size_t>(channels) != 0)
        throw std::invalid_argument("the sample count is not a multiple of the channel count");
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    // NaN and infinities become silence, and the rest is clamped to [-1, 1].
    for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    c->m_samples = std::move(samples);
    c->m_channels = channels;
    c->m_frequency = frequency;
    c->m_id = g_nextClipId++;
    return c;
}

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float hertz, float seconds, float amplitude, int frequency) {
    // Adding 0.5 rounds to the nearest sample; a negative duration gives an empty clip.
    size_t n = static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(frequency) + 0.5f);
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = amplitude * std::sin(2.0f * 3.14159265f * hertz * static_cast<float>(i) / static_cast<float>(frequency));
    return Create(std::move(name), std::move(s), 1, frequency);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& b, const std::string& file) {
    // Returns the exception instead of throwing it, so each call site reads as a visible `throw`.
    auto fail = [&](const std::string& why) -> std::runtime_error { return std::runtime_error(file + ": " + why); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw fail("not a WAV file (no RIFF/WAVE header)");
    int format = -1, channels = 0, bits = 0;
    uint32_t rate = 0, blockAlign = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Walks the chunks in whatever order they come and skips unknown ones. Fewer than 8 trailing
    // bytes cannot hold a chunk header and are ignored.
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        uint32_t size = U32(chunk + 4);
        size_t body = pos + 8;
        // The loop condition guarantees body <= b.size(), so the subtraction cannot wrap.
        if (size > b.size() - body) throw fail("chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' is truncated");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) throw fail("the fmt chunk is too short");
            const uint8_t* f = b.data() + body;
            format = U16(f);
            channels = U16(f + 2);
            rate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            if (format == 0xFFFE) {
                if (size < 40) throw fail("the extensible fmt chunk is too short");
                format = U16(f + 24);  // the sub-format GUID starts with the format tag
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b.data() + body;
            dataSize = size;
        }
        // Chunks are padded to an even size: a body of 5 bytes occupies 6.
        pos = body + size + (size & 1);
    }
    // Checked only after the walk, since the data may come before its format.
    if (format < 0) throw fail("no fmt chunk");
    if (!data) throw fail("no data chunk");
    if (format != 1 && format != 3) throw fail("unsupported sample format " + std::to_string(format) + " (PCM or float only)");
    if (channels != 1 && channels != 2) throw fail("unsupported channel count " + std::to_string(channels) + " (mono or stereo)");
    if (rate == 0 || rate > 384000) throw fail("unsupported sample rate " + std::to_string(rate));
    bool pcmOk = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool floatOk = format == 3 && (bits == 32 || bits == 64);
    if (!pcmOk && !floatOk) throw fail("unsupported sample size of " + std::to_string(bits) + " bits");
    size_t bytes = static_cast<size_t>(bits / 8);
    // Samples must be tightly packed: 16-bit stereo needs a block of 4 bytes. The decoding loop
    // below steps by that size.
    if (blockAlign != bytes * static_cast<size_t>(channels)) throw fail("block size does not match the sample format");
    size_t count = dataSize / bytes;
    // Drops an incomplete last frame: 10 bytes of 16-bit stereo are 5 samples, of which 4 are
    // kept.
    count -= count % static_cast<size_t>(channels);
    std::vector<float> s(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * bytes;
        float v = 0;
        if (format == 3 && bits == 32) {
            uint32_t u = U32(p);
            // Copies the bit pattern; a cast would convert the integer's value.
            std::memcpy(&v, &u, 4);
        } else if (format == 3) {
            uint64_t u = uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32;
            double d;
            std::memcpy(&d, &u, 8);
            v = static_cast<float>(d);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128, so 0 maps to -1.
            v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go into the top of the word so that the shift back down extends the
            // sign: FF FF FF becomes -1.
            int32_t x = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            v = static_cast<float>(x) / 8388608.0f;
        } else {
            // Divides in double, because a float cannot hold every 32-bit integer exactly.
            v = static_cast<float>(static_cast<double>(static_cast<int32_t>(U32(p))) / 2147483648.0);
        }
        s[i] = v;
    }
    auto clip = Create(std::filesystem::path(file).stem().string(), std::move(s), channels, static_cast<int>(rate));
    clip->path = file;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file, const std::string& displayName) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(displayName + ": cannot be opened");
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size < 0) throw std::runtime_error(displayName + ": cannot be read");
    // The size is checked before the buffer is allocated. An empty file passes here and is then
    // refused by FromWav for its missing header.
    if (static_cast<size_t>(size) > kMaxWavBytes) throw std::runtime_error(displayName + ": too large for a sound");
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) throw std::runtime_error(displayName + ": cannot be read");
    return FromWav(bytes, displayName);
}

// Writes 16-bit PCM whatever the clip was loaded from, so finer sample formats lose precision.
std::vector<uint8_t> AudioClip::ToWav() const {
    std::vector<uint8_t> o;
    uint32_t dataBytes = static_cast<uint32_t>(m_samples.size() * 2);
    o.insert(o.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36.
    Put32(o, 36 + dataBytes);
    o.insert(o.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(o, 16);
    Put16(o, 1);
    Put16(o, static_cast<uint16_t>(m_channels));
    Put32(o, static_cast<uint32_t>(m_frequency));
    Put32(o, static_cast<uint32_t>(m_frequency * m_channels * 2));
    Put16(o, static_cast<uint16_t>(m_channels * 2));
    Put16(o, 16);
    o.insert(o.end(), {'d', 'a', 't', 'a'});
    Put32(o, dataBytes);
    // Scales by 32767 so that +1 fits in 16 bits. Reading divides by 32768, so a full-scale sample
    // comes back slightly below 1.
    for (float s : m_samples) Put16(o, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    return o;
}

// Can be called repeatedly: an existing loader for audio clips is left in place.
void EnsureAudioAssets(World& world) {
    Assets& assets = world.assets();
    if (assets.HasLoader<AudioClip>()) return;
    Assets* a = &assets;
    assets.RegisterLoader<AudioClip>([a](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<AudioClip> {
        std::string name = a->ContentPathOf(file);
        // A file without a content path is named by its full path in messages.
        if (name.empty()) name = file.string();
        try {
            return AudioClip::LoadWav(file, name);
        } catch (const std::exception& e) {
            error = e.what();
            return nullptr;
        }
    });
}

// Makes sure the loader is registered before an audio asset is read.
void detail::PrepareAudioAssetRead(LoadContext& c) { EnsureAudioAssets(c.world()); }

}  // namespace sky
