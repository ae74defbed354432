// The painter's front: the kinds of picture by name, and the reading of a description's kind.
// Each kind has its own file (painter_backdrops.cpp, painter_flags.cpp, ...) on the shared
// canvas and pen of painter_canvas.h.

#include "platform/render/painter.h"

#include "platform/render/painter_canvas.h"
#include "platform/scene/content.h"

namespace platform {

namespace {

using painting::Kind;

// In the order of painter.h.
constexpr std::array<const Kind*, 21> kKinds{
    &painting::kBackdrop,    &painting::kButton,      &painting::kFlag,
    &painting::kPortrait,    &painting::kLogo,        &painting::kScopeRing,
    &painting::kSpinner,     &painting::kFrame,       &painting::kLoading,
    &painting::kPanel,       &painting::kHelpIcon,    &painting::kLock,
    &painting::kResultBadge, &painting::kResultPanel, &painting::kResultBanner,
    &painting::kIconButton,  &painting::kTouchPad,    &painting::kTouchKnob,
    &painting::kTouchButton, &painting::kCrosshair,   &painting::kScopeOverlay,
};

// The kind the description names; throws ContentError for none or an unknown one.
const Kind& kindOf(const painting::Fields& f) {
    f.requireMap("kind", "a map with the picture's kind");
    std::array<std::string_view, kKinds.size()> names;
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        names[i] = kKinds[i]->name;
    return *kKinds[static_cast<std::size_t>(f.choice("kind", names))];
}

FontFiles installedFonts() {
    if (const ContentLibrary* library = content::installed())
        return fontFilesOf(*library);
    return {};
}

} // namespace

FontFiles fontFilesOf(const ContentLibrary& library) {
    return [&library](std::string_view id) -> std::optional<std::string> {
        if (!library.hasAsset("font", id))
            return std::nullopt;
        const Value* file = library.asset("font", id).find("file");
        if (!file || file->kind != Value::Kind::Scalar)
            return std::nullopt;
        return file->scalar;
    };
}

std::vector<std::string> paintableKinds() {
    std::vector<std::string> out;
    for (const Kind* kind : kKinds)
        out.emplace_back(kind->name);
    return out;
}

Image paintPicture(const Value& description, const std::string& id, const FontFiles& fonts) {
    const painting::Fields f(description, id, fonts);
    return kindOf(f).paint(f);
}

Image paintPicture(const Value& description, const std::string& id) {
    return paintPicture(description, id, installedFonts());
}

void checkPicture(const Value& description, const std::string& id, const FontFiles& fonts) {
    const painting::Fields f(description, id, fonts);
    kindOf(f).check(f);
}

glm::ivec2 pictureSize(const Value& description, const std::string& id, const FontFiles& fonts) {
    const painting::Fields f(description, id, fonts);
    return kindOf(f).size(f);
}

} // namespace platform
