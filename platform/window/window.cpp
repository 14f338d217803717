#include "platform/window/window.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/mixer_audio.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/screen.hpp"
#include "platform/engine/modules.hpp"
#include "platform/render/gl_api.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/image_file.hpp"
#include "platform/services/system_services.hpp"
#include "platform/ui/ui_painter.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/window/sdl_api.hpp"

#include <dlfcn.h>
// Last: its macros (None, True, Bool) must not reach the headers above.
#include <X11/Xlib.h>

namespace tillmark {

namespace {

// Links go to the desktop's browser and text to its clipboard.
class SdlShell : public SystemShell {
public:
    explicit SdlShell(const sdl::Api& sdl) : sdl_(sdl) {}
    void openUrl(const std::string& url) override {
        if (sdl_.SDL_OpenURL(url.c_str()) != 0) Log::info("Cannot open " + url + ": " + sdl_.SDL_GetError());
    }
    void setClipboardText(const std::string& text) override {
        if (sdl_.SDL_SetClipboardText(text.c_str()) != 0)
            Log::info(std::string("Cannot set the clipboard: ") + sdl_.SDL_GetError());
    }

private:
    const sdl::Api& sdl_;
};

const sdl::Api* g_sdlForGl = nullptr;
void* glProc(const char* name) { return g_sdlForGl->SDL_GL_GetProcAddress(name); }

// Xlib ends the process on an X error or a lost display connection (another
// client destroying the window or cutting the connection, the X server going
// away). The preferences are saved first; then the handler that was there
// before (SDL's, then Xlib's own) reports and ends the game as it always did.
XErrorHandler g_previousXError = nullptr;
XIOErrorHandler g_previousXIoError = nullptr;
bool g_xHandlersInstalled = false;

int saveOnXError(Display* display, XErrorEvent* event) {
    Log::error("X error on the game's window: saving the preferences");
    Prefs::save();
    return g_previousXError ? g_previousXError(display, event) : 0;
}

int saveOnLostDisplay(Display* display) {
    Log::error("The connection to the X display is lost: saving the preferences");
    Prefs::save();
    return g_previousXIoError ? g_previousXIoError(display) : 0;
}

// Only where SDL has loaded Xlib for an X11 window; the game never loads it itself.
void setXHandlers(bool install) {
    if (install == g_xHandlersInstalled) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    auto setError = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    auto setIoError = reinterpret_cast<XIOErrorHandler (*)(XIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    if (setError && setIoError) {
        if (install) {
            g_previousXError = setError(&saveOnXError);
            g_previousXIoError = setIoError(&saveOnLostDisplay);
        } else {
            setError(g_previousXError);
            setIoError(g_previousXIoError);
        }
        g_xHandlersInstalled = install;
    }
    dlclose(xlib);  // only drops the reference taken above
}

}  // namespace

bool Window::displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

WindowModule::WindowModule(Engine& engine, const WindowOptions& options) : engine_(engine), options_(options) {}

void Window::chooseSoftwareRendererThreads() {
    // Mesa's software renderer reads this when the context is made; a value
    // the user set stays.
    if (std::getenv("LP_NUM_THREADS")) return;
    unsigned n = std::max(2u, std::thread::hardware_concurrency());
    setenv("LP_NUM_THREADS", std::to_string(n).c_str(), 0);
}

std::unique_ptr<WindowModule> WindowModule::open(Engine& engine, const WindowOptions& options, std::string& error) {
    Window::chooseSoftwareRendererThreads();
    const sdl::Api* s = sdl::load(error);
    if (!s) return nullptr;
    std::unique_ptr<WindowModule> m(new WindowModule(engine, options));
    if (s->SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL does not start: ") + s->SDL_GetError();
        return nullptr;
    }
    m->sdl_ = s;
    // Gamepads are welcome, not needed: without the subsystem the game still runs.
    if (s->SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::info(std::string("no gamepads: ") + s->SDL_GetError());
    s->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    s->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    s->SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    s->SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No depth buffer: the scene is drawn into the renderer's own buffer, and
    // llvmpipe copies that onto a window without one by its fast path.
    s->SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    m->window_ = s->SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m->window_) {
        error = std::string("no window: ") + s->SDL_GetError();
        return nullptr;
    }
    s->SDL_SetWindowMinimumSize(m->window_, 320, 180);
    m->context_ = s->SDL_GL_CreateContext(m->window_);
    if (!m->context_) {
        error = std::string("no OpenGL 3.3 context: ") + s->SDL_GetError();
        return nullptr;
    }
    g_sdlForGl = s;
    const char* missing = nullptr;
    if (!gl::load(glProc, &missing)) {
        error = std::string("OpenGL lacks ") + missing;
        return nullptr;
    }
    // Ask for vsync; where there is none, frames are paced by the clock.
    s->SDL_GL_SetSwapInterval(options.pace ? 1 : 0);
    m->renderer_ = std::make_unique<GlRenderer>();
    if (!m->renderer_->init(error)) return nullptr;
    m->painter_ = std::make_unique<UiPainter>();
    if (!m->painter_->init(UiPainter::defaultFontPath(), error)) return nullptr;
    Rendering::setBackend(m->renderer_.get());
    if (options.sound) {
        std::string why;
        m->audio_ = MixerAudio::open(why);
        if (m->audio_) Audio::setBackend(m->audio_.get());
        else Log::info("Playing without sound: " + why);
    }
    SDL_DisplayMode mode{};
    int display = s->SDL_GetWindowDisplayIndex(m->window_);
    if (display >= 0 && s->SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        m->period_ = 1.0 / mode.refresh_rate;
    s->SDL_StartTextInput();
    m->updateSize();
    m->lastTick_ = s->SDL_GetPerformanceCounter();
    setXHandlers(true);
    Log::info(std::string("Window open: ") + reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)));
    return m;
}

WindowModule::~WindowModule() {
    for (auto& w : writes_) w.wait();
    if (audio_) {
        Audio::setBackend(nullptr);
        audio_.reset();
    }
    if (renderer_) Rendering::setBackend(nullptr);
    SystemServices::of(engine_).setShell(nullptr);
    painter_.reset();
    renderer_.reset();
    for (auto& [id, c] : controllers_) sdl_->SDL_GameControllerClose(c);
    if (context_) sdl_->SDL_GL_DeleteContext(context_);
    if (window_) sdl_->SDL_DestroyWindow(window_);
    setXHandlers(false);
    if (sdl_) sdl_->SDL_Quit();
    Screen::setSize(1280, 720);
}

void WindowModule::updateSize() {
    sdl_->SDL_GetWindowSize(window_, &windowW_, &windowH_);
    sdl_->SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
    Screen::setSize(drawW_, drawH_);
    input_.setSurface(windowW_, windowH_, drawW_, drawH_);
}

void WindowModule::pollEvents() {
    SDL_Event e;
    while (sdl_->SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            engine_.requestQuit();
        } else if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: updateSize(); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!minimized_) {
                        minimized_ = true;
                        engine_.setApplicationPaused(true);
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (minimized_) {
                        minimized_ = false;
                        engine_.setApplicationPaused(false);
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: engine_.setApplicationFocus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: engine_.setApplicationFocus(false); break;
                default: break;
            }
        } else if (e.type == SDL_CONTROLLERDEVICEADDED) {
            controllerAdded(e.cdevice.which);
        } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            controllerRemoved(e.cdevice.which);
        } else {
            input_.feed(e);
        }
    }
}

