// The music: a small composer (chord progressions, motif-based melodies, arpeggios,
// bass lines and drum patterns in sections) and a sequencer that synthesises the notes
// with drums, bass, pads, an arpeggiator and a lead through delay and reverb.
//
// A loop is rendered twice in a row and the second pass is kept: it already holds the
// tails of the notes and echoes that run over the loop's end, so the piece joins
// itself without a gap or a click.

#include <algorithm>
#include <cmath>
#include <deque>

#include "audio.h"
#include "draw.h"
#include "generator.h"

namespace AssetGen {
namespace {

// Each value has its own branch in RenderNote; the two hats share one branch and differ only in
// decay length. The drums never read a note's pitch, and Kick, Snare, the hats, Arp and Bell also
// ignore its duration because they ring for fixed lengths.
enum EInst { Kick, Snare, HatClosed, HatOpen, Bass, Pad, Arp, Lead, Bell };

// Times are in seconds, converted from beats by SComposer::Add. Pitch stays in MIDI units until
// RenderNote turns it into hertz.
struct SNote {
    double start;   // seconds
    double dur;     // seconds
    float pitch;    // MIDI
    float vel;      // 0..1
    EInst inst;
    float pan;      // -1 left .. 1 right
};

// Three equally long stereo buses. Notes write into all three; Effects later runs the delay and
// reverb sends and mixes them back into dry, which is the only bus returned.
struct SBuses {
    std::vector<float> dry, delay, reverb;  // interleaved stereo
    explicit SBuses(size_t frames) : dry(frames * 2), delay(frames * 2), reverb(frames * 2) {}
};

// The pan law keeps l² + r² = v²: pan 0 gives each side about 0.707·v, and pan 1 gives l = 0, r =
// v. Frames that fall past the buffer's end are dropped, so a note that runs over the end is cut
// off rather than wrapped.
void Put(SBuses& b, size_t frame, float v, float pan, float sendDelay, float sendReverb) {
    if (frame * 2 + 1 >= b.dry.size()) return;
    const float l = v * std::sqrt(0.5f * (1.0f - pan)), r = v * std::sqrt(0.5f * (1.0f + pan));
    b.dry[frame * 2] += l;
    b.dry[frame * 2 + 1] += r;
    b.delay[frame * 2] += l * sendDelay;
    b.delay[frame * 2 + 1] += r * sendDelay;
    b.reverb[frame * 2] += l * sendReverb;
    b.reverb[frame * 2 + 1] += r * sendReverb;
}

// Every note gets fresh oscillators, filters and noise, so notes share no state. Only the per-note
// seed changes the noise, which keeps the render deterministic for a fixed note order.
void RenderNote(SBuses& b, const SNote& n, uint32_t seed) {
    const size_t start = size_t(n.start * kRate);
    const float hz = MidiHz(n.pitch);
    CNoise noise(seed);
    COsc o1, o2, o3;
    CSvf f1, f2;
    auto frames = [&](double seconds) { return size_t(seconds * kRate); };
    switch (n.inst) {
        case Kick:
            // The kick ignores n.pan and sends nothing to delay or reverb. Its sine frequency is
            // 45 Hz plus a 110 Hz term weighted by Decay.
            for (size_t i = 0; i < frames(0.45); ++i) {
                const float t = float(i) / kRate;
                const float p = 45.0f + 110.0f * Decay(t, 0.035f);
                const float v = o1.Sine(p) * AttackDecay(t, 0.001f, 0.16f) + f1.Band(noise.Next(), 2500) * Decay(t, 0.004f) * 0.5f;
                Put(b, start + i, v * n.vel * 0.95f, 0, 0, 0);
            }
            break;
        case Snare:
            for (size_t i = 0; i < frames(0.3); ++i) {
                const float t = float(i) / kRate;
                const float body = o1.Sine(185.0f + 40.0f * Decay(t, 0.02f)) * Decay(t, 0.06f);
                const float rattle = f1.Band(noise.Next(), 2400, 0.2f) * Decay(t, 0.09f) * 1.6f;
                Put(b, start + i, (body * 0.6f + rattle) * n.vel * 0.45f, n.pan, 0.0f, 0.25f);
            }
            break;
        case HatClosed:
        case HatOpen: {
            const float len = n.inst == HatOpen ? 0.18f : 0.035f;
            // Hats are rendered for five decay constants: 0.175 s when closed and 0.9 s when open.
            for (size_t i = 0; i < frames(len * 5); ++i) {
                const float t = float(i) / kRate;
                const float v = f1.High(noise.Next(), 7500, 0.2f) * Decay(t, len);
                Put(b, start + i, v * n.vel * 0.22f, n.pan, 0.0f, 0.08f);
            }
            break;
        }
        case Bass:
            for (size_t i = 0; i < frames(n.dur + 0.03); ++i) {
                const float t = float(i) / kRate;
                // The gate rises over the first 4 ms and falls over the last 20 ms before dur. In
                // the extra 30 ms after dur, (n.dur - t) is negative and the clamp gives zero.
                const float gate = std::clamp(float((n.dur - t) / 0.02), 0.0f, 1.0f) * std::min(1.0f, t / 0.004f);
                const float saw = o1.Saw(hz) * 0.6f + o2.Pulse(hz * 0.5f, 0.5f) * 0.25f + o3.Sine(hz * 0.5f) * 0.5f;
                const float v = f1.Low(saw, 220.0f + 1300.0f * Decay(t, 0.09f) * n.vel, 0.35f);
                Put(b, start + i, v * gate * n.vel * 0.5f, 0, 0, 0.02f);
            }
            break;
        case Pad: {
            // Two slightly detuned saws per side, with fixed, different start phases, widen the
            // pad. It writes straight to dry and reverb without Put, so it has no pan law and no
            // delay send, and it needs its own bounds check below.
            COsc l1, l2, r1, r2;
            l1.phase = 0.1f; l2.phase = 0.6f; r1.phase = 0.35f; r2.phase = 0.85f;
            CSvf fl, fr;
            const float rel = 0.9f;
            float cut = 900.0f;
            for (size_t i = 0; i < frames(n.dur + rel); ++i) {
                const float t = float(i) / kRate;
                float env = std::min(1.0f, t / 0.45f);
                // Attack is linear over 0.45 s. After dur, the level falls linearly to zero over
                // rel (0.9 s), which is why the loop runs dur + rel.
                if (t > n.dur) env *= 1.0f - Clamp01((t - float(n.dur)) / rel);
                // The filter sweep is slow; updating it every 64 samples is plenty.
                if (i % 64 == 0) cut = 900.0f + 500.0f * std::sin(t * 0.9f);
                const float l = fl.Low(l1.Saw(hz * 0.997f) + l2.Saw(hz * 1.006f), cut, 0.15f);
                const float r = fr.Low(r1.Saw(hz * 1.003f) + r2.Saw(hz * 0.994f), cut, 0.15f);
                const float v = env * n.vel * 0.11f;
                const size_t fr2 = start + i;
                if (fr2 * 2 + 1 >= b.dry.size()) break;
                b.dry[fr2 * 2] += l * v;
                b.dry[fr2 * 2 + 1] += r * v;
                b.reverb[fr2 * 2] += l * v * 0.45f;
                b.reverb[fr2 * 2 + 1] += r * v * 0.45f;
            }
            break;
        }
        case Arp:
            for (size_t i = 0; i < frames(0.3); ++i) {
                const float t = float(i) / kRate;
                // The arp is always 0.3 s long and has the largest delay send of all the
                // instruments.
                const float v = f1.Low(o1.Pulse(hz, 0.3f), 1200.0f + 3500.0f * Decay(t, 0.05f), 0.3f) * AttackDecay(t, 0.002f, 0.07f);
                Put(b, start + i, v * n.vel * 0.16f, n.pan, 0.45f, 0.2f);
            }
            break;
        case Lead: {
            COsc vib;
            for (size_t i = 0; i < frames(n.dur + 0.12); ++i) {
                const float t = float(i) / kRate;
                // The envelope reaches full level in 12 ms and settles toward 0.75. After dur it
                // falls exponentially with a 35 ms time constant, so the 120 ms tail ends at about
                // e^-3.4 ≈ 3% of its level.
                float env = std::min(1.0f, t / 0.012f) * (0.75f + 0.25f * Decay(t, 0.15f));
                if (t > n.dur) env *= std::exp(-(t - float(n.dur)) / 0.035f);
                // Vibrato is 5.5 Hz with a depth of at most 0.4% of the pitch. Its depth fades in
                // between 0.15 s and 0.45 s, so short notes stay nearly straight.
                const float depth = 0.004f * Smooth(0.15f, 0.45f, t);
                const float f = hz * (1.0f + depth * vib.Sine(5.5f));
                const float raw = o1.Saw(f) * 0.55f + o2.Pulse(f * 1.002f, 0.42f) * 0.35f + o3.Sine(f * 2.0f) * 0.1f;
                const float v = f1.Low(raw, 1400.0f + 2600.0f * Decay(t, 0.25f), 0.2f);
                Put(b, start + i, v * env * n.vel * 0.2f, n.pan, 0.3f, 0.3f);
            }
            break;
        }
        case Bell:
            for (size_t i = 0; i < frames(1.6); ++i) {
                const float t = float(i) / kRate;
                // This is a two-operator FM bell. A modulator at 3.5× the pitch, whose depth is
                // weighted by Decay, bends the carrier's frequency, and the bell always rings for
                // 1.6 s.
                const float m = o2.Sine(hz * 3.5f) * 1.8f * Decay(t, 0.25f);
                const float v = o1.Sine(hz + m * hz * 0.25f) * AttackDecay(t, 0.002f, 0.5f);
                Put(b, start + i, v * n.vel * 0.3f, n.pan, 0.25f, 0.35f);
            }
            break;
    }
}

// A ping-pong delay and a small reverb (parallel combs, series allpasses), mixed into
// the dry bus.
void Effects(SBuses& b, float delaySeconds) {
    // delaySeconds·kRate must be at least one frame, or the modulo below divides by zero. The
    // music passes 0.75 beats, which is about 0.357 s at 126 BPM.
    const size_t frames = b.dry.size() / 2;
    {
        const size_t d = size_t(delaySeconds * kRate);
        std::vector<float> line(d * 2, 0.0f);
        float lpL = 0, lpR = 0;
        for (size_t i = 0; i < frames; ++i) {
            const size_t k = (i % d) * 2;
            const float outL = line[k], outR = line[k + 1];
            // Cross-feed for the ping-pong, darkened on every pass.
            lpL += (outR - lpL) * 0.35f;
            lpR += (outL - lpR) * 0.35f;
            line[k] = b.delay[i * 2] + lpL * 0.42f;
            // The right input enters at 30% of its level, so the first echo leans left. The
            // cross-feed then moves each echo to the other side.
            line[k + 1] = b.delay[i * 2 + 1] * 0.3f + lpR * 0.42f;
            b.dry[i * 2] += outL * 0.55f;
            b.dry[i * 2 + 1] += outR * 0.55f;
            // Echoes also go to the reverb bus. For that to work, this delay block must run before
            // the reverb block reads b.reverb.
            b.reverb[i * 2] += outL * 0.15f;
            b.reverb[i * 2 + 1] += outR * 0.15f;
        }
    }
    {
        // The comb and allpass lengths are in samples. The right channel adds 23 samples to each
        // one so the two sides decorrelate.
        const int combs[4] = {1557, 1617, 1491, 1422};
        const int allp[2] = {556, 441};
        for (int ch = 0; ch < 2; ++ch) {
            const int spread = ch * 23;
            std::vector<std::vector<float>> cb(4), ab(2);
            std::vector<float> damp(4, 0.0f);
            for (int c = 0; c < 4; ++c) cb[size_t(c)].assign(size_t(combs[c] + spread), 0.0f);
            for (int a = 0; a < 2; ++a) ab[size_t(a)].assign(size_t(allp[a] + spread), 0.0f);
            for (size_t i = 0; i < frames; ++i) {
                const float in = b.reverb[i * 2 + size_t(ch)] * 0.25f;
                float acc = 0;
                for (int c = 0; c < 4; ++c) {
                    std::vector<float>& buf = cb[size_t(c)];
                    const size_t k = i % buf.size();
                    const float out = buf[k];
                    // A one-pole lowpass inside each comb's feedback, with 0.82 gain, dulls the
                    // high end of later reflections. The four comb outputs are summed and then
                    // diffused by two allpasses with a gain of 0.5.
                    damp[size_t(c)] = out * 0.6f + damp[size_t(c)] * 0.4f;
                    buf[k] = in + damp[size_t(c)] * 0.82f;
                    acc += out;
                }
                for (int a = 0; a < 2; ++a) {
                    std::vector<float>& buf = ab[size_t(a)];
                    const size_t k = i % buf.size();
                    const float bo = buf[k];
                    buf[k] = acc + bo * 0.5f;
                    acc = bo - acc;
                }
                b.dry[i * 2 + size_t(ch)] += acc * 0.55f;
            }
        }
    }
}

// Brings a stereo loop to a common loudness and keeps its peaks at -1.2 dBFS with a
// look-ahead limiter that treats the buffer as a circle (the loop's end feeds its start).
void Master(std::vector<float>& s, bool circular) {
    // Two stages: a single gain brings the RMS to the -15.5 dB target, then a limiter works from a
    // per-frame gain need. A silent buffer keeps gain 1 instead of dividing by zero.
    const size_t frames = s.size() / 2;
    if (frames == 0) return;
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    const float rms = float(std::sqrt(sum / double(s.size())));
    const float gain = rms > 0 ? DbGain(-15.5f) / rms : 1.0f;
    for (float& v : s) v *= gain;
    const float ceiling = DbGain(-1.2f);
    std::vector<float> need(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float p = std::max(std::fabs(s[i * 2]), std::fabs(s[i * 2 + 1]));
        // need[i] is the gain that would put this frame's louder channel exactly on the ceiling.
        // It is 1 when the frame is already below the ceiling.
        need[i] = p > ceiling ? ceiling / p : 1.0f;
    }
    // Minimum over the next 3 ms (a sliding-window minimum), then a smooth recovery.
    const size_t look = size_t(0.003 * kRate);
    std::vector<float> g(frames, 1.0f);
    std::deque<size_t> window;  // indices into the extended sequence, need ascending
    // Past the end, the sequence wraps to the loop's start when circular, so a peak at the start
    // already pulls the gain down at the end. When not circular, the sequence is padded with 1.
    auto needAt = [&](size_t j) { return j < frames ? need[j] : (circular ? need[j - frames] : 1.0f); };
    for (size_t j = 0; j < frames + look; ++j) {
        while (!window.empty() && needAt(window.back()) >= needAt(j)) window.pop_back();
        window.push_back(j);
        if (j >= look) {
            const size_t i = j - look;
            while (window.front() < i) window.pop_front();
            // This is a monotonic deque: each index is pushed and popped at most once, so the pass
            // is linear. g[i] becomes the minimum need over frames i to i + look, which lowers the
            // gain before a peak arrives.
            g[i] = needAt(window.front());
        }
    }
    const float release = 1.0f / (0.08f * kRate);
    float cur = 1.0f;
    for (int pass = 0; pass < (circular ? 2 : 1); ++pass)
        for (size_t i = 0; i < frames; ++i) {
            // The gain may drop at once but rises by at most release per frame, which is 0 to 1
            // over 80 ms. A circular buffer gets a second pass so that recovery carries from the
            // end into the start.
            cur = std::min(g[i], cur + release);
            g[i] = cur;
        }
    for (size_t i = 0; i < frames; ++i) {
        // The clamp catches any peak that the smoothed gain still lets through.
        s[i * 2] = std::clamp(s[i * 2] * g[i], -ceiling, ceiling);
        s[i * 2 + 1] = std::clamp(s[i * 2 + 1] * g[i], -ceiling, ceiling);
    }
}

// Semitone offsets of the seven scale degrees above the root.
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};

struct SComposer {
    const SSongStyle& style;
    CRng rng;
    const int* scale;
    double beat;
    std::vector<SNote> notes;

