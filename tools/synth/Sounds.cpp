/*
 * Renders every sound of the catalogue from code: oscillators, noise, struck partials and formant
 * voices become short layers, which are shaped, levelled and mixed into one sample buffer.
 * RenderSound finds a name in the catalogue for its loop flag and in kRecipes for its function,
 * runs that function and finishes the result, by one path for loops and another for effects. Tunes
 * go through Tune, which sequences notes into a buffer of fixed length, while effects place layers
 * at times in seconds. Random detail comes from seeds written in the recipes, so changing a seed
 * or the order of draws changes the sound.
 */
#include "tools/synth/Sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "tools/synth/Catalogue.h"

namespace synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// --- small helpers ---------------------------------------------------------------------------

// A layer scaled so its peak is `peak` (linear), so layers mix at predictable levels.
Buffer Peak(Buffer b, float peak = 1.0f) {
    // The largest absolute value, so a wave that swings further below zero than above it is
    // measured correctly.
    float p = 0.0f;
    for (float x : b)
        p = std::max(p, std::fabs(x));
    // A silent layer is returned as it is, since dividing by its peak would fill it with invalid
    // numbers. A layer peaking at 0.25 with a target of 1 is multiplied by 4.
    if (p > 1e-9f) Scale(b, peak / p);
    return b;
}

// Fades the end out over `seconds` (noise swells that would otherwise stop dead).
Buffer FadedOut(Buffer b, double seconds) {
    // Taking the buffer by value and returning it lets a recipe nest the fade inside other calls,
    // as in Peak(FadedOut(Noise(n), 0.05)).
    FadeEdges(b, 0.0, seconds);
    return b;
}

// Multiplies by a percussive envelope (see Percussive) over the buffer's whole length.
Buffer Shaped(Buffer b, double attack, double decay) {
    // The envelope is given the buffer's full length, so the same attack and decay can end
    // differently on a longer buffer. Choose the length before shaping.
    const double length = ToSeconds(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        b[i] *= Percussive(ToSeconds(i), attack, decay, length);
    return b;
}

// An unshaped oscillator run of `length` seconds, optionally gliding to hzEnd.
Buffer Osc(Wave wave, double hz, double length, double hzEnd = 0.0, double glideTime = 0.0,
           uint32_t seed = 1) {
    ToneSpec t;
    t.wave = wave;
    t.hz = hz;
    t.hzEnd = hzEnd;
    t.glideTime = glideTime;
    t.gate = length;
    // No attack, decay or release, and full sustain: the run starts and stops at full level. Each
    // use in this file wraps it in Shaped, which supplies the real envelope.
    t.env = {0.0, 0.0, 1.0f, 0.0};
    t.seed = seed;
    return Tone(t);
}

// Only fills in the settings and renders nothing, so a recipe can still change a field, usually
// the attack, before it passes the result to Noise.
NoiseSpec NoiseBurst(double length, double decay, double hzStart, double hzEnd, double q,
                     NoiseSpec::Mode mode, uint32_t seed) {
    NoiseSpec n;
    n.length = length;
    n.decay = decay;
    n.hzStart = hzStart;
    n.hzEnd = hzEnd;
    n.q = q;
    n.mode = mode;
    n.seed = seed;
    return n;
}

// Layers that sound together are given different seeds, as equal seeds would start them from the
// same random sequence and make them copies of each other rather than separate noises.
Buffer BandNoise(double length, double decay, double hzStart, double hzEnd = 0.0, double q = 0.7,
                 uint32_t seed = 7) {
    return Noise(NoiseBurst(length, decay, hzStart, hzEnd, q, NoiseSpec::Mode::Band, seed));
}
Buffer LowNoise(double length, double decay, double hzStart, double hzEnd = 0.0, uint32_t seed = 7) {
    return Noise(NoiseBurst(length, decay, hzStart, hzEnd, 0.7, NoiseSpec::Mode::Low, seed));
}
// Takes a single frequency and passes 0 as the end frequency, so unlike the two helpers above it
// offers no sweep.
Buffer HighNoise(double length, double decay, double hz, uint32_t seed = 7) {
    return Noise(NoiseBurst(length, decay, hz, 0.0, 0.7, NoiseSpec::Mode::High, seed));
}

// Struck partials (see Partials) whose ring is faded out over the last 30% of `length`, so
// cutting it short never ends on an audible step.
Buffer Ring(double baseHz, const std::vector<Partial>& partials, double length, double attack = 0.002) {
    Buffer b = Partials(baseHz, partials, length, attack);
    FadeEdges(b, 0.0, length * 0.3);
    return b;
}

// Plucked string (Karplus-Strong): a burst of noise circulating in a damped delay line.
Buffer Pluck(double hz, double length, float brightness, uint32_t seed, float damping = 0.996f) {
    // The length of the delay line sets the pitch, and it must be a whole number of samples, so
    // high notes are rounded more coarsely than low ones. At least two samples are needed for
    // averaging neighbours.
    const size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(kSampleRate / hz)));
    std::vector<float> line(period);
    Rng rng(seed);
    OnePoleLowPass tone;
    // Brightness filters only the initial noise, like a softer or harder pick: 0.6 gives a cutoff
    // of 5900 Hz. The later darkening comes from the loop below.
    tone.SetCutoff(500.0 + 9000.0 * brightness);
    for (float& x : line)
        x = tone.Process(rng.Bipolar());
    Buffer out(ToSamples(length));
    size_t idx = 0;
    // Starting from the last sample of the line makes the averaging circular from the first step
    // on.
    float prev = line[period - 1];
    for (float& y : out) {
        const float cur = line[idx];
        // Averaging two neighbours on each trip round the line is a gentle low-pass, so high
        // harmonics die first and the tone mellows as a real string does. Damping below 1 also
        // drains the fundamental; at 1 or above the lowest part would hardly decay.
        const float next = 0.5f * (cur + prev) * damping;
        prev = cur;
        // The damped value is stored for the next trip, while the output takes the undamped one,
        // so the first period heard is the filtered noise itself.
        line[idx] = next;
        y = cur;
        if (++idx == period) idx = 0;
    }
    FadeEdges(out, 0.001, length * 0.3);
    return out;
}

// Inharmonic "wood" (marimba bars, knocks): strong fundamental, quickly dying overtones.
Buffer Wood(double hz, double length, double decay) {
    // Each partial is a frequency ratio, a level and a decay time. With a decay of 0.28 the
    // overtones get 0.07 and about 0.022 seconds, so they colour only the strike and the
    // fundamental carries the note.
    return Ring(hz, {{1.0, 1.0f, decay}, {3.93, 0.35f, decay * 0.25}, {9.2, 0.12f, decay * 0.08}}, length,
                0.001);
}

// Struck bell: the classic minor-third-heavy partial set.
Buffer Bell(double hz, double length, double decay) {
    // The partial at half the frequency is the hum, an octave below, and it rings longest. The
    // loudest partial stays at ratio 1, so the bell is heard at the pitch asked for. A decay of
    // 0.35 gives the hum 0.42 seconds and the top partial 0.07.
    return Ring(hz,
                {{0.5, 0.25f, decay * 1.2},
                 {1.0, 1.0f, decay},
                 {1.19, 0.35f, decay * 0.8},
                 {1.56, 0.25f, decay * 0.6},
                 {2.0, 0.4f, decay * 0.5},
                 {2.74, 0.2f, decay * 0.35},
                 {3.76, 0.1f, decay * 0.2}},
                length, 0.001);
}

// Soft glassy FM tone (chimes, UI).
Buffer Chime(double hz, double length, float gain = 1.0f) {
    FmSpec f;
    f.hz = hz;
    f.ratio = 3.5;
    // A high modulation index means more sidebands, hence a brighter tone. Falling from 1.2 to 0.1
    // gives a glassy strike that soon turns almost into a pure sine.
    f.index = 1.2;
    f.indexEnd = 0.1;
    f.indexDecay = 0.08;
    // Leaves room for the 0.3 second release inside the requested length: 0.5 gives a gate of 0.2.
    // The lower bound keeps the gate positive for lengths of 0.3 or less.
    f.gate = std::max(0.01, length - 0.3);
    f.env = {0.002, length * 0.6, 0.25f, 0.3};
    f.gain = gain;
    Buffer b = Fm(f);
    // A pure octave-up glint makes it sparkle.
    MixAt(b, Shaped(Osc(Wave::Sine, hz * 2.0, length * 0.6), 0.002, length * 0.15), 0.0, 0.25f * gain);
    return b;
}

// Brass-like tone: two detuned saws through a low-pass that opens with the loudness, so every
// note "speaks" with a bright attack. `wah` > 0 opens and closes it once more per note.
Buffer Brass(double hz, double gate, float velocity, double wah = 0.0, double hzEnd = 0.0,
             double vibratoCents = 0.0, uint32_t seed = 1) {
    const Adsr env{0.025, 0.18, 0.7f, 0.12};
    // The envelope's length is used rather than the gate, so the release after the gate has room
    // in the buffer.
    const size_t n = ToSamples(env.Length(gate));
    Buffer out(n);
    Oscillator a(Wave::Saw, seed), b(Wave::Saw, seed + 1);
    Svf f;
    for (size_t i = 0; i < n; ++i) {
        const double t = ToSeconds(i);
        // The glide is exponential, covering equal musical intervals in equal times: a slide to
        // 0.94 of the pitch is at about 0.97 halfway. The clamp holds the end pitch during the
        // release, and an hzEnd of 0 means no glide.
        double p = hzEnd > 0.0 ? hz * std::pow(hzEnd / hz, std::min(1.0, t / gate)) : hz;
        // Vibrato depth grows from zero to its full value over the first quarter second, so every
        // note starts in tune. The result is a ratio, so 12 cents sound equally deep at any pitch.
        if (vibratoCents > 0.0)
            p *= std::pow(2.0, std::min(1.0, t / 0.25) * vibratoCents / 1200.0 * std::sin(kTwoPi * 5.2 * t));
        const float e = env.Level(t, gate);
        // The filter is retuned only every 16th sample, which saves work while the envelope moves
        // slowly. The test also holds for i = 0, so the filter is set before its first use.
        if (i % 16 == 0) {
            const double w =
                wah > 0.0 ? wah * std::sin(std::min(1.0, t / std::max(gate, 0.05)) * 3.14159) : 0.0;
            // At full envelope and velocity the cutoff is 2900 Hz, and a wah of 1 lifts it to 4700
            // Hz in the middle of the gate. It sinks to 300 Hz as the note dies, and the cap keeps
            // the sum within 9000 Hz.
            f.Set(std::min(300.0 + 2600.0 * e * velocity + 1800.0 * w, 9000.0), 1.1);
        }
        // The second saw is about 7 cents sharp, so the two drift slowly in and out of phase and
        // sound like more than one player.
        const float x = 0.5f * (a.Next(p) + b.Next(p * 1.004));
        // Envelope and velocity act here on the loudness and above on the cutoff, so a quiet note
        // is also a darker one.
        out[i] = f.Process(x).low * e * velocity;
    }
    return out;
}

