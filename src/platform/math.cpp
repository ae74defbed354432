#include "platform/math.h"

#include <cmath>

namespace platform {
namespace {
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0)
        d += 360.0f;
    if (d >= 360.0f - 1e-4f)
        d = 0;
    return d;
}
} // namespace

Quat angleAxis(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat fromEuler(Vec3 d) {
    // Applied to a vector: z first, then x, then y.
    return angleAxis(d.y, kWorldUp) * angleAxis(d.x, kWorldRight) * angleAxis(d.z, kWorldForward);
}

Vec3 toEuler(Quat q) {
    // The matrix of Ry * Rx * Rz: m[2][1] = -sin(x) (column 2, row 1 in glm's column-major).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    const float cx = std::hypot(m[2][0], m[2][2]);
    const float x = std::atan2(sx, cx);
    float y, z;
    if (cx > 1e-6f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: y and z turn about the same axis; keep it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)),
            wrapDegrees(glm::degrees(z))};
}

} // namespace platform
