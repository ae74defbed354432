/*
 * Turns a sound's description into 16-bit mono samples at 44100 Hz. synthesise() has readSound()
 * check the description, seeds a random stream with the id, lets the kind's maker add its layers
 * to a buffer of doubles, and gives that to finish(), which removes any offset, fades the ends and
 * sets the peak. The makers share render(), strike() and burst(), and draw from the one stream as
 * they go, so adding, dropping or moving a draw changes the numbers that later layers get.
 * repitch() stands apart and resamples finished samples.
 */
#include "platform/audio/synth.h"

#include "platform/random.h"
#include "platform/scene/description.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string_view>

namespace platform {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;
// 10 to the power of -3/20.
constexpr double kPeak = 0.70794578; // -3 dBFS
constexpr char kFile[] = "sounds.yaml";
constexpr double kHighestNote = 8000.0; // Hz: bells and horns need room for their overtones

using Signal = std::vector<double>;

// --- Randomness: the id's own stream, the same numbers on every machine ---------------------

class Rng : public random::Stream {
  public:
    using random::Stream::Stream;
    double white() { return range(-1.0, 1.0); }
    double phase() { return range(0.0, 2.0 * kPi); }
};

// A slowly wandering value in [-1, 1]: a new random target every 1/rate seconds, eased into.
class Wander {
  public:
    // At a rate of 18 a target lasts 2450 samples. The max keeps step_ from 0, as next() divides
    // by it.
    Wander(Rng& rng, double rate)
        : rng_(rng), step_(std::max(1, static_cast<int>(kRate / rate))), from_(rng.white()),
          to_(rng.white()) {}
    double next() {
        // The old target becomes the new start just as u falls back to 0, so the value does not
        // jump.
        if (++pos_ >= step_) {
            pos_ = 0;
            from_ = to_;
            to_ = rng_.white();
        }
        const double u = static_cast<double>(pos_) / step_;
        // The cosine is flat at both ends, so the curve has no corner where one target gives way
        // to the next.
        return from_ + (to_ - from_) * (0.5 - 0.5 * std::cos(kPi * u));
    }

  private:
    // The caller's stream, not a copy: its draws fall in between the caller's own.
    Rng& rng_;
    int step_;
    int pos_ = 0;
    double from_;
    double to_;
};

// --- Filters ----------------------------------------------------------------------------------

double clampFrequency(double f) {
    // The top is 19845 Hz, below the 22050 Hz where the tangent in Sweep would run off to
    // infinity.
    return std::clamp(f, 10.0, 0.45 * kRate);
}

// The usual second-order sections (Bristow-Johnson's cookbook); band-pass has 0 dB at its peak.
class Biquad {
  public:
    static Biquad lowpass(double f, double q) { return make(f, q, Type::Low); }
    static Biquad highpass(double f, double q) { return make(f, q, Type::High); }
    static Biquad bandpass(double f, double q) { return make(f, q, Type::Band); }

