#include "game/sounds/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace skyline::sounds {
namespace {

constexpr double kTau = 2 * std::numbers::pi;

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A shaped noise burst through a band-pass whose centre glides from `from` to `to` Hz: the
// body of every whoosh, swing and skid.
Buffer Whoosh(double seconds, double from, double to, double q, double attack, uint32_t seed) {
    Buffer b(static_cast<size_t>(Frames(seconds)));
    Noise noise(seed);
    BandPass bp;
    for (int i = 0; i < static_cast<int>(b.size()); ++i) {
        double x = Time(i) / seconds;
        double centre = from * std::pow(to / from, x);
        double env = x < attack ? x / attack : std::pow(1.0 - (x - attack) / (1.0 - attack), 2.0);
        b[static_cast<size_t>(i)] = static_cast<float>(env * bp(noise(), centre, q));
    }
    return b;
}

// A low sine whose pitch drops fast: the weight in thuds, kicks and impacts.
Buffer Thump(double seconds, double startHz, double endHz, double tau) {
    Buffer b(static_cast<size_t>(Frames(seconds)));
    Osc osc;
    for (int i = 0; i < static_cast<int>(b.size()); ++i) {
        double t = Time(i);
        double hz = endHz + (startHz - endHz) * Decay(t, tau * 0.4);
        b[static_cast<size_t>(i)] = static_cast<float>(osc.Sine(hz) * AttackDecay(t, 0.002, tau));
    }
    return b;
}

// Low-passed noise with a sharp attack: grit on footsteps, cracks in gunshots.
Buffer Burst(double seconds, double cutoff, double tau, uint32_t seed) {
    Buffer b(static_cast<size_t>(Frames(seconds)));
    Noise noise(seed);
    LowPass lp;
    for (int i = 0; i < static_cast<int>(b.size()); ++i) {
        double t = Time(i);
        b[static_cast<size_t>(i)] = static_cast<float>(lp(noise(), cutoff) * AttackDecay(t, 0.001, tau));
    }
    return b;
}

// A voiced grunt: a buzzing saw through two vowel formants, pitch falling.
Buffer Grunt(double seconds, double startHz, double endHz, double f1, double f2, uint32_t seed) {
    Buffer b(static_cast<size_t>(Frames(seconds)));
    Osc osc;
    Noise noise(seed);
    BandPass a, c;
    for (int i = 0; i < static_cast<int>(b.size()); ++i) {
        double x = Time(i) / seconds;
        double hz = startHz + (endHz - startHz) * x;
        float src = osc.Saw(hz * (1.0 + 0.01 * std::sin(kTau * 7 * Time(i)))) + 0.3f * noise();
        double env = std::min(1.0, x * 12.0) * std::pow(1.0 - x, 1.5);
        b[static_cast<size_t>(i)] = static_cast<float>(env * (a(src, f1, 6) + 0.6 * c(src, f2, 8)));
    }
    return b;
}

Buffer Finish(Buffer b, float peak = 0.9f, double fadeOut = 0.02) {
    Normalise(b, peak);
    FadeEdges(b, 0.001, fadeOut);
    return b;
}

// --- hero --------------------------------------------------------------------------------

// A rubber sole on asphalt: a soft heel thud and a short scuff of grit.
Buffer Footstep() {
    Buffer b = Thump(0.14, 140, 70, 0.03);
    Buffer grit = Burst(0.14, 2600, 0.025, 11);
    Mix(b, grit, Frames(0.004), 0.8f);
    Buffer scuff = Whoosh(0.09, 3000, 1800, 1.2, 0.15, 12);
    Mix(b, scuff, Frames(0.012), 0.25f);
    return Finish(std::move(b), 0.55f);
}

Buffer Jump() {
    Buffer b = Whoosh(0.28, 500, 1800, 1.5, 0.25, 21);
    Mix(b, Thump(0.1, 110, 60, 0.025), 0, 0.7f);
    Mix(b, Grunt(0.16, 210, 170, 600, 1100, 22), Frames(0.01), 0.25f);
    return Finish(std::move(b), 0.7f);
}

Buffer Land() {
    Buffer b = Thump(0.32, 120, 45, 0.08);
    Mix(b, Burst(0.3, 1800, 0.05, 31), 0, 0.7f);
    Mix(b, Burst(0.2, 5000, 0.015, 32), Frames(0.003), 0.3f);
    return Finish(std::move(b), 0.8f);
}

Buffer Dodge() {
    Buffer b = Whoosh(0.38, 1800, 350, 2.0, 0.35, 41);
    Mix(b, Whoosh(0.3, 600, 250, 1.0, 0.5, 42), Frames(0.03), 0.5f);
    return Finish(std::move(b), 0.7f);
}

// A hand slapping onto a ledge: a dry palm smack on stone, a little grit and a light body knock.
Buffer ClimbGrip() {
    Buffer b = Burst(0.12, 3200, 0.014, 71);
    Mix(b, Thump(0.12, 230, 130, 0.025), 0, 0.5f);
    Mix(b, Whoosh(0.08, 2400, 1500, 1.4, 0.2, 72), Frames(0.01), 0.2f);
    return Finish(std::move(b), 0.5f);
}

Buffer PunchSwing() {
    Buffer b = Whoosh(0.2, 700, 2600, 2.5, 0.55, 51);
    return Finish(std::move(b), 0.6f);
}

// A fist landing: a deep body thump under a short leathery smack.
Buffer PunchHit() {
    Buffer b = Thump(0.26, 160, 55, 0.06);
    Mix(b, Burst(0.08, 4500, 0.012, 61), 0, 0.9f);
    Mix(b, Burst(0.2, 900, 0.04, 62), Frames(0.002), 0.6f);
    return Finish(std::move(b), 0.95f);
}

Buffer HeroHurt() {
    Buffer b = Grunt(0.32, 240, 150, 700, 1200, 71);
    Mix(b, Thump(0.15, 120, 60, 0.03), 0, 0.5f);
    return Finish(std::move(b), 0.8f);
}

// The rope leaving the wrist: a fast rising zip and a taut string twang.
Buffer RopeShoot() {
    Buffer b = Whoosh(0.22, 900, 4000, 3.0, 0.2, 81);
    Buffer twang = Pluck(196, 0.45, 0.5, 82);
    for (size_t i = 0; i < twang.size(); ++i) twang[i] *= static_cast<float>(Decay(Time(static_cast<int>(i)), 0.12));
    Mix(b, twang, Frames(0.12), 0.9f);
    return Finish(std::move(b), 0.7f, 0.05);
}

// Riding the line to a rooftop: wind rising in pitch with a whirring pulley.
Buffer Zip() {
    const double seconds = 0.75;
    Buffer b = Whoosh(seconds, 400, 2400, 1.8, 0.3, 91);
    Osc whirr;
    for (int i = 0; i < static_cast<int>(b.size()); ++i) {
        double x = Time(i) / seconds;
        double env = std::sin(std::numbers::pi * x);
        b[static_cast<size_t>(i)] += static_cast<float>(0.25 * env * whirr.Triangle(300 + 900 * x) *
                                                         (0.6 + 0.4 * std::sin(kTau * 38 * Time(i))));
    }
    return Finish(std::move(b), 0.7f, 0.08);
}

// --- weapons and fights ----------------------------------------------------------------------

Buffer Shot(double crack, double boomHz, double tail, uint32_t seed) {
    Buffer b = Burst(0.06, crack, 0.008, seed);
    Mix(b, Thump(0.3, boomHz * 2.5, boomHz, 0.05), 0, 0.9f);
    // The room answering: a longer, darker noise tail.
    Buffer rumble = Burst(tail, 700, tail / 4, seed + 1);
    Mix(b, rumble, Frames(0.01), 0.55f);
    return Finish(std::move(b), 0.95f, 0.05);
}
Buffer Gunshot() { return Shot(9000, 70, 0.55, 101); }
// Enemy guns are a little duller and lower, so the player hears whose shot it was.
Buffer EnemyGunshot() { return Shot(5000, 55, 0.6, 111); }

// A round hitting concrete: a dry click, chips of grit and a short ricochet whine.
Buffer BulletImpact() {
    Buffer b = Burst(0.05, 7000, 0.006, 121);
    Mix(b, Burst(0.18, 2500, 0.03, 122), Frames(0.004), 0.5f);
    Osc whine;
    Buffer ric(static_cast<size_t>(Frames(0.22)));
    for (int i = 0; i < static_cast<int>(ric.size()); ++i) {
        double t = Time(i);
        ric[static_cast<size_t>(i)] = static_cast<float>(whine.Sine(3200 - 5000 * t) * AttackDecay(t, 0.004, 0.05));
    }
    Mix(b, ric, Frames(0.01), 0.25f);
    return Finish(std::move(b), 0.8f);
}

// A final groan and the body meeting the ground.
Buffer EnemyDeath() {
    Buffer b = Grunt(0.5, 180, 95, 550, 900, 131);
    Buffer fall = Thump(0.35, 100, 40, 0.09);
    Mix(fall, Burst(0.3, 1200, 0.05, 132), 0, 0.6f);
    Mix(b, fall, Frames(0.42), 1.0f);
    return Finish(std::move(b), 0.85f, 0.06);
}

// --- cars ------------------------------------------------------------------------------------

// One second of a four-cylinder idle at 900 rpm: every component repeats a whole number of
// times per second, so the tones loop seamlessly; the rough noise is made 0.1 s longer and its
// tail cross-faded into the start. The source's pitch sets the revs.
Buffer CarEngine() {
    const int n = Frames(1.1);
    Buffer b(static_cast<size_t>(n));
    const double firing = 30.0;  // Hz: 900 rpm, two firings per revolution
    Noise noise(141);
    LowPass lp;
    for (int i = 0; i < n; ++i) {
        double t = Time(i);
        double s = 0;
        const double harmonics[][2] = {{1, 0.9}, {2, 0.55}, {3, 0.3}, {4, 0.22}, {6, 0.12}, {8, 0.06}};
        for (auto [h, a] : harmonics) s += a * std::sin(kTau * firing * h * t + h);
        // Each firing pulse kicks a little noise: the roughness of a real engine.
        double pulse = std::pow(0.5 + 0.5 * std::cos(kTau * firing * t), 6.0);
        s += 0.5 * lp(noise(), 900) * pulse;
        s += 0.08 * std::sin(kTau * 0.5 * firing * t);  // a lopsided half-order throb
        b[static_cast<size_t>(i)] = static_cast<float>(s);
    }
    MakeLoop(b, 0.1);
    Normalise(b, 0.6f);
    return b;
}

// Rubber squealing on asphalt: a wavering tone over band-passed hiss.
Buffer TyreSkid() {
    const double seconds = 0.9;
    Buffer b = Whoosh(seconds, 1600, 1100, 4.0, 0.08, 151);
    Osc squeal;
    for (int i = 0; i < static_cast<int>(b.size()); ++i) {
        double t = Time(i), x = t / seconds;
        double env = std::min(1.0, x * 15) * std::pow(1.0 - x, 0.8);
        double hz = 950 + 60 * std::sin(kTau * 6 * t) - 150 * x;
        b[static_cast<size_t>(i)] += static_cast<float>(0.35 * env * (squeal.Sine(hz) + 0.3 * squeal.Sine(hz * 0.5)));
    }
    return Finish(std::move(b), 0.7f, 0.1);
}

// Metal folding: a heavy low impact, clanging inharmonic partials and a scatter of glass.
Buffer Crash() {
    Buffer b = Thump(0.6, 110, 35, 0.15);
    Mix(b, Burst(1.0, 3000, 0.18, 161), 0, 1.0f);
    const double partials[][2] = {{317, 0.5}, {523, 0.35}, {788, 0.3}, {1190, 0.22}, {1733, 0.15}};
    Buffer metal(static_cast<size_t>(Frames(1.2)));
    for (int i = 0; i < static_cast<int>(metal.size()); ++i) {
        double t = Time(i);
        double s = 0;
        for (auto [hz, a] : partials) s += a * std::sin(kTau * hz * t) * Decay(t, 0.25 * 300 / hz + 0.05);
        metal[static_cast<size_t>(i)] = static_cast<float>(s);
    }
    Mix(b, metal, Frames(0.005), 0.6f);
    Noise pick(162);
    for (int k = 0; k < 14; ++k) {
        double at = 0.08 + 0.5 * (0.5 + 0.5 * pick());
        Buffer shard(static_cast<size_t>(Frames(0.12)));
        Osc o;
        double hz = 3500 + 2500 * (0.5 + 0.5 * pick());
        for (int i = 0; i < static_cast<int>(shard.size()); ++i)
            shard[static_cast<size_t>(i)] = static_cast<float>(o.Sine(hz) * Decay(Time(i), 0.02));
        Mix(b, shard, Frames(at), 0.12f);
    }
    return Finish(std::move(b), 0.95f, 0.15);
}

// A car door shutting: a padded low thunk and the latch's click just after.
Buffer CarDoor() {
    Buffer b = Thump(0.3, 150, 60, 0.05);
    Mix(b, Burst(0.25, 1200, 0.04, 171), 0, 0.6f);
    Buffer latch = Burst(0.04, 8000, 0.004, 172);
    Mix(b, latch, Frames(0.035), 0.6f);
    Mix(b, Burst(0.04, 6000, 0.004, 173), Frames(0.06), 0.35f);
    return Finish(std::move(b), 0.85f);
}

// --- interface and music ---------------------------------------------------------------------

// A 60 ms tick: a falling sine with a fast decay, soft enough to repeat often.
Buffer Click() {
    Buffer b(static_cast<size_t>(Frames(0.06)));
    Osc osc;
    for (int i = 0; i < static_cast<int>(b.size()); ++i) {
        double t = Time(i);
        b[static_cast<size_t>(i)] = static_cast<float>(0.6 * osc.Sine(1800.0 - 12000.0 * t) * Decay(t, 1.0 / 70));
    }
    FadeEdges(b, 0.0005, 0.005);
    return b;
}

// Eight bars of a I-vi-IV-V progression with a plucked melody, seamless when looped.
Buffer MenuMusic() {
    const double beat = 0.5;
    const int beatsPerChord = 4;
    const double chords[4][3] = {{261.63, 329.63, 392.00}, {220.00, 261.63, 329.63},
                                 {174.61, 220.00, 261.63}, {196.00, 246.94, 293.66}};
    const double melody[16] = {523.25, 659.25, 587.33, 523.25, 440.00, 523.25, 659.25, 523.25,
                               349.23, 440.00, 523.25, 440.00, 392.00, 493.88, 587.33, 493.88};
    const int bars = 8;
    const int total = static_cast<int>(bars * beatsPerChord * beat * kRate);
    Buffer s(static_cast<size_t>(total));
    const int beatFrames = static_cast<int>(beat * kRate);
    for (int i = 0; i < total; ++i) {
        double t = Time(i);
        int beatIndex = i / beatFrames;
        double inBeat = static_cast<double>(i % beatFrames) / kRate;
        const double* chord = chords[(beatIndex / beatsPerChord) % 4];
        double pad = 0;
        for (int k = 0; k < 3; ++k) pad += std::sin(kTau * chord[k] * t);
        pad *= 0.06;
        double note = melody[beatIndex % 16];
        double pluck = 0.22 * std::sin(kTau * note * t) * std::exp(-inBeat * 5.0);
        s[static_cast<size_t>(i)] = static_cast<float>(pad + pluck);
    }
    return s;
}

// Sixteen bars of driving minor-key action at 120 bpm: kick, snare, hats, an eighth-note bass
// and a saw lead over i-VI-III-VII. Every event sits on the grid, so the loop is seamless.
Buffer GameplayMusic() {
    const double bpm = 120, beat = 60.0 / bpm, eighth = beat / 2;
    const int bars = 16;
    const int total = Frames(bars * 4 * beat);
    Buffer out(static_cast<size_t>(total));
    // A minor: Am, F, C, G as MIDI roots.
    const int roots[4] = {57, 53, 48, 55};
    const int chordThirds[4] = {3, 4, 4, 4};
    const Buffer kick = [] {
        Buffer k = Thump(0.35, 150, 45, 0.09);
        Mix(k, Burst(0.01, 6000, 0.002, 201), 0, 0.4f);
        return k;
    }();
    const Buffer snare = [] {
        Buffer s = Burst(0.25, 7000, 0.05, 202);
        Mix(s, Thump(0.12, 260, 180, 0.03), 0, 0.6f);
        return s;
    }();
    Buffer hat(static_cast<size_t>(Frames(0.05)));
    {
        Noise n(203);
        BandPass bp;
        for (int i = 0; i < static_cast<int>(hat.size()); ++i)
            hat[static_cast<size_t>(i)] = static_cast<float>(bp(n(), 8000, 1.0) * Decay(Time(i), 0.01));
    }
    for (int bar = 0; bar < bars; ++bar) {
        int chord = bar % 4;
        double barStart = bar * 4 * beat;
        for (int b = 0; b < 4; ++b) {
            double t = barStart + b * beat;
            if (b == 0 || b == 2 || (b == 3 && bar % 2 == 1)) Mix(out, kick, Frames(t), 0.8f);
            if (b == 1 || b == 3) Mix(out, snare, Frames(t), 0.45f);
        }
        for (int e = 0; e < 8; ++e) Mix(out, hat, Frames(barStart + e * eighth), e % 2 ? 0.25f : 0.15f);
        // Bass: root eighths with an octave jump on the offbeats of beat four.
        for (int e = 0; e < 8; ++e) {
            int note = roots[chord] - 24 + (e == 7 ? 12 : 0);
            Buffer tone(static_cast<size_t>(Frames(eighth)));
            Osc o;
            LowPass lp;
            for (int i = 0; i < static_cast<int>(tone.size()); ++i) {
                double tt = Time(i);
                float saw = o.Saw(Midi(note));
                tone[static_cast<size_t>(i)] = static_cast<float>(lp(saw, 300 + 1500 * Decay(tt, 0.04)) * AttackDecay(tt, 0.003, 0.15));
            }
            FadeEdges(tone, 0.001, 0.01);
            Mix(out, tone, Frames(barStart + e * eighth), 0.5f);
        }
        // Pad: the chord held for the bar, soft and filtered.
        {
            Buffer pad(static_cast<size_t>(Frames(4 * beat)));
            Osc o[3];
            LowPass lp;
            int notes[3] = {roots[chord], roots[chord] + chordThirds[chord], roots[chord] + 7};
            for (int i = 0; i < static_cast<int>(pad.size()); ++i) {
                double s = 0;
                for (int k = 0; k < 3; ++k) s += o[k].Saw(Midi(notes[k]) * (1 + 0.002 * k));
                pad[static_cast<size_t>(i)] = lp(static_cast<float>(s / 3), 1200);
            }
            FadeEdges(pad, 0.05, 0.05);
            Mix(out, pad, Frames(barStart), 0.12f);
        }
        // Lead: in the second half only, a syncopated motif on the chord tones.
        if (bar >= 8) {
            const int motif[8] = {12, -1, 7, 12, -1, 15, 14, 7};
            for (int e = 0; e < 8; ++e) {
                if (motif[e] < 0) continue;
                int note = roots[chord] + motif[e] + (motif[e] == 15 ? chordThirds[chord] - 3 : 0);
                Buffer tone(static_cast<size_t>(Frames(eighth * 1.5)));
                Osc o, v;
                LowPass lp;
                for (int i = 0; i < static_cast<int>(tone.size()); ++i) {
                    double tt = Time(i);
                    float s = 0.6f * o.Square(Midi(note)) + 0.4f * v.Saw(Midi(note) * 1.005);
                    tone[static_cast<size_t>(i)] = static_cast<float>(lp(s, 2500) * AttackDecay(tt, 0.005, 0.18));
                }
                FadeEdges(tone, 0.001, 0.02);
                Mix(out, tone, Frames(barStart + e * eighth), 0.16f);
            }
        }
    }
    // Tails that ran past the end wrap to the start, so looping is seamless.
    for (size_t i = static_cast<size_t>(total); i < out.size(); ++i) out[i - static_cast<size_t>(total)] += out[i];
    out.resize(static_cast<size_t>(total));
    Normalise(out, 0.8f);
    return out;
}

// A city street: the low roar of distant traffic, passing cars swelling and fading, a far
// horn now and then. Twenty seconds, cross-faded into a seamless loop.
Buffer CityAmbience() {
    const double seconds = 21;
    const int n = Frames(seconds);
    Buffer b(static_cast<size_t>(n));
    Noise noise(211);
    LowPass rumble, rumble2;
    for (int i = 0; i < n; ++i) {
        float w = noise();
        double swell = 0.8 + 0.2 * std::sin(kTau * Time(i) / 7.0);
        b[static_cast<size_t>(i)] = static_cast<float>(swell * rumble2(rumble(w, 400), 250) * 3.0);
    }
    Noise pick(212);
    for (int k = 0; k < 9; ++k) {
        double at = seconds * (k + 0.5 * (0.5 + 0.5 * pick())) / 9.0;
        double len = 3.0 + 1.5 * (0.5 + 0.5 * pick());
        double centre = 500 + 300 * (0.5 + 0.5 * pick());
        Buffer pass(static_cast<size_t>(Frames(len)));
        BandPass bp;
        for (int i = 0; i < static_cast<int>(pass.size()); ++i) {
            double x = Time(i) / len;
            double env = std::pow(std::sin(std::numbers::pi * x), 3.0);
            // The pitch drops as it passes, as a car's sound does.
            pass[static_cast<size_t>(i)] = static_cast<float>(env * bp(noise(), centre * (1.2 - 0.4 * x), 2.0));
        }
        Mix(b, pass, Frames(at), 0.5f);
    }
    for (double at : {4.3, 13.7}) {
        Buffer horn(static_cast<size_t>(Frames(0.5)));
        Osc a, c;
        LowPass lp;
        for (int i = 0; i < static_cast<int>(horn.size()); ++i) {
            double x = Time(i) / 0.5;
            double env = std::min(1.0, x * 20) * std::min(1.0, (1 - x) * 10);
            horn[static_cast<size_t>(i)] = static_cast<float>(env * lp(0.5f * (a.Saw(392) + c.Saw(494)), 1500));
        }
        Mix(b, horn, Frames(at), 0.05f);
    }
    b.resize(static_cast<size_t>(n));
    MakeLoop(b, 1.0);
    Normalise(b, 0.5f);
    return b;
}

// Bright notes rising over a held chord: a short fanfare.
Buffer Sting(const std::array<int, 4>& notes, const std::array<int, 3>& chord, double stepSeconds, uint32_t seed) {
    Buffer b;
    for (size_t k = 0; k < notes.size(); ++k) {
        bool last = k + 1 == notes.size();
        double len = last ? 1.6 : stepSeconds * 1.5;
        Buffer tone(static_cast<size_t>(Frames(len)));
        Osc o, h;
        for (int i = 0; i < static_cast<int>(tone.size()); ++i) {
            double t = Time(i);
            double vib = last ? 1 + 0.004 * std::sin(kTau * 5.5 * t) * std::min(1.0, t * 3) : 1;
            double s = 0.7 * o.Square(Midi(notes[k]) * vib) + 0.3 * h.Sine(Midi(notes[k]) * 2 * vib);
            tone[static_cast<size_t>(i)] = static_cast<float>(s * AttackDecay(t, 0.01, last ? 0.6 : 0.25));
        }
        LowPass lp;
        for (float& s : tone) s = lp(s, 3000);
        FadeEdges(tone, 0.001, 0.05);
        Mix(b, tone, Frames(k * stepSeconds), 0.4f);
    }
    double chordAt = (notes.size() - 1) * stepSeconds;
    for (size_t k = 0; k < chord.size(); ++k) {
        Buffer p = Pluck(Midi(chord[k]), 1.6, 0.3, seed + static_cast<uint32_t>(k));
        Mix(b, p, Frames(chordAt + 0.01 * static_cast<double>(k)), 0.35f);
    }
    return Finish(std::move(b), 0.85f, 0.3);
}
// A goal of a mission reached and the next one open: two bright bell notes rising a fifth,
// short enough to sit under an instruction without holding up play.
Buffer GoalReached() {
    Buffer b(static_cast<size_t>(Frames(0.7)));
    const std::array<int, 2> notes = {76, 83};
    for (size_t k = 0; k < notes.size(); ++k) {
        Buffer tone(static_cast<size_t>(Frames(0.55)));
        Osc o, h;
        for (int i = 0; i < static_cast<int>(tone.size()); ++i) {
            double t = Time(i);
            double s = 0.75 * o.Sine(Midi(notes[k])) + 0.25 * h.Sine(Midi(notes[k]) * 2.76);
            tone[static_cast<size_t>(i)] = static_cast<float>(s * AttackDecay(t, 0.004, 0.18));
        }
        Mix(b, tone, Frames(0.09 * static_cast<double>(k)), 0.6f);
    }
    return Finish(std::move(b), 0.7f, 0.05);
}

Buffer LevelComplete() { return Sting({67, 72, 76, 79}, {60, 64, 67}, 0.14, 221); }
// The same shape falling in a minor key, slower: the mission is lost.
Buffer LevelFailed() { return Sting({67, 63, 60, 55}, {48, 51, 55}, 0.26, 231); }

constexpr GeneratedSound kSounds[] = {
    {"audio/flow/Click.wav", false, Click},
    {"audio/flow/MenuMusic.wav", true, MenuMusic},
    {"audio/sfx/Footstep.wav", false, Footstep},
    {"audio/sfx/Jump.wav", false, Jump},
    {"audio/sfx/Land.wav", false, Land},
    {"audio/sfx/Dodge.wav", false, Dodge},
    {"audio/sfx/ClimbGrip.wav", false, ClimbGrip},
    {"audio/sfx/PunchSwing.wav", false, PunchSwing},
    {"audio/sfx/PunchHit.wav", false, PunchHit},
    {"audio/sfx/HeroHurt.wav", false, HeroHurt},
    {"audio/sfx/Gunshot.wav", false, Gunshot},
    {"audio/sfx/EnemyGunshot.wav", false, EnemyGunshot},
    {"audio/sfx/BulletImpact.wav", false, BulletImpact},
    {"audio/sfx/EnemyDeath.wav", false, EnemyDeath},
    {"audio/sfx/RopeShoot.wav", false, RopeShoot},
    {"audio/sfx/Zip.wav", false, Zip},
    {"audio/sfx/CarEngine.wav", true, CarEngine},
    {"audio/sfx/TyreSkid.wav", false, TyreSkid},
    {"audio/sfx/Crash.wav", false, Crash},
    {"audio/sfx/CarDoor.wav", false, CarDoor},
    {"audio/music/GameplayMusic.wav", true, GameplayMusic},
    {"audio/music/CityAmbience.wav", true, CityAmbience},
    {"audio/sfx/GoalReached.wav", false, GoalReached},
    {"audio/music/LevelComplete.wav", false, LevelComplete},
    {"audio/music/LevelFailed.wav", false, LevelFailed},
};

}  // namespace

std::span<const GeneratedSound> AllSounds() { return kSounds; }

}  // namespace skyline::sounds
