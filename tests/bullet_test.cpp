// Rifle bullets in flight: which colliders their hit rays accept, in which order they are
// processed, when a bullet stops, and what its look-ahead reports to its camera preset.

#include "core/missionStatusCheck.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "sniper/AS_ActionCamera.h"
#include "sniper/AS_ActionPreset.h"
#include "sniper/AS_Bullet.h"
#include "sniper/AS_BulletHiter.h"
#include "sniper/DamageManager.h"
#include "sniper/Hit_Body.h"
#include "sniper/Hit_Normal.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace platform;
using game::AS_Bullet;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A content folder of its own: the impact effect the bullets spawn is a prefab.
struct BulletContent {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("sniper-bullet-test-" + std::to_string(::getpid()));
    BulletContent() {
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
        write("build.yaml", "scenes:\n  - {index: 0, name: Empty, file: scenes/Empty.yaml}\n");
        write("scenes/Empty.yaml", "entities: []\n");
        write("prefabs/spark.yaml", "entities:\n  - name: Spark\n");
    }
    ~BulletContent() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void write(const std::string& file, const std::string& text) const {
        std::ofstream(dir / file) << text;
    }
};

const std::filesystem::path& content() {
    static const BulletContent folder;
    return folder.dir;
}

// Writes down every report a bullet gives its preset: "TargetHited A".
class RecordingPreset : public game::AS_ActionPreset {
  public:
    std::vector<std::string> reports;

    void Shoot(Entity&) override { reports.push_back("Shoot"); }
    void FirstDetected(AS_Bullet&, game::AS_BulletHiter& zone, Vec3) override {
        reports.push_back("FirstDetected " + zone.entity().name());
    }
    void TargetDetected(AS_Bullet&, game::AS_BulletHiter& zone, Vec3) override {
        reports.push_back("TargetDetected " + zone.entity().name());
    }
    void TargetHited(AS_Bullet&, game::AS_BulletHiter& zone, Vec3) override {
        reports.push_back("TargetHited " + zone.entity().name());
    }
    void OnBulletDestroy() override { reports.push_back("OnBulletDestroy"); }

    std::vector<std::string> only(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& r : reports)
            if (r.starts_with(kind))
                out.push_back(r);
        return out;
    }
};

// Bullets fly along +z from the origin at head height; one physics step per 0.02 s frame.
class BulletFlight : public ::testing::Test {
  protected:
    static constexpr double kStep = 0.02;

    BulletFlight() : t(960, 640, content()) {
        game::missionStatusCheck::EnemyDeadCount = 3;
        game::missionStatusCheck::thisInstance = nullptr;
        game::AS_ActionCamera::initialFixedTimeStep = 1;
    }

    World& world() { return t.engine.world(); }
    Entity& make(const std::string& name, Vec3 at, Entity* parent = nullptr) {
        Entity& e = world().createEntity(name, parent, 0, false);
        e.setPosition(at);
        return e;
    }
    Entity& live(Entity& e) {
        world().bringToLife(e);
        return e;
    }
    Entity& box(const std::string& name, Vec3 at, const std::string& tag = "Untagged",
                Vec3 size = {1, 2, 1}) {
        Entity& e = make(name, at);
        e.setTag(tag);
        e.addComponent<BoxCollider>().size = size;
        return live(e);
    }
    // A person: hit points on the root, a body zone named after the person.
    game::DamageManager& person(const std::string& name, float z) {
        Entity& root = make(name + ".root", {0, 1, z});
        auto& damage = root.addComponent<game::DamageManager>();
        Entity& body = make(name, {0, 1, z}, &root);
        body.addComponent<BoxCollider>().size = {1, 2, 1};
        body.addComponent<game::Hit_Body>();
        live(root);
        return damage;
    }
    // The level's action camera with a preset that records what it hears.
    RecordingPreset& recorder() {
        Entity& e = make("ActionCamera", {0, 5, -5});
        e.addComponent<Camera>().setEnabled(false);
        auto& cam = e.addComponent<game::AS_ActionCamera>();
        auto& preset = e.addComponent<RecordingPreset>();
        cam.ActionPresets = {&preset};
        live(e);
        return preset;
    }
    AS_Bullet& fire(const std::function<void(AS_Bullet&, Rigidbody&)>& setUp = {},
                    Vec3 from = {0, 1, 0}, Vec3 eulerDegrees = {0, 0, 0}) {
        Entity& e = make("Bullet", from);
        e.setEulerAngles(eulerDegrees);
        e.setTag("bullet");
        auto& body = e.addComponent<Rigidbody>();
        body.useGravity = false;
        auto& bullet = e.addComponent<AS_Bullet>();
        bullet.ParticleHit = {"prefabs/spark.yaml"};
        bullet.LifeTime = 5;
        if (setUp)
            setUp(bullet, body);
        live(e);
        return bullet;
    }
    void fly(int frames) { t.frames(frames, kStep); }
    std::vector<Entity*> sparks() {
        std::vector<Entity*> out;
        for (const auto& root : t.engine.world().roots())
            if (root->name() == "Spark")
                out.push_back(root.get());
        return out;
    }
    bool exists(const std::string& name) { return t.engine.world().findByName(name) != nullptr; }