    double operator()(double x) {
        const double y = b0_ * x + z1_;
        // z1_ needs the old z2_, so it is updated first.
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

  private:
    enum class Type { Low, High, Band };
    static Biquad make(double f, double q, Type type) {
        const double w = 2.0 * kPi * clampFrequency(f) / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        // The coefficients are divided by a0 here, which saves the division for each sample.
        const double a0 = 1.0 + alpha;
        Biquad b;
        b.a1_ = -2.0 * c / a0;
        b.a2_ = (1.0 - alpha) / a0;
        switch (type) {
        case Type::Low:
            // The gain at 0 Hz is 1: the b's sum to 2(1 - c)/a0, and so do 1, a1 and a2.
            b.b0_ = b.b2_ = (1.0 - c) / 2.0 / a0;
            b.b1_ = (1.0 - c) / a0;
            break;
        case Type::High:
            // The b's sum to 0, so a constant input dies out.
            b.b0_ = b.b2_ = (1.0 + c) / 2.0 / a0;
            b.b1_ = -(1.0 + c) / a0;
            break;
        case Type::Band:
            b.b0_ = alpha / a0;
            b.b1_ = 0.0;
            b.b2_ = -alpha / a0;
            break;
        }
        return b;
    }
    // Until make() fills them in, these pass the input through unchanged. z1_ and z2_ are the
    // filter's memory and go along when it is copied.
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// A state-variable filter whose frequency may change every sample (sweeps) and stay stable.
class Sweep {
  public:
    struct Out {
        double low, band, high;
    };
    Out operator()(double x, double f, double q) {
        // Worked out anew for each sample, which is what allows f to move.
        const double g = std::tan(kPi * clampFrequency(f) / kRate);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = x - ic2_;
        const double v1 = a1 * ic1_ + a2 * v3;
        const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        // The states are the memory of two integrators and hold no coefficients, so the next call
        // may bring another f or q.
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        // The high part is what the low and the damped band leave of the input.
        return {v2, v1, x - k * v1 - v2};
    }

  private:
    double ic1_ = 0, ic2_ = 0;
};

// A two-pole resonance with unit gain at 0 Hz; three in a row shape a vowel.
class Formant {
  public:
    Formant(double f, double bandwidth) {
        // The distance of the poles from the centre: 80 Hz of bandwidth gives about 0.9943. It
        // stays below 1 for a bandwidth above 0, so the ringing dies away; a narrower band rings
        // longer.
        const double r = std::exp(-kPi * bandwidth / kRate);
        b1_ = 2.0 * r * std::cos(2.0 * kPi * f / kRate);
        b2_ = -r * r;
        a0_ = 1.0 - b1_ - b2_;
    }
    double operator()(double x) {
        const double y = a0_ * x + b1_ * y1_ + b2_ * y2_;
        // The older value moves first, or both would hold y.
        y2_ = y1_;
        y1_ = y;
        return y;
    }

  private:
    double a0_, b1_, b2_, y1_ = 0, y2_ = 0;
};

// --- Building blocks --------------------------------------------------------------------------

std::size_t at(double seconds) {
    // 0.002 s gives 88 samples; a negative time counts as 0.
    return static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * kRate));
}

double ease(double t, double attack) {
    // Rises from 0 through 0.5 at half the attack. The test comes first, so an attack of 0 does
    // not divide by zero.
    return t >= attack ? 1.0 : 0.5 - 0.5 * std::cos(kPi * t / attack);
}

// Adds sample(t) from `start` on for `duration` seconds, t counted from `start`; sample may
// keep state (filters), it is called in order.
void render(Signal& s, double start, double duration, const std::function<double(double)>& sample) {
    const std::size_t first = at(start);
    // Cut at the end of the buffer, so callers may ask for more than fits, and a start past the
    // end adds nothing. sample() is not called for the part cut off: with a shorter sound, noise
    // layers draw fewer numbers and the layers after them get different ones.
    const std::size_t last = std::min(s.size(), first + at(duration));
    for (std::size_t i = first; i < last; ++i)
        s[i] += sample(static_cast<double>(i - first) / kRate);
}

// A struck mode: a sine that dies away exponentially after a short eased attack.
struct Mode {
    double freq;
    double amp;
    double tau;
    double attack = 0.0004;
};

void strike(Signal& s, double start, const Mode& m, Rng& rng) {
    // Drawn before the early return, so the stream moves on equally whether the mode is heard or
    // left out.
    const double phase = rng.phase();
    if (m.freq >= 0.45 * kRate || m.amp == 0.0)
        return;
    // Rotating a phasor that shrinks each sample: a decaying sine without sin() and exp().
    const std::complex<double> step =
        std::polar(std::exp(-1.0 / (m.tau * kRate)), 2.0 * kPi * m.freq / kRate);
    std::complex<double> z = std::polar(m.amp, phase);
    // After nine time constants the sine is down to about 0.00012 of its start, so the cut is not
    // heard.
    render(s, start, m.tau * 9.0, [&](double t) {
        // Read before the phasor turns, so the first sample has the drawn phase.
        const double v = ease(t, m.attack) * z.imag();
        z *= step;
        return v;
    });
}

// A burst of filtered noise with an eased attack and exponential decay.
void burst(Signal& s, double start, double amp, double attack, double tau, Biquad filter,
           Rng& rng) {
    // The filter is this burst's own copy and starts with its memory as passed in. Each sample
    // rendered takes one number from the stream.
    render(s, start, tau * 9.0 + attack, [&](double t) {
        return amp * ease(t, attack) * std::exp(-t / tau) * filter(rng.white());
    });
}

// A hard metallic contact: a click of noise and a few inharmonic ringing modes.
void clack(Signal& s, double start, double brightness, double amp, Rng& rng) {
    burst(s, start, amp, 0.0002, 0.004, Biquad::bandpass(3600.0 * brightness, 0.8), rng);
    constexpr double freqs[] = {1850.0, 2950.0, 4300.0, 6200.0};
    constexpr double amps[] = {0.5, 0.4, 0.3, 0.2};
    constexpr double taus[] = {0.035, 0.025, 0.018, 0.012};
    // The spread of 3 percent makes each clack a little different: at brightness 1 the first mode
    // lies between 1794.5 and 1905.5 Hz.
    for (int i = 0; i < 4; ++i)
        strike(s, start,
               {freqs[i] * brightness * rng.range(0.97, 1.03), amp * amps[i], taus[i], 0.0002},
               rng);
    // A low, short mode gives the contact some body under the ringing.
    strike(s, start, {260.0 * brightness, amp * 0.4, 0.018, 0.0005}, rng);
}

// A bell note: partials of a struck bar, the higher dying faster, and the mallet's tap.
void bell(Signal& s, double start, double freq, double amp, double ring, Rng& rng) {
    constexpr double ratios[] = {1.0, 2.0, 3.0, 4.16, 5.43};
    constexpr double amps[] = {1.0, 0.45, 0.22, 0.12, 0.06};
    constexpr double taus[] = {0.6, 0.32, 0.18, 0.1, 0.06};
    // ring stretches all the decays alike: with 0.8 the lowest partial has a time constant of 0.48
    // s and the highest 0.048 s.
    for (int i = 0; i < 5; ++i)
        strike(s, start,
               {freq * ratios[i] * rng.range(0.998, 1.002), amp * amps[i], taus[i] * ring, 0.002},
               rng);
    // A second sine, a hertz or two above the written pitch, beats slowly against the lowest
    // partial.
    strike(s, start, {freq + rng.range(1.0, 2.0), amp * 0.3, 0.5 * ring, 0.002}, rng); // shimmer
    burst(s, start, amp * 0.08, 0.0005, 0.002, Biquad::highpass(3000.0, 0.7), rng);
}

// --- The kinds --------------------------------------------------------------------------------

struct Params {
    double length = 1.0;
    double pitch = 1.0;
    double root = 0.0;
    std::vector<double> notes;
    int count = 0;
};

double semitones(double root, double n) {
    // Twelve semitones double the frequency; 5 above 784 Hz come to about 1046.5 Hz.
    return root * std::pow(2.0, n / 12.0);
}

Signal shot(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    // This lead keeps the attack clear of the fade-in of about 1 ms that finish() puts on the
    // start. The other makers with a t0 leave such a gap too.
    const double t0 = 0.002;
    // The crack: a pressure snap (N-wave) and a bright burst of noise.
    render(s, t0, 0.0008, [](double t) { return 1.2 * (1.0 - 2.0 * t / 0.0008); });
    // Kept in a buffer of its own, because the reflections below are copies of the crack alone,
    // without the snap or the thump.
    Signal crack(s.size());
    burst(crack, t0, 1.0, 0.0003, 0.007, Biquad::highpass(1200.0 * p.pitch, 0.7), rng);
    // The thump: a falling low tone and dull noise.
    render(s, t0, 0.6, [&, phase = 0.0](double t) mutable {
        // The phase is summed up sample by sample because the frequency moves, from 140 Hz down to
        // 50 at pitch 1. Multiplying the current frequency by t would bend the pitch wrongly.
        phase += 2.0 * kPi * (50.0 + 90.0 * std::exp(-t / 0.03)) * p.pitch / kRate;
        return 0.9 * ease(t, 0.001) * std::exp(-t / 0.09) * std::sin(phase);
    });
    burst(s, t0, 0.6, 0.001, 0.05, Biquad::lowpass(300.0 * p.pitch, 0.7), rng);
    // The room: early reflections of the crack, then a soft diffuse tail.
    constexpr double delays[] = {0.017, 0.029, 0.043, 0.061};
    constexpr double gains[] = {0.35, 0.25, 0.18, 0.12};
    for (int r = 0; r < 4; ++r) {
        // A new filter for each reflection, so that none starts with the memory of the one before.
        Biquad dull = Biquad::lowpass(3000.0 * p.pitch, 0.7);
        const std::size_t d = at(delays[r]);
        // Starting at d keeps i - d from going below 0. The first delay, 0.017 s, is 750 samples.
        for (std::size_t i = d; i < s.size(); ++i)
            s[i] += gains[r] * dull(crack[i - d]);
    }
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] += crack[i];
    Biquad tail = Biquad::lowpass(2500.0 * p.pitch, 0.7);
    // Asks for more than the buffer has left; render() cuts it.
    render(s, t0 + 0.01, p.length, [&](double t) {
        return 0.25 * ease(t, 0.01) * std::exp(-t / 0.18) * tail(rng.white());
    });
    return s;
}

