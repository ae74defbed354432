// Immediate-mode GUI: draws are listed under their names in drawing order, carry the tint of
// their moment, and a picture button reports one click for a press and release on it.

#include "platform/gui/imgui.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

namespace {
using namespace platform;

// Steps a small component through a test engine and checks the draw list its GUI pass leaves and
// the clicks its button reports. The fixture adds the component and runs two frames, so a finished
// list exists before a test body starts. Pointer events then go in one per frame, and the count
// kept in the component shows how the button took them.
struct Overlay : Component {
    int clicks = 0;
    void onGui() override {
        imgui::drawTexture({0, 0, 960, 640}, {"normal"}, "Overlay.Backdrop");
        // Set after the backdrop, which is therefore expected white, while the button must carry
        // red at half alpha.
        imgui::setColor({1, 0, 0, 0.5f});
        if (imgui::button({100, 100, 200, 80}, {"glow"}, "Overlay.Button"))
            ++clicks;
        imgui::label({100, 200, 300, 40}, "Hello", "Overlay.Caption", 20);
    }
};

struct ImmediateGui : ::testing::Test {
    ImmediateGui() : t(960, 640, testing_support::fixture("minimal")) {
        overlay = &t.entity("Overlay").addComponent<Overlay>();
        t.frames(2);
    }
    void pointer(InputEvent::Type type, Vec2 at) {
        // Queued before the frame is stepped, so a press and its release arrive in separate
        // frames.
        t.engine.input().queue({type, 0, at, {}, false});
        t.frames(1);
    }
    testing_support::TestEngine t;
    Overlay* overlay = nullptr;
};

TEST_F(ImmediateGui, DrawsAreListedInOrderWithNameTintAndRect) {
    const auto& frame = t.engine.gui().frame();
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_EQ(frame[0].name, "Overlay.Backdrop");
    EXPECT_EQ(frame[0].color, (Color{1, 1, 1, 1})); // white at the start of every pass
    EXPECT_EQ(frame[1].name, "Overlay.Button");
    EXPECT_EQ(frame[1].kind, "imgui.button");
    EXPECT_EQ(frame[1].color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(frame[2].text, "Hello");
    ASSERT_NE(t.engine.gui().findByName("Overlay.Button"), nullptr);
    EXPECT_EQ(t.engine.gui().findByName("Overlay.Button")->rect, (Rect{100, 100, 200, 80}));
    EXPECT_NE(t.engine.gui().dumpJson().find("\"name\":\"Overlay.Caption\",\"text\":\"Hello\""),
              std::string::npos);
}

TEST_F(ImmediateGui, ButtonClicksOnceForAPressAndReleaseOnIt) {
    pointer(InputEvent::Type::Down, {150, 120});
    EXPECT_EQ(overlay->clicks, 0);
    // Ten units from the press but still within x 100 to 300 and y 100 to 180.
    pointer(InputEvent::Type::Up, {160, 130});
    EXPECT_EQ(overlay->clicks, 1);
    t.frames(3);
    EXPECT_EQ(overlay->clicks, 1);
}

TEST_F(ImmediateGui, ButtonIgnoresAPressThatBeganOrEndedElsewhere) {
    // The drag ends on the button, but the press began outside it.
    pointer(InputEvent::Type::Down, {10, 10});
    pointer(InputEvent::Type::Move, {150, 120});
    pointer(InputEvent::Type::Up, {150, 120});
    pointer(InputEvent::Type::Down, {150, 120});
    pointer(InputEvent::Type::Up, {600, 500});
    EXPECT_EQ(overlay->clicks, 0);
}
} // namespace
