#include "platform/render/gui_renderer.h"

#include "platform/asset_cache.h"
#include "platform/log.h"
#include "platform/render/painter.h"
#include "platform/scene/content.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

namespace platform {
namespace {
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 corner;      // 0..1 over the quad
uniform vec4 rect;                         // x, y, width, height in pixels, y down
uniform float rotation;                    // radians, counter-clockwise on screen
uniform vec2 screen;
uniform vec4 uv;
out vec2 texCoord;
void main() {
    vec2 half_size = rect.zw * 0.5;
    vec2 local = (corner - 0.5) * rect.zw;
    float c = cos(rotation), s = sin(rotation);
    vec2 p = rect.xy + half_size + vec2(local.x * c + local.y * s, -local.x * s + local.y * c);
    gl_Position = vec4(p.x / screen.x * 2.0 - 1.0, 1.0 - p.y / screen.y * 2.0, 0.0, 1.0);
    texCoord = mix(uv.xy, uv.zw, corner);
}
)";

constexpr const char* kFragment = R"(#version 330 core
in vec2 texCoord;
uniform sampler2D picture;
uniform vec4 tint;
uniform int mode;                          // 0 picture, 1 glyph coverage, 2 flat colour
out vec4 colour;
void main() {
    if (mode == 0)
        colour = texture(picture, texCoord) * tint;
    else if (mode == 1)
        colour = vec4(tint.rgb, tint.a * texture(picture, texCoord).r);
    else
        colour = tint;
}
)";

// The colour of every pixel on the picture's outer edge, when they all have the same one.
std::optional<Color> uniformEdge(const Image& image) {
    if (image.width <= 0 || image.height <= 0)
        return std::nullopt;
    const auto pixel = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                               static_cast<std::size_t>(x)) *
                              4;
        return std::array<std::uint8_t, 4>{image.rgba[i], image.rgba[i + 1], image.rgba[i + 2],
                                           image.rgba[i + 3]};
    };
    const auto first = pixel(0, 0);
    for (int x = 0; x < image.width; ++x)
        if (pixel(x, 0) != first || pixel(x, image.height - 1) != first)
            return std::nullopt;
    for (int y = 0; y < image.height; ++y)
        if (pixel(0, y) != first || pixel(image.width - 1, y) != first)
            return std::nullopt;
    const auto unit = [](std::uint8_t v) { return static_cast<float>(v) / 255.0f; };
    return Color{unit(first[0]), unit(first[1]), unit(first[2]), unit(first[3])};
}

// The tint an element is drawn in: a button that cannot be pressed reads as dimmed.
Color drawnTint(const GuiElement& e) {
    const Color& t = e.color;
    return e.interactive ? t : Color{t.r * 0.55f, t.g * 0.55f, t.b * 0.55f, t.a * 0.8f};
}

// Whether a quad's edge at `at` (pixels) on a screen `extent` pixels across passes so near a
// pixel's centre that the quad beside it, meeting it there, might leave that pixel to neither.
bool edgeNearCentre(float at, float extent) {
    if (at <= 0 || at >= extent)
        return false;
    return std::abs(at - std::floor(at) - 0.5f) < 1.0f / 64;
}

// Row by row, the columns from a picture's first see-through texel to past its last (the
// picture's width and 0 in a row with none).
std::vector<std::pair<int, int>> seeThroughRows(const Image& image) {
    std::vector<std::pair<int, int>> rows(static_cast<std::size_t>(std::max(image.height, 0)),
                                          {image.width, 0});
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                 static_cast<std::size_t>(x)) *
                    4 +
                3;
            if (image.rgba[i] == 255)
                continue;
            auto& [first, pastLast] = rows[static_cast<std::size_t>(y)];
            first = std::min(first, x);
            pastLast = std::max(pastLast, x + 1);
        }
    return rows;
}

// A glyph page's sampling: linear, clamped.
void setGlyphPageFilters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

Color clamped(Color c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}
} // namespace