Signal groan(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    // At the shortest length allowed, 0.01 s, this is 0. render() then makes no samples, so the
    // division by it below is not reached.
    const double voiced = p.length - 0.01;
    Formant f1(640.0, 80.0), f2(1190.0, 90.0), f3(2390.0, 120.0); // "uh"
    Biquad breath = Biquad::bandpass(1500.0, 0.8);
    Wander jitter(rng, 18.0);
    double phase = 0.0;
    render(s, 0.005, voiced, [&](double t) {
        const double u = t / voiced;
        // A pushed-out start, then the voice sags.
        const double f0 =
            p.pitch * (95.0 + 50.0 * std::exp(-t / 0.15)) * (1.0 + 0.015 * jitter.next());
        // Wrapping keeps the phase small and exact. It is not heard, since k is whole and k times
        // a full turn is still full turns.
        phase = std::fmod(phase + 2.0 * kPi * f0 / kRate, 2.0 * kPi);
        double buzz = 0.0;
        // Harmonics falling as 1/k make a sawtooth, much like a voice before the throat shapes it.
        // At 145 Hz the last one is the 31st, at 4495 Hz.
        for (int k = 1; k * f0 < 4500.0; ++k)
            buzz += std::sin(k * phase) / k;
        // Full for the first 45 percent, then a half cosine that reaches 0 at the end.
        const double env =
            ease(t, 0.03) * (u < 0.45 ? 1.0 : 0.5 + 0.5 * std::cos(kPi * (u - 0.45) / 0.55));
        // The buzz goes through the three resonances one after the other, so their curves
        // multiply.
        const double voice = f3(f2(f1(buzz)));
        return env * (voice + 0.15 * breath(rng.white()));
    });
    return s;
}