// Breathy flute: sine with a touch of its octave and filtered breath noise, delayed vibrato.
Buffer Flute(double hz, double gate, float velocity, uint32_t seed) {
    ToneSpec t;
    t.wave = Wave::Sine;
    t.hz = hz;
    t.gate = gate;
    t.env = {0.06, 0.2, 0.8f, 0.15};
    t.vibratoHz = 5.0;
    t.vibratoCents = 18;
    t.vibratoDelay = 0.35;
    Buffer b = Tone(t);
    // The spec is reused rather than rebuilt, so the octave layer keeps the same envelope and
    // vibrato and moves with the fundamental as one tone.
    t.wave = Wave::Triangle;
    t.hz = hz * 2.0;
    t.gain = 0.12f;
    MixAt(b, Tone(t), 0.0);
    // The breath noise lasts as long as the tone with its release and is centred on the octave, so
    // it follows the note instead of sounding like separate hiss.
    NoiseSpec n = NoiseBurst(t.env.Length(gate), gate, hz * 2.0, 0.0, 2.0, NoiseSpec::Mode::Band, seed);
    n.attack = 0.04;
    MixAt(b, Noise(n), 0.0, 0.25f);
    // Velocity is applied after the mix, so the balance of tone, octave and breath is the same at
    // every loudness.
    Scale(b, velocity);
    return b;
}

// --- drums -----------------------------------------------------------------------------------

Buffer Kick(float v) {
    // The thump comes from the pitch dropping from 150 to 44 Hz within 0.07 seconds. The short
    // noise layer below adds the click of the beater, which small speakers can still reproduce.
    Buffer b = Shaped(Osc(Wave::Sine, 150.0, 0.32, 44.0, 0.07), 0.001, 0.12);
    MixAt(b, Shaped(HighNoise(0.01, 0.003, 3000.0, 11), 0.0005, 0.003), 0.0, 0.25f);
    Scale(b, v);
    return b;
}

Buffer Snare(float v, uint32_t seed = 21) {
    // The noise stands for the rattling wires and the triangle for the drum's own tone. Without
    // the second the hit would have no body.
    Buffer b = BandNoise(0.22, 0.06, 2200.0, 1500.0, 0.55, seed);
    Buffer body = Shaped(Osc(Wave::Triangle, 210.0, 0.12, 170.0), 0.001, 0.03);
    MixAt(b, body, 0.0, 0.7f);
    Scale(b, v);
    return b;
}

Buffer Clap(float v, uint32_t seed = 31) {
    Buffer b;
    // Several hands never meet exactly: three short bursts at 0, 11 and 22 ms are followed by a
    // longer one at 33 ms. Each has its own seed, as identical bursts so close together would
    // sound like a filter effect instead of separate hands.
    for (int i = 0; i < 3; ++i)
        MixAt(b, BandNoise(0.02, 0.006, 1300.0, 0.0, 1.0, seed + i), 0.011 * i, 0.8f);
    MixAt(b, BandNoise(0.2, 0.05, 1200.0, 900.0, 0.9, seed + 9), 0.033);
    Scale(b, v);
    return b;
}

Buffer Hat(float v, bool open, uint32_t seed = 41) {
    // Open and closed hats share one filter and differ only in length and decay: 0.3 and 0.09
    // seconds when open, 0.07 and 0.018 when closed.
    Buffer b = HighNoise(open ? 0.3 : 0.07, open ? 0.09 : 0.018, 7500.0, seed);
    Scale(b, v);
    return b;
}

Buffer Shaker(float v, uint32_t seed = 51) {
    NoiseSpec n = NoiseBurst(0.08, 0.025, 6500.0, 0.0, 1.4, NoiseSpec::Mode::Band, seed);
    // A slower attack than the other drums have, since grains swing into the wall of a shaker
    // rather than being struck.
    n.attack = 0.012;
    Buffer b = Noise(n);
    Scale(b, v);
    return b;
}

Buffer Rim(float v) {
    Buffer b = Ring(1750.0, {{1.0, 1.0f, 0.012}, {2.3, 0.4f, 0.008}}, 0.06, 0.0005);
    MixAt(b, Shaped(Osc(Wave::Triangle, 420.0, 0.05), 0.0005, 0.01), 0.0, 0.5f);
    Scale(b, v);
    return b;
}

// Has no velocity parameter: the caller levels it with Peak and a mix gain. Both decays follow the
// length, so a longer cymbal also rings longer.
Buffer Crash(double length, uint32_t seed = 61) {
    Buffer b = HighNoise(length, length * 0.3, 5000.0, seed);
    MixAt(b, BandNoise(length, length * 0.25, 9000.0, 6000.0, 1.2, seed + 1), 0.0, 0.5f);
    return b;
}

// Drum instruments for Sequence; the note's pitch is ignored.
Instrument DrumInst(std::function<Buffer(float)> make) {
    // The gate is dropped along with the pitch, so a drum hit rings for its own length however
    // short its step in the pattern is.
    return [make = std::move(make)](double, double, float v) { return make(v); };
}

// --- pitched instruments for the tunes ------------------------------------------------------------

Buffer EPiano(double hz, double gate, float v) {
    FmSpec f;
    f.hz = hz;
    f.ratio = 1.0;
    f.index = 1.6;
    f.indexEnd = 0.25;
    f.indexDecay = 0.35;
    f.gate = gate;
    f.env = {0.003, 1.2, 0.3f, 0.3};
    f.gain = v;
    Buffer b = Fm(f);
    // Copying the body's spec keeps pitch and gate equal. The tine then gets a high ratio, a
    // quickly falling index and a sustain of 0, so it is heard only as the metallic strike at the
    // start of the note.
    FmSpec tine = f;
    tine.ratio = 14.0;
    tine.index = 0.7;
    tine.indexEnd = 0.0;
    tine.indexDecay = 0.04;
    tine.env = {0.001, 0.12, 0.0f, 0.05};
    tine.gain = 0.12f * v;
    MixAt(b, Fm(tine), 0.0);
    return b;
}

Buffer SynthBass(double hz, double gate, float v) {
    ToneSpec t;
    t.wave = Wave::Saw;
    t.hz = hz;
    t.gate = gate;
    t.env = {0.004, 0.15, 0.6f, 0.06};
    t.lowPassHz = 900.0;
    t.lowPassEndHz = 260.0;
    t.resonance = 1.3;
    t.gain = v;
    Buffer b = Tone(t);
    // The sine repeats the note without overtones, so the low end stays firm while the filter on
    // the saw closes from 900 to 260 Hz. The filter frequency is cleared because it was meant for
    // the saw only.
    t.wave = Wave::Sine;
    t.lowPassHz = 0.0;
    t.gain = 0.6f * v;
    MixAt(b, Tone(t), 0.0);
    return b;
}

// Round upright-style bass: triangle with a soft saw edge, plucked envelope.
Buffer PluckBass(double hz, double gate, float v) {
    ToneSpec t;
    t.wave = Wave::Triangle;
    t.hz = hz;
    t.gate = gate;
    t.env = {0.006, 0.35, 0.35f, 0.08};
    t.gain = v;
    Buffer b = Tone(t);
    // The filter settings are made only now, after the triangle has been rendered, so they shape
    // the saw edge alone.
    t.wave = Wave::Saw;
    t.lowPassHz = 700.0;
    t.lowPassEndHz = 250.0;
    t.gain = 0.35f * v;
    MixAt(b, Tone(t), 0.0);
    return b;
}

Buffer SquareLead(double hz, double gate, float v) {
    ToneSpec t;
    t.wave = Wave::Square;
    t.pulseWidth = 0.3f;
    t.hz = hz;
    t.gate = gate;
    t.env = {0.005, 0.12, 0.55f, 0.09};
    t.vibratoHz = 5.5;
    t.vibratoCents = 14;
    // The delay leaves short notes straight and lets vibrato bloom only on held ones.
    t.vibratoDelay = 0.2;
    t.lowPassHz = 3800.0;
    t.gain = v;
    return Tone(t);
}

// Vibraphone: sine bar with a faint fourth partial and a slow tremolo.
Buffer Vibes(double hz, double gate, float v) {
    // The bar rings 1.6 seconds beyond the gate, so consecutive notes overlap as they do with the
    // pedal down.
    const double length = gate + 1.6;
    Buffer b = Ring(hz, {{1.0, 1.0f, 0.8}, {4.0, 0.18f, 0.12}, {10.0, 0.04f, 0.03}}, length, 0.002);
    // The level moves between 0.7 and 1.0, so the tremolo never silences the note.
    for (size_t i = 0; i < b.size(); ++i)
        b[i] *= static_cast<float>(0.85 + 0.15 * std::sin(kTwoPi * 5.5 * ToSeconds(i)));
    Scale(b, v);
    return b;
}

// A struck bar cannot be held, so the gate is ignored and each note rings for up to one second.
Buffer Marimba(double hz, double /*gate*/, float v) {
    Buffer b = Wood(hz, 1.0, 0.28);
    Scale(b, v);
    return b;
}

// Steel pan: a slightly detuned octave pair over the fundamental, soft mallet attack.
Buffer SteelPan(double hz, double gate, float v) {
    // Short notes still ring for a full second: a gate of 0.2 gives 1.0, and a gate of 1.0 gives
    // 1.7.
    const double length = std::max(1.0, gate + 0.7);
    Buffer b = Ring(hz, {{1.0, 1.0f, 0.7}, {2.005, 0.55f, 0.45}, {3.01, 0.2f, 0.25}, {4.3, 0.08f, 0.1}},
                    length, 0.006);
    Scale(b, v);
    return b;
}

// Slow, warm pad of detuned saws.
Buffer Pad(double hz, double gate, float v) {
    Buffer b;
    for (int k = 0; k < 3; ++k) {
        ToneSpec t;
        t.wave = Wave::Saw;
        // The three saws lie 7 cents below, on and 7 cents above the note. The middle one keeps
        // the chord in tune while the outer two make it shimmer.
        t.hz = hz * std::pow(2.0, (k - 1) * 7.0 / 1200.0);
        t.gate = gate;
        // The attack shrinks with short notes, so they still reach full level before the gate
        // ends: a gate of 0.45 gives 0.18 instead of 0.4 seconds.
        t.env = {std::min(0.4, gate * 0.4), 0.3, 0.8f, 0.5};
        t.lowPassHz = 1200.0;
        // A third of the velocity each, so the sum of the three saws stays at the level of one.
        t.gain = v / 3.0f;
        t.seed = 5 + k;
        MixAt(b, Tone(t), 0.0);
    }
    return b;
}

