// Writes the flow's generated sounds: a short click and a calm looping menu tune.
//   skyline_flow_sounds <output folder>
#include "platform/audio/AudioClip.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

// Sample rate of both sounds. The generators and the clips they fill share it, so a change here
// keeps the pitch.
constexpr int kRate = 22050;

bool Write(const std::filesystem::path& file, const sky::AudioClip& clip) {
    std::vector<uint8_t> bytes = clip.ToWav();
    // Binary mode matters on Windows, where text mode would expand each 0x0A byte and spoil the
    // sound data.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A 60 ms tick: a falling sine with a fast decay, soft enough to repeat often.
std::vector<float> Click() {
    // 22050 * 60 / 1000 gives 1323 frames.
    const int n = kRate * 60 / 1000;
    std::vector<float> s(static_cast<size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 1800.0 - 12000.0 * t;
        // The phase is summed frame by frame because the pitch moves, from 1800 Hz down to about
        // 1080 Hz at 60 ms; sin(2 * pi * f * t) with a changing f would fall twice as fast.
        phase += 2 * std::numbers::pi * f / kRate;
        s[static_cast<size_t>(i)] = static_cast<float>(0.6 * std::sin(phase) * std::exp(-t * 70.0));
    }
    return s;
}

// Eight bars of a I-vi-IV-V progression with a plucked melody, seamless when looped.
std::vector<float> Music() {
    const double beat = 0.5;
    const int beatsPerChord = 4;
    const double chords[4][3] = {{261.63, 329.63, 392.00}, {220.00, 261.63, 329.63},
                                 {174.61, 220.00, 261.63}, {196.00, 246.94, 293.66}};
    const double melody[16] = {523.25, 659.25, 587.33, 523.25, 440.00, 523.25, 659.25, 523.25,
                               349.23, 440.00, 523.25, 440.00, 392.00, 493.88, 587.33, 493.88};
    const int bars = 8;
    // 8 * 4 * 0.5 * 22050 gives 352,800 frames, or 16 seconds. Chords and melody both repeat after
    // 16 beats, so they go round exactly twice.
    const int total = static_cast<int>(bars * beatsPerChord * beat * kRate);
    std::vector<float> s(static_cast<size_t>(total));
    const int beatFrames = static_cast<int>(beat * kRate);
    for (int i = 0; i < total; ++i) {
        double t = static_cast<double>(i) / kRate;
        // Frame 60,000 falls in beat 5, about 0.22 s into it: the second chord sounds under melody
        // note 5, 659.25 Hz.
        int beatIndex = i / beatFrames;
        double inBeat = static_cast<double>(i % beatFrames) / kRate;
        const double* chord = chords[(beatIndex / beatsPerChord) % 4];
        double pad = 0;
        for (int k = 0; k < 3; ++k) pad += std::sin(2 * std::numbers::pi * chord[k] * t);
        // Three sines at 0.06 reach at most 0.18, and the pluck adds up to 0.22, so the sum stays
        // within 0.4 and cannot clip.
        pad *= 0.06;
        double note = melody[beatIndex % 16];
        // The decay restarts with each beat and is down to about 8% by its end, which gives the
        // plucked sound.
        double pluck = 0.22 * std::sin(2 * std::numbers::pi * note * t) * std::exp(-inBeat * 5.0);
        s[static_cast<size_t>(i)] = static_cast<float>(pad + pluck);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skyline_flow_sounds <output folder>\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // A folder that cannot be made is not reported here; the first Write then fails, which skips
    // the second and ends with exit code 1.
    std::filesystem::create_directories(dir, ec);
    bool ok = Write(dir / "Click.wav", *sky::AudioClip::Create("Click", Click(), 1, kRate)) &&
              Write(dir / "MenuMusic.wav", *sky::AudioClip::Create("MenuMusic", Music(), 1, kRate));
    if (!ok) std::fprintf(stderr, "skyline_flow_sounds: cannot write into %s\n", dir.string().c_str());
    return ok ? 0 : 1;
}
