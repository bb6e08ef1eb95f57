#pragma once
// Building blocks for the game's synthesised sounds: oscillators, seeded noise, envelopes and
// one-pole / state-variable filters over mono float buffers at one sample rate.
//
// Everything is deterministic (noise comes from a seeded generator), so a build writes the same
// bytes every time and the build cache stays valid.
#include <cstdint>
#include <random>
#include <vector>

namespace skyline::sounds {

using Buffer = std::vector<float>;

inline constexpr int kRate = 22050;  // Hz; enough for game effects, half the size of 44.1 kHz

// Frames in `seconds` of sound.
int Frames(double seconds);
double Time(int frame);

// White noise, -1..1, from a generator seeded with `seed`.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_rng(seed) {}
    float operator()() { return m_dist(m_rng); }

private:
    std::mt19937 m_rng;
    std::uniform_real_distribution<float> m_dist{-1.0f, 1.0f};
};

// A sine whose frequency can change every sample without clicks (phase is integrated).
class Osc {
public:
    float Sine(double hertz);
    float Saw(double hertz);      // naive sawtooth, -1..1
    float Square(double hertz);   // -1 or 1
    float Triangle(double hertz);

private:
    float Advance(double hertz);  // returns the phase in 0..1 before the step
    double m_phase = 0;
};

// One-pole low-pass; `cutoff` in Hz may change per sample.
class LowPass {
public:
    float operator()(float x, double cutoff);

private:
    float m_y = 0;
};

// Chamberlin state-variable filter: band-pass and high-pass outputs, `q` 0.5..20.
class BandPass {
public:
    float operator()(float x, double centre, double q);
    float highPass() const { return m_high; }

private:
    float m_low = 0, m_band = 0, m_high = 0;
};

// Exponential decay: 1 at t = 0, 1/e after `tau` seconds.
double Decay(double t, double tau);
// Attack-decay: rises over `attack` seconds, then decays with `tau`.
double AttackDecay(double t, double attack, double tau);

// Mixes `source` into `target` from `atFrame` with `gain`, growing `target` as needed.
void Mix(Buffer& target, const Buffer& source, int atFrame, float gain = 1.0f);
// Scales so the loudest sample reaches `peak` (0..1); silent buffers stay silent.
void Normalise(Buffer& b, float peak);
// Short linear fades at both ends so one-shot sounds start and end without a click.
void FadeEdges(Buffer& b, double fadeIn, double fadeOut);
// Makes a buffer loop seamlessly: its last `overlap` seconds are cross-faded into its start
// and dropped, so the end leads straight back into the beginning.
void MakeLoop(Buffer& b, double overlap);

// A plucked string (Karplus-Strong) of `seconds` at `hertz`; `damping` 0..1 (higher is duller).
Buffer Pluck(double hertz, double seconds, double damping, uint32_t seed);

}  // namespace skyline::sounds