void WindowModule::controllerAdded(int deviceIndex) {
    // SDL reports pads already plugged in at start the same way, so this is the one way in.
    SDL_GameController* c = sdl_->SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    SDL_JoystickID id = sdl_->SDL_JoystickInstanceID(sdl_->SDL_GameControllerGetJoystick(c));
    if (controllers_.contains(id)) {
        sdl_->SDL_GameControllerClose(c);
        return;
    }
    controllers_[id] = c;
    input_.padAdded(id);
}

void WindowModule::controllerRemoved(SDL_JoystickID id) {
    auto it = controllers_.find(id);
    if (it == controllers_.end()) return;
    sdl_->SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    input_.padRemoved(id);
}

void WindowModule::runFrame(double dt) {
    pollEvents();
    std::uint64_t now = sdl_->SDL_GetPerformanceCounter();
    double real = static_cast<double>(now - lastTick_) / static_cast<double>(sdl_->SDL_GetPerformanceFrequency());
    lastTick_ = now;
    if (minimized_ && options_.pace) {
        // Like a phone app in the background: no frames until it comes back.
        sdl_->SDL_Delay(50);
        return;
    }
    // A long stall (a dragged window, a debugger) must not become one huge step.
    double step = dt > 0 ? dt : std::min(real, 0.25);
    frameDt_ = static_cast<float>(step);
    engine_.frame(step);
    sdl_->SDL_GL_SwapWindow(window_);
    if (options_.pace) waitForDisplay();
}

