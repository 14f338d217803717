/*
 * Draws the UI through ImGui in two phases. init bakes the fonts, packs the menu's pictures into
 * the same atlas and starts the OpenGL backend; paint then runs once a frame, walking the engine's
 * objects, adding the immediate commands and submitting the result. The painting methods share
 * list_, textures_ and height_, which paint sets up, so they work only while it runs. Canvas
 * rectangles have y running up and ImGui has it running down, hence the repeated height_ - y.
 */
#include "platform/ui/ui_painter.hpp"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/ui/canvas.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/pictures.hpp"
#include "platform/ui/text_layout.hpp"

namespace tillmark {

namespace {

// Must stay in ascending order, because fontFor takes the first size that is large enough, and
// must not outgrow kSizes, which sizes the arrays that init fills.
constexpr float kBakedSizes[] = {20, 36, 56, 80, 120};
constexpr float kLineSpacing = 1.2f;

// Clamping comes first so that a component outside 0..1 cannot spill into its neighbour's byte.
// The added 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
unsigned rgba(Color c) {
    auto b = [](float v) { return static_cast<unsigned>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

ImVec2 lerp(ImVec2 a, ImVec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

ImTextureID textureOf(unsigned id) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)); }

// Rounded buttons are drawn as raised keys standing on a lip this tall.
float lipHeight(const ScreenRect& r) { return std::max(2.0f, (r.max.y - r.min.y) * 0.07f); }

bool isRaisedKey(const GameObject& o) {
    const Image* img = o.getComponent<Image>();
    return img && img->cornerRadius > 0 && o.getComponent<Button>();
}

Color buttonTint(const Button& b, Color c) {
    if (!b.interactable) {
        // Cannot be pressed now: greyed out.
        float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        // Three quarters of the way to the luminance, then darkened. Pure red has a grey of 0.3,
        // so its red becomes (0.25 + 0.225) * 0.7 = 0.3325 and its green and blue 0.1575.
        auto mix = [grey](float v) { return (v * 0.25f + grey * 0.75f) * 0.7f; };
        return {mix(c.r), mix(c.g), mix(c.b), c.a};
    }
    // Tested before hovered, so a held button under the mouse darkens instead of lighting up.
    if (b.pressed) return {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
    // A quarter of the way to white, which cannot overshoot: 0.6 becomes 0.7 and 1 stays 1.
    if (b.hovered) return {c.r + (1 - c.r) * 0.25f, c.g + (1 - c.g) * 0.25f, c.b + (1 - c.b) * 0.25f, c.a};
    return c;
}

}  // namespace

std::string UiPainter::defaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

// "DejaVuSans.ttf" becomes "DejaVuSans-Bold.ttf". A path without ".ttf" gives an empty string,
// which init takes to mean there is no bold face.
std::string UiPainter::boldFontPath(const std::string& regular) {
    std::size_t dot = regular.rfind(".ttf");
    return dot == std::string::npos ? std::string() : regular.substr(0, dot) + "-Bold.ttf";
}

// Undoes only what init got done: there may be no context, or a context whose backend did not
// start. The backend goes first because it keeps its data in the context.
UiPainter::~UiPainter() {
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    if (backend_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
}

bool UiPainter::init(const std::string& fontPath, std::string& error) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the UI is saved between runs
    io.LogFilename = nullptr;
    ImFontConfig cfg;
    cfg.OversampleV = 1;
    const std::string bold = boldFontPath(fontPath);
    // Both files are looked for beforehand because ImGui can assert on a font file it cannot open.
    bool haveBold = !bold.empty() && std::filesystem::exists(bold);
    if (std::filesystem::exists(fontPath)) {
        for (float size : kBakedSizes) {
            // Small text is sharper sampled twice across; big glyphs are wide
            // enough as they are, and would double the atlas (and its copy on
            // the GPU) for nothing.
            cfg.OversampleH = size < 50 ? 2 : 1;
            ImFont* f = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), size, &cfg, io.Fonts->GetGlyphRangesDefault());
            // Stopping here keeps the sizes loaded so far, with no gap in the arrays.
            if (!f) break;
            ImFont* b = haveBold ? io.Fonts->AddFontFromFileTTF(bold.c_str(), size, &cfg, io.Fonts->GetGlyphRangesDefault())
                                 : nullptr;
            fonts_[0][fontCount_] = f;
            // Filling both rows at every size lets fontFor index either face without a null check.
            fonts_[1][fontCount_] = b ? b : f;
            fontSizes_[fontCount_++] = size;
        }
    }
    // Guarantees at least one font, which fontFor relies on when it falls back to index fontCount_
    // - 1.
    if (fontCount_ == 0) {
        fonts_[0][0] = fonts_[1][0] = io.Fonts->AddFontDefault();
        fontSizes_[0] = 13;
        fontCount_ = 1;
    }
    // Comes after the fonts so that one build lays out glyphs and pictures together, and before
    // the first paint, which uploads the atlas.
    packPictures();
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the UI's OpenGL backend did not start";
        return false;
    }
    backend_ = true;
    return true;
}