    // beat is the length of a beat in seconds, for example 60/110 ≈ 0.545 s. The rng is consumed
    // in a fixed order (grooves in Compose first, then motifs), so adding or reordering any draw
    // changes every piece made from a given seed.
    explicit SComposer(const SSongStyle& s) : style(s), rng(s.seed * 7919u + 17u), scale(s.minor ? kMinor : kMajor), beat(60.0 / s.tempo) {}

    // A scale degree (any integer) to a MIDI note around the key's root.
    float Degree(int d, int octave = 0) const {
        // This is floor division, so negative degrees fall into lower octaves. For d = -1: o = -1
        // and k = 6, which gives root - 12 + 10 in minor, a whole tone below the root.
        const int o = (d >= 0 ? d / 7 : (d - 6) / 7);
        const int k = d - o * 7;
        return float(style.root + 12 * (o + octave) + scale[k]);
    }

    std::vector<int> Progression() const {
        static const int minor[4][4] = {{0, 5, 2, 6}, {0, 3, 6, 2}, {0, 5, 3, 4}, {5, 6, 0, 0}};
        static const int major[4][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {3, 4, 0, 5}, {0, 3, 4, 4}};
        const int (*p)[4] = style.minor ? minor : major;
        // This wraps any integer into 0..3, including negatives: -1 becomes 3. The entries are
        // 0-based scale degrees of each bar's chord root.
        const int k = ((style.progression % 4) + 4) % 4;
        return {p[k][0], p[k][1], p[k][2], p[k][3]};
    }