    testing_support::TestEngine t;
};

// --- Order and stop ----------------------------------------------------------------------------

TEST_F(BulletFlight, PassesThroughPeopleNearestFirstAndStopsAtTheSceneCollider) {
    RecordingPreset& preset = recorder();
    auto& a = person("A", 33);
    auto& b = person("B", 36);
    box("Wall", {0, 1, 39}, "scene", {4, 4, 0.5f});
    auto& c = person("C", 42); // behind the wall
    AS_Bullet& bullet = fire();
    fly(8);

    EXPECT_EQ(a.hp, 90);
    EXPECT_EQ(b.hp, 90);
    EXPECT_EQ(c.hp, 100);
    ASSERT_EQ(sparks().size(), 1u) << "the wall is processed before the stop";
    EXPECT_NEAR(sparks()[0]->position().z, 38.75f, 1e-3f);
    EXPECT_NEAR(glm::dot(sparks()[0]->forward(), Vec3(0, 0, -1)), 1, 1e-4f) << "faces the shot";
    EXPECT_NEAR(bullet.runningLength, 35.5f, 1e-3f) << "moved to the last person's hit point";
    EXPECT_TRUE(bullet.destroyed);
    EXPECT_EQ(bullet.hitcount, 3);
    EXPECT_THAT(preset.reports, ElementsAre("Shoot", "FirstDetected A", "FirstDetected B",
                                            "FirstDetected C", "TargetDetected A", "TargetHited A",
                                            "TargetHited B", "OnBulletDestroy"));
    // Removed one second of game time after the stop, long before its life time ends.
    fly(45);
    EXPECT_TRUE(exists("Bullet"));
    fly(10);
    EXPECT_FALSE(exists("Bullet"));
}

// A slow bullet flies 0.2 units a step but every flight ray is at least 2 long, so about ten
// rays in a row cross each collider.
TEST_F(BulletFlight, OverlappingRaysHitEachColliderOnlyOnce) {
    box("Post0", {0, 1, 24}, "Untagged", {1, 2, 0.2f});
    box("Post1", {0, 1, 24.5f}, "Untagged", {1, 2, 0.2f});
    auto& p = person("P", 26);
    AS_Bullet& bullet = fire([](AS_Bullet& b, Rigidbody&) { b.MuzzleVelocity = 10; }, {0, 1, 2});
    fly(160);
    EXPECT_EQ(sparks().size(), 2u);
    EXPECT_EQ(p.hp, 90);
    EXPECT_EQ(bullet.hitcount, 3);
}

TEST_F(BulletFlight, AStruckBodyIsPushedAlongTheFlight) {
    Entity& crate = make("Crate", {0, 1, 33});
    crate.addComponent<BoxCollider>();
    auto& body = crate.addComponent<Rigidbody>();
    body.useGravity = false;
    live(crate);
    fire();
    fly(6);
    // 3000 units of force on a mass of 1 for one 0.02 s step.
    EXPECT_NEAR(body.velocity().z, 60, 0.5f);
    EXPECT_NEAR(body.velocity().x, 0, 1e-3f);
}

