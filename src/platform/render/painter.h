#pragma once
// Pictures drawn by code from their descriptions in content/pictures.yaml: flat, anti-aliased
// shapes (signed distance fields, one pixel of analytic smoothing), no art files.
//
// Every description is a map with `kind` and the fields of that kind; colours are [r, g, b]
// from 0 to 1; an optional `size: [w, h]` overrides the kind's natural size in pixels.
//
//     backdrop   top, bottom, skyline (optional, false)        1024 x 576
//     button     icon, color, accent                           256 x 128
//     flag       one of pattern (union_jack), tricolour_vertical, tricolour_horizontal,
//                nordic_cross ([field, cross]), bands_horizontal, bands_vertical
//                ([[r, g, b, weight], ...]); emblem (optional: none, armillary)   192 x 128
//     portrait   skin, hair, shirt, style, extra (optional, none)               192 x 216
//     logo       color, text (optional, "SNIPER")              512 x 168
//     scope_ring, spinner, frame, loading   color
//     panel      color, alpha (optional, 1)                    256 x 128
//     help_icon  icon, color                                   96 x 96
//     lock       color                                         96 x 96
//     result_badge   icon (check, cross), color, accent        192 x 192
//     result_panel   color, accent, alpha (optional, 0.85)     512 x 256
//     result_banner  color                                     512 x 96
//     icon_button    icon (next, retry, pause, resume), color, accent   128 x 128
//
// Button icons: play, grid, question, arrow_left, arrow_right, house, crosshair, retry.
// Help icons: comeout, shoot, next, previous. Portrait styles: short, bald, long, cap, hat,
// slick, mohawk, curly; extras: none, moustache, beard, glasses, scar, sunglasses.

#include "platform/render/image.h"
#include "platform/scene/value.h"

#include <string>
#include <vector>

namespace platform {

// Draws the picture `id` from its description. A description that is not a map, an unknown
// kind, a missing, unknown or malformed field throws ContentError("pictures.yaml", line,
// id + "." + field, message). Painting is deterministic: the same description and id give the
// same pixels (backdrops and portraits vary their details by the id).
Image paintPicture(const Value& description, const std::string& id);

// The kinds paintPicture knows, in the order listed above.
std::vector<std::string> paintableKinds();

} // namespace platform
