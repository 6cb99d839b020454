/*
 * Turns a line-based text score into notes and then into normalised stereo samples. ParseScore
 * reads directives and voice declarations, gathers each voice's music text, and has ParseBody walk
 * it with a Cursor, appending NoteEvents timed in beats. RenderScore converts beats to sample
 * offsets, lets RenderNote add each note into per-voice buffers, and mixes those into a dry signal
 * plus echo and reverb sends. The order of mixing matters: echo feeds the room, the room adds to
 * the dry signal, and only then is the tail folded or faded and the peak measured. Parse errors
 * come back as false with a message in the error string.
 */
#include "music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "recipes.h"

// The longest voice sets the length, so shorter voices simply fall silent before the end. A score
// without voices gives 0.
double Score::LengthBeats() const {
    double longest = 0;
    for (const Voice& v : voices) longest = std::max(longest, v.lengthBeats);
    return longest;
}

// ------------------------------------------------------------------------------------------------
// Parsing

namespace {

// Read position in one voice's text. It holds a reference, so the string must outlive the cursor
// and stay unchanged while parsing.
struct Cursor {
    const std::string& s;
    size_t i = 0;
    bool AtEnd() const { return i >= s.size(); }
    // Gives '\0' at the end of the text, so callers can test the next character without checking
    // the bounds first.
    char Peek() const { return AtEnd() ? '\0' : s[i]; }
    // Bar lines count as space: they help the reader of a score but have no effect on timing.
    void SkipSpace() {
        while (!AtEnd() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '|')) ++i;
    }
    // Leaves `out` untouched when there is no digit at the cursor. Callers rely on this by
    // presetting a default, such as the current note length or a repeat count of 2. Signs are not
    // accepted.
    bool Number(int& out) {
        if (AtEnd() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        out = 0;
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(s[i])))
            out = out * 10 + (s[i++] - '0');
        return true;
    }
};

// Length in beats (a quarter note is one beat) of an MML length with `dots` dots.
double LengthOf(int denominator, int dots) {
    // Each dot adds half of the previous addition: a quarter is 1 beat, with one dot 1 + 0.5 =
    // 1.5, with two dots 1.75.
    double len = 4.0 / denominator, add = len;
    for (int d = 0; d < dots; ++d) {
        add /= 2;
        len += add;
    }
    return len;
}

// Semitones above C for a note letter in either case. Any other character makes `at` throw, so
// callers check the letter first.
int Semitone(char letter) {
    static const std::map<char, int> kSemis{{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5},
                                            {'g', 7}, {'a', 9}, {'b', 11}};
    return kSemis.at(char(std::tolower(static_cast<unsigned char>(letter))));
}

// Chord intervals above the root, by quality.
bool ChordIntervals(const std::string& quality, std::vector<int>& out) {
    // The empty quality is the plain major triad, so "C" needs no suffix. Intervals above 11 are
    // ninths; ExpandChord folds them back into its voicing window.
    static const std::map<std::string, std::vector<int>> kQualities{
        {"", {0, 4, 7}},       {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}}, {"maj7", {0, 4, 7, 11}}, {"M7", {0, 4, 7, 11}},
        {"sus4", {0, 5, 7}},   {"sus2", {0, 2, 7}},     {"dim", {0, 3, 6}},
        {"aug", {0, 4, 8}},    {"add9", {0, 4, 7, 14}}, {"m9", {0, 3, 7, 10, 14}},
        {"6", {0, 4, 7, 9}},   {"m6", {0, 3, 7, 9}},    {"9", {0, 4, 7, 10, 14}},
        {"5", {0, 7}},         {"dim7", {0, 3, 6, 9}},  {"m7b5", {0, 3, 6, 10}}};
    auto it = kQualities.find(quality);
    if (it == kQualities.end()) return false;
    out = it->second;
    return true;
}

// A parsed chord symbol. Root and bass are pitch classes without an octave; ExpandChord supplies
// the octave.
struct Chord {
    int root;  // 0..11
    int bass;  // 0..11
    std::vector<int> intervals;
};

// Reads a root letter, an optional accidental, a quality up to '/' and an optional bass note.
// "Bbm7/F" gives root 10, intervals 0 3 7 10 and bass 5.
bool ParseChordSymbol(const std::string& sym, Chord& chord) {
    if (sym.empty() || !std::strchr("ABCDEFG", sym[0])) return false;
    size_t i = 1;
    int root = Semitone(sym[0]);
    // A 'b' directly after the root is taken as a flat before the quality is read, so "Bb" is B
    // flat major and not B with a quality of "b".
    if (i < sym.size() && (sym[i] == '#' || sym[i] == 'b')) root += sym[i++] == '#' ? 1 : -1;
    std::string quality;
    while (i < sym.size() && sym[i] != '/') quality += sym[i++];
    if (!ChordIntervals(quality, chord.intervals)) return false;
    // Adding 12 before the modulo keeps flats of C in range: "Cb" is 0 - 1 = -1, which becomes 11.
    // "B#" is 12 and wraps to 0.
    chord.root = (root + 12) % 12;
    // Without a slash the bass is the root, so the bass styles can read `bass` in both cases.
    chord.bass = chord.root;
    if (i < sym.size()) {  // slash bass
        if (i + 1 >= sym.size() || !std::strchr("ABCDEFG", sym[i + 1])) return false;
        int bass = Semitone(sym[i + 1]);
        if (i + 2 < sym.size()) bass += sym[i + 2] == '#' ? 1 : -1;
        chord.bass = (bass + 12) % 12;
    }
    return true;
}

