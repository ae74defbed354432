// Hit zones and damage: what body, head and plain zones deal, when a character dies, which
// corpse replaces it and how it is posed, and what a hit tells the mission.

#include "core/missionStatusCheck.h"
#include "platform/audio.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "platform/trace.h"
#include "sniper/AS_Bullet.h"
#include "sniper/AS_RagdollReplace.h"
#include "sniper/AS_SoundOnHit.h"
#include "sniper/DamageManager.h"
#include "sniper/Hit_Body.h"
#include "sniper/Hit_Head.h"
#include "sniper/Hit_Normal.h"
#include "sniper/RagdollForce.h"
#include "sniper/ShellDrop.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform;
using game::DamageManager;
using game::missionStatusCheck;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Corpses with a skeleton like the people's, and a lingering hit effect, as prefabs.
struct DamageContent {
    // The process id in the name gives each test process its own folder, so processes running side
    // by side do not overwrite or delete each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("sniper-damage-test-" + std::to_string(::getpid()));
    // Both subfolders must exist before the first write, because an ofstream does not create
    // missing directories.
    DamageContent() {
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
        write("build.yaml", "scenes:\n  - {index: 0, name: Empty, file: scenes/Empty.yaml}\n");
        write("scenes/Empty.yaml", "entities: []\n");
        write("prefabs/blood.yaml", "entities:\n  - name: Blood\n");
        write("prefabs/puff.yaml", "entities:\n  - name: Puff\n");
        // The digit in the root's name tells which template was used: corpses() reports "Corpse0"
        // to "Corpse2". Hips and Head carry the same names and nesting as in person(), so a pose
        // can be matched by name.
        for (int i = 0; i < 3; ++i)
            write("prefabs/corpse" + std::to_string(i) + ".yaml",
                  "entities:\n"
                  "  - name: Corpse" +
                      std::to_string(i) +
                      "\n"
                      "    components:\n"
                      "      - AS_RagdollReplace: {}\n"
                      "    children:\n"
                      "      - name: Hips\n"
                      "        children:\n"
                      "          - name: Head\n");
    }
    // The overload with an error code reports a failed removal through ec instead of throwing,
    // since an exception leaving a destructor would end the process.
    ~DamageContent() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // can be read as soon as this returns.
    void write(const std::string& file, const std::string& text) const {
        std::ofstream(dir / file) << text;
    }
};

// The folder is built on the first call, shared by every test in the process and removed when the
// statics are destroyed at exit. Tests must therefore leave its files unchanged.
const std::filesystem::path& content() {
    static const DamageContent folder;
    return folder.dir;
}

// The score keeper a level may hold: takes every kill's points and shot distance.
class Tally : public Component, public game::ScoreKeeper {
  public:
    // One entry per AddScore call, in call order, so a kill reported twice shows up as a second
    // entry.
    std::vector<std::pair<int, float>> scores;
    void AddScore(int score, float distance) override { scores.emplace_back(score, distance); }
};

struct RecordingAudio final : AudioDevice {
    std::vector<std::pair<std::string, float>> played; // clip, pitch
    void playOneShot(const SoundClip& clip, float, float pitch) override {
        played.emplace_back(clip.id, pitch);
    }
    bool silent() const override { return false; }
};

enum class Zone { Body, Head, Normal };

// A person at (2, 0, 10) turned 30 degrees: hit points on the root "Person", a body zone on
// its child "Hips", a head zone below that. The shot comes from the origin.
class Damage : public ::testing::Test {
  protected:
    // The mission counter and instance pointer are statics that outlive a test, so both are set
    // afresh here. Starting at 3 makes a single kill visible as 2 and keeps it distinct from the
    // zeroing an innocent hit causes.
    Damage() : t(960, 640, content()) {
        missionStatusCheck::EnemyDeadCount = 3;
        // A mission flag test points this at a component in its own world, which is gone by the
        // time the next fixture is built.
        missionStatusCheck::thisInstance = nullptr;
        t.engine.setAudio(&audio);
        Entity& shooter = world().createEntity("Shot", nullptr, 0, false); // never flies
        // The turn gives the bullet a direction off the axes, which the check on the blood
        // effect's heading relies on.
        shooter.setEulerAngles({0, 10, 0});
        bullet = &shooter.addComponent<game::AS_Bullet>();
        // shotDistance() repeats this point as a constant; change the two together or the score
        // distances no longer match.
        bullet->pointShoot = {0, 1, 0};
    }
    // A test may have handed the trace a stream local to its body, which is already destroyed
    // here. This body runs before the members are destroyed, so tearing down the engine cannot
    // write to that stream.
    ~Damage() override { trace::setSink(nullptr); }