// --- tunes -------------------------------------------------------------------------------------

struct Tune {
    // The buffer's length is fixed by tempo and beat count when the tune is built, and the parts
    // are then added on top of each other.
    Groove groove;
    Buffer buf;
    // 32 beats at 128 beats per minute give 15 seconds. Swing does not enter the length, as it
    // only moves notes within the beat.
    Tune(double bpm, int beats, double swing = 0.0)
        : groove{bpm, swing}, buf(ToSamples(beats * 60.0 / bpm)) {}
    // The true flag asks for wrapped mixing: a note that rings past the last beat continues at the
    // start of the buffer, where the repeat would carry it. Without it every loop would cut its
    // tails.
    void Add(const std::vector<Note>& notes, const Instrument& inst, float gain) {
        Sequence(buf, notes, groove, inst, true, gain);
    }
};

// One chord (MIDI notes) per bar as notes at the given offsets within the bar.
std::vector<Note> Comp(const std::vector<std::vector<int>>& chords,
                       const std::vector<std::pair<double, double>>& hits, float velocity,
                       int beatsPerBar = 4) {
    // Positions are in beats from the start of the tune: with four beats to a bar, the hit at 0.5
    // in the third bar lands on beat 8.5. Each hit sounds all the notes of its chord together.
    std::vector<Note> out;
    for (size_t bar = 0; bar < chords.size(); ++bar)
        for (auto [at, len] : hits)
            for (int m : chords[bar])
                out.push_back({bar * beatsPerBar + at, len, static_cast<double>(m), velocity});
    return out;
}

std::vector<int> Chord(std::initializer_list<const char*> names) {
    std::vector<int> out;
    for (const char* n : names)
        out.push_back(NoteNumber(n));
    return out;
}

// Bar-long pattern per root: (beat, beats held, semitones above the root, velocity).
struct BassStep {
    // Position and length are in beats. The pitch is relative to the bar's root, so one pattern
    // can follow any chord sequence.
    double at, len;
    int semis;
    float vel;
};
// One root per bar, with bars of four beats. A step of 12 semitones over A1 plays A2, and the step
// at 1.5 in the third bar lands on beat 9.5.
std::vector<Note> BassLine(const std::vector<const char*>& roots, const std::vector<BassStep>& steps) {
    std::vector<Note> out;
    for (size_t bar = 0; bar < roots.size(); ++bar) {
        const int root = NoteNumber(roots[bar]);
        for (const BassStep& s : steps)
            out.push_back({bar * 4.0 + s.at, s.len, double(root + s.semis), s.vel});
    }
    return out;
}

std::vector<Note> Melodies(std::initializer_list<const char*> bars, float velocity) {
    std::vector<Note> out;
    double beat = 0.0;
    for (const char* bar : bars) {
        Append(out, Melody(bar, beat, velocity));
        // Every bar starts four beats after the previous one, whatever its notes add up to, so a
        // miscounted bar cannot shift the bars after it. To fill the bar exactly its lengths must
        // sum to 4.
        beat += 4.0;
    }
    return out;
}

Buffer HomeTune() {
    Tune t(128.0, 32);
    // Roots and chords are read by bar, so both lists need one entry for each of the eight bars. A
    // change of harmony has to be made in both.
    const std::vector<const char*> roots = {"C2", "G1", "A1", "F1", "C2", "G1", "F1", "G1"};
    const std::vector<std::vector<int>> chords = {Chord({"C4", "E4", "G4"}), Chord({"B3", "D4", "G4"}),
                                                  Chord({"C4", "E4", "A4"}), Chord({"C4", "F4", "A4"}),
                                                  Chord({"C4", "E4", "G4"}), Chord({"B3", "D4", "G4"}),
                                                  Chord({"C4", "F4", "A4"}), Chord({"B3", "D4", "F4"})};

    auto drums = Repeat(Steps("X", 1.0, 0.0), 32, 1.0);
    t.Add(drums, DrumInst([](float v) { return Kick(v); }), 0.9f);
    // Backbeats on beats 1, 3, 5 and so on up to 31, counted from zero. The fill then adds four
    // quarter-beat hits from beat 31.
    std::vector<Note> snares = Repeat(Steps("x", 1.0, 1.0), 16, 2.0);
    Append(snares, Steps("oxox", 0.25, 31.0));  // fill into the repeat
    t.Add(snares, DrumInst([](float v) { return Snare(v); }), 0.45f);
    // The clap doubles the plain backbeat but not the fill, which therefore stands out as snare
    // alone.
    t.Add(Repeat(Steps("x", 1.0, 1.0), 16, 2.0), DrumInst([](float v) { return Clap(v); }), 0.3f);
    t.Add(Repeat(Steps("oxox", 0.5), 16, 2.0), DrumInst([](float v) { return Hat(v, false); }), 0.22f);
    t.Add(Repeat(Steps("x", 1.0, 0.5), 8, 4.0), DrumInst([](float v) { return Hat(v, true); }), 0.08f);

    t.Add(BassLine(roots, {{0.0, 0.45, 0, 1.0f},
                           {1.0, 0.45, 0, 0.8f},
                           {1.5, 0.4, 12, 0.7f},
                           {2.0, 0.45, 0, 0.9f},
                           {3.0, 0.45, 0, 0.8f},
                           {3.5, 0.4, 7, 0.7f}}),
          SynthBass, 0.55f);
    // Chords fall halfway between the kicks, which gives the tune its bounce.
    t.Add(Comp(chords, {{0.5, 0.3}, {1.5, 0.3}, {2.5, 0.3}, {3.5, 0.3}}, 0.8f), EPiano, 0.14f);

    const auto lead =
        Melodies({"E5:0.5 G5:0.5 C6:1 B5:0.5 G5:0.5 E5:1", "D5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 D5:1",
                  "C5:0.5 E5:0.5 A5:1 G5:0.5 E5:0.5 C5:1", "F5:0.5 A5:0.5 C6:0.5 A5:0.5 G5:2",
                  "E5:0.5 G5:0.5 C6:1 D6:0.5 C6:0.5 G5:1", "B5:0.5 D6:0.5 G5:1 A5:0.5 B5:0.5 G5:1",
                  "A5:0.5 C6:0.5 F5:1 G5:0.5 A5:0.5 C6:1", "B5:1 A5:0.5 G5:0.5 D5:1 r:1"},
                 0.9f);
    // The lead gets a track of its own so that the echo repeats only the melody. In the common
    // buffer it would smear the drums and bass as well.
    Buffer leadTrack(t.buf.size());
    Sequence(leadTrack, lead, t.groove, SquareLead, true, 0.2f);
    // The delay is three quarters of a beat, about 0.35 seconds, so the repeats fall between the
    // notes. The 128 must match the tempo given to Tune, or the echo drifts off the beat.
    Echo(leadTrack, 60.0 / 128.0 * 0.75, 0.3f, 0.3f, true);
    MixWrapped(t.buf, leadTrack, 0.0);

    // Reverb comes last, over the whole mix, so all parts share one room. It too is told to wrap,
    // so its tail carries over into the start of the loop.
    Reverb(t.buf, 0.5f, 0.15f, true);
    return t.buf;
}

Buffer HeistTune() {
    Tune t(112.0, 32, 0.18);
    // Each of these bar strings sums to four beats, for instance 0.75 + 0.25 + 6 x 0.5, which
    // Melodies needs for a line without gaps or overlaps.
    const char* dBar = "D2:0.75 D2:0.25 F2:0.5 D2:0.5 G2:0.5 D2:0.5 Ab2:0.5 A2:0.5";
    const char* gBar = "G2:0.75 G2:0.25 Bb2:0.5 G2:0.5 C3:0.5 G2:0.5 Db3:0.5 D3:0.5";
    const char* aBar = "A1:0.75 A1:0.25 C2:0.5 A1:0.5 D2:0.5 A1:0.5 Eb2:0.5 E2:0.5";
    // The last bar climbs chromatically from A1 to C#2, a semitone below the D2 that opens the
    // loop, so the ending leads into the repeat.
    const char* turn = "A1:0.5 r:0.5 A1:0.5 Bb1:0.5 B1:0.5 C2:0.5 C#2:1";
    t.Add(Melodies({dBar, dBar, dBar, dBar, gBar, gBar, aBar, turn}, 0.9f), PluckBass, 0.6f);

    t.Add(Repeat(Steps("X.....x.", 0.5), 8, 4.0), DrumInst([](float v) { return Kick(v); }), 0.8f);
    t.Add(Repeat(Steps("..x...x.", 0.5), 8, 4.0), DrumInst([](float v) { return Rim(v); }), 0.35f);
    t.Add(Repeat(Steps("xoxoxoxo", 0.5), 8, 4.0), DrumInst([](float v) { return Hat(v, false, 43); }), 0.2f);
    t.Add(Repeat(Steps("oxoxoxoxoxoxoxox", 0.25), 8, 4.0), DrumInst([](float v) { return Shaker(v); }),
          0.12f);
    // A single snare on the last beat marks the turn back to the start.
    t.Add(Steps("x", 1.0, 31.0), DrumInst([](float v) { return Snare(v, 23); }), 0.35f);

    // Short muted-brass stabs on the "and" of four, every other bar.
    const std::vector<std::vector<int>> stabs = {
        Chord({"D4", "F4", "A4", "C5"}), Chord({"G4", "Bb4", "D5", "F5"}), Chord({"A4", "C#5", "E5", "G5"})};
    std::vector<Note> stabNotes;
    // Indexes into stabs, one per two bars. The stabs land on beats 7.5, 15.5, 23.5 and 31.5, and
    // the chord follows the bass of that bar: D twice, then G, then A.
    const int stabChord[] = {0, 0, 1, 2};
    for (int k = 0; k < 4; ++k)
        for (int m : stabs[stabChord[k]])
            stabNotes.push_back({k * 8.0 + 7.5, 0.25, double(m), 0.9f});
    // Brass has more parameters than an instrument is called with, and default arguments do not
    // carry over to a function object, so a lambda narrows it to three.
    t.Add(
        stabNotes, [](double hz, double gate, float v) { return Brass(hz, gate, v); }, 0.06f);

    t.Add(Melodies({"r:1 D5:0.5 F5:0.5 A5:1 Ab5:1", "G5:1.5 F5:0.5 E5:1 r:1",
                    "r:1 D5:0.5 F5:0.5 A5:0.5 C6:0.5 Bb5:0.5 A5:0.5", "Ab5:2 r:2",
                    "r:1 G5:0.5 Bb5:0.5 D6:1 Db6:1", "C6:1.5 Bb5:0.5 A5:1 r:1",
                    "r:1 E5:0.5 G5:0.5 A5:0.5 Bb5:0.5 A5:0.5 G5:0.5", "F5:1 E5:1 C#5:2"},
                   0.8f),
          Vibes, 0.22f);

    // A low drone keeps the tension under everything.
    std::vector<Note> drone;
    const char* droneRoots[] = {"D3", "D3", "D3", "D3", "G3", "G3", "A3", "A3"};
    // Moves two bars at a time, so only the even entries of droneRoots are read. Each drone is
    // held for 7.5 of its 8 beats and is joined by the fifth, 7 semitones up.
    for (int bar = 0; bar < 8; bar += 2) {
        const int r = NoteNumber(droneRoots[bar]);
        drone.push_back({bar * 4.0, 7.5, double(r), 0.7f});
        drone.push_back({bar * 4.0, 7.5, double(r + 7), 0.5f});
    }
    t.Add(drone, Pad, 0.08f);

    Reverb(t.buf, 0.6f, 0.18f, true);
    return t.buf;
}