// Expands a chord held for `len` beats into notes, by the voice's style.
void ExpandChord(const Chord& c, double start, double len, int octave, double vel,
                 const std::string& style, std::vector<NoteEvent>& out) {
    // MIDI number of the octave's C: octave 4 gives 12 * 5 = 60.
    const int base = 12 * (octave + 1);
    std::vector<int> tones;
    // Close voicing: every chord tone folded into one octave from a minor third above the
    // octave's C, so successive chords move smoothly instead of jumping with their roots.
    for (int iv : c.intervals) {
        // The window runs from base + 3 to base + 14, exactly twelve semitones, so each pitch
        // class has one place in it. At octave 4 a C major chord becomes 64, 67, 72 and G major
        // 67, 71, 74, so moving between them shifts each voice by only a few semitones.
        int m = base + c.root + iv;
        while (m >= base + 15) m -= 12;
        while (m < base + 3) m += 12;
        tones.push_back(m);
    }
    // Sorting gives the arpeggio its rising order, since folding can put the root on top; `unique`
    // also needs sorted input to remove doubles.
    std::sort(tones.begin(), tones.end());
    tones.erase(std::unique(tones.begin(), tones.end()), tones.end());
    // A bass more than four semitones above the root drops an octave so that it sits below it. C/G
    // at octave 4 gives 60 + 7 - 12 = 55, while C/E stays at 64.
    const int bassNote = base + c.bass - (c.bass > c.root + 4 ? 12 : 0);
    // Notes that would start at the chord's end are dropped and longer ones are cut there, so a
    // chord cannot ring into the next one. The 1e-9 absorbs rounding from repeatedly adding the
    // step.
    auto add = [&](double s, double l, int m, double v) {
        if (s < start + len - 1e-9) out.push_back({s, std::min(l, start + len - s), m, v});
    };
    if (style == "pad") {
        for (int t : tones) add(start, len, t, vel);
    } else if (style == "arp8" || style == "arp16") {
        const double step = style == "arp8" ? 0.5 : 0.25;
        // The arpeggio covers two octaves: the folded tones followed by the same tones an octave
        // higher.
        std::vector<int> seq = tones;
        for (int t : tones) seq.push_back(t + 12);
        int k = 0;
        for (double s = start; s < start + len - 1e-9; s += step, ++k) {
            // up and back down, so long chords do not restart audibly
            const int n = int(seq.size());
            // One trip up and down without repeating the top or bottom note. With six notes the
            // period is 10: steps 0 to 5 climb, step 6 plays index 4, step 9 index 1, and step 10
            // starts again at 0. The max keeps the modulo valid if there is a single tone.
            const int period = std::max(1, 2 * n - 2);
            const int p = k % period;
            // Every second note is softer, which gives the run a pulse; the 0.95 leaves a small
            // gap between notes.
            add(s, step * 0.95, seq[p < n ? p : period - p], vel * (k % 2 == 0 ? 1.0 : 0.8));
        }
    } else if (style == "bass") {
        add(start, len * 0.95, bassNote, vel);
    } else if (style == "bass8" || style == "bassoct") {
        int k = 0;
        for (double s = start; s < start + len - 1e-9; s += 0.5, ++k) {
            // Plain eighths stay on the bass note; the octave variant plays the off-beat eighths
            // twelve semitones higher.
            const int m = (style == "bassoct" && k % 2 == 1) ? bassNote + 12 : bassNote;
            add(s, 0.42, m, vel * (k % 2 == 0 ? 1.0 : 0.85));
        }
    } else if (style == "bassw") {
        // Root, fifth, octave, fifth, one per beat. A two-beat chord therefore plays only the root
        // and the fifth.
        const int walk[4] = {0, 7, 12, 7};
        int k = 0;
        for (double s = start; s < start + len - 1e-9; s += 1.0, ++k)
            add(s, 0.9, bassNote + walk[k % 4], vel);
    } else if (style == "stab") {
        // Starts half a beat in, so the chord sounds on the off-beats. A chord of half a beat or
        // less gives no notes in this style.
        for (double s = start + 0.5; s < start + len - 1e-9; s += 1.0)
            for (int t : tones) add(s, 0.3, t, vel);
    }
}

// Settings that commands in the text change as they are read and that apply to what follows.
// ParseScore starts each voice with a fresh one.
struct ParseState {
    int octave = 4;
    int defaultLen = 4;
    int volume = 12;  // 0..15
    int gate = 7;     // of 8
};

