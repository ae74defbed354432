#pragma once
// The 3D pass: every enabled camera on an active entity, by depth, clears as its clear flag
// says and draws the enabled mesh renderers on active entities whose layer its culling mask
// holds. Opaque meshes first, then the see-through ones (alpha below 1) from far to near with
// blending. Lighting: the first directional light (or a default sun), up to four spot or point
// lights per mesh, the scene's ambient light with a hint of sky above and ground below, and
// its fog. Colours are lit in linear space and written as sRGB by the shader. Opaque meshes
// are drawn from near to far so the depth test spares the hidden pixels their shading, and the
// sky after them where nothing covers it. Particles and lines come last: unlit camera-facing
// pieces in their own colours, blended from far to near, hidden by what is nearer but hiding
// nothing themselves.

#include "platform/math.h"
#include "platform/render/gl_program.h"
#include "platform/render/pixel_box.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class World;
class Camera;
struct SceneFrame;

class SceneRenderer {
  public:
    // The texture of a picture by its id; 0 when it has none. The texture's first row is the
    // picture's top row. Asked every frame for every mesh that shows a picture, so it should
    // keep what it made.
    using PictureTextures = std::function<GLuint(const std::string& pictureId)>;

    // Needs a current OpenGL 3.3 core context; `textures` may be empty (no textured meshes).
    explicit SceneRenderer(PictureTextures textures = {});
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the world's cameras into the current framebuffer of `width` x `height` pixels.
    // With no camera the screen is cleared to black. Afterwards depth test, culling, blending
    // and the scissor are off and the viewport is the whole screen. With `part`, the cameras
    // draw only the pixels within it (each with its own projection, so those pixels come out
    // as in a whole draw): the rest is to be hidden by the GUI drawn over it. Their meshes
    // count as drawn by them all the same.
    void draw(const World& world, int width, int height, const DrawnPart* part = nullptr);
    // The cameras drawn again over the whole screen, when what was to hide the rest of a
    // clipped draw is not drawn after all; the meshes' drawn marks stay as the draw set them.
    void redraw(const World& world, int width, int height);

    // Draws one pixel of the current framebuffer (then clears it to black) with every program
    // and state the world's meshes on show draw with, and the sky's and the particles' where
    // there are meshes, that this renderer has not drawn with yet: the driver compiles them
    // during a load rather than at their first use in play (a software rasteriser compiles
    // each state it meets). Whether the world has meshes on show.
    bool prepare(const World& world, int width, int height);

  private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
    };
    // One compiled variant of the mesh program and where its per-mesh uniforms live.
    struct MeshProgram {
        std::unique_ptr<GlProgram> program;
        GLint texture = -1, lightCount = -1, lightPos = -1, lightColor = -1, lightRange = -1,
              spotDir = -1, spotCos = -1;
    };
    struct SkyUniforms {
        GLint inverseViewProj, top, bottom, horizon, horizonAmount;
    };
    MeshProgram& meshProgram(unsigned variant);
    void prepareMesh(unsigned variant);
    void drawCameras(const World& world, int width, int height, const DrawnPart* part);
    void drawCamera(const Camera& camera, const SceneFrame& frame, int width, int height,
                    const DrawnPart* part);
    void drawSky(const glm::mat4& inverseViewProj, float farClip, const SceneFrame& frame);
    void drawEffects(const Camera& camera, const SceneFrame& frame, int width, int height);

    PictureTextures textures_;
    bool marking_ = true; // whether a draw marks the meshes it draws (a redraw does not)
    // By variant (a bit for each of its features); made on first use: most scenes need a few.
    std::array<MeshProgram, 16> meshPrograms_{};
    // The mesh variants (bit per variant), the sky and the particles drawn with so far.
    unsigned preparedVariants_ = 0;
    bool skyPrepared_ = false, effectsPrepared_ = false;
    GLuint blankTexture_ = 0; // a picture's stand-in while preparing
    GLuint frameBlock_ = 0;
    GLuint instanceVbo_ = 0; // this camera's meshes, batch after batch
    // Batches start at their first instance by the draw's base instance, so the meshes' vertex
    // arrays always point at the instance buffer's start: llvmpipe built new vertex-shader
    // variants when they were pointed at each batch in turn (40-80 ms each in the first
    // frames of play, with its shader cache cold). Without base instances they still are.
    bool baseInstance_ = false;
    GlProgram skyProgram_;
    GlProgram effectProgram_;
    GLint effectViewProj_ = -1;
    GLuint effectVao_ = 0, effectVbo_ = 0;
    SkyUniforms sky_{};
    // Every primitive at every detail level (geometry.h), by mesh then level.
    std::array<std::array<GpuMesh, 3>, 6> meshes_{};
    GLuint skyVao_ = 0;
};

} // namespace platform
