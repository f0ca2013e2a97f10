#include "SoundEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace desktop {
namespace {

constexpr float kTau = 6.28318530718f;
constexpr std::size_t kMaxVoices = 12;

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
    std::vector<float> out(static_cast<std::size_t>(end * SoundEffects::kSampleRate) + 1, 0.0f);
    for (const Note& n : notes) {
        auto first = static_cast<std::size_t>(n.start * SoundEffects::kSampleRate);
        auto count = static_cast<std::size_t>(n.length * SoundEffects::kSampleRate);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            float t = static_cast<float>(i) / SoundEffects::kSampleRate;
            // A 4 ms attack, then an exponential fall that reaches silence at the note's end.
            float env = std::min(1.0f, t / 0.004f) * std::exp(-5.5f * t / n.length) * (1 - t / n.length);
            float p = kTau * n.freq * t;
            float s = std::sin(p) + n.bright * (0.5f * std::sin(2 * p) + 0.25f * std::sin(3 * p));
            out[first + i] += s * env * n.gain;
        }
    }
    return out;
}

}  // namespace

SoundEffects::SoundEffects() {
    clips_[static_cast<std::size_t>(Sound::Pickup)] =
        Render({{0, 1318.5f, 0.09f, 0.35f, 0.5f}, {0.06f, 1975.5f, 0.28f, 0.4f, 0.4f}});
    clips_[static_cast<std::size_t>(Sound::Payment)] = Render({{0, 1567.98f, 0.05f, 0.22f, 0.3f}});
    clips_[static_cast<std::size_t>(Sound::LevelUp)] = Render({{0, 523.25f, 0.35f, 0.3f, 0.6f},
                                                               {0.09f, 659.25f, 0.35f, 0.3f, 0.6f},
                                                               {0.18f, 783.99f, 0.35f, 0.3f, 0.6f},
                                                               {0.27f, 1046.5f, 0.6f, 0.35f, 0.6f},
                                                               {0.27f, 2093.0f, 0.5f, 0.08f, 0.2f}});
    clips_[static_cast<std::size_t>(Sound::Select)] = Render({{0, 880.0f, 0.035f, 0.18f, 0.2f}});
    clips_[static_cast<std::size_t>(Sound::Success)] =
        Render({{0, 783.99f, 0.2f, 0.3f, 0.4f}, {0.1f, 1174.66f, 0.35f, 0.3f, 0.4f}});
    clips_[static_cast<std::size_t>(Sound::Failure)] =
        Render({{0, 329.63f, 0.2f, 0.3f, 0.7f}, {0.12f, 261.63f, 0.3f, 0.3f, 0.7f}});
}

SoundEffects::~SoundEffects() {
    Close();
}

bool SoundEffects::Open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    started_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SoundEffects::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        why = std::string("no audio device: ") + SDL_GetError();
        Close();
        return false;
    }
    paused_ = engine::Application::audioPause;
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    return true;
}

void SoundEffects::Close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started_ = false;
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
    if (device_ == 0 || engine::Application::audioPause) return;
    auto i = static_cast<std::size_t>(sound);
    // Payments come in bursts of one per physics step: a machine-gun of ticks helps nobody.
    std::uint32_t now = SDL_GetTicks();
    if (lastStart_[i] != 0 && now - lastStart_[i] < 45) return;
    lastStart_[i] = now;
    SDL_LockAudioDevice(device_);
    if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
    voices_.push_back({&clips_[i], 0, gain});
    SDL_UnlockAudioDevice(device_);
    ++played_;
}

void SoundEffects::Update() {
    if (device_ == 0) return;
    bool pause = engine::Application::audioPause;
    if (pause == paused_) return;
    paused_ = pause;
    SDL_LockAudioDevice(device_);
    if (pause) voices_.clear();
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, pause ? 1 : 0);
}

void SoundEffects::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SoundEffects*>(self)->Mix(reinterpret_cast<float*>(stream),
                                          bytes / static_cast<int>(sizeof(float)));
}

void SoundEffects::Mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    for (Voice& v : voices_) {
        const std::vector<float>& clip = *v.clip;
        for (int i = 0; i < frames && v.at < clip.size(); ++i) out[i] += clip[v.at++] * v.gain;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.at >= v.clip->size(); });
    for (int i = 0; i < frames; ++i) out[i] = std::tanh(out[i] * 0.9f);  // a soft limit, never a click
}

}  // namespace desktop