// Every texture change is another draw call, and a software renderer pays
// dearly for each: the menu's pictures go into the font atlas, so that a
// screen of keys, labels and icons is drawn in one.
void UiPainter::packPictures() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    for (const std::string& name : MenuPictures::names()) {
        std::string error;
        std::shared_ptr<Texture2D> t = Textures::named(name, error);
        // The half-size copy is mipmap level 1. A picture without that level is left out, and
        // sourceOf then draws it from its own texture.
        if (!t || t->mipmapCount() < 2) continue;
        Packed p{};
        for (int level = 0; level < 2; ++level) {
            p.size[level] = t->width(level);
            p.rect[level] = atlas.AddCustomRectRegular(t->width(level), t->height(level));
        }
        // Keyed by address, without ownership: a later lookup matches the same Texture2D object,
        // not its name.
        packed_[t.get()] = p;
    }
    if (packed_.empty()) return;
    // The reserved rectangles have no position until the atlas is built, so copying texels and
    // working out coordinates must wait until after this.
    atlas.Build();
    placePackedPictures();
}

void UiPainter::placePackedPictures() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Asks for four bytes a pixel because the pictures need colour, not just coverage. The pointer
    // leads into the atlas's own buffer, so writing through it changes what is uploaded.
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    for (const std::string& name : MenuPictures::names()) {
        std::string error;
        std::shared_ptr<Texture2D> t = Textures::named(name, error);
        auto it = t ? packed_.find(t.get()) : packed_.end();
        if (it == packed_.end()) continue;
        Packed& p = it->second;
        for (int level = 0; level < 2; ++level) {
            const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(p.rect[level]);
            std::vector<Color32> src = t->getPixels32(level);
            int w = t->width(level), h = t->height(level);
            // Texture rows run bottom-up, the atlas's top-down.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // For a picture 128 rows high, atlas row 0 takes source row 127, its top.
                    const Color32& c = src[static_cast<std::size_t>((h - 1 - y) * w + x)];
                    unsigned char* d = pixels + (static_cast<std::size_t>(r->Y + y) * width + r->X + x) * 4;
                    d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a;
                }
            ImVec2 a, b;
            atlas.CalcCustomRectUV(r, &a, &b);
            // `a` is the top-left corner and `b` the bottom-right. Giving v0 the lower edge b.y
            // makes v grow upwards, as it does for an unpacked texture. The texture stays null
            // here, since the atlas has no TexID before its upload; sourceOf fills it in.
            p.source[level] = {nullptr, a.x, b.y, b.x, a.y};
        }
    }
}

