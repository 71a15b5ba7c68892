/*
 * Builds sounds as mono float buffers and can save them as WAV. The generators size a buffer from
 * an envelope, a length or the last keyframe, then fill it sample by sample from oscillators,
 * sines or noise, shaped by filters and gain curves. Sequence turns notes into such buffers
 * through an instrument callback and mixes them into a track, and the buffer operations reshape a
 * finished buffer in place. Oscillators, random generators and filters carry state from one sample
 * to the next, so samples must be fed in order and a filter's cutoff set before its first sample.
 */
#include "tools/synth/Synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPiD = 3.141592653589793;

// Correction that rounds off a jump at phase 0, with t the phase in [0, 1) and dt the phase step
// per sample. It is nonzero just within one step of the jump: it climbs from 0 to 1 before the
// wrap, and from -1 back to 0 after it. For a saw at p = 0 the raw value is -1 and the correction
// -1, so the output is 0, midway through the jump.
double PolyBlep(double t, double dt) {
    if (dt <= 0.0) return 0.0;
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

// Exponential interpolation between two positive values, u in [0, 1].
double ExpLerp(double a, double b, double u) {
    // The clamp makes a glide or sweep stay at b once its time has run out.
    u = std::clamp(u, 0.0, 1.0);
    // Equal steps of u give equal ratios: from 100 to 400, u = 0.5 yields 200, so a pitch glide
    // sounds even.
    return a * std::pow(b / a, u);
}

double Lerp(double a, double b, double u) {
    return a + (b - a) * u;
}

}  // namespace

size_t ToSamples(double seconds) {
    // Written as a negated test so that NaN gives 0 as well as zero and negative times.
    if (!(seconds > 0.0)) return 0;
    return static_cast<size_t>(std::llround(seconds * kSampleRate));
}

double ToSeconds(size_t samples) {
    return static_cast<double>(samples) / kSampleRate;
}

double MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

int NoteNumber(std::string_view name) {
    // Semitones above C within one octave, indexed from A, so A and B sit at the top of the octave
    // that starts at the C below them.
    static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::invalid_argument("bad note name: " + std::string(name));
    int semi = kSemis[name[0] - 'A'];
    size_t pos = 1;
    // The size check above guarantees a second character here. A name such as "C#" then leaves no
    // digits, which from_chars reports as an error.
    if (name[pos] == '#') {
        ++semi;
        ++pos;
    } else if (name[pos] == 'b') {
        --semi;
        ++pos;
    }
    int octave = 0;
    auto [ptr, ec] = std::from_chars(name.data() + pos, name.data() + name.size(), octave);
    if (ec != std::errc() || ptr != name.data() + name.size() || octave < 0 || octave > 9)
        throw std::invalid_argument("bad note name: " + std::string(name));
    // C4 gives (4 + 1) * 12 + 0 = 60. Accidentals may cross the octave: Cb4 is 59 and B#3 is 60.
    return (octave + 1) * 12 + semi;
}

// --- Rng -----------------------------------------------------------------------------------------

Rng::Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}

// Xorshift maps a state of 0 to 0 for good, which is why the constructor swaps a zero seed for a
// fixed nonzero one.
uint32_t Rng::NextU32() {
    uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}

float Rng::Uniform() {
    // Keeping the top 24 bits lets the float hold the integer exactly, so the largest result is
    // 16777215 / 16777216 and rounding can't produce 1.
    return static_cast<float>(NextU32() >> 8) / 16777216.0f;
}
float Rng::Bipolar() {
    return Uniform() * 2.0f - 1.0f;
}
float Rng::Range(float lo, float hi) {
    return lo + (hi - lo) * Uniform();
}

// --- Oscillator ----------------------------------------------------------------------------------

Oscillator::Oscillator(Wave wave, uint32_t seed, float pulseWidth)
    : wave_(wave), pulseWidth_(std::clamp(pulseWidth, 0.05f, 0.95f)), rng_(seed) {}

