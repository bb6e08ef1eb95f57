#pragma once
// Every sound the game ships, synthesised by code: the build runs skyline_make_sounds, which
// writes each one as a WAV under its content path into the build's generated content folder.
#include "game/sounds/Synth.h"

#include <span>
#include <string_view>

namespace skyline::sounds {

struct GeneratedSound {
    std::string_view path;  // content path, "audio/sfx/Footstep.wav"
    bool loops;             // seamless when played looping (engine, ambience, music)
    Buffer (*make)();       // mono samples at kRate, -1..1
};

// The full list, in a fixed order.
std::span<const GeneratedSound> AllSounds();

}  // namespace skyline::sounds