void WindowModule::waitForDisplay() {
    // With vsync the swap has already waited and this costs nothing; without
    // it the clock holds the frame to the display's rate.
    double freq = static_cast<double>(sdl_->SDL_GetPerformanceFrequency());
    double now = static_cast<double>(sdl_->SDL_GetPerformanceCounter()) / freq;
    if (nextDeadline_ == 0 || now > nextDeadline_ + period_) nextDeadline_ = now;
    nextDeadline_ += period_;
    double wait = nextDeadline_ - now;
    if (wait > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void WindowModule::drawScene() { renderer_->renderCameras(); }

void WindowModule::drawUi() {
    renderer_->bindScreen();
    GlRenderer& r = *renderer_;
    UiPainter::TextureLookup lookup = [&r](const std::shared_ptr<Texture2D>& t) { return r.textureId(t); };
    painter_->paint(engine_, drawW_, drawH_, frameDt_, lookup);
    drawCalls_ = renderer_->drawCalls() + painter_->drawCalls();
}

void WindowModule::render() {
    renderer_->beginFrame(drawW_, drawH_);
    drawScene();
}

void WindowModule::endGui() { drawUi(); }

void WindowModule::endFrame(double) {
    if (audio_) audio_->refresh();
}

void WindowModule::quitting() {
    for (auto& w : writes_) w.wait();
}

void WindowModule::finishGpu() { gl::Finish(); }

std::shared_future<std::string> WindowModule::writeScreenshot(const std::string& path) {
    // The window's own buffer is gone once shown, so the shown frame is drawn
    // again off screen: nothing has moved since, so it is the same picture.
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer_->beginCapture(drawW_, drawH_)) {
        std::promise<std::string> failed;
        failed.set_value("no off-screen buffer for the screenshot");
        return failed.get_future().share();
    }
    drawScene();
    drawUi();
    renderer_->readScreen(rgba, w, h);
    renderer_->endCapture();
    // The worker owns the pixels and the name from here on.
    auto job = [path, rgba = std::move(rgba), w, h]() -> std::string {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i)
            for (int c = 0; c < 3; ++c) rgb[i * 3 + static_cast<std::size_t>(c)] = rgba[i * 4 + static_cast<std::size_t>(c)];
        std::vector<std::uint8_t> png = ImageFile::encodePng(rgb.data(), w, h, 3);
        if (png.empty()) return "cannot encode the screenshot";
        std::string error;
        return ImageFile::write(path, png, error) ? std::string() : error;
    };
    std::shared_future<std::string> f = std::async(std::launch::async, std::move(job)).share();
    std::erase_if(writes_, [](const std::shared_future<std::string>& w) {
        return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    writes_.push_back(f);
    return f;
}

namespace {

[[maybe_unused]] const bool registeredModule =
    registerModule(100, [](Engine& engine, const RunOptions& options) -> std::unique_ptr<EngineModule> {
        if (!options.window) return nullptr;
        std::string error;
        auto m = WindowModule::open(engine, *options.window, error);
        if (!m) {
            Log::error("Cannot open the window: " + error);
            return m;
        }
        // SDL is loaded once a process: the window has it by now.
        SystemServices::of(engine).setShell(std::make_unique<SdlShell>(*sdl::load(error)));
        return m;
    });

}  // namespace

}  // namespace tillmark