// Returns the value at the current phase, then advances it, so the first sample is taken at the
// starting phase.
float Oscillator::Next(double hz) {
    // Capping the step at half a cycle, the Nyquist limit, also means that one subtraction is
    // enough to wrap the phase below.
    const double dt = std::clamp(hz / kSampleRate, 0.0, 0.5);
    const double p = phase_;
    double out = 0.0;
    switch (wave_) {
        case Wave::Sine:
            out = std::sin(kTwoPi * p);
            break;
        case Wave::Saw:
            out = 2.0 * p - 1.0 - PolyBlep(p, dt);
            break;
        case Wave::Square: {
            const double pw = pulseWidth_;
            out = p < pw ? 1.0 : -1.0;
            // The square has two jumps: upward at phase 0, where the correction is added, and
            // downward at pw, where it is subtracted. Shifting the phase by 1 - pw moves the
            // second jump to 0, where PolyBlep expects it.
            out += PolyBlep(p, dt);
            out -= PolyBlep(std::fmod(p + 1.0 - pw, 1.0), dt);
            break;
        }
        case Wave::Triangle:
            out = 4.0 * std::fabs(p - 0.5) - 1.0;
            break;
        case Wave::Noise:
            out = rng_.Bipolar();
            break;
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<float>(out);
}

// --- envelopes -----------------------------------------------------------------------------------

float Adsr::Level(double t, double gate) const {
    // Gain while the note is held. The decay is a squared curve that lands on sustain: halfway
    // down to 0.7 the gain is 0.7 + 0.3 * 0.25 = 0.775.
    auto held = [this](double u) -> double {
        if (u < attack) return attack > 0.0 ? u / attack : 1.0;
        const double d = u - attack;
        if (d < decay) {
            const double k = 1.0 - d / decay;
            return sustain + (1.0 - sustain) * k * k;
        }
        return sustain;
    };
    if (t < 0.0) return 0.0f;
    if (t < gate) return static_cast<float>(held(t));
    const double r = t - gate;
    if (release <= 0.0 || r >= release) return 0.0f;
    const double k = 1.0 - r / release;
    // The release starts from the level reached at the gate, not from sustain. A note let go
    // halfway through its attack falls from 0.5, so there is no jump.
    return static_cast<float>(held(gate) * k * k);
}

float Percussive(double t, double attack, double decay, double length) {
    if (t < 0.0 || t >= length) return 0.0f;
    // With an attack of 0 the first branch is never taken, as t is at least 0 here, so nothing is
    // divided by zero.
    double a = t < attack ? t / attack : std::exp(-(t - attack) / std::max(decay, 1e-5));
    constexpr double kTail = 0.005;
    // The last 5 ms are scaled on top of the decay, which brings a slowly decaying sound to zero
    // at length.
    if (t > length - kTail) a *= (length - t) / kTail;
    return static_cast<float>(a);
}

// --- filters -------------------------------------------------------------------------------------

void OnePoleLowPass::SetCutoff(double hz) {
    hz = std::clamp(hz, 1.0, 0.49 * kSampleRate);
    // Share of the distance to the input covered per sample. At 12 Hz it is about 0.0017, so the
    // output follows very slowly.
    a_ = static_cast<float>(1.0 - std::exp(-kTwoPi * hz / kSampleRate));
}

float OnePoleLowPass::Process(float x) {
    z_ += a_ * (x - z_);
    return z_;
}

void OnePoleHighPass::SetCutoff(double hz) {
    lp_.SetCutoff(hz);
}
float OnePoleHighPass::Process(float x) {
    // What the low-pass keeps is taken away from the input. Until a cutoff is set, the low-pass
    // coefficient is 1 and this returns 0.
    return x - lp_.Process(x);
}

// Changes coefficients and leaves the integrator state alone, so the cutoff can be moved while a
// sound is running.
void Svf::Set(double cutoffHz, double q) {
    cutoffHz = std::clamp(cutoffHz, 10.0, 0.45 * kSampleRate);
    q = std::max(q, 0.1);
    // The tangent makes up for the frequency warping of the trapezoidal integrators. It grows
    // without bound towards half the sample rate, hence the upper clamp on the cutoff.
    const double g = std::tan(kPiD * cutoffHz / kSampleRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    k_ = static_cast<float>(k);
    a1_ = static_cast<float>(a1);
    a2_ = static_cast<float>(g * a1);
    a3_ = static_cast<float>(g * g * a1);
}

Svf::Out Svf::Process(float x) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // Trapezoidal update of the two integrators. Both new states need v1 and v2 computed from the
    // old ones, so this must come after those lines.
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    // The three outputs add up to the input. Multiplying v1 by k, which is 1 / q, holds the band
    // output at unity gain at the centre whatever q is.
    return {v2, k_ * v1, x - k_ * v1 - v2};
}

// --- generators ----------------------------------------------------------------------------------

Buffer Tone(const ToneSpec& s) {
    const double total = s.env.Length(s.gate);
    const size_t n = ToSamples(total);
    Buffer out(n, 0.0f);
    Oscillator osc(s.wave, s.seed, s.pulseWidth);
    Svf lp;
    OnePoleHighPass hp;
    if (s.highPassHz > 0.0) hp.SetCutoff(s.highPassHz);
    const double glide = s.glideTime > 0.0 ? s.glideTime : total;
    constexpr size_t kFilterStep = 16;
    for (size_t i = 0; i < n; ++i) {
        const double t = ToSeconds(i);
        double hz = s.hzEnd > 0.0 ? ExpLerp(s.hz, s.hzEnd, t / glide) : s.hz;
        if (s.vibratoHz > 0.0 && s.vibratoCents != 0.0) {
            const double ramp = s.vibratoDelay > 0.0 ? std::min(t / s.vibratoDelay, 1.0) : 1.0;
            // Vibrato depth is in cents, 1200 to the octave: 50 cents swings the pitch by a factor
            // of up to about 1.029 either way.
            hz *= std::pow(2.0, ramp * s.vibratoCents / 1200.0 * std::sin(kTwoPi * s.vibratoHz * t));
        }
        float x = osc.Next(hz);
        if (s.lowPassHz > 0.0) {
            // The tangent in Set is costly, so the cutoff moves once per 16 samples, about 0.36
            // ms. Sample 0 is included, which gives the filter its coefficients before it is first
            // used.
            if (i % kFilterStep == 0) {
                const double fc =
                    s.lowPassEndHz > 0.0 ? ExpLerp(s.lowPassHz, s.lowPassEndHz, t / total) : s.lowPassHz;
                lp.Set(fc, s.resonance);
            }
            x = lp.Process(x).low;
        }
        if (s.highPassHz > 0.0) x = hp.Process(x);
        // The envelope comes after the filters, so any ringing they add fades to zero with the
        // note.
        out[i] = x * s.env.Level(t, s.gate) * s.gain;
    }
    return out;
}

Buffer Partials(double baseHz, const std::vector<Partial>& partials, double length, double attack) {
    const size_t n = ToSamples(length);
    Buffer out(n, 0.0f);
    for (const Partial& p : partials) {
        const double hz = baseHz * p.ratio;
        // Partials near or above the Nyquist limit would alias, so those from 19845 Hz up are left
        // out.
        if (hz >= 0.45 * kSampleRate || hz <= 0.0) continue;
        const double step = kTwoPi * hz / kSampleRate;
        // Per-sample factor that brings the amplitude to 1/e after decay seconds. Multiplying by
        // it avoids an exponential for each sample.
        const double fall = std::exp(-1.0 / (std::max(p.decay, 1e-4) * kSampleRate));
        double amp = p.amp;
        double phase = 0.0;
        for (size_t i = 0; i < n; ++i) {
            out[i] += static_cast<float>(amp * std::sin(phase));
            phase += step;
            if (phase > kTwoPi) phase -= kTwoPi;
            amp *= fall;
        }
    }
    const size_t a = std::min(n, ToSamples(attack));
    for (size_t i = 0; i < a; ++i)
        out[i] *= static_cast<float>(i) / static_cast<float>(a);
    // The partials may still be sounding at the end, so the last 10 ms are faded, or the last
    // fifth if that is shorter: a 0.03 s sound gets 6 ms.
    FadeEdges(out, 0.0, std::min(0.01, length * 0.2));
    return out;
}

Buffer Fm(const FmSpec& s) {
    const size_t n = ToSamples(s.env.Length(s.gate));
    Buffer out(n, 0.0f);
    // Carrier and modulator phases, counted in cycles. The single subtraction at the end of the
    // loop keeps them below 1 as long as both frequencies stay below the sample rate.
    double pc = 0.0, pm = 0.0;
    const double stepC = s.hz / kSampleRate;
    const double stepM = s.hz * s.ratio / kSampleRate;
    for (size_t i = 0; i < n; ++i) {
        const double t = ToSeconds(i);
        // The index starts at s.index and approaches indexEnd. Going from 1 to 0 with a decay of
        // 0.3, it is about 0.37 after 0.3 s, so the tone starts bright and mellows.
        const double index =
            s.indexEnd + (s.index - s.indexEnd) * std::exp(-t / std::max(s.indexDecay, 1e-4));
        const double x = std::sin(kTwoPi * pc + index * std::sin(kTwoPi * pm));
        out[i] = static_cast<float>(x) * s.env.Level(t, s.gate) * s.gain;
        pc += stepC;
        pm += stepM;
        if (pc >= 1.0) pc -= 1.0;
        if (pm >= 1.0) pm -= 1.0;
    }
    return out;
}

Buffer Noise(const NoiseSpec& s) {
    const size_t n = ToSamples(s.length);
    Buffer out(n, 0.0f);
    Rng rng(s.seed);
    Svf f;
    for (size_t i = 0; i < n; ++i) {
        const double t = ToSeconds(i);
        // Sample 0 passes this test, so the filter is set before its first use.
        if (i % 16 == 0) f.Set(s.hzEnd > 0.0 ? ExpLerp(s.hzStart, s.hzEnd, t / s.length) : s.hzStart, s.q);
        const Svf::Out o = f.Process(rng.Bipolar());
        float x = s.mode == NoiseSpec::Mode::Low ? o.low : s.mode == NoiseSpec::Mode::High ? o.high : o.band;
        out[i] = x * Percussive(t, s.attack, s.decay, s.length) * s.gain;
    }
    return out;
}

// Keys must be in ascending order of t. The last key ends the sound and serves as the target of
// the final segment; a first key later than 0 is held until its time comes.
Buffer Voice(const std::vector<VoiceKey>& keys, double jitter, uint32_t seed) {
    if (keys.empty()) return {};
    const size_t n = ToSamples(keys.back().t);
    Buffer out(n, 0.0f);
    Oscillator glottis(Wave::Saw, seed);
    // A saw draws no random numbers, so the seed shapes the sound through this generator, which
    // feeds both the breath and the pitch wobble.
    Rng rng(seed * 7919u + 1u);
    Svf f1, f2, f3;
    OnePoleLowPass wobble;
    wobble.SetCutoff(12.0);
    float wobbleTarget = 0.0f;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = ToSeconds(i);
        // Moves to the last key at or before t. With keys at 0, 0.1 and 0.3, t = 0.2 gives k = 1
        // and u = 0.5. Of two keys at the same time the later one wins, which makes an instant
        // change possible.
        while (k + 1 < keys.size() && keys[k + 1].t <= t)
            ++k;
        const VoiceKey& a = keys[k];
        const VoiceKey& b = keys[std::min(k + 1, keys.size() - 1)];
        const double span = b.t - a.t;
        const double u = span > 0.0 ? std::clamp((t - a.t) / span, 0.0, 1.0) : 0.0;
        // A new random target is drawn every 10 ms and smoothed by the 12 Hz low-pass, so the
        // pitch drifts instead of jumping. A jitter of 0.02 keeps it within 2 percent.
        if (i % 441 == 0) wobbleTarget = rng.Bipolar();
        const double w = wobble.Process(wobbleTarget);
        const double pitch = Lerp(a.pitch, b.pitch, u) * (1.0 + jitter * w);
        if (i % 16 == 0) {
            const double c1 = Lerp(a.f1, b.f1, u), c2 = Lerp(a.f2, b.f2, u), c3 = Lerp(a.f3, b.f3, u);
            // Dividing the centre by a fixed width gives the q for that bandwidth, so the formants
            // stay 90, 130 and 180 Hz wide as they move.
            f1.Set(c1, c1 / 90.0);
            f2.Set(c2, c2 / 130.0);
            f3.Set(c3, c3 / 180.0);
        }
        const float breath = static_cast<float>(Lerp(a.breath, b.breath, u));
        const float src = glottis.Next(pitch) * (1.0f - breath) + rng.Bipolar() * breath;
        const float y = f1.Process(src).band + 0.6f * f2.Process(src).band + 0.3f * f3.Process(src).band;
        out[i] = y * static_cast<float>(Lerp(a.amp, b.amp, u));
    }
    return out;
}

