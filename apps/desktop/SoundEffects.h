#pragma once
// The game's sound effects, played through SDL2_mixer from the sample files in the content
// (content/sounds/<name>.wav, written by mansion-assets; any file of the same name replaces
// one): a coin chime for picking up cash, a soft tick per payment, a rising arpeggio for a
// level-up, a click for interface selections, a swish when a popup opens. They follow the
// game's haptic cues (see DesktopHaptics) and the host's popup detection, and stay silent
// while Application::audioPause is set (the Sound setting).
#include <array>
#include <cstdint>
#include <string>

#include "DesktopHaptics.h"

struct Mix_Chunk;

namespace desktop {

enum class Sound : std::uint8_t { Pickup, Payment, LevelUp, Select, Success, Failure, Popup, Count };

class SoundEffects {
public:
    SoundEffects() = default;
    ~SoundEffects();
    SoundEffects(const SoundEffects&) = delete;
    SoundEffects& operator=(const SoundEffects&) = delete;

    // False (sounds off) when there is no audio device; `why` tells the reason in one line. A
    // missing or unreadable sample is a warning naming its file; that sound stays silent.
    bool Open(std::string& why);
    void Close();
    bool isOpen() const { return open_; }

    // The content path of a sound's sample file.
    static std::string FileOf(Sound sound);
    // Which sound a haptic cue makes, if any.
    static bool SoundFor(const HapticCue& cue, Sound& out);
    void OnCue(const HapticCue& cue);
    void Play(Sound sound, float gain = 1.0f);
    // Follows Application::audioPause; called once per frame.
    void Update();

    std::uint64_t played() const { return played_; }
    bool loaded(Sound s) const { return chunks_[static_cast<std::size_t>(s)] != nullptr; }

private:
    std::array<Mix_Chunk*, static_cast<std::size_t>(Sound::Count)> chunks_{};
    std::array<std::uint32_t, static_cast<std::size_t>(Sound::Count)> lastStart_{};  // SDL ticks
    bool sdlAudio_ = false;
    bool open_ = false;
    bool paused_ = false;
    std::uint64_t played_ = 0;
};

}  // namespace desktop