Buffer VillaTune() {
    Tune t(96.0, 32, 0.12);
    const std::vector<std::vector<int>> chords = {
        Chord({"F3", "A3", "C4", "E4"}), Chord({"E3", "G3", "B3", "D4"}), Chord({"D3", "F3", "A3", "C4"}),
        Chord({"C3", "E3", "G3", "B3"}), Chord({"F3", "A3", "C4", "E4"}), Chord({"E3", "G3", "B3", "D4"}),
        Chord({"D3", "F3", "A3", "C4"}), Chord({"D3", "F3", "G3", "B3"})};
    // The second chord enters at 2.5, ahead of the third beat's half, which gives the comping its
    // lazy syncopation.
    t.Add(Comp(chords, {{0.0, 1.5}, {2.5, 1.5}}, 0.7f), EPiano, 0.12f);
    t.Add(BassLine({"F2", "E2", "D2", "C2", "F2", "E2", "D2", "G1"},
                   {{0.0, 1.4, 0, 1.0f}, {1.5, 0.4, 7, 0.6f}, {2.5, 1.4, 0, 0.8f}}),
          PluckBass, 0.5f);
    t.Add(Repeat(Steps("x.....o.", 0.5), 8, 4.0), DrumInst([](float v) { return Kick(v); }), 0.45f);
    t.Add(Repeat(Steps("....x...", 0.5), 8, 4.0), DrumInst([](float v) { return Rim(v); }), 0.25f);
    t.Add(Repeat(Steps("oxoxoxox", 0.5), 8, 4.0), DrumInst([](float v) { return Shaker(v, 53); }), 0.1f);

    const auto melody = Melodies(
        {"A5:1.5 G5:0.5 E5:1 C5:1", "D5:1.5 E5:0.5 G5:2", "F5:1 E5:0.5 D5:0.5 C5:1 A4:1", "B4:1 C5:1 E5:2",
         "A5:1.5 C6:0.5 B5:1 A5:1", "G5:1.5 A5:0.5 B5:2", "C6:1 B5:0.5 A5:0.5 F5:1 D5:1", "G5:2 r:2"},
        0.8f);
    // Each flute note takes the next seed, so its breath noise differs from that of the note
    // before. With one fixed seed every note would hiss identically. The counter starts at 100 on
    // each run, so the tune stays the same.
    uint32_t seed = 100;
    Buffer flute(t.buf.size());
    Sequence(
        flute, melody, t.groove,
        [&seed](double hz, double gate, float v) { return Flute(hz, gate * 0.95, v, seed++); }, true, 0.16f);
    // One and a half beats at 96 beats per minute, about 0.94 seconds. The tempo is repeated here
    // and must follow the one given to Tune.
    Echo(flute, 60.0 / 96.0 * 1.5, 0.25f, 0.25f, true);
    MixWrapped(t.buf, flute, 0.0);

    Reverb(t.buf, 0.75f, 0.25f, true);
    return t.buf;
}

Buffer ResortTune() {
    Tune t(108.0, 32, 0.1);
    const std::vector<std::vector<int>> chords = {
        Chord({"G3", "B3", "D4", "F#4"}), Chord({"C4", "E4", "G4", "B4"}),  Chord({"A3", "C4", "E4", "G4"}),
        Chord({"F#3", "A3", "C4", "D4"}), Chord({"G3", "B3", "D4", "F#4"}), Chord({"E3", "G3", "B3", "D4"}),
        Chord({"A3", "C4", "E4", "G4"}),  Chord({"G3", "B3", "D4", "G4"})};
    // Marimba walks up and down each chord in eighths.
    std::vector<Note> arps;
    // Positions within a chord, so every chord of this tune needs at least four notes. Over G3 B3
    // D4 F#4, raised by an octave, the bar runs G4 B4 D5 F#5 D5 B4 D5 F#5.
    const int order[] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (size_t bar = 0; bar < chords.size(); ++bar)
        for (int k = 0; k < 8; ++k)
            arps.push_back(
                {bar * 4.0 + k * 0.5, 0.5, double(chords[bar][order[k]] + 12), k % 2 ? 0.6f : 0.85f});
    t.Add(arps, Marimba, 0.2f);

    t.Add(BassLine({"G2", "C2", "A2", "D2", "G2", "E2", "A2", "G2"},
                   {{0.0, 1.4, 0, 1.0f}, {1.5, 0.5, 7, 0.7f}, {2.0, 1.4, 7, 0.8f}, {3.5, 0.5, 0, 0.7f}}),
          PluckBass, 0.5f);

    // Repeating every two beats puts kicks at 0, 1.5, 2 and 3.5 of each bar.
    t.Add(Repeat(Steps("x..x", 0.5, 0.0), 16, 2.0), DrumInst([](float v) { return Kick(v); }), 0.5f);
    // 3-2 clave on the rim.
    t.Add(Repeat(Steps("x..x..x...x.x...", 0.5), 4, 8.0), DrumInst([](float v) { return Rim(v); }), 0.22f);
    t.Add(Repeat(Steps("oxoooxoooxoooxoo", 0.25), 8, 4.0), DrumInst([](float v) { return Shaker(v, 57); }),
          0.12f);

    t.Add(Melodies({"D5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 F#5:1", "E5:0.5 G5:0.5 C6:1 B5:1 G5:1",
                    "A5:0.5 C6:0.5 E6:1 D6:0.5 C6:0.5 A5:1", "F#5:1 A5:0.5 C6:0.5 B5:1 A5:1",
                    "B5:0.5 D6:0.5 B5:0.5 G5:0.5 A5:1 B5:1", "G5:1 E5:0.5 G5:0.5 B5:2",
                    "C6:1 B5:0.5 A5:0.5 F#5:1 A5:1", "G5:3 r:1"},
                   0.85f),
          SteelPan, 0.2f);

    Reverb(t.buf, 0.55f, 0.2f, true);
    return t.buf;
}

// --- effects -------------------------------------------------------------------------------------

Buffer Win() {
    Buffer b;
    // Quick pick-up triplet into a held major chord, with a cymbal and bells on top.
    const char* pickup[] = {"G4", "C5", "E5"};
    // The pick-up notes fall at 0, 0.11 and 0.22 seconds, so the chord at 0.33 arrives exactly one
    // step later and sounds like their goal.
    for (int i = 0; i < 3; ++i)
        MixAt(b, Brass(MidiToHz(NoteNumber(pickup[i])), 0.09, 0.9f, 0, 0, 0, 3 + i), i * 0.11);
    for (const char* n : {"C5", "E5", "G5", "C6"})
        MixAt(b, Brass(MidiToHz(NoteNumber(n)), 0.85, 1.0f, 0.0, 0.0, 12.0, 9), 0.33, 0.7f);
    // The cymbal and kick share the chord's start time, so the three fuse into a single accent.
    // Move them together.
    MixAt(b, Peak(Crash(1.2)), 0.33, 0.35f);
    MixAt(b, Peak(Kick(1.0f)), 0.33, 0.6f);
    double at = 0.45;
    // The bells start after the chord's attack and climb 0.07 seconds apart, where they can be
    // heard above the brass.
    for (const char* n : {"C6", "E6", "G6", "C7"}) {
        MixAt(b, Peak(Bell(MidiToHz(NoteNumber(n)), 0.9, 0.35)), at, 0.15f);
        at += 0.07;
    }
    Reverb(b, 0.6f, 0.2f, false, 0.15);
    return b;
}

Buffer LevelCompleted() {
    Buffer b;
    double at = 0.0;
    for (const char* n : {"C5", "E5", "G5", "C6"}) {
        MixAt(b, Peak(Wood(MidiToHz(NoteNumber(n)), 0.5, 0.3)), at, 0.6f);
        at += 0.09;
    }
    for (const char* n : {"C6", "E6", "G6"})
        MixAt(b, Peak(Chime(MidiToHz(NoteNumber(n)), 1.0)), 0.38, 0.35f);
    // The chimes start softly, so a wooden strike at the same moment gives the chord a clear
    // beginning.
    MixAt(b, Peak(Wood(MidiToHz(NoteNumber("C7")), 0.4, 0.2)), 0.38, 0.3f);
    Reverb(b, 0.5f, 0.2f, false, 0.2);
    return b;
}

Buffer Lose() {
    Buffer b;
    // "Wah wah wah waaah": a muted trombone falling by semitones, the last note held and wobbling.
    const char* notes[] = {"G3", "F#3", "F3"};
    // Notes start 0.36 seconds apart and last 0.26 plus a release of 0.12, so each just touches
    // the next. A wah of 1 opens and closes the filter once per note, which makes the spoken
    // "wah".
    for (int i = 0; i < 3; ++i)
        MixAt(b, Brass(MidiToHz(NoteNumber(notes[i])), 0.26, 0.9f, 1.0), i * 0.36);
    // Sliding to 0.94 of the pitch is a fall of about a semitone. The wide vibrato of 45 cents
    // supplies the wobble.
    MixAt(b, Brass(MidiToHz(NoteNumber("E3")), 0.7, 0.9f, 0.7, MidiToHz(NoteNumber("E3")) * 0.94, 45.0),
          3 * 0.36);
    // Filtering the finished phrase dulls all four notes alike, as a mute would.
    LowPass(b, 2500.0);
    return b;
}