GuiRenderer::GuiRenderer(ContentLibrary& content, const FontLibrary& fonts)
    : content_(content), fonts_(fonts), program_(kVertex, kFragment) {
    uRect_ = program_.uniform("rect");
    uRotation_ = program_.uniform("rotation");
    uScreen_ = program_.uniform("screen");
    uUv_ = program_.uniform("uv");
    uTint_ = program_.uniform("tint");
    uMode_ = program_.uniform("mode");
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
}

GuiRenderer::~GuiRenderer() {
    for (auto& [id, texture] : pictures_)
        glDeleteTextures(1, &texture);
    if (!pages_.empty())
        glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

GLuint GuiRenderer::picture(const std::string& id) {
    if (const auto it = pictures_.find(id); it != pictures_.end())
        return it->second;
    if (const auto it = painting_.find(id); it != painting_.end()) {
        const GLuint texture = upload(id, it->second);
        painting_.erase(it);
        return texture;
    }
    std::promise<Image> now;
    std::future<Image> painted = now.get_future();
    try {
        now.set_value(paintPictureCached(content_.asset("picture", id), id));
    } catch (...) {
        now.set_exception(std::current_exception());
    }
    return upload(id, painted);
}

void paintAhead(const ContentLibrary& content, const std::vector<std::string>& ids,
                Paintings& paintings) {
    for (const std::string& id : ids) {
        if (paintings.contains(id) || !content.hasAsset("picture", id))
            continue;
        const Value& description = content.asset("picture", id);
        try {
            paintings.emplace(id, std::async(std::launch::async, [&description, id] {
                                  return paintPictureCached(description, id);
                              }));
        } catch (const std::system_error&) {
            return; // no thread to be had: the rest are painted when first drawn
        }
    }
}

void GuiRenderer::prepare(const std::vector<std::string>& ids) {
    std::vector<std::string> unpainted;
    for (const std::string& id : ids)
        if (!pictures_.contains(id))
            unpainted.push_back(id);
    paintAhead(content_, unpainted, painting_);
}

void GuiRenderer::adopt(Paintings paintings) {
    for (auto& [id, painting] : paintings)
        if (!pictures_.contains(id))
            painting_.try_emplace(id, std::move(painting));
}

void GuiRenderer::uploadPainted() {
    for (auto it = painting_.begin(); it != painting_.end();) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        upload(it->first, it->second);
        it = painting_.erase(it);
    }
}

GLuint GuiRenderer::upload(const std::string& id, std::future<Image>& painting) {
    GLuint texture = 0;
    try {
        const Image image = painting.get();
        texture = uploadPicture(image);
        // One pass over the pixels for what lets anything through, row by row and all round.
        std::vector<std::pair<int, int>> rows = seeThroughRows(image);
        TexelBox through{image.width, image.height, image.width, image.height, 0, 0};
        for (int y = 0; y < image.height; ++y)
            if (const auto [first, pastLast] = rows[static_cast<std::size_t>(y)];
                first < pastLast) {
                through = {image.width,
                           image.height,
                           std::min(through.x0, first),
                           std::min(through.y0, y),
                           std::max(through.x1, pastLast),
                           y + 1};
            }
        if (through.none())
            opaquePictures_.insert(texture);
        seeThrough_.emplace(texture, through);
        seeThroughRows_.emplace(texture, std::move(rows));
        if (const std::optional<Color> edge = uniformEdge(image)) {
            edgeColours_.emplace(texture, *edge);
            const std::array<std::uint8_t, 4> border{image.rgba[0], image.rgba[1], image.rgba[2],
                                                     image.rgba[3]};
            // Drawn flat only where that comes out exactly as sampled: every channel of the
            // border nothing or full.
            if (std::all_of(border.begin(), border.end(),
                            [](std::uint8_t v) { return v == 0 || v == 255; }))
                patterned_.emplace(texture, texelsWhere(image, [&](const std::uint8_t* p) {
                                       return !std::equal(border.begin(), border.end(), p);
                                   }));
        }
    } catch (const std::exception& e) {
        log::error("picture \"" + id + "\" cannot be drawn: " + e.what());
        texture = 0; // drawn as nothing from now on, reported once
    }
    pictures_.emplace(id, texture);
    return texture;
}

