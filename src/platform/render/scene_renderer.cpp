#include "platform/render/scene_renderer.h"

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/visibility.h"
#include "platform/scene/world.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr int kMaxLocalLights = 4;

// The mesh program's variants, one bit each (see kMeshFragment).
enum VariantBit : unsigned { kTextured = 1, kLights = 2, kSeeThrough = 4, kFlatFaces = 8 };

// Per-camera constants, shared by every variant of the mesh program (std140).
const char* const kFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 uViewProj;
    vec4 uCameraPos;
    vec4 uSunDir;
    vec4 uSunColor;
    vec4 uSkyAmbient;
    vec4 uGroundAmbient;
    vec4 uFogColor; // w: fog density
};
)";

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per mesh drawn: meshes alike go out in one instanced draw.
layout(location = 3) in mat4 iModel;
layout(location = 7) in mat3 iNormalMatrix;
layout(location = 10) in vec4 iColor;
out vec3 vWorld;
#ifndef FLAT_FACES
out vec3 vNormal;
#endif
out vec2 vUv;
flat out vec4 vColor;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vUv = aUv;
    vColor = iColor;
#ifdef FLAT_FACES
    // Every corner of a face shares its normal, so the face's sun and ambient light are the
    // same at each pixel: worked out once here, carried flat into the colour.
    vec3 n = normalize(iNormalMatrix * aNormal);
    vec3 light = mix(uGroundAmbient.rgb, uSkyAmbient.rgb, n.y * 0.5 + 0.5);
    light += uSunColor.rgb * max(dot(n, -uSunDir.xyz), 0.0);
    vColor.rgb *= light;
#else
    vNormal = iNormalMatrix * aNormal;
#endif
    gl_Position = uViewProj * world;
}
)";

// Lit in linear space; every colour uniform arrives linear already, pictures are decoded here.
// Compiled in variants: TEXTURED (a picture), LIGHTS (spot or point lights reach the mesh),
// SEE_THROUGH (blended), FLAT_FACES (a box, plane or quad without lights of its own: lit per
// face by the vertex shader). A variant leaves out what its meshes do not need: at 1080p
// without a GPU every instruction is paid two million times a frame.
// The shader writes sRGB itself, from three square roots (within 0.4 of a level of the exact
// curve): a software rasteriser encoding on write (GL_FRAMEBUFFER_SRGB) costs a seventh of the
// frame more.
const char* const kMeshFragment = R"(
in vec3 vWorld;
#ifndef FLAT_FACES
in vec3 vNormal;
#endif
in vec2 vUv;
flat in vec4 vColor;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
#ifdef LIGHTS
uniform int uLightCount;
uniform vec3 uLightPos[4];
uniform vec3 uLightColor[4];
uniform float uLightRange[4];
uniform vec3 uSpotDir[4];
uniform vec2 uSpotCos[4];
#endif
out vec4 fragColor;

vec3 toLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 toSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 r2 = sqrt(c), r4 = sqrt(r2), r8 = sqrt(r4);
    vec3 curve = 0.585122381 * r2 + 0.783140355 * r4 - 0.368262736 * r8;
    return mix(c * 12.92, curve, step(vec3(0.0031308), c));
}

void main() {
    vec4 albedo = vColor;
#ifdef TEXTURED
    vec4 t = texture(uTexture, vUv);
    albedo *= vec4(toLinear(t.rgb), t.a);
#endif
    // Opaque meshes cut a picture's see-through parts out; the others blend them.
#ifdef SEE_THROUGH
    if (albedo.a < 1.0 / 255.0)
        discard;
#elif defined(TEXTURED)
    if (albedo.a < 0.5)
        discard;
#endif
#ifdef FLAT_FACES
    vec3 c = albedo.rgb; // lit already
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing)
        n = -n;
    // Soft ambient: the sky's tint from above, the ground's from below.
    vec3 light = mix(uGroundAmbient.rgb, uSkyAmbient.rgb, n.y * 0.5 + 0.5);
    light += uSunColor.rgb * max(dot(n, -uSunDir.xyz), 0.0);
#ifdef LIGHTS
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight = uLightPos[i] - vWorld;
        float d = length(toLight);
        vec3 l = toLight / max(d, 1e-4);
        float x = clamp(d / uLightRange[i], 0.0, 1.0);
        float fade = (1.0 - x * x) * (1.0 - x * x);
        float cone = smoothstep(uSpotCos[i].x, uSpotCos[i].y, dot(-l, uSpotDir[i]));
        light += uLightColor[i] * fade * cone * max(dot(n, l), 0.0);
    }