// --- buffer operations ---------------------------------------------------------------------------

void MixAt(Buffer& dst, const Buffer& src, double atSeconds, float gain) {
    const size_t off = ToSamples(atSeconds);
    // The buffer must grow before the loop writes past the old end; the gap, if there is one, is
    // silence.
    if (dst.size() < off + src.size()) dst.resize(off + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i)
        dst[off + i] += src[i] * gain;
}

void MixWrapped(Buffer& loop, const Buffer& src, double atSeconds, float gain) {
    const size_t n = loop.size();
    // An empty loop would otherwise cause a modulo by zero below.
    if (n == 0) return;
    size_t j = ToSamples(atSeconds) % n;
    for (size_t i = 0; i < src.size(); ++i) {
        loop[j] += src[i] * gain;
        // In a loop of 100 samples, a 30-sample source placed at 90 fills 90 to 99 and then 0 to
        // 19. A source longer than the loop goes round again and adds to itself.
        if (++j == n) j = 0;
    }
}

void Scale(Buffer& b, float gain) {
    for (float& x : b)
        x *= gain;
}

void FadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    const size_t n = b.size();
    // Both fades are limited to the buffer's length. In a short buffer they may overlap, and the
    // shared samples are scaled by both.
    const size_t fi = std::min(n, ToSamples(inSeconds));
    const size_t fo = std::min(n, ToSamples(outSeconds));
    for (size_t i = 0; i < fi; ++i)
        b[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPiD * i / fi));
    for (size_t i = 0; i < fo; ++i)
        b[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPiD * i / fo));
}

