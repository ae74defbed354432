#include "ui/TouchHereScriptLevel02.h"

#include "platform/scene/entity.h"

namespace game {

void TouchHereScriptLevel02::describe(platform::Fields<TouchHereScriptLevel02>& f) {
    f.field("GuiTextTouch", &TouchHereScriptLevel02::GuiTextTouch)
        .field("GuiTextNext", &TouchHereScriptLevel02::GuiTextNext)
        .field("GuiTextPrevious", &TouchHereScriptLevel02::GuiTextPrevious);
}

void TouchHereScriptLevel02::onTriggerEnter(platform::Collider& other) {
    // Every entry starts anew; a second one overlaps the first's blinks.
    if (other.entity().compareTag("ChangeFOV"))
        startSequence(blinkAll());
}

platform::Task TouchHereScriptLevel02::blinkAll() {
    for (int i = 0; i < kBlinkStarts; ++i) {
        co_await platform::wait(kBlinkEvery);
        // The blinks overlap, so together they show the texts steadily at first and then
        // flicker until the last one ends.
        startSequence(blink(GuiTextTouch));
        startSequence(blink(GuiTextNext));
        startSequence(blink(GuiTextPrevious));
    }
}

platform::Task TouchHereScriptLevel02::blink(platform::Ref<platform::GUIText> text) {
    text->setEnabled(true);
    co_await platform::wait(kShownFor);
    text->setEnabled(false);
    co_await platform::wait(kHiddenFor);
    text->setEnabled(true);
    text->setEnabled(false);
}

} // namespace game
