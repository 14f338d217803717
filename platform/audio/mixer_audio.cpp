/*
 * Opens SDL2_mixer with dlopen and lets the device thread pull sound from the game's mixer. open
 * loads the functions, opens the device, builds the mixer at the rate the device reports and sets
 * the hook last. pull then fills each device buffer, turning floats into 16-bit samples.
 */
#include "platform/audio/mixer_audio.hpp"

#include <dlfcn.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>
#include <vector>

namespace tillmark {

namespace {
constexpr int kFrequency = 44100;

// One list makes both the pointer members and the dlsym calls, so a name added here is declared
// and loaded together. dlsym on the mixer's handle also finds the SDL functions, through the
// library's dependencies.
#define TILLMARK_MIXER_FUNCTIONS(X)                                                             \
    X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError) X(Mix_OpenAudio) X(Mix_CloseAudio) \
    X(Mix_QuerySpec) X(Mix_HookMusic)
}  // namespace

struct MixerAudio::Api {
    void* library = nullptr;
#define TILLMARK_MIXER_MEMBER(name) decltype(&::name) name = nullptr;
    TILLMARK_MIXER_FUNCTIONS(TILLMARK_MIXER_MEMBER)
#undef TILLMARK_MIXER_MEMBER
    bool opened = false;
    int frequency = kFrequency, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    std::vector<float> mix;  // the device thread's buffer
    // opened guards the device calls, as the pointers may still be null after a failed load;
    // dlclose comes last because they point into the library.
    ~Api() {
        if (opened) {
            Mix_HookMusic(nullptr, nullptr);
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (library) dlclose(library);
    }
};

std::unique_ptr<MixerAudio> MixerAudio::open(std::string& error) {
    auto api = std::make_unique<Api>();
    api->library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!api->library) {
        error = std::string("no SDL2_mixer: ") + dlerror();
        return nullptr;
    }
#define TILLMARK_MIXER_LOAD(name)                                                \
    api->name = reinterpret_cast<decltype(&::name)>(dlsym(api->library, #name)); \
    if (!api->name) {                                                            \
        error = "SDL2_mixer has no " #name;                                      \
        return nullptr;                                                          \
    }
    TILLMARK_MIXER_FUNCTIONS(TILLMARK_MIXER_LOAD)
#undef TILLMARK_MIXER_LOAD
    if (api->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device: ") + api->SDL_GetError();
        return nullptr;
    }
    if (api->Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("no sound device: ") + api->SDL_GetError();
        // opened is still false here, so Api's destructor would leave the subsystem running.
        api->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    api->opened = true;
    api->Mix_QuerySpec(&api->frequency, &api->format, &api->channels);
    if (api->format != AUDIO_S16SYS || api->channels < 1) {
        error = "the sound device does not take 16-bit samples";
        return nullptr;
    }
    std::unique_ptr<MixerAudio> m(new MixerAudio(api->frequency));
    m->mixer().preload();
    m->api_ = std::move(api);
    // The hook may fire at once and pull reads api_, so api_ is moved in first.
    m->api_->Mix_HookMusic(&MixerAudio::pull, m.get());
    return m;
}

MixerAudio::MixerAudio(int rate) : MixedAudio(rate) {}

MixerAudio::~MixerAudio() {
    // Unhook before the mixer goes, so the device thread never reads a freed one.
    if (api_ && api_->opened) api_->Mix_HookMusic(nullptr, nullptr);
}

void MixerAudio::pull(void* self, unsigned char* stream, int bytes) {
    auto* m = static_cast<MixerAudio*>(self);
    int channels = m->api_->channels;
    // For stereo, 4096 bytes are 2048 samples, or 1024 frames.
    int frames = bytes / static_cast<int>(sizeof(Sint16)) / channels;
    std::vector<float>& mix = m->api_->mix;
    mix.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    m->mixer().mix(mix.data(), frames, channels);
    auto* out = reinterpret_cast<Sint16*>(stream);
    // The mixer's ceiling of 0.89 gives at most 29163, which fits a Sint16.
    for (std::size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<Sint16>(std::lround(mix[i] * 32767.0f));
}

}  // namespace tillmark
