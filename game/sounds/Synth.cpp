/*
 * Generates and shapes mono sample buffers at kRate. Oscillators and filters work one sample at a
 * time and carry state between calls, so each voice needs its own object and its samples must be
 * produced in order. The buffer functions edit whole sounds in place, apart from Pluck, which
 * returns a new one.
 */
#include "game/sounds/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skyline::sounds {

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
double Time(int frame) { return static_cast<double>(frame) / kRate; }

// Subtracting the floor wraps the phase into one cycle even for steps above 1 or negative
// frequencies. At 5512.5 Hz the step is 0.25, so calls return 0, 0.25, 0.5, 0.75, then 0 again.
float Osc::Advance(double hertz) {
    double before = m_phase;
    m_phase += hertz / kRate;
    m_phase -= std::floor(m_phase);
    return static_cast<float>(before);
}
float Osc::Sine(double hertz) { return static_cast<float>(std::sin(2 * std::numbers::pi * Advance(hertz))); }
float Osc::Saw(double hertz) { return 2.0f * Advance(hertz) - 1.0f; }
float Osc::Square(double hertz) { return Advance(hertz) < 0.5f ? 1.0f : -1.0f; }
float Osc::Triangle(double hertz) {
    float p = Advance(hertz);
    return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
}

float LowPass::operator()(float x, double cutoff) {
    // The floor of 1 Hz keeps the coefficient above 0, so the output still creeps towards the
    // input when a sweep reaches zero or below.
    double a = 1.0 - std::exp(-2 * std::numbers::pi * std::max(1.0, cutoff) / kRate);
    m_y += static_cast<float>(a) * (x - m_y);
    return m_y;
}

float BandPass::operator()(float x, double centre, double q) {
    // The Chamberlin form is stable only while f stays well below 1: clamp the centre.
    double f = 2 * std::sin(std::numbers::pi * std::clamp(centre, 20.0, kRate / 6.0) / kRate);
    double damp = 1.0 / std::max(0.5, q);
    m_low += static_cast<float>(f) * m_band;
    m_high = x - m_low - static_cast<float>(damp) * m_band;
    m_band += static_cast<float>(f) * m_high;
    return m_band;
}

double Decay(double t, double tau) { return std::exp(-t / tau); }
double AttackDecay(double t, double attack, double tau) {
    // With a zero attack this branch is skipped at t = 0, which avoids dividing by zero.
    if (t < attack) return t / attack;
    return Decay(t - attack, tau);
}

void Mix(Buffer& target, const Buffer& source, int atFrame, float gain) {
    // A negative start is moved to 0, so the source is shifted later, not trimmed.
    size_t start = static_cast<size_t>(std::max(0, atFrame));
    if (target.size() < start + source.size()) target.resize(start + source.size(), 0.0f);
    for (size_t i = 0; i < source.size(); ++i) target[start + i] += gain * source[i];
}

void Normalise(Buffer& b, float peak) {
    float loudest = 0;
    for (float s : b) loudest = std::max(loudest, std::abs(s));
    if (loudest <= 0) return;
    for (float& s : b) s *= peak / loudest;
}

void FadeEdges(Buffer& b, double fadeIn, double fadeOut) {
    // Each fade is capped at the buffer length; in a short sound the two ramps may overlap and
    // multiply.
    int in = std::min<int>(Frames(fadeIn), static_cast<int>(b.size()));
    int out = std::min<int>(Frames(fadeOut), static_cast<int>(b.size()));
    for (int i = 0; i < in; ++i) b[static_cast<size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
    for (int i = 0; i < out; ++i) b[b.size() - 1 - static_cast<size_t>(i)] *= static_cast<float>(i) / static_cast<float>(out);
}

void MakeLoop(Buffer& b, double overlap) {
    size_t n = static_cast<size_t>(Frames(overlap));
    if (n == 0 || b.size() <= 2 * n) return;
    size_t tail = b.size() - n;
    for (size_t i = 0; i < n; ++i) {
        // Equal-power cross-fade keeps uncorrelated material (noise) at a steady loudness.
        double x = static_cast<double>(i) / static_cast<double>(n);
        double in = std::sin(x * std::numbers::pi / 2), out = std::cos(x * std::numbers::pi / 2);
        // At i = 0 this is exactly b[tail], the sample that followed the new last one, so the wrap
        // has no jump.
        b[i] = static_cast<float>(in * b[i] + out * b[tail + i]);
    }
    b.resize(tail);
}

Buffer Pluck(double hertz, double seconds, double damping, uint32_t seed) {
    Noise noise(seed);
    // The delay line holds one cycle in whole samples: 441 Hz gives 50. At least two are needed
    // for averaging neighbours.
    size_t period = static_cast<size_t>(std::max(2.0, kRate / hertz));
    std::vector<float> line(period);
    for (float& s : line) s = noise();
    Buffer out(static_cast<size_t>(Frames(seconds)));
    float keep = static_cast<float>(0.5 * (1.0 - 0.1 * std::clamp(damping, 0.0, 1.0)));
    for (size_t i = 0; i < out.size(); ++i) {
        size_t k = i % period;
        float next = line[(k + 1) % period];
        out[i] = line[k];
        // Averaging neighbours softens the noise on every pass, while keep, from 0.5 down to 0.45
        // at full damping, sets the loss.
        line[k] = keep * (line[k] + next);
    }
    return out;
}

}  // namespace skyline::sounds
