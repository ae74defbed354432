// The car rides' people as the game's content has them: every rider and its ragdoll build,
// share their part names (the death script poses the ragdoll from the rider by name), and
// play every clip the people scripts ask for; the clips put the body where their names say;
// the seated player sits with the rifle in his hands.

#include "platform/animation/animation.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scenes.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace platform;
using testing_support::TestEngine;

// The clips the people scripts cross-fade to, and the levels' default and chatting clips.
const std::vector<std::string> kClipNames{"idle",
                                          "running",
                                          "neeldown_handsback",
                                          "neeldown_hands up",
                                          "fulldown_onland",
                                          "handsup",
                                          "police gun gng to shoot",
                                          "gun_shooting idle",
                                          "surrender",
                                          "jogging",
                                          "talking"};
const std::vector<std::string> kBodyParts{"Pelvis",   "Torso",   "Head",    "LeftArm",
                                          "RightArm", "LeftLeg", "RightLeg"};

// The looks that have a rider prefab, from the content folder itself.
std::vector<std::string> riderLooks() {
    std::vector<std::string> out;
    for (const auto& file : std::filesystem::directory_iterator(
             std::filesystem::path(SNIPER_CONTENT_DIR) / "prefabs")) {
        const std::string name = file.path().stem().string();
        if (name.starts_with("rider_"))
            out.push_back(name.substr(6));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Names of an entity's whole subtree, depth first, each with its path.
void namesBelow(const Entity& e, const std::string& at, std::vector<std::string>& out) {
    for (const auto& child : e.children()) {
        const std::string path = at + "/" + child->name();
        out.push_back(path);
        namesBelow(*child, path, out);
    }
}

Entity* findPart(const Entity& root, const std::string& part) {
    if (root.name() == part)
        return const_cast<Entity*>(&root);
    for (const auto& child : root.children())
        if (Entity* found = findPart(*child, part))
            return found;
    return nullptr;
}

struct RiderScene {
    TestEngine t{960, 640, SNIPER_CONTENT_DIR};
};

class RiderLook : public ::testing::TestWithParam<std::string> {};

TEST_P(RiderLook, RiderAndRagdollMatchPartForPart) {
    RiderScene s;
    Entity& rider = scenes::instantiate({"prefabs/rider_" + GetParam() + ".yaml"}, {0, 0, 0});
    Entity& ragdoll = scenes::instantiate({"prefabs/ragdoll_" + GetParam() + ".yaml"}, {3, 0, 0});
    ASSERT_NE(rider.child("Pelvis"), nullptr);
    ASSERT_NE(ragdoll.child("Pelvis"), nullptr);
    std::vector<std::string> living, dead;
    namesBelow(*rider.child("Pelvis"), "Pelvis", living);
    namesBelow(*ragdoll.child("Pelvis"), "Pelvis", dead);
    EXPECT_EQ(living, dead);

    // The ragdoll: a jointed body of the same parts, with nothing but physics and meshes on
    // it, and shots pass through it.
    EXPECT_TRUE(ragdoll.components().empty());
    for (const std::string& part : kBodyParts) {
        SCOPED_TRACE(part);
        Entity* bone = findPart(ragdoll, part);
        ASSERT_NE(bone, nullptr);
        EXPECT_EQ(bone->layer(), 2);
        EXPECT_NE(bone->getComponent<Rigidbody>(), nullptr);
        EXPECT_NE(bone->getComponent<Collider>(), nullptr);
        const auto* joint = bone->getComponent<CharacterJoint>();
        if (part == "Pelvis") {
            EXPECT_EQ(joint, nullptr);
        } else {
            ASSERT_NE(joint, nullptr);
            ASSERT_NE(joint->connectedBody.get(), nullptr);
            EXPECT_EQ(&joint->connectedBody->entity(), bone->parent());
        }
    }
    for (const auto& path : dead) {
        const Entity* e = ragdoll.find(path);
        ASSERT_NE(e, nullptr) << path;
        for (const auto& c : e->components()) {
            const Component* p = c.get();
            EXPECT_TRUE(dynamic_cast<const MeshRenderer*>(p) || dynamic_cast<const Rigidbody*>(p) ||
                        dynamic_cast<const Collider*>(p) || dynamic_cast<const CharacterJoint*>(p))
                << path << " carries a component the ragdoll should not have";
        }
    }
}

TEST_P(RiderLook, RiderIsOneTriggerWithItsMarkersAndPlaysEveryClip) {
    RiderScene s;
    Entity& rider = scenes::instantiate({"prefabs/rider_" + GetParam() + ".yaml"}, {0, 0, 0});
    s.t.frames(1);

    const auto* box = rider.getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(rider.layer(), 2) << "the pointer's rays pass through the person";
    EXPECT_NEAR(box->center.y, box->size.y / 2, 1e-4f) << "standing on the ground";
    EXPECT_GT(box->size.y, 1.8f);
    // The only colliders of a rider: its trigger.
    EXPECT_EQ(rider.getComponentsInChildren<Collider>(true).size(), 1u);

    Entity* arrow = rider.child("Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_FALSE(arrow->getComponentsInChildren<MeshRenderer>(true).empty());
    Entity* head = rider.find("Pelvis/Torso/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_GT(arrow->position().y, head->position().y + 0.7f) << "over the head and any hat";
    Entity* cube = rider.child("TargetCube");
    ASSERT_NE(cube, nullptr);
    EXPECT_GT(cube->position().y, 1.1f);
    EXPECT_LT(cube->position().y, 1.6f);

    auto* anim = rider.getComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->IsPlaying("idle")) << "the default clip";
    for (const std::string& clip : kClipNames) {
        SCOPED_TRACE(clip);
        ASSERT_TRUE(anim->hasClip(clip));
        anim->CrossFade(clip);
        s.t.frames(3); // binds the clip's paths to the parts: a wrong one stops here
        EXPECT_TRUE(anim->IsPlaying(clip));
    }
}

INSTANTIATE_TEST_SUITE_P(Content, RiderLook, ::testing::ValuesIn(riderLooks()),
                         [](const auto& caseInfo) { return caseInfo.param; });

TEST(RiderContent, HasTheTargetsAndPassersByOfTheFirstMissions) {
    const auto looks = riderLooks();
    for (const char* look : {"parker", "aaron", "board", "board2", "gang_a", "gang_b", "shopper",
                             "jogger", "worker", "granny"})
        EXPECT_NE(std::find(looks.begin(), looks.end(), look), looks.end()) << look;
}

// --- What each clip does to the body -------------------------------------------------------

struct ClipCase {
    const char* name;
    const char* clip;
    float pelvisLow, pelvisHigh; // the pelvis's height over the feet
    bool handsOverHead;
    bool aiming; // the pistol shown, the right hand out in front at chest height
    bool held;   // still playing a while after its first play would have ended
};

class RiderClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(RiderClip, PutsTheBodyWhereItsNameSays) {
    const ClipCase& c = GetParam();
    RiderScene s;
    Entity& rider = scenes::instantiate({"prefabs/rider_parker.yaml"}, {0, 0, 0});
    auto& anim = *rider.getComponent<Animation>();
    anim.cullingType = AnimationCulling::AlwaysAnimate;
    ASSERT_TRUE(anim.Play(c.clip));
    for (int i = 0; i < 30; ++i)
        anim.advance(0.1f);

    const Entity& pelvis = *rider.find("Pelvis");
    const Entity& head = *rider.find("Pelvis/Torso/Head");
    const Vec3 left = rider.find("Pelvis/Torso/LeftArm/Hand")->position();
    const Vec3 right = rider.find("Pelvis/Torso/RightArm/Hand")->position();
    const float pistol = rider.find("Pelvis/Torso/RightArm/Pistol")->localScale().x;

    EXPECT_GE(pelvis.position().y, c.pelvisLow);
    EXPECT_LE(pelvis.position().y, c.pelvisHigh);
    const float crown = head.position().y + 0.3f; // the head's joint is at the neck
    EXPECT_EQ(left.y > crown && right.y > crown, c.handsOverHead)
        << "hands at " << left.y << " and " << right.y << ", the crown at " << crown;
    EXPECT_EQ(pistol > 0.5f, c.aiming) << "pistol scale " << pistol;
    if (c.aiming) {
        EXPECT_GT(right.z, 0.5f);
        EXPECT_NEAR(right.y, 1.45f, 0.2f);
    }
    EXPECT_EQ(anim.IsPlaying(c.clip), c.held);
    // Whatever the pose, the body stays on or over the ground.
    for (const Entity* e : {&pelvis, &head})
        EXPECT_GT(e->position().y, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Content, RiderClip,
    ::testing::Values(
        ClipCase{"idle", "idle", 0.95f, 1.0f, false, false, true},
        ClipCase{"talking", "talking", 0.95f, 1.0f, false, false, true},
        ClipCase{"running", "running", 0.95f, 1.1f, false, false, true},
        ClipCase{"jogging", "jogging", 0.95f, 1.1f, false, false, true},
        ClipCase{"kneel_hands_behind_head", "neeldown_handsback", 0.45f, 0.65f, true, false, true},
        ClipCase{"kneel_hands_up", "neeldown_hands up", 0.45f, 0.65f, true, false, true},
        ClipCase{"face_down", "fulldown_onland", 0.08f, 0.25f, false, false, true},
        ClipCase{"hands_up", "handsup", 0.95f, 1.0f, true, false, true},
        ClipCase{"draw_and_aim", "police gun gng to shoot", 0.95f, 1.0f, false, true, true},
        ClipCase{"aiming", "gun_shooting idle", 0.95f, 1.0f, false, true, true},
        ClipCase{"surrender", "surrender", 0.85f, 0.97f, false, false, true}));

TEST(RiderClip, LyingFaceDownPutsTheHeadOnTheGround) {
    RiderScene s;
    Entity& rider = scenes::instantiate({"prefabs/rider_parker.yaml"}, {0, 0, 0});
    auto& anim = *rider.getComponent<Animation>();
    anim.cullingType = AnimationCulling::AlwaysAnimate;
    anim.Play("fulldown_onland");
    anim.advance(2);
    const Entity& head = *rider.find("Pelvis/Torso/Head");
    EXPECT_LT(head.position().y, 0.3f);
    // Face down: the front of the torso looks at the ground.
    const Vec3 front = rider.find("Pelvis/Torso")->rotation() * Vec3(0, 0, 1);
    EXPECT_LT(front.y, -0.9f);
}

// --- The seated player ---------------------------------------------------------------------

float distanceToLine(Vec3 p, Vec3 origin, Vec3 direction) {
    const Vec3 d = glm::normalize(direction);
    const Vec3 v = p - origin;
    return glm::length(v - d * glm::dot(v, d));
}

TEST(SeatedPlayer, SitsOnTheSeatWithTheRifleInBothHands) {
    RiderScene s;
    Entity& player = scenes::instantiate({"prefabs/seated_player.yaml"}, {0, 0, 0});
    auto& anim = *player.getComponent<Animation>();
    anim.cullingType = AnimationCulling::AlwaysAnimate;
    s.t.frames(2);
    EXPECT_TRUE(anim.IsPlaying("SITTING"));
    for (int i = 0; i < 25; ++i)
        anim.advance(0.1f);

    const Entity& pelvis = *player.find("Pelvis");
    EXPECT_NEAR(pelvis.position().y, 0.12f, 0.05f) << "the root is at the seat";
    float top = -1e9f, bottom = 1e9f;
    for (const MeshRenderer* m : player.getComponentsInChildren<MeshRenderer>()) {
        top = std::max(top, m->entity().position().y);
        bottom = std::min(bottom, m->entity().position().y);
    }
    // Mesh centres: the hair's and the shoes' are a few centimetres inside the outline.
    EXPECT_NEAR(top - bottom, 1.2f, 0.12f) << "about 1.3 m from the feet to the top of the head";
    EXPECT_LT(bottom, -0.1f) << "the feet reach down in front of the seat";

    const Entity* rifle = player.find("Pelvis/Rifle");
    ASSERT_NE(rifle, nullptr);
    const Vec3 along = rifle->rotation() * Vec3(0, 0, 1);
    EXPECT_LT(std::abs(along.y), 0.2f) << "held level across the lap";
    for (const char* hand : {"Pelvis/Torso/LeftArm/Hand", "Pelvis/Torso/RightArm/Hand"}) {
        SCOPED_TRACE(hand);
        const Vec3 at = player.find(hand)->position();
        EXPECT_LT(distanceToLine(at, rifle->position(), along), 0.12f);
        EXPECT_LT(glm::distance(at, rifle->position()), 0.6f);
    }

    // Any other clip of its layer ends the seat's, as the target camera expects.
    ASSERT_TRUE(anim.hasClip("idle"));
    anim.Play("idle");
    EXPECT_FALSE(anim.IsPlaying("SITTING"));
}

} // namespace