#endif
    vec3 c = albedo.rgb * light;
#endif
    // Exponential squared fog by distance from the camera.
    float fd = uFogColor.w * distance(vWorld, uCameraPos.xyz);
    c = mix(uFogColor.rgb, c, exp(-fd * fd));
    c = toSrgb(c);
#ifdef SEE_THROUGH
    fragColor = vec4(c, albedo.a);
#else
    fragColor = vec4(c, 1.0);
#endif
}
)";

// A triangle over the whole viewport; the sky colour follows each pixel's view direction.
// The direction from the near plane to the far one changes linearly across the screen, so the
// corners work it out and each pixel only normalises what it is handed.
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vec4 a = uInverseViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInverseViewProj * vec4(p, 1.0, 1.0);
    vDir = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0); // on the far plane: drawn only where nothing nearer is
}
)";

const char* const kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uHorizon;
uniform float uHorizonAmount;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDir);
    float t = clamp(dir.y / 0.6, 0.0, 1.0);
    t = 1.0 - (1.0 - t) * (1.0 - t);
    vec3 c = mix(uBottom, uTop, t);
    // With fog, the far ground fades into the sky at the horizon.
    c = mix(c, uHorizon, uHorizonAmount * (1.0 - smoothstep(0.0, 0.3, dir.y)));
    // A little dither against banding in the gentle gradient.
    float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    fragColor = vec4(c + (noise - 0.5) / 255.0, 1.0);
}
)";

// Particles and lines: unlit, in the colour they are given.
const char* const kEffectVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kEffectFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = clamp(vColor, 0.0, 1.0);
}
)";

struct EffectVertex {
    Vec3 position;
    Vec4 color;
};

float toLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
Vec3 toLinear(const Color& c) {
    return {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
}
Vec3 srgb(const Color& c) {
    return glm::clamp(Vec3(c.r, c.g, c.b), Vec3(0), Vec3(1));
}

// The sun when a scene has no directional light: high, from behind the left shoulder.
const Vec3 kDefaultSunDirection = fromEuler({50, -30, 0}) * kWorldForward;
constexpr Color kDefaultSunColor{1.0f, 0.96f, 0.88f, 1};

const SceneLighting& defaultLighting() {
    static const SceneLighting lighting;
    return lighting;
}

struct LocalLight {
    Vec3 position{0};
    Vec3 direction{0, 0, 1};
    Vec3 color{0}; // linear, times intensity
    float range = 1;
    Vec2 spotCos{-2, -1}; // cone edge and full strength; a point light is never outside it
};

struct MeshItem {
    const MeshRenderer* renderer = nullptr;
    glm::mat4 model{1};
    glm::mat3 normalMatrix{1};
    bool mirrored = false; // negative scale turns the winding round
    Vec4 color{1};         // linear rgb, alpha
    Vec3 centre{0};
    float radius = 1;
    int layer = 0;
    GLuint texture = 0;
    std::array<int, kMaxLocalLights> lights{};
    int lightCount = 0;
};

} // namespace

struct SceneFrame {
    Vec3 sunDirection{0, -1, 0};
    Vec3 sunColor{1};
    Vec3 skyAmbient{0.3f};
    Vec3 groundAmbient{0.2f};
    float fogDensity = 0;
    Vec3 fogColor{0};
    Vec3 skyTop{0}, skyBottom{0}, skyHorizon{0}; // sRGB
    bool fog = false;
    std::vector<LocalLight> lights;
    std::vector<MeshItem> items;
    particles::EffectSources effects; // gathered once for every camera
};

