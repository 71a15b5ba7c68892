// DSP building blocks for the sound synthesizer: oscillators, envelopes, filters, delays,
// a tiny note sequencer and a 16-bit mono WAV writer. Everything works on mono float buffers
// at kSampleRate, values nominally in [-1, 1]. All randomness comes from seeded Rng objects,
// so a recipe renders the same samples on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

inline constexpr int kSampleRate = 44100;

using Buffer = std::vector<float>;

// Seconds -> whole samples (rounded, never negative).
size_t ToSamples(double seconds);
double ToSeconds(size_t samples);
// Equal-tempered pitch of a MIDI note number (69 = A4 = 440 Hz).
double MidiToHz(double midi);
// "C4", "F#5", "Bb3" -> MIDI number; throws std::invalid_argument on anything else.
int NoteNumber(std::string_view name);

// Small xorshift generator: deterministic and independent of the standard library's engines.
class Rng {
public:
    explicit Rng(uint32_t seed);
    uint32_t NextU32();
    float Uniform();                  // [0, 1)
    float Bipolar();                  // [-1, 1)
    float Range(float lo, float hi);  // [lo, hi)

private:
    uint32_t state_;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Phase-accumulating oscillator. Square and saw use polyBLEP corrections so high notes
// don't alias into a harsh buzz (a plain triangle's harmonics fall fast enough without).
class Oscillator {
public:
    explicit Oscillator(Wave wave, uint32_t seed = 1, float pulseWidth = 0.5f);
    float Next(double hz);
    void SetPhase(double phase01) { phase_ = phase01; }

private:
    Wave wave_;
    double phase_ = 0.0;
    float pulseWidth_;
    Rng rng_;
};

// Attack/decay/sustain/release envelope. Level(t, gate) is the gain at time t of a note held
// for `gate` seconds; it reaches exactly zero at gate + release.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    float sustain = 0.7f;
    double release = 0.05;
    float Level(double t, double gate) const;
    double Length(double gate) const { return gate + release; }
};

// Percussive envelope: linear attack then exponential decay (time constant `decay`), with a
// short linear fade to zero at `length` so nothing is cut off mid-wave.
float Percussive(double t, double attack, double decay, double length);

// One-pole filters (6 dB/oct), cheap and click-free when the cutoff moves.
class OnePoleLowPass {
public:
    void SetCutoff(double hz);
    float Process(float x);

private:
    float a_ = 1.0f;
    float z_ = 0.0f;
};

class OnePoleHighPass {
public:
    void SetCutoff(double hz);
    float Process(float x);

private:
    OnePoleLowPass lp_;
};

// State-variable filter (trapezoidal, stable under fast cutoff sweeps). One call yields the
// low-, band- and high-pass outputs; q around 0.7 is flat, larger values ring. The band-pass
// is normalised to unity gain at the centre frequency.
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    void Set(double cutoffHz, double q);
    Out Process(float x);

private:
    float a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1.4f;
    float ic1_ = 0, ic2_ = 0;
};

// A tone: one oscillator with pitch glide, vibrato, envelope and optional filters.
struct ToneSpec {
    Wave wave = Wave::Sine;
    double hz = 440.0;
    double hzEnd = 0.0;      // 0 = no glide; otherwise exponential glide over glideTime
    double glideTime = 0.0;  // 0 = the whole tone
    double gate = 0.2;       // how long the note is held before the release
    Adsr env;
    float gain = 1.0f;
    float pulseWidth = 0.5f;
    double vibratoHz = 0.0;
    double vibratoCents = 0.0;
    double vibratoDelay = 0.0;  // vibrato fades in over this long
    double lowPassHz = 0.0;     // 0 = off
    double lowPassEndHz = 0.0;  // 0 = fixed cutoff; otherwise exponential sweep over the tone
    double resonance = 0.707;
    double highPassHz = 0.0;  // 0 = off
    uint32_t seed = 1;
};
Buffer Tone(const ToneSpec& spec);

// Inharmonic partials (bells, metal, wood): each partial is a sine at base * ratio with its own
// exponential decay time. Higher partials usually decay faster.
struct Partial {
    double ratio;
    float amp;
    double decay;
};
Buffer Partials(double baseHz, const std::vector<Partial>& partials, double length, double attack = 0.002);

// Two-operator FM: a sine carrier phase-modulated by a sine at hz * ratio. The modulation index
// decays from `index` towards `indexEnd` with time constant `indexDecay` (electric piano, bells).
struct FmSpec {
    double hz = 440.0;
    double ratio = 1.0;
    double index = 1.0;
    double indexEnd = 0.0;
    double indexDecay = 0.3;
    double gate = 0.5;
    Adsr env;
    float gain = 1.0f;
};
Buffer Fm(const FmSpec& spec);

