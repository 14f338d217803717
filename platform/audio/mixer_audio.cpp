#include "platform/audio/mixer_audio.hpp"

#include <dlfcn.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/synth.hpp"

namespace tillmark {

namespace {
constexpr int kChannels = 24;
constexpr int kFrequency = 44100;

#define TILLMARK_MIXER_FUNCTIONS(X)                                                                     \
    X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError) X(Mix_OpenAudio) X(Mix_CloseAudio)         \
    X(Mix_QuerySpec) X(Mix_AllocateChannels) X(Mix_QuickLoad_RAW) X(Mix_FreeChunk) X(Mix_PlayChannelTimed) \
    X(Mix_HaltChannel) X(Mix_Volume) X(Mix_MasterVolume) X(Mix_Playing) X(Mix_GetChunk)
}  // namespace

struct MixerAudio::Api {
    void* library = nullptr;
#define TILLMARK_MIXER_MEMBER(name) decltype(&::name) name = nullptr;
    TILLMARK_MIXER_FUNCTIONS(TILLMARK_MIXER_MEMBER)
#undef TILLMARK_MIXER_MEMBER
    bool opened = false;
    int frequency = kFrequency, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    ~Api() {
        if (opened) {
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (library) dlclose(library);
    }
};

struct MixerAudio::Chunk {
    std::vector<Sint16> samples;  // interleaved, the device's channel count
    Mix_Chunk* chunk = nullptr;
};

std::unique_ptr<MixerAudio> MixerAudio::open(std::string& error) {
    auto api = std::make_unique<Api>();
    api->library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!api->library) {
        error = std::string("no SDL2_mixer: ") + dlerror();
        return nullptr;
    }
#define TILLMARK_MIXER_LOAD(name)                                                           \
    api->name = reinterpret_cast<decltype(&::name)>(dlsym(api->library, #name));            \
    if (!api->name) {                                                                       \
        error = "SDL2_mixer has no " #name;                                                 \
        return nullptr;                                                                     \
    }
    TILLMARK_MIXER_FUNCTIONS(TILLMARK_MIXER_LOAD)
#undef TILLMARK_MIXER_LOAD
    if (api->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device: ") + api->SDL_GetError();
        return nullptr;
    }
    if (api->Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("no sound device: ") + api->SDL_GetError();
        api->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    api->opened = true;
    api->Mix_QuerySpec(&api->frequency, &api->format, &api->channels);
    if (api->format != AUDIO_S16SYS || api->channels < 1) {
        error = "the sound device does not take 16-bit samples";
        return nullptr;
    }
    api->Mix_AllocateChannels(kChannels);
    std::unique_ptr<MixerAudio> m(new MixerAudio);
    m->api_ = std::move(api);
    for (const std::string& name : Synth::names()) {
        auto c = std::make_unique<Chunk>();
        std::vector<float> mono = Synth::clip(name, m->api_->frequency);
        c->samples.reserve(mono.size() * static_cast<std::size_t>(m->api_->channels));
        for (float v : mono)
            for (int ch = 0; ch < m->api_->channels; ++ch)
                c->samples.push_back(static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
        c->chunk = m->api_->Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->samples.data()),
                                              static_cast<Uint32>(c->samples.size() * sizeof(Sint16)));
        if (c->chunk) m->chunks_[name] = std::move(c);
    }
    return m;
}

MixerAudio::~MixerAudio() {
    if (!api_) return;
    api_->Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_) api_->Mix_FreeChunk(c->chunk);
}

void* MixerAudio::chunk(std::string_view name) {
    auto it = chunks_.find(name);
    return it == chunks_.end() ? nullptr : it->second->chunk;
}

namespace {
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

void MixerAudio::playOneShot(std::string_view clip, float volume) {
    auto* c = static_cast<Mix_Chunk*>(chunk(clip));
    if (!c) return;
    int ch = api_->Mix_PlayChannelTimed(-1, c, 0, -1);
    if (ch >= 0) api_->Mix_Volume(ch, mixVolume(volume));
}

void MixerAudio::play(const AudioSource& source) {
    stop(source);
    auto* c = static_cast<Mix_Chunk*>(chunk(source.clip));
    if (!c) return;
    int ch = api_->Mix_PlayChannelTimed(-1, c, source.loop ? -1 : 0, -1);
    if (ch < 0) return;
    api_->Mix_Volume(ch, mixVolume(source.volume));
    playing_.push_back({source.id(), ch, c});
}

void MixerAudio::halt(const Playing& p) {
    // The channel may have finished and been given to another sound since.
    if (api_->Mix_Playing(p.channel) && api_->Mix_GetChunk(p.channel) == p.chunk) api_->Mix_HaltChannel(p.channel);
}

void MixerAudio::stop(const AudioSource& source) {
    std::erase_if(playing_, [&](const Playing& p) {
        if (p.source != source.id()) return false;
        halt(p);
        return true;
    });
}

void MixerAudio::setListenerVolume(float volume) { api_->Mix_MasterVolume(mixVolume(volume)); }

void MixerAudio::refresh() {
    std::erase_if(playing_, [&](const Playing& p) {
        auto* s = static_cast<AudioSource*>(Object::resolve(p.source));
        bool mine = api_->Mix_Playing(p.channel) && api_->Mix_GetChunk(p.channel) == p.chunk;
        if (!s || !mine) {
            if (mine) api_->Mix_HaltChannel(p.channel);
            return true;
        }
        api_->Mix_Volume(p.channel, mixVolume(s->volume));
        return false;
    });
}

}  // namespace tillmark
