// The scene tree's geometry and searches, static events, the random generators and the screen
// rectangles of GUI textures.

#include "platform/engine.h"
#include "platform/events.h"
#include "platform/gui/legacy.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/scene/world.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::Component;
using platform::Entity;
using platform::Quat;
using platform::Vec3;
using ::testing::ElementsAre;

// Empty component kinds for the searches to tell apart. SpecialMarker derives from Marker, so a
// query for Marker has to return it as well, while Other must never turn up in one.
class Marker : public Component {};
class Other : public Component {};
class SpecialMarker : public Marker {};

// Only Marker and Other get registered names. SpecialMarker is used solely through
// addComponent<SpecialMarker>(), which the tests call without registering it.
void registerTestScripts(platform::ComponentRegistry& r) {
    r.add<Marker>("Marker");
    r.add<Other>("Other");
}

// The default size of 960 by 640 is also what the first GUI rectangle cases are worked out for, so
// changing it here does not move them: they pass their own size.
platform::EngineOptions minimal(int width = 960, int height = 640) {
    platform::EngineOptions o;
    o.contentDir = std::filesystem::path(SNIPER_TEST_FIXTURES) / "minimal";
    o.width = width;
    o.height = height;
    return o;
}

// Each axis gets its own non-fatal check, so one failure reports all the axes that are off. The
// tolerance is absolute, in the units of the vector: world units for positions, degrees for Euler
// angles.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// The largest distance between where the two rotations take the forward and up axes.
float rotationGap(Quat a, Quat b) {
    // Quaternions are compared by what they do, because q and -q are the same rotation with
    // different components. Two axes are needed: a turn about forward leaves forward where it was
    // and shows only in up. For small differences the result is close to the angle in radians,
    // between about 0.7 and 1 times it.
    return std::max(glm::length(a * platform::kWorldForward - b * platform::kWorldForward),
                    glm::length(a * platform::kWorldUp - b * platform::kWorldUp));
}

// Each test gets a fresh fixture and so a world of its own; entities made in one test are not
// there in the next.
class Scene : public ::testing::Test {
  protected:
    // The engine is a member, so it is built before this body silences the log and destroyed after
    // the destructor's body has turned it back on. The quiet spell covers the test body.
    Scene() : engine(minimal(), registerTestScripts) { platform::log::setQuiet(true); }
    ~Scene() override { platform::log::setQuiet(false); }
    // Without a parent the entity sits at the top of the tree, after the top entities made before
    // it. The order of these calls therefore matters to the tests that check search order.
    Entity& entity(const std::string& name, Entity* parent = nullptr) {
        return engine.world().createEntity(name, parent);
    }
    platform::Engine engine;
};

// --- Transforms -------------------------------------------------------------------------------

