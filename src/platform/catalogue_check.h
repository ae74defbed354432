#pragma once
// The catalogues of pictures and sounds checked whole when the content loads, so that a fault
// in any description stops the start in every build, headless or in the window, instead of
// showing up (or not) when the picture is first drawn or the sounds are made.

namespace platform {

class ContentLibrary;

// Reads every description of pictures.yaml and sounds.yaml as painting and synthesis read
// them, in file order, and throws the ContentError (file, line, field) of the first fault.
// Paints and synthesises nothing: a few milliseconds for both catalogues.
void checkCatalogues(const ContentLibrary& library);

} // namespace platform
