// The synthesised sounds: each is real sound (not silence, not clipped, no NaN), one-shots
// start and end quietly, loops join without a click, and the build wrote every one where the
// content lookup finds it under its content path.
#include "game/sounds/Sounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace skyline::sounds {
namespace {

float Peak(const Buffer& b) {
    float p = 0;
    for (float s : b) p = std::max(p, std::abs(s));
    return p;
}

float Rms(const Buffer& b, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(b[i]) * b[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

TEST(GeneratedSoundsTest, EachIsAudibleCleanAndJoinsOrEndsWithoutAClick) {
    for (const auto& sound : AllSounds()) {
        SCOPED_TRACE(std::string(sound.path));
        const Buffer b = sound.make();
        ASSERT_GT(b.size(), static_cast<size_t>(Frames(0.03)));
        ASSERT_TRUE(std::all_of(b.begin(), b.end(), [](float s) { return std::isfinite(s); }));
        EXPECT_LE(Peak(b), 1.0f);
        EXPECT_GT(Peak(b), 0.2f) << "too quiet to hear over the music";
        if (sound.loops) {
            EXPECT_GE(b.size(), static_cast<size_t>(Frames(0.9))) << "a loop this short drones";
            // The jump from the last sample back to the first must be no larger than the
            // sound's own sample-to-sample movement, or every repeat clicks.
            float largestStep = 0;
            for (size_t i = 1; i < b.size(); ++i) largestStep = std::max(largestStep, std::abs(b[i] - b[i - 1]));
            EXPECT_LE(std::abs(b.front() - b.back()), largestStep);
        } else {
            EXPECT_LE(b.size(), static_cast<size_t>(Frames(4.0))) << "a one-shot should be short";
            EXPECT_LT(std::abs(b.front()), 0.05f);
            EXPECT_LT(std::abs(b.back()), 0.02f);
            // Most of the energy comes early: effects are heard at their event, not after it.
            size_t tenth = b.size() / 10;
            EXPECT_GT(Rms(b, 0, b.size() / 2), Rms(b, b.size() - tenth, tenth));
        }
    }
}

TEST(GeneratedSoundsTest, SynthesisIsDeterministicSoTheBuildCacheHolds) {
    for (const auto& sound : AllSounds()) EXPECT_EQ(sound.make(), sound.make()) << sound.path;
}

TEST(GeneratedSoundsTest, TheBuildWroteEachOneIntoTheGeneratedFolderNotTheSourceTree) {
    sky::Assets assets(SKYLINE_CONTENT_DIR);
    assets.RegisterLoader<sky::AudioClip>([](const std::filesystem::path& f, std::string& error) -> std::shared_ptr<sky::AudioClip> {
        try {
            return sky::AudioClip::LoadWav(f, f.filename().string());
        } catch (const std::exception& e) {
            error = e.what();
            return nullptr;
        }
    });
    std::set<std::string_view> paths;
    for (const auto& sound : AllSounds()) {
        SCOPED_TRACE(std::string(sound.path));
        EXPECT_TRUE(paths.insert(sound.path).second) << "listed twice";
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(SKYLINE_CONTENT_DIR) / sound.path));
        std::string error;
        auto clip = assets.Load<sky::AudioClip>(sound.path, &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->frames(), sound.make().size());
        EXPECT_EQ(clip->frequency(), kRate);
    }
}

}  // namespace
}  // namespace skyline::sounds