const GuiRenderer::GlyphSlot& GuiRenderer::glyph(const std::string& font, int size, char32_t cp) {
    const auto key = std::make_tuple(font, size, cp);
    if (const auto it = glyphs_.find(key); it != glyphs_.end())
        return it->second;
    GlyphSlot slot;
    slot.metrics = fonts_.renderGlyph(font, size, cp);
    FontLibrary::Glyph& g = slot.metrics;
    if (g.width > 0 && g.height > 0 && g.width < kPageSize && g.height < kPageSize) {
        if (shelfX_ + g.width + 1 > kPageSize) { // next shelf
            shelfX_ = 0;
            shelfY_ += shelfHeight_ + 1;
            shelfHeight_ = 0;
        }
        if (pages_.empty() || shelfY_ + g.height + 1 > kPageSize) { // next page
            GLuint page = 0;
            glGenTextures(1, &page);
            glBindTexture(GL_TEXTURE_2D, page);
            const std::vector<std::uint8_t> blank(static_cast<std::size_t>(kPageSize * kPageSize),
                                                  0);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                         blank.data());
            setGlyphPageFilters();
            pages_.push_back(page);
            shelfX_ = shelfY_ = shelfHeight_ = 0;
        }
        glBindTexture(GL_TEXTURE_2D, pages_.back());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, g.width, g.height, GL_RED,
                        GL_UNSIGNED_BYTE, g.coverage.data());
        const float k = 1.0f / kPageSize;
        slot.page = static_cast<int>(pages_.size()) - 1;
        slot.uv = {static_cast<float>(shelfX_) * k, static_cast<float>(shelfY_) * k,
                   static_cast<float>(shelfX_ + g.width) * k,
                   static_cast<float>(shelfY_ + g.height) * k};
        shelfX_ += g.width + 1;
        shelfHeight_ = std::max(shelfHeight_, g.height);
    }
    g.coverage.clear();
    g.coverage.shrink_to_fit();
    return glyphs_.emplace(key, std::move(slot)).first->second;
}

void GuiRenderer::quad(const Rect& rect, const Color& tint, GLuint texture, int mode, float degrees,
                       Vec4 uv) {
    const Color c = clamped(tint);
    glUniform4f(uRect_, rect.x, rect.y, rect.width, rect.height);
    glUniform1f(uRotation_, glm::radians(degrees));
    glUniform4f(uUv_, uv.x, uv.y, uv.z, uv.w);
    glUniform4f(uTint_, c.r, c.g, c.b, c.a);
    glUniform1i(uMode_, mode);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GuiRenderer::drawMask(const Rect& drawn, const Color& tint, GLuint texture) {
    const Vec2 screen{static_cast<float>(width_), static_cast<float>(height_)};
    const auto edge = edgeColours_.find(texture);
    if (edge == edgeColours_.end()) {
        quad({0, 0, screen.x, screen.y}, tint, texture, 0, 0, maskTextureSpan(drawn, screen));
        return;
    }
    // The border is one colour: the picture itself where it is drawn, and around it flat
    // quads, with no texture to sample (a scope's black surround is most of a wide screen).
    const Color c = clamped(tint);
    const Color& b = edge->second;
    const Color border{b.r * c.r, b.g * c.g, b.b * c.b, b.a * c.a};
    const bool opaque = border.a >= 1.0f;
    // Where the picture itself shows nothing but its border colour it is drawn flat too, for
    // the borders whose flat colour is exactly what sampling gives (see upload).
    const auto patterned = patterned_.find(texture);
    Rect inside = drawn;
    if (patterned != patterned_.end()) {
        // The picture's quad as ever, cut to the pixels where it shows its pattern: those
        // come out as before, and the flat quads meet it at whole pixels.
        const PixelBox shown = onScreen(patterned->second, drawn, width_, height_);
        if (!shown.empty()) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(shown.x0, shown.y0, shown.x1 - shown.x0, shown.y1 - shown.y0);
            quad(drawn, tint, texture, 0);
            glDisable(GL_SCISSOR_TEST);
        }
        inside = {static_cast<float>(shown.x0), screen.y - static_cast<float>(shown.y1),
                  static_cast<float>(shown.x1 - shown.x0), static_cast<float>(shown.y1 - shown.y0)};
    } else {
        quad(drawn, tint, texture, 0);
    }
    if (opaque)
        glDisable(GL_BLEND);
    const float left = inside.x, right = inside.x + inside.width;
    const float top = inside.y, bottom = inside.y + inside.height;
    const Rect bands[] = {{0, 0, screen.x, top},
                          {0, bottom, screen.x, screen.y - bottom},
                          {0, top, left, inside.height},
                          {right, top, screen.x - right, inside.height}};
    for (const Rect& r : bands)
        if (r.width > 0 && r.height > 0)
            quad(r, border, 0, 2);
    if (opaque)
        glEnable(GL_BLEND);
}