namespace {

template <class T> std::vector<const T*> liveComponents(const World& world) {
    std::vector<const T*> out;
    for (const T* c : world.each<T>())
        if (c->enabled())
            out.push_back(c);
    return out;
}

void gatherLights(const World& world, SceneFrame& frame) {
    bool haveSun = false;
    for (const Light* light : liveComponents<Light>(world)) {
        const Entity& e = light->entity();
        const Vec3 color = toLinear(light->color) * std::max(light->intensity, 0.0f);
        if (light->type == LightType::Directional) {
            if (!haveSun) {
                haveSun = true;
                frame.sunDirection = glm::normalize(e.forward());
                frame.sunColor = color;
            }
            continue;
        }
        if (light->range <= 0)
            continue;
        LocalLight local;
        local.position = e.position();
        local.direction = glm::normalize(e.forward());
        local.color = color;
        local.range = light->range;
        if (light->type == LightType::Spot) {
            const float half = glm::radians(std::clamp(light->spotAngle, 0.1f, 179.0f) * 0.5f);
            local.spotCos = {std::cos(half), std::cos(half * 0.75f)};
        }
        frame.lights.push_back(local);
    }
    if (!haveSun) {
        frame.sunDirection = kDefaultSunDirection;
        frame.sunColor = toLinear(kDefaultSunColor);
    }
}

void gatherEnvironment(const World& world, SceneFrame& frame) {
    const SceneLighting* found = SceneLighting::find(world);
    const SceneLighting& s = found ? *found : defaultLighting();
    frame.skyAmbient = toLinear(s.ambient);
    // The ground throws back a warmer, dimmer light than the sky gives.
    frame.groundAmbient = frame.skyAmbient * Vec3(0.62f, 0.56f, 0.48f);
    frame.fog = s.fog;
    frame.fogDensity = s.fog ? std::max(s.fogDensity, 0.0f) : 0.0f;
    frame.fogColor = toLinear(s.fogColor);
    frame.skyTop = srgb(s.skyTop);
    frame.skyBottom = srgb(s.skyBottom);
    frame.skyHorizon = srgb(s.fogColor);
}

// The (at most four) local lights that reach a mesh most strongly.
void chooseLights(const SceneFrame& frame, MeshItem& item) {
    std::vector<std::pair<float, int>> reach;
    for (std::size_t i = 0; i < frame.lights.size(); ++i) {
        const LocalLight& l = frame.lights[i];
        const float gap = std::max(glm::distance(l.position, item.centre) - item.radius, 0.0f);
        if (gap >= l.range)
            continue;
        const float strength = (1 - gap / l.range) * (l.color.r + l.color.g + l.color.b);
        reach.emplace_back(-strength, static_cast<int>(i));
    }
    std::sort(reach.begin(), reach.end());
    item.lightCount = std::min(static_cast<int>(reach.size()), kMaxLocalLights);
    for (int k = 0; k < item.lightCount; ++k)
        item.lights[k] = reach[k].second;
}

void gatherMeshes(const World& world, const SceneRenderer::PictureTextures& textures,
                  SceneFrame& frame) {
    for (const MeshRenderer* r : liveComponents<MeshRenderer>(world)) {
        const Entity& e = r->entity();
        MeshItem item;
        item.renderer = r;
        item.model = e.localToWorld();
        const glm::mat3 linear(item.model);
        const float det = glm::determinant(linear);
        if (std::abs(det) > 1e-12f) {
            item.normalMatrix = glm::transpose(glm::inverse(linear));
        } else {
            // Scaled flat along an axis: what is left faces along that axis.
            const Vec3 s = e.lossyScale();
            const auto inverse = [](float v) {
                return (v < 0 ? -1.0f : 1.0f) / std::max(std::abs(v), 1e-6f);
            };
            item.normalMatrix =
                glm::mat3_cast(e.rotation()) *
                glm::mat3(glm::scale(glm::mat4(1), {inverse(s.x), inverse(s.y), inverse(s.z)}));
        }
        item.mirrored = det < 0;
        const Color c = r->drawnColor();
        item.color = Vec4(toLinear(c), c.a);
        item.centre = Vec3(item.model[3]);
        const Vec3 scale = glm::abs(e.lossyScale());
        item.radius = primitiveRadius(r->mesh) * std::max({scale.x, scale.y, scale.z});
        item.layer = e.layer();
        if (!r->picture.empty() && textures)
            item.texture = textures(r->picture.id);
        chooseLights(frame, item);
        frame.items.push_back(item);
    }
}

} // namespace