Signal whoosh(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    Sweep band, body;
    render(s, 0.0, p.length, [&](double t) {
        const double u = t / p.length;
        // The power of 0.85 brings the loudest moment forward to about 44 percent of the length, a
        // little before the centre frequency peaks at half.
        const double swell = std::pow(std::sin(kPi * std::pow(u, 0.85)), 2.5);
        const double centre = p.pitch * (300.0 + 2700.0 * std::pow(std::sin(kPi * u), 2.0));
        // One noise value feeds both filters, so the hiss and the body under it move as one sound.
        const double x = rng.white();
        return swell * (band(x, centre, 2.0).band + 0.3 * body(x, centre * 0.5, 0.7).low);
    });
    return s;
}

Signal click(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    // A short lead, as the whole click lasts 45 ms by default, yet longer than the fade-in.
    const double t0 = 0.0012;
    strike(s, t0, {2800.0 * p.pitch, 0.7, 0.004, 0.0003}, rng);
    strike(s, t0, {1400.0 * p.pitch, 0.4, 0.008, 0.0003}, rng);
    burst(s, t0, 0.6, 0.0002, 0.0008, Biquad::highpass(3000.0 * p.pitch, 0.7), rng);
    return s;
}

Signal tick(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    const double t0 = 0.0012;
    burst(s, t0, 0.6, 0.0003, 0.0012, Biquad::lowpass(5000.0 * p.pitch, 0.7), rng);
    strike(s, t0, {1700.0 * p.pitch * rng.range(0.97, 1.03), 0.5, 0.003, 0.0004}, rng);
    strike(s, t0, {420.0 * p.pitch, 0.35, 0.006, 0.0006}, rng);
    return s;
}

Signal chime(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    const double gap = 0.13;
    for (std::size_t i = 0; i < p.notes.size(); ++i) {
        // The last note is the loudest, also when it is the only one.
        const double amp = i + 1 == p.notes.size() ? 1.0 : 0.85;
        bell(s, 0.002 + gap * static_cast<double>(i), semitones(p.root * p.pitch, p.notes[i]), amp,
             0.8, rng);
    }
    return s;
}

// One brass-like note: harmonics that brighten with loudness, a small scoop into pitch,
// vibrato when held.
void horn(Signal& s, double start, double freq, double amp, double hold, double release, Rng& rng) {
    const double vibratoPhase = rng.phase();
    constexpr int harmonics = 10;
    std::vector<double> phases(harmonics);
    std::vector<double> weights(harmonics);
    for (int k = 0; k < harmonics; ++k) {
        phases[k] = rng.phase();
        // The index starts at 0 and the harmonics at 1: weights[1] belongs to the second harmonic
        // and is about 0.435.
        weights[k] = std::pow(k + 1.0, -1.2);
    }
    double phase = 0.0;
    render(s, start, hold + release, [&](double t) {
        // After the attack the level sinks towards 0.75, so the start stands out.
        double env = ease(t, 0.025) * (0.75 + 0.25 * std::exp(-t / 0.08));
        // A half cosine that gets to 0 just as render() stops, which avoids a click.
        if (t > hold)
            env *= 0.5 + 0.5 * std::cos(kPi * (t - hold) / release);
        // Comes in between 0.3 and 0.6 s and reaches 0.4 percent of the pitch, so the short notes
        // of a jingle have none.
        const double vibrato = 0.004 * std::clamp((t - 0.3) / 0.3, 0.0, 1.0) *
                               std::sin(2.0 * kPi * 5.5 * t + vibratoPhase);
        const double scoop = 1.0 - 0.01 * std::exp(-t / 0.015);
        phase += 2.0 * kPi * freq * scoop * (1.0 + vibrato) / kRate;
        // Louder is brighter: harmonic k weighs env^(0.4 (k - 1)) more than a plain 1/k^1.2.
        const double brighten = std::pow(env, 0.4);
        double v = 0.0;
        double gain = 1.0;
        // gain is multiplied after each harmonic, so the first keeps 1. At an env of 0.5 the
        // factor is about 0.758 and the tenth gets about 0.08. Harmonics from 19845 Hz up are left
        // out, as they would fold back as false tones.
        for (int k = 1; k <= harmonics && k * freq < 0.45 * kRate; ++k, gain *= brighten)
            v += gain * weights[k - 1] * std::sin(k * phase + phases[k - 1]);
        return amp * env * v;
    });
}

