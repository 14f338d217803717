#pragma once
// What the game asks of the system around it: opening a web or store address
// and putting text on the clipboard. Every run records the requests, so tests
// and the console can read them; a windowed run also hands them on to the
// desktop.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/engine.hpp"

namespace tillmark {

// The desktop's side of the requests; the window installs one for its run.
class SystemShell {
public:
    virtual ~SystemShell() = default;
    virtual void openUrl(const std::string& url) = 0;
    virtual void setClipboardText(const std::string& text) = 0;
};

// The run's links and clipboard, state of the run's engine.
class SystemServices {
public:
    static SystemServices& of(Engine& engine) { return engine.state<SystemServices>(); }

    // Records the address; only an http or https one goes on to the browser.
    void openLink(const std::string& url);
    const std::string& lastLink() const { return lastLink_; }  // "" before the first
    int linksOpened() const { return linksOpened_; }

    void setClipboard(const std::string& text);
    const std::string& clipboard() const { return clipboard_; }

    void setShell(std::unique_ptr<SystemShell> shell) { shell_ = std::move(shell); }

private:
    std::unique_ptr<SystemShell> shell_;
    std::string lastLink_;
    int linksOpened_ = 0;
    std::string clipboard_;
};

// "http://host..." or "https://host...", the scheme in any case, with no space
// or control character anywhere.
bool isWebAddress(std::string_view url);

}  // namespace tillmark