    void Add(double beatPos, double beats, float pitch, float vel, EInst inst, float pan = 0) {
        notes.push_back({beatPos * beat, beats * beat, pitch, vel, inst, pan});
    }

    // A two-bar motif: onsets on the 16th grid and a contour of scale steps.
    struct SMotif { std::vector<int> steps; std::vector<int> moves; };
    SMotif MakeMotif() {
        static const char* rhythms[] = {
            "x.x.x...x.x.x...x.x.x.x.x.......", "x...x.x.x...x...x...x.x.x.......",
            "x..x..x.x..x..x.x..x..x.x.......", "x.xxx...x.x.....x.xxx...x.x.x...",
            "x...x...x.x.x...x...x...x.......", "..x.x.x.x...x...x.x.x.x.x.......",
        };
        // A pattern is 32 sixteenths, two bars of 4/4. Each 'x' is an onset.
        const char* r = rhythms[rng.Int(0, 5)];
        SMotif m;
        for (int i = 0; i < 32; ++i)
            if (r[i] == 'x') {
                m.steps.push_back(i);
                const int choice = rng.Int(0, 9);
                // Of the draws 0–9: 0–2 step up one degree, 3–5 step down one, 6 steps up two, 7
                // steps down two, and 8–9 hold.
                m.moves.push_back(choice < 3 ? 1 : choice < 6 ? -1 : choice < 7 ? 2 : choice < 8 ? -2 : 0);
            }
        return m;
    }