Buffer ClickOnButton() {
    // Three very short layers: a falling sine for the tick, noise for the contact and a low
    // triangle for a little weight.
    Buffer b = Shaped(Osc(Wave::Sine, 1900.0, 0.1, 1100.0, 0.02), 0.0005, 0.014);
    MixAt(b, Shaped(HighNoise(0.02, 0.003, 4000.0, 71), 0.0003, 0.003), 0.0, 0.4f);
    MixAt(b, Shaped(Osc(Wave::Triangle, 520.0, 0.06), 0.0005, 0.01), 0.0, 0.5f);
    return b;
}

Buffer BreakWall() {
    // The impact is noise whose low-pass closes from 2500 to 250 Hz, a falling sine for the weight
    // and a brief bright burst for the crack, all starting together.
    Buffer b = Peak(LowNoise(0.6, 0.12, 2500.0, 250.0, 81));
    MixAt(b, Peak(Shaped(Osc(Wave::Sine, 95.0, 0.4, 38.0, 0.25), 0.002, 0.15)), 0.0, 0.9f);
    MixAt(b, Peak(HighNoise(0.06, 0.012, 2000.0, 82)), 0.0, 0.5f);
    // Falling debris: stone knocks and gritty bursts, thinning out.
    Rng rng(83);
    for (int i = 0; i < 18; ++i) {
        // The exponent pushes the pieces towards the start: a draw of 0.5 lands at about 0.42
        // seconds rather than at 0.53.
        const double at = 0.08 + 0.9 * std::pow(rng.Uniform(), 1.4);
        // Later pieces are softer: before the random factor, the level falls from about 0.48 at
        // 0.08 seconds to about 0.09 at 0.98.
        const float level = static_cast<float>(0.55 * std::exp(-at * 1.8)) * rng.Range(0.5f, 1.0f);
        // Odd pieces are knocks and even ones are grit. All draw from the same generator, so
        // adding or reordering a draw changes every piece that follows.
        if (i % 2)
            MixAt(b, Peak(Wood(rng.Range(280.0f, 750.0f), 0.12, 0.025)), at, level);
        else
            MixAt(b, Peak(BandNoise(0.05, 0.01, rng.Range(1200.0f, 4000.0f), 0.0, 1.5, 84 + i)), at, level);
    }
    Reverb(b, 0.4f, 0.15f, false, 0.2);
    return b;
}

Buffer CarHorn() {
    Buffer b;
    auto honk = [](double length) {
        Buffer h;
        // Two notes a major third apart, as on a car with a pair of horns. Each is mixed at half
        // level so the sum keeps its headroom.
        for (double hz : {392.0, 494.0}) {
            ToneSpec t;
            t.wave = Wave::Square;
            t.pulseWidth = 0.4f;
            t.hz = hz;
            t.gate = length;
            t.env = {0.012, 0.05, 0.85f, 0.05};
            t.lowPassHz = 2200.0;
            t.resonance = 0.9;
            MixAt(h, Tone(t), 0.0, 0.5f);
        }
        // The horn's metal diaphragm adds a nasal band.
        Svf f;
        // A resonance around 1100 Hz is added to the slightly lowered dry signal, so the horn
        // gains its nasal colour without losing its pitch.
        f.Set(1100.0, 2.5);
        for (float& x : h)
            x = 0.7f * x + 0.5f * f.Process(x).band;
        return h;
    };
    // A short and a long honk. The first ends at about 0.21 seconds with its release, which leaves
    // a small gap before the second at 0.28.
    MixAt(b, honk(0.16), 0.0);
    MixAt(b, honk(0.36), 0.28);
    return b;
}

Buffer PoliceHit() {
    Buffer b = Peak(Shaped(Osc(Wave::Sine, 130.0, 0.25, 48.0, 0.1), 0.001, 0.07));
    MixAt(b, Peak(BandNoise(0.12, 0.03, 1600.0, 500.0, 0.8, 91)), 0.0, 0.8f);
    MixAt(b, Peak(Shaped(Osc(Wave::Triangle, 240.0, 0.15, 90.0), 0.001, 0.04)), 0.0, 0.5f);
    // A short grunt from the officer.
    MixAt(b,
          Peak(Voice({{0.0, 150.0, 500, 900, 2400, 0.0f, 0.4f},
                      {0.03, 145.0, 480, 880, 2400, 1.0f, 0.3f},
                      {0.14, 115.0, 420, 800, 2300, 0.6f, 0.4f},
                      {0.22, 100.0, 400, 780, 2300, 0.0f, 0.5f}},
                     0.05, 92)),
          0.06, 0.45f);
    // Clipping after the mix rounds off the peaks of thump, slap and grunt together, which binds
    // them into one blow.
    SoftClip(b, 1.5f);
    return b;
}

Buffer Cheer() {
    Buffer b;
    // "Hu-raaay!" from a small crowd: every voice a little different in pitch and timing.
    const double pitches[] = {135.0, 170.0, 210.0, 250.0, 290.0, 330.0};
    for (int v = 0; v < 6; ++v) {
        const double p = pitches[v];
        // Each voice enters 12 ms later than the one before. The key that ends the held vowel is
        // moved forward by the same amount, so the voices start raggedly but let go at nearly the
        // same time.
        const double d = 0.012 * v;
        // Scaling all formants by the same factor keeps the vowel and makes the speaker sound
        // smaller: 730 Hz becomes about 818.
        const double scale = v >= 3 ? 1.12 : 1.0;  // higher voices: shorter vocal tract
        // A key holds time, pitch, three formants, loudness and breathiness. The voices in this
        // file begin and end on keys of loudness 0, so no word starts or stops with a click.
        auto key = [&](double t, double pitch, double f1, double f2, double f3, float amp, float breath) {
            return VoiceKey{t, pitch, f1 * scale, f2 * scale, f3 * scale, amp, breath};
        };
        Buffer voice =
            Voice({key(0.0, p, 300, 870, 2240, 0.0f, 0.9f), key(0.08, p, 300, 870, 2240, 0.5f, 0.7f),
                   key(0.16, p * 1.05, 320, 900, 2240, 0.8f, 0.2f),
                   key(0.26, p * 1.1, 400, 1100, 1650, 0.7f, 0.15f),
                   key(0.36, p * 1.35, 730, 1090, 2440, 1.0f, 0.1f),
                   key(1.0 - d, p * 1.3, 720, 1100, 2450, 0.9f, 0.15f),
                   key(1.35, p * 1.05, 700, 1100, 2400, 0.0f, 0.3f)},
                  0.03, 100 + v);
        MixAt(b, Peak(voice), 0.02 + d + 0.01 * (v % 2), 0.3f);
    }
    NoiseSpec crowd = NoiseBurst(1.45, 0.5, 1100.0, 0.0, 0.5, NoiseSpec::Mode::Band, 107);
    // The slow attack lets the crowd swell up behind the voices instead of announcing itself with
    // a burst of noise.
    crowd.attack = 0.3;
    Buffer murmur = Noise(crowd);
    FadeEdges(murmur, 0.0, 0.4);
    MixAt(b, Peak(murmur), 0.05, 0.18f);
    Reverb(b, 0.5f, 0.2f, false, 0.15);
    return b;
}

Buffer DieByThornTrap() {
    // Cartoon "aargh" falling off, a soft squelch and a descending whistle.
    Buffer b = Peak(Voice({{0.0, 330.0, 700, 1200, 2600, 0.0f, 0.3f},
                           {0.03, 340.0, 750, 1200, 2600, 1.0f, 0.15f},
                           {0.3, 260.0, 650, 1000, 2500, 0.9f, 0.2f},
                           {0.55, 170.0, 550, 850, 2400, 0.5f, 0.3f},
                           {0.7, 140.0, 500, 800, 2400, 0.0f, 0.4f}},
                          0.06, 111));
    // The squelch sits at the very start, under the onset of the cry, while the whistle enters
    // slightly later and falls along with the voice.
    MixAt(b, Peak(LowNoise(0.15, 0.04, 900.0, 300.0, 112)), 0.0, 0.4f);
    MixAt(b, Peak(Shaped(Osc(Wave::Triangle, 700.0, 0.5, 120.0), 0.01, 0.2)), 0.05, 0.25f);
    return b;
}

Buffer BombExplosion() {
    // The sine sinks from 110 to 28 Hz over 0.6 seconds and carries the pressure of the blast. The
    // noise layers below add the fire, the crack and a slower rumble.
    Buffer b = Peak(Shaped(Osc(Wave::Sine, 110.0, 1.2, 28.0, 0.6), 0.002, 0.35));
    MixAt(b, Peak(LowNoise(1.9, 0.45, 3500.0, 120.0, 121)), 0.0, 0.9f);
    MixAt(b, Peak(HighNoise(0.08, 0.02, 2500.0, 122)), 0.0, 0.45f);
    NoiseSpec rumble = NoiseBurst(1.9, 0.7, 220.0, 60.0, 0.7, NoiseSpec::Mode::Low, 123);
    rumble.attack = 0.05;
    MixAt(b, Peak(Noise(rumble)), 0.02, 0.6f);
    // Driving the whole mix into the clipper makes it dense and loud without raising the peak in
    // proportion.
    SoftClip(b, 1.8f);
    return b;
}

Buffer PullPin() {
    // Metal rod sliding out, rising, then a bright ring and a pop as it clears.
    NoiseSpec slide = NoiseBurst(0.26, 0.3, 1500.0, 5200.0, 3.0, NoiseSpec::Mode::Band, 131);
    slide.attack = 0.04;
    // The noise decays over 0.3 seconds but the buffer ends after 0.26, so it would stop while
    // still loud. The fade removes that step.
    Buffer b = Peak(FadedOut(Noise(slide), 0.05), 0.7f);
    LowPass(b, 9000.0);
    // The ring and the pop start at 0.22 seconds, while the slide is fading out, so the pin seems
    // to come free at the end of its travel.
    MixAt(b, Peak(Ring(2400.0, {{1.0, 1.0f, 0.09}, {1.47, 0.5f, 0.06}, {2.09, 0.3f, 0.04}}, 0.22)), 0.22,
          0.5f);
    MixAt(b, Peak(Shaped(Osc(Wave::Sine, 320.0, 0.06, 950.0), 0.001, 0.02)), 0.22, 0.6f);
    return b;
}

