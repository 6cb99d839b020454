// Sound effects: each one a few layers of swept oscillators and filtered noise with simple
// envelopes, mixed and brought to a fixed peak so none of them clips.
#include <algorithm>
#include <cmath>
#include <vector>

#include "recipes.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Square, Saw, Tri, Noise };

// One layer: frequency glides exponentially from `f0` to `f1` over the layer's length; the
// amplitude rises over `attack` and decays exponentially with time constant `decay` (0 = held
// until a short fade at the end).
struct Layer {
    Wave wave;
    // `start` and `length` are cut down to whole samples in Mixer::Add. `length` also sets the
    // pace of the glide, so stretching a layer slows its sweep as well.
    double start, length;  // seconds
    // Both must be positive, even for a steady pitch: the glide takes the ratio f1 / f0, so a zero
    // start frequency would divide by zero.
    double f0, f1;
    double gain;
    double attack = 0.003, decay = 0;
    double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
    // For noise this is only a switch: any value above 0 turns the filter on and the cutoff comes
    // from f0..f1, which is why the noise layers below set it to 1.
    double lowpass = 0;                      // Hz, 0 = open
};

// The buffer's length is fixed at construction. Recipes call Add for each layer, then Echo if
// wanted, then Finish once; a layer added after Echo gets no repeats, and a second Finish would
// fade the tail again.
class Mixer {
  public:
    explicit Mixer(double seconds) : out_(size_t(seconds * kSampleRate), 0.0f) {}

    void Add(const Layer& l) {
        const size_t first = size_t(l.start * kSampleRate);
        const size_t count = size_t(l.length * kSampleRate);
        double phase = 0, lp = 0;
        // A layer running past the buffer is cut off, not an error, and the buffer never grows. In
        // Decide the last sine starts at 0.11 s and lasts 0.35 s, so its final 0.01 s is dropped.
        for (size_t i = 0; i < count && first + i < out_.size(); ++i) {
            const double t = double(i) / kSampleRate;
            const double u = t / l.length;
            // Equal times give equal musical intervals: a glide from 110 to 440 Hz is at 220
            // halfway, not at 275.
            double hz = l.f0 * std::pow(l.f1 / l.f0, u);
            if (l.vibratoDepth > 0)
                hz *= std::pow(2.0, l.vibratoDepth * std::sin(kTwoPi * l.vibratoHz * t) / 12);
            // The phase is summed sample by sample because the frequency keeps changing; computing
            // it as hz * t would bend the pitch wrongly. Keeping only the fraction holds it in
            // 0..1, which the wave shapes below rely on.
            phase += hz / kSampleRate;
            phase -= std::floor(phase);
            double v = 0;
            switch (l.wave) {
                case Wave::Sine:
                    v = std::sin(kTwoPi * phase);
                    break;
                case Wave::Square:
                    v = phase < 0.5 ? 0.7 : -0.7;
                    break;
                case Wave::Saw:
                    v = (2 * phase - 1) * 0.7;
                    break;
                case Wave::Tri:
                    // Rises from -1 at phase 0 to 1 at phase 0.5, then falls back to -1, so the
                    // ends of the cycle meet without a jump.
                    v = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
                    break;
                case Wave::Noise:
                    // Noise ignores the phase, so without a lowpass its f0 and f1 have no audible
                    // effect.
                    v = Noise();
                    break;
            }
            if (l.lowpass > 0) {
                // For noise the cutoff follows the sweep, so f0..f1 colour it too.
                const double cutoff = l.wave == Wave::Noise ? hz : l.lowpass;
                // One-pole filter coefficient, between 0 and 1 for a positive cutoff: 1500 Hz
                // gives about 0.19, 12000 Hz about 0.82. A higher cutoff lets `lp` follow the
                // input more closely.
                const double a = 1 - std::exp(-kTwoPi * cutoff / kSampleRate);
                lp += (v - lp) * a;
                v = lp;
            }
            // The first sample is always silent, so a layer starts without a click. The lower
            // bound keeps an attack of 0 from dividing by zero.
            double env = std::min(1.0, t / std::max(1e-4, l.attack));
            // Decay is timed from the layer's start, not from the end of the attack; after `decay`
            // seconds the level is down to about 37%.
            if (l.decay > 0) env *= std::exp(-t / l.decay);
            // Ramps the last 6 ms down to zero, so a held or slowly decaying layer does not stop
            // abruptly in the middle of the mix.
            const double endFade = std::min(1.0, (l.length - t) / 0.006);
            out_[first + i] += float(v * env * endFade * l.gain);
        }
    }