    // Eight bars of four two-bar phrases in the form A A B A. Only the first note of the second A
    // is offset (+2 high, -1 otherwise). The degree carries over from note to note across all
    // phrases, so the offset shifts everything after it.
    void Melody(int barStart, const std::vector<int>& prog, bool high) {
        const SMotif a = MakeMotif(), b = MakeMotif();
        int deg = high ? 9 : 7;  // scale degree relative to the root, one octave up
        const SMotif* phrases[4] = {&a, &a, &b, &a};
        const int shift[4] = {0, high ? 2 : -1, 0, 0};
        for (int p = 0; p < 4; ++p) {
            const SMotif& m = *phrases[p];
            for (size_t i = 0; i < m.steps.size(); ++i) {
                const int step = m.steps[i];
                const int bar = barStart + p * 2 + step / 16;
                const int chord = prog[size_t(bar % 4)];
                deg += m.moves[i] + (i == 0 ? shift[p] : 0);
                // Strong beats land on a tone of the chord.
                if (step % 8 == 0) {
                    // Candidates are the triad's three tones (chord, +2, +4) in three octaves. On
                    // a tie the first candidate found is kept.
                    int best = deg, bestDist = 99;
                    for (int c = 0; c < 3; ++c)
                        for (int o = 0; o <= 2; ++o) {
                            const int cand = chord + c * 2 + o * 7;
                            if (std::abs(cand - deg) < bestDist) { bestDist = std::abs(cand - deg); best = cand; }
                        }
                    deg = best;
                }
                // Keeps the line between degree 5 and degree 14, which is two octaves above the
                // root.
                deg = std::clamp(deg, 5, 14);
                // The phrase that closes the section ends on the chord's root.
                const bool last = (p == 3 && i + 1 == m.steps.size());
                if (last) deg = chord + 7;
                const int next = i + 1 < m.steps.size() ? m.steps[i + 1] : 32;
                // Length is the gap to the next onset, or to the end of the two bars. For example,
                // step 4 with next onset 8 gives 4 × 0.25 × 0.92 = 0.92 beats, slightly detached,
                // while the final note holds for 1.8 × its gap.
                const double len = std::max(1, next - step) * 0.25 * (last ? 1.8 : 0.92);
                const float vel = (step % 4 == 0 ? 0.95f : 0.78f);
                Add(bar * 4.0 + (step % 16) * 0.25, len, Degree(deg, 0), vel, Lead, 0.1f);
            }
        }
    }