// The glyphs the frame's texts are new in, rasterised and written into their atlas page
// before anything is drawn: a page written after a draw that samples it makes the software
// rasteriser finish the frame so far first, a stall for every new glyph of a menu's load
// frame. Taken in the order drawText takes them, so each lands where it would have.
void GuiRenderer::rasteriseNewGlyphs(const std::vector<GuiElement>& elements) {
    for (const GuiElement& e : elements) {
        if (e.text.empty())
            continue;
        const int size = e.fontSize > 0 ? e.fontSize : FontLibrary::kDefaultSize;
        for (const char32_t cp : FontLibrary::decodeUtf8(e.text))
            if (cp != U'\n')
                glyph(e.font, size, cp);
    }
}

void GuiRenderer::drawText(const GuiElement& e) {
    const int size = e.fontSize > 0 ? e.fontSize : FontLibrary::kDefaultSize;
    const float lineHeight = FontLibrary::lineHeight(size);
    const std::u32string text = FontLibrary::decodeUtf8(e.text);
    std::vector<std::u32string> lines(1);
    for (const char32_t cp : text) {
        if (cp == U'\n')
            lines.emplace_back();
        else
            lines.back().push_back(cp);
    }
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    float top = e.rect.y;
    if (e.verticalAlignment == 1)
        top += (e.rect.height - blockHeight) * 0.5f;
    else if (e.verticalAlignment == 2)
        top += e.rect.height - blockHeight;
    const float ascender = fonts_.ascender(e.font, size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float width = 0;
        for (const char32_t cp : lines[i])
            width += glyph(e.font, size, cp).metrics.advance;
        float pen = e.rect.x;
        if (e.alignment == 1)
            pen += (e.rect.width - width) * 0.5f;
        else if (e.alignment == 2)
            pen += e.rect.width - width;
        const float baseline = std::round(top + ascender + lineHeight * static_cast<float>(i));
        for (const char32_t cp : lines[i]) {
            const GlyphSlot& g = glyph(e.font, size, cp);
            if (g.page >= 0) {
                const Rect r{std::round(pen) + static_cast<float>(g.metrics.left),
                             baseline - static_cast<float>(g.metrics.top),
                             static_cast<float>(g.metrics.width),
                             static_cast<float>(g.metrics.height)};
                quad(r, e.color, pages_[static_cast<std::size_t>(g.page)], 1, 0, g.uv);
            }
            pen += g.metrics.advance;
        }
    }
}

