#pragma once
// The game's sound effects, synthesised from a few plucked notes and written as 16-bit mono
// WAV files: content/sounds/<name>.wav.
#include <string>
#include <vector>

namespace assets {

inline constexpr int kSampleRate = 48000;

struct NamedSound {
    std::string name;
    std::vector<float> samples;  // -1 .. 1
};

std::vector<NamedSound> AllSounds();

// False with a reason when the file cannot be written.
bool WriteWav(const std::vector<float>& samples, const std::string& path, std::string& error);

}  // namespace assets
