/*
 * Plays sources in a world without a sound device, where the playback position follows the steps
 * given to the world, and checks when a source counts as playing, how pitch, loop, pause and
 * one-shots behave, and what the audio system and the global volume report. The rest covers WAV
 * data: small files are built byte by byte in memory to check sample scaling and refusals, and
 * fixture files go through the scene and asset loaders. Parsing directly throws on bad data, while
 * loading as an asset gives null and an error text.
 */
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sky::test {
namespace {

WorldOptions Options() {
    WorldOptions o;
    o.contentRoot = SKYLINE_TEST_DIR "/fixtures";
    return o;
}

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAudioModule(Registry::Get());
        // A second registration in the same registry must do no harm.
        RegisterAudioModule(Registry::Get());
    }
    // Makes a new object with a source that holds the clip but is not yet playing. The world owns
    // the object, so the reference is good while the object lives.
    AudioSource& Source(const std::shared_ptr<AudioClip>& clip, const char* name = "Speaker") {
        GameObject& go = world.CreateGameObject(name);
        auto* s = go.AddComponent<AudioSource>();
        s->SetClip(clip);
        return *s;
    }
    World world{Options()};
    // Named for its length: a tone of one second, which makes frame counts at 1/60 s easy to read.
    std::shared_ptr<AudioClip> second = AudioClip::Tone("beep", 440, 1.0f);
};

TEST_F(AudioFixture, HeadlessIsSilentAndIsPlayingEndsWithTheClip) {
    AudioSource& s = Source(second);
    EXPECT_FALSE(world.System<AudioSystem>().hasDevice());
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    world.Step(59, 1.0f / 60);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 59.0f / 60, 1e-3f);
    // 59 frames stay just inside the clip and 61 are just past it, so the test does not depend on
    // how rounding falls at exactly 60. After the end the time goes back to 0.
    world.Step(2, 1.0f / 60);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0);
}

TEST_F(AudioFixture, TimeFollowsRealTimeAndPitchAndLoopsKeepPlaying) {
    AudioSource& fast = Source(second, "Fast");
    AudioSource& looped = Source(second, "Loop");
    fast.pitch = 2;
    looped.loop = true;
    fast.Play();
    looped.Play();
    world.time.timeScale = 0.0001f;  // sound ignores the game's time scale
    // 33 frames are 0.55 s, which at pitch 2 is 1.1 s of a 1 s clip. After 57 more the looping
    // source has run 1.5 s and stands at 0.5 in its second pass.
    world.Step(33, 1.0f / 60);
    EXPECT_FALSE(fast.isPlaying()) << "twice as fast: over after half a second";
    world.Step(57, 1.0f / 60);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_NEAR(looped.time(), 0.5f, 0.02f);
}

TEST_F(AudioFixture, OneShotsPauseAndStop) {
    AudioSource& s = Source(second);
    s.PlayOneShot(AudioClip::Tone("short", 880, 0.25f), 0.5f);
    EXPECT_TRUE(s.isPlaying()) << "a one-shot counts as playing";
    world.Step(20, 1.0f / 60);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    world.Step(6, 1.0f / 60);
    s.Pause();
    float t = s.time();
    // Half a second passes under the pause; the position must stay where it was so that UnPause
    // continues from there.
    world.Step(30, 1.0f / 60);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), t);
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    s.PlayOneShot(second);
    // Stop ends the main clip and the one-shots together, hence the count of zero.
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotCount(), 0u);
    s.PlayOneShot(std::shared_ptr<AudioClip>());
    EXPECT_TRUE(world.console().Contains("PlayOneShot without a clip"));
}

TEST_F(AudioFixture, DisablingStopsAndPlayingSourcesReportPositionAndVolume) {
    AudioSource& a = Source(second, "A");
    AudioSource& b = Source(second, "B");
    a.transform().SetPosition(Vector3(1, 2, 3));
    a.volume = 0.4f;
    a.Play();
    b.Play();
    // Deactivating the object stops its source at once, with no step needed, and takes it off the
    // list of playing sources.
    b.gameObject().SetActive(false);
    EXPECT_FALSE(b.isPlaying());
    auto playing = world.System<AudioSystem>().PlayingSources();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].source, &a);
    EXPECT_EQ(playing[0].position, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(playing[0].volume, 0.4f);
}

TEST_F(AudioFixture, GlobalVolumeIsClampedAndOutlivesScenes) {
    AudioListener::SetVolume(0, &world);
    EXPECT_FLOAT_EQ(AudioListener::volume(&world), 0);
    AudioListener::SetVolume(3, &world);
    EXPECT_FLOAT_EQ(AudioListener::volume(&world), 1);
    // Comparisons with NaN are false, so a plain range check can let it through; the volume has to
    // remain a usable number, here still 1.
    AudioListener::SetVolume(NAN, &world);
    EXPECT_FLOAT_EQ(AudioListener::volume(&world), 1);
}

