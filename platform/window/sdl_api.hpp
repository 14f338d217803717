#pragma once
// The SDL2 functions the window uses, opened at run time: only a windowed run
// loads SDL, so headless runs and tests start without it.
#include <SDL2/SDL.h>

#include <string>

#define TILLMARK_SDL_FUNCTIONS(X)                                                                      \
    X(SDL_Init) X(SDL_Quit) X(SDL_GetError) X(SDL_GL_SetAttribute) X(SDL_CreateWindow)                  \
    X(SDL_DestroyWindow) X(SDL_SetWindowMinimumSize) X(SDL_GL_CreateContext) X(SDL_GL_DeleteContext)    \
    X(SDL_GL_SwapWindow) X(SDL_GL_SetSwapInterval) X(SDL_GL_GetProcAddress) X(SDL_GL_GetDrawableSize) X(SDL_GetWindowSize) X(SDL_PollEvent)           \
    X(SDL_GetWindowDisplayIndex) X(SDL_GetCurrentDisplayMode) X(SDL_GetPerformanceCounter)             \
    X(SDL_GetPerformanceFrequency) X(SDL_StartTextInput) X(SDL_Delay) X(SDL_OpenURL) X(SDL_SetClipboardText)  \
    X(SDL_InitSubSystem) X(SDL_GameControllerOpen) X(SDL_GameControllerClose)                          \
    X(SDL_GameControllerGetJoystick) X(SDL_JoystickInstanceID)

namespace tillmark::sdl {

struct Api {
#define TILLMARK_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    TILLMARK_SDL_FUNCTIONS(TILLMARK_SDL_MEMBER)
#undef TILLMARK_SDL_MEMBER
};

// The loaded functions, or null with `error`. Loaded once per process.
const Api* load(std::string& error);

}  // namespace tillmark::sdl