Signal jingle(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    const double gap = 0.14;
    const double t0 = 0.002;
    const double root = p.root * p.pitch;
    const std::size_t n = p.notes.size();
    // Needs at least one note, as n - 1 would wrap at 0; the defaults have four and readSound()
    // asks for 1 to 8.
    const double last = t0 + gap * static_cast<double>(n - 1);
    // With the defaults last is 0.422, so the note holds for 1.228 s. The 0.15 leaves room for its
    // release of 0.12.
    const double hold = std::max(0.1, p.length - last - 0.15);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double f = semitones(root, p.notes[i]);
        // 0.077 s held and 0.04 s of release end before the next note at 0.14, so the notes stay
        // apart.
        horn(s, t0 + gap * static_cast<double>(i), f, 0.6, gap * 0.55, 0.04, rng);
        bell(s, t0 + gap * static_cast<double>(i), f * 2.0, 0.25, 0.6, rng);
    }
    // The final note, held, over the notes before it sounded together.
    const double f = semitones(root, p.notes[n - 1]);
    horn(s, last, f, 0.7, hold, 0.12, rng);
    bell(s, last, f * 2.0, 0.3, 1.0, rng);
    // Quieter than the final note, so that the chord supports it without hiding it.
    for (std::size_t i = 0; i + 1 < n; ++i)
        horn(s, last, semitones(root, p.notes[i]), 0.25, hold, 0.12, rng);
    return s;
}

Signal explosion(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    const double t0 = 0.002;
    // The boom: a very low falling tone (felt more than heard on small speakers).
    render(s, t0, p.length, [&, phase = 0.0](double t) mutable {
        // Falls from 90 Hz towards 30 at pitch 1, summed up for the same reason as the thump in
        // shot().
        phase += 2.0 * kPi * p.pitch * (30.0 + 60.0 * std::exp(-t / 0.12)) / kRate;
        return 0.6 * ease(t, 0.005) * std::exp(-t / 0.3) * std::sin(phase);
    });
    // The blast: noise whose brightness falls fast.
    Sweep blast;
    render(s, t0, p.length, [&](double t) {
        // From 5300 Hz down towards 300 at pitch 1. The cut-off moves with each sample, hence a
        // Sweep and not a Biquad.
        const double cutoff = p.pitch * (300.0 + 5000.0 * std::exp(-t / 0.1));
        return 1.2 * ease(t, 0.002) * std::exp(-t / 0.3) * blast(rng.white(), cutoff, 0.7).low;
    });
    // The roar and the rumble: uneven, slow to die.
    Wander unevenness(rng, 6.0);
    Biquad roar = Biquad::bandpass(600.0 * p.pitch, 0.7);
    Biquad deep = Biquad::lowpass(250.0 * p.pitch, 0.7);
    render(s, t0, p.length, [&](double t) {
        // Starts at 0 and swells over about 50 ms, which leaves the first moment to the blast.
        const double env = (1.0 - std::exp(-t / 0.05)) * std::exp(-t / 0.5);
        const double uneven = 0.8 + 0.2 * unevenness.next();
        return env * uneven * (0.5 * roar(rng.white()) + 1.5 * deep(rng.white()));
    });
    // Debris: crackles, sparser as it settles.
    for (double t = 0.03; t < std::min(0.8, p.length - 0.2);
         t += rng.range(0.005, 0.06) * (1.0 + 4.0 * t))
        burst(s, t0 + t, 0.2 * std::exp(-t / 0.4) * rng.range(0.4, 1.0), 0.0002, 0.003,
              Biquad::highpass(rng.range(1500.0, 4000.0), 0.7), rng);
    return s;
}

// One log hitting: a low thud, the wood's few modes, the contact's scrape.
void knock(Signal& s, double start, double amp, double pitch, Rng& rng) {
    strike(s, start, {rng.range(70.0, 110.0) * pitch, 0.5 * amp, 0.05, 0.002}, rng);
    // One base for all three modes, so that their ratios hold while each log has its own size.
    const double base = rng.range(220.0, 420.0) * pitch;
    constexpr double ratios[] = {1.0, 2.756, 5.404}; // a free bar's modes
    constexpr double amps[] = {1.0, 0.5, 0.3};
    constexpr double taus[] = {0.045, 0.028, 0.016};
    for (int i = 0; i < 3; ++i)
        strike(s, start, {base * ratios[i], amp * amps[i], taus[i], 0.001}, rng);
    burst(s, start, 0.8 * amp, 0.0005, 0.006, Biquad::bandpass(1500.0 * pitch, 1.0), rng);
}