    void Compose() {
        const std::vector<int> prog = Progression();
        // Rounds bars down to a multiple of 8, with a minimum of 8: 30 gives 24, and 5 gives 8.
        // RenderSong repeats this formula, so both must change together.
        const int bars = std::max(8, style.bars - style.bars % 8);
        const int sections = bars / 8;
        const float e = style.energy;
        // The seed picks the grooves: which arpeggio figure, bass rhythm and hat pattern.
        static const int arps[4][8] = {{0, 1, 2, 3, 4, 3, 2, 1}, {0, 2, 1, 3, 2, 4, 3, 1}, {0, 1, 2, 0, 1, 2, 3, 2},
                                       {3, 2, 1, 0, 2, 1, 0, 1}};
        const int* arp = arps[rng.Int(0, 3)];
        static const char* bassRhythms[3] = {"xxxxxxxx", "x.xxx.xx", "x..xx.x."};
        const char* bassRhythm = bassRhythms[rng.Int(0, 2)];
        const bool ghostHats = rng.Int(0, 1) == 1;
        for (int bar = 0; bar < bars; ++bar) {
            const int sec = (bar / 8) % 4;  // 0 intro, 1 theme, 2 development, 3 breakdown and build
            const bool lastSection = bar / 8 == sections - 1 && sections > 1;
            // A piece of a single section is all theme.
            const int role = sections == 1 ? 1 : lastSection ? 3 : sec == 3 ? 2 : sec;
            const int chord = prog[size_t(bar % 4)];
            const double b0 = bar * 4.0;
            const bool breakdown = role == 3 && (bar % 8) < 4;
            const bool build = role == 3 && (bar % 8) >= 4;
            // Pad: the chord's triad plus its seventh in the upper voice, whole bar.
            for (int c = 0; c < 4; ++c) {
                // Degrees chord, +2 and +4 form the triad and chord + 6 is the seventh. All four
                // are then lowered an octave by the -12.
                const int d = chord + (c < 3 ? c * 2 : 6);
                Add(b0, 4.0, Degree(d, c == 3 ? 0 : 0) - 12.0f + (c == 3 ? 0.0f : 0.0f), breakdown ? 1.0f : 0.8f, Pad);
            }
            // Bass.
            if (!breakdown) {
                const float root = Degree(chord, -2);
                for (int s = 0; s < 8; ++s) {
                    // Above 0.8 energy, every even eighth plays, whatever the rhythm says. Above
                    // 0.5, the eighths at positions 3 and 7 jump an octave.
                    const bool play = bassRhythm[s] == 'x' || (e > 0.8f && s % 2 == 0);
                    if (!play) continue;
                    const float p = (s % 4 == 3 && e > 0.5f) ? root + 12.0f : root;
                    Add(b0 + s * 0.5, 0.42, p, s % 2 == 0 ? 1.0f : 0.75f, Bass);
                }
            }
            // Arpeggio: chord tones up and down in 16ths, louder in the development.
            if (role != 0 || bar % 8 >= 4) {
                const int* pattern = arp;
                const float vel = role == 2 ? 0.9f : 0.6f;
                for (int s = 0; s < 16; ++s) {
                    const int k = pattern[s % 8];
                    // k % 3 picks the triad tone and k / 3 the octave, so k = 4 gives chord + 2 +
                    // 7.
                    const int d = chord + (k % 3) * 2 + (k / 3) * 7;
                    Add(b0 + s * 0.25, 0.2, Degree(d, 1), vel * (s % 4 == 0 ? 1.0f : 0.7f), Arp, (s % 2) ? 0.5f : -0.5f);
                }
            }
            // Drums.
            if (!breakdown) {
                for (int beatN = 0; beatN < 4; ++beatN) {
                    // The intro has kicks on beats 1 and 3 and no snare. Other roles play a kick
                    // on every beat with the snare on 2 and 4, plus a pickup kick on the last
                    // sixteenth of odd bars when energy is above 0.75.
                    const bool kick = role == 0 ? (beatN % 2 == 0) : true;
                    if (kick) Add(b0 + beatN, 0.2, 36, 1.0f, Kick);
                    if (role != 0 && beatN % 2 == 1) Add(b0 + beatN, 0.2, 38, 0.9f, Snare, 0.05f);
                    if (e > 0.75f && role != 0 && beatN == 3 && bar % 2 == 1) Add(b0 + beatN + 0.75, 0.1, 36, 0.6f, Kick);
                }
                for (int s = 0; s < 8; ++s) {
                    // Off-beat hats turn into open hats above 0.5 energy, except in the intro.
                    const bool open = s % 2 == 1 && e > 0.5f && role != 0;
                    Add(b0 + s * 0.5 + (s % 2 ? 0.0 : 0.0), 0.1, 42, open ? 0.6f : (s % 2 ? 0.8f : 0.5f),
                        open ? HatOpen : HatClosed, 0.3f);
                    if ((e > 0.65f && role == 2) || (ghostHats && role != 0 && s % 4 == 3))
                        Add(b0 + s * 0.5 + 0.25, 0.1, 42, 0.35f, HatClosed, -0.3f);
                }
            } else {
                for (int s = 0; s < 8; ++s) Add(b0 + s * 0.5, 0.1, 42, 0.35f, HatClosed, 0.3f);
            }
            // The build: a snare roll swelling into the loop's start.
            if (build && bar % 8 == 7) {
                // A crescendo of sixteenths from 0.3 to 0.9 velocity in the last bar. Since the
                // loop wraps, it leads into bar 0.
                for (int s = 0; s < 16; ++s) Add(b0 + s * 0.25, 0.1, 38, 0.3f + 0.6f * float(s) / 15.0f, Snare, 0.0f);
            }
        }
        // Melodies: the theme in the theme sections, a higher variation in the development.
        for (int s = 0; s < sections; ++s) {
            const int sec = sections == 1 ? 1 : s % 4;
            const bool lastSection = s == sections - 1 && sections > 1;
            // The last section (breakdown and build) carries no melody. A single section has
            // sections > 1 false, so it still gets the theme.
            if (lastSection) continue;
            if (sec == 1 || sec == 2) Melody(s * 8, prog, sec == 2);
        }
    }
};

std::vector<float> RenderNotes(const std::vector<SNote>& notes, double seconds, float delayBeats, double beat) {
    const size_t frames = size_t(seconds * kRate);
    SBuses b(frames);
    uint32_t seed = 1;
    // Seeds run 2, 3, … in note order, which makes the noise depend on how notes are added.
    for (const SNote& n : notes) RenderNote(b, n, ++seed);
    Effects(b, float(delayBeats * beat));
    return b.dry;
}

}  // namespace