UiPainter::Source UiPainter::sourceOf(const std::shared_ptr<Texture2D>& texture, float drawnPixels) const {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (!texture) {
        // A plain colour samples the atlas's white pixel, a single point, so the tint comes out
        // unchanged and the shape shares a texture with the text.
        ImVec2 w = atlas.TexUvWhitePixel;
        return {atlas.TexID, w.x, w.y, w.x, w.y};
    }
    if (auto it = packed_.find(texture.get()); it != packed_.end()) {
        // The half-size copy once the picture is drawn no larger than it.
        const Packed& p = it->second;
        // For a 128-pixel picture the half is 64 and the limit 76.8, so one drawn 70 wide uses the
        // half and one drawn 80 wide the full size.
        Source s = p.source[drawnPixels <= static_cast<float>(p.size[1]) * 1.2f ? 1 : 0];
        s.texture = atlas.TexID;
        return s;
    }
    // textures_ is null outside paint, so this path works only during a frame.
    return {textureOf((*textures_)(texture)), 0, 0, 1, 1};
}

ImFont* UiPainter::fontFor(float pixels, bool bold) const {
    // The smallest baked size that is not much smaller than asked for keeps text sharp.
    const int face = bold ? 1 : 0;
    // Asked for 39 pixels the limit is 35.1, so the 36 face serves, slightly enlarged; asked for
    // 50 it is 45, which leads to 56. Beyond the largest face, that face is stretched.
    for (int i = 0; i < fontCount_; ++i)
        if (fontSizes_[i] >= pixels * 0.9f) return fonts_[face][i];
    return fonts_[face][fontCount_ - 1];
}

void UiPainter::paint(const Engine& engine, int width, int height, float dt, const TextureLookup& textures) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui expects time to move forward, so a dt of zero or less is replaced by a sixtieth of a
    // second.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    // The first call creates the backend's OpenGL objects and uploads the atlas, so it has to come
    // before the pixels are dropped below.
    ImGui_ImplOpenGL3_NewFrame();
    // Once the atlas is on the GPU its pixels in memory serve nothing.
    if (io.Fonts->TexPixelsRGBA32 && io.Fonts->TexID) io.Fonts->ClearTexData();
    ImGui::NewFrame();
    list_ = ImGui::GetBackgroundDrawList();
    textures_ = &textures;
    height_ = static_cast<float>(height);
    // What is added later lies on top, so the immediate commands cover the canvas.
    for (GameObject* root : engine.roots()) paintObject(*root);
    paintCommands();
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    drawCalls_ = 0;
    // The lists are complete only after Render. Each entry in a command buffer is one draw, so
    // their sum is the frame's draw calls.
    for (int i = 0; i < data->CmdListsCount; ++i) drawCalls_ += data->CmdLists[i]->CmdBuffer.Size;
    ImGui_ImplOpenGL3_RenderDrawData(data);
    list_ = nullptr;
    textures_ = nullptr;
}

void UiPainter::paintObject(GameObject& o) {
    // Returning here also skips the children, so an inactive or dying object hides its whole
    // subtree.
    if (!o.activeInHierarchy() || o.pendingDestroy()) return;
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<Image*>(c.get())) paintImage(o);
        else if (dynamic_cast<Text*>(c.get())) paintText(o);
        else if (dynamic_cast<Slider*>(c.get())) paintSlider(o);
        else if (dynamic_cast<InputField*>(c.get())) paintInputField(o);
    }
    // Children come after the object's own components, so a label lies over its key and a later
    // sibling over an earlier one.
    for (GameObject* child : o.children()) paintObject(*child);
}