struct FirstRayCase {
    const char* name;
    float nearZ;
    std::vector<std::string> reports;
};

class BulletFirstRay : public BulletFlight, public ::testing::WithParamInterface<FirstRayCase> {};

// A person within the first ray's reach is hit by it; that bullet then reports nothing more
// than its shot, although it goes on hitting. Later rays that sweep back over a struck
// person never hit it again.
TEST_P(BulletFirstRay, APointBlankHitSilencesTheRestOfTheFlight) {
    RecordingPreset& preset = recorder();
    auto& nearPerson = person("Near", GetParam().nearZ);
    auto& farPerson = person("Far", 50);
    fire();
    fly(12);
    EXPECT_EQ(nearPerson.hp, 90);
    EXPECT_EQ(farPerson.hp, 90);
    EXPECT_THAT(preset.reports, ElementsAreArray(GetParam().reports));
}

INSTANTIATE_TEST_SUITE_P(Bullet, BulletFirstRay,
                         ::testing::Values(FirstRayCase{"beyond_the_first_ray",
                                                        33,
                                                        {"Shoot", "FirstDetected Near",
                                                         "FirstDetected Far", "TargetDetected Near",
                                                         "TargetHited Near", "TargetHited Far"}},
                                           FirstRayCase{"within_the_first_ray", 10, {"Shoot"}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- What a hit ray accepts ------------------------------------------------------------------

struct TagCase {
    const char* name;
    std::string tag;
    int sparks;
    bool stops;
};

class BulletTags : public BulletFlight, public ::testing::WithParamInterface<TagCase> {};

TEST_P(BulletTags, IgnoredAndOwnTagsAreNeverHitAndSceneStops) {
    box("Thing", {0, 1, 33}, GetParam().tag);
    AS_Bullet& bullet = fire();
    fly(6);
    EXPECT_EQ(static_cast<int>(sparks().size()), GetParam().sparks);
    EXPECT_EQ(bullet.destroyed, GetParam().stops);
}

INSTANTIATE_TEST_SUITE_P(Bullet, BulletTags,
                         ::testing::Values(TagCase{"untagged", "Untagged", 1, false},
                                           TagCase{"player", "Player", 0, false},
                                           TagCase{"bullets_own_tag", "bullet", 0, false},
                                           TagCase{"scene", "scene", 1, true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct ConeCase {
    const char* name;
    float speed;
    bool hitsFloor;
};

class BulletCone : public BulletFlight, public ::testing::WithParamInterface<ConeCase> {};

// Dropped from 20 units up, a slow bullet meets the floor more than 60 degrees below its
// launch axis as seen from the muzzle, and passes through it; a faster one meets it well
// inside the cone.
TEST_P(BulletCone, AColliderOutsideTheSixtyDegreeConeIsIgnored) {
    box("Floor", {0, -0.5f, 0}, "Untagged", {400, 1, 400});
    AS_Bullet& bullet = fire(
        [](AS_Bullet& b, Rigidbody& body) {
            b.MuzzleVelocity = GetParam().speed;
            body.useGravity = true;
        },
        {0, 20, 0});
    fly(150);
    EXPECT_EQ(sparks().size(), GetParam().hitsFloor ? 1u : 0u);
    EXPECT_EQ(bullet.hitcount, GetParam().hitsFloor ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Bullet, BulletCone,
                         ::testing::Values(ConeCase{"steep_drop_outside", 5, false},
                                           ConeCase{"shallow_drop_inside", 20, true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Hit budget ------------------------------------------------------------------------------

struct BudgetCase {
    const char* name;
    int hitCountMax;
    bool destroyWhenHit;
    int sparks;
    bool stops;
};

class BulletBudget : public BulletFlight, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(BulletBudget, StopsAfterItsHitBudgetEvenWithoutASceneCollider) {
    RecordingPreset& preset = recorder();
    for (int i = 0; i < 4; ++i)
        box("Post" + std::to_string(i), {0, 1, 33.0f + 2.0f * static_cast<float>(i)}, "Untagged",
            {1, 2, 0.5f});
    AS_Bullet& bullet = fire([](AS_Bullet& b, Rigidbody&) {
        b.HitCountMax = GetParam().hitCountMax;
        b.DestroyWhenHit = GetParam().destroyWhenHit;
    });
    fly(10);
    ASSERT_EQ(static_cast<int>(sparks().size()), GetParam().sparks);
    for (std::size_t i = 0; i < sparks().size(); ++i)
        EXPECT_NEAR(sparks()[i]->position().z, 32.75f + 2.0f * static_cast<float>(i), 1e-3f)
            << "nearest first";
    EXPECT_EQ(bullet.destroyed, GetParam().stops);
    EXPECT_EQ(preset.only("OnBulletDestroy").size(), GetParam().stops ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Bullet, BulletBudget,
                         ::testing::Values(BudgetCase{"defaults_pass_through", 10, false, 4, false},
                                           BudgetCase{"budget_of_two", 2, false, 2, true},
                                           BudgetCase{"budget_met_exactly", 4, false, 4, true},
                                           BudgetCase{"destroy_when_hit", 10, true, 1, true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Look-ahead of a falling bullet ----------------------------------------------------------

class BulletPrediction;

struct PredictionCase {
    const char* name;
    bool gravity;
    std::vector<std::string> firstDetected;
    // More on the arc, made before the shot.
    std::function<void(BulletPrediction&)> scenery = nullptr;
};

class BulletPrediction : public BulletFlight, public ::testing::WithParamInterface<PredictionCase> {
  public:
    // Where the arc passes `z` units downrange.
    static Vec3 onArc(float z) {
        const float t = z / 50;
        return {0, 10 - 0.5f * 9.81f * t * t, z};
    }
    Entity& thing(const std::string& name, Vec3 at, bool zone) {
        Entity& e = make(name, at);
        e.addComponent<BoxCollider>();
        if (zone)
            e.addComponent<game::Hit_Normal>();
        return live(e);
    }
};

// At 50 units per second from 10 units up, the arc passes z = 25 about 1.2 units below the
// launch axis: only the predicted trajectory finds the zone there, only the straight
// look-ahead the zone on the axis far beyond. The look-ahead sees through scenery and finds
// the nearest zone on the arc.
TEST_P(BulletPrediction, AGravityBulletSeesZonesAlongItsArc) {
    RecordingPreset& preset = recorder();
    thing("OnArc", onArc(25), true);
    thing("OnLine", {0, 10, 60}, true);
    if (GetParam().scenery)
        GetParam().scenery(*this);
    fire(
        [](AS_Bullet& b, Rigidbody& body) {
            b.MuzzleVelocity = 50;
            body.useGravity = GetParam().gravity;
        },
        {0, 10, 0});
    fly(1);
    EXPECT_THAT(preset.only("FirstDetected"), ElementsAreArray(GetParam().firstDetected));
}

INSTANTIATE_TEST_SUITE_P(
    Bullet, BulletPrediction,
    ::testing::Values(
        PredictionCase{"gravity_follows_the_arc", true, {"FirstDetected OnArc"}},
        PredictionCase{"no_gravity_looks_straight", false, {"FirstDetected OnLine"}},
        PredictionCase{"through_a_wall",
                       true,
                       {"FirstDetected OnArc"},
                       [](BulletPrediction& test) { test.thing("Wall", test.onArc(22), false); }},
        PredictionCase{"the_nearer_zone",
                       true,
                       {"FirstDetected Nearer"},
                       [](BulletPrediction& test) { test.thing("Nearer", test.onArc(18), true); }},
        PredictionCase{
            "a_zone_the_rays_ignore",
            true,
            {"FirstDetected OnArc"},
            [](BulletPrediction& test) {
                test.thing("Ignored", test.onArc(18), true).setLayer(kIgnoreRaycastLayer);
            }}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
