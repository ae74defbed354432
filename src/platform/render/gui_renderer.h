#pragma once
// Draws the screen GUI of a frame: pictures (painted once from their descriptions, then kept
// as textures), tinted and turned, and texts from a glyph atlas, in the frame's order.

#include "platform/gui/gui.h"
#include "platform/render/gl_program.h"
#include "platform/render/image.h"
#include "platform/render/pixel_box.h"

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace platform {

class ContentLibrary;

// Pictures being painted on worker threads, by id.
using Paintings = std::map<std::string, std::future<Image>, std::less<>>;
// Starts painting, each on a worker thread and through the installed cache, the pictures of
// `ids` that `content` describes and `paintings` lacks. Needs no GL context, so a start can
// paint the first screen's pictures while the window opens. `content` outlives the paintings.
void paintAhead(const ContentLibrary& content, const std::vector<std::string>& ids,
                Paintings& paintings);

class GuiRenderer {
  public:
    GuiRenderer(ContentLibrary& content, const FontLibrary& fonts);
    ~GuiRenderer();
    GuiRenderer(const GuiRenderer&) = delete;
    GuiRenderer& operator=(const GuiRenderer&) = delete;

    void draw(const std::vector<GuiElement>& elements, int width, int height);
    // The texture of a picture, painted on first use and kept (0 when it cannot be drawn).
    GLuint picture(const std::string& id);
    // Starts painting the pictures on worker threads; each is uploaded once it is painted, or
    // waited for when it is first drawn before that.
    void prepare(const std::vector<std::string>& ids);
    // Takes over paintings started before this renderer was made.
    void adopt(Paintings paintings);
    // Draws one pixel of the current framebuffer (then clears it to black) in every state the
    // GUI draws in, the first time only, so that the driver compiles them before play.
    void prepareStates(int width, int height);

    // Where `element` lets through what is drawn before it on a `width` x `height` screen,
    // when that is within a box: it hides everything outside the box (an opaque picture over
    // the whole screen, or a mask whose opaque border reaches every edge, such as a scope's
    // surround). Empty when it hides the whole screen; nullopt when it hides less than all
    // round a box, or its picture cannot be drawn.
    std::optional<PixelBox> seenThrough(const GuiElement& element, int width, int height);
    // Inside that box (or any box holding it), where the element hides the screen as well:
    // the sides of bands of rows (a round lens leaves its box's corners hidden).
    std::vector<PixelBox> hiddenWithin(const GuiElement& element, const PixelBox& box, int width,
                                       int height);
    // Whether one of `elements` hides everything outside `part.box` and in `part.hidden`.
    bool hideOutside(const std::vector<GuiElement>& elements, const DrawnPart& part, int width,
                     int height);

  private:
    // The box round some of a picture's texels, rows from the top.
    struct TexelBox {
        int width = 0, height = 0; // the picture's
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool none() const { return x1 <= x0 || y1 <= y0; }
    };
    // Round the texels whose red, green, blue, alpha bytes `differ` picks.
    template <class Differ> static TexelBox texelsWhere(const Image& image, Differ differ);
    // The pixels a picture drawn at `drawn` shows those texels at (linear filtering included),
    // within the screen.
    static PixelBox onScreen(const TexelBox& texels, const Rect& drawn, int width, int height);
    struct GlyphSlot {
        int page = -1;
        Vec4 uv{0};
        FontLibrary::Glyph metrics; // coverage dropped once uploaded
    };
    GLuint upload(const std::string& id, std::future<Image>& painting);
    void uploadPainted();
    const GlyphSlot& glyph(const std::string& font, int size, char32_t cp);
    void rasteriseNewGlyphs(const std::vector<GuiElement>& elements);
    void drawText(const GuiElement& e);
    // A picture drawn at `drawn` whose border colour is carried out to the screen's edges.
    void drawMask(const Rect& drawn, const Color& tint, GLuint texture);
    // The GUI program, its screen size, blending rule and vertex array, for a pass over a
    // `width` x `height` screen (blending itself is switched by the caller).
    void beginPass(int width, int height);
    void quad(const Rect& rect, const Color& tint, GLuint texture, int mode, float degrees = 0,
              Vec4 uv = {0, 0, 1, 1});

    ContentLibrary& content_;
    const FontLibrary& fonts_;
    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0;
    GLint uRect_, uRotation_, uScreen_, uUv_, uTint_, uMode_;
    int width_ = 0, height_ = 0;
    bool statesPrepared_ = false;
    bool drawnBefore_ = false; // a frame was drawn
    std::map<std::string, GLuint, std::less<>> pictures_;
    // The one colour all around a picture's edge, for the textures that have one.
    std::map<GLuint, Color> edgeColours_;
    std::set<GLuint> opaquePictures_;       // no pixel of theirs lets anything through
    std::map<GLuint, TexelBox> seeThrough_; // alpha below one
    // Row by row from the top, the columns from the first see-through texel to past the last.
    std::map<GLuint, std::vector<std::pair<int, int>>> seeThroughRows_;
    // For pictures with a one-colour border: the texels of another colour.
    std::map<GLuint, TexelBox> patterned_;
    Paintings painting_;
    // Glyph atlas pages (one channel), filled shelf by shelf.
    static constexpr int kPageSize = 1024;
    std::vector<GLuint> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::map<std::tuple<std::string, int, char32_t>, GlyphSlot> glyphs_;
};

} // namespace platform