Buffer OpenDoor() {
    // Stick-slip creak: an irregular train of tiny impulses ringing two resonances of the
    // wood, its rate sagging as the door swings; a latch click first, a soft bump at the end.
    const double length = 0.95;
    Buffer creak(ToSamples(length));
    Rng rng(141);
    Svf r1, r2;
    r1.Set(750.0, 9.0);
    r2.Set(1650.0, 7.0);
    // Time of the next impulse. The first comes at 0.15 seconds, after the latch click.
    double next = 0.15;
    for (size_t i = 0; i < creak.size(); ++i) {
        const double t = ToSeconds(i);
        float impulse = 0.0f;
        if (t >= next && t < 0.85) {
            impulse = 1.0f;
            // The rate falls from 70 impulses per second at 0.15 seconds to 25 at 0.85, so the
            // creak deepens as the door slows. The random factor of up to 20% either way keeps it
            // from becoming a steady tone.
            const double rate = 70.0 - 45.0 * (t - 0.15) / 0.7;
            next = t + (1.0 / rate) * rng.Range(0.8f, 1.2f);
        }
        // The filters run on every sample, also when the impulse is zero, because it is their
        // ringing between impulses that is heard.
        const float y = r1.Process(impulse).band + 0.6f * r2.Process(impulse).band;
        // Half a sine wave from 0.12 to 0.87 seconds. The clamp holds the swell at silence before
        // and after that span.
        const double swell = std::sin(std::clamp((t - 0.12) / 0.75, 0.0, 1.0) * 3.14159);
        creak[i] = y * static_cast<float>(swell);
    }
    Buffer b = Peak(creak, 0.8f);
    MixAt(b, Peak(Ring(1900.0, {{1.0, 1.0f, 0.015}, {2.4, 0.5f, 0.01}}, 0.05)), 0.0, 0.6f);
    MixAt(b, Peak(Shaped(HighNoise(0.03, 0.006, 3000.0, 142), 0.0005, 0.006)), 0.0, 0.3f);
    // The bump at 0.86 seconds coincides with the end of the swell, as the door reaches its stop.
    MixAt(b, Peak(Shaped(Osc(Wave::Sine, 90.0, 0.2, 60.0), 0.003, 0.05)), 0.86, 0.5f);
    Reverb(b, 0.3f, 0.15f, false, 0.1);
    return b;
}

Buffer TapToPlay() {
    Buffer b = Peak(Chime(MidiToHz(NoteNumber("E6")), 0.35), 0.8f);
    // The second note is a fifth higher, slightly louder and starts 80 ms later, so the pair reads
    // as a rising invitation.
    MixAt(b, Peak(Chime(MidiToHz(NoteNumber("B6")), 0.45)), 0.08, 0.9f);
    NoiseSpec up = NoiseBurst(0.15, 0.2, 2000.0, 7000.0, 1.2, NoiseSpec::Mode::Band, 151);
    up.attack = 0.1;
    MixAt(b, Peak(FadedOut(Noise(up), 0.05)), 0.0, 0.15f);
    return b;
}

Buffer RescueGirlSuccess() {
    Buffer b;
    // Harp run up a major pentatonic, a bell chord, and a happy "yay!".
    const char* run[] = {"C5", "D5", "E5", "G5", "A5", "C6", "D6", "E6", "G6", "A6"};
    // Plucks start 35 ms apart but ring up to 0.8 seconds, so they blur into a glissando. The last
    // one begins at 0.315, just before the bells at 0.38.
    for (int i = 0; i < 10; ++i)
        MixAt(b, Peak(Pluck(MidiToHz(NoteNumber(run[i])), 0.8, 0.6f, 160 + i)), i * 0.035, 0.35f);
    for (const char* n : {"C6", "E6", "G6"})
        MixAt(b, Peak(Bell(MidiToHz(NoteNumber(n)), 1.0, 0.35)), 0.38, 0.18f);
    MixAt(b,
          Peak(Voice({{0.0, 360.0, 300, 2300, 3000, 0.0f, 0.3f},
                      {0.04, 370.0, 320, 2200, 3000, 0.8f, 0.15f},
                      {0.14, 430.0, 850, 1250, 2850, 1.0f, 0.1f},
                      {0.4, 470.0, 820, 1300, 2850, 0.9f, 0.1f},
                      {0.6, 400.0, 780, 1350, 2800, 0.0f, 0.2f}},
                     0.02, 165)),
          0.42, 0.45f);
    Reverb(b, 0.5f, 0.2f, false, 0.2);
    return b;
}

Buffer JumpingIntoCar() {
    // Whoop of the jump, the seat springs taking the weight, then the door slam.
    Buffer b = Peak(Shaped(Osc(Wave::Triangle, 280.0, 0.2, 900.0), 0.01, 0.08), 0.5f);
    FmSpec spring;
    spring.hz = 160.0;
    spring.ratio = 1.5;
    spring.index = 2.0;
    spring.indexDecay = 0.1;
    spring.gate = 0.12;
    spring.env = {0.002, 0.1, 0.3f, 0.1};
    Buffer boing = Fm(spring);
    // The level swings between 0.2 and 1.0 eighteen times per second, which turns a plain FM tone
    // into a vibrating spring.
    for (size_t i = 0; i < boing.size(); ++i)
        boing[i] *= static_cast<float>(0.6 + 0.4 * std::sin(kTwoPi * 18.0 * ToSeconds(i)));
    MixAt(b, Peak(boing), 0.2, 0.4f);
    MixAt(b, Peak(Shaped(Osc(Wave::Sine, 85.0, 0.2, 55.0), 0.002, 0.06)), 0.2, 0.6f);
    // Noise, a low thump and a metallic ring make up the door slam. The ring follows 5 ms later,
    // so the sheet metal answers the impact.
    MixAt(b, Peak(LowNoise(0.25, 0.05, 1800.0, 300.0, 171)), 0.45, 0.8f);
    MixAt(b, Peak(Shaped(Osc(Wave::Sine, 70.0, 0.25, 45.0), 0.001, 0.07)), 0.45, 0.9f);
    MixAt(b, Peak(Ring(820.0, {{1.0, 1.0f, 0.05}, {2.71, 0.6f, 0.04}, {4.9, 0.3f, 0.02}}, 0.2)), 0.455,
          0.25f);
    return b;
}

Buffer PickUpBaseballBat() {
    // A wooden "tok" as the hand closes, a swish as it is lifted, a little two-note chime.
    Buffer b = Peak(Wood(520.0, 0.2, 0.05), 0.8f);
    MixAt(b, Peak(Shaped(HighNoise(0.02, 0.004, 2500.0, 181), 0.0005, 0.004)), 0.0, 0.3f);
    NoiseSpec swish = NoiseBurst(0.22, 0.25, 700.0, 2800.0, 1.5, NoiseSpec::Mode::Band, 182);
    swish.attack = 0.12;
    MixAt(b, Peak(FadedOut(Noise(swish), 0.06)), 0.06, 0.45f);
    ToneSpec t;
    t.wave = Wave::Triangle;
    t.gate = 0.06;
    t.env = {0.003, 0.05, 0.6f, 0.15};
    // One spec serves both chime notes. The second changes only pitch, gate and release, so it has
    // the same colour but is left to ring out.
    t.hz = MidiToHz(NoteNumber("G5"));
    MixAt(b, Peak(Tone(t)), 0.25, 0.4f);
    t.hz = MidiToHz(NoteNumber("D6"));
    t.gate = 0.1;
    t.env.release = 0.3;
    MixAt(b, Peak(Tone(t)), 0.33, 0.4f);
    return b;
}

Buffer PurchaseCompleted() {
    // Cash register: the drawer's clunk, the bell, and coins settling.
    Buffer b = Peak(BandNoise(0.1, 0.025, 900.0, 400.0, 0.9, 191), 0.6f);
    MixAt(b, Peak(Shaped(Osc(Wave::Sine, 110.0, 0.15, 70.0), 0.001, 0.04)), 0.0, 0.5f);
    MixAt(
        b,
        Peak(Ring(2093.0, {{1.0, 1.0f, 0.45}, {2.32, 0.5f, 0.3}, {4.1, 0.3f, 0.18}, {5.9, 0.15f, 0.1}}, 0.9)),
        0.12, 0.8f);
    MixAt(b, Peak(Ring(2637.0, {{1.0, 1.0f, 0.4}, {2.32, 0.4f, 0.25}}, 0.8)), 0.2, 0.5f);
    Rng rng(192);
    for (int i = 0; i < 7; ++i) {
        // Coins fall at random between 0.3 and 0.75 seconds, over the ringing bell. Their level
        // drops from 0.25 to about 0.10 across that span.
        const double at = 0.3 + 0.45 * rng.Uniform();
        const double hz = rng.Range(3500.0f, 6000.0f);
        MixAt(b, Peak(Ring(hz, {{1.0, 1.0f, 0.03}, {1.34, 0.6f, 0.02}}, 0.08)), at,
              0.25f * static_cast<float>(std::exp(-(at - 0.3) * 2.0)));
    }
    return b;
}

Buffer BuildingSelection() {
    // Two wooden notes a fifth apart, 60 ms from each other: close enough to be heard as one
    // gesture.
    Buffer b = Peak(Wood(MidiToHz(NoteNumber("A5")), 0.3, 0.12), 0.8f);
    MixAt(b, Peak(Wood(MidiToHz(NoteNumber("E6")), 0.3, 0.1)), 0.06, 0.7f);
    return b;
}

Buffer Reward() {
    Buffer b;
    // Sparkling bell run upwards, ending on a long shimmer.
    const char* run[] = {"G5", "A5", "C6", "D6", "E6", "G6", "A6", "C7"};
    // Notes come every 55 ms, and the closing pair at 8 x 0.055 = 0.44 seconds takes the next
    // place in the same rhythm.
    for (int i = 0; i < 8; ++i)
        MixAt(b, Peak(Chime(MidiToHz(NoteNumber(run[i])), 0.5)), i * 0.055, 0.4f);
    MixAt(b, Peak(Chime(MidiToHz(NoteNumber("C7")), 1.0)), 8 * 0.055, 0.5f);
    MixAt(b, Peak(Chime(MidiToHz(NoteNumber("G6")), 1.0)), 8 * 0.055, 0.3f);
    NoiseSpec shimmer = NoiseBurst(1.0, 0.3, 9000.0, 0.0, 2.0, NoiseSpec::Mode::Band, 221);
    shimmer.attack = 0.3;
    Buffer s = FadedOut(Noise(shimmer), 0.3);
    // The level swings fully between 0 and 1 eleven times per second, so steady noise twinkles.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] *= static_cast<float>(0.5 + 0.5 * std::sin(kTwoPi * 11.0 * ToSeconds(i)));
    MixAt(b, Peak(s), 0.1, 0.1f);
    Reverb(b, 0.5f, 0.2f, false, 0.2);
    return b;
}