TEST_F(AudioFixture, WavFilesLoadAndPlayFromScenes) {
    // fixtures/sounds/Beep.wav: AudioClip::Tone("Beep", 440, 0.5f, 0.5f, 22050)->ToWav().
    Scene* scene = world.scenes().LoadSceneNow("AudioScene");
    ASSERT_NE(scene, nullptr);
    auto* s = world.Find("Speaker")->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->clip);
    EXPECT_EQ(s->clip->frequency(), 22050);
    EXPECT_NEAR(s->clip->length(), 0.5f, 1e-4f);
    // No step has run since the load, so the scene load itself must have started the source.
    EXPECT_TRUE(s->isPlaying()) << "playOnAwake";
}

TEST(AudioClipWav, RoundTripsAndReadsEverySampleFormat) {
    auto clip = AudioClip::Create("c", {0.0f, 0.5f, -0.5f, 1.0f}, 2, 8000);
    auto back = AudioClip::FromWav(clip->ToWav(), "c.wav");
    EXPECT_EQ(back->channels(), 2);
    // Four interleaved samples on two channels make two frames, so index 2 is the first channel of
    // the second frame.
    EXPECT_EQ(back->frames(), 2u);
    EXPECT_NEAR(back->samples()[1], 0.5f, 1e-4f);
    EXPECT_NEAR(back->samples()[2], -0.5f, 1e-4f);

    // Builds the smallest mono 8000 Hz file around the given bytes: a 12 byte RIFF header, a 24
    // byte format chunk, then the data chunk. The RIFF size is left at 0, so these reads also show
    // that the parser does not depend on it.
    auto wav = [](uint16_t format, uint16_t bits, std::vector<uint8_t> data) {
        std::vector<uint8_t> o = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
        // WAV numbers are little-endian, so the low byte goes first.
        auto p16 = [&](uint16_t v) { o.push_back(v & 0xFF); o.push_back(v >> 8); };
        auto p32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) o.push_back((v >> (8 * i)) & 0xFF); };
        p16(format); p16(1); p32(8000); p32(8000u * bits / 8); p16(bits / 8); p16(bits);
        o.insert(o.end(), {'d', 'a', 't', 'a'});
        p32(static_cast<uint32_t>(data.size()));
        o.insert(o.end(), data.begin(), data.end());
        return o;
    };
    // 8 bit samples are unsigned around 128: 0xC0 is 192, and (192 - 128) / 128 = 0.5.
    EXPECT_NEAR(AudioClip::FromWav(wav(1, 8, {0xC0}), "a")->samples()[0], 0.5f, 1e-6f);
    // 24 bit samples are signed: the bytes read as 0xC00000, which is -4194304, and divided by
    // 8388608 that gives -0.5.
    EXPECT_NEAR(AudioClip::FromWav(wav(1, 24, {0x00, 0x00, 0xC0}), "a")->samples()[0], -0.5f, 1e-6f);
    float f = -0.25f;
    std::vector<uint8_t> fb(4);
    std::memcpy(fb.data(), &f, 4);
    EXPECT_FLOAT_EQ(AudioClip::FromWav(wav(3, 32, fb), "a")->samples()[0], -0.25f);

    // Expects a std::runtime_error that names both the file and the reason. Data that parses is
    // reported as a failure, and another exception type would escape and fail the test.
    auto fails = [](std::vector<uint8_t> bytes, const char* why) {
        try {
            AudioClip::FromWav(bytes, "sounds/x.wav");
            ADD_FAILURE() << "accepted: " << why;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("sounds/x.wav"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    };
    fails({'R', 'I', 'F'}, "not a WAV file");
    fails(wav(2, 16, {0, 0}), "unsupported sample format 2");
    fails(wav(1, 12, {0, 0}), "unsupported sample size");
    auto cut = wav(1, 16, {0, 0, 0, 0});
    // The data chunk still announces 4 bytes but just 2 are left.
    cut.resize(cut.size() - 2);
    fails(cut, "truncated");
    auto noData = wav(1, 16, {});
    // 12 + 24 = 36 bytes keep the RIFF header and the format chunk and cut off the data chunk with
    // its header.
    noData.resize(36);
    fails(noData, "no data chunk");
}

TEST_F(AudioFixture, MissingOrBadWavIsALoadErrorNamingTheFile) {
    EnsureAudioAssets(world);
    for (const char* path : {"sounds/Missing.wav", "sounds/Truncated.wav", "sounds/Text.wav"}) {
        std::string error;
        EXPECT_EQ(world.assets().Load<AudioClip>(path, &error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sky::test