void GuiRenderer::prepareStates(int width, int height) {
    if (statesPrepared_)
        return;
    statesPrepared_ = true;
    // A picture and no texture (a mask's flat border), each blended and not, and a glyph page.
    const GLuint picture = uploadPicture(Image(3, 3)); // sides not powers of two, as most are
    GLuint page = 0;
    glGenTextures(1, &page);
    glBindTexture(GL_TEXTURE_2D, page);
    const std::uint8_t blank = 0; // a page's sides are powers of two, as here
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &blank);
    setGlyphPageFilters();
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    beginPass(width, height);
    const Rect pixel{0, static_cast<float>(height) - 1, 1, 1};
    for (const bool blend : {true, false}) {
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        quad(pixel, {1, 1, 1, 0.5f}, picture, 0);
        if (blend) // text always blends
            quad(pixel, {1, 1, 1, 0.5f}, page, 1);
        quad(pixel, {1, 1, 1, 0.5f}, 0, 2);
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &picture);
    glDeleteTextures(1, &page);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(0);
}

template <class Differ>
GuiRenderer::TexelBox GuiRenderer::texelsWhere(const Image& image, Differ differ) {
    TexelBox t{image.width, image.height, image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                 static_cast<std::size_t>(x)) *
                4;
            if (!differ(&image.rgba[i]))
                continue;
            t.x0 = std::min(t.x0, x);
            t.y0 = std::min(t.y0, y);
            t.x1 = std::max(t.x1, x + 1);
            t.y1 = std::max(t.y1, y + 1);
        }
    return t;
}

PixelBox GuiRenderer::onScreen(const TexelBox& t, const Rect& d, int width, int height) {
    if (t.none())
        return {};
    // Linear filtering reads the texels on either side of a pixel's centre: a texel's margin
    // round the box, and a pixel's round that.
    const float sx = d.width / static_cast<float>(t.width);
    const float sy = d.height / static_cast<float>(t.height);
    const float left = d.x + static_cast<float>(t.x0 - 1) * sx;
    const float right = d.x + static_cast<float>(t.x1 + 1) * sx;
    const float top = d.y + static_cast<float>(t.y0 - 1) * sy;
    const float bottom = d.y + static_cast<float>(t.y1 + 1) * sy;
    const auto down = [](float v) { return static_cast<int>(std::floor(v)) - 1; };
    const auto up = [](float v) { return static_cast<int>(std::ceil(v)) + 1; };
    // GL counts rows from the bottom.
    const PixelBox box{down(left), height - up(bottom), up(right), height - down(top)};
    return box.intersect({0, 0, width, height});
}

std::optional<PixelBox> GuiRenderer::seenThrough(const GuiElement& e, int width, int height) {
    if (e.picture.empty() || e.rotation != 0 || clamped(drawnTint(e)).a < 1)
        return std::nullopt;
    const GLuint texture = picture(e.picture);
    const auto texels = seeThrough_.find(texture);
    const Rect& d = e.drawn;
    if (!texture || texels == seeThrough_.end() || d.width <= 0 || d.height <= 0)
        return std::nullopt;
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    if (e.fit == PictureFit::Mask) {
        // Drawn as drawMask does with a border of one opaque colour: flat quads from the
        // picture's sides to the screen's edges, meeting the picture's own quad.
        const auto edge = edgeColours_.find(texture);
        if (edge == edgeColours_.end() || edge->second.a < 1)
            return std::nullopt;
        for (const float x : {d.x, d.x + d.width})
            if (edgeNearCentre(x, w))
                return std::nullopt;
        for (const float y : {d.y, d.y + d.height})
            if (edgeNearCentre(y, h))
                return std::nullopt;
    } else if (d.x > 0 || d.y > 0 || d.x + d.width < w || d.y + d.height < h) {
        return std::nullopt;
    }
    return onScreen(texels->second, d, width, height);
}