void Normalize(Buffer& b, double peakDb) {
    float peak = 0.0f;
    for (float x : b)
        peak = std::max(peak, std::fabs(x));
    // Near-silence is left as it is; dividing by such a small peak would give an enormous gain.
    if (peak <= 1e-9f) return;
    // -3 dB is a peak of about 0.708, so a buffer peaking at 0.5 is scaled by about 1.416.
    Scale(b, static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak));
}

void SoftClip(Buffer& b, float drive) {
    if (drive <= 0.0f) return;
    // Scales the curve so that an input of 1 still gives 1. Quiet samples gain the most: with a
    // drive of 2 they roughly double.
    const float norm = 1.0f / std::tanh(drive);
    for (float& x : b)
        x = std::tanh(drive * x) * norm;
}

void LowPass(Buffer& b, double hz) {
    Svf f;
    f.Set(hz, 0.707);
    for (float& x : b)
        x = f.Process(x).low;
}

void HighPass(Buffer& b, double hz) {
    Svf f;
    f.Set(hz, 0.707);
    for (float& x : b)
        x = f.Process(x).high;
}

void Echo(Buffer& b, double delaySeconds, float feedback, float wet, bool loop, double tailSeconds,
          double dampHz) {
    const size_t d = ToSamples(delaySeconds);
    // With a delay that rounds to 0 samples nothing is done, and no tail is appended either.
    if (d == 0 || b.empty()) return;
    if (!loop) b.resize(b.size() + ToSamples(tailSeconds), 0.0f);
    // Copied after the resize, so the tail counts as silent input and the loop below runs on while
    // the echoes die away.
    const Buffer dry = b;
    std::vector<float> line(d, 0.0f);
    size_t idx = 0;
    OnePoleLowPass damp;
    damp.SetCutoff(dampHz);
    // A loop is run twice: the first lap fills the delay line with the end of the tune, so on
    // the second lap the start already carries the echoes of the previous repetition.
    const int laps = loop ? 2 : 1;
    for (int lap = 0; lap < laps; ++lap) {
        for (size_t i = 0; i < dry.size(); ++i) {
            const float delayed = line[idx];
            // The low-pass sits in the feedback path, so repeats get duller as well as quieter.
            // With feedback 0.5 and wet 0.4 the first echo comes back at 0.4 undamped, the second
            // at up to 0.2. Feedback has to stay below 1 for the echoes to die out.
            line[idx] = dry[i] + feedback * damp.Process(delayed);
            if (++idx == d) idx = 0;
            // Output is written on the last lap; for a loop the first lap just fills the delay
            // line.
            if (lap == laps - 1) b[i] = dry[i] + wet * delayed;
        }
    }
}