    // Feedback echo of the whole mix so far.
    void Echo(double delaySeconds, double feedback) {
        const size_t d = size_t(delaySeconds * kSampleRate);
        // Going forward in place matters: out_[i - d] already holds its own echo, so repeats
        // follow one another. A feedback of 0.3 gives 0.3, 0.09, 0.027 and so on until the buffer
        // ends.
        for (size_t i = d; i < out_.size(); ++i) out_[i] += out_[i - d] * float(feedback);
    }

    std::vector<float> Finish(double peak = 0.8) {
        // The small starting value keeps an all-silent mix from dividing by zero. Quiet mixes are
        // raised as well as loud ones lowered, so layer gains only matter relative to each other.
        float m = 1e-6f;
        for (float s : out_) m = std::max(m, std::fabs(s));
        for (float& s : out_) s *= float(peak / m);
        // fade the last few milliseconds so no sound ends in a click
        const size_t fade = std::min<size_t>(out_.size(), 220);
        for (size_t i = 0; i < fade; ++i) out_[out_.size() - 1 - i] *= float(i) / fade;
        return out_;
    }

  private:
    // Linear congruential generator that relies on unsigned wraparound. The low 8 bits, the least
    // random ones, are dropped; the next 16 map 0..65535 to -1 up to just below 1.
    double Noise() {
        state_ = state_ * 1664525u + 1013904223u;
        return ((state_ >> 8) & 0xFFFF) / 32768.0 - 1.0;
    }
    std::vector<float> out_;
    // The fixed seed makes a recipe produce the same samples on each run. Noise layers in one
    // Mixer continue the same sequence, so reordering them changes the result.
    unsigned state_ = 777;
};

// The braces fill Layer's first six fields by position, so their order there must not change.
// Attack, vibrato and lowpass keep their defaults, and callers adjust them afterwards.
Layer Tone(Wave w, double start, double len, double f0, double f1, double gain, double decay = 0) {
    Layer l{w, start, len, f0, f1, gain};
    l.decay = decay;
    return l;
}

// Menu and dialogue blips.
std::vector<float> Select() {
    Mixer m(0.09);
    m.Add(Tone(Wave::Square, 0, 0.07, 1320, 1320, 0.5, 0.03));
    m.Add(Tone(Wave::Sine, 0, 0.09, 2640, 2640, 0.2, 0.03));
    return m.Finish(0.6);
}
std::vector<float> Cancel() {
    Mixer m(0.22);
    m.Add(Tone(Wave::Square, 0, 0.08, 660, 600, 0.5, 0.05));
    m.Add(Tone(Wave::Square, 0.08, 0.13, 440, 380, 0.5, 0.06));
    return m.Finish(0.6);
}
std::vector<float> Decide() {
    Mixer m(0.45);
    const double notes[3] = {784, 1047, 1568};
    for (int i = 0; i < 3; ++i) {
        m.Add(Tone(Wave::Square, i * 0.055, 0.3, notes[i], notes[i], 0.35, 0.12));
        m.Add(Tone(Wave::Sine, i * 0.055, 0.35, notes[i] * 2, notes[i] * 2, 0.15, 0.1));
    }
    return m.Finish(0.65);
}
std::vector<float> TextAdvance() {
    Mixer m(0.06);
    m.Add(Tone(Wave::Tri, 0, 0.05, 1760, 1500, 0.6, 0.02));
    return m.Finish(0.45);
}
std::vector<float> Beep() {  // count-down
    Mixer m(0.25);
    m.Add(Tone(Wave::Square, 0, 0.2, 880, 880, 0.4, 0.12));
    m.Add(Tone(Wave::Sine, 0, 0.22, 1760, 1760, 0.3, 0.1));
    return m.Finish(0.65);
}