// Parses MML (or chord) text of one voice from `cur` until `stopAtBracket` finds ']'.
bool ParseBody(Cursor& cur, Voice& voice, ParseState& st, double& beat, bool inRepeat,
               std::string& error) {
    // A voice reads either chord symbols, drum letters or note letters. The same text can be valid
    // in one kind of voice and an error in another.
    const bool chords = !voice.settings.chordStyle.empty();
    const bool drums = voice.settings.instrument == "drums";
    // Each turn handles one command, note, chord or bracket. `beat` is the running write position;
    // notes get it as their start before it moves on.
    while (true) {
        cur.SkipSpace();
        if (cur.AtEnd()) {
            if (inRepeat) {
                error = "'[' without ']'";
                return false;
            }
            return true;
        }
        const char c = cur.Peek();
        // The bracket is left unread here; the call that opened the repeat steps over it once the
        // nested call returns.
        if (c == ']') {
            if (!inRepeat) {
                error = "']' without '['";
                return false;
            }
            return true;
        }
        if (c == '[') {
            ++cur.i;
            const size_t bodyStart = cur.i;
            const ParseState saved = st;
            const double beatBefore = beat;
            const size_t notesBefore = voice.notes.size();
            // The first pass is parsed straight into the voice's notes, so nested repeats are
            // already expanded when the outer one copies them.
            if (!ParseBody(cur, voice, st, beat, true, error)) return false;
            ++cur.i;  // ']'
            // A bare "[...]" plays twice, because Number leaves the 2 alone when no digit follows.
            int times = 2;
            cur.Number(times);
            (void)bodyStart;
            (void)saved;
            // Repeat the notes written inside the brackets.
            const double span = beat - beatBefore;
            // A separate copy is needed because the loop appends to the same vector, which may
            // reallocate and invalidate iterators into it.
            const std::vector<NoteEvent> body(voice.notes.begin() + long(notesBefore),
                                              voice.notes.end());
            for (int t = 1; t < times; ++t)
                for (NoteEvent e : body) {
                    // Copies differ only in start time. "[c d]3" in quarters spans 2 beats, so its
                    // copies are shifted by 2 and 4 and the position ends 6 beats after the
                    // bracket opened. Pitches stay as parsed on the first pass, so an octave
                    // change inside is not applied again for every copy.
                    e.startBeat += span * t;
                    voice.notes.push_back(e);
                }
            beat = beatBefore + span * times;
            continue;
        }
        ++cur.i;
        // The volume runs to 15, so the starting value of 12 gives a velocity of 0.8.
        const double vel = st.volume / 15.0;
        if (c == 'o') {
            if (!cur.Number(st.octave)) return error = "octave needs a number", false;
        } else if (c == '>') {
            ++st.octave;
        } else if (c == '<') {
            --st.octave;
        } else if (c == 'l') {
            if (!cur.Number(st.defaultLen)) return error = "'l' needs a number", false;
        } else if (c == 'v') {
            if (!cur.Number(st.volume)) return error = "'v' needs a number", false;
        } else if (c == 'q') {
            if (!cur.Number(st.gate)) return error = "'q' needs a number", false;
        } else if (chords && std::strchr("ABCDEFG", c)) {
            // The symbol runs up to a colon, space, bar line or closing bracket. The length needs
            // the colon because qualities contain digits: "C7:2" is a C7 held for a half note.
            std::string sym(1, c);
            while (!cur.AtEnd() && cur.Peek() != ':' &&
                   !std::isspace(static_cast<unsigned char>(cur.Peek())) && cur.Peek() != ']' &&
                   cur.Peek() != '|')
                sym += cur.s[cur.i++];
            int den = st.defaultLen, dots = 0;
            if (cur.Peek() == ':') {
                ++cur.i;
                if (!cur.Number(den)) return error = "chord length after ':'", false;
                while (cur.Peek() == '.') ++cur.i, ++dots;
            }
            Chord chord;
            if (!ParseChordSymbol(sym, chord)) return error = "unknown chord '" + sym + "'", false;
            const double len = LengthOf(den, dots);
            // The octave and velocity in force now apply to the whole chord; the style decides how
            // many notes it becomes.
            ExpandChord(chord, beat, len, st.octave, vel, voice.settings.chordStyle, voice.notes);
            beat += len;
        } else if (c == 'r' || (!chords && !drums && std::strchr("cdefgab", c)) ||
                   (drums && std::strchr("kshjxp", c))) {
            // A rest keeps -1, so it moves the beat on without adding a note.
            int midi = -1;
            if (c != 'r') {
                if (drums) {
                    // Drum notes carry their letter as the MIDI value, which RenderNote switches
                    // on. Changing the letters here means changing them there too.
                    midi = c;
                } else {
                    // Octave 4 puts c at 60 and a at 69. Accidentals add up, so "c++" is 62.
                    midi = 12 * (st.octave + 1) + Semitone(c);
                    while (cur.Peek() == '+' || cur.Peek() == '#' || cur.Peek() == '-')
                        midi += cur.s[cur.i++] == '-' ? -1 : 1;
                }
            }
            int den = st.defaultLen, dots = 0;
            cur.Number(den);
            while (cur.Peek() == '.') ++cur.i, ++dots;
            if (den <= 0) return error = "note length 0", false;
            double len = LengthOf(den, dots);
            // Ties: '&' followed by a length (or a repeated note letter) extends the note.
            while (true) {
                cur.SkipSpace();
                if (cur.Peek() != '&') break;
                ++cur.i;
                cur.SkipSpace();
                // After '&' a letter and its accidentals are skipped without being read as a
                // pitch, so "c4&c8" and "c4&8" both give one note of 1.5 beats. Spaces and bar
                // lines may stand around the '&'.
                if (!drums && !chords && std::strchr("cdefgab", cur.Peek())) {
                    ++cur.i;
                    while (cur.Peek() == '+' || cur.Peek() == '#' || cur.Peek() == '-') ++cur.i;
                }
                int d2 = st.defaultLen, dots2 = 0;
                cur.Number(d2);
                while (cur.Peek() == '.') ++cur.i, ++dots2;
                len += LengthOf(d2, dots2);
            }
            if (midi >= 0) {
                // The gate shortens the sound but not the time taken: at 7 of 8 a quarter sounds
                // for 0.875 beats and the next note still starts a full beat later. Drums skip the
                // gate, as their sound length is fixed in RenderNote.
                const double held = drums ? len : len * st.gate / 8.0;
                voice.notes.push_back({beat, held, midi, vel});
            }
            beat += len;
        } else {
            error = std::string("unexpected '") + c + "'";
            return false;
        }
    }
}