Signal logs(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    std::vector<double> onsets{0.003};
    for (int i = 1; i < p.count; ++i)
        onsets.push_back(onsets.back() + rng.range(0.07, 0.22));
    // All knocks fit, with room for the last to ring out.
    const double room = std::max(0.0, p.length - 0.3);
    // With seven knocks the last may start at up to 1.323 s, while 1.4 s of sound leave room until
    // 1.1. Scaling all the onsets by the same factor keeps the rhythm. Below 0.3 s room is 0 and
    // the knocks fall together at the start.
    if (onsets.back() > room)
        for (double& t : onsets)
            t *= room / onsets.back();
    for (int i = 0; i < p.count; ++i) {
        // The first knock is the loudest. Later ones are random but sink with i: for the last of
        // seven the factor is about 0.57.
        const double amp = i == 0 ? 1.0 : rng.range(0.45, 0.9) * (1.0 - 0.5 * i / p.count);
        knock(s, onsets[i], amp, p.pitch * rng.range(0.85, 1.15), rng);
        // This number is drawn for each knock; a bounce then draws more, so the knocks after it
        // change as well.
        if (rng.uniform() < 0.4) // a bounce
            knock(s, onsets[i] + rng.range(0.03, 0.06), 0.4 * amp, p.pitch * rng.range(0.9, 1.1),
                  rng);
    }
    return s;
}

Signal glass(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    const double t0 = 0.002;
    burst(s, t0, 1.1, 0.0005, 0.06, Biquad::highpass(2500.0 * p.pitch, 0.7), rng);
    burst(s, t0, 0.25, 0.001, 0.15, Biquad::bandpass(5000.0 * p.pitch, 1.0), rng);
    // Shards: thick at first, then falling and tinkling apart.
    const double last = std::max(t0, p.length - 0.2);
    for (int i = 0; i < p.count; ++i) {
        // Crowds the shards towards the start: a draw of 0 gives 0.005 s, 0.5 about 0.121 and one
        // close to 1 about 0.544. The factor 0.95 keeps the logarithm away from 0.
        const double t = std::min(last, t0 + 0.003 - 0.18 * std::log(1.0 - 0.95 * rng.uniform()));
        const double f = rng.range(2500.0, 7000.0) * p.pitch;
        const double amp = rng.range(0.2, 0.6) * std::exp(-t / 0.5);
        const double tau = rng.range(0.02, 0.12);
        strike(s, t, {f, amp, tau, 0.0003}, rng);
        strike(s, t, {f * rng.range(1.4, 1.7), amp * 0.5, tau * 0.7, 0.0003}, rng);
        // For a high shard this can pass 19845 Hz, and strike() then leaves it out.
        strike(s, t, {f * rng.range(2.2, 2.9), amp * 0.3, tau * 0.5, 0.0003}, rng);
    }
    return s;
}

// Scraping metal on metal between two moments, a bit uneven.
void slide(Signal& s, double start, double duration, double from, double to, double amp, Rng& rng) {
    Sweep band;
    Wander scratch(rng, 40.0);
    render(s, start, duration, [&](double t) {
        const double u = t / duration;
        // Grows over most of the slide, then drops to 0 in the last 15 percent, so it stops
        // without a click.
        const double env =
            std::pow(u, 0.7) * (0.5 + 0.5 * std::cos(kPi * std::max(0.0, u - 0.85) / 0.15));
        return amp * env * (0.6 + 0.4 * scratch.next()) *
               band(rng.white(), from + (to - from) * u, 1.2).band;
    });
}

Signal bolt(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    // The times in this kind and in reload() are fixed and do not stretch with the length: in a
    // bolt of 0.2 s the second clack, at 0.23, falls outside the buffer.
    clack(s, 0.003, 0.95 * p.pitch, 0.8, rng); // bolt up and back
    // Ends at 0.22 s, just before the bolt goes home.
    slide(s, 0.05, 0.17, 2200.0 * p.pitch, 2800.0 * p.pitch, 0.15, rng);
    clack(s, 0.23, 1.1 * p.pitch, 1.0, rng); // home and locked
    return s;
}

Signal reload(const Params& p, Rng& rng) {
    Signal s(at(p.length));
    slide(s, 0.005, 0.38, 1200.0 * p.pitch, 2400.0 * p.pitch, 0.35, rng);
    burst(s, 0.005, 0.1, 0.05, 0.25, Biquad::lowpass(400.0 * p.pitch, 0.7), rng);
    clack(s, 0.40, 1.2 * p.pitch, 1.0, rng); // the magazine seats
    clack(s, 0.47, 1.5 * p.pitch, 0.4, rng); // the catch
    return s;
}

// --- Finishing: no DC, silent ends, the peak at -3 dBFS ---------------------------------------