void Reverb(Buffer& b, float room, float wet, bool loop, double tailSeconds) {
    if (b.empty()) return;
    if (!loop) b.resize(b.size() + ToSamples(tailSeconds), 0.0f);
    struct Comb {
        std::vector<float> line;
        size_t idx = 0;
        float store = 0.0f;
    };
    // Delay lengths in samples, about 25 to 31 ms at 44.1 kHz. They differ so that the echoes of
    // the combs don't fall on top of each other.
    static constexpr size_t kCombs[] = {1116, 1188, 1277, 1356};
    static constexpr size_t kAllpasses[] = {556, 441};
    const float size = std::clamp(room, 0.0f, 1.0f);
    // Room size sets the comb feedback between 0.70 and 0.96, so the tail lasts longer in a large
    // room but still dies out.
    const float fb = 0.70f + 0.26f * size;
    const float damp = 0.35f;
    std::vector<Comb> combs;
    for (size_t len : kCombs)
        combs.push_back({std::vector<float>(len, 0.0f)});
    std::vector<Comb> aps;
    for (size_t len : kAllpasses)
        aps.push_back({std::vector<float>(len, 0.0f)});
    const Buffer dry = b;
    // As in Echo, a loop takes a first lap to load the delay lines, so its start carries the tail
    // of its end.
    const int laps = loop ? 2 : 1;
    for (int lap = 0; lap < laps; ++lap) {
        for (size_t i = 0; i < dry.size(); ++i) {
            const float in = dry[i] * 0.25f;
            float acc = 0.0f;
            for (Comb& c : combs) {
                const float y = c.line[c.idx];
                // A low-pass inside the comb's feedback, which makes high frequencies fade sooner
                // than low ones.
                c.store = y * (1.0f - damp) + c.store * damp;
                c.line[c.idx] = in + c.store * fb;
                if (++c.idx == c.line.size()) c.idx = 0;
                acc += y;
            }
            for (Comb& a : aps) {
                const float y = a.line[a.idx];
                // The line has to be written before acc is replaced, because both formulas use the
                // incoming value.
                a.line[a.idx] = acc + y * 0.5f;
                acc = y - acc * 0.5f;
                if (++a.idx == a.line.size()) a.idx = 0;
            }
            if (lap == laps - 1) b[i] = dry[i] + wet * acc;
        }
    }
}

