#pragma once
// Short generated sound effects, synthesised once at start-up and mixed by SDL's audio thread:
// a coin chime for picking up cash, a soft tick per payment, a rising arpeggio for a level-up,
// a click for interface selections. They follow the game's haptic cues (see DesktopHaptics)
// and stay silent while Application::audioPause is set (the Sound setting).
#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DesktopHaptics.h"

namespace desktop {

enum class Sound : std::uint8_t { Pickup, Payment, LevelUp, Select, Success, Failure, Count };

class SoundEffects {
public:
    static constexpr int kSampleRate = 48000;

    SoundEffects();
    ~SoundEffects();
    SoundEffects(const SoundEffects&) = delete;
    SoundEffects& operator=(const SoundEffects&) = delete;

    // False (sounds off) when there is no audio device; `why` tells the reason.
    bool Open(std::string& why);
    void Close();
    bool isOpen() const { return device_ != 0; }

    // Which sound a haptic cue makes, if any.
    static bool SoundFor(const HapticCue& cue, Sound& out);
    void OnCue(const HapticCue& cue);
    void Play(Sound sound, float gain = 1.0f);
    // Follows Application::audioPause; called once per frame.
    void Update();

    const std::vector<float>& samples(Sound s) const { return clips_[static_cast<std::size_t>(s)]; }
    std::uint64_t played() const { return played_; }

private:
    struct Voice {
        const std::vector<float>* clip;
        std::size_t at;
        float gain;
    };
    static void Callback(void* self, Uint8* stream, int bytes);
    void Mix(float* out, int frames);

    std::array<std::vector<float>, static_cast<std::size_t>(Sound::Count)> clips_;
    std::array<std::uint32_t, static_cast<std::size_t>(Sound::Count)> lastStart_{};  // SDL ticks
    std::vector<Voice> voices_;  // guarded by the device lock
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
    bool paused_ = false;
    std::uint64_t played_ = 0;
};

}  // namespace desktop
