#include "platform/catalogue_check.h"

#include "platform/audio/synth.h"
#include "platform/render/painter.h"
#include "platform/scene/content.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The catalogue's descriptions in the order of its file, so that the first fault reported is
// the first a reader meets.
std::vector<std::pair<std::string, const Value*>> inFileOrder(const ContentLibrary& library,
                                                              std::string_view kind) {
    std::vector<std::pair<std::string, const Value*>> out;
    for (std::string& id : library.assetIds(kind)) {
        const Value* description = &library.asset(kind, id);
        out.emplace_back(std::move(id), description);
    }
    std::ranges::stable_sort(out, {}, [](const auto& entry) { return entry.second->line; });
    return out;
}

} // namespace

void checkCatalogues(const ContentLibrary& library) {
    const FontFiles fonts = fontFilesOf(library);
    for (const auto& [id, description] : inFileOrder(library, "picture"))
        checkPicture(*description, id, fonts);
    for (const auto& [id, description] : inFileOrder(library, "sound"))
        checkSound(*description, id);
}

} // namespace platform
