#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>

namespace assets {
namespace {

constexpr float kTau = 6.28318530718f;

struct Note {
    float start;   // [seconds]
    float freq;    // [Hz]
    float length;  // [seconds] to silence
    float gain;
    float bright;  // share of the second and third harmonics
};

std::vector<float> Render(std::initializer_list<Note> notes) {
    float end = 0;
    for (const Note& n : notes) end = std::max(end, n.start + n.length);
    std::vector<float> out(static_cast<std::size_t>(end * kSampleRate) + 1, 0.0f);
    for (const Note& n : notes) {
        auto first = static_cast<std::size_t>(n.start * kSampleRate);
        auto count = static_cast<std::size_t>(n.length * kSampleRate);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            // A 4 ms attack, then an exponential fall that reaches silence at the note's end.
            float env = std::min(1.0f, t / 0.004f) * std::exp(-5.5f * t / n.length) * (1 - t / n.length);
            float p = kTau * n.freq * t;
            float s = std::sin(p) + n.bright * (0.5f * std::sin(2 * p) + 0.25f * std::sin(3 * p));
            out[first + i] += s * env * n.gain;
        }
    }
    for (float& v : out) v = std::tanh(v);  // never clips
    return out;
}

template <class T>
void Put(std::ofstream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

std::vector<NamedSound> AllSounds() {
    return {
        // Cash picked up: a bright two-note chime.
        {"pickup", Render({{0, 1318.5f, 0.09f, 0.35f, 0.5f}, {0.06f, 1975.5f, 0.28f, 0.4f, 0.4f}})},
        // One instalment paid: a soft tick.
        {"payment", Render({{0, 1567.98f, 0.05f, 0.22f, 0.3f}})},
        // A level-up: a rising arpeggio with a sparkle on top.
        {"level_up", Render({{0, 523.25f, 0.35f, 0.3f, 0.6f},
                             {0.09f, 659.25f, 0.35f, 0.3f, 0.6f},
                             {0.18f, 783.99f, 0.35f, 0.3f, 0.6f},
                             {0.27f, 1046.5f, 0.6f, 0.35f, 0.6f},
                             {0.27f, 2093.0f, 0.5f, 0.08f, 0.2f}})},
        // Menus and toggles.
        {"select", Render({{0, 880.0f, 0.035f, 0.18f, 0.2f}})},
        {"success", Render({{0, 783.99f, 0.2f, 0.3f, 0.4f}, {0.1f, 1174.66f, 0.35f, 0.3f, 0.4f}})},
        {"failure", Render({{0, 329.63f, 0.2f, 0.3f, 0.7f}, {0.12f, 261.63f, 0.3f, 0.3f, 0.7f}})},
        // A popup opening: a warm upward swish of three quick notes.
        {"popup", Render({{0, 587.33f, 0.18f, 0.22f, 0.5f},
                          {0.05f, 880.0f, 0.2f, 0.22f, 0.5f},
                          {0.1f, 1174.66f, 0.3f, 0.25f, 0.4f}})},
    };
}

bool WriteWav(const std::vector<float>& samples, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    Put<std::uint32_t>(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put<std::uint32_t>(out, 16);
    Put<std::uint16_t>(out, 1);  // PCM
    Put<std::uint16_t>(out, 1);  // mono
    Put<std::uint32_t>(out, kSampleRate);
    Put<std::uint32_t>(out, kSampleRate * 2);
    Put<std::uint16_t>(out, 2);
    Put<std::uint16_t>(out, 16);
    out.write("data", 4);
    Put<std::uint32_t>(out, bytes);
    for (float v : samples)
        Put<std::int16_t>(out, static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace assets