// Reads the name and instrument, then settings in any order until the line ends. Settings not
// mentioned keep the defaults of VoiceSettings.
bool ParseVoiceDeclaration(std::istringstream& in, VoiceSettings& v, std::string& error) {
    in >> v.name >> v.instrument;
    if (v.name.empty() || v.instrument.empty())
        return error = "voice needs a name and an instrument", false;
    std::string key;
    while (in >> key) {
        // Reads one number and writes its own message on failure. The settings with several values
        // chain it with &&, so reading stops at the first bad one.
        auto num = [&](double& out) {
            if (!(in >> out)) {
                error = "'" + key + "' needs a number";
                return false;
            }
            return true;
        };
        bool ok = true;
        if (key == "chords")
            ok = bool(in >> v.chordStyle);
        else if (key == "vol")
            ok = num(v.volume);
        else if (key == "pan")
            ok = num(v.pan);
        else if (key == "adsr")
            ok = num(v.attack) && num(v.decay) && num(v.sustain) && num(v.release);
        else if (key == "detune")
            ok = num(v.detuneCents);
        else if (key == "vibrato")
            ok = num(v.vibratoRate) && num(v.vibratoDepth);
        else if (key == "cutoff")
            ok = num(v.cutoff);
        else if (key == "reverb")
            ok = num(v.reverb);
        else if (key == "echo")
            ok = num(v.echo);
        else
            return error = "unknown voice setting '" + key + "'", false;
        if (!ok) {
            if (error.empty()) error = "bad value for '" + key + "'";
            return false;
        }
    }
    // RenderNote looks the instrument up with `at`, which throws on an unknown name. Every name
    // here except "drums" therefore needs an entry in its table, and a new instrument must be
    // added in both places.
    static const char* kInstruments[] = {"sine",    "tri",   "saw",     "square", "pulse25",
                                         "pulse12", "pad",   "epiano",  "bell",   "pluck",
                                         "organ",   "brass", "strings", "drums",  "flute"};
    if (std::find_if(std::begin(kInstruments), std::end(kInstruments),
                     [&](const char* s) { return v.instrument == s; }) == std::end(kInstruments))
        return error = "unknown instrument '" + v.instrument + "'", false;
    return true;
}

}  // namespace

// Expects a score with no voices yet, because `bodies` and `score.voices` are filled side by side
// and share their indices.
bool ParseScore(const std::string& text, Score& score, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    std::map<std::string, size_t> voiceIndex;
    // A voice's music may run over many lines (a repeat may open on one line and close on a
    // later one), so its text is gathered first and read as a whole.
    std::vector<std::string> bodies;
    // Adds the current line number, so it suits errors found while reading lines. Errors in the
    // music itself come later and name the voice instead.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        // The sharp in "F#m" follows a letter and stays, while a '#' at the start of a line or
        // after a space cuts off the rest.
        const size_t hash = line.find('#');
        // '#' starts a comment unless it is a sharp right after a note letter or chord root.
        if (hash != std::string::npos &&
            (hash == 0 || std::isspace(static_cast<unsigned char>(line[hash - 1]))))
            line.erase(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        if (word == "tempo") {
            if (!(in >> score.tempo) || score.tempo <= 0) return fail("tempo needs a number");
        } else if (word == "room") {
            if (!(in >> score.reverbSize)) return fail("room needs a number");
        } else if (word == "ringout") {
            if (!(in >> score.ringOut) || score.ringOut < 0 || score.ringOut > 4)
                return fail("ringout needs seconds from 0 to 4");
        } else if (word == "voice") {
            Voice v;
            std::string err;
            if (!ParseVoiceDeclaration(in, v.settings, err)) return fail(err);
            // Declaring a name again adds another voice, and later music lines for that name go to
            // the newest one.
            voiceIndex[v.settings.name] = score.voices.size();
            score.voices.push_back(v);
            bodies.emplace_back();
        } else {
            // A line that starts with no directive must start with a declared voice name, so a
            // voice has to be declared above its first music line.
            auto it = voiceIndex.find(word);
            if (it == voiceIndex.end()) return fail("unknown voice or directive '" + word + "'");
            std::string rest;
            std::getline(in, rest);
            bodies[it->second] += ' ' + rest;
        }
    }
    if (score.voices.empty()) return fail("no voices");
    for (size_t i = 0; i < score.voices.size(); ++i) {
        Voice& v = score.voices[i];
        Cursor cur{bodies[i]};
        ParseState st;
        double beat = 0;
        std::string err;
        if (!ParseBody(cur, v, st, beat, false, err)) {
            error = "voice " + v.settings.name + ": " + err;
            return false;
        }
        // The final position includes trailing rests, so a voice can be padded with rests to set
        // the length of the score.
        v.lengthBeats = beat;
    }
    return true;
}