void UiPainter::paintImage(GameObject& o) {
    const Image& img = *o.getComponent<Image>();
    Color tint = img.color;
    const Button* b = o.getComponent<Button>();
    if (b) tint = buttonTint(*b, tint);
    // The rounded path works from an upright rectangle and draws it whole. A turned or partly
    // filled image goes on to the code below, which has square corners.
    if (img.cornerRadius > 0 && img.fillAmount >= 1 && o.transform().localEulerAngles().z == 0) {
        paintRounded(o, img, tint, b);
        return;
    }
    // Must follow the rounded branch, where an image with a transparent fill can still have an
    // outline to draw.
    if (tint.a <= 0 || img.fillAmount <= 0) return;
    auto corners = Canvas::worldCorners(o);  // bottom-left, top-left, top-right, bottom-right
    ImVec2 bl{corners[0].x, height_ - corners[0].y}, tl{corners[1].x, height_ - corners[1].y};
    ImVec2 tr{corners[2].x, height_ - corners[2].y}, br{corners[3].x, height_ - corners[3].y};
    // The length of the top edge, not its horizontal extent, so a turned picture still reports its
    // drawn width.
    const Source src = sourceOf(img.texture, std::hypot(tr.x - tl.x, tr.y - tl.y));
    ImTextureID tex = src.texture;
    unsigned col = rgba(tint);
    float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (img.fillMethod == "radial" && f < 1) {
        // Clockwise from the top: a fan from the centre along the edge.
        ImVec2 centre = lerp(bl, tr, 0.5f);
        // A full turn takes 64 triangles and a quarter turn 16.
        int steps = std::max(2, static_cast<int>(std::ceil(64 * f)));
        // Primitives written by hand use whatever texture is current, so it has to be pushed first
        // and popped after the fan.
        list_->PushTextureID(tex);
        list_->PrimReserve(steps * 3, steps * 3);
        auto edge = [&](float k, ImVec2& pos, ImVec2& uv) {
            float a = k * 2 * kPi;  // 0 at the top, growing clockwise
            float sx = std::sin(a), sy = std::cos(a);
            // Dividing by the larger component pushes the point from the circle out to the square.
            // At k = 0.125 both are about 0.707, so u and v are both 1: the top-right corner.
            float m = std::max(std::fabs(sx), std::fabs(sy));
            float u = 0.5f + 0.5f * sx / m, v = 0.5f + 0.5f * sy / m;
            ImVec2 bottom = lerp(bl, br, u), top = lerp(tl, tr, u);
            pos = lerp(bottom, top, v);
            uv = ImVec2(src.uvX(u), src.uvY(v));
        };
        ImVec2 cuv(src.uvX(0.5f), src.uvY(0.5f));
        for (int i = 0; i < steps; ++i) {
            ImVec2 p0, p1, u0, u1;
            edge(f * static_cast<float>(i) / static_cast<float>(steps), p0, u0);
            edge(f * static_cast<float>(i + 1) / static_cast<float>(steps), p1, u1);
            list_->PrimWriteVtx(centre, cuv, col);
            list_->PrimWriteVtx(p0, u0, col);
            list_->PrimWriteVtx(p1, u1, col);
            // _VtxCurrentIdx has already moved past the three vertices just written, so minus 3
            // leads back to the first. The writes must add up to exactly what PrimReserve set
            // aside.
            for (int k = 0; k < 3; ++k) list_->PrimWriteIdx(static_cast<ImDrawIdx>(list_->_VtxCurrentIdx - 3 + k));
        }
        list_->PopTextureID();
        return;
    }
    float u1 = 1, v1 = 1;
    // The edge and its texture coordinate move together, so the picture is cut, not squeezed: f =
    // 0.25 shows its bottom quarter. Any other fill method that gets here fills from the left.
    if (f < 1 && img.fillMethod == "vertical") {
        tl = lerp(bl, tl, f);
        tr = lerp(br, tr, f);
        v1 = f;
    } else if (f < 1) {
        br = lerp(bl, br, f);
        tr = lerp(tl, tr, f);
        u1 = f;
    }
    // Pictures are v up, ImGui's corners top-down.
    list_->AddImageQuad(tex, tl, tr, br, bl, ImVec2(src.uvX(0), src.uvY(v1)), ImVec2(src.uvX(u1), src.uvY(v1)),
                        ImVec2(src.uvX(u1), src.uvY(0)), ImVec2(src.uvX(0), src.uvY(0)), col);
}