std::vector<float> RenderSong(const SSongStyle& style) {
    SComposer c(style);
    c.Compose();
    const int bars = std::max(8, style.bars - style.bars % 8);
    const double loop = bars * 4.0 * c.beat;
    // Rounding gives a whole number of frames, so the looped buffer's length is exact.
    const size_t loopFrames = size_t(std::lround(loop * kRate));
    // Everything before the master stage is linear and time-invariant, so the tails
    // that run past the loop's end (release, echoes, reverb) can simply be folded back
    // onto its start: the result is what a second pass would hear.
    const double tail = 6.0;
    const std::vector<float> all = RenderNotes(c.notes, double(loopFrames) / kRate + tail, 0.75f, c.beat);
    std::vector<float> out(all.begin(), all.begin() + long(loopFrames * 2));
    // The modulo wraps again any tail longer than the loop itself. With 8 bars at 126 BPM the loop
    // lasts about 15.2 s, so the 6 s tail folds in only once.
    for (size_t i = loopFrames * 2; i < all.size(); ++i) out[(i - loopFrames * 2) % out.size()] += all[i];
    Master(out, true);
    return out;
}

std::vector<float> RenderJingle(uint32_t seed) {
    SSongStyle style;
    style.seed = seed;
    style.tempo = 132;
    style.root = 60;
    style.minor = false;
    SComposer c(style);
    // A rising fanfare over I - IV - V, landing on a bright I chord with a bell on top.
    const int chords[3] = {0, 3, 4};
    // Each chord lasts one beat: a four-note bell arpeggio in sixteenths whose fourth note is the
    // chord root an octave up, with bass, kick and an off-beat snare under it.
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 4; ++i) {
            const int d = chords[k] + (i % 3) * 2 + (i / 3) * 7;
            c.Add(k * 1.0 + i * 0.25, 0.3, c.Degree(d, 1), 0.8f + 0.05f * float(i), Bell, (i % 2) ? 0.4f : -0.4f);
        }
        c.Add(k * 1.0, 1.0, c.Degree(chords[k], -2), 1.0f, Bass);
        c.Add(k * 1.0, 0.2, 36, 0.9f, Kick);
        c.Add(k * 1.0 + 0.5, 0.1, 38, 0.6f, Snare);
    }
    // A snare fill across beat 3 rises in velocity from 0.4 to 0.85.
    for (int s = 0; s < 4; ++s) c.Add(2.0 + s * 0.25, 0.1, 38, 0.4f + 0.15f * float(s), Snare);
    // The final chord on beat 4 is degrees 0, 2 and 4 plus the octave. On top, three bell notes
    // (degrees 7, 9, 11, an octave higher) are strummed 20 ms apart and spread left, centre and
    // right.
    for (int i = 0; i < 4; ++i) c.Add(3.0, 3.0, c.Degree(i < 3 ? i * 2 : 7, 0), 1.0f, Pad);
    c.Add(3.0, 2.0, c.Degree(7, 0), 1.0f, Lead);
    c.Add(3.0, 0.2, 36, 1.0f, Kick);
    c.Add(3.0, 0.5, 42, 0.9f, HatOpen);
    for (int i = 0; i < 3; ++i) c.Add(3.0 + i * 0.02, 2.0, c.Degree(i * 2 + 7, 1), 0.9f, Bell, float(i - 1) * 0.5f);
    // The render is three beats plus 3.6 s of ring-out. At 132 BPM that is about 4.96 s.
    const double seconds = 3.0 * c.beat + 3.6;
    std::vector<float> s = RenderNotes(c.notes, seconds, 0.5f, c.beat);
    // The jingle does not loop, so the limiter pads its look-ahead with unity rather than
    // wrapping.
    Master(s, false);
    // A gentle fade over the last second so the jingle ends in silence.
    const size_t frames = s.size() / 2, fade = size_t(1.0 * kRate);
    for (size_t i = 0; i < fade && i < frames; ++i) {
        // i counts back from the last frame, so the gain is 0 at the very end and reaches full at
        // one second from the end, along a quadratic curve.
        const float g = float(i) / float(fade);
        s[(frames - 1 - i) * 2] *= g * g;
        s[(frames - 1 - i) * 2 + 1] *= g * g;
    }
    return s;
}

// Renders the title loop, the gameplay loop and the completion jingle, and writes each one to its
// fixed asset path.
void GenerateMusic(COutput& out) {
    SSongStyle title;
    title.seed = 5;
    title.tempo = 110;
    title.root = 57;
    title.minor = true;
    title.bars = 32;
    title.energy = 0.55f;
    title.progression = 0;
    out.Write("assets/titlemode/music/cyber.ogg", EncodeOgg(RenderSong(title), 0.45f, true));
    SSongStyle game;
    game.seed = 9;
    game.tempo = 126;
    game.root = 55;
    game.minor = true;
    game.bars = 32;
    game.energy = 0.85f;
    game.progression = 1;
    out.Write("assets/gamemode/music/cyber1.mp3", EncodeMp3(RenderSong(game), 160));
    out.Write("assets/gamemode/music/complete.mp3", EncodeMp3(RenderJingle(3), 160));
}

}  // namespace AssetGen