// ------------------------------------------------------------------------------------------------
// Synthesis

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Equal temperament around A at 69 = 440 Hz; twelve steps up doubles it, so 81 gives 880. It takes
// a double, so fractional notes work too.
double MidiHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Band-limited step correction for saw and pulse waves.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One oscillator whose phase counts cycles from 0 up to 1. Each waveform call returns the sample
// for the current phase and then advances, so call it once per sample.
struct Osc {
    double phase = 0;
    double Saw(double dt) {
        // At phase 0 the raw saw is -1 and the correction -1, giving 0, the middle of the jump
        // from 1 to -1.
        double v = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        Advance(dt);
        return v;
    }
    double Pulse(double dt, double width) {
        double v = phase < width ? 1.0 : -1.0;
        v += PolyBlep(phase, dt);
        // The falling edge lies at `width`, so the phase is shifted to put that edge at the wrap
        // point PolyBlep works on. The rising edge at phase 0 is handled above with the opposite
        // sign.
        double t2 = phase - width;
        if (t2 < 0) t2 += 1.0;
        v -= PolyBlep(t2, dt);
        Advance(dt);
        return v;
    }
    double Sine(double dt) {
        double v = std::sin(kTwoPi * phase);
        Advance(dt);
        return v;
    }
    double Tri(double dt) {
        // Rises from -1 to 1 in the first half and falls back in the second. It has no jumps, so
        // it needs no step correction.
        double v = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        Advance(dt);
        return v;
    }
    void Advance(double dt) {
        phase += dt;
        // Taking off the floor keeps the fraction however large the step, and stops precision
        // being lost as the phase grows over a long note.
        phase -= std::floor(phase);
    }
};

// Level at `t` seconds for a note released at `held` seconds: a linear attack, an exponential fall
// towards the sustain level, then an exponential release.
double Envelope(const VoiceSettings& s, double t, double held) {
    double level;
    auto sustained = [&](double tt) {
        // With an attack of 0 this test fails from the first sample, so the division by zero is
        // not reached.
        if (tt < s.attack) return tt / s.attack;
        const double d = tt - s.attack;
        return s.sustain + (1 - s.sustain) * std::exp(-d / std::max(1e-4, s.decay));
    };
    if (t < held) {
        level = sustained(t);
    } else {
        // The release starts from the level reached at `held`, even in mid-attack, so there is no
        // step. With a third of the release time as time constant, about 5% of the level is left
        // after the full release.
        level = sustained(held) * std::exp(-(t - held) / std::max(1e-4, s.release / 3));
    }
    return level;
}