Buffer BuildSuccess() {
    Buffer b;
    // Three hammer knocks, then a bright major chord swelling up with bells.
    for (int i = 0; i < 3; ++i) {
        // Each knock is 40 Hz higher than the last, 300, 340 and 380, so the blows lead up to the
        // chord. The metallic ring of the hammer rises with them.
        MixAt(b, Peak(Wood(300.0 + 40.0 * i, 0.15, 0.04)), i * 0.13, 0.7f);
        MixAt(b, Peak(Ring(1450.0 + 90.0 * i, {{1.0, 1.0f, 0.03}, {2.6, 0.5f, 0.02}}, 0.1)), i * 0.13, 0.35f);
    }
    for (const char* n : {"C4", "G4", "C5", "E5"})
        MixAt(b, Brass(MidiToHz(NoteNumber(n)), 0.6, 0.8f, 0.0, 0.0, 8.0, 11), 0.42, 0.25f);
    for (const char* n : {"G5", "C6", "E6"})
        MixAt(b, Peak(Bell(MidiToHz(NoteNumber(n)), 0.9, 0.3)), 0.45, 0.15f);
    Reverb(b, 0.55f, 0.2f, false, 0.2);
    return b;
}

Buffer ThornTrap() {
    // Spikes shooting out: a sharp metallic "shing" with a springy wobble under it.
    Buffer b = Peak(BandNoise(0.2, 0.06, 5000.0, 8000.0, 2.0, 241), 0.6f);
    MixAt(
        b,
        Peak(Ring(1300.0, {{1.0, 1.0f, 0.14}, {1.6, 0.7f, 0.1}, {2.33, 0.5f, 0.08}, {3.1, 0.3f, 0.05}}, 0.4)),
        0.01, 0.7f);
    FmSpec spring;
    spring.hz = 260.0;
    spring.ratio = 2.1;
    spring.index = 3.0;
    spring.indexDecay = 0.05;
    spring.gate = 0.08;
    spring.env = {0.002, 0.08, 0.2f, 0.12};
    Buffer boing = Fm(spring);
    // Full-depth tremolo at 25 Hz makes the spikes seem to quiver after they stop.
    for (size_t i = 0; i < boing.size(); ++i)
        boing[i] *= static_cast<float>(0.5 + 0.5 * std::sin(kTwoPi * 25.0 * ToSeconds(i)));
    MixAt(b, Peak(boing), 0.02, 0.35f);
    return b;
}

Buffer PinNormal() {
    // A short scrape down as the pin slides, with the click of it leaving its hole.
    Buffer b = Peak(Ring(3100.0, {{1.0, 1.0f, 0.012}, {1.8, 0.5f, 0.008}}, 0.04), 0.7f);
    NoiseSpec scrape = NoiseBurst(0.2, 0.25, 3200.0, 1100.0, 4.0, NoiseSpec::Mode::Band, 251);
    scrape.attack = 0.02;
    Buffer s = FadedOut(Noise(scrape), 0.05);
    Rng rng(252);
    float grit = 1.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        // A new random level is held for 220 samples at a time. The small jumps give the smooth
        // noise the roughness of metal dragging on stone. The first sample already draws one, so
        // the starting value is never heard.
        if (i % 220 == 0) grit = rng.Range(0.4f, 1.0f);
        s[i] *= grit;
    }
    MixAt(b, Peak(s), 0.02, 0.6f);
    MixAt(b, Peak(Shaped(Osc(Wave::Sine, 600.0, 0.05, 380.0), 0.001, 0.015)), 0.2, 0.4f);
    return b;
}

Buffer MoneyCollect() {
    // The classic coin: a short B5 jumping to a ringing E6.
    ToneSpec t;
    t.wave = Wave::Square;
    t.pulseWidth = 0.5f;
    t.hz = MidiToHz(NoteNumber("B5"));
    t.gate = 0.07;
    t.env = {0.001, 0.02, 0.8f, 0.005};
    t.lowPassHz = 6000.0;
    Buffer b = Tone(t);
    // The E6 starts at 0.075 seconds, exactly when the B5 has finished its 0.07 gate and 0.005
    // release, so the pitch jumps without overlap. A sustain of 0 with a long decay makes the
    // second note ring away.
    t.hz = MidiToHz(NoteNumber("E6"));
    t.gate = 0.05;
    t.env = {0.001, 0.3, 0.0f, 0.3};
    MixAt(b, Tone(t), 0.075);
    MixAt(b, Shaped(Osc(Wave::Sine, MidiToHz(NoteNumber("E7")), 0.3), 0.001, 0.08), 0.075, 0.2f);
    Scale(b, 0.7f);
    return b;
}

Buffer OpenChest() {
    // The lid: a short creak and a wooden thunk; then the treasure glitters.
    Buffer b;
    Svf r;
    r.Set(600.0, 8.0);
    Buffer creak(ToSamples(0.35));
    Rng rng(271);
    double next = 0.0;
    for (size_t i = 0; i < creak.size(); ++i) {
        const double t = ToSeconds(i);
        float impulse = 0.0f;
        if (t >= next) {
            impulse = 1.0f;
            // Gaps of 12 to 20 ms mean roughly 50 to 80 impulses per second, close to a low
            // rattling tone. The filter rings between them.
            next = t + rng.Range(0.012f, 0.02f);
        }
        // Half a sine over the 0.35 seconds brings the creak in and out smoothly, and the thunk at
        // 0.34 covers its end.
        creak[i] = r.Process(impulse).band * static_cast<float>(std::sin(t / 0.35 * 3.14159));
    }
    MixAt(b, Peak(creak), 0.0, 0.5f);
    MixAt(b, Peak(Wood(180.0, 0.25, 0.06)), 0.34, 0.8f);
    MixAt(b, Peak(LowNoise(0.12, 0.03, 800.0, 0.0, 272)), 0.34, 0.4f);
    double at = 0.45;
    // Chimes climb an E major chord from 0.45 seconds on, over a quiet pad on the same harmony
    // that starts with them.
    for (const char* n : {"E6", "G#6", "B6", "E7", "G#7"}) {
        MixAt(b, Peak(Chime(MidiToHz(NoteNumber(n)), 0.6)), at, 0.3f);
        at += 0.05;
    }
    for (const char* n : {"E4", "B4", "G#5"})
        MixAt(b, Pad(MidiToHz(NoteNumber(n)), 0.4, 0.5f), 0.45, 0.4f);
    Reverb(b, 0.6f, 0.25f, false, 0.2);
    return b;
}

// One dog bark: a quick pitch jump with rough, open formants.
Buffer Bark(double pitch, uint32_t seed) {
    // All pitches are multiples of the one given: 420 starts at 336, peaks at 483 and drops to
    // 294. The formants stay fixed, so another pitch still sounds like the same size of dog.
    return Voice({{0.0, pitch * 0.8, 600, 1300, 2700, 0.0f, 0.5f},
                  {0.015, pitch, 900, 1500, 2800, 1.0f, 0.35f},
                  {0.07, pitch * 1.15, 850, 1400, 2700, 0.9f, 0.35f},
                  {0.16, pitch * 0.7, 600, 1200, 2600, 0.0f, 0.5f}},
                 0.12, seed);
}

Buffer DogAttack() {
    // A low growl, then two snarling barks.
    Buffer growl = Voice({{0.0, 85.0, 500, 1100, 2500, 0.0f, 0.5f},
                          {0.05, 90.0, 520, 1100, 2500, 0.6f, 0.5f},
                          {0.12, 95.0, 540, 1150, 2500, 0.7f, 0.5f},
                          {0.16, 95.0, 540, 1150, 2500, 0.0f, 0.5f}},
                         0.25, 281);
    // Shaking the level 28 times per second gives the growl its rasp.
    for (size_t i = 0; i < growl.size(); ++i)
        growl[i] *= static_cast<float>(0.6 + 0.4 * std::sin(kTwoPi * 28.0 * ToSeconds(i)));
    Buffer b = Peak(growl, 0.5f);
    // The first bark overlaps the last moments of the growl, so the dog seems to break out of it.
    MixAt(b, Peak(Bark(420.0, 282)), 0.14, 1.0f);
    MixAt(b, Peak(Bark(470.0, 283)), 0.42, 0.9f);
    return b;
}

Buffer DogDie() {
    // Two short yelps and a long, falling whimper.
    Buffer b;
    // t0 only varies the seed here, 0.4 adding 40 to it; the position in the sound is the offset
    // given to MixAt below. The middle key takes the average of both pitches, such as 570 between
    // 780 and 360.
    auto whine = [](double t0, double p0, double p1, double length, uint32_t seed) {
        return Voice({{0.0, p0, 320, 2100, 3000, 0.0f, 0.25f},
                      {0.02, p0, 340, 2150, 3000, 1.0f, 0.2f},
                      {length * 0.7, (p0 + p1) / 2, 360, 2000, 2900, 0.7f, 0.25f},
                      {length, p1, 380, 1900, 2900, 0.0f, 0.35f}},
                     0.03, seed + static_cast<uint32_t>(t0 * 100));
    };
    MixAt(b, Peak(whine(0.0, 950.0, 800.0, 0.12, 291)), 0.0, 0.7f);
    MixAt(b, Peak(whine(0.18, 900.0, 720.0, 0.14, 292)), 0.18, 0.6f);
    MixAt(b, Peak(whine(0.4, 780.0, 360.0, 0.6, 293)), 0.4, 0.65f);
    return b;
}

Buffer FireBullet() {
    // A sharp crack, the body of the shot, a low thump, and the street answering back.
    Buffer b = Peak(HighNoise(0.05, 0.01, 2200.0, 301));
    MixAt(b, Peak(BandNoise(0.2, 0.05, 700.0, 220.0, 0.8, 302)), 0.0, 0.8f);
    MixAt(b, Peak(Shaped(Osc(Wave::Sine, 150.0, 0.2, 50.0, 0.08), 0.0005, 0.05)), 0.0, 0.7f);
    // The shot is clipped before echo and reverb are added, so only the direct sound is driven
    // hard and the reflections do not pump against it.
    SoftClip(b, 2.0f);
    // Echo before reverb, so the repeats off the houses are themselves blurred by the street.
    Echo(b, 0.11, 0.3f, 0.25f, false, 0.2, 2500.0);
    Reverb(b, 0.45f, 0.25f, false, 0.15);
    return b;
}