// Jumps: upward sweeps, one colour per character.
std::vector<float> Jump(Wave w, double f0, double f1, double len) {
    Mixer m(len);
    m.Add(Tone(w, 0, len, f0, f1, 0.6, len * 0.5));
    m.Add(Tone(Wave::Sine, 0, len * 0.8, f0 * 2, f1 * 2, 0.15, len * 0.3));
    return m.Finish(0.6);
}
std::vector<float> JumpRR() {  // the rising charge: a whoosh that climbs
    Mixer m(0.55);
    Layer whoosh = Tone(Wave::Noise, 0, 0.5, 400, 4000, 0.8, 0.25);
    whoosh.lowpass = 1;
    whoosh.attack = 0.05;
    m.Add(whoosh);
    m.Add(Tone(Wave::Saw, 0, 0.45, 110, 440, 0.35, 0.2));
    return m.Finish(0.7);
}

// Shots.
std::vector<float> Zap(double f0, double f1, double len, Wave w, double noise) {
    Mixer m(len);
    m.Add(Tone(w, 0, len, f0, f1, 0.7, len * 0.4));
    if (noise > 0) {
        Layer n = Tone(Wave::Noise, 0, len * 0.6, 6000, 1500, noise, len * 0.2);
        n.lowpass = 1;
        m.Add(n);
    }
    return m.Finish(0.7);
}
std::vector<float> CrystalShot() {  // Cshot: a bright ping with a glassy tail
    Mixer m(0.5);
    m.Add(Tone(Wave::Sine, 0, 0.45, 2093, 2000, 0.6, 0.12));
    m.Add(Tone(Wave::Sine, 0, 0.4, 3136, 3050, 0.3, 0.08));
    m.Add(Tone(Wave::Square, 0, 0.08, 1200, 500, 0.25, 0.03));
    m.Echo(0.07, 0.3);
    return m.Finish(0.65);
}
std::vector<float> BigShot() {  // CCShot: crystal wall
    Mixer m(0.85);
    // The four tones start 60 ms apart at 1568, 1960, 2352 and 2744 Hz, and all slide to 1500, so
    // the spread chord closes into one pitch.
    for (int i = 0; i < 4; ++i)
        m.Add(Tone(Wave::Sine, i * 0.06, 0.5, 1568 * (1 + 0.25 * i), 1500, 0.35, 0.12));
    Layer n = Tone(Wave::Noise, 0, 0.6, 5000, 800, 0.4, 0.2);
    n.lowpass = 1;
    m.Add(n);
    return m.Finish(0.7);
}
std::vector<float> HeavyShot() {  // BBShot: the giant ball, a deep rumbling drop
    Mixer m(1.15);
    m.Add(Tone(Wave::Sine, 0, 1.1, 180, 40, 0.9, 0.45));
    m.Add(Tone(Wave::Saw, 0, 0.7, 90, 30, 0.35, 0.3));
    Layer n = Tone(Wave::Noise, 0, 1.0, 1500, 150, 0.6, 0.4);
    n.lowpass = 1;
    m.Add(n);
    return m.Finish(0.8);
}
std::vector<float> Metal() {  // a metallic clang: inharmonic partials
    Mixer m(0.75);
    const double partials[5] = {523, 1187, 1693, 2351, 3302};
    // Higher partials are quieter and die sooner: decay falls from 0.25 s to 0.13 s. The formula
    // suits a short list, since a tenth partial would get a negative decay, which Add treats as
    // held.
    for (int i = 0; i < 5; ++i)
        m.Add(Tone(Wave::Sine, 0, 0.75, partials[i], partials[i] * 0.99, 0.5 / (1 + i * 0.4),
                   0.25 - i * 0.03));
    Layer hit = Tone(Wave::Noise, 0, 0.04, 8000, 3000, 0.6, 0.01);
    hit.lowpass = 1;
    m.Add(hit);
    return m.Finish(0.7);
}
std::vector<float> Hit() {
    Mixer m(0.4);
    m.Add(Tone(Wave::Square, 0, 0.18, 300, 80, 0.6, 0.08));
    Layer n = Tone(Wave::Noise, 0, 0.3, 3000, 300, 0.9, 0.07);
    n.lowpass = 1;
    m.Add(n);
    m.Add(Tone(Wave::Sine, 0, 0.25, 120, 50, 0.6, 0.1));
    return m.Finish(0.8);
}
std::vector<float> Hazard() {  // zaku: a spiky buzz
    Mixer m(0.5);
    Layer b = Tone(Wave::Saw, 0, 0.35, 220, 160, 0.6, 0.15);
    b.vibratoHz = 30;
    b.vibratoDepth = 1.5;
    m.Add(b);
    Layer n = Tone(Wave::Noise, 0, 0.2, 5000, 1000, 0.6, 0.05);
    n.lowpass = 1;
    m.Add(n);
    return m.Finish(0.7);
}
std::vector<float> LevelUp() {
    Mixer m(0.8);
    const double notes[4] = {523, 659, 784, 1047};
    // The comparison counts as 0 or 1, so only the last note gets the extra 0.25 s and rings for
    // 0.5 s.
    for (int i = 0; i < 4; ++i)
        m.Add(Tone(Wave::Square, i * 0.07, 0.25 + (i == 3) * 0.25, notes[i], notes[i], 0.35, 0.15));
    m.Echo(0.09, 0.25);
    return m.Finish(0.65);
}
std::vector<float> LevelMax() {
    Mixer m(1.35);
    const double notes[6] = {523, 659, 784, 1047, 1319, 1568};
    for (int i = 0; i < 6; ++i)
        m.Add(Tone(Wave::Square, i * 0.06, 0.3, notes[i], notes[i], 0.3, 0.15));
    // The sustained chord enters at 0.4 s, while the last run notes still sound, and this saw and
    // the two sines below hold three of the run's pitches.
    Layer chord = Tone(Wave::Saw, 0.4, 0.9, 1047, 1047, 0.25, 0.35);
    chord.vibratoHz = 6;
    chord.vibratoDepth = 0.15;
    chord.lowpass = 3000;
    m.Add(chord);
    m.Add(Tone(Wave::Sine, 0.4, 0.9, 1568, 1568, 0.25, 0.35));
    m.Add(Tone(Wave::Sine, 0.4, 0.9, 1319, 1319, 0.25, 0.35));
    return m.Finish(0.7);
}
std::vector<float> PowerIn() {  // powin: energy gathering, rising and swelling
    Mixer m(1.15);
    // No decay is given, so the level climbs through the long attack and then holds until the end
    // fade, while the pitch rises three octaves.
    Layer rise = Tone(Wave::Saw, 0, 1.1, 110, 880, 0.4);
    rise.attack = 0.7;
    rise.vibratoHz = 12;
    rise.vibratoDepth = 0.4;
    rise.lowpass = 2500;
    m.Add(rise);
    Layer shimmer = Tone(Wave::Noise, 0, 1.1, 800, 9000, 0.35);
    shimmer.attack = 0.8;
    shimmer.lowpass = 1;
    m.Add(shimmer);
    return m.Finish(0.7);
}
std::vector<float> BossShot() {  // pt
    Mixer m(0.5);
    m.Add(Tone(Wave::Square, 0, 0.3, 900, 200, 0.5, 0.12));
    m.Add(Tone(Wave::Sine, 0, 0.45, 450, 100, 0.4, 0.15));
    return m.Finish(0.65);
}
std::vector<float> Bomb() {  // Bbomb: the boss bursting
    Mixer m(1.95);
    Layer n = Tone(Wave::Noise, 0, 1.9, 4000, 120, 1.0, 0.5);
    n.lowpass = 1;
    m.Add(n);
    m.Add(Tone(Wave::Sine, 0, 1.6, 90, 28, 1.0, 0.5));
    Layer crackle = Tone(Wave::Noise, 0.05, 0.8, 9000, 3000, 0.25, 0.25);
    crackle.lowpass = 1;
    m.Add(crackle);
    return m.Finish(0.85);
}
std::vector<float> Freeze() {  // the world stops: a shimmering, falling glassy chord
    Mixer m(1.55);
    const double notes[4] = {2637, 3136, 3951, 5274};
    for (int i = 0; i < 4; ++i) {
        // Each note falls a full octave over its 1.4 s, and since all use the same ratio the chord
        // keeps its intervals on the way down.
        Layer l = Tone(Wave::Sine, i * 0.04, 1.4, notes[i], notes[i] * 0.5, 0.3, 0.5);
        l.vibratoHz = 9;
        l.vibratoDepth = 0.3;
        m.Add(l);
    }
    Layer air = Tone(Wave::Noise, 0, 1.5, 12000, 2000, 0.3, 0.5);
    air.lowpass = 1;
    m.Add(air);
    m.Echo(0.12, 0.35);
    return m.Finish(0.7);
}

}  // namespace

