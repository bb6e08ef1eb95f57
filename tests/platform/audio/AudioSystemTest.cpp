#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/detail/AudioBackend.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

#include <map>

namespace sky::test {
namespace {

// A sound device that remembers what each voice was told, the way OpenAL keeps a source's
// state: a pause holds only a playing voice, a resume restarts only a paused one.
class RecordingBackend final : public detail::AudioBackend {
public:
    enum class State { Stopped, Playing, Paused };
    explicit RecordingBackend(std::map<uint32_t, State>& voices) : m_voices(voices) {}
    bool hasDevice() const override { return true; }
    uint32_t CreateVoice() override {
        m_voices[m_next] = State::Stopped;
        return m_next++;
    }
    void DestroyVoice(uint32_t v) override { m_voices.erase(v); }
    void Start(uint32_t v, const AudioClip&, float, const detail::VoiceParams&) override { m_voices[v] = State::Playing; }
    void Stop(uint32_t v) override { m_voices[v] = State::Stopped; }
    void Pause(uint32_t v) override {
        if (m_voices[v] == State::Playing) m_voices[v] = State::Paused;
    }
    void Resume(uint32_t v) override {
        if (m_voices[v] == State::Paused) m_voices[v] = State::Playing;
    }
    void Update(uint32_t, const detail::VoiceParams&) override {}

private:
    std::map<uint32_t, State>& m_voices;
    uint32_t m_next = 1;
};
using State = RecordingBackend::State;

TEST(AudioHold, HeldGameTimeSilencesTheWorldAndTheEndOfTheHoldResumesWhereItStood) {
    RegisterAudioModule(Registry::Get());
    std::map<uint32_t, State> voices;  // outlives the world, whose sources stop on the way out
    World world;
    world.System<AudioSystem>().UseBackend(std::make_unique<RecordingBackend>(voices));
    auto source = [&](const char* name, float seconds) -> AudioSource& {
        auto* s = world.CreateGameObject(name).AddComponent<AudioSource>();
        s->SetClip(AudioClip::Tone(name, 440, seconds));
        return *s;
    };
    AudioSource& music = source("Music", 4);
    music.loop = true;
    AudioSource& sfx = source("Sfx", 1);
    AudioSource& pausedByGame = source("Paused", 4);
    AudioSource& resumedMeanwhile = source("Resumed", 4);
    music.Play();
    sfx.PlayOneShot(AudioClip::Tone("hit", 880, 0.5f));
    pausedByGame.Play();
    pausedByGame.Pause();
    resumedMeanwhile.Play();
    resumedMeanwhile.Pause();
    world.Step(6, 1.0f / 60);
    const float musicAt = music.time();
    auto stateOf = [&](uint32_t v) { return voices.at(v); };
    const uint32_t hitVoice = sfx.oneShots().at(0).voice;

    world.time.held = true;  // what the ad overlay sets while a full-screen ad covers the game
    world.Step(1, 1.0f / 60);
    EXPECT_TRUE(world.System<AudioSystem>().silenced());
    EXPECT_EQ(stateOf(music.voice()), State::Paused);
    EXPECT_EQ(stateOf(hitVoice), State::Paused);
    // Sounds the game starts under the ad wait for its end; so does a clip it unpauses.
    sfx.Play();
    sfx.PlayOneShot(AudioClip::Tone("late", 660, 0.2f));
    resumedMeanwhile.UnPause();
    for (const uint32_t v : {sfx.voice(), sfx.oneShots().back().voice, resumedMeanwhile.voice()})
        EXPECT_EQ(stateOf(v), State::Paused) << "voice " << v;
    world.Step(180, 1.0f / 60);  // longer than the one-shots and the clip
    EXPECT_FLOAT_EQ(music.time(), musicAt) << "no playback clock moves under the hold";
    EXPECT_EQ(sfx.oneShotCount(), 2u);
    EXPECT_TRUE(sfx.isPlaying());

    world.time.held = false;
    world.Step(1, 1.0f / 60);
    EXPECT_FALSE(world.System<AudioSystem>().silenced());
    for (const uint32_t v : {music.voice(), hitVoice, sfx.voice(), resumedMeanwhile.voice()})
        EXPECT_EQ(stateOf(v), State::Playing) << "voice " << v;
    EXPECT_EQ(stateOf(pausedByGame.voice()), State::Paused) << "the game's own pause outlasts the hold";
    EXPECT_NEAR(music.time(), musicAt + 1.0f / 60, 1e-4f);
    world.Step(60, 1.0f / 60);
    EXPECT_FALSE(sfx.isPlaying()) << "the clip and one-shots run out after the hold";
}

}  // namespace
}  // namespace sky::test