Pcm finish(Signal s, double release) {
    const double r = 1.0 - 2.0 * kPi * 10.0 / kRate; // DC blocker at 10 Hz
    double x1 = 0.0, y1 = 0.0;
    for (double& v : s) {
        const double y = v - x1 + r * y1;
        // The input has to be kept before v is overwritten with the output.
        x1 = v;
        y1 = v = y;
    }
    double mean = 0.0;
    for (const double v : s)
        mean += v;
    // Takes out what offset the filter leaves over the whole sound. The max avoids dividing by 0
    // for an empty signal.
    mean /= static_cast<double>(std::max<std::size_t>(1, s.size()));
    for (double& v : s)
        v -= mean;

    const double length = static_cast<double>(s.size()) / kRate;
    const std::size_t in = std::max<std::size_t>(2, at(std::min(0.001, length / 10.0)));
    // At most 15 percent of the sound: a chime of 1.1 s asks for 0.35 s and gets 0.165. At least
    // two samples, so the fade has a step to make.
    const std::size_t out = std::max<std::size_t>(2, at(std::min(release, length * 0.15)));
    // The fades come after the mean is taken off, since subtracting it later would lift the ends
    // from 0 again. The first and the last sample become exactly 0.
    for (std::size_t i = 0; i < std::min(in, s.size()); ++i)
        s[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(in));
    for (std::size_t i = 0; i < std::min(out, s.size()); ++i)
        s[s.size() - 1 - i] *=
            0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(out));

    double peak = 0.0;
    for (const double v : s)
        peak = std::max(peak, std::abs(v));
    // Measured after the fades, so the loudest sample that is left comes to about 23197. A silent
    // signal gets 0 and no division.
    const double scale = peak > 0.0 ? kPeak * 32767.0 / peak : 0.0;
    Pcm pcm;
    pcm.sampleRate = kRate;
    pcm.samples.reserve(s.size());
    for (const double v : s)
        pcm.samples.push_back(static_cast<std::int16_t>(std::lround(v * scale)));
    return pcm;
}

// --- Descriptions -----------------------------------------------------------------------------

using Maker = Signal (*)(const Params&, Rng&);

struct KindInfo {
    std::string name;
    Maker make;
    double length;  // seconds, unless the description says
    double release; // the fade at the end, for what still rings there
    // Tuned kinds: the root in Hz and the notes in semitones above it.
    double root = 0.0;
    std::vector<double> notes{};
    // Kinds of many hits: how many, and at most.
    int count = 0;
    int maxCount = 0;
    // The root doubles as the mark of a tuned kind, so such a kind needs one above 0.
    bool tuned() const { return root > 0.0; }
};

const std::vector<KindInfo>& kinds() {
    // A row holds name, maker, length, release, root, notes, count and highest count. The 0.0 and
    // {} in logs and glass only fill the places before the counts. readSound() takes a row by its
    // place, and the names are listed in this same order.
    static const std::vector<KindInfo> table{
        {"shot", shot, 0.9, 0.05},
        {"groan", groan, 0.55, 0.03},
        {"whoosh", whoosh, 0.75, 0.03},
        {"click", click, 0.045, 0.01},
        {"chime", chime, 1.1, 0.35, 784.0, {0.0, 5.0}},
        {"jingle", jingle, 1.8, 0.05, 523.25, {0.0, 4.0, 7.0, 12.0}},
        {"explosion", explosion, 1.6, 0.2},
        {"logs", logs, 1.4, 0.05, 0.0, {}, 7, 20},
        {"glass", glass, 1.2, 0.05, 0.0, {}, 40, 200},
        {"bolt", bolt, 0.5, 0.03},
        {"reload", reload, 0.85, 0.03},
        {"tick", tick, 0.035, 0.01},
    };
    return table;
}

const std::vector<std::string_view>& kindNames() {
    // The views point into the strings of the table, which is static and constant, so they stay
    // good.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const KindInfo& k : kinds())
            out.push_back(k.name);
        return out;
    }();
    return names;
}

// What a description asks for: its kind and the kind's parameters as tuned.
struct Sound {
    // Refers to a row of the static table, so it outlives the description it was read from.
    const KindInfo& kind;
    Params params;
};