// --- sequencer -----------------------------------------------------------------------------------

std::vector<Note> Melody(std::string_view text, double startBeat, float velocity) {
    std::vector<Note> notes;
    double beat = startBeat;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size()) break;
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view token = text.substr(pos, end - pos);
        pos = end;
        const size_t colon = token.find(':');
        const std::string_view name = token.substr(0, colon);
        double beats = 1.0;
        if (colon != std::string_view::npos) {
            const std::string_view len = token.substr(colon + 1);
            auto [ptr, ec] = std::from_chars(len.data(), len.data() + len.size(), beats);
            // The whole length must parse, so "1x" is refused, and the negated comparison also
            // refuses NaN.
            if (ec != std::errc() || ptr != len.data() + len.size() || !(beats > 0.0))
                throw std::invalid_argument("bad note length: " + std::string(token));
        }
        // A rest adds no note, but its length still moves the beat forward.
        if (name != "r") notes.push_back({beat, beats, static_cast<double>(NoteNumber(name)), velocity});
        beat += beats;
    }
    return notes;
}

// Each character takes up one step, spaces and bar marks included, so such separators shift what
// follows. "X.o" with steps of 0.25 gives notes at beats 0 and 0.5 with velocities 1 and 0.45.
std::vector<Note> Steps(std::string_view pattern, double stepBeats, double startBeat, double midi) {
    std::vector<Note> notes;
    for (size_t i = 0; i < pattern.size(); ++i) {
        float v = 0.0f;
        if (pattern[i] == 'X') v = 1.0f;
        if (pattern[i] == 'x') v = 0.75f;
        if (pattern[i] == 'o') v = 0.45f;
        if (v > 0.0f) notes.push_back({startBeat + static_cast<double>(i) * stepBeats, stepBeats, midi, v});
    }
    return notes;
}

