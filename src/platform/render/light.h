#pragma once
// Lights and the scene's lighting settings.
//
// A light shines along its entity's +z. The scene renderer lights everything with the first
// directional light (or a default sun when there is none) and, per mesh, the four spot or
// point lights that reach it most strongly; their strength falls smoothly to nothing at their
// range. Colours are written as they look (sRGB); the renderer lights in linear space.
//
// SceneLighting (one per scene, optional) holds the ambient light, the fog and the sky. Fog
// is exponential squared: a surface d metres from the camera keeps exp(-(fog_density * d)^2)
// of its own colour and takes the rest from fog_color, so the near ground stays clear and the
// distance fades quickly.

#include "platform/scene/registry.h"

#include <array>

namespace platform {

class World;

enum class LightType { Directional, Spot, Point };
template <> struct EnumNames<LightType> {
    static constexpr std::array<const char*, 3> names{"directional", "spot", "point"};
};

class Light : public Component {
  public:
    LightType type = LightType::Directional;
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1;
    float range = 10;     // spot and point: metres at which the light has faded out
    float spotAngle = 30; // spot: the full angle of the cone, degrees

    static void describe(Fields<Light>& f);
};

class SceneLighting : public Component {
  public:
    Color ambient{0.50f, 0.56f, 0.64f, 1}; // soft sky-blue-grey, from above
    bool fog = false;
    Color fogColor{0.72f, 0.78f, 0.84f, 1};
    float fogDensity = 0.01f; // per metre
    Color skyTop{0.30f, 0.52f, 0.82f, 1};
    Color skyBottom{0.78f, 0.85f, 0.92f, 1}; // at and below the horizon

    static void describe(Fields<SceneLighting>& f);

    // The first enabled SceneLighting on an active entity, or nullptr.
    static const SceneLighting* find(const World& world);
};

} // namespace platform
