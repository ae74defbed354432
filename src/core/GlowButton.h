#pragma once
// The press-and-release model of the screen's GUI-texture buttons: the entity's own picture
// is remembered on its first frame, a glow picture shows while it is pressed, the normal one
// returns on release, and the action runs on release, also when the finger ends elsewhere.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

namespace game {

class GlowButton : public platform::Component {
  public:
    platform::Picture textureNormal;
    platform::Picture textureGlow;

    void onFirstFrame() override { textureNormal = texture().picture; }

  protected:
    template <class T> static void describeGlow(platform::Fields<T>& f) {
        f.field("textureNormal", &T::textureNormal).field("textureGlow", &T::textureGlow);
    }
    void showGlow() { texture().setTexture(textureGlow); }
    void showNormal() { texture().setTexture(textureNormal); }
    // The button's own GUI texture; a button without one is a scene error.
    platform::GUITexture& texture() const;
};

} // namespace game