    World& world() { return t.engine.world(); }
    // Callers add components and fill in their fields first and then pass the top entity to
    // bringToLife, so the components start with their final values.
    Entity& make(const std::string& name, Entity* parent = nullptr) {
        return world().createEntity(name, parent, 0, false);
    }

    // Builds the whole person before bringing it to life. The number of corpses sets how many
    // templates deadbody holds, and the position in that list matters: with three of them a body
    // kill uses index 0 and a head kill index 2.
    void person(int corpses, const std::string& bodyTag = "Target",
                const std::string& headTag = "Target") {
        root = &make("Person");
        root->setPosition({2, 0, 10});
        root->setEulerAngles({0, 30, 0});
        damage = &root->addComponent<DamageManager>();
        for (int i = 0; i < corpses; ++i)
            damage->deadbody.push_back({"prefabs/corpse" + std::to_string(i) + ".yaml"});
        hips = &make("Hips", root);
        hips->setLocalPosition({0, 1, 0});
        // Tilting the hips and turning the head gives each level its own rotation, so a corpse
        // that copied only positions, or only the root's turn, would fail the pose checks.
        hips->setLocalEulerAngles({10, 0, 5});
        hips->setTag(bodyTag);
        hips->addComponent<BoxCollider>().size = {0.6f, 0.8f, 0.4f};
        body = &hips->addComponent<game::Hit_Body>();
        head = &make("Head", hips);
        head->setLocalPosition({0, 0.7f, 0});
        head->setLocalEulerAngles({0, 20, 0});
        head->setTag(headTag);
        head->addComponent<SphereCollider>().radius = 0.15f;
        headZone = &head->addComponent<game::Hit_Head>();
        world().bringToLife(*root);
        t.frames(1); // the zones find their damage receiver
    }
    // Body and Head need person() to have run, as their pointers are null until then. Normal
    // builds a new crate on each call, so a test that needs the zone again must keep the returned
    // reference.
    game::AS_BulletHiter& zone(Zone z) {
        if (z == Zone::Body)
            return *body;
        if (z == Zone::Head)
            return *headZone;
        Entity& prop = make("Crate");
        prop.setPosition({0, 1, 5});
        prop.addComponent<BoxCollider>();
        auto& plain = prop.addComponent<game::Hit_Normal>();
        world().bringToLife(prop);
        return plain;
    }
    // Calls OnHit directly, with no flight or ray cast, so the result does not depend on aim. The
    // hit point is the zone entity's own position, which is where the effect tests then look for
    // the blood and the sound.
    void shoot(game::AS_BulletHiter& at) {
        RaycastHit hit;
        hit.point = at.entity().position();
        hit.normal = {0, 0, -1};
        hit.collider = at.entity().getComponent<Collider>();
        at.OnHit(hit, *bullet);
    }
    Entity* named(const std::string& name) { return world().findByName(name); }
    // Looks at root entities only and keeps their order. An empty result means no corpse has been
    // spawned or all have been removed.
    std::vector<std::string> corpses() {
        std::vector<std::string> out;
        for (const auto& e : world().roots())
            if (e->name().starts_with("Corpse"))
                out.push_back(e->name());
        return out;
    }
    // Measured from the bullet's pointShoot. For the body zone at (2, 1, 10) this is the root of 4
    // + 0 + 100, about 10.2.
    float shotDistance(const Entity& at) const {
        return glm::distance(Vec3(0, 1, 0), at.position());
    }

