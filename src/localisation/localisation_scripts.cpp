/*
 * Adds the two language-choice components to the registry, each under a name string spelled
 * exactly like its class.
 */
#include "localisation/localisation_scripts.h"

#include "localisation/FirstScreenLanguageButton.h"
#include "localisation/LanguageSceneButtonGlow.h"

namespace game {

void registerLocalisationScripts(platform::ComponentRegistry& r) {
    r.add<FirstScreenLanguageButton>("FirstScreenLanguageButton");
    r.add<LanguageSceneButtonGlow>("LanguageSceneButtonGlow");
}

} // namespace game