// The first copy is not shifted, and a count of 0 or less gives an empty list. A period shorter
// than the phrase makes the copies overlap.
std::vector<Note> Repeat(const std::vector<Note>& notes, int times, double periodBeats) {
    std::vector<Note> out;
    for (int r = 0; r < times; ++r)
        for (Note n : notes) {
            n.beat += r * periodBeats;
            out.push_back(n);
        }
    return out;
}

// The two vectors must be distinct, since insert doesn't accept a range from the vector it is
// growing.
void Append(std::vector<Note>& dst, const std::vector<Note>& src) {
    dst.insert(dst.end(), src.begin(), src.end());
}

// With loop set, the track must already have its final length, because MixWrapped does nothing to
// an empty buffer.
void Sequence(Buffer& track, const std::vector<Note>& notes, const Groove& groove, const Instrument& inst,
              bool loop, float gain) {
    const double spb = 60.0 / groove.bpm;
    for (const Note& n : notes) {
        double beat = n.beat;
        const double frac = beat - std::floor(beat);
        // Just notes halfway through a beat are moved, with a small tolerance for rounding. A
        // swing of 0.3 moves beat 1.5 to 1.65; notes at 1.25 or 1.75 stay put, and the held length
        // doesn't change.
        if (groove.swing > 0.0 && std::fabs(frac - 0.5) < 1e-6) beat += groove.swing * 0.5;
        const Buffer voice = inst(MidiToHz(n.midi), n.beats * spb, n.velocity);
        if (loop)
            MixWrapped(track, voice, beat * spb, gain);
        else
            MixAt(track, voice, beat * spb, gain);
    }
}

// --- output --------------------------------------------------------------------------------------

Stats Measure(const Buffer& b) {
    Stats s;
    s.seconds = ToSeconds(b.size());
    double sum = 0.0;
    size_t crossings = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        s.peak = std::max(s.peak, std::fabs(b[i]));
        sum += static_cast<double>(b[i]) * b[i];
        // Zero counts as positive here. A steady sine crosses twice per cycle, so 440 Hz reads as
        // about 880.
        if (i > 0 && (b[i - 1] < 0.0f) != (b[i] < 0.0f)) ++crossings;
    }
    // An empty buffer keeps the zero defaults, which avoids dividing by a length of 0.
    if (!b.empty()) {
        s.rms = static_cast<float>(std::sqrt(sum / b.size()));
        s.zeroCrossingsPerSecond = static_cast<float>(crossings / s.seconds);
    }
    return s;
}

bool WriteWav(const std::filesystem::path& path, const Buffer& b, std::string* error) {
    std::vector<char> bytes;
    const uint32_t dataSize = static_cast<uint32_t>(b.size() * 2);
    bytes.reserve(44 + dataSize);
    auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    // Bytes are written low end first by shifting, as WAV requires, whatever the byte order of the
    // machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    tag("RIFF");
    // Size of what follows this field: 4 bytes for the form type, 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    u32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSampleRate);
    // Bytes per second, followed by bytes per sample frame and bits per sample. The three must
    // agree if the sample format changes.
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataSize);
    for (float x : b) {
        // NaN would pass through the clamp and has no meaningful integer value, so non-finite
        // samples become silence.
        const float c = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot open " + path.string() + " for writing";
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered data, so the check below also catches errors that show up at
    // that point, such as a full disk.
    out.close();
    if (!out) {
        if (error) *error = "failed writing " + path.string();
        return false;
    }
    return true;
}

}  // namespace synth