std::vector<PixelBox> GuiRenderer::hiddenWithin(const GuiElement& e, const PixelBox& box, int width,
                                                int height) {
    std::vector<PixelBox> hidden;
    const std::optional<PixelBox> seen = seenThrough(e, width, height);
    const auto rows = seeThroughRows_.find(picture(e.picture));
    if (!seen || seen->empty() || !box.contains(*seen) || rows == seeThroughRows_.end())
        return hidden;
    const std::vector<std::pair<int, int>>& spans = rows->second;
    const auto texelRows = static_cast<int>(spans.size());
    const int texelColumns = seeThrough_.at(rows->first).width;
    const Rect& d = e.drawn;
    const float perRow = static_cast<float>(texelRows) / d.height;
    const float columnWidth = d.width / static_cast<float>(texelColumns);
    // Bands of rows, each as wide as the see-through texels its pixels' filtering may read
    // (a texel's margin and a pixel's, as in onScreen); beside that, hidden.
    constexpr int kBands = 24;
    for (int k = 0; k < kBands; ++k) {
        const int y0 = box.y0 + (box.y1 - box.y0) * k / kBands;
        const int y1 = box.y0 + (box.y1 - box.y0) * (k + 1) / kBands;
        if (y1 <= y0)
            continue;
        const float top = static_cast<float>(height - y1) - d.y; // from the picture's top
        const float bottom = static_cast<float>(height - y0) - d.y;
        const int first = std::max(0, static_cast<int>(std::floor(top * perRow)) - 1);
        const int pastLast = std::min(texelRows, static_cast<int>(std::ceil(bottom * perRow)) + 1);
        int from = texelColumns, to = 0;
        for (int t = first; t < pastLast; ++t) {
            from = std::min(from, spans[static_cast<std::size_t>(t)].first);
            to = std::max(to, spans[static_cast<std::size_t>(t)].second);
        }
        int left = box.x1, right = box.x1; // nothing shows in the band
        if (from < to) {
            left =
                static_cast<int>(std::floor(d.x + static_cast<float>(from - 1) * columnWidth)) - 1;
            right = static_cast<int>(std::ceil(d.x + static_cast<float>(to + 1) * columnWidth)) + 1;
            left = std::clamp(left, box.x0, box.x1);
            right = std::clamp(right, left, box.x1);
        }
        if (left > box.x0)
            hidden.push_back({box.x0, y0, left, y1});
        if (right < box.x1)
            hidden.push_back({right, y0, box.x1, y1});
    }
    return hidden;
}

bool GuiRenderer::hideOutside(const std::vector<GuiElement>& elements, const DrawnPart& part,
                              int width, int height) {
    for (const GuiElement& e : elements) {
        const std::optional<PixelBox> through = seenThrough(e, width, height);
        if (!through || !part.box.contains(*through))
            continue;
        if (through->empty() || part.hidden.empty())
            return true;
        const std::vector<PixelBox> hides = hiddenWithin(e, part.box, width, height);
        if (std::all_of(part.hidden.begin(), part.hidden.end(), [&](const PixelBox& b) {
                return std::any_of(hides.begin(), hides.end(),
                                   [&](const PixelBox& h) { return h.contains(b); });
            }))
            return true;
    }
    return false;
}

void GuiRenderer::beginPass(int width, int height) {
    width_ = width;
    height_ = height;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(program_.uniform("picture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
}

void GuiRenderer::draw(const std::vector<GuiElement>& elements, int width, int height) {
    uploadPainted();
    rasteriseNewGlyphs(elements);
    beginPass(width, height);
    glEnable(GL_BLEND);
    for (const GuiElement& e : elements) {
        if (!e.picture.empty()) {
            if (const GLuint texture = picture(e.picture)) {
                const Color tint = drawnTint(e);
                if (e.fit == PictureFit::Mask) {
                    drawMask(e.drawn, tint, texture);
                } else if (tint.a >= 1 && opaquePictures_.count(texture) && drawnBefore_) {
                    // Nothing shows through: no blending, so the rasteriser neither reads what
                    // lies below nor keeps it (a backdrop over the cleared screen). Not in the
                    // first frame: blended, it looks the same, and the driver has one shader
                    // state fewer to build before the player sees anything.
                    glDisable(GL_BLEND);
                    quad(e.drawn, tint, texture, 0, e.rotation);
                    glEnable(GL_BLEND);
                } else {
                    quad(e.drawn, tint, texture, 0, e.rotation);
                }
            }
        }
        if (!e.text.empty())
            drawText(e);
    }
    glBindVertexArray(0);
    drawnBefore_ = true;
}

} // namespace platform
