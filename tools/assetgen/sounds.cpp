// The sound effects: each one synthesised from oscillators, noise, envelopes and
// filters, short and distinct, written as 16-bit mono WAV.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "audio.h"
#include "generator.h"

namespace AssetGen {
namespace {

using Voice = std::function<float(float t)>;

// Evaluates the voice once per sample at t = i/kRate, in order, for a truncated seconds*kRate
// samples. The voices keep state in the oscillators, noise and filters they capture by reference,
// so each voice must be called exactly once per sample and in sequence.
std::vector<float> Render(float seconds, const Voice& v) {
    std::vector<float> s(size_t(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = v(float(i) / float(kRate));
    return s;
}

// A bell: FM with a decaying index, the classic metallic ring.
float Bell(float t, float hz, float ratio, float index, float decay, COsc& car, COsc& mod) {
    // The modulation index decays at 0.6 of the carrier's time, so the metallic sidebands die away
    // before the tone itself.
    const float m = mod.Sine(hz * ratio) * index * Decay(t, decay * 0.6f);
    // The modulator bends the carrier's frequency in proportion to hz, so the same ratio and index
    // sound alike at any pitch.
    return car.Sine(hz * (1.0f + m * 0.02f) + m * hz * 0.15f) * Decay(t, decay);
}

std::vector<float> ButtonPress() {
    COsc a, b;
    CNoise n(3);
    CSvf f;
    return Render(0.14f, [&](float t) {
        const float click = f.Band(n.Next(), 3000, 0.3f) * Decay(t, 0.004f) * 0.8f;
        // The tone steps up by a ratio of 1.5 after 45 ms. The noise click has already decayed by
        // then.
        const float hz = t < 0.045f ? 880.0f : 1320.0f;
        const float tone = (a.Sine(hz) + 0.3f * b.Triangle(hz * 2)) * AttackDecay(t, 0.002f, 0.05f);
        return click + tone * 0.7f;
    });
}

std::vector<float> Hover() {
    COsc a;
    return Render(0.06f, [&](float t) { return a.Sine(2093.0f) * AttackDecay(t, 0.003f, 0.014f); });
}

std::vector<float> Error() {
    COsc a;
    CSvf f;
    return Render(0.32f, [&](float t) {
        const float hz = t < 0.13f ? 233.0f : 185.0f;
        // The first note is multiplied by a ramp that reaches zero at 0.13 s, for example half
        // gain at 0.127 s. The second note restarts its envelope from its own start.
        const float env = t < 0.13f ? AttackDecay(t, 0.004f, 0.2f) * std::clamp((0.13f - t) / 0.006f, 0.0f, 1.0f)
                                    : AttackDecay(t - 0.13f, 0.004f, 0.12f);
        return f.Low(a.Pulse(hz, 0.3f), 1400, 0.2f) * env;
    });
}

std::vector<float> Fade() {
    CNoise n(5);
    CSvf f;
    return Render(0.65f, [&](float t) {
        const float u = t / 0.65f;
        // The band's centre rises from 400 Hz to 4000 Hz at the midpoint and falls back. It
        // follows the same half sine as the loudness.
        const float cutoff = 400.0f + 3600.0f * std::sin(u * 3.14159f);
        return f.Band(n.Next(), cutoff, 0.6f) * std::sin(u * 3.14159f) * 0.8f;
    });
}

std::vector<float> Ping() {
    COsc c, m, c2, m2;
    return Render(0.6f, [&](float t) {
        return 0.7f * Bell(t, 1568.0f, 3.5f, 2.0f, 0.16f, c, m) + 0.3f * Bell(t, 3136.0f, 1.41f, 1.0f, 0.08f, c2, m2);
    });
}

std::vector<float> BlockHit() {
    COsc a;
    CNoise n(7);
    CSvf f;
    return Render(0.16f, [&](float t) {
        // The pitch sweeps down from 200 Hz towards 90 Hz as the decay runs out, which gives a
        // thud.
        const float hz = 90.0f + 110.0f * Decay(t, 0.02f);
        return a.Sine(hz) * Decay(t, 0.05f) + f.Low(n.Next(), 1800) * Decay(t, 0.012f) * 0.9f;
    });
}

std::vector<float> EdgeHit() {
    COsc c, m;
    CNoise n(9);
    CSvf f;
    return Render(0.2f, [&](float t) {
        return 0.6f * Bell(t, 420.0f, 2.76f, 3.0f, 0.05f, c, m) + f.High(n.Next(), 2500) * Decay(t, 0.01f) * 0.5f;
    });
}

std::vector<float> Twist() {
    COsc a, v;
    return Render(0.17f, [&](float t) {
        // The pitch rises from 500 Hz to 1600 Hz over the sound, with a 38 Hz vibrato of ±60 Hz.
        const float hz = 500.0f + 1100.0f * (t / 0.17f) + 60.0f * v.Sine(38.0f);
        return a.Triangle(hz) * AttackDecay(t, 0.005f, 0.09f);
    });
}

std::vector<float> Push() {
    COsc a;
    CNoise n(11);
    CSvf f;
    return Render(0.14f, [&](float t) {
        const float hz = 330.0f - 120.0f * (t / 0.14f);
        return a.Sine(hz) * AttackDecay(t, 0.003f, 0.05f) + f.Low(n.Next(), 900) * Decay(t, 0.03f) * 0.7f;
    });
}

std::vector<float> Poof() {
    COsc a;
    CNoise n(13);
    CSvf f;
    return Render(0.35f, [&](float t) {
        const float puff = f.Low(n.Next(), 3000.0f * Decay(t, 0.08f) + 200.0f) * AttackDecay(t, 0.01f, 0.09f);
        const float zing = a.Sine(700.0f + 2200.0f * (t / 0.35f)) * AttackDecay(t, 0.03f, 0.1f) * 0.35f;
        return puff + zing;
    });
}

std::vector<float> SlowDown() {
    COsc a;
    CSvf f;
    return Render(0.38f, [&](float t) {
        // The pitch falls along an exponential curve from 620 Hz to 186 Hz (0.3 times 620) at the
        // end.
        const float hz = 620.0f * std::pow(0.3f, t / 0.38f);
        return f.Low(a.Saw(hz), 300.0f + 1800.0f * Decay(t, 0.12f), 0.6f) * AttackDecay(t, 0.01f, 0.16f);
    });
}

std::vector<float> RandomSound() {
    COsc a;
    const float notes[] = {76, 83, 79, 88, 81};
    return Render(0.32f, [&](float t) {
        // A new note starts every 50 ms. The note index is clamped at 4, so the last note holds
        // from 0.2 s to the end. For example, t=0.12 gives k=2 and local=0.02.
        const int k = std::min(4, int(t / 0.05f));
        const float local = t - float(k) * 0.05f;
        // Each short note ends with a 5 ms release, so the steps do not click.
        const float env = k == 4 ? AttackDecay(local, 0.002f, 0.07f)
                                 : AttackDecay(local, 0.002f, 0.03f) * std::clamp((0.05f - local) / 0.005f, 0.0f, 1.0f) * 0.8f;
        return a.Pulse(MidiHz(notes[k]), 0.25f) * env;
    });
}

std::vector<float> Mud() {
    CNoise n(17);
    CSvf f, g;
    COsc w;
    return Render(0.32f, [&](float t) {
        const float wob = 350.0f + 250.0f * w.Sine(19.0f);
        // Noise is low-passed, then band-passed around a centre that wobbles between 100 Hz and
        // 600 Hz at 19 Hz.
        const float s = f.Band(g.Low(n.Next(), 1200), wob, 0.85f);
        return s * AttackDecay(t, 0.02f, 0.09f) * 2.5f;
    });
}

std::vector<float> MirrorBreak() {
    CNoise n(19);
    CSvf f;
    // Shards: a dozen short bells at random times and pitches over a noise crash.
    struct SShard { float at, hz; COsc c, m; };
    // The shard times and pitches come from a separately seeded generator before rendering, so
    // they are the same on every run and fixed for the whole sound. Each shard owns its
    // oscillators, which keeps their state from sample to sample.
    std::vector<SShard> shards;
    CNoise r(23);
    for (int i = 0; i < 12; ++i) {
        SShard s;
        s.at = (r.Next() * 0.5f + 0.5f) * 0.25f;
        s.hz = 2200.0f + (r.Next() * 0.5f + 0.5f) * 3000.0f;
        shards.push_back(s);
    }
    return Render(0.6f, [&](float t) {
        float v = f.High(n.Next(), 3500, 0.2f) * Decay(t, 0.06f) * 0.6f;
        for (SShard& s : shards)
            if (t >= s.at) v += Bell(t - s.at, s.hz, 1.73f, 1.5f, 0.05f, s.c, s.m) * 0.25f;
        return v;
    });
}

std::vector<float> Explosion() {
    CNoise n(29);
    CSvf f, g;
    COsc a;
    return Render(1.3f, [&](float t) {
        // The rumble and the crackle both draw from the same noise source, so each sample takes
        // two successive values, one for each.
        const float rumble = f.Low(n.Next(), 150.0f + 2500.0f * Decay(t, 0.12f), 0.2f) * AttackDecay(t, 0.005f, 0.35f);
        const float boom = a.Sine(38.0f + 60.0f * Decay(t, 0.08f)) * AttackDecay(t, 0.004f, 0.3f);
        const float crackle = g.High(n.Next(), 4000) * Decay(t, 0.05f) * 0.4f;
        return rumble * 1.2f + boom + crackle;
    });
}

std::vector<float> Collect() {
    COsc a, b, c, d;
    return Render(0.45f, [&](float t) {
        const float n1 = (a.Sine(MidiHz(88)) + 0.25f * b.Sine(MidiHz(100))) * AttackDecay(t, 0.002f, 0.08f);
        const float t2 = t - 0.07f;
        // The second note enters 70 ms later. Before then its oscillators are not called at all.
        const float n2 = t2 < 0 ? 0.0f : (c.Sine(MidiHz(95)) + 0.25f * d.Sine(MidiHz(107))) * AttackDecay(t2, 0.002f, 0.14f);
        return n1 * 0.7f + n2;
    });
}

std::vector<float> Transport() {
    COsc car, mod, lfo;
    return Render(0.5f, [&](float t) {
        const float u = t / 0.5f;
        // The FM index and the loudness both follow a half sine over 0.5 s while the pitch climbs
        // from 300 Hz to 1200 Hz.
        const float idx = 4.0f * std::sin(u * 3.14159f);
        const float hz = 300.0f + 900.0f * u;
        const float m = mod.Sine(hz * 1.5f + 40.0f * lfo.Sine(12.0f)) * idx;
        return car.Sine(hz + m * hz * 0.3f) * std::sin(u * 3.14159f);
    });
}

std::vector<float> IceHit() {
    COsc c, m;
    CNoise n(31);
    CSvf f;
    return Render(0.26f, [&](float t) {
        return 0.7f * Bell(t, 2637.0f, 2.0f, 1.2f, 0.06f, c, m) + f.Band(n.Next(), 6000, 0.5f) * Decay(t, 0.015f) * 0.8f;
    });
}

std::vector<float> Extinguish() {
    CNoise n(37);
    CSvf f;
    return Render(0.7f, [&](float t) {
        return f.High(n.Next(), 2500.0f + 3000.0f * (t / 0.7f), 0.1f) * AttackDecay(t, 0.03f, 0.22f);
    });
}

std::vector<float> Ricochet() {
    COsc a;
    return Render(0.22f, [&](float t) {
        const float hz = 600.0f + 2200.0f * Decay(t, 0.05f);
        return a.Sine(hz) * AttackDecay(t, 0.002f, 0.07f);
    });
}

std::vector<float> Vanish() {
    COsc a, trem;
    return Render(0.32f, [&](float t) {
        const float hz = 1400.0f * std::pow(0.35f, t / 0.32f);
        return a.Triangle(hz) * (0.6f + 0.4f * trem.Sine(30.0f)) * AttackDecay(t, 0.01f, 0.1f);
    });
}

std::vector<float> NoMirror() {
    COsc a;
    CSvf f;
    return Render(0.2f, [&](float t) {
        const float hz = t < 0.07f ? 196.0f : 147.0f;
        // Works like Error: a higher note, then a lower one at 70 ms, with the first note ramped
        // to zero over its last 5 ms.
        const float env = t < 0.07f ? AttackDecay(t, 0.002f, 0.04f) * std::clamp((0.07f - t) / 0.005f, 0.0f, 1.0f)
                                    : AttackDecay(t - 0.07f, 0.002f, 0.05f);
        return f.Low(a.Pulse(hz, 0.5f), 900) * env;
    });
}

std::vector<float> MirrorDown() {
    COsc a, b;
    return Render(0.1f, [&](float t) {
        const float t2 = t - 0.03f;
        // The second, higher chirp starts 30 ms after the first.
        return a.Sine(1250.0f) * Decay(t, 0.012f) + (t2 < 0 ? 0.0f : b.Sine(1870.0f) * Decay(t2, 0.015f) * 0.8f);
    });
}

std::vector<float> Blip() {
    COsc a;
    return Render(0.045f, [&](float t) { return a.Pulse(1046.5f, 0.25f) * AttackDecay(t, 0.001f, 0.012f); });
}

}  // namespace

// Renders every effect once, passes it with its dB level to FinishEffect, encodes it and stores it
// by name. The two lists below then copy entries into the game and system folders, so a shared
// name such as fade or blip is written to both. Each name in those lists must match an entry in
// effects.
void GenerateSounds(COutput& out) {
    struct SEffect { const char* name; std::vector<float> (*make)(); float db; };
    // Levels: quiet interface ticks, louder impacts; no effect peaks above -1 dBFS.
    const SEffect effects[] = {
        {"buttonpress", ButtonPress, -4}, {"hover", Hover, -12},        {"error", Error, -7},
        {"fade", Fade, -9},               {"ping", Ping, -5},           {"blockhit", BlockHit, -3},
        {"edgehit", EdgeHit, -4},         {"twist", Twist, -5},         {"push", Push, -4},
        {"poof", Poof, -4},               {"slowdown", SlowDown, -4},   {"random", RandomSound, -6},
        {"mud", Mud, -3},                 {"mirrorbreak", MirrorBreak, -2}, {"explosion", Explosion, -1},
        {"collect", Collect, -3},         {"transport", Transport, -8}, {"icehit", IceHit, -4},
        {"extinguish", Extinguish, -5},   {"ricochet", Ricochet, -6},   {"vanish", Vanish, -5},
        {"nomirror", NoMirror, -7},       {"mirrordown", MirrorDown, -5}, {"blip", Blip, -12},
    };
    std::map<std::string, std::vector<uint8_t>> wav;
    for (const SEffect& e : effects) {
        std::vector<float> s = e.make();
        FinishEffect(s, e.db);
        wav[e.name] = EncodeWav(s);
    }
    // The game's own sounds.
    const char* game[] = {"twist",   "push",    "blockhit", "edgehit",  "ping",     "poof",       "slowdown",
                          "random",  "mud",     "mirrorbreak", "explosion", "collect", "transport", "icehit",
                          "extinguish", "ricochet", "vanish", "nomirror", "mirrordown", "blip", "fade"};
    // Each file is named after its effect, with ".wav" added, under the game's sounds folder.
    for (const char* n : game) out.Write(std::string("assets/gamemode/sounds/") + n + ".wav", wav[n]);
    // The sounds every other screen plays through the application (buttons, the screen
    // fade, the title's bouncing balls, the falling pictures, pickups in the menus).
    const char* system[] = {"buttonpress", "error", "hover", "fade", "ping", "blockhit", "collect", "blip"};
    // Writes the same encoded data again under the system folder. No effect is rendered twice.
    for (const char* n : system) out.Write(std::string("assets/system/sounds/") + n + ".wav", wav[n]);
}

}  // namespace AssetGen