// Renders one note into the stereo buffer at `offset`; returns nothing, adds in place.
void RenderNote(const VoiceSettings& s, const NoteEvent& n, double tempo, size_t offset,
                std::vector<float>& left, std::vector<float>& right, unsigned& noiseState) {
    const double secPerBeat = 60.0 / tempo;
    const double held = n.lengthBeats * secPerBeat;
    const bool drums = s.instrument == "drums";
    // Renders a little beyond the release, where the envelope is down to about 3%, so the cut at
    // the end is hard to hear.
    double tail = s.release * 1.2;
    if (s.instrument == "pluck" || s.instrument == "bell" || s.instrument == "epiano")
        tail = std::max(tail, 1.2);
    if (drums) tail = 0;
    double dur = held + tail;
    // A drum lasts a fixed time chosen by its letter; the written length only sets when the next
    // hit comes.
    if (drums) dur = n.midi == 'x' ? 1.6 : n.midi == 'j' ? 0.35 : n.midi == 'k' ? 0.45 : 0.25;
    const size_t count = size_t(dur * kSampleRate);
    // Constant-power panning: the squares of the two pan factors add up to 1, and the centre gives
    // 0.707 on each side. The roots need a pan from -1 to 1.
    const double gainL = s.volume * n.velocity * std::sqrt(0.5 * (1 - s.pan));
    const double gainR = s.volume * n.velocity * std::sqrt(0.5 * (1 + s.pan));
    auto noise = [&]() {
        // A linear congruential generator that relies on unsigned wrap-around. The state belongs
        // to the caller, so successive notes get different noise while a whole render stays
        // repeatable. The middle bits are scaled to -1 up to just under 1.
        noiseState = noiseState * 1664525u + 1013904223u;
        return ((noiseState >> 8) & 0xFFFF) / 32768.0 - 1.0;
    };

    if (drums) {
        double lp = 0, hpPrev = 0, phase = 0;
        // Notes reaching past the buffer are cut there. Only the left size is tested, so both
        // buffers must have the same length.
        for (size_t i = 0; i < count && offset + i < left.size(); ++i) {
            const double t = double(i) / kSampleRate;
            double v = 0;
            const double w = noise();
            switch (n.midi) {
                case 'k': {
                    const double f = 45 + 110 * std::exp(-t * 28);
                    // The pitch drops from 155 Hz towards 45 Hz. Summing the phase sample by
                    // sample keeps the wave continuous while the frequency changes.
                    phase += f / kSampleRate;
                    v = std::sin(kTwoPi * phase) * std::exp(-t * 9) * 1.1 +
                        w * 0.15 * std::exp(-t * 300);
                    break;
                }
                case 's': {
                    phase += 185.0 / kSampleRate;
                    lp += (w - lp) * 0.55;
                    v = lp * 0.7 * std::exp(-t * 18) +
                        std::sin(kTwoPi * phase) * 0.45 * std::exp(-t * 30);
                    break;
                }
                case 'p': {  // clap: three quick bursts then a tail
                    // The bursts fall at 0 to 4, 11 to 15 and 22 to 26 milliseconds; the second
                    // condition stops a fourth one.
                    const double burst = std::fmod(t, 0.011) < 0.004 && t < 0.033 ? 1.0 : 0.0;
                    lp += (w - lp) * 0.4;
                    v = lp * (burst * 0.8 + 0.6 * std::exp(-t * 22)) * (t > 0.03 ? 1 : 0.8);
                    break;
                }
                case 'h':
                case 'j':
                case 'x': {
                    // The difference between neighbouring noise samples removes the low end. These
                    // three drums share that source and differ only in how fast they decay and how
                    // long they last.
                    const double hp = w - hpPrev;
                    hpPrev = w;
                    const double decay = n.midi == 'h' ? 55 : n.midi == 'j' ? 9 : 2.6;
                    v = hp * 0.35 * std::exp(-t * decay);
                    break;
                }
                default:
                    break;
            }
            left[offset + i] += float(v * gainL);
            right[offset + i] += float(v * gainR);
        }
        return;
    }

    enum class Ins {
        Sine,
        Tri,
        Square,
        Pulse25,
        Pulse12,
        Saw,
        Brass,
        Pluck,
        EPiano,
        Bell,
        Organ,
        Flute
    };
    // "saw", "pad" and "strings" use the same oscillator, so they sound alike unless their voice
    // settings differ.
    static const std::map<std::string, Ins> kIns{
        {"sine", Ins::Sine},       {"tri", Ins::Tri},         {"square", Ins::Square},
        {"pulse25", Ins::Pulse25}, {"pulse12", Ins::Pulse12}, {"saw", Ins::Saw},
        {"pad", Ins::Saw},         {"strings", Ins::Saw},     {"brass", Ins::Brass},
        {"pluck", Ins::Pluck},     {"epiano", Ins::EPiano},   {"bell", Ins::Bell},
        {"organ", Ins::Organ},     {"flute", Ins::Flute}};
    const Ins ins = kIns.at(s.instrument);
    // Detuning plays three oscillators: one below, one on and one above the pitch. A setting of 12
    // cents gives ratios of about 0.993, 1 and 1.007. Only the waveforms in the default branch
    // below use these.
    const int unison = s.detuneCents > 0 ? 3 : 1;
    double detune[3];
    for (int u = 0; u < unison; ++u)
        detune[u] = unison == 1 ? 1.0 : std::pow(2.0, (u - 1) * s.detuneCents / 1200.0);
    Osc osc[3], mod;
    // Spread the unison voices' phases so they do not start as one loud click.
    for (int u = 0; u < unison; ++u) osc[u].phase = 0.31 * u;
    double lp1 = 0, lp2 = 0;
    const double baseHz = MidiHz(n.midi);
    // Karplus-Strong string for the plucked instrument.
    std::vector<double> ks;
    size_t ksPos = 0;
    if (ins == Ins::Pluck) {
        // The buffer holds one period of the note, so its length sets the pitch. Two entries is
        // the least the averaging of neighbours needs.
        ks.resize(std::max<size_t>(2, size_t(kSampleRate / baseHz)));
        for (double& x : ks) x = noise();
    }
    // Coefficient of a one-pole low-pass at the cutoff frequency. 0 marks the filter as off.
    const double fixedCut = s.cutoff > 0 ? 1 - std::exp(-kTwoPi * s.cutoff / kSampleRate) : 0;
    const bool vibrato = s.vibratoDepth > 0;
    for (size_t i = 0; i < count && offset + i < left.size(); ++i) {
        const double t = double(i) / kSampleRate;
        double hz = baseHz;
        if (vibrato) {
            // Vibrato begins after 0.15 s and reaches full depth at 0.45 s, so short notes stay
            // steady. The depth is in semitones, hence the division by 12.
            const double fadeIn = std::min(1.0, std::max(0.0, (t - 0.15) / 0.3));
            const double vib = s.vibratoDepth * fadeIn * std::sin(kTwoPi * s.vibratoRate * t);
            hz *= std::pow(2.0, vib / 12.0);
        }
        const double dt = hz / kSampleRate;
        double v = 0;
        switch (ins) {
            case Ins::Pluck: {
                const size_t next = ksPos + 1 == ks.size() ? 0 : ksPos + 1;
                const double out = ks[ksPos];
                // Averaging neighbours on every pass wears away the high partials first, and 0.996
                // adds a slight overall loss. The buffer alone sets the pitch here, so vibrato
                // does not reach this instrument.
                ks[ksPos] = 0.5 * (ks[ksPos] + ks[next]) * 0.996;
                ksPos = next;
                v = out;
                break;
            }
            case Ins::EPiano:
            case Ins::Bell: {
                const bool bell = ins == Ins::Bell;
                const double index =
                    bell ? 2.2 * std::exp(-t * 2.5) + 0.2 : 1.6 * std::exp(-t * 4) + 0.25;
                // Frequency modulation: a sine at the note's pitch, or 3.5 times it for the bell,
                // pushes the carrier's phase step up and down. The index fades with time, so notes
                // start bright and mellow. Scaling by `dt` keeps the timbre alike across pitches;
                // the bell starts with swings of 2.4 * 0.15 = 36% of its pitch.
                const double m = mod.Sine(dt * (bell ? 3.5 : 1.0));
                osc[0].phase += dt + index * m * dt * 0.15;
                osc[0].phase -= std::floor(osc[0].phase);
                v = std::sin(kTwoPi * osc[0].phase);
                break;
            }
            case Ins::Organ: {
                const double p = osc[0].phase;
                // All four harmonics come from one phase. Their multiples are whole numbers, so
                // each is continuous when the phase wraps.
                v = 0.6 * std::sin(kTwoPi * p) + 0.3 * std::sin(2 * kTwoPi * p) +
                    0.18 * std::sin(3 * kTwoPi * p) + 0.1 * std::sin(4 * kTwoPi * p);
                osc[0].Advance(dt);
                break;
            }
            case Ins::Flute:
                v = osc[0].Sine(dt) * 0.9 + osc[1].Sine(2 * dt) * 0.12 + noise() * 0.03;
                break;
            default:
                for (int u = 0; u < unison; ++u) {
                    const double d = dt * detune[u];
                    switch (ins) {
                        case Ins::Sine:
                            v += osc[u].Sine(d);
                            break;
                        case Ins::Tri:
                            v += osc[u].Tri(d);
                            break;
                        case Ins::Square:
                            v += osc[u].Pulse(d, 0.5);
                            break;
                        case Ins::Pulse25:
                            v += osc[u].Pulse(d, 0.25);
                            break;
                        case Ins::Pulse12:
                            v += osc[u].Pulse(d, 0.125);
                            break;
                        default:
                            v += osc[u].Saw(d);
                            break;  // saw, pad, strings, brass
                    }
                }
                // Detuned waves drift in and out of phase, so their power adds up rather than
                // their peaks; dividing by the root of three keeps the loudness close to a single
                // oscillator's.
                if (unison > 1) v *= 0.57735;  // 1 / sqrt(3)
                break;
        }
        // Filter: a fixed cutoff, or for brass an opening filter envelope.
        double a = fixedCut;
        if (ins == Ins::Brass) {
            // The brass cutoff opens from 35% to its full value over 80 ms: without a setting,
            // from 875 to 2500 Hz. The coefficient is therefore worked out again for each sample.
            const double cutoff =
                (s.cutoff > 0 ? s.cutoff : 2500) * (0.35 + 0.65 * std::min(1.0, t / 0.08));
            a = 1 - std::exp(-kTwoPi * cutoff / kSampleRate);
        }
        if (a > 0) {
            // Two one-pole stages in series give a steeper slope than one. Their state starts at 0
            // for every note.
            lp1 += (v - lp1) * a;
            lp2 += (lp1 - lp2) * a;
            v = lp2;
        }
        // The plucked string decays by itself, so it stays at full level while held and is then
        // damped with an 80 ms time constant. The voice's attack, decay and sustain do not apply
        // to it.
        const double env = ins == Ins::Pluck ? (t < held ? 1.0 : std::exp(-(t - held) / 0.08))
                                             : Envelope(s, t, held);
        // A short fade at the very start avoids clicks on hard attacks.
        const double click = std::min(1.0, t / 0.002);
        v *= env * click;
        left[offset + i] += float(v * gainL);
        right[offset + i] += float(v * gainR);
    }
}