void UiPainter::paintRounded(GameObject& o, const Image& img, Color tint, const Button* button) {
    ScreenRect r = Canvas::screenRect(o);
    float k = Canvas::scale();
    ImVec2 a{r.min.x, height_ - r.max.y}, c{r.max.x, height_ - r.min.y};
    // Capped at half the height: a radius of 30 on a key 40 high becomes 20, giving fully round
    // ends.
    float radius = std::min(img.cornerRadius * k, (c.y - a.y) * 0.5f);
    if (button && tint.a > 0) {
        // A raised key: a darker lip under the face, which sinks onto it when pressed.
        float lip = lipHeight(r);
        // The face moves down by the lip's height, so a key's lowest edge is at c.y + lip whether
        // it is pressed or not.
        if (button->pressed && button->interactable) {
            a.y += lip;
            c.y += lip;
        } else {
            // Only its lower edge shows below the face.
            list_->AddRectFilled({a.x, std::max(a.y, c.y - radius - lip)}, {c.x, c.y + lip},
                                 rgba({tint.r * 0.55f, tint.g * 0.55f, tint.b * 0.55f, tint.a}), radius,
                                 ImDrawFlags_RoundCornersBottom);
        }
    }
    if (tint.a > 0) {
        if (img.texture) {
            const Source src = sourceOf(img.texture, c.x - a.x);
            list_->AddImageRounded(src.texture, a, c, ImVec2(src.uvX(0), src.uvY(1)), ImVec2(src.uvX(1), src.uvY(0)),
                                   rgba(tint), radius);
        } else {
            list_->AddRectFilled(a, c, rgba(tint), radius);
        }
    }
    // `a` and `c` carry the pressed offset, so the outline sinks with the face.
    if (img.outlineWidth > 0 && img.outlineColor.a > 0)
        list_->AddRect(a, c, rgba(img.outlineColor), radius, 0, img.outlineWidth * k);
}

void UiPainter::drawText(const std::string& text, float size, float x, float y, float width, float height,
                         const std::string& alignment, bool wrap, unsigned colour, bool bold) {
    if (text.empty() || size <= 0) return;
    ImFont* font = fontFor(size, bold);
    auto measure = [&](std::string_view s) {
        // Both ends are passed because a string_view need not end in a zero. The huge width sets
        // no limit, as layoutText does the wrapping.
        return font->CalcTextSizeA(size, 1e9f, 0, s.data(), s.data() + s.size()).x;
    };
    std::vector<TextLine> lines = layoutText(text, wrap ? width : 0, measure);
    float lineHeight = size * kLineSpacing;
    float total = lineHeight * static_cast<float>(lines.size());
    float top = y;
    // Two lines at size 20 take 48 pixels, so in a box 100 high they start 26 down. Text taller
    // than the box sticks out equally at both ends.
    if (alignment.find("middle") != std::string::npos) top = y + (height - total) * 0.5f;
    else if (alignment.find("lower") != std::string::npos) top = y + height - total;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& l = lines[i];
        // Whole pixels keep the glyphs from blurring.
        ImVec2 pos{std::floor(x + alignedX(alignment, width, l.width)), std::floor(top + lineHeight * static_cast<float>(i))};
        list_->AddText(font, size, pos, colour, l.text.data(), l.text.data() + l.text.size());
    }
}

void UiPainter::paintText(GameObject& o) {
    const Text& t = *o.getComponent<Text>();
    ScreenRect r = Canvas::screenRect(o);
    float size = t.fontSize * Canvas::scale();
    float x = r.min.x, y = height_ - r.max.y, w = r.max.x - r.min.x, h = r.max.y - r.min.y;
    // The label of a pressed key goes down with it.
    if (const GameObject* p = o.parent(); p && isRaisedKey(*p)) {
        const Button& b = *p->getComponent<Button>();
        // Uses the key's own rectangle, as paintRounded does, so label and face sink by the same
        // amount.
        if (b.pressed && b.interactable) y += lipHeight(Canvas::screenRect(*p));
    }
    if (t.shadowColor.a > 0) {
        // At least one pixel, and 3 for text of size 50. The shadow is drawn first to lie beneath,
        // with the same size and width so that its lines break in the same places.
        float d = std::max(1.0f, size * 0.06f);
        drawText(t.text, size, x + d, y + d, w, h, t.alignment, true, rgba(t.shadowColor), t.bold);
    }
    drawText(t.text, size, x, y, w, h, t.alignment, true, rgba(t.color), t.bold);
}