TEST_F(Scene, ChildWorldTransformAppliesParentTranslationRotationAndScale) {
    // The parent combines a move, a quarter turn and a scale, so a transform that applied them in
    // the wrong order would land elsewhere.
    Entity& parent = entity("Parent");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    Entity& child = entity("Child", &parent);

    child.setLocalPosition({1, 0, 0});
    expectNear(child.position(), {10, 0, -2}); // +x turned to -z, doubled
    child.setLocalPosition({0, 0, 1});
    // Scale first, then turn, then move: (0, 0, 1) doubles to (0, 0, 2), the quarter turn takes +z
    // to +x giving (2, 0, 0), and adding the parent's (10, 0, 0) gives (12, 0, 0).
    expectNear(child.position(), {12, 0, 0});
    child.setLocalPosition({0, 3, 0});
    expectNear(child.position(), {10, 6, 0});

    // Setting a world position has to undo the parent's transform in reverse. (10, 0, 4) less (10,
    // 0, 0) is (0, 0, 4), turning back gives (-4, 0, 0), and halving gives the local (-2, 0, 0).
    child.setPosition({10, 0, 4});
    expectNear(child.localPosition(), {-2, 0, 0});
    expectNear(child.lossyScale(), {2, 2, 2});
    // The direction stays of unit length even though the parent's scale is 2.
    expectNear(child.forward(), {1, 0, 0});
    expectNear(child.inverseTransformPoint(child.transformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(Scene, SetParentKeepsTheWorldTransformUnlessAskedNotTo) {
    Entity& parent = entity("Parent");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    Entity& child = entity("Child");
    child.setLocalPosition({5, 1, 0});
    child.setLocalEulerAngles({10, 20, 30});
    // Taken while the child is still a top entity, to compare with after the move under a turned
    // parent.
    const Quat rotation = child.rotation();

    child.setParent(&parent);
    EXPECT_EQ(child.parent(), &parent);
    expectNear(child.position(), {5, 1, 0});
    EXPECT_LT(rotationGap(child.rotation(), rotation), 1e-5f);
    expectNear(child.lossyScale(), {1, 1, 1});
    // The parent's scale of 2 has to be cancelled for the world scale to stay 1, hence 0.5 on each
    // axis.
    expectNear(child.localScale(), {0.5f, 0.5f, 0.5f});

    // With no parent the local and world transforms are the same thing, so the kept world position
    // shows up as the local one.
    child.setParent(nullptr);
    EXPECT_EQ(child.parent(), nullptr);
    expectNear(child.localPosition(), {5, 1, 0});
    EXPECT_EQ(child.path(), "/Child");

    // Passing false keeps the local numbers and lets the world placement jump: (5, 1, 0) doubles
    // to (10, 2, 0), turns to (0, 2, -10) and moves to (10, 2, -10).
    child.setParent(&parent, false);
    expectNear(child.localPosition(), {5, 1, 0});
    expectNear(child.position(), {10, 2, -10});
    EXPECT_EQ(child.path(), "/Parent/Child");
}

// World placements are kept between reads: every kind of change above an entity, or to it,
// must reach what it reads next, and its placement stamp must move.
TEST_F(Scene, WorldPlacementFollowsEveryChangeAboveAndAtTheEntity) {
    Entity& top = entity("Top");
    Entity& other = entity("Other");
    Entity& mid = entity("Mid", &top);
    Entity& leaf = entity("Leaf", &mid);
    other.setLocalPosition({0, 5, 0});
    top.setLocalPosition({1, 2, 3});
    mid.setLocalEulerAngles({0, 90, 0});
    leaf.setLocalPosition({0, 0, 1});
    // The same chain multiplied out afresh, from the local transforms.
    const auto expected = [&] {
        // Built only from local values, so it shares nothing with the kept world placements being
        // checked, and a stale one cannot hide in both sides of the comparison.
        glm::mat4 m(1);
        std::vector<const Entity*> chain;
        // Walking up from the leaf and inserting at the front leaves the topmost ancestor first,
        // the order the matrices must be multiplied in.
        for (const Entity* e = &leaf; e; e = e->parent())
            chain.insert(chain.begin(), e);
        for (const Entity* e : chain)
            m = m * glm::translate(glm::mat4(1), e->localPosition()) *
                glm::mat4_cast(e->localRotation()) * glm::scale(glm::mat4(1), e->localScale());
        return m;
    };
    // reachesLeaf is false for an edit that must leave the leaf's stamp alone, because it touches
    // an entity that is no longer above the leaf.
    struct Edit {
        const char* name;
        std::function<void()> apply;
        bool reachesLeaf = true;
    };
    // The edits build on each other and their order matters: "the old parent moved" is only
    // unrelated to the leaf because mid went under Other one step earlier. The one scale used is
    // the same on all axes, so the matrices have no shear and their column lengths are the scale.
    const std::vector<Edit> edits{
        {"top moved",
         [&] {
             top.setLocalPosition({4, 0, 0});
         }},
        {"top turned",
         [&] {
             top.setLocalEulerAngles({30, 0, 0});
         }},
        {"top scaled",
         [&] {
             top.setLocalScale({2, 2, 2});
         }},
        {"mid placed in the world",
         [&] {
             mid.setPosition({-1, 0, 2});
         }},
        {"mid turned in the world",
         [&] {
             mid.setRotation(platform::fromEuler({0, 0, 45}));
         }},
        {"mid turned on itself",
         [&] {
             mid.rotateLocal({1, 0, 0}, 20);
         }},
        {"mid moved under another, keeping its place", [&] { mid.setParent(&other); }},
        {"the old parent moved",
         [&] {
             top.setLocalPosition({9, 9, 9});
         },
         false},
        {"the new parent moved",
         [&] {
             other.translate({0, 1, 0});
         }},
        {"mid moved under another, keeping its locals", [&] { mid.setParent(&top, false); }},
        {"leaf moved",
         [&] {
             leaf.setLocalPosition({1, 1, 1});
         }},
        {"leaf looking at a point",
         [&] {
             leaf.lookAt({0, 0, 0});
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        (void)leaf.position(); // a read before the change, as the physics sync does
        // Stamps are compared only for being different. A move under another parent has to change
        // the stamp even when the leaf keeps its world place.
        const std::uint64_t stamp = leaf.placementStamp();
        edit.apply();
        EXPECT_EQ(leaf.placementStamp() != stamp, edit.reachesLeaf);
        const glm::mat4 m = expected();
        // Column 3 of the matrix is the translation, column 2 is where the z axis goes, and the
        // lengths of columns 0 to 2 are the scale. That is all the following checks take from it.
        expectNear(leaf.position(), Vec3(m[3]));
        expectNear(leaf.transformPoint({0, 0, 1}), Vec3(m * glm::vec4(0, 0, 1, 1)));
        expectNear(leaf.inverseTransformPoint(Vec3(m[3])), {0, 0, 0});
        // Column 2 carries the scale, so it is normalized before being compared with a direction.
        expectNear(leaf.forward(), glm::normalize(Vec3(m[2])));
        expectNear(leaf.lossyScale(),
                   {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    }
    // Reading changes nothing.
    const std::uint64_t stamp = leaf.placementStamp();
    (void)leaf.rotation();
    // If a read moved the stamp, whoever compares stamps to detect a change would see one after
    // merely looking.
    EXPECT_EQ(leaf.placementStamp(), stamp);
}

TEST(Euler, AxesFollowTheGameConventions) {
    using platform::fromEuler;
    // +90 about y turns forward to the right; a positive x turn pitches forward down.
    expectNear(fromEuler({0, 90, 0}) * platform::kWorldForward, {1, 0, 0});
    // A 30 degree pitch gives (0, -sin 30, cos 30), which is (0, -0.5, 0.866).
    expectNear(fromEuler({30, 0, 0}) * platform::kWorldForward, {0, -0.5f, 0.8660254f});
    expectNear(fromEuler({0, 0, 90}) * platform::kWorldRight, {0, 1, 0});
    // Applied z first, then x, then y.
    expectNear(fromEuler({90, 90, 0}) * platform::kWorldRight, {0, 0, -1});
    // The z turn takes right to up, and the y turn leaves up alone. With y first, right would go
    // to -z, which the z turn leaves alone, and the result would be (0, 0, -1).
    expectNear(fromEuler({0, 90, 90}) * platform::kWorldRight, {0, 1, 0});
    // The z turn takes right to up, then the x turn takes up to forward. With x first, right would
    // stay put and end up pointing up.
    expectNear(fromEuler({90, 0, 90}) * platform::kWorldRight, {0, 0, 1});
}

// A type of its own around the vector, so that PrintTo below can belong to it and failures show
// the angles of the case.
struct Angles {
    Vec3 degrees;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Angles.
void PrintTo(const Angles& a, std::ostream* os) {
    *os << "(" << a.degrees.x << ", " << a.degrees.y << ", " << a.degrees.z << ")";
}

class EulerRoundTrip : public ::testing::TestWithParam<Angles> {};

// The rotation is compared, not the angles, since several triples give the same rotation: {120,
// 10, 10} equals {60, 190, 190}, and {-30, 0, 0} has to come back as 330 to be in range.
TEST_P(EulerRoundTrip, GivesAnglesInRangeForTheSameRotation) {
    const Quat q = platform::fromEuler(GetParam().degrees);
    const Vec3 back = platform::toEuler(q);
    // The upper end is excluded, which also catches rounding: a tiny negative angle such as -1e-6
    // plus 360 is exactly 360 as a float.
    for (float a : {back.x, back.y, back.z}) {
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
    // 1e-4 of a unit: well under a hundredth of a degree.
    EXPECT_LT(rotationGap(platform::fromEuler(back), q), 1.7e-4f)
        << "back: " << back.x << ", " << back.y << ", " << back.z;
}

// At a pitch of 90 or -90 the y and z turns act about the same line, so only their combination is
// determined and the separate angles cannot be recovered. The cases just short of 90 check the
// approach to that point from both signs.
INSTANTIATE_TEST_SUITE_P(
    Angles, EulerRoundTrip,
    ::testing::Values(Angles{{0, 0, 0}}, Angles{{10, 20, 30}}, Angles{{-30, 0, 0}},
                      Angles{{45, 30, 60}}, Angles{{0, -90, 0}}, Angles{{120, 10, 10}},
                      Angles{{359, 359, 359}}, Angles{{89, 10, 30}}, Angles{{-89, 10, 30}},
                      // at and near looking straight up or down
                      Angles{{90, 20, 30}}, Angles{{-90, 20, 30}}, Angles{{89.9f, 10, 30}},
                      Angles{{89.8f, 10, 30}}, Angles{{-89.8f, 0, 40}}, Angles{{89.75f, 10, 30}}));

// These pitches lie within 90 degrees of level (300 is -60), where the triple for a rotation is
// unique once in range, so here the angles themselves can be compared. A pitch of 0 that came back
// as 359.9999 would fail, although the rotation is nearly the same.
TEST(Euler, AnglesInRangeComeBackAsGiven) {
    for (const Vec3 e : {Vec3{10, 20, 30}, Vec3{300, 200, 100}, Vec3{0, 359, 1}}) {
        const Vec3 back = platform::toEuler(platform::fromEuler(e));
        expectNear(back, e, 1e-3f);
    }
}

// Whether an entity is active counts every ancestor, through switches and moves in any order.
TEST_F(Scene, ActiveInHierarchyFollowsEveryAncestorThroughSwitchesAndMoves) {
    Entity& top = entity("Top");
    Entity& mid = entity("Mid", &top);
    Entity& leaf = entity("Leaf", &mid);
    Entity& off = entity("Off");
    off.setActive(false);
    // mid and leaf hold what activeInHierarchy() must answer for each entity once the step has
    // been done.
    struct Step {
        const char* name;
        std::function<void()> act;
        bool mid, leaf;
    };
    // The steps accumulate, each starting from the state the last one left. An entity's own switch
    // survives while an ancestor is off: when top comes back on, mid is active again but leaf is
    // not, because leaf itself was switched off meanwhile.
    const Step steps[] = {
        {"top switched off", [&] { top.setActive(false); }, false, false},
        {"leaf switched off under it", [&] { leaf.setActive(false); }, false, false},
        {"top back on", [&] { top.setActive(true); }, true, false},
        {"mid moved under Off", [&] { mid.setParent(&off); }, false, false},
        {"leaf back on under Off", [&] { leaf.setActive(true); }, false, false},
        {"Off switched on", [&] { off.setActive(true); }, true, true},
        {"Off off again, leaf moved to the top",
         [&] {
             off.setActive(false);
             leaf.setParent(nullptr);
         },
         false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(mid.activeInHierarchy(), step.mid);
        EXPECT_EQ(leaf.activeInHierarchy(), step.leaf);
    }
    // After the last step mid hangs under the inactive Off, while leaf is an active top entity. A
    // new child takes its state from where it is made.
    EXPECT_FALSE(entity("New", &mid).activeInHierarchy()) << "made under an inactive entity";
    EXPECT_TRUE(entity("Fresh", &leaf).activeInHierarchy());
}

// --- Searching the tree -----------------------------------------------------------------------

TEST_F(Scene, FindByPathAndByName) {
    // Two top entities share the name Top. "/Top/Deep" can be found only if the search goes on to
    // the second one after the first turns out to have no Deep.
    Entity& top = entity("Top");
    Entity& mid = entity("Mid", &top);
    Entity& leaf = entity("Leaf", &mid);
    // A second top entity of the same name, where only the second has the path.
    Entity& shadow = entity("Top");
    Entity& shadowMid = entity("Deep", &shadow);

    // On an entity the text is a path from that entity: "." stands for itself, and an empty path
    // gives the entity back.
    EXPECT_EQ(top.find("Mid/Leaf"), &leaf);
    EXPECT_EQ(top.find("./Mid"), &mid);
    EXPECT_EQ(top.find(""), &top);
    EXPECT_EQ(top.find("Leaf"), nullptr) << "a path, not a search";
    EXPECT_EQ(leaf.path(), "/Top/Mid/Leaf");

    platform::World& w = engine.world();
    EXPECT_EQ(w.find("/Top/Mid/Leaf"), &leaf);
    EXPECT_EQ(w.find("/Top/Deep"), &shadowMid);
    EXPECT_EQ(w.find("/Top/Nope"), nullptr);
    // Without a leading slash the world looks for the name at any depth, unlike the entity's own
    // find() above.
    EXPECT_EQ(w.find("Leaf"), &leaf);

    // Switching off mid takes leaf out of find() by path and by name, though leaf's own switch is
    // still on.
    mid.setActive(false);
    EXPECT_EQ(w.find("/Top/Mid/Leaf"), nullptr) << "only active entities";
    EXPECT_EQ(w.find("Leaf"), nullptr);
    // findByName() includes inactive entities unless its second argument is false.
    EXPECT_EQ(w.findByName("Leaf"), &leaf);
    EXPECT_EQ(w.findByName("Leaf", false), nullptr);
}

TEST_F(Scene, ComponentSearchesInChildrenAndParentsRespectInactiveEntities) {
    Entity& top = entity("Top");
    Entity& off = entity("Off", &top);
    Entity& on = entity("On", &top);
    Entity& grand = entity("Grand", &on);
    // Off was created before On, so its marker comes first in tree order whenever inactive
    // entities are included.
    Marker& offMarker = off.addComponent<Marker>();
    Marker& grandMarker = grand.addComponent<Marker>();
    off.setActive(false);

    EXPECT_EQ(top.getComponentInChildren<Marker>(), &grandMarker);
    EXPECT_EQ(top.getComponentInChildren<Marker>(true), &offMarker) << "depth first, in order";
    EXPECT_THAT(top.getComponentsInChildren<Marker>(), ElementsAre(&grandMarker));
    EXPECT_THAT(top.getComponentsInChildren<Marker>(true), ElementsAre(&offMarker, &grandMarker));
    // The starting entity is held to the same rule as its children: if it is inactive, the search
    // finds nothing.
    EXPECT_EQ(off.getComponentInChildren<Marker>(), nullptr) << "itself inactive";
    EXPECT_EQ(off.getComponentInChildren<Marker>(true), &offMarker);
    EXPECT_EQ(top.getComponentInChildren<Other>(true), nullptr);

    Marker& ownMarker = top.addComponent<Marker>();
    EXPECT_EQ(top.getComponentInChildren<Marker>(), &ownMarker) << "itself first";
    EXPECT_EQ(grand.getComponentInParent<Marker>(), &grandMarker) << "itself first";
    // The upward search must now pass over the removed marker on Grand and On, which has none, and
    // reach the one on Top. grandMarker is not used after this.
    grandMarker.remove();
    EXPECT_EQ(grand.getComponentInParent<Marker>(), &ownMarker) << "removed ones are not found";
    EXPECT_EQ(top.getComponentInChildren<Marker>(true), &ownMarker);
    EXPECT_EQ(grand.getComponentInParent<Other>(), nullptr);
}

// The world's typed queries go through the whole tree in the order scripts are called in: top
// entities in turn, each entity's own components before its children's.
TEST_F(Scene, WorldQueriesFindComponentsOfATypeInTreeOrder) {
    Entity& first = entity("First");
    Entity& off = entity("Off", &first);
    Entity& underOff = entity("UnderOff", &off);
    Entity& second = entity("Second");
    Marker& a = first.addComponent<Marker>();
    first.addComponent<Other>();
    // The Other added in between must not disturb the order of a and b, which share an entity.
    SpecialMarker& b = first.addComponent<SpecialMarker>();
    Marker& hidden = off.addComponent<Marker>();
    Marker& deeper = underOff.addComponent<Marker>();
    Marker& disabled = second.addComponent<Marker>();
    disabled.setEnabled(false);
    Marker& gone = second.addComponent<Marker>();
    gone.remove();
    off.setActive(false);
    // The last argument, false, leaves the entity unborn. Its marker must stay out of the lists
    // even when inactive entities are asked for.
    Entity& unborn = engine.world().createEntity("Unborn", nullptr, 0, false);
    unborn.addComponent<Marker>();

    platform::World& w = engine.world();
    EXPECT_THAT(w.each<Marker>(), ElementsAre(&a, &b, &disabled))
        << "kinds derived from it too, and disabled ones, but not inactive or removed ones";
    EXPECT_THAT(w.each<Marker>(true), ElementsAre(&a, &b, &hidden, &deeper, &disabled));
    EXPECT_THAT(w.each<SpecialMarker>(), ElementsAre(&b));
    EXPECT_EQ(w.first<Marker>(), &a);
    EXPECT_EQ(w.first<Other>(), first.getComponent<Other>());

    // This hides a and b along with everything below First, leaving the marker on Second. That one
    // is disabled, yet disabled components still count.
    first.setActive(false);
    EXPECT_EQ(w.first<Marker>(), &disabled);
    EXPECT_EQ(w.first<Marker>(true), &a);
    EXPECT_EQ(w.first<SpecialMarker>(), nullptr);
    // Second's own marker now comes before those of Off and UnderOff, since an entity's components
    // precede its children's.
    off.setParent(&second);
    EXPECT_THAT(w.each<Marker>(true), ElementsAre(&a, &b, &disabled, &hidden, &deeper))
        << "moved with its child to the end of Second's children";

    // A list of its own: the tree may change while a caller goes through it.
    int seen = 0;
    // The marker added on the first pass must not join the list being walked: the count stays at
    // 5, where a shared list would give 6 or leave the loop with dangling iterators.
    for (Marker* m : w.each<Marker>(true)) {
        ++seen;
        if (m == &a)
            entity("Later").addComponent<Marker>();
    }
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(w.each<Marker>().size(), 2u) << "Second's marker and the one made in the loop";
}

// The typed queries keep their lists between calls: whatever changed since must show.
TEST_F(Scene, WorldQueriesFollowChangesMadeSinceTheLastQuery) {
    platform::World& w = engine.world();
    Entity& top = entity("Top");
    Entity& child = entity("Child", &top);
    Marker& a = top.addComponent<Marker>();
    Other& other = child.addComponent<Other>();
    // This first query makes the list that each of the changes below has to reach.
    ASSERT_THAT(w.each<Marker>(), ElementsAre(&a));

    Marker& added = child.addComponent<Marker>();
    EXPECT_THAT(w.each<Marker>(), ElementsAre(&a, &added)) << "added to an entity";
    Entity& unborn = w.createEntity("Unborn", nullptr, 0, false);
    Marker& waiting = unborn.addComponent<Marker>();
    EXPECT_THAT(w.each<Marker>(true), ElementsAre(&a, &added)) << "still being built";
    // Unborn was created after Top, so its marker goes to the end of the list, behind both of
    // Top's tree.
    w.bringToLife(unborn);
    EXPECT_THAT(w.each<Marker>(), ElementsAre(&a, &added, &waiting)) << "brought to life";
    a.remove();
    EXPECT_THAT(w.each<Marker>(true), ElementsAre(&added, &waiting)) << "removed";
    // Child now follows its new parent's own components, so waiting and added swap places.
    child.setParent(&unborn);
    EXPECT_THAT(w.each<Marker>(), ElementsAre(&waiting, &added)) << "moved under another";
    // Child was given its Other before its second-made Marker, and a query over several types
    // keeps that order instead of grouping by type.
    const std::vector<Component*> both = w.eachOfAny<Marker, Other>();
    EXPECT_THAT(both, ElementsAre(&waiting, &other, &added))
        << "one entity's own in the order they were added";
    const std::vector<Component*> markers = w.eachOfAny<Marker, SpecialMarker>();
    EXPECT_THAT(markers, ElementsAre(&waiting, &added)) << "each once, whichever types it is";
    top.setTag("Player");
    EXPECT_THAT(w.findWithTag("Player"), ElementsAre(&top));
    child.setTag("Player");
    EXPECT_THAT(w.findWithTag("Player"), ElementsAre(&top, &child)) << "a tag given later";
    // The two ways out of a tag search at once: top loses the tag, while child keeps it but goes
    // inactive with its parent.
    top.setTag("Untagged");
    unborn.setActive(false);
    EXPECT_THAT(w.findWithTag("Player"), ::testing::IsEmpty()) << "retagged, or inactive";
    // Switched on again so that the empty results below come from the destruction, not from
    // inactivity.
    unborn.setActive(true);

    // destroy() and destroyMarked() go together here; the lists are checked only after both. Child
    // goes too, as it sits under Unborn by now.
    w.destroy(unborn);
    w.destroyMarked(0);
    EXPECT_THAT(w.each<Marker>(true), ::testing::IsEmpty()) << "destroyed with its children";
    EXPECT_EQ(w.first<Other>(true), nullptr);
    EXPECT_THAT(w.findWithTag("Player"), ::testing::IsEmpty());
}

// The typed lists are gathered from lists kept per class: a class first met after a list was
// made still counts for the types it is, and a build that failed half way leaves nothing.
TEST_F(Scene, WorldQueriesFindLaterClassesAndForgetADiscardedBuild) {
    platform::World& w = engine.world();
    Marker& a = entity("Top").addComponent<Marker>();
    // Asked before this world has any SpecialMarker, so the list for Marker exists before the
    // derived class is met.
    ASSERT_THAT(w.each<Marker>(), ElementsAre(&a));
    Entity& later = entity("Later");
    SpecialMarker& special = later.addComponent<SpecialMarker>();
    EXPECT_THAT(w.each<Marker>(), ElementsAre(&a, &special)) << "a class derived from it";
    EXPECT_THAT(w.each<SpecialMarker>(), ElementsAre(&special));

    // Neither Half nor its child is brought to life before the discard, so none of their markers
    // may remain in the lists.
    Entity& half = w.createEntity("Half", nullptr, 0, false);
    half.addComponent<Marker>();
    w.createEntity("HalfChild", &half, 0, false).addComponent<SpecialMarker>();
    w.discardUnborn();
    Marker& after = entity("After").addComponent<Marker>();
    Marker& first = entity("First").addComponent<Marker>();
    // Later was created before After and First, but its marker must now come last, behind the
    // marker of its new parent.
    later.setParent(&first.entity());
    EXPECT_THAT(w.each<Marker>(true), ElementsAre(&a, &after, &first, &special));
}

// --- Static events ----------------------------------------------------------------------------

TEST(StaticEvent, StartsWithOneHandlerThatDoesNothing) {
    platform::StaticEvent<int> event;
    // The built-in handler counts, so an event with nobody subscribed reports 1, and token 0
    // cannot remove it.
    EXPECT_EQ(event.handlerCount(), 1u);
    event.raise(3); // safe with nobody listening
    event.unsubscribe(0);
    EXPECT_EQ(event.handlerCount(), 1u) << "the first handler cannot be taken away";
}

TEST(StaticEvent, HandlersRunInSubscriptionOrderUntilTheyLeave) {
    platform::StaticEvent<int> event;
    std::vector<std::string> calls;
    const auto a = event.subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    event.subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    event.raise(1);
    event.unsubscribe(a);
    // Leaving twice must change nothing further; in particular it must not take out b, which has
    // moved up in the order.
    event.unsubscribe(a);
    event.raise(2);
    EXPECT_THAT(calls, ElementsAre("a1", "b1", "c1", "b2", "c2"));
    // The built-in handler plus b and c.
    EXPECT_EQ(event.handlerCount(), 3u);
}

TEST(StaticEvent, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
    platform::StaticEvent<> event;
    std::vector<std::string> calls;
    // Declared before the handlers because the first one captures them by reference. Both hold
    // their real tokens by the time of the first raise.
    platform::StaticEvent<>::Token self = 0, later = 0;
    self = event.subscribe([&] {
        calls.push_back("self");
        event.unsubscribe(self);
        event.unsubscribe(later);
        event.subscribe([&] { calls.push_back("newcomer"); });
    });
    later = event.subscribe([&] { calls.push_back("later"); });
    // The raise goes through the handlers as they stood when it began: later still runs although
    // self has just unsubscribed it, and newcomer does not run yet.
    event.raise();
    EXPECT_THAT(calls, ElementsAre("self", "later"));
    event.raise();
    // calls is not cleared, so the second raise adds just "newcomer". Since self is gone, no
    // second newcomer is subscribed.
    EXPECT_THAT(calls, ElementsAre("self", "later", "newcomer"));
}

// --- Random -----------------------------------------------------------------------------------

TEST(Random, WholeNumbersComeFromHalfOpenRanges) {
    platform::random::seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = platform::random::range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // With 2000 draws over five values, missing one is practically impossible, and the fixed seed
    // makes the outcome the same on each run.
    EXPECT_THAT(seen, ElementsAre(-2, -1, 0, 1, 2));
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(platform::random::range(4, 4), 4);
    EXPECT_EQ(platform::random::range(4, 2), 4);
    EXPECT_EQ(platform::random::range(0, 1), 0);
}

TEST(Random, FloatsComeFromClosedRanges) {
    platform::random::seed(7);
    // Started beyond the opposite ends of the range, so the first draw replaces both.
    float low = 10, high = -10;
    for (int i = 0; i < 20000; ++i) {
        const float v = platform::random::range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // The range is 4 wide, so the last 0.01 at either end is 1/400 of it and about 50 of the 20000
    // draws should fall there.
    EXPECT_LT(low, -1.49f);
    EXPECT_GT(high, 2.49f);
    EXPECT_EQ(platform::random::range(0.25f, 0.25f), 0.25f);
    for (int i = 0; i < 1000; ++i) {
        const float v = platform::random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, SameSeedGivesTheSameDraws) {
    // Whole numbers and floats alternate, so the seed has to govern both kinds of draw, mixed in
    // one sequence. Each call seeds anew, so the order in which two calls are evaluated does not
    // matter.
    const auto draws = [](std::uint32_t seed) {
        platform::random::seed(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i)
            out.push_back(i % 2 ? platform::random::range(0.0f, 100.0f)
                                : static_cast<float>(platform::random::range(0, 1000)));
        return out;
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
}

TEST(Random, EngineSeedsTheGenerator) {
    // Nothing here seeds the generator directly: equal draws after building two engines can only
    // come from the seed in their options.
    const auto firstDraws = [](std::uint32_t seed) {
        auto options = minimal();
        options.seed = seed;
        platform::Engine engine(options, nullptr);
        std::vector<int> out;
        for (int i = 0; i < 20; ++i)
            out.push_back(platform::random::range(0, 1'000'000));
        return out;
    };
    EXPECT_EQ(firstDraws(5), firstDraws(5));
    EXPECT_NE(firstDraws(5), firstDraws(6));
}

// What is made from an id draws from a stream of that id: the same numbers on every machine,
// whatever the game's own stream drew, so sounds and pictures come out as they always have.
TEST(RandomStream, DrawsTheSameNumbersForAnIdWhateverTheGameDrew) {
    // The game's own generator is seeded and advanced first; the streams below must not notice.
    platform::random::seed(3);
    (void)platform::random::range(0, 10);
    platform::random::Stream shot("shot");
    // These literals pin down both how an id becomes a starting state and how the stream advances.
    // The draws are consecutive, so adding or removing one shifts every value after it in the same
    // stream.
    EXPECT_EQ(shot.next(), 0x71f9efd69e6d98f2ull);
    EXPECT_EQ(shot.next(), 0xa2486a8ca0046bd5ull);
    EXPECT_EQ(shot.next(), 0x503d7bcc7133f437ull);
    EXPECT_EQ(shot.uniform(), 0.46892683188359052);
    platform::random::Stream sky("sky.home");
    EXPECT_EQ(sky.unit(), 0.373412073f);
    EXPECT_EQ(sky.below(7), 0);
    EXPECT_EQ(sky.unit(), 0.664858162f);
    EXPECT_EQ(platform::random::Stream("").next(), 0x4ea0537ff367da6bull);
}

// One stream serves all kinds of draw in turn. The double range leaves out its upper end, while
// the float range may reach it.
TEST(RandomStream, DrawsStayWithinTheirRanges) {
    platform::random::Stream s("ranges");
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const double d = s.range(-2.0, 3.0);
        ASSERT_GE(d, -2.0);
        ASSERT_LT(d, 3.0);
        const float f = s.range(0.5f, 0.75f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 0.75f);
        seen.insert(s.below(3));
        // The ends are exact: a chance of 0 must not succeed even once in 2000 tries, nor a chance
        // of 1 fail.
        ASSERT_FALSE(s.chance(0.0f));
        ASSERT_TRUE(s.chance(1.0f));
    }
    EXPECT_THAT(seen, ElementsAre(0, 1, 2));
}

// --- GUI rectangles ---------------------------------------------------------------------------

struct RectCase {
    // The screen size counts because the position is a fraction of it, while the inset is in
    // pixels.
    int width, height;
    Vec3 position; // viewport point, z the depth
    platform::Rect inset;
    platform::Rect onScreen; // top-left, y down
    // A piece the JSON dump must contain, which also serves as the printed name of the case.
    const char* json;
};

void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.json;
}

class GuiTextureRects : public ::testing::TestWithParam<RectCase> {};

// The left edge is x * width + inset.x. The top edge is height - (y * height + inset.y + inset
// height), as the inset measures up from the point. For the first case that is 480 - 50 = 430 and
// 640 - (320 - 20 + 40) = 300.
TEST_P(GuiTextureRects, AreTheViewportPointPlusTheInsetTurnedToYDown) {
    const RectCase c = GetParam();
    platform::Engine engine(minimal(c.width, c.height), nullptr);
    Entity& e = engine.world().createEntity("Button");
    e.setLocalPosition(c.position);
    auto& texture = e.addComponent<platform::GUITexture>();
    texture.pixelInset = c.inset;
    texture.picture = {"normal"};
    // The element list and the dump are read after a frame has been run with the texture in place.
    engine.runFrame(1.0 / 60);

    EXPECT_EQ(texture.screenRect(), c.onScreen);
    const platform::GuiElement* element = engine.gui().findByName("Button");
    // Fatal, since the next lines dereference the pointer.
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->kind, "guitexture");
    EXPECT_EQ(element->rect, c.onScreen);
    const std::string dump = engine.gui().dumpJson();
    EXPECT_THAT(dump, ::testing::HasSubstr(c.json));
    EXPECT_THAT(dump, ::testing::Not(::testing::HasSubstr("\"text\""))) << "a texture has no text";
}

// The centre, the bottom left and top right corners, and a screen of another size. The depth of 1
// in the second case must not affect its rectangle. In the last, the top is 720 - (540 + 5 + 10) =
// 165.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuiTextureRects,
    ::testing::Values(
        RectCase{960,
                 640,
                 {0.5f, 0.5f, 0},
                 {-50, -20, 100, 40},
                 {430, 300, 100, 40},
                 R"("picture":"normal","rect":[430,300,100,40])"},
        RectCase{960, 640, {0, 0, 1}, {0, 0, 64, 32}, {0, 608, 64, 32}, R"("rect":[0,608,64,32])"},
        RectCase{
            960, 640, {1, 1, 0}, {-64, -32, 64, 32}, {896, 0, 64, 32}, R"("rect":[896,0,64,32])"},
        RectCase{1280,
                 720,
                 {0.25f, 0.75f, 0},
                 {-10, 5, 20, 10},
                 {310, 165, 20, 10},
                 R"("rect":[310,165,20,10])"}));

TEST(GuiDump, ListsVisibleTexturesByDepthAndSkipsHiddenOnes) {
    platform::Engine engine(minimal(), nullptr);
    // The return type is spelled out as a reference; left to deduction, the lambda would return a
    // copy and the changes made to the result below would miss the real component.
    const auto texture = [&](const char* name, float z) -> platform::GUITexture& {
        Entity& e = engine.world().createEntity(name);
        e.setLocalPosition({0.5f, 0.5f, z});
        auto& t = e.addComponent<platform::GUITexture>();
        t.pixelInset = {-50, -20, 100, 40};
        return t;
    };
    // Front is created before Back, so getting Back first shows that the list is sorted by z,
    // lowest first, and not by creation.
    texture("Front", 2);
    texture("Back", 1);
    // Two separate ways to be hidden: the component disabled on an active entity, and an enabled
    // component on an inactive one.
    texture("Off", 3).setEnabled(false);
    texture("Gone", 4).entity().setActive(false);
    engine.runFrame(1.0 / 60);

    std::vector<std::string> names;
    for (const auto& g : engine.gui().frame())
        names.push_back(g.name);
    EXPECT_THAT(names, ElementsAre("Back", "Front"));
    EXPECT_EQ(engine.gui().findByName("Off"), nullptr);
}

} // namespace