// A small stereo room: four parallel damped combs and two all-passes per side.
class Reverb {
  public:
    // The second side's delay lines are 23 samples longer, so the two sides ring differently and
    // the room sounds wide. The lengths set here also fix the size of the circular buffers that
    // Process walks.
    explicit Reverb(double size) {
        const int combs[4] = {1557, 1617, 1491, 1422};
        const int passes[2] = {556, 441};
        for (int side = 0; side < 2; ++side) {
            for (int c = 0; c < 4; ++c) comb_[side][c].assign(size_t(combs[c] + side * 23), 0.0f);
            for (int a = 0; a < 2; ++a) pass_[side][a].assign(size_t(passes[a] + side * 23), 0.0f);
        }
        // Clamping the size keeps the feedback between 0.7 and 0.82. It has to stay below 1, or
        // the combs would build up instead of dying away.
        feedback_ = 0.7 + 0.12 * std::clamp(size, 0.0, 1.0);
    }
    // Adds the room sound onto `l` and `r` in place. The sends must be at least as long as `l`.
    // Delay lines and positions persist between calls, so each render uses its own Reverb.
    void Process(std::vector<float>& l, std::vector<float>& r, const std::vector<float>& sendL,
                 const std::vector<float>& sendR) {
        for (size_t i = 0; i < l.size(); ++i) {
            const float in[2] = {sendL[i], sendR[i]};
            for (int side = 0; side < 2; ++side) {
                float acc = 0;
                for (int c = 0; c < 4; ++c) {
                    auto& buf = comb_[side][c];
                    size_t& p = combPos_[side][c];
                    const float out = buf[p];
                    // A one-pole low-pass inside the feedback loop makes high frequencies fade
                    // sooner. Its weights add up to 1, so low frequencies lose only what the
                    // feedback takes.
                    store_[side][c] = out * 0.72f + store_[side][c] * 0.28f;
                    buf[p] = in[side] + store_[side][c] * float(feedback_);
                    if (++p == buf.size()) p = 0;
                    acc += out;
                }
                for (int a = 0; a < 2; ++a) {
                    auto& buf = pass_[side][a];
                    size_t& p = passPos_[side][a];
                    const float b = buf[p];
                    // The all-passes run one after the other on the sum of the combs, smearing the
                    // distinct echoes into a denser sound.
                    buf[p] = acc + b * 0.5f;
                    acc = b - acc;
                    if (++p == buf.size()) p = 0;
                }
                (side == 0 ? l : r)[i] += acc * 0.25f;
            }
        }
    }

