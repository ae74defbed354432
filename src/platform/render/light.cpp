/*
 * Ties the fields of the two lighting components to their names and limits, and finds the settings
 * that light a scene.
 */
#include "platform/render/light.h"

#include "platform/scene/world.h"

namespace platform {

// A limit applies to the field named just before it; the spot angle excludes both 0 and 180.
void Light::describe(Fields<Light>& f) {
    f.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .atLeast(0)
        .field("range", &Light::range)
        .atLeast(0)
        .field("spot_angle", &Light::spotAngle)
        .above(0)
        .below(180);
}

void SceneLighting::describe(Fields<SceneLighting>& f) {
    f.field("ambient", &SceneLighting::ambient)
        .field("fog", &SceneLighting::fog)
        .field("fog_color", &SceneLighting::fogColor)
        .field("fog_density", &SceneLighting::fogDensity)
        .atLeast(0)
        .field("sky_top", &SceneLighting::skyTop)
        .field("sky_bottom", &SceneLighting::skyBottom);
}

const SceneLighting* SceneLighting::find(const World& world) {
    for (const SceneLighting* s : world.each<SceneLighting>())
        if (s->enabled())
            return s;
    // Later enabled ones are ignored, and callers must cope with nullptr.
    return nullptr;
}

} // namespace platform