namespace {

struct FrameBlock { // the Frame uniform block, std140
    glm::mat4 viewProj{1};
    Vec4 cameraPos{0}, sunDir{0}, sunColor{0}, skyAmbient{0}, groundAmbient{0}, fogColor{0};
};
constexpr GLuint kFrameBinding = 0;

struct Instance { // attributes 3 to 10 of the mesh program
    glm::mat4 model{1};
    glm::mat3 normalMatrix{1};
    Vec4 color{1};
};
constexpr GLuint kFirstInstanceAttribute = 3;

// Points the instance attributes at the instances from `first` on in the bound array buffer.
void pointInstances(std::size_t first) {
    const std::size_t base = first * sizeof(Instance);
    GLuint index = kFirstInstanceAttribute;
    const auto attribute = [&](GLint size, std::size_t offset) {
        glVertexAttribPointer(index++, size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offset));
    };
    for (std::size_t c = 0; c < 4; ++c)
        attribute(4, offsetof(Instance, model) + c * sizeof(Vec4));
    for (std::size_t c = 0; c < 3; ++c)
        attribute(3, offsetof(Instance, normalMatrix) + c * sizeof(Vec3));
    attribute(4, offsetof(Instance, color));
}

struct MeshVariant {
    bool textured, lights, seeThrough, flatFaces;
};

std::string meshSource(const MeshVariant& v, const char* body) {
    std::string source = "#version 330 core\n";
    if (v.textured)
        source += "#define TEXTURED\n";
    if (v.lights)
        source += "#define LIGHTS\n";
    if (v.seeThrough)
        source += "#define SEE_THROUGH\n";
    if (v.flatFaces)
        source += "#define FLAT_FACES\n";
    return source + kFrameBlock + body;
}

// The program variant `item` draws with, shown with a picture or not, reached by local lights
// or not: a box, plane or quad without lights of its own is lit per face.
unsigned variantOf(const MeshItem& item, bool textured, bool lit) {
    const PrimitiveMesh mesh = item.renderer->mesh;
    unsigned variant = item.color.a < 1 ? kSeeThrough : 0u;
    if (textured)
        variant |= kTextured;
    if (lit)
        variant |= kLights;
    else if (mesh == PrimitiveMesh::Box || mesh == PrimitiveMesh::Plane ||
             mesh == PrimitiveMesh::Quad)
        variant |= kFlatFaces;
    return variant;
}

} // namespace

SceneRenderer::MeshProgram& SceneRenderer::meshProgram(unsigned variant) {
    MeshProgram& m = meshPrograms_[variant];
    if (m.program)
        return m;
    // Blending stays in sRGB space, as it always was.
    const MeshVariant v{(variant & kTextured) != 0, (variant & kLights) != 0,
                        (variant & kSeeThrough) != 0, (variant & kFlatFaces) != 0};
    const std::string vertex = meshSource(v, kMeshVertex);
    const std::string fragment = meshSource(v, kMeshFragment);
    m.program = std::make_unique<GlProgram>(vertex.c_str(), fragment.c_str());
    const GlProgram& p = *m.program;
    p.bindBlock("Frame", kFrameBinding);
    m.texture = p.uniform("uTexture");
    m.lightCount = p.uniform("uLightCount");
    m.lightPos = p.uniform("uLightPos");
    m.lightColor = p.uniform("uLightColor");
    m.lightRange = p.uniform("uLightRange");
    m.spotDir = p.uniform("uSpotDir");
    m.spotCos = p.uniform("uSpotCos");
    if (m.texture >= 0) {
        p.use();
        glUniform1i(m.texture, 0);
    }
    return m;
}