// Noise shaped by an envelope and a band-pass sweeping exponentially from hzStart to hzEnd.
struct NoiseSpec {
    double length = 0.2;
    double attack = 0.001;
    double decay = 0.05;      // exponential time constant of the percussive envelope
    double hzStart = 1000.0;  // band-pass centre at the start
    double hzEnd = 0.0;       // 0 = fixed
    double q = 0.7;
    enum class Mode { Low, Band, High } mode = Mode::Band;
    float gain = 1.0f;
    uint32_t seed = 7;
};
Buffer Noise(const NoiseSpec& spec);

// Formant voice: a glottal-ish pulse (saw plus breath noise) through three band-passes whose
// centres, the pitch and the loudness follow linearly interpolated keyframes.
struct VoiceKey {
    double t;           // seconds from the start
    double pitch;       // Hz
    double f1, f2, f3;  // formant centres in Hz
    float amp;          // 0..1
    float breath;       // share of noise in the source, 0..1
};
Buffer Voice(const std::vector<VoiceKey>& keys, double jitter = 0.0, uint32_t seed = 3);

// --- buffer operations ------------------------------------------------------------------------

// Adds src into dst starting at `atSeconds`, growing dst when src runs past its end.
void MixAt(Buffer& dst, const Buffer& src, double atSeconds, float gain = 1.0f);
// Adds src into a fixed-length loop buffer; whatever runs past the end wraps to the start, so
// a note ringing over the loop point continues seamlessly into the next repetition.
void MixWrapped(Buffer& loop, const Buffer& src, double atSeconds, float gain = 1.0f);
void Scale(Buffer& b, float gain);
// Raised-cosine fades at both ends.
void FadeEdges(Buffer& b, double inSeconds, double outSeconds);
// Scales the buffer so its absolute peak equals `peakDb` dBFS (no-op on silence).
void Normalize(Buffer& b, double peakDb = -3.0);
// Soft saturation, keeps peaks under 1 while adding warmth.
void SoftClip(Buffer& b, float drive);
// Filters the whole buffer in place.
void LowPass(Buffer& b, double hz);
void HighPass(Buffer& b, double hz);

// Feedback delay. One-shots get the tail appended (tailSeconds); loops (loop = true) are
// processed as a ring: the echo of the end lands on the start, length unchanged.
void Echo(Buffer& b, double delaySeconds, float feedback, float wet, bool loop, double tailSeconds = 0.0,
          double dampHz = 4000.0);
// Small Schroeder reverb (four damped combs, two all-passes). Same loop/tail rules as Echo.
void Reverb(Buffer& b, float room, float wet, bool loop, double tailSeconds = 0.0);

// --- sequencer -----------------------------------------------------------------------------------

struct Note {
    double beat;   // start, in beats from the start of the track
    double beats;  // held length in beats
    double midi;   // pitch (MIDI number; fractional allowed); drums ignore it
    float velocity = 1.0f;
};

// Renders one note: frequency, held seconds, velocity -> samples (the tail may run past gate).
using Instrument = std::function<Buffer(double hz, double gateSeconds, float velocity)>;

// Parses a melody like "E5:0.5 G5:0.5 r:1 C6" (beats after the colon, default 1, "r" = rest)
// into notes starting at `startBeat`. Throws std::invalid_argument on a malformed token.
std::vector<Note> Melody(std::string_view text, double startBeat = 0.0, float velocity = 1.0f);
// Step pattern on a grid: 'X' accent, 'x' normal, 'o' soft, anything else a rest.
std::vector<Note> Steps(std::string_view pattern, double stepBeats, double startBeat = 0.0, double midi = 60);
// Repeats notes `times` times, each shifted by `periodBeats`.
std::vector<Note> Repeat(const std::vector<Note>& notes, int times, double periodBeats);
void Append(std::vector<Note>& dst, const std::vector<Note>& src);

struct Groove {
    double bpm = 120.0;
    double swing = 0.0;  // 0..0.5: delays every off-beat eighth by swing * eighth length
};

// Renders notes with an instrument onto `track`. With loop = true the track has a fixed length
// and tails wrap (see MixWrapped); otherwise the track grows as needed.
void Sequence(Buffer& track, const std::vector<Note>& notes, const Groove& groove, const Instrument& inst,
              bool loop, float gain = 1.0f);

// --- output ---------------------------------------------------------------------------------------

struct Stats {
    double seconds = 0;
    float peak = 0;
    float rms = 0;
    float zeroCrossingsPerSecond = 0;  // rough brightness indicator
};
Stats Measure(const Buffer& b);

// Writes 16-bit PCM mono at kSampleRate. Samples are clamped to [-1, 1]. Returns false and
// fills `error` when the file can't be written.
bool WriteWav(const std::filesystem::path& path, const Buffer& b, std::string* error);

}  // namespace synth