    testing_support::TestEngine t;
    RecordingAudio audio;
    game::AS_Bullet* bullet = nullptr;
    // The world owns what these point to. They are set by person() and must not be used once the
    // person has been removed, which happens within about a second of a death; look it up with
    // named() instead.
    Entity* root = nullptr;
    Entity* hips = nullptr;
    Entity* head = nullptr;
    DamageManager* damage = nullptr;
    game::Hit_Body* body = nullptr;
    game::Hit_Head* headZone = nullptr;
};

// --- Damage and death ------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    Zone zone;
    int hpBefore;
    int hpAfter;
    // Name of the corpse root expected after the shot; no value means the person survives.
    std::optional<std::string> corpse;
    int points; // reported to the score keeper; 0: no kill
};

class DamageTable : public Damage, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageTable, BodyDealsTenHeadThirtyAndZeroHitPointsKill) {
    const DamageCase& c = GetParam();
    // Created ahead of the person, so the keeper is already in the world when any of the person's
    // components first run.
    Entity& keeper = t.entity("ScoreKeeper");
    auto& tally = keeper.addComponent<Tally>();
    person(3);
    damage->hp = c.hpBefore;
    // Held as a reference because a second zone() call would build another crate in the plain
    // case.
    game::AS_BulletHiter& struck = zone(c.zone);
    shoot(struck);

    EXPECT_EQ(damage->hp, c.hpAfter);
    // No frame has run since the shot, so these checks require the corpse, the counter and the
    // deactivation to be settled inside the hit itself. The person is only inactive at this point
    // and is removed later.
    const bool killed = c.corpse.has_value();
    EXPECT_EQ(corpses(), killed ? std::vector<std::string>{*c.corpse} : std::vector<std::string>{});
    EXPECT_EQ(missionStatusCheck::EnemyDeadCount, killed ? 2 : 3);
    EXPECT_EQ(root->activeSelf(), !killed);
    if (killed) {
        // Asserts rather than expects, since the next line reads the first entry. The distance is
        // left open here and compared with float tolerance below.
        ASSERT_THAT(tally.scores, ElementsAre(::testing::Pair(c.points, ::testing::_)));
        EXPECT_FLOAT_EQ(tally.scores[0].second, shotDistance(struck.entity()));
    } else {
        EXPECT_THAT(tally.scores, IsEmpty());
    }
}