// Only functions are stored here; samples are made when `make` is called. Entries are appended
// without a check for repeated names.
void AddSoundRecipes(std::vector<SoundRecipe>& out) {
    out.push_back({"select.wav", Select});
    out.push_back({"cancel.wav", Cancel});
    out.push_back({"kettei.wav", Decide});
    out.push_back({"kaiwaZ.wav", TextAdvance});
    out.push_back({"pi.wav", Beep});
    // `make` takes no arguments, so a lambda fixes the parameters wherever several sounds share
    // one function.
    out.push_back({"jump.wav", [] { return Jump(Wave::Square, 300, 900, 0.18); }});
    out.push_back({"jumpB.wav", [] { return Jump(Wave::Tri, 500, 1500, 0.16); }});
    out.push_back({"jumpR.wav", [] { return Jump(Wave::Saw, 160, 480, 0.22); }});
    out.push_back({"jumpRR.wav", JumpRR});
    out.push_back({"Cshot.wav", CrystalShot});
    out.push_back({"Bshot.wav", [] { return Zap(1200, 300, 0.28, Wave::Square, 0.2); }});
    out.push_back({"CCShot.wav", BigShot});
    out.push_back({"BBShot.wav", HeavyShot});
    out.push_back({"Gshot.wav", [] { return Zap(1800, 600, 0.22, Wave::Saw, 0.35); }});
    out.push_back({"Rshot.wav", [] { return Zap(500, 140, 0.32, Wave::Saw, 0.5); }});
    out.push_back({"Jshot.wav", [] { return Zap(700, 1400, 0.2, Wave::Tri, 0.1); }});
    out.push_back({"metal.wav", Metal});
    out.push_back({"pt.wav", BossShot});
    out.push_back({"powin.wav", PowerIn});
    out.push_back({"Ghit.wav", Hit});
    out.push_back({"levelup.wav", LevelUp});
    out.push_back({"levelmax.wav", LevelMax});
    out.push_back({"zaku.wav", Hazard});
    out.push_back({"Bbomb.wav", Bomb});
    out.push_back({"freeze.wav", Freeze});
}
