/*
 * Records pictures and labels into a command list held in the current engine's state. Areas form a
 * stack with one cursor each, and layoutLabel places a label at the top cursor and moves it down.
 * A row records its labels first and is laid out by endHorizontal, which rewrites their
 * rectangles. beginFrame clears it all, including areas or a row left open.
 */
#include "platform/ui/gui.hpp"

#include <algorithm>
#include <optional>

#include "platform/engine/engine.hpp"

namespace tillmark {

namespace {
constexpr float kLineSpacing = 1.25f;

struct State {
    std::vector<GuiCommand> commands;
    // areas and cursors are pushed and popped together, so both are empty at the same time.
    std::vector<GuiRect> areas;
    std::vector<float> cursors;  // next label's top in each open area
    std::optional<std::size_t> row;  // the open row's first command
};

State& state() { return Engine::current().state<State>(); }
}  // namespace

void Gui::drawTexture(GuiRect rect, std::shared_ptr<Texture2D> texture, Color tint) {
    state().commands.push_back({GuiCommand::Kind::Texture, rect, std::move(texture), tint, {}, {}});
}

void Gui::label(GuiRect rect, const std::string& text, const GuiStyle& style) {
    state().commands.push_back({GuiCommand::Kind::Label, rect, nullptr, style.textColor, text, style});
}

void Gui::beginArea(GuiRect rect) {
    state().areas.push_back(rect);
    state().cursors.push_back(rect.y);
}

void Gui::endArea() {
    if (state().areas.empty()) return;
    state().areas.pop_back();
    state().cursors.pop_back();
}

void Gui::layoutLabel(const std::string& text, const GuiStyle& style) {
    State& s = state();
    GuiRect area = s.areas.empty() ? GuiRect{0, 0, 0, 0} : s.areas.back();
    float top = s.cursors.empty() ? 0 : s.cursors.back();
    // Only newlines count, not wrapping: two lines at size 14 take 2 * 14 * 1.25 = 35 pixels, and
    // an empty text takes one line.
    float lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
    float height = lines * style.fontSize * kLineSpacing;
    label({area.x, top, area.width, height}, text, style);
    // A row moves the cursor when it closes.
    if (!s.cursors.empty() && !s.row) s.cursors.back() = top + height;
}

void Gui::beginHorizontal() {
    State& s = state();
    if (!s.row) s.row = s.commands.size();
}

void Gui::endHorizontal() {
    State& s = state();
    if (!s.row) return;
    std::size_t first = *s.row;
    // Reset before the empty check, so a row without commands is closed too.
    s.row.reset();
    std::size_t count = s.commands.size() - first;
    if (count == 0) return;
    // The commands still have the area's full width and left edge: three in 300 pixels become 100
    // wide, at offsets 0, 100 and 200.
    float width = s.commands[first].rect.width / static_cast<float>(count);
    float height = 0;
    for (std::size_t i = 0; i < count; ++i) {
        GuiRect& r = s.commands[first + i].rect;
        r.x += width * static_cast<float>(i);
        r.width = width;
        height = std::max(height, r.height);
    }
    if (!s.cursors.empty()) s.cursors.back() = s.commands[first].rect.y + height;
}

const std::vector<GuiCommand>& Gui::commands() { return state().commands; }

void Gui::beginFrame() {
    State& s = state();
    s.commands.clear();
    s.areas.clear();
    s.cursors.clear();
    s.row.reset();
}

}  // namespace tillmark