SceneRenderer::SceneRenderer(PictureTextures textures)
    : textures_(std::move(textures)), skyProgram_(kSkyVertex, kSkyFragment),
      effectProgram_(kEffectVertex, kEffectFragment) {
    glGenBuffers(1, &frameBlock_);
    const GlProgram& s = skyProgram_;
    sky_ = {s.uniform("uInverseViewProj"), s.uniform("uTop"), s.uniform("uBottom"),
            s.uniform("uHorizon"), s.uniform("uHorizonAmount")};

    baseInstance_ = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
    glGenBuffers(1, &instanceVbo_);
    static_assert(std::tuple_size_v<decltype(meshes_)::value_type> == kDetailLevels);
    for (std::size_t i = 0; i < meshes_.size(); ++i) {
        for (std::size_t level = 0; level < meshes_[i].size(); ++level) {
            const MeshData data =
                buildPrimitive(static_cast<PrimitiveMesh>(i), static_cast<int>(level));
            GpuMesh& g = meshes_[i][level];
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                         data.vertices.data(), GL_STATIC_DRAW);
            const auto attribute = [](GLuint index, GLint size, std::size_t offset) {
                glEnableVertexAttribArray(index);
                glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                      reinterpret_cast<const void*>(offset));
            };
            attribute(0, 3, offsetof(MeshVertex, position));
            attribute(1, 3, offsetof(MeshVertex, normal));
            attribute(2, 2, offsetof(MeshVertex, uv));
            g.count = static_cast<GLsizei>(data.vertices.size());
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            for (GLuint a = kFirstInstanceAttribute; a < kFirstInstanceAttribute + 8; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
            pointInstances(0);
        }
    }
    glGenVertexArrays(1, &skyVao_);

    effectViewProj_ = effectProgram_.uniform("uViewProj");
    glGenVertexArrays(1, &effectVao_);
    glGenBuffers(1, &effectVbo_);
    glBindVertexArray(effectVao_);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          reinterpret_cast<const void*>(offsetof(EffectVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          reinterpret_cast<const void*>(offsetof(EffectVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

SceneRenderer::~SceneRenderer() {
    for (auto& levels : meshes_)
        for (GpuMesh& g : levels) {
            glDeleteBuffers(1, &g.vbo);
            glDeleteVertexArrays(1, &g.vao);
        }
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteTextures(1, &blankTexture_);
    glDeleteBuffers(1, &frameBlock_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &effectVbo_);
    glDeleteVertexArrays(1, &effectVao_);
}

void SceneRenderer::draw(const World& world, int width, int height, const DrawnPart* part) {
    ++MeshRenderer::drawPasses;
    drawCameras(world, width, height, part);
}

void SceneRenderer::redraw(const World& world, int width, int height) {
    marking_ = false;
    drawCameras(world, width, height, nullptr);
    marking_ = true;
}

void SceneRenderer::drawCameras(const World& world, int width, int height, const DrawnPart* part) {
    SceneFrame frame;
    gatherEnvironment(world, frame);
    gatherLights(world, frame);
    gatherMeshes(world, textures_, frame);
    frame.effects = particles::effectSources(world);

    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const std::vector<Camera*> cameras = Camera::all(world);
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const Camera* camera : cameras)
        drawCamera(*camera, frame, width, height, part);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CCW);
    glViewport(0, 0, width, height);
    glBindVertexArray(0);
    glUseProgram(0);
}

bool SceneRenderer::prepare(const World& world, int width, int height) {
    // The variants the meshes on show now will draw with, as drawCamera picks them (textures
    // are not looked up: a picture still being painted would be waited for).
    SceneFrame frame;
    gatherLights(world, frame);
    gatherMeshes(world, {}, frame);
    // Which lights reach a mesh changes as either moves (the first frame of play may already
    // differ from the load), so each mesh's variant is prepared lit and unlit where the
    // scene has local lights.
    unsigned wanted = 0;
    for (const MeshItem& item : frame.items) {
        const bool textured = !item.renderer->picture.empty();
        wanted |= 1u << variantOf(item, textured, false);
        if (!frame.lights.empty())
            wanted |= 1u << variantOf(item, textured, true);
    }
    std::vector<unsigned> variants;
    for (unsigned v = 0; v < meshPrograms_.size(); ++v)
        if ((wanted & ~preparedVariants_) & (1u << v))
            variants.push_back(v);
    const bool sky = !skyPrepared_ && !frame.items.empty();
    const bool effects = !effectsPrepared_ && !frame.items.empty();
    if (variants.empty() && !sky && !effects)
        return !frame.items.empty();

    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Clip space is the world here: a quad at z = 0 four units wide covers the pixel.
    FrameBlock block;
    glBindBuffer(GL_UNIFORM_BUFFER, frameBlock_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frameBlock_);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    const Instance cover{glm::scale(glm::mat4(1), Vec3(4)), glm::mat3(1), Vec4(1, 1, 1, 0.5f)};
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof cover, &cover, GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const unsigned v : variants)
        prepareMesh(v);
    glBindTexture(GL_TEXTURE_2D, 0);

    if (sky) {
        skyPrepared_ = true;
        drawSky(glm::mat4(1), 0, SceneFrame{});
    }
    if (effects) {
        effectsPrepared_ = true;
        const EffectVertex cover3[] = {{{-1, -1, 0}, Vec4(1, 1, 1, 0.5f)},
                                       {{3, -1, 0}, Vec4(1, 1, 1, 0.5f)},
                                       {{-1, 3, 0}, Vec4(1, 1, 1, 0.5f)}};
        effectProgram_.use();
        const glm::mat4 identity(1);
        glUniformMatrix4fv(effectViewProj_, 1, GL_FALSE, glm::value_ptr(identity));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(effectVao_);
        glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof cover3, cover3, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // The pixel back to black, as a frame's start finds the screen.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LESS);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    return !frame.items.empty();
}

// One draw of `variant` in the states drawCamera draws it with.
void SceneRenderer::prepareMesh(unsigned variant) {
    preparedVariants_ |= 1u << variant;
    const MeshProgram& m = meshProgram(variant);
    m.program->use();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    if (variant & kSeeThrough) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (variant & kLights) {
        const Vec3 zero(0);
        const float range = 1;
        const Vec2 cone(-2, -1);
        glUniform1i(m.lightCount, 1);
        glUniform3fv(m.lightPos, 1, glm::value_ptr(zero));
        glUniform3fv(m.lightColor, 1, glm::value_ptr(zero));
        glUniform3fv(m.spotDir, 1, glm::value_ptr(zero));
        glUniform1fv(m.lightRange, 1, &range);
        glUniform2fv(m.spotCos, 1, glm::value_ptr(cone));
    }
    if (variant & kTextured) {
        if (!blankTexture_)
            blankTexture_ = uploadPicture(Image(3, 3)); // sides not powers of two, as most are
        glBindTexture(GL_TEXTURE_2D, blankTexture_);
    }
    // The quad faces the camera: seen from behind here, it would be culled before shading.
    const GpuMesh& g = meshes_[static_cast<std::size_t>(PrimitiveMesh::Quad)][0];
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    pointInstances(0);
    glDrawArraysInstanced(GL_TRIANGLES, 0, g.count, 1);
}

void SceneRenderer::drawSky(const glm::mat4& inverseViewProj, float farClip,
                            const SceneFrame& frame) {
    skyProgram_.use();
    glUniformMatrix4fv(sky_.inverseViewProj, 1, GL_FALSE, glm::value_ptr(inverseViewProj));
    glUniform3fv(sky_.top, 1, glm::value_ptr(frame.skyTop));
    glUniform3fv(sky_.bottom, 1, glm::value_ptr(frame.skyBottom));
    glUniform3fv(sky_.horizon, 1, glm::value_ptr(frame.skyHorizon));
    // How far the farthest thing the camera draws has faded into the fog.
    const float far = frame.fogDensity * farClip;
    glUniform1f(sky_.horizonAmount, frame.fog ? 1 - std::exp(-far * far) : 0.0f);
    // After the opaque meshes, at the far plane: only the pixels they left bare are shaded.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void SceneRenderer::drawCamera(const Camera& camera, const SceneFrame& frame, int width, int height,
                               const DrawnPart* part) {
    const Rect r = camera.pixelRect(width, height);
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    const int w = static_cast<int>(std::lround(r.x + r.width)) - x0;
    const int h = static_cast<int>(std::lround(r.y + r.height)) - y0;
    if (w <= 0 || h <= 0)
        return;
    PixelBox scissor{x0, y0, x0 + w, y0 + h};
    if (part)
        scissor = scissor.intersect(part->box);
    if (scissor.empty()) { // all hidden: its meshes count as drawn, as in a whole draw
        if (marking_)
            for (const MeshItem& item : frame.items)
                if (camera.drawsLayer(item.layer))
                    item.renderer->drawnInPass = MeshRenderer::drawPasses;
        return;
    }
    glViewport(x0, y0, w, h);
    glScissor(scissor.x0, scissor.y0, scissor.x1 - scissor.x0, scissor.y1 - scissor.y0);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (camera.clear) {
    case CameraClear::Skybox:
    case CameraClear::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::SolidColor: {
        const Vec3 c = srgb(camera.background);
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case CameraClear::Nothing:
        break;
    }
    // Where the cover hides the scene inside the box too: the nearest depth, so that nothing
    // drawn there passes the depth test and gets shaded.
    if (part && !part->hidden.empty()) {
        glClearDepth(0);
        for (const PixelBox& hidden : part->hidden)
            if (const PixelBox b = hidden.intersect(scissor); !b.empty()) {
                glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
                glClear(GL_DEPTH_BUFFER_BIT);
            }
        glClearDepth(1);
        glScissor(scissor.x0, scissor.y0, scissor.x1 - scissor.x0, scissor.y1 - scissor.y0);
    }

    const glm::mat4 view = camera.viewMatrix();
    // Pixels per metre at one metre along the view: a mesh's size on screen picks its detail.
    const float focalPixels =
        static_cast<float>(h) * 0.5f / std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    struct Drawn {
        float depth;
        const MeshItem* item;
        int detail;
    };
    std::vector<Drawn> opaque, seeThrough;
    // Renderers outside the frustum would only cost vertex work and clipping; they still count
    // as drawn by this camera, so animations culled by their renderers keep stepping as before.
    const ViewVolume volume(camera, width, height);
    for (const MeshItem& item : frame.items) {
        if (!camera.drawsLayer(item.layer))
            continue;
        if (marking_)
            item.renderer->drawnInPass = MeshRenderer::drawPasses;
        if (!volume.reaches({item.centre, item.radius}))
            continue;
        const float depth = (view * Vec4(item.centre, 1)).z;
        // Nearer than its own size, it may fill the screen: full detail.
        const float pixelRadius = depth > item.radius ? item.radius * focalPixels / depth
                                                      : std::numeric_limits<float>::max();
        const int detail = detailForPixelRadius(item.renderer->mesh, pixelRadius);
        (item.color.a < 1 ? seeThrough : opaque).push_back({depth, &item, detail});
    }
    // Opaque from near to far, so nearer surfaces hide what lies behind before it is shaded;
    // see-through from far to near, so each blends over what it is in front of.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Drawn& a, const Drawn& b) { return a.depth < b.depth; });
    std::stable_sort(seeThrough.begin(), seeThrough.end(),
                     [](const Drawn& a, const Drawn& b) { return a.depth > b.depth; });

    if (!opaque.empty() || !seeThrough.empty()) {
        FrameBlock block;
        block.viewProj = camera.viewProjection(width, height);
        block.cameraPos = Vec4(camera.entity().position(), 1);
        block.sunDir = Vec4(frame.sunDirection, 0);
        block.sunColor = Vec4(frame.sunColor, 0);
        block.skyAmbient = Vec4(frame.skyAmbient, 0);
        block.groundAmbient = Vec4(frame.groundAmbient, 0);
        block.fogColor = Vec4(frame.fogColor, frame.fogDensity);
        glBindBuffer(GL_UNIFORM_BUFFER, frameBlock_);
        // A fresh store each camera: the driver need not wait for draws that read the last.
        glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STREAM_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frameBlock_);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    // Meshes alike (same program, shape, picture and winding, no lights of their own) go out
    // together as one instanced draw; the opaque ones gathered wherever they are in the near
    // to far order, the see-through ones only when they follow each other in it.
    struct Batch {
        unsigned variant = 0;
        const MeshItem* first = nullptr; // its lights and what the batch shares
        int detail = 0;
        std::vector<Instance> instances;
    };
    const auto alike = [](const Batch& b, unsigned variant, const Drawn& d) {
        const MeshItem& item = *d.item;
        return b.variant == variant && !(variant & kLights) && b.detail == d.detail &&
               b.first->renderer->mesh == item.renderer->mesh && b.first->texture == item.texture &&
               b.first->mirrored == item.mirrored;
    };
    const auto instance = [](const MeshItem& item) {
        return Instance{item.model, item.normalMatrix, item.color};
    };
    std::vector<Batch> opaqueBatches, seeThroughBatches;
    for (const Drawn& d : opaque) {
        const unsigned variant = variantOf(*d.item, d.item->texture != 0, d.item->lightCount > 0);
        auto it = std::find_if(opaqueBatches.begin(), opaqueBatches.end(),
                               [&](const Batch& b) { return alike(b, variant, d); });
        if (it == opaqueBatches.end())
            it = opaqueBatches.insert(opaqueBatches.end(), Batch{variant, d.item, d.detail, {}});
        it->instances.push_back(instance(*d.item));
    }
    for (const Drawn& d : seeThrough) {
        const unsigned variant = variantOf(*d.item, d.item->texture != 0, d.item->lightCount > 0);
        if (seeThroughBatches.empty() || !alike(seeThroughBatches.back(), variant, d))
            seeThroughBatches.push_back(Batch{variant, d.item, d.detail, {}});
        seeThroughBatches.back().instances.push_back(instance(*d.item));
    }
    std::vector<Instance> instances;
    instances.reserve(opaque.size() + seeThrough.size());
    for (const std::vector<Batch>* list : {&opaqueBatches, &seeThroughBatches})
        for (const Batch& b : *list)
            instances.insert(instances.end(), b.instances.begin(), b.instances.end());
    if (!instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
    }

    // What the last draw left bound, so a draw sets only what changes.
    const MeshProgram* usedProgram = nullptr;
    GLuint usedTexture = 0;
    GLenum usedWinding = 0;
    std::size_t nextInstance = 0;
    const auto drawBatch = [&](const Batch& batch) {
        const MeshItem& item = *batch.first;
        const MeshProgram& m = meshProgram(batch.variant);
        if (&m != usedProgram) {
            m.program->use();
            usedProgram = &m;
        }
        if (item.lightCount > 0) {
            std::array<Vec3, kMaxLocalLights> pos{}, color{}, dir{};
            std::array<float, kMaxLocalLights> range{};
            std::array<Vec2, kMaxLocalLights> cone{};
            for (int k = 0; k < item.lightCount; ++k) {
                const LocalLight& l = frame.lights[static_cast<std::size_t>(item.lights[k])];
                pos[k] = l.position;
                color[k] = l.color;
                dir[k] = l.direction;
                range[k] = l.range;
                cone[k] = l.spotCos;
            }
            glUniform1i(m.lightCount, item.lightCount);
            glUniform3fv(m.lightPos, item.lightCount, glm::value_ptr(pos[0]));
            glUniform3fv(m.lightColor, item.lightCount, glm::value_ptr(color[0]));
            glUniform3fv(m.spotDir, item.lightCount, glm::value_ptr(dir[0]));
            glUniform1fv(m.lightRange, item.lightCount, range.data());
            glUniform2fv(m.spotCos, item.lightCount, glm::value_ptr(cone[0]));
        }
        if (item.texture && item.texture != usedTexture) {
            glBindTexture(GL_TEXTURE_2D, item.texture);
            usedTexture = item.texture;
        }
        if (const GLenum winding = item.mirrored ? GL_CW : GL_CCW; winding != usedWinding) {
            glFrontFace(winding);
            usedWinding = winding;
        }
        const GpuMesh& g = meshes_[static_cast<std::size_t>(item.renderer->mesh)]
                                  [static_cast<std::size_t>(batch.detail)];
        glBindVertexArray(g.vao);
        const auto count = static_cast<GLsizei>(batch.instances.size());
        if (baseInstance_) {
            glDrawArraysInstancedBaseInstance(GL_TRIANGLES, 0, g.count, count,
                                              static_cast<GLuint>(nextInstance));
        } else {
            pointInstances(nextInstance);
            glDrawArraysInstanced(GL_TRIANGLES, 0, g.count, count);
        }
        nextInstance += batch.instances.size();
    };

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const Batch& batch : opaqueBatches)
        drawBatch(batch);

    if (camera.clear == CameraClear::Skybox) {
        drawSky(glm::inverse(camera.viewProjection(width, height)), camera.farClip, frame);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        usedProgram = nullptr;
    }

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Batch& batch : seeThroughBatches)
        drawBatch(batch);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    drawEffects(camera, frame, width, height);
}

void SceneRenderer::drawEffects(const Camera& camera, const SceneFrame& frame, int width,
                                int height) {
    const std::vector<EffectQuad> quads = particles::effectQuads(frame.effects, camera);
    if (quads.empty())
        return;
    std::vector<EffectVertex> vertices;
    vertices.reserve(quads.size() * 6);
    for (const EffectQuad& q : quads) {
        const Vec4 c{q.color.r, q.color.g, q.color.b, q.color.a};
        for (const int corner : {0, 1, 2, 0, 2, 3})
            vertices.push_back({q.corners[static_cast<std::size_t>(corner)], c});
    }
    effectProgram_.use();
    const glm::mat4 viewProj = camera.viewProjection(width, height);
    glUniformMatrix4fv(effectViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE); // turned to the camera already, whichever way they wind
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(effectVao_);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(EffectVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace platform