Buffer BearTrap() {
    // The spring releases (a quick rising rush), the jaws SNAP and clang, the chain rattles.
    NoiseSpec rush = NoiseBurst(0.06, 0.08, 1500.0, 5000.0, 1.5, NoiseSpec::Mode::Band, 311);
    rush.attack = 0.05;
    Buffer b = Peak(FadedOut(Noise(rush), 0.02), 0.4f);
    // The rush lasts 0.06 seconds, and the snap, the clang and the thump all start at that moment.
    // They must move together if the rush changes length.
    MixAt(b, Peak(HighNoise(0.02, 0.004, 6000.0, 312)), 0.06, 0.8f);
    MixAt(
        b,
        Peak(Ring(
            620.0,
            {{1.0, 1.0f, 0.25}, {2.67, 0.7f, 0.18}, {4.3, 0.5f, 0.12}, {5.9, 0.3f, 0.08}, {8.2, 0.2f, 0.05}},
            0.5)),
        0.06, 0.8f);
    MixAt(b, Peak(Shaped(Osc(Wave::Sine, 120.0, 0.12, 60.0), 0.0005, 0.03)), 0.06, 0.5f);
    Rng rng(313);
    for (int i = 0; i < 6; ++i) {
        // The chain rattles about every 60 ms with up to 20 ms of random delay. Each clink has
        // about 70% of the level before it: 0.3, 0.21, 0.15 and so on.
        const double at = 0.16 + 0.06 * i + 0.02 * rng.Uniform();
        MixAt(b, Peak(Ring(rng.Range(2500.0f, 4200.0f), {{1.0, 1.0f, 0.02}, {1.52, 0.6f, 0.015}}, 0.05)), at,
              0.3f * static_cast<float>(std::exp(-i * 0.35)));
    }
    return b;
}

Buffer CityTutStart() {
    // A friendly three-note notice over a soft pad.
    Buffer b;
    const char* notes[] = {"G5", "C6", "E6"};
    // Later notes have shorter gates, 0.5, 0.4 and 0.3 seconds, so although they start 0.12 apart
    // they are released almost together, as a chord.
    for (int i = 0; i < 3; ++i)
        MixAt(b, EPiano(MidiToHz(NoteNumber(notes[i])), 0.5 - i * 0.1, 0.9f), i * 0.12, 0.5f);
    for (const char* n : {"C4", "G4", "E5"})
        MixAt(b, Pad(MidiToHz(NoteNumber(n)), 0.45, 0.6f), 0.0, 0.4f);
    Reverb(b, 0.6f, 0.25f, false, 0.25);
    return b;
}

// Loudness and breathiness draw the syllables: nearly pure breath up to 0.05 seconds for the "h",
// voiced from 0.08, a dip in loudness with moving formants around 0.22 to 0.27 for the "l", then
// the rounded vowel from 0.34 on. Shifting one key's time changes how its neighbours blend into
// it.
Buffer CityHelloVoice() {
    // "Hel-lo!" from a cheerful townsperson.
    return Voice({{0.0, 250.0, 530, 1840, 2480, 0.0f, 0.95f},
                  {0.05, 255.0, 530, 1840, 2480, 0.35f, 0.8f},
                  {0.08, 260.0, 530, 1840, 2480, 0.9f, 0.1f},
                  {0.18, 285.0, 500, 1800, 2500, 1.0f, 0.05f},
                  {0.22, 290.0, 380, 1300, 2700, 0.6f, 0.05f},
                  {0.27, 300.0, 400, 1100, 2600, 0.7f, 0.05f},
                  {0.34, 330.0, 570, 840, 2410, 1.0f, 0.05f},
                  {0.5, 310.0, 520, 820, 2400, 0.9f, 0.08f},
                  {0.62, 240.0, 450, 800, 2400, 0.5f, 0.15f},
                  {0.72, 220.0, 430, 790, 2400, 0.0f, 0.3f}},
                 0.02, 331);
}

Buffer Pop() {
    // A pitch leaping from 420 to 1500 Hz in 35 ms sounds like a bubble bursting; a falling pitch
    // would sound like a drum.
    Buffer b = Shaped(Osc(Wave::Sine, 420.0, 0.12, 1500.0, 0.035), 0.001, 0.03);
    MixAt(b, Shaped(HighNoise(0.01, 0.002, 3000.0, 341), 0.0003, 0.002), 0.0, 0.2f);
    return b;
}

Buffer Whoosh() {
    // Air rushing past: noise whose band rises and falls with its loudness.
    const double length = 0.55;
    Buffer b(ToSamples(length));
    Rng rng(351);
    Svf f;
    for (size_t i = 0; i < b.size(); ++i) {
        const double u = ToSeconds(i) / length;
        // A squared sine is zero at both ends and flat there, so the sound needs no further fade.
        const double swell = std::pow(std::sin(u * 3.14159), 2.0);
        // The band rises from 350 Hz to 2950 Hz in the middle and back again, so the loudest
        // moment is also the brightest, as when something passes close by.
        if (i % 16 == 0) f.Set(350.0 + 2600.0 * swell, 1.2);
        b[i] = f.Process(rng.Bipolar()).band * static_cast<float>(swell);
    }
    return b;
}

// --- finishing -----------------------------------------------------------------------------------

// Drops the quiet tail (below -66 dB of the peak), keeping at least `minSeconds`.
void TrimTail(Buffer& b, double minSeconds) {
    float peak = 0.0f;
    for (float x : b)
        peak = std::max(peak, std::fabs(x));
    const float floor = peak * 0.0005f;
    size_t end = b.size();
    // Stops at the last sample that reaches the floor. In a silent buffer the floor is 0 and no
    // sample lies below it, so nothing is cut.
    while (end > 0 && std::fabs(b[end - 1]) < floor)
        --end;
    // Keeps 10 ms after the last audible sample for the fade that follows. The minimum applies
    // only as far as samples exist, so the buffer is never lengthened.
    end = std::min(b.size(), std::max(end + ToSamples(0.01), ToSamples(minSeconds)));
    b.resize(end);
}

// Rotates a loop so it starts at a quiet upward zero crossing near its beginning: the first
// play then starts without a step, and since the loop is circular the seam is unchanged.
void StartAtZeroCrossing(Buffer& b) {
    const size_t n = b.size();
    if (n < 4) return;
    // The search covers 10 ms on each side of the current start. The index arithmetic below is
    // unsigned and counts back from the end, so the loop has to be longer than this window.
    const size_t window = ToSamples(0.01);
    size_t best = 0;
    float bestStep = 1e9f;
    for (size_t k = 0; k < 2 * window; ++k) {
        const size_t i = (n - window + k) % n;
        const float prev = b[(i + n - 1) % n], cur = b[i];
        // Among the upward crossings the one with the smallest jump across zero wins, as it gives
        // the quietest start.
        if (prev < 0.0f && cur >= 0.0f && std::fabs(prev) + std::fabs(cur) < bestStep) {
            bestStep = std::fabs(prev) + std::fabs(cur);
            best = i;
        }
    }
    // If no crossing was found, best is still 0 and the loop stays as it was.
    std::rotate(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(best), b.end());
}

void RemoveDc(Buffer& b) {
    if (b.empty()) return;
    // Summed in double precision, since adding many thousands of small values to a growing float
    // would lose their low digits.
    double sum = 0.0;
    for (float x : b)
        sum += x;
    // Subtracting one constant leaves the step between the last and first sample unchanged, which
    // a filter starting from rest at the loop's beginning would not guarantee.
    const float mean = static_cast<float>(sum / b.size());
    for (float& x : b)
        x -= mean;
}

using Recipe = Buffer (*)();

struct Entry {
    std::string_view file;
    Recipe recipe;
};

// Recipes are found by name, so their order does not matter, but each name must match its entry in
// the catalogue header exactly. A new sound needs an entry in both places.
constexpr Entry kRecipes[] = {
    {"bg_sound_default", HomeTune},
    {"bg_sound_ingame", HeistTune},
    {"win", Win},
    {"level_completed", LevelCompleted},
    {"lose", Lose},
    {"click_on_button", ClickOnButton},
    {"break_wall", BreakWall},
    {"car_horn", CarHorn},
    {"police_hit", PoliceHit},
    {"huraaaa", Cheer},
    {"die_by_thorn_trap", DieByThornTrap},
    {"bomb_explosed", BombExplosion},
    {"pull_pin", PullPin},
    {"open_door", OpenDoor},
    {"tap_to_play", TapToPlay},
    {"rescue_girl_success", RescueGirlSuccess},
    {"jumping_into_car", JumpingIntoCar},
    {"pick_up_base_ball_bat", PickUpBaseballBat},
    {"purchase_completed", PurchaseCompleted},
    {"building_selection", BuildingSelection},
    {"bg_city_1_villa", VillaTune},
    {"bg_city_2_resort", ResortTune},
    {"reward", Reward},
    {"build_success", BuildSuccess},
    {"thorn_trap", ThornTrap},
    {"pin_normal", PinNormal},
    {"money_collect", MoneyCollect},
    {"open_chest", OpenChest},
    {"dog_attack", DogAttack},
    {"dog_die", DogDie},
    {"fire_bullet", FireBullet},
    {"bear_trap", BearTrap},
    {"city_tut_start", CityTutStart},
    {"city_hello_voice", CityHelloVoice},
    {"pop", Pop},
    {"whoosh", Whoosh},
};

// Returns a pointer into the constant tables, valid for the whole run, or null for an unknown
// name. The game's own list is searched before the extras.
const CatalogueEntry* FindEntry(std::string_view file) {
    for (const auto& e : kCatalogue)
        if (e.file == file) return &e;
    for (const auto& e : kExtras)
        if (e.file == file) return &e;
    return nullptr;
}

}  // namespace

Buffer RenderSound(std::string_view file) {
    const CatalogueEntry* entry = FindEntry(file);
    // An unknown name is the caller's mistake, while a listed name without a recipe, reported
    // further down as a logic error, means that the two tables disagree.
    if (!entry) throw std::invalid_argument("no sound named '" + std::string(file) + "'");
    const auto it = std::find_if(std::begin(kRecipes), std::end(kRecipes),
                                 [&](const Entry& r) { return r.file == file; });
    if (it == std::end(kRecipes)) throw std::logic_error("no recipe for sound '" + std::string(file) + "'");
    Buffer b = it->recipe();
    if (entry->loop) {
        // The offset goes first, so that both the peak and the zero crossings are measured around
        // true zero. Loops are neither trimmed nor faded, since either would break the seam and
        // the beat.
        RemoveDc(b);
        Normalize(b, kPeakDb);
        StartAtZeroCrossing(b);
    } else {
        // The order matters: very low rumble could hold the tail above the trimming floor, so it
        // is filtered out first. The fade has to act on the trimmed end, and levelling comes last
        // because the earlier steps can change the peak.
        HighPass(b, 20.0);
        TrimTail(b, 0.1);
        // The fade-out lasts 20 ms but at most a fifth of the sound, so a clip of 0.06 seconds
        // gets 12 ms and keeps its body.
        FadeEdges(b, 0.002, std::min(0.02, ToSeconds(b.size()) * 0.2));
        Normalize(b, kPeakDb);
    }
    return b;
}

}  // namespace synth
