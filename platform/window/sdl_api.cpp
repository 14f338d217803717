/*
 * Opens the SDL2 shared library by name and fills one static table of function pointers from it,
 * keeping the outcome for later calls.
 */
#include "platform/window/sdl_api.hpp"

#include <dlfcn.h>

namespace tillmark::sdl {

const Api* load(std::string& error) {
    static Api api;
    static std::string failure;
    static bool tried = false;
    // A non-empty `failure` marks a failed first try, which is final: later calls repeat its
    // message and null.
    if (tried) {
        error = failure;
        return failure.empty() ? &api : nullptr;
    }
    tried = true;
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        failure = std::string("no SDL2: ") + dlerror();
        error = failure;
        return nullptr;
    }
// For SDL_Init this looks up "SDL_Init"; decltype takes only the type, so nothing links against
// SDL. The return leaves load() at the first missing function.
#define TILLMARK_SDL_LOAD(name)                                                     \
    api.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));              \
    if (!api.name) {                                                                \
        failure = "SDL2 has no " #name;                                             \
        error = failure;                                                            \
        return nullptr;                                                             \
    }
    TILLMARK_SDL_FUNCTIONS(TILLMARK_SDL_LOAD)
#undef TILLMARK_SDL_LOAD
    return &api;
}

}  // namespace tillmark::sdl