// The rows pin both sides of the limit: 11 - 10 = 1 survives, while 10 - 10 = 0 and 30 - 30 = 0
// kill. Hit points are not clamped, so 5 - 30 stays at -25. With three templates the zone also
// selects the corpse and the points: index 0 and 10 for the body, index 2 and 50 for the head.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamageTable,
    ::testing::Values(DamageCase{"body_hit", Zone::Body, 100, 90, std::nullopt, 0},
                      DamageCase{"head_hit", Zone::Head, 100, 70, std::nullopt, 0},
                      DamageCase{"plain_zone_deals_nothing", Zone::Normal, 10, 10, std::nullopt, 0},
                      DamageCase{"body_leaves_one", Zone::Body, 11, 1, std::nullopt, 0},
                      DamageCase{"body_kill_at_exactly_zero", Zone::Body, 10, 0, "Corpse0", 10},
                      DamageCase{"head_kill_at_exactly_zero", Zone::Head, 30, 0, "Corpse2", 50},
                      DamageCase{"head_overkill", Zone::Head, 5, -25, "Corpse2", 50}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Damage, TheCorpseTakesThePoseAndThePersonGoes) {
    person(3);
    damage->hp = 10;
    // Taken before the shot, so the corpse is compared with the pose at the moment of death.
    const Vec3 hipsAt = hips->position(), headAt = head->position();
    const Quat hipsTurn = hips->rotation(), headTurn = head->rotation();
    shoot(*body);

    Entity* corpse = named("Corpse0");
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(damage->ragdollReplace.get(), corpse->getComponent<game::AS_RagdollReplace>());
    EXPECT_NEAR(glm::distance(corpse->position(), root->position()), 0, 1e-5f);
    Entity& corpseHips = *corpse->child("Hips");
    Entity& corpseHead = *corpseHips.child("Head");
    EXPECT_NEAR(glm::distance(corpseHips.position(), hipsAt), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(corpseHead.position(), headAt), 0, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1
    // for equal turns; hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(corpseHips.rotation(), hipsTurn)), 1, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(corpseHead.rotation(), headTurn)), 1, 1e-5f);

    t.frames(1);
    EXPECT_EQ(damage->ragdollReplace->LootAtObject.get(), corpse) << "looks at its own root";
    t.frames(50, 0.02); // 1 s of game time
    EXPECT_EQ(named("Person"), nullptr);
    EXPECT_NE(named("Corpse0"), nullptr);
    // Another 9 s, about 10 s since the shot: the corpse outlasts the person but is cleaned up
    // too, and neither removal may change the counter again.
    t.frames(450, 0.02);
    EXPECT_EQ(named("Corpse0"), nullptr);
    EXPECT_EQ(missionStatusCheck::EnemyDeadCount, 2) << "counted once";
}

struct MissingCorpseCase {
    const char* name;
    // How many entries deadbody gets. A head kill wants index 2, so one or two templates leave it
    // without a match; a body kill wants index 0 and lacks it only when the list is empty.
    int templates;
    Zone zone;
    std::vector<std::string> possible; // empty: never dies
};

class DamageMissingCorpse : public Damage,
                            public ::testing::WithParamInterface<MissingCorpseCase> {};

// A kill whose corpse index has no template is completed in the next frame with a random
// one; without any template the character is never counted.
TEST_P(DamageMissingCorpse, DeathWaitsForACorpse) {
    const MissingCorpseCase& c = GetParam();
    person(c.templates);
    // Low enough for either zone to kill: 1 - 10 = -9 for the body, 1 - 30 = -29 for the head.
    damage->hp = 1;
    shoot(zone(c.zone));
    // Straight after the shot nothing has changed except the hit points: the person stays active
    // and uncounted until a corpse can take its place.
    EXPECT_THAT(corpses(), IsEmpty());
    EXPECT_EQ(missionStatusCheck::EnemyDeadCount, 3);
    EXPECT_TRUE(root->activeSelf());

    t.frames(1);
    // Ten more frames show that this state is stable: with no template the person stays active
    // although its hit points are at or below zero.
    if (c.possible.empty()) {
        t.frames(10);
        EXPECT_THAT(corpses(), IsEmpty());
        EXPECT_EQ(missionStatusCheck::EnemyDeadCount, 3);
        EXPECT_TRUE(root->activeSelf());
        EXPECT_LE(damage->hp, 0);
        return;
    }
    ASSERT_EQ(corpses().size(), 1u);
    // The replacement is picked at random, so the test accepts any listed template instead of a
    // fixed one.
    EXPECT_THAT(c.possible, ::testing::Contains(corpses()[0]));
    EXPECT_EQ(missionStatusCheck::EnemyDeadCount, 2);
    EXPECT_FALSE(root->activeSelf());
    // Hit points remain at or below zero after the death, so further frames check that the kill is
    // not completed and counted a second time.
    t.frames(5);
    EXPECT_EQ(missionStatusCheck::EnemyDeadCount, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamageMissingCorpse,
    ::testing::Values(MissingCorpseCase{"head_kill_one_template", 1, Zone::Head, {"Corpse0"}},
                      MissingCorpseCase{
                          "head_kill_two_templates", 2, Zone::Head, {"Corpse0", "Corpse1"}},
                      MissingCorpseCase{"no_templates", 0, Zone::Body, {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- What a hit tells the mission ------------------------------------------------------------

struct FlagCase {
    const char* name;
    Zone zone;
    // Given to both the hips and the head, so a head row shows what the head zone does with the
    // very same tag.
    std::string tag;
    int hp;
    bool identificationBefore;
    bool identificationAfter;
    int counterAfter; // from 3
    bool logged;
};

class DamageMissionFlags : public Damage, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(DamageMissionFlags, BodyHitsMarkTargetsAndInnocents) {
    const FlagCase& c = GetParam();
    std::ostringstream traced;
    // Installed before the shot so that the log line is captured; the fixture's destructor takes
    // it out again.
    trace::setSink(&traced);
    Entity& level = make("Level"); // never brought to life: only its flag is used
    auto& status = level.addComponent<missionStatusCheck>();
    status.EnemyIdentification = c.identificationBefore;
    // The static pointer is set by hand because the level is not brought to life.
    missionStatusCheck::thisInstance = &status;
    person(3, c.tag, c.tag);
    damage->hp = c.hp;
    shoot(zone(c.zone));

    EXPECT_EQ(status.EnemyIdentification, c.identificationAfter);
    EXPECT_EQ(missionStatusCheck::EnemyDeadCount, c.counterAfter);
    // Matches a piece of the trace's JSON text exactly, including the space after the equals sign.
    // The opposite check below looks for the bare word, so a log line with any other tag fails it
    // too.
    const auto line = HasSubstr(R"("ev":"log","text":"hittedTag= Innocent")");
    if (c.logged)
        EXPECT_THAT(traced.str(), line);
    else
        EXPECT_THAT(traced.str(), Not(HasSubstr("hittedTag")));
}

// Only body hits react to the tag. Target turns the flag on and leaves the counter to kills;
// Innocent turns it off, zeroes the counter and logs; an untagged body changes nothing. Head hits
// leave flag and counter alone with either tag, as long as nobody dies.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamageMissionFlags,
    ::testing::Values(FlagCase{"target_body", Zone::Body, "Target", 100, false, true, 3, false},
                      FlagCase{"target_body_kill", Zone::Body, "Target", 10, false, true, 2, false},
                      FlagCase{"target_head", Zone::Head, "Target", 100, false, false, 3, false},
                      FlagCase{"innocent_body", Zone::Body, "Innocent", 100, true, false, 0, true},
                      // The kill is counted first, then the counter is zeroed.
                      FlagCase{"innocent_body_kill", Zone::Body, "Innocent", 10, true, false, 0,
                               true},
                      FlagCase{"innocent_head", Zone::Head, "Innocent", 100, true, true, 3, false},
                      FlagCase{"untagged_body", Zone::Body, "Untagged", 100, true, true, 3, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Damage, AnInnocentHitWithoutAMissionScriptStillZeroesTheCounter) {
    // The fixture has left thisInstance null, so the hit has no flag to change and must cope with
    // that. The counter is static and can be zeroed without an instance.
    person(3, "Innocent");
    shoot(*body);
    EXPECT_EQ(missionStatusCheck::EnemyDeadCount, 0);
}

// --- Effects of a hit ------------------------------------------------------------------------

struct EffectCase {
    const char* name;
    Zone zone;
    float timeScale;
    // The larger of 0.5 and the time scale: 0.1 gives 0.5, while 0.7 and 1 pass through unchanged.
    float firstPitch; // floored at 0.5 when the sound starts
};

class DamageEffects : public Damage, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(DamageEffects, EveryZoneLeavesItsEffectAndPlaysAHitSound) {
    const EffectCase& c = GetParam();
    person(3);
    game::AS_BulletHiter& struck = zone(c.zone);
    // Effect, duration and sounds have to be in place before the shot, as the hit spawns the blood
    // and the sound object at once, before any frame runs.
    struck.DecayFX = {"prefabs/blood.yaml"};
    struck.DecayDuration = 1;
    struck.Sounds = {{"sound.a"}, {"sound.b"}};
    // Set before the shot so that the sound already starts under this time scale.
    t.engine.clock().setTimeScale(c.timeScale);
    shoot(struck);

    Entity* blood = named("Blood");
    ASSERT_NE(blood, nullptr);
    const Vec3 point = struck.entity().position();
    EXPECT_NEAR(glm::distance(blood->position(), point), 0, 1e-5f);
    // The effect faces along the bullet's flight, tipped downwards: a level unit vector lowered by
    // 0.2 points about 11 degrees below the horizon.
    const Vec3 along = glm::normalize(bullet->entity().forward() - 0.2f * kWorldUp);
    EXPECT_NEAR(glm::dot(blood->forward(), along), 1, 1e-5f);
    Entity* sound = named("SoundHit");
    ASSERT_NE(sound, nullptr);
    EXPECT_NEAR(glm::distance(sound->position(), point), 0, 1e-5f);

    // The clip is played during the first frame after the hit, not in the hit itself. The recorded
    // pitch is the one at the start; the source's own pitch has moved on to the time scale by the
    // end of that frame, from 0.5 to 0.1 in the slow-motion case.
    t.frames(1);
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_THAT(audio.played[0].first, AnyOf("sound.a", "sound.b"));
    EXPECT_FLOAT_EQ(audio.played[0].second, c.firstPitch);
    EXPECT_FLOAT_EQ(sound->getComponent<AudioSource>()->pitch, c.timeScale)
        << "then follows the time scale";

    // Sound and effect go after 3 s and DecayDuration of game time.
    t.engine.clock().setTimeScale(1);
    // 90 frames of 0.02 s are 1.8 s, past the effect's 1 s but short of the sound's 3 s. The 70
    // frames after that bring the total to 3.2 s.
    t.frames(90, 0.02);
    EXPECT_EQ(named("Blood"), nullptr);
    EXPECT_NE(named("SoundHit"), nullptr);
    t.frames(70, 0.02);
    EXPECT_EQ(named("SoundHit"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageEffects,
                         ::testing::Values(EffectCase{"body", Zone::Body, 1, 1},
                                           EffectCase{"head_in_slow_motion", Zone::Head, 0.1f,
                                                      0.5f},
                                           EffectCase{"plain", Zone::Normal, 0.7f, 0.7f}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Damage, ASpentCaseClinksAndPuffsWhereItLands) {
    Entity& floor = make("Floor");
    // Centred half a metre down and 1 thick, the floor has its top at y = 0. The shell, 0.1 on
    // each side, therefore rests with its centre at 0.05.
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {20, 1, 20};
    world().bringToLife(floor);
    Entity& shell = make("Shell");
    shell.setPosition({0, 0.5f, 0});
    shell.addComponent<AudioSource>();
    shell.addComponent<BoxCollider>().size = Vec3(0.1f);
    shell.addComponent<Rigidbody>();
    auto& drop = shell.addComponent<game::ShellDrop>();
    drop.Sounds = {{"sound.clink"}};
    drop.ParticleHit = {"prefabs/puff.yaml"};
    world().bringToLife(shell);
    t.engine.clock().setTimeScale(0.5f);
    t.frames(60, 0.02);

    ASSERT_FALSE(audio.played.empty());
    // The shell may bounce and sound more than once, so every recorded clink is checked and no
    // fixed number is expected.
    for (const auto& [clip, pitch] : audio.played) {
        EXPECT_EQ(clip, "sound.clink");
        EXPECT_FLOAT_EQ(pitch, 0.5f) << "follows the time scale";
    }
    // A lookup by name yields a single entity, so the roots are scanned to count all puffs.
    std::vector<Entity*> puffs;
    for (const auto& e : world().roots())
        if (e->name() == "Puff")
            puffs.push_back(e.get());
    EXPECT_EQ(puffs.size(), audio.played.size()) << "a puff with every clink";
    ASSERT_FALSE(puffs.empty());
    EXPECT_NEAR(puffs[0]->position().y, 0.05f, 0.05f) << "on the floor";
    // A Ref turns false once its entity is destroyed, whereas the raw pointer in puffs could not
    // be tested after that.
    const Ref<Entity> first = puffs[0];
    t.engine.clock().setTimeScale(1);
    // 160 frames of 0.02 s make 3.2 s, just over the puff's lifetime.
    t.frames(160, 0.02);
    EXPECT_FALSE(first) << "gone 3 s later";
}

TEST_F(Damage, RagdollForceStartsEveryBodyOfTheCorpseAtOneVelocity) {
    // Gravity is off and the 0.3 wide boxes stand at least 2 apart, so neither falling nor contact
    // can alter a velocity before it is checked.
    auto limb = [&](const std::string& name, Entity* parent, Vec3 at) -> Rigidbody& {
        Entity& e = make(name, parent);
        e.setPosition(at);
        e.addComponent<BoxCollider>().size = Vec3(0.3f);
        auto& rigidbody = e.addComponent<Rigidbody>();
        rigidbody.useGravity = false;
        return rigidbody;
    };
    Rigidbody& pelvis = limb("Ragdoll", nullptr, {0, 5, 0});
    Rigidbody& leg = limb("Leg", &pelvis.entity(), {2, 5, 0});
    Rigidbody& foot = limb("Foot", &leg.entity(), {4, 5, 0});
    // Outside the ragdoll's hierarchy but in the same world: it shows that the push reaches only
    // bodies at or below the entity holding the component.
    Rigidbody& bystander = limb("Bystander", nullptr, {-4, 5, 0});
    // Set on the top body alone and before it is brought to life; leg and foot must get the
    // velocity through the hierarchy, two levels deep.
    pelvis.entity().addComponent<game::RagdollForce>().startingVelocity = {1, 2, 3};
    world().bringToLife(pelvis.entity());
    world().bringToLife(bystander.entity());
    t.frames(1);
    for (const Rigidbody* part : {&pelvis, &leg, &foot})
        EXPECT_TRUE(glm::distance(part->velocity(), Vec3(1, 2, 3)) < 1e-4f)
            << part->entity().name();
    EXPECT_FLOAT_EQ(glm::length(bystander.velocity()), 0);
}

// --- Posing a corpse -------------------------------------------------------------------------

TEST_F(Damage, CopyTransformsRecurseMatchesChildrenByNameLevelByLevel) {
    // Builds the same small skeleton twice, so that the differences made to the copy below are the
    // only ones.
    auto tree = [&](const std::string& top) {
        Entity& r = make(top);
        Entity& spine = make("Spine", &r);
        make("Head", &spine);
        make("Arm", &r);
        return &r;
    };
    Entity& src = *tree("Living");
    src.setPosition({1, 2, 3});
    src.setEulerAngles({0, 45, 0});
    src.child("Spine")->setLocalPosition({0, 1, 0});
    src.child("Spine")->setLocalEulerAngles({20, 0, 0});
    src.find("Spine/Head")->setLocalPosition({0, 0.5f, 0.1f});
    src.child("Arm")->setLocalPosition({0.4f, 0.9f, 0});

    Entity& dst = *tree("Corpse");
    make("Tail", dst.child("Spine"));               // nothing of that name in the living model
    // Added last, which is why the check further down finds it as the last child of the root.
    make("Head", &dst).setLocalPosition({0, 9, 0}); // a Head, but not under Spine
    // With the name changed, the living Arm has no partner in the copy, and Leg has none in the
    // living model.
    dst.child("Arm")->setName("Leg");
    game::DamageManager::CopyTransformsRecurse(src, dst);

    // Compares world poses, so a child only matches when its parents were posed correctly as well.
    auto same = [](const Entity& a, const Entity& b) {
        return glm::distance(a.position(), b.position()) < 1e-5f &&
               std::abs(glm::dot(a.rotation(), b.rotation())) > 1 - 1e-5f;
    };
    EXPECT_TRUE(same(dst, src));
    EXPECT_TRUE(same(*dst.child("Spine"), *src.child("Spine")));
    EXPECT_TRUE(same(*dst.find("Spine/Head"), *src.find("Spine/Head")));
    EXPECT_FLOAT_EQ(dst.find("Spine/Tail")->localPosition().y, 0) << "kept its own place";
    EXPECT_FLOAT_EQ(dst.children().back()->localPosition().y, 9) << "matched level by level";
    // Leg still sits at the root's own position, while the living Arm is offset from it by 0.4 and
    // 0.9.
    EXPECT_FALSE(same(*dst.child("Leg"), *src.child("Arm")));
}

} // namespace