Sound readSound(const Value& description, const std::string& id) {
    const Description d(description, kFile, id);
    d.requireMap("", "a map with the sound's kind");
    const Value& kindValue = d.need("kind", "one of " + joinedNames(kindNames()));
    // The choice is an index into kindNames() and is used on kinds() as it stands, so both must
    // keep the same order.
    const KindInfo& kind =
        kinds()[static_cast<std::size_t>(d.choice(kindValue, "kind", kindNames()))];
    // What is allowed depends on the kind: root and notes for the tuned ones, count for those of
    // many hits.
    std::vector<std::string_view> fields{"kind", "length", "pitch"};
    if (kind.tuned())
        fields.insert(fields.end(), {"root", "notes"});
    if (kind.count > 0)
        fields.push_back("count");
    d.allow(fields);

    // Starts from the kind's own values, in the order of the members of Params; each field found
    // below replaces one.
    Params params{kind.length, 1.0, kind.root, kind.notes, kind.count};
    if (const Value* v = d.find("length"))
        params.length = d.number(*v, "length", Bounds{0.01, 5.0}, "seconds");
    if (const Value* v = d.find("pitch"))
        params.pitch = d.number(*v, "pitch", Bounds{0.25, 4.0}, "a factor");
    if (const Value* v = d.find("root"))
        params.root = d.number(*v, "root", Bounds{50.0, 4000.0}, "Hz");
    if (const Value* v = d.find("notes")) {
        // Given notes replace the kind's own and are not added to them.
        params.notes.clear();
        for (const Value& note :
             d.list(*v, "notes", 1, 8, "a list of 1 to 8 notes in semitones above the root"))
            params.notes.push_back(d.number(note, "notes", Bounds{-24.0, 36.0}, "semitones"));
    }
    if (const Value* v = d.find("count"))
        params.count = d.whole(*v, "count", 1, kind.maxCount);
    // Checked last because root, pitch and notes may each be in range and still go too high
    // together: 784 Hz at pitch 4 with a note of 24 comes to 12544 Hz.
    if (kind.tuned()) {
        const double top = semitones(params.root * params.pitch, std::ranges::max(params.notes));
        if (top > kHighestNote)
            d.fail("notes",
                   "the highest note comes to " + std::to_string(std::lround(top)) + " Hz, above " +
                       std::to_string(std::lround(kHighestNote)) + " Hz",
                   d.find("notes"));
    }
    return {kind, std::move(params)};
}

// The windowed-sinc kernel of a resampler with its cut-off at `cutoff` x Nyquist.
double kernel(double x, double cutoff, double halfWidth) {
    if (std::abs(x) >= halfWidth)
        return 0.0;
    // A Blackman window: 1 in the middle and 0 at the edges, so the cut at halfWidth leaves no
    // step.
    const double w =
        0.42 + 0.5 * std::cos(kPi * x / halfWidth) + 0.08 * std::cos(2.0 * kPi * x / halfWidth);
    const double y = cutoff * x;
    // At 0 the quotient would be 0/0, and its limit is 1. The leading cutoff keeps the loudness
    // the same when the kernel is stretched.
    return cutoff * w * (y == 0.0 ? 1.0 : std::sin(kPi * y) / (kPi * y));
}

} // namespace

Pcm repitch(const Pcm& pcm, double pitch) {
    // Comparing exactly is enough for MixerAudio, which passes 100 / 100.0 for plain pitch.
    if (pitch == 1.0 || pcm.samples.empty())
        return pcm;
    const auto& in = pcm.samples;
    const double cutoff = std::min(1.0, 1.0 / pitch); // no aliasing when read faster
    // At pitch 2 the cut-off is 0.5 and the kernel reaches 32 samples to each side; at pitch 1 or
    // below it reaches 16.
    const double halfWidth = 16.0 / cutoff;
    const auto n = static_cast<std::ptrdiff_t>(in.size());
    // The last position read stays within the input: 1000 samples give 500 at pitch 2, the last
    // read at 998, and 1999 at pitch 0.5. The pitch must be above 0.
    const auto count = static_cast<std::size_t>(std::floor(static_cast<double>(n - 1) / pitch)) + 1;
    Pcm out;
    out.sampleRate = pcm.sampleRate;
    out.samples.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        const double x = static_cast<double>(j) * pitch;
        // Near the ends the kernel is cut to the samples there are, as if silence lay around the
        // sound.
        const auto from =
            std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(std::ceil(x - halfWidth)));
        const auto to =
            std::min<std::ptrdiff_t>(n - 1, static_cast<std::ptrdiff_t>(std::floor(x + halfWidth)));
        double v = 0.0;
        for (std::ptrdiff_t i = from; i <= to; ++i)
            v += in[static_cast<std::size_t>(i)] *
                 kernel(x - static_cast<double>(i), cutoff, halfWidth);
        // The kernel has negative lobes, so a sum can go beyond the loudest input sample; without
        // the clamp the cast could wrap it round.
        out.samples.push_back(
            static_cast<std::int16_t>(std::clamp(std::lround(v), -32767l, 32767l)));
    }
    return out;
}

const std::vector<std::string>& soundKinds() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const KindInfo& k : kinds())
            out.push_back(k.name);
        return out;
    }();
    return names;
}

Pcm synthesise(const Value& description, const std::string& id) {
    const Sound sound = readSound(description, id);
    // The id is the seed, so one description under two ids gives two variants wherever the maker
    // draws numbers.
    Rng rng(id);
    return finish(sound.kind.make(sound.params, rng), sound.kind.release);
}

void checkSound(const Value& description, const std::string& id) {
    // Called for what it throws; the result is dropped and no samples are made.
    readSound(description, id);
}

} // namespace platform
