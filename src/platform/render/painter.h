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
//     portrait   skin, hair, shirt, style, extra (optional, none), headwear     192 x 216
//                (optional), under_shirt and tie (optional: a suit, shirt = jacket)
//     logo       color, text (optional, "SNIPER"), reticle (optional, true: the reticle
//                beside the text), font (optional, DejaVuSans-Bold: a font
//                of fonts.yaml)                                512 x 168
//     scope_ring, spinner, frame, loading   color
//     panel      color, alpha (optional, 1)                    256 x 128
//     help_icon  icon, color                                   96 x 96
//     lock       color                                         96 x 96
//     result_badge   icon (check, cross), color, accent        192 x 192
//     result_panel   color, accent, alpha (optional, 0.85)     512 x 256
//     result_banner  color                                     512 x 96
//     icon_button    icon (next, retry, pause, resume), color, accent   128 x 128
//     touch_pad      color, accent, alpha (optional, 0.35)     256 x 256
//     touch_knob     color, accent                             128 x 128
//     touch_button   icon (crosshair, magnifier, plus, minus, lungs), color, accent  192 x 192
//     crosshair      color                                     64 x 64
//     scope_overlay  color                                     1024 x 1024
//
// Button icons: play, grid, question, arrow_left, arrow_right, house, crosshair, retry.
// Help icons: comeout, shoot, next, previous. Portrait styles: short, bald, long, cap, hat,
// slick, mohawk, curly; extras: none, moustache, beard, glasses, scar, sunglasses.

#include "platform/render/image.h"
#include "platform/scene/value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ContentLibrary;

// The file of a font by its id in the font catalogue; nothing for an id it does not know.
using FontFiles = std::function<std::optional<std::string>(std::string_view id)>;
// The fonts of `library`'s fonts.yaml; the library outlives what is returned.
FontFiles fontFilesOf(const ContentLibrary& library);

// Draws the picture `id` from its description, lettering with `fonts`. A description that is
// not a map, an unknown kind, a missing, unknown or malformed field, a font the catalogue does
// not know throws ContentError("pictures.yaml", line, id + "." + field, message). Painting is
// deterministic: the same description and id give the same pixels (backdrops and portraits
// vary their details by the id).
Image paintPicture(const Value& description, const std::string& id, const FontFiles& fonts);
// The same with the fonts of the installed content library (none when there is none).
Image paintPicture(const Value& description, const std::string& id);

// Reads the description as painting does and throws the same ContentError, painting nothing:
// a cheap check of a whole catalogue.
void checkPicture(const Value& description, const std::string& id, const FontFiles& fonts);

// The size in pixels the description paints at, known without painting. Throws as
// checkPicture does.
glm::ivec2 pictureSize(const Value& description, const std::string& id, const FontFiles& fonts);

// The kinds paintPicture knows, in the order listed above.
std::vector<std::string> paintableKinds();

} // namespace platform