void UiPainter::paintSlider(GameObject& o) {
    const Slider& s = *o.getComponent<Slider>();
    ScreenRect r = Canvas::screenRect(o);
    float x0 = r.min.x, x1 = r.max.x, h = r.max.y - r.min.y;
    float cy = height_ - (r.min.y + r.max.y) * 0.5f;
    float track = std::max(2.0f, h * 0.3f);
    // On a track from 100 to 500, a normalized value of 0.25 puts the knob at 200.
    float at = x0 + (x1 - x0) * s.normalizedValue();
    list_->AddRectFilled({x0, cy - track * 0.5f}, {x1, cy + track * 0.5f}, IM_COL32(40, 40, 40, 200), track * 0.5f);
    list_->AddRectFilled({x0, cy - track * 0.5f}, {at, cy + track * 0.5f}, rgba(s.fillColor), track * 0.5f);
    unsigned knob = s.interactable ? IM_COL32(250, 250, 250, 255) : IM_COL32(160, 160, 160, 255);
    list_->AddCircleFilled({at, cy}, h * 0.45f, knob, 24);
    list_->AddCircle({at, cy}, h * 0.45f, IM_COL32(30, 30, 30, 200), 24, 2);
}

void UiPainter::paintInputField(GameObject& o) {
    const InputField& f = *o.getComponent<InputField>();
    ScreenRect r = Canvas::screenRect(o);
    ImVec2 a{r.min.x, height_ - r.max.y}, b{r.max.x, height_ - r.min.y};
    // Everything follows the height: a field 50 high gets 10 of padding and text of size 30.
    float h = b.y - a.y, pad = h * 0.2f, size = h * 0.6f;
    list_->AddRectFilled(a, b, IM_COL32(245, 245, 245, 255), 4);
    list_->AddRect(a, b, f.isFocused() ? IM_COL32(240, 170, 30, 255) : IM_COL32(90, 90, 90, 255), 4, 0, 2);
    bool empty = f.text.empty();
    const std::string& shown = empty ? f.placeholder : f.text;
    drawText(shown, size, a.x + pad, a.y, b.x - a.x - 2 * pad, h, "middle left", false,
             empty ? IM_COL32(140, 140, 140, 255) : IM_COL32(20, 20, 20, 255));
    // The caret shows for the first half of each second of ImGui's clock, which advances by the
    // DeltaTime set in paint.
    if (f.isFocused() && std::fmod(ImGui::GetTime(), 1.0) < 0.5) {
        ImFont* font = fontFor(size, false);
        // Measured with the font and size that drawText uses. A placeholder counts as no width, so
        // the caret of an empty field stands at its start.
        float w = empty ? 0 : font->CalcTextSizeA(size, 1e9f, 0, f.text.c_str()).x;
        float x = a.x + pad + w + 1;
        list_->AddLine({x, a.y + pad}, {x, b.y - pad}, IM_COL32(20, 20, 20, 255), 2);
    }
}

void UiPainter::paintCommands() {
    for (const GuiCommand& c : Gui::commands()) {
        if (c.kind == GuiCommand::Kind::Texture) {
            // Immediate rectangles already count y from the top, so they need no height_ flip.
            const Source src = sourceOf(c.texture, c.rect.width);
            list_->AddImage(src.texture, {c.rect.x, c.rect.y}, {c.rect.x + c.rect.width, c.rect.y + c.rect.height},
                            ImVec2(src.uvX(0), src.uvY(1)), ImVec2(src.uvX(1), src.uvY(0)), rgba(c.color));
        } else {
            drawText(c.text, c.style.fontSize, c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.style.alignment,
                     c.style.wordWrap, rgba(c.color));
        }
    }
}

}  // namespace tillmark
