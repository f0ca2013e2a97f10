/*
 * Turns haptic cues and direct requests into short samples mixed by SDL_mixer. Open brings up the
 * audio subsystem, then the device, then the samples, and Close undoes whatever part of that
 * succeeded. A cue goes through SoundFor to Play, which drops it when the mixer is closed, the
 * game's audio is paused, the sample is missing or the same sound has just started. Update carries
 * changes of the global pause flag over to the mixer.
 */
#include "SoundEffects.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Content.h"

namespace desktop {
namespace {

constexpr int kChannels = 12;  // voices at once; a new one past that takes no slot

// Indexed by the numeric value of Sound, so the order must match the enum. A sound added there
// without a name here would leave a null pointer for FileOf to append.
constexpr std::array<const char*, static_cast<std::size_t>(Sound::Count)> kFiles{
    "pickup", "payment", "level_up", "select", "success", "failure", "popup"};

}  // namespace

SoundEffects::~SoundEffects() {
    Close();
}

std::string SoundEffects::FileOf(Sound sound) {
    return std::string("sounds/") + kFiles[static_cast<std::size_t>(sound)] + ".wav";
}

bool SoundEffects::Open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    // Set before the device is tried, so that Close on the failure path below also shuts the
    // subsystem down.
    sdlAudio_ = true;
    if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 512) != 0) {
        why = std::string("no audio device: ") + Mix_GetError();
        Close();
        return false;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        std::string file = FileOf(static_cast<Sound>(i)), error;
        std::optional<std::filesystem::path> path = engine::Content::Resolve(file, error);
        if (path) chunks_[i] = Mix_LoadWAV(path->string().c_str());
        if (chunks_[i] == nullptr)
            engine::Log::Warning("Sound " + file + " is silent: " + (path ? Mix_GetError() : error));
    }
    paused_ = engine::Application::audioPause;
    if (paused_) Mix_Pause(-1);
    return true;
}

void SoundEffects::Close() {
    // The two flags are tested apart so that a half-finished Open is undone too, and clearing them
    // makes a second call do nothing. Channels are halted before the chunks they play from are
    // freed.
    if (open_) {
        Mix_HaltChannel(-1);
        for (Mix_Chunk*& c : chunks_) {
            if (c != nullptr) Mix_FreeChunk(c);
            c = nullptr;
        }
        Mix_CloseAudio();
        open_ = false;
    }
    if (sdlAudio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio_ = false;
    }
}

bool SoundEffects::SoundFor(const HapticCue& cue, Sound& out) {
    if (cue.kind != HapticCue::Kind::OneShot) return false;
    switch (cue.type) {
        case engine::HapticType::MediumImpact:
            out = Sound::Pickup;
            return true;  // cash picked up
        case engine::HapticType::LightImpact:
            out = Sound::Payment;
            return true;  // an instalment paid
        case engine::HapticType::HeavyImpact:
            out = Sound::LevelUp;
            return true;  // a level-up
        case engine::HapticType::Selection:
            out = Sound::Select;
            return true;  // menus and toggles
        case engine::HapticType::Success:
            out = Sound::Success;
            return true;
        case engine::HapticType::Failure:
            out = Sound::Failure;
            return true;
        default:
            return false;
    }
}

void SoundEffects::OnCue(const HapticCue& cue) {
    Sound s;
    if (SoundFor(cue, s)) Play(s);
}

void SoundEffects::Play(Sound sound, float gain) {
    auto i = static_cast<std::size_t>(sound);
    if (!open_ || chunks_[i] == nullptr || engine::Application::audioPause) return;
    // Payments come in bursts of one per physics step: a machine-gun of ticks helps nobody.
    std::uint32_t now = SDL_GetTicks();
    // Each sound has its own 45 ms gap: after a start at tick 1000, a request at 1030 is dropped
    // and one at 1045 plays. The unsigned difference stays right when the tick counter wraps.
    if (lastStart_[i] != 0 && now - lastStart_[i] < 45) return;
    lastStart_[i] = now;
    int channel = Mix_PlayChannel(-1, chunks_[i], 0);
    if (channel < 0) return;  // every voice busy
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    ++played_;
}

void SoundEffects::Update() {
    if (!open_) return;
    bool pause = engine::Application::audioPause;
    if (pause == paused_) return;
    paused_ = pause;
    if (pause) {
        Mix_HaltChannel(-1);
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

}  // namespace desktop
