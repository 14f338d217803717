#pragma once
// The game's window (SDL2 with an OpenGL 3.3 context): it feeds the input,
// runs the engine's frame, shows the renderer's and the UI's picture, paces
// frames to the display, reports minimising and focus to the scripts as
// application pause and focus, and plays the sound. It joins a run only when
// asked for in the run's options; headless runs never load SDL or OpenGL.
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/modules.hpp"
#include "platform/input/sdl_input.hpp"

struct SDL_Window;

namespace tillmark {

class GlRenderer;
class UiPainter;
class MixerAudio;
namespace sdl {
struct Api;
}

namespace Window {
// True where there is a display to open a window on.
bool displayAvailable();
// Where the picture is drawn in software (llvmpipe), it uses as many threads
// as the machine has, never fewer than two, unless LP_NUM_THREADS is set.
void chooseSoftwareRendererThreads();
}  // namespace Window

class WindowModule : public EngineModule {
public:
    static std::unique_ptr<WindowModule> open(Engine& engine, const WindowOptions& options, std::string& error);
    ~WindowModule() override;

    // One frame of the windowed game: the window's events, the engine's frame
    // of `dt` seconds (0: the real time since the last frame), the picture
    // shown, then the wait for the display when pacing.
    void runFrame(double dt = 0);
    // Draw calls of the last frame: the scene's and the UI's.
    int drawCalls() const { return drawCalls_; }
    // Waits until the GPU has finished the frame (for timing it).
    void finishGpu();
    // What the window shows now, as a PNG written on a worker thread; the
    // future holds "" once written, or what went wrong.
    std::shared_future<std::string> writeScreenshot(const std::string& path);

    void render() override;
    void endGui() override;
    void endFrame(double realTime) override;
    void quitting() override;

private:
    WindowModule(Engine& engine, const WindowOptions& options);
    void pollEvents();
    void updateSize();
    void drawScene();
    void drawUi();
    void waitForDisplay();
    void controllerAdded(int deviceIndex);
    void controllerRemoved(SDL_JoystickID id);

    Engine& engine_;
    WindowOptions options_;
    const sdl::Api* sdl_ = nullptr;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<UiPainter> painter_;
    std::unique_ptr<MixerAudio> audio_;
    SdlInputTranslator input_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    int windowW_ = 0, windowH_ = 0, drawW_ = 0, drawH_ = 0;
    bool minimized_ = false;
    int drawCalls_ = 0;
    double period_ = 1.0 / 60;
    std::uint64_t lastTick_ = 0;
    double nextDeadline_ = 0;
    float frameDt_ = 0;
    std::vector<std::shared_future<std::string>> writes_;
};

}  // namespace tillmark
