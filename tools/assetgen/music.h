// Music scores in the game's own text notation (an MML dialect, see assets/music/README.md)
// and their rendering to stereo samples with a small synthesizer.
#pragma once

#include <string>
#include <vector>

// Bump when the synthesizer's sound changes, so every track is rendered again.
constexpr const char* kSynthVersion = "synth-5";

struct NoteEvent {
    double startBeat;
    double lengthBeats;  // how long the key is held
    int midi;            // note number; for drums the drum letter
    double velocity;     // 0..1
};

struct VoiceSettings {
    std::string name;
    std::string instrument = "square";
    std::string chordStyle;  // empty: a note voice; else pad, arp8, arp16, bass, bass8, bassoct,
                             // bassw, stab
    double volume = 0.3, pan = 0;
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.08;
    double detuneCents = 0, vibratoRate = 0, vibratoDepth = 0;
    double cutoff = 0;  // Hz; 0 = open
    double reverb = 0.25, echo = 0;
};

struct Voice {
    VoiceSettings settings;
    std::vector<NoteEvent> notes;
    double lengthBeats = 0;
};

struct Score {
    double tempo = 120;
    double reverbSize = 0.8;
    double ringOut = 4.0;  // seconds a track played once sounds past its last bar
    std::vector<Voice> voices;
    double LengthBeats() const;
    double LengthSeconds() const { return LengthBeats() * 60.0 / tempo; }
};

// Parses a score; on an error returns false with "line N: what" in `error`.
bool ParseScore(const std::string& text, Score& score, std::string& error);
// Renders interleaved stereo at 44.1 kHz. A looping track is exactly the score's length, with
// the sound that rings past the end (releases, reverb, echoes) folded back onto its start so the
// loop point is seamless; a track played once keeps `ringOut` seconds of its tail, fading out.
std::vector<float> RenderScore(const Score& score, bool loop);