  private:
    std::vector<float> comb_[2][4], pass_[2][2];
    size_t combPos_[2][4] = {}, passPos_[2][2] = {};
    float store_[2][4] = {};
    double feedback_;
};

}  // namespace

// Returns interleaved left and right samples. With `loop` the result is as long as the score and
// can be repeated without a break; otherwise it includes the ring-out.
std::vector<float> RenderScore(const Score& score, bool loop) {
    const double seconds = score.LengthSeconds();
    const size_t length = size_t(seconds * kSampleRate + 0.5);
    // Four seconds of room for releases, echoes and reverb after the last beat. This matches the
    // upper limit ParseScore puts on `ringout`.
    const size_t tail = size_t(4.0 * kSampleRate);
    const size_t total = length + tail;
    // A track needs eight buffers of its full length (tens of megabytes). Each thread keeps its
    // own between tracks: fresh memory costs more to map in than the clearing below.
    thread_local std::vector<float> dryL, dryR, sendL, sendR, echoL, echoR, l, r;
    for (std::vector<float>* buffer : {&dryL, &dryR, &sendL, &sendR, &echoL, &echoR})
        buffer->assign(total, 0.0f);
    // A fixed seed makes the same score render to the same samples each time.
    unsigned noiseState = 12345;
    const double secPerBeat = 60.0 / score.tempo;
    for (const Voice& voice : score.voices) {
        // Each voice is rendered on its own first, because its reverb and echo amounts apply to
        // the voice as a whole.
        l.assign(total, 0.0f);
        r.assign(total, 0.0f);
        for (const NoteEvent& n : voice.notes) {
            // Each offset is worked out from the beat itself, so rounding errors do not pile up
            // over the track. At tempo 120, beat 3 starts at 1.5 seconds.
            const size_t offset = size_t(n.startBeat * secPerBeat * kSampleRate + 0.5);
            if (offset >= total) continue;
            RenderNote(voice.settings, n, score.tempo, offset, l, r, noiseState);
        }
        const VoiceSettings& s = voice.settings;
        for (size_t i = 0; i < total; ++i) {
            dryL[i] += l[i];
            dryR[i] += r[i];
            sendL[i] += l[i] * float(s.reverb);
            sendR[i] += r[i] * float(s.reverb);
            echoL[i] += l[i] * float(s.echo);
            echoR[i] += r[i] * float(s.echo);
        }
    }
    // Echo: a dotted-eighth ping-pong delay, fed into the room as well.
    const size_t delay = size_t(0.75 * secPerBeat * kSampleRate);
    for (size_t i = delay; i < total; ++i) {
        // Each side takes in the other side's echo from one delay earlier. Running forwards in
        // place makes this recursive: a hit of 1 on the left comes back as 0.45 on the right and
        // then 0.2025 on the left.
        echoL[i] += echoR[i - delay] * 0.45f;
        echoR[i] += echoL[i - delay] * 0.45f;
    }
    for (size_t i = delay; i < total; ++i) {
        // The undelayed echo signal is already in the dry mix, so only the delayed copies are
        // added, each on the opposite side. The same left hit is heard at 0.5 on the right, then
        // at 0.225 on the left.
        dryL[i] += echoR[i - delay] * 0.5f;
        dryR[i] += echoL[i - delay] * 0.5f;
        sendL[i] += echoR[i - delay] * 0.2f;
        sendR[i] += echoL[i - delay] * 0.2f;
    }
    Reverb room(score.reverbSize);
    room.Process(dryL, dryR, sendL, sendR);

    std::vector<float> out;
    size_t frames = total;
    if (loop) {
        // Whatever rings past the end of the score sounds at the start of the next pass.
        for (size_t i = 0; i < tail && i < length; ++i) {
            // The second bound covers scores shorter than the tail: only one score length is
            // folded back, so the reads stay behind the region being written.
            dryL[i] += dryL[length + i];
            dryR[i] += dryR[length + i];
        }
        frames = length;
    } else {
        // A track played once rings on past its last bar for `ringOut` seconds, fading out.
        const size_t ring = std::min(tail, size_t(score.ringOut * kSampleRate + 0.5));
        for (size_t i = 0; i < ring; ++i) {
            const float fade = 1.0f - float(i) / float(ring);
            dryL[length + i] *= fade;
            dryR[length + i] *= fade;
        }
        frames = length + ring;
    }
    // Starting just above zero keeps the gain finite for a silent score, which then comes out as
    // zeros.
    float peak = 1e-6f;
    for (size_t i = 0; i < frames; ++i)
        peak = std::max({peak, std::fabs(dryL[i]), std::fabs(dryR[i])});
    // Scales the loudest sample of either side to 0.85; a peak of 1.7 gives a gain of 0.5. Voice
    // volumes thus set only the balance between voices. One gain for both sides keeps the stereo
    // image.
    const float gain = 0.85f / peak;
    out.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = dryL[i] * gain;
        out[2 * i + 1] = dryR[i] * gain;
    }
    return out;
}
