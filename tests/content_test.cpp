// The content loader: the tree a scene file builds, the faults it reports (file, line, field),
// that a failed load leaves nothing behind, and that no input makes it crash.

#include "platform/content_error.h"
#include "platform/engine.h"
#include "platform/gui/canvas.h"
#include "platform/gui/legacy.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::ContentError;
using platform::Entity;
using platform::Ref;
using platform::Vec3;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Fields of every kind the loader converts.
class Holder : public platform::Component {
  public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string title;
    Vec3 offset{0};
    Ref<Entity> target;
    // A reference to a component: the scene writes an entity's path and the loader looks up the
    // component of this type on that entity, failing if there is none.
    Ref<platform::GUITexture> texture;
    std::vector<Ref<Entity>> targets;
    std::vector<int> numbers;
    platform::Picture icon;
    // Holds the path of a prefab, not a built entity. The file must still exist and be a prefab
    // when the scene loads, which the Template cases below check.
    platform::Template spawn;
    // Refers to the same component type as its owner, so a prefab can point it at itself, and a
    // path to an entity with some other component must be refused.
    Ref<Holder> peer;
    std::vector<float> shares;

    // Ties each member to the name a scene file uses for it. Fault texts quote these names
    // (Holder.count) and click bindings call them (Holder.Add), so renaming one means changing the
    // YAML and the expected texts below. The chain's order matters: within(0, 1) limits the field
    // named just before it, shares, item by item. The three operations cover no argument, a whole
    // number and a vector.
    static void describe(platform::Fields<Holder>& f) {
        f.field("count", &Holder::count)
            .field("speed", &Holder::speed)
            .field("flag", &Holder::flag)
            .field("title", &Holder::title)
            .field("offset", &Holder::offset)
            .field("target", &Holder::target)
            .field("texture", &Holder::texture)
            .field("targets", &Holder::targets)
            .field("numbers", &Holder::numbers)
            .field("icon", &Holder::icon)
            .field("spawn", &Holder::spawn)
            .field("peer", &Holder::peer)
            .field("shares", &Holder::shares)
            .within(0, 1)
            .operation("Reset", &Holder::reset)
            .operation("Add", &Holder::add)
            .operation("Shift", &Holder::shift);
    }
    // Leaves offset as it is. The click test relies on that: after two clicks count is back at the
    // same number while offset has moved twice.
    void reset() { count = 0; }
    void add(int n) { count += n; }
    void shift(Vec3 by) { offset += by; }
};

// Handed to each Engine as it is constructed. Without it the name Holder would be as unknown to
// the loader as NoSuchScript is in the first bad case.
void registerTestScripts(platform::ComponentRegistry& r) {
    r.add<Holder>("Holder");
}

// Changes the content folder alone; every other option keeps the default the engine gives it.
platform::EngineOptions contentAt(const fs::path& dir) {
    platform::EngineOptions o;
    o.contentDir = dir;
    return o;
}

// Used in place by TreeLoad and as a source of copies by other tests. Tests that need to change a
// file copy it into a ContentFolder first, so the fixture itself stays as it is.
fs::path treeFixture() {
    return fs::path(SNIPER_TEST_FIXTURES) / "content" / "tree";
}

// Keeps expected faults out of the test output for as long as it lives. As the destructor does the
// undoing, logging comes back on even when an ASSERT returns early or an exception leaves the
// test. Copying is ruled out because the first copy to die would switch logging on while the other
// still stood.
class Quiet {
  public:
    Quiet() { platform::log::setQuiet(true); }
    ~Quiet() { platform::log::setQuiet(false); }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
};

// Compares axis by axis with an absolute tolerance of 0.0001. That suits the small numbers used
// here; near 1000 neighbouring floats are already about 0.00006 apart, so larger coordinates would
// need a wider one.
void expectVec(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// --- The tree --------------------------------------------------------------------------------

class TreeLoad : public ::testing::Test {
  protected:
    // Reads the fixture's build list but loads no scene. Each test asks for its own scene and then
    // runs a frame, since the load happens inside runFrame and not in requestLoad.
    TreeLoad() : engine(contentAt(treeFixture()), registerTestScripts) {}
    // By path from the top; the world's own find sees only active entities.
    Entity& at(const std::string& path) {
        // Drops the leading slash, so a path must have at least one character. For "/Root/Child"
        // the rest is "Root/Child" and the slash is at 4: the top entity must be called Root, and
        // "Child" is looked up below it. For "/Root" there is no slash, and substr(0, npos) takes
        // the whole name.
        const std::string_view rest = std::string_view(path).substr(1);
        const auto slash = rest.find('/');
        for (const auto& root : engine.world().roots()) {
            if (root->name() != rest.substr(0, slash))
                continue;
            // A top entity of the right name that lacks the rest of the path does not end the
            // search; a later one with the same name is still tried.
            if (Entity* e = slash == std::string_view::npos ? root.get()
                                                            : root->find(rest.substr(slash + 1)))
                return *e;
        }
        // Throwing puts the wrong path into the test's failure text and lets callers use the
        // returned reference without a null check.
        throw std::runtime_error("no entity " + path);
    }
    // The entity must carry a Holder, as the pointer is dereferenced unchecked.
    Holder& holder(const std::string& path) { return *at(path).getComponent<Holder>(); }

    // Declared before the engine on purpose: members are built in this order and destroyed in
    // reverse, so logging is quiet both while the engine starts and while it shuts down.
    Quiet quiet;
    platform::Engine engine;
};

TEST_F(TreeLoad, BuildsNamesFlagsTransformsAndTheTree) {
    engine.scenes().requestLoad("Main");
    engine.runFrame(1.0 / 60);

    std::vector<std::string> tops;
    for (const auto& root : engine.world().roots())
        tops.push_back(root->name());
    // ElementsAre also checks the order. Instances of a prefab stand among the other top entities
    // in their turn and not in a group of their own.
    EXPECT_THAT(tops, ElementsAre("Root", "Screen", "Other", "Crate", "BigCrate"));

    Entity& root = at("/Root");
    EXPECT_EQ(root.tag(), "Player");
    EXPECT_EQ(root.layer(), 5);
    EXPECT_TRUE(root.activeSelf());
    expectVec(root.localPosition(), {1, 2, 3});
    expectVec(root.localEulerAngles(), {0, 90, 0});
    expectVec(root.localScale(), {2, 2, 2});
    EXPECT_EQ(at("/Screen").tag(), "Untagged");
    EXPECT_EQ(at("/Screen").layer(), 0);

    Entity& child = at("/Root/Child");
    EXPECT_FALSE(child.activeSelf());
    Entity& grandchild = at("/Root/Child/Grandchild");
    EXPECT_TRUE(grandchild.activeSelf());
    // The entity's own flag stays true while its parent Child is switched off. activeSelf gives
    // the flag, activeInHierarchy takes the ancestors into account, and the loader must not write
    // the parent's state into the child.
    EXPECT_FALSE(grandchild.activeInHierarchy());
    // Compares addresses, so a second entity of the same name would not pass for the parent.
    EXPECT_EQ(grandchild.parent(), &child);
}

TEST_F(TreeLoad, SetsFieldsOfEveryKind) {
    engine.scenes().requestLoad("Main");
    engine.runFrame(1.0 / 60);

    const Holder& h = holder("/Root");
    EXPECT_EQ(h.count, 7);
    EXPECT_FLOAT_EQ(h.speed, 2.5f);
    EXPECT_TRUE(h.flag);
    // The leading zeros must survive: a loader that turned the value into a number on the way
    // would give "7".
    EXPECT_EQ(h.title, "007");
    expectVec(h.offset, {0.5f, -1, 4});
    // A path starting with ./ is followed from the entity that holds the component, here /Root,
    // and one starting with / from the top of the scene.
    EXPECT_EQ(h.target.get(), &at("/Root/Child")) << "./Child";
    EXPECT_EQ(h.texture.get(), at("/Screen").getComponent<platform::GUITexture>())
        << "a component reference by type";
    // An ASSERT because the next lines index into the list; with fewer than three items they would
    // read past its end.
    ASSERT_EQ(h.targets.size(), 3u);
    EXPECT_EQ(h.targets[0].get(), &at("/Screen"));
    EXPECT_EQ(h.targets[1].get(), &at("/Root")) << ".";
    // This target is inactive through its parent, as the tree test shows, and the reference must
    // find it all the same.
    EXPECT_EQ(h.targets[2].get(), &at("/Root/Child/Grandchild"));
    EXPECT_THAT(h.numbers, ElementsAre(3, 1, 2));
    EXPECT_EQ(h.icon.id, "icon.a");
    EXPECT_EQ(h.spawn.path, "prefabs/crate.yaml");
    // Other stands after Root in the scene, so a reference may name an entity that comes later in
    // the file.
    EXPECT_EQ(h.peer.get(), &holder("/Other"));

    const auto* texture = at("/Screen").getComponent<platform::GUITexture>();
    EXPECT_EQ(texture->picture.id, "icon.b");
    // The extra parentheses keep the preprocessor from taking the commas inside the braces for
    // separators between macro arguments.
    EXPECT_EQ(texture->pixelInset, (platform::Rect{-50, -20, 100, 40}));
}

TEST_F(TreeLoad, PrefabInstancesAreOwnCopiesWithOverridesOnTop) {
    engine.scenes().requestLoad("Main");
    engine.runFrame(1.0 / 60);

    const Holder& plain = holder("/Crate");
    EXPECT_EQ(plain.count, 1);
    EXPECT_EQ(plain.title, "crate");
    // Compared with the Lid below this very instance. If references were resolved once for the
    // prefab, both crates would point at the same Lid.
    EXPECT_EQ(plain.target.get(), &at("/Crate/Lid")) << "the prefab's ./Lid, in this copy";
    EXPECT_EQ(plain.peer.get(), &plain);

    const Holder& big = holder("/BigCrate");
    // An override replaces the fields it names and no others: count changes from 1 to 99, while
    // title keeps the prefab's text.
    EXPECT_EQ(big.count, 99) << "overridden";
    EXPECT_EQ(big.title, "crate") << "kept from the prefab";
    // The same field on the plain crate means a part of the prefab. An override is written in the
    // scene, so its path starts from the scene's top entities instead.
    EXPECT_EQ(big.target.get(), &at("/Screen")) << "an override's path is the scene's";
    EXPECT_EQ(big.peer.get(), &big);
    expectVec(at("/BigCrate").localPosition(), {0, 5, 0});
    // Two addresses, hence two entities: changing one crate's Lid cannot alter the other's.
    EXPECT_NE(&at("/BigCrate/Lid"), &at("/Crate/Lid"));
    EXPECT_NE(at("/BigCrate").find("Extra"), nullptr) << "children added to the instance";
    EXPECT_EQ(holder("/Other").target.get(), &at("/BigCrate/Lid"))
        << "the scene reaches into an instance under its new name";
}

TEST_F(TreeLoad, RenamedPrefabInstanceKeepsThePrefabsOwnReferences) {
    engine.scenes().requestLoad("Renamed");
    // A reference that finds nothing stops the load with a ContentError, so the frame itself would
    // throw if the prefab's path were looked up under the instance's new name.
    ASSERT_NO_THROW(engine.runFrame(1.0 / 60));
    // Checked first because front() on an empty list is undefined.
    ASSERT_EQ(engine.world().roots().size(), 1u);
    Entity& renamed = *engine.world().roots().front();
    EXPECT_EQ(renamed.name(), "Renamed");
    EXPECT_EQ(renamed.getComponent<Holder>()->target.get(), renamed.find("Part"))
        << "/Linked/Part names the prefab's own part whatever the instance is called";
}

// --- Faults ----------------------------------------------------------------------------------

// A content folder of its own under the temporary folder: content/ with build.yaml listing
// scenes/Bad.yaml, pictures.yaml, and x.yaml beside content/ (a valid prefab outside it).
class ContentFolder {
  public:
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one process apart. The files written here are a small content folder that loads as it
    // stands; a test then overwrites just the ones it is about.
    ContentFolder()
        : root_(fs::temp_directory_path() /
                ("core_content_" + std::to_string(::getpid()) + "_" + std::to_string(next_++))) {
        // A run that was killed leaves its folder behind, and process ids come round again.
        // Starting from an empty folder keeps such leftovers out of the test.
        fs::remove_all(root_);
        fs::create_directories(content() / "scenes");
        fs::create_directories(content() / "prefabs");
        write("build.yaml", "scenes:\n  - {index: 0, name: Bad, file: scenes/Bad.yaml}\n");
        write("pictures.yaml", "icon.a: {kind: test}\n");
        write("scenes/Bad.yaml", "entities: []\n");
        std::ofstream(root_ / "x.yaml") << "entities:\n  - name: Outside\n";
    }
    // Uses the form of remove_all that reports through an error code. The other form may throw,
    // and an exception leaving a destructor ends the program.
    ~ContentFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // The object owns its folder on disk; a copy's destructor would delete it under the other one.
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    fs::path content() const { return root_ / "content"; }
    // The parent of content/, where the valid prefab x.yaml lies. A path that escapes the content
    // folder therefore finds a good file, and the loader has to refuse it for its place, not for
    // its contents.
    fs::path outside() const { return root_; }
    // Replaces the whole file. Binary mode keeps the bytes as given, which the mutated scenes
    // need. A folder in the path must already exist, as opening a stream creates none: scenes and
    // prefabs are there from the constructor.
    void write(const std::string& relative, const std::string& text) const {
        std::ofstream(content() / relative, std::ios::binary) << text;
    }
    // Copies on top of what the constructor wrote. Without overwrite_existing the copy would fail
    // at the first file present on both sides, such as build.yaml. Files that the source folder
    // lacks stay where they are.
    void copyFrom(const fs::path& folder) const {
        fs::copy(folder, content(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

  private:
    fs::path root_;
    // Shared by all folders of the process and never reset, so a test that makes a second folder
    // gets another name.
    static inline int next_ = 0;
};

// One faulty set of files and the fault it must raise. TEST_P writes the files, runs setup, loads
// the scene and compares file, line and field exactly, but looks for message somewhere within the
// whole text.
struct BadCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // inside content/; "@OUT@": outside()
    // The file the fault lies in, relative to content/. It is the prefab and not the scene when
    // the prefab itself is wrong, but the scene when the scene's override or path is.
    std::string file;
    // Counted from 1, within the file named above.
    int line;
    // Empty for faults that belong to no field, such as broken YAML.
    std::string field;
    std::string message; // a part of it
    // For what plain text files cannot express, such as a symbolic link. It runs after the files
    // are written and before the engine starts; left empty, it is skipped.
    std::function<void(const ContentFolder&)> setup = {};
};

// googletest finds this by argument type when it prints a parameter, so it has to stay in the same
// namespace as BadCase. Otherwise a failing case would be shown as a run of bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// The folder's path is not known until the test runs, while the cases are fixed tables, so they
// carry a mark that is swapped for the path here. Each round searches from the start again; the
// loop ends because the inserted path does not hold the mark.
std::string withOutside(std::string text, const ContentFolder& folder) {
    const std::string mark = "@OUT@";
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), folder.outside().string());
    return text;
}

// The file that build.yaml lists as Bad: whatever a test writes here is what requestLoad("Bad")
// reads.
const std::string kScene = "scenes/Bad.yaml";

// A scene of one entity E with one component line (line 4).
std::pair<std::string, std::string> oneComponent(const std::string& line) {
    return {kScene, "entities:\n  - name: E\n    components:\n      - " + line + "\n"};
}

// Takes its cases from three tables: Cases for form and references, Repeats for repeated entries
// and Ranges for numbers. A new kind of fault needs a row, not a test.
class BadContent : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadContent, StopsTheLoadNamingFileLineAndFieldAndLeavesNothingBehind) {
    const BadCase& c = GetParam();
    Quiet quiet;
    ContentFolder folder;
    // Written in the table's order over the folder's defaults, so a case lists just the files it
    // changes. Files go first because setup may build on them.
    for (const auto& [path, text] : c.files)
        folder.write(path, withOutside(text, folder));
    if (c.setup)
        c.setup(folder);

    platform::Engine engine(contentAt(folder.content()), registerTestScripts);
    // The world gets an entity with a child before the load. Afterwards both must be there with
    // nothing beside them, which shows that the failed load removed its own work and no one
    // else's.
    Entity& existing = engine.world().createEntity("Existing");
    engine.world().createEntity("Kept", &existing);
    engine.scenes().requestLoad("Bad", true); // added to what is there
    try {
        engine.runFrame(1.0 / 60);
        // Records the failure without leaving the test, so the checks on the world below still
        // run.
        ADD_FAILURE() << "the scene loaded";
    } catch (const ContentError& e) {
        // Each check prints the full message as well, since a wrong line is hard to understand
        // without the fault it came with.
        EXPECT_EQ(e.file(), c.file) << e.what();
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_EQ(e.field(), c.field) << e.what();
        EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    // Has to be an ASSERT, because the next line calls front(). Faults found late, such as a
    // dangling reference, need this check most: by then entities of the scene may already exist.
    ASSERT_EQ(engine.world().roots().size(), 1u) << "a half-built entity stayed";
    EXPECT_EQ(engine.world().roots().front().get(), &existing);
    // Looks at the child count too, as something added below the existing entity would not show
    // among the top ones.
    EXPECT_EQ(existing.children().size(), 1u);
}

// Repeated geometry: one entry, a row or a grid of copies, each a whole entity of its own.
TEST(ContentLoad, RepeatedEntriesBuildEveryCopyNamedAndPlacedInOrder) {
    Quiet quiet;
    ContentFolder folder;
    fs::copy(treeFixture() / "prefabs" / "crate.yaml", folder.content() / "prefabs" / "crate.yaml",
             fs::copy_options::overwrite_existing);
    // A row adds its index to the name: count 12 gives Joint0 to Joint11. A grid adds row and then
    // column, so Window12 is row 1, column 2. A prefab's copies take the prefab's name, giving
    // Crate0 and Crate1. Pointer then refers to single copies by those names, which works only if
    // the numbering is done before references are looked up.
    folder.write(kScene, "entities:\n"
                         "  - name: Facade\n"
                         "    children:\n"
                         "      - name: Window\n"
                         "        position: [1, 2, 3]\n"
                         "        repeat: {rows: 2, row_step: [0, 3, 0], columns: 3, "
                         "column_step: [2, 0, 0]}\n"
                         "        children:\n"
                         "          - name: Glass\n"
                         "      - name: Door\n"
                         "  - name: Joint\n"
                         "    repeat: {count: 12, step: [0, 0, -1.5]}\n"
                         "  - prefab: prefabs/crate.yaml\n"
                         "    position: [0, 0, 10]\n"
                         "    repeat: {count: 2, step: [5, 0, 0]}\n"
                         "  - name: Pointer\n"
                         "    components: [{Holder: {target: /Joint11, targets: "
                         "[/Facade/Window12/Glass, /Crate1/Lid]}}]\n");
    platform::Engine engine(contentAt(folder.content()), registerTestScripts);
    engine.scenes().requestLoad("Bad");
    ASSERT_NO_THROW(engine.runFrame(1.0 / 60));

    std::vector<std::string> tops;
    for (const auto& root : engine.world().roots())
        tops.push_back(root->name());
    // Twelve copies are enough to reach two digits. Joint10 has to follow Joint9, so sorting by
    // name would show up here.
    EXPECT_THAT(tops, ElementsAre("Facade", "Joint0", "Joint1", "Joint2", "Joint3", "Joint4",
                                  "Joint5", "Joint6", "Joint7", "Joint8", "Joint9", "Joint10",
                                  "Joint11", "Crate0", "Crate1", "Pointer"));
    // Used by position below: 0 is Facade, 1 to 12 are the joints, 13 and 14 the crates and 15 is
    // Pointer. So roots[12] is Joint11 and roots[14] is Crate1.
    const auto& roots = engine.world().roots();
    Entity& facade = *roots.front();
    std::vector<std::string> windows;
    for (const auto& child : facade.children())
        windows.push_back(child->name());
    // Columns run fastest, and Door keeps its place after the last window because the copies are
    // put in where the repeated entry stood.
    EXPECT_THAT(windows, ElementsAre("Window00", "Window01", "Window02", "Window10", "Window11",
                                     "Window12", "Door"));
    expectVec(facade.find("Window00")->localPosition(), Vec3(1, 2, 3));
    // Each copy starts from the entry's own position and adds its steps. Row 0, column 2 is (1, 2,
    // 3) plus twice (2, 0, 0), which is (5, 2, 3).
    expectVec(facade.find("Window02")->localPosition(), Vec3(5, 2, 3));
    // Row 1, column 1 adds one step of each kind: (1, 2, 3) plus (0, 3, 0) plus (2, 0, 0) is (3,
    // 5, 3).
    expectVec(facade.find("Window11")->localPosition(), Vec3(3, 5, 3));
    ASSERT_NE(facade.find("Window12/Glass"), nullptr) << "each copy has its own children";
    EXPECT_NE(facade.find("Window12/Glass"), facade.find("Window11/Glass"));
    // Joint11 is eleven steps from the start, not twelve: 11 times -1.5 is -16.5.
    expectVec(roots[12]->localPosition(), Vec3(0, 0, -16.5f));

    Entity& crate1 = *roots[14];
    // The position given beside the prefab moves the whole row, then one step adds 5 along x.
    expectVec(crate1.localPosition(), Vec3(5, 0, 10));
    EXPECT_EQ(crate1.getComponent<Holder>()->target.get(), crate1.find("Lid"))
        << "a copy's references inside the prefab name its own parts";
    EXPECT_EQ(roots[13]->getComponent<Holder>()->target.get(), roots[13]->find("Lid"));

    const Holder& pointer = *roots.back()->getComponent<Holder>();
    // Here the path comes from the scene, so it is found by the copy's full name, number included.
    EXPECT_EQ(pointer.target.get(), roots[12].get());
    ASSERT_EQ(pointer.targets.size(), 2u);
    EXPECT_EQ(pointer.targets[0].get(), facade.find("Window12/Glass"));
    EXPECT_EQ(pointer.targets[1].get(), crate1.find("Lid"));
}

// The window paints a level's pictures while it starts: the load tells which it names, its
// templates' included, once.
TEST(ContentLoad, ALoadTellsThePicturesItNamesOnce) {
    Quiet quiet;
    ContentFolder folder;
    // Three pictures are in the catalogue and two are used. icon.b is there to show that the load
    // reports what a scene names, not what the catalogue holds.
    folder.write("pictures.yaml", "icon.a: {kind: test}\nicon.b: {kind: test}\nicon.c: {kind: "
                                  "test}\n");
    folder.write("prefabs/spawned.yaml",
                 "entities:\n  - name: S\n    components:\n      - Holder: {icon: icon.c}\n");
    folder.write(kScene, "entities:\n"
                         "  - name: A\n    components: [{Holder: {icon: icon.a, spawn: "
                         "prefabs/spawned.yaml}}]\n"
                         "  - name: B\n    components: [{Holder: {icon: icon.a}}]\n");
    // Stands in for the window and keeps one list for each call, so the test sees how often it was
    // asked as well as for what.
    struct Drawer final : platform::FrameDrawer {
        void drawCameras(const platform::World&, const platform::GuiSystem&) override {}
        void drawGui(const platform::GuiSystem&) override {}
        void preparePictures(const std::vector<std::string>& ids) override { asked.push_back(ids); }
        std::vector<std::vector<std::string>> asked;
    } drawer;
    platform::Engine engine(contentAt(folder.content()), registerTestScripts);
    engine.setDrawer(&drawer);
    engine.scenes().requestLoad("Bad");
    ASSERT_NO_THROW(engine.runFrame(1.0 / 60));
    // A second frame without a load: it must not ask for the pictures again.
    engine.runFrame(1.0 / 60);
    engine.setDrawer(nullptr);
    // The outer list has one element, meaning one call. icon.a appears once though A and B both
    // name it, and icon.c is reached through the template that A would spawn, although no entity
    // has been made from it.
    EXPECT_THAT(drawer.asked, ElementsAre(ElementsAre("icon.a", "icon.c")));
}

// A scene of one repeated entry E (its repeat on line 3).
std::pair<std::string, std::string> repeated(const std::string& repeat) {
    return {kScene, "entities:\n  - name: E\n    repeat: " + repeat + "\n"};
}

const std::string kLoopPrefab = "entities:\n  - name: Loop\n    children:\n"
                                "      - prefab: prefabs/loop.yaml\n";
// Its entity is called H, which is why a bad override of it is reported under /H although the
// scene gives no name.
const std::string kHolderPrefab = "entities:\n  - name: H\n    components:\n      - Holder: {}\n";

// The field text shows how far the loader had got. A bad value in a component reads
// /E/Holder.count, and a bad entity key reads /E.layer. Faults tied to a key rather than to a
// value of an entity give the bare key, such as colour or prefab. The line is that of the faulty
// part, so UnknownField expects 6: the keys entities, name, components, Holder, count and then
// colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadContent,
    ::testing::Values(
        // Components and fields
        BadCase{"UnknownScript",
                {oneComponent("NoSuchScript: {}")},
                kScene,
                4,
                "/E.NoSuchScript",
                "unknown component or script \"NoSuchScript\""},
        BadCase{"UnknownField",
                {{kScene, "entities:\n  - name: E\n    components:\n      - Holder:\n"
                          "          count: 1\n          colour: red\n"}},
                kScene,
                6,
                "/E/Holder.colour",
                "unknown field \"colour\" of Holder"},
        BadCase{"QuotedTextForAnInt",
                {oneComponent("Holder: {count: \"seven\"}")},
                kScene,
                4,
                "/E/Holder.count",
                "expected a whole number, found \"seven\""},
        BadCase{"PlainTextForAnInt",
                {oneComponent("Holder: {count: seven}")},
                kScene,
                4,
                "/E/Holder.count",
                "expected a whole number, found \"seven\""},
        BadCase{"FractionForAnInt",
                {oneComponent("Holder: {count: 1.5}")},
                kScene,
                4,
                "/E/Holder.count",
                "expected a whole number, found \"1.5\""},
        BadCase{"ListForAFloat",
                {oneComponent("Holder: {speed: [1, 2]}")},
                kScene,
                4,
                "/E/Holder.speed",
                "expected a number, found a list"},
        BadCase{"MapForAText",
                {oneComponent("Holder: {title: {a: 1}}")},
                kScene,
                4,
                "/E/Holder.title",
                "expected a text, found a map"},
        BadCase{"WordForAFlag",
                {oneComponent("Holder: {flag: maybe}")},
                kScene,
                4,
                "/E/Holder.flag",
                "expected true or false, found \"maybe\""},
        BadCase{"WordForEnabled",
                {oneComponent("Holder: {enabled: maybe}")},
                kScene,
                4,
                "/E/Holder.enabled",
                "expected true or false, found \"maybe\""},
        BadCase{"ShortVector",
                {oneComponent("Holder: {offset: [1, 2]}")},
                kScene,
                4,
                "/E/Holder.offset",
                "expected a list of 3 numbers"},
        BadCase{"TextInAList",
                {oneComponent("Holder: {numbers: [1, two, 3]}")},
                kScene,
                4,
                "/E/Holder.numbers",
                "expected a whole number, found \"two\""},
        BadCase{"FieldsNotAMap",
                {oneComponent("Holder: [count, 1]")},
                kScene,
                4,
                "/E.Holder",
                "expected a map of fields, found a list"},
        BadCase{"ComponentsNotAList",
                {{kScene, "entities:\n  - name: E\n    components: {Holder: {}}\n"}},
                kScene,
                3,
                "/E.components",
                "expected a list of components"},
        // References
        BadCase{"DanglingPath",
                {oneComponent("Holder: {target: /Nowhere}")},
                kScene,
                4,
                "/E/Holder.target",
                "no entity at path \"/Nowhere\""},
        BadCase{"DanglingChildPath",
                {oneComponent("Holder: {target: ./Missing}")},
                kScene,
                4,
                "/E/Holder.target",
                "no entity at path \"./Missing\""},
        BadCase{"NotAPath",
                {oneComponent("Holder: {target: Somewhere}")},
                kScene,
                4,
                "/E/Holder.target",
                "\"Somewhere\" is not an entity path"},
        BadCase{"DanglingPathInAList",
                {oneComponent("Holder: {targets: [/E, /Nowhere]}")},
                kScene,
                4,
                "/E/Holder.targets",
                "no entity at path \"/Nowhere\""},
        BadCase{"EntityLacksTheComponent",
                {oneComponent("Holder: {texture: .}")},
                kScene,
                4,
                "/E/Holder.texture",
                "entity /E has no component of the referenced type"},
        BadCase{"EntityHasAnotherComponent",
                {{kScene, "entities:\n  - name: E\n    components:\n      - Holder: {peer: /F}\n"
                          "  - name: F\n    components:\n      - GUITexture: {}\n"}},
                kScene,
                4,
                "/E/Holder.peer",
                "entity /F has no component of the referenced type"},
        BadCase{"ClickBindingWithoutTheOperation",
                {{kScene, "entities:\n  - name: E\n    components:\n"
                          "      - CanvasButton: {on_click: [{target: ., call: Holder.Fire}]}\n"
                          "      - Holder: {}\n"}},
                kScene,
                4,
                "/E/CanvasButton.on_click",
                "entity /E has no Holder with an operation \"Fire\""},
        BadCase{"ClickBindingWithoutItsArgument",
                {{kScene, "entities:\n  - name: E\n    components:\n"
                          "      - CanvasButton: {on_click: [{target: ., call: Holder.Add}]}\n"
                          "      - Holder: {}\n"}},
                kScene,
                4,
                "/E/CanvasButton.on_click",
                "Holder.Add takes an argument"},
        BadCase{"ClickBindingWithAnArgumentItDoesNotTake",
                {{kScene, "entities:\n  - name: E\n    components:\n"
                          "      - CanvasButton: {on_click: [{target: ., call: Holder.Reset, "
                          "argument: 1}]}\n"
                          "      - Holder: {}\n"}},
                kScene,
                4,
                "/E/CanvasButton.on_click",
                "Holder.Reset takes no argument"},
        BadCase{"ClickBindingArgumentOfTheWrongKind",
                {{kScene, "entities:\n  - name: E\n    components:\n"
                          "      - CanvasButton: {on_click: [{target: ., call: Holder.Add, "
                          "argument: [1, 2]}]}\n"
                          "      - Holder: {}\n"}},
                kScene,
                4,
                "/E/CanvasButton.on_click",
                "expected"},
        // Assets
        BadCase{"PictureNotInTheCatalogue",
                {oneComponent("GUITexture: {picture: missing.picture}")},
                kScene,
                4,
                "/E/GUITexture.picture",
                "no picture named \"missing.picture\" in the catalogue"},
        BadCase{"TemplateFileMissing",
                {oneComponent("Holder: {spawn: prefabs/none.yaml}")},
                kScene,
                4,
                "/E/Holder.spawn",
                "no content file \"prefabs/none.yaml\""},
        BadCase{"TemplateNotAPrefab",
                {oneComponent("Holder: {spawn: pictures.yaml}")},
                kScene,
                4,
                "/E/Holder.spawn",
                "\"pictures.yaml\" is not a prefab"},
        // Entity entries
        BadCase{"UnknownEntityKey",
                {{kScene, "entities:\n  - name: E\n    colour: red\n"}},
                kScene,
                3,
                "colour",
                "unknown key \"colour\""},
        BadCase{"UnknownTopKey",
                {{kScene, "entities: []\nscenery: 1\n"}},
                kScene,
                2,
                "scenery",
                "unknown key \"scenery\""},
        BadCase{"EntityWithoutAName",
                {{kScene, "entities:\n  - tag: Player\n"}},
                kScene,
                2,
                "name",
                "every entity needs a name"},
        BadCase{"TopNotAMap",
                {{kScene, "- name: E\n"}},
                kScene,
                1,
                "",
                "expected a map with entities:"},
        BadCase{"PositionOfTwoNumbers",
                {{kScene, "entities:\n  - name: E\n    position: [1, 2]\n"}},
                kScene,
                3,
                "/E.position",
                "expected a list of 3 numbers"},
        BadCase{"LayerOutOfRange",
                {{kScene, "entities:\n  - name: E\n    layer: 40\n"}},
                kScene,
                3,
                "/E.layer",
                "a layer is 0 to 31"},
        // YAML
        BadCase{"BrokenYaml",
                {{kScene, "entities:\n  - name: E\n   layer: 1\n"}},
                kScene,
                3,
                "",
                "broken YAML"},
        BadCase{"DuplicateKey",
                {{kScene, "entities:\n  - name: E\n    layer: 1\n    layer: 2\n"}},
                kScene,
                4,
                "layer",
                "key given twice"},
        BadCase{"DuplicateFieldInAFlowMap",
                {oneComponent("Holder: {count: 1, count: 2}")},
                kScene,
                4,
                "count",
                "key given twice"},
        // Prefabs
        BadCase{"PrefabPathLeavesContent",
                {{kScene, "entities:\n  - prefab: ../x.yaml\n"}},
                kScene,
                2,
                "prefab",
                "\"../x.yaml\" leaves the content folder"},
        BadCase{"PrefabPathIsTheFolderAbove",
                {{kScene, "entities:\n  - prefab: ..\n"}},
                kScene,
                2,
                "prefab",
                "\"..\" leaves the content folder"},
        BadCase{"PrefabPathIsAbsolute",
                {{kScene, "entities:\n  - prefab: @OUT@/x.yaml\n"}},
                kScene,
                2,
                "prefab",
                "must be a path inside the content folder"},
        BadCase{"PrefabIsASymlinkLeavingContent",
                {{kScene, "entities:\n  - prefab: prefabs/link.yaml\n"}},
                kScene,
                2,
                "prefab",
                "\"prefabs/link.yaml\" leaves the content folder",
                [](const ContentFolder& f) {
                    // The path's text stays inside the folder and the file it leads to is a valid
                    // prefab, so the loader has to follow the link to see that it leaves.
                    // Comparing the text alone would let this scene load.
                    fs::create_symlink(f.outside() / "x.yaml",
                                       f.content() / "prefabs" / "link.yaml");
                }},
        BadCase{"PrefabFileMissing",
                {{kScene, "entities:\n  - prefab: prefabs/none.yaml\n"}},
                kScene,
                2,
                "prefab",
                "no content file \"prefabs/none.yaml\""},
        BadCase{"PrefabOfTwoEntities",
                {{kScene, "entities:\n  - prefab: prefabs/two.yaml\n"},
                 {"prefabs/two.yaml", "entities:\n  - name: A\n  - name: B\n"}},
                "prefabs/two.yaml",
                1,
                "entities",
                "a prefab holds exactly one entity"},
        BadCase{"BrokenYamlInAPrefab",
                {{kScene, "entities:\n  - prefab: prefabs/broken.yaml\n"},
                 {"prefabs/broken.yaml", "entities:\n  - name: P\n   layer: 1\n"}},
                "prefabs/broken.yaml",
                3,
                "",
                "broken YAML"},
        BadCase{"BadFieldInsideAPrefab",
                {{kScene, "entities:\n  - prefab: prefabs/bad.yaml\n"},
                 {"prefabs/bad.yaml",
                  "entities:\n  - name: P\n    components:\n      - Holder: {count: many}\n"}},
                "prefabs/bad.yaml",
                4,
                "/P/Holder.count",
                "expected a whole number"},
        BadCase{"OverrideOfAMissingComponent",
                {{kScene, "entities:\n  - prefab: prefabs/plain.yaml\n"
                          "    overrides: {Holder: {count: 1}}\n"},
                 {"prefabs/plain.yaml", "entities:\n  - name: Plain\n"}},
                kScene,
                3,
                "/Plain.Holder",
                "has no Holder on its top entity"},
        BadCase{"BadOverrideValue",
                {{kScene, "entities:\n  - prefab: prefabs/holder.yaml\n"
                          "    overrides: {Holder: {count: lots}}\n"},
                 {"prefabs/holder.yaml", kHolderPrefab}},
                kScene,
                3,
                "/H/Holder.count",
                "expected a whole number, found \"lots\""},
        BadCase{"PrefabIncludesItself",
                {{kScene, "entities:\n  - prefab: prefabs/loop.yaml\n"},
                 {"prefabs/loop.yaml", kLoopPrefab}},
                "prefabs/loop.yaml",
                4,
                "prefab",
                "does a prefab contain itself?"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Repeated geometry written wrong.
INSTANTIATE_TEST_SUITE_P(
    Repeats, BadContent,
    ::testing::Values(
        BadCase{"RepeatNotAMap", {repeated("5")}, kScene, 3, "/E.repeat", "expected {count, step}"},
        BadCase{"NoCopies",
                {repeated("{count: 0, step: [1, 0, 0]}")},
                kScene,
                3,
                "/E.repeat.count",
                "0"},
        BadCase{"CountMissing",
                {repeated("{step: [1, 0, 0]}")},
                kScene,
                3,
                "/E.repeat.count",
                "needs count"},
        BadCase{"ColumnsMissing",
                {repeated("{rows: 2, row_step: [0, 1, 0]}")},
                kScene,
                3,
                "/E.repeat.columns",
                "needs columns"},
        BadCase{"RowAndGridMixed",
                {repeated("{count: 2, rows: 2, columns: 2}")},
                kScene,
                3,
                "/E.repeat.rows",
                "unknown key \"rows\""},
        BadCase{
            "FractionalCount", {repeated("{count: 2.5}")}, kScene, 3, "/E.repeat.count", "whole"},
        BadCase{"TooManyCopies",
                {repeated("{rows: 200, columns: 200}")},
                kScene,
                3,
                "/E.repeat",
                "more than 10000 copies"},
        BadCase{"StepNotAVector",
                {repeated("{count: 2, step: east}")},
                kScene,
                3,
                "/E.repeat.step",
                ""},
        BadCase{"CopiesLeaveTheWorld",
                {repeated("{count: 3, step: [900000, 0, 0]}")},
                kScene,
                3,
                "/E2.repeat",
                ""},
        BadCase{"PrefabsOwnEntityRepeats",
                {{kScene, "entities:\n  - prefab: prefabs/r.yaml\n"},
                 {"prefabs/r.yaml", "entities:\n  - name: R\n    repeat: {count: 2}\n"}},
                "prefabs/r.yaml",
                3,
                "repeat",
                "a prefab's own entity cannot repeat"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Numbers no scene can mean: each stops the load at the number's own line.
const std::string kCameraPrefab = "entities:\n  - name: Cam\n    components:\n"
                                  "      - Camera: {near: 0.5, far: 100}\n";

INSTANTIATE_TEST_SUITE_P(
    Ranges, BadContent,
    ::testing::Values(
        // Amounts
        BadCase{"NegativeBoxSize",
                {oneComponent("BoxCollider: {size: [1, -1000, 1]}")},
                kScene,
                4,
                "/E/BoxCollider.size",
                "-1000 is below the least allowed, 0"},
        BadCase{"ZeroSphereRadius",
                {oneComponent("SphereCollider: {radius: 0}")},
                kScene,
                4,
                "/E/SphereCollider.radius",
                "0 is not above 0"},
        BadCase{"NegativeFontSize",
                {oneComponent("GUIText: {font_size: -12}")},
                kScene,
                4,
                "/E/GUIText.font_size",
                "-12 is below the least allowed, 0"},
        BadCase{"FieldOfViewOfAHalfTurn",
                {oneComponent("Camera: {field_of_view: 180}")},
                kScene,
                4,
                "/E/Camera.field_of_view",
                "180 is not below 180"},
        BadCase{"VolumeAboveFull",
                {oneComponent("AudioSource: {volume: 1.5}")},
                kScene,
                4,
                "/E/AudioSource.volume",
                "1.5 is above the most allowed, 1"},
        BadCase{"ListItemOnItsOwnLine",
                {{kScene, "entities:\n  - name: E\n    components:\n      - Holder:\n"
                          "          shares:\n            - 0.25\n            - 1.25\n"}},
                kScene,
                7,
                "/E/Holder.shares",
                "1.25 is above the most allowed, 1"},
        // Colours
        BadCase{"ColourChannelAboveOne",
                {oneComponent("GUITexture: {color: [1, 2, 0]}")},
                kScene,
                4,
                "/E/GUITexture.color",
                "2 is above the most allowed, 1"},
        BadCase{"ColourInTheHundreds",
                {{kScene, "entities:\n  - name: E\n    components:\n"
                          "      - MeshRenderer:\n          color:\n"
                          "            - 255\n            - 128\n            - 0\n"}},
                kScene,
                6,
                "/E/MeshRenderer.color",
                "255 is above the most allowed, 1"},
        BadCase{"NegativeAlpha",
                {oneComponent("CanvasImage: {color: [0, 0, 0, -0.1]}")},
                kScene,
                4,
                "/E/CanvasImage.color",
                "-0.1 is below the least allowed, 0"},
        // Numbers that are no numbers
        BadCase{"Infinity",
                {oneComponent("Holder: {speed: .inf}")},
                kScene,
                4,
                "/E/Holder.speed",
                "expected a number, found \".inf\""},
        BadCase{"InfinityWithoutTheDot",
                {oneComponent("Holder: {speed: -inf}")},
                kScene,
                4,
                "/E/Holder.speed",
                "expected a number, found \"-inf\""},
        BadCase{"NotANumber",
                {oneComponent("Holder: {offset: [0, nan, 0]}")},
                kScene,
                4,
                "/E/Holder.offset",
                "expected a number, found \"nan\""},
        BadCase{"BeyondAFloat",
                {oneComponent("Holder: {speed: 1e39}")},
                kScene,
                4,
                "/E/Holder.speed",
                "1e39 is beyond the largest number a field holds"},
        // The entity's own numbers
        BadCase{"PositionBeyondAFloat",
                {{kScene, "entities:\n  - name: E\n    position: [0, -1e308, 0]\n"}},
                kScene,
                3,
                "/E.position",
                "-1e308 is beyond the largest number a field holds"},
        BadCase{"PositionOutsideTheWorld",
                {{kScene, "entities:\n  - name: E\n    position: [0, 0, 2000000]\n"}},
                kScene,
                3,
                "/E.position",
                "2e+06 is above the most allowed, 1e+06"},
        BadCase{"ScaleOutsideTheWorld",
                {{kScene, "entities:\n  - name: E\n    scale: [-3e6, 1, 1]\n"}},
                kScene,
                3,
                "/E.scale",
                "-3e+06 is below the least allowed, -1e+06"},
        BadCase{"PrefabInstanceMovedOutsideTheWorld",
                {{kScene, "entities:\n  - prefab: prefabs/holder.yaml\n"
                          "    position: [1e7, 0, 0]\n"},
                 {"prefabs/holder.yaml", kHolderPrefab}},
                kScene,
                3,
                "/H.position",
                "1e+07 is above the most allowed, 1e+06"},
        // Fields that must agree
        BadCase{"FarPlaneNearerThanTheNear",
                {{kScene, "entities:\n  - name: E\n    components:\n      - Camera:\n"
                          "          far: 0.1\n          near: 0.3\n"}},
                kScene,
                5,
                "/E/Camera.far",
                "the far plane, 0.1, is not beyond the near plane, 0.3"},
        BadCase{"NearPlaneBeyondTheDefaultFar",
                {{kScene, "entities:\n  - name: E\n    components:\n      - Camera:\n"
                          "          near: 2000\n"}},
                kScene,
                5,
                "/E/Camera.far",
                "the far plane, 1000, is not beyond the near plane, 2000"},
        BadCase{"OverrideBringsTheFarPlaneIn",
                {{kScene, "entities:\n  - prefab: prefabs/cam.yaml\n"
                          "    overrides: {Camera: {far: 0.2}}\n"},
                 {"prefabs/cam.yaml", kCameraPrefab}},
                kScene,
                3,
                "/Cam/Camera.far",
                "the far plane, 0.2, is not beyond the near plane, 0.5"},
        BadCase{"OverrideMovesTheNearPlaneOut",
                {{kScene, "entities:\n  - prefab: prefabs/cam.yaml\n"
                          "    overrides: {Camera: {near: 500}}\n"},
                 {"prefabs/cam.yaml", kCameraPrefab}},
                kScene,
                3,
                "/Cam/Camera.far",
                "the far plane, 100, is not beyond the near plane, 500"},
        BadCase{"ViewportOfNegativeWidth",
                {oneComponent("Camera: {viewport: [0, 0, -1, 1]}")},
                kScene,
                4,
                "/E/Camera.viewport",
                "a viewport's width and height are not negative"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// What a scene can mean loads: mirrored and flattened entities, a prefab's camera whose near
// plane moves out together with its far plane.
TEST(ContentLoad, NumbersAtTheEdgesOfTheirRangesLoad) {
    Quiet quiet;
    ContentFolder folder;
    folder.write("prefabs/cam.yaml", kCameraPrefab);
    // Each number sits on its limit or just inside: positions of 1000000 either way, a box size
    // and shares of 0, a share of 1, and a speed of -3.4e38 where a float ends near 3.4028e38. The
    // prefab's far plane is 100, so near 2000 would fail if it were checked before far 5000 is
    // applied; the planes may be compared only once both overrides are in.
    folder.write("scenes/Bad.yaml",
                 "entities:\n  - name: Mirrored\n    scale: [-1, 1, 0]\n"
                 "    position: [-1000000, 0, 1000000]\n    components:\n"
                 "      - BoxCollider: {size: [0, 1, 1]}\n"
                 "      - Holder: {shares: [0, 1], speed: -3.4e38}\n"
                 "      - MeshRenderer: {color: [0, 1, 0, 0]}\n"
                 "  - prefab: prefabs/cam.yaml\n"
                 "    overrides: {Camera: {near: 2000, far: 5000, field_of_view: 179.9}}\n");
    platform::Engine engine(contentAt(folder.content()), registerTestScripts);
    engine.scenes().requestLoad("Bad");
    ASSERT_NO_THROW(engine.runFrame(1.0 / 60));
    const Entity* mirrored = engine.world().findByName("Mirrored");
    // Checked before use, since a name that is not found gives a null pointer.
    ASSERT_NE(mirrored, nullptr);
    // The minus sign and the zero must come through unchanged, neither made positive nor replaced
    // by a small number.
    expectVec(mirrored->localScale(), {-1, 1, 0});
    const Entity* cam = engine.world().findByName("Cam");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->getComponent<platform::Camera>()->nearClip, 2000);
}

// A button's bindings call their operations in order, each with the argument the scene gave it.
TEST(ContentLoad, ClickBindingsCallWithTheirOwnArguments) {
    Quiet quiet;
    ContentFolder folder;
    // Holder is listed before the button here, and after it in the bad cases above. The three
    // calls cover an operation without an argument, one with a whole number and one with a vector.
    folder.write("scenes/Bad.yaml",
                 "entities:\n  - name: E\n    components:\n"
                 "      - Holder: {count: 7}\n"
                 "      - CanvasButton:\n"
                 "          on_click:\n"
                 "            - {target: ., call: Holder.Reset}\n"
                 "            - {target: ., call: Holder.Add, argument: 2}\n"
                 "            - {target: ., call: Holder.Add, argument: -5}\n"
                 "            - {target: ., call: Holder.Shift, argument: [1, 2, 3]}\n");
    platform::Engine engine(contentAt(folder.content()), registerTestScripts);
    engine.scenes().requestLoad("Bad");
    ASSERT_NO_THROW(engine.runFrame(1.0 / 60));
    Entity* e = engine.world().findByName("E");
    ASSERT_NE(e, nullptr);
    e->getComponent<platform::CanvasButton>()->click();
    // Starting from 7, Reset gives 0, then 2 is added and 5 taken away, which leaves -3. If the
    // reset came last the result would be 0, and without it 4.
    EXPECT_EQ(e->getComponent<Holder>()->count, -3);
    expectVec(e->getComponent<Holder>()->offset, {1, 2, 3});
    e->getComponent<platform::CanvasButton>()->click();
    EXPECT_EQ(e->getComponent<Holder>()->count, -3) << "reset first, then the same steps";
    // No binding resets offset, so the second click adds (1, 2, 3) once more. That also proves the
    // second click ran, which count alone could not show.
    expectVec(e->getComponent<Holder>()->offset, {2, 4, 6});
}

// The scene catalogue's numbers: a build index is a place in the list, never below zero.
struct BuildListCase {
    const char* name;
    std::string scenes; // the entries of build.yaml's scenes:
    int line;
    std::string message;
};

// Separate from BadContent because these faults come up while the engine is being constructed,
// before there is a world to check or a scene to ask for.
class BadBuildList : public ::testing::TestWithParam<BuildListCase> {};

TEST_P(BadBuildList, StopsTheStartNamingTheLineAndTheIndex) {
    const BuildListCase& c = GetParam();
    Quiet quiet;
    ContentFolder folder;
    folder.write("build.yaml", "scenes:\n" + c.scenes);
    try {
        // The constructor itself has to throw, as it reads the build list. The engine is declared
        // inside the try block for that reason, and no frame is run.
        platform::Engine engine(contentAt(folder.content()), registerTestScripts);
        ADD_FAILURE() << "the build list was read";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "build.yaml") << e.what();
        EXPECT_EQ(e.line(), c.line) << e.what();
        // The same for the three cases: the fault names the key within the list, and the line
        // tells which entry is meant.
        EXPECT_EQ(e.field(), "scenes.index") << e.what();
        EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
}

// The entries differ in name and share a valid scene file, so the index is the one thing wrong.
// When an index is given twice, the second entry is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBuildList,
    ::testing::Values(BuildListCase{"NegativeIndex",
                                    "  - {index: 0, name: Bad, file: scenes/Bad.yaml}\n"
                                    "  - {index: -1000, name: Other, file: scenes/Bad.yaml}\n",
                                    3, "-1000 is below the least allowed, 0"},
                      BuildListCase{"IndexGivenTwice",
                                    "  - {index: 0, name: Bad, file: scenes/Bad.yaml}\n"
                                    "  - {index: 0, name: Other, file: scenes/Bad.yaml}\n",
                                    3, "build index 0 given twice"},
                      BuildListCase{"FractionalIndex",
                                    "  - {index: 0.5, name: Bad, file: scenes/Bad.yaml}\n", 2,
                                    "expected a whole number, found \"0.5\""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ContentLoad, FailedPlainLoadLeavesOnlySurvivorsAndTheNextLoadWorks) {
    Quiet quiet;
    ContentFolder folder;
    folder.write("build.yaml", "scenes:\n  - {index: 0, name: Bad, file: scenes/Bad.yaml}\n"
                               "  - {index: 1, name: Good, file: scenes/Good.yaml}\n");
    folder.write("scenes/Good.yaml", "entities:\n  - name: G\n");
    // The bad value sits in a child, so the parent A comes first in the file. A load that stopped
    // halfway without clearing up would leave A at the top of the world.
    folder.write("scenes/Bad.yaml", "entities:\n  - name: A\n    children:\n      - name: B\n"
                                    "        components:\n          - Holder: {count: x}\n");
    platform::Engine engine(contentAt(folder.content()), registerTestScripts);
    Entity& survivor = engine.world().createEntity("Survivor");
    // Sets this entity apart from Doomed: a plain load replaces the entities of the world except
    // those marked this way.
    platform::scenes::dontDestroyOnLoad(survivor);
    engine.world().createEntity("Doomed");

    engine.scenes().requestLoad("Bad");
    // The fault comes out of the frame, not out of the request above it.
    EXPECT_THROW(engine.runFrame(1.0 / 60), ContentError);
    // One entity is left: Doomed went with the old scene although the new one never arrived, and
    // neither A nor B remains.
    ASSERT_EQ(engine.world().roots().size(), 1u);
    EXPECT_EQ(engine.world().roots().front().get(), &survivor);

    // The same engine goes on. The failed request must not be tried again, nor stand in the way of
    // this one.
    engine.scenes().requestLoad("Good");
    engine.runFrame(1.0 / 60);
    EXPECT_NE(engine.world().findByName("G"), nullptr);
    EXPECT_EQ(engine.scenes().currentName(), "Good");
}

// A level's prefabs are read ahead of its build, side by side; a text that only looks like a
// file name (a broken file never used as one, a path out of the folder, no file at all) is no
// fault of the level's, and the prefabs named two levels down arrive whole.
TEST(ContentLoad, FilesNamedInALevelAreReadAheadWithoutFaultingItsLoad) {
    Quiet quiet;
    ContentFolder folder;
    // A list that is never closed. Reading this file as content would raise the broken YAML fault,
    // so the test fails if a fault met while reading ahead is passed on.
    folder.write("notes.yaml", "a: [1, 2\n");
    folder.write("prefabs/outer.yaml", "entities:\n  - name: Outer\n    children:\n"
                                       "      - prefab: prefabs/inner.yaml\n");
    folder.write("prefabs/inner.yaml",
                 "entities:\n  - name: Inner\n    components:\n      - Holder: {count: 7}\n");
    // The three titles look like files but are plain text: one names the broken file, one a path
    // out of the folder and one a file that does not exist. The scene names outer.yaml alone, and
    // inner.yaml is found through it.
    folder.write(kScene, "entities:\n  - name: E\n    components:\n"
                         "      - Holder: {title: notes.yaml, numbers: [1]}\n"
                         "  - name: F\n    components:\n      - Holder: {title: ../x.yaml}\n"
                         "  - name: G\n    components:\n      - Holder: {title: gone.yaml}\n"
                         "  - prefab: prefabs/outer.yaml\n");
    platform::Engine engine(contentAt(folder.content()), registerTestScripts);
    engine.scenes().requestLoad("Bad");
    engine.runFrame(1.0 / 60);
    // The text must arrive as written, not changed into a path or into the file's contents.
    EXPECT_EQ(engine.world().findByName("E")->getComponent<Holder>()->title, "notes.yaml");
    const Entity* inner = engine.world().findByName("Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getComponent<Holder>()->count, 7);
    // Being there is not enough: Inner must hang below Outer, as its prefab says.
    EXPECT_EQ(inner->parent(), engine.world().findByName("Outer"));
}

// --- No crash on any input -------------------------------------------------------------------

// Each alias level repeats the one below ten times: 334 bytes that expand to over a million
// values. The loader must refuse it rather than build it (a few more levels exhaust memory).
TEST(ContentLoad, AliasesThatMultiplyBeyondAnySceneAreRefused) {
    // The first level holds 10 values. Each further level names the one below ten times, so level
    // 1 stands for 100 and level 5 for 1000000.
    std::string doc = "l0: &l0 [x, x, x, x, x, x, x, x, x, x]\n";
    for (int level = 1; level <= 5; ++level) {
        doc += "l" + std::to_string(level) + ": &l" + std::to_string(level) + " [";
        for (int k = 0; k < 10; ++k)
            doc += (k ? ", *l" : "*l") + std::to_string(level - 1);
        doc += "]\n";
    }
    // Makes sure the refusal cannot be put down to the length of the text; it has to come from
    // what the aliases expand to.
    ASSERT_LT(doc.size(), 400u);
    // Called directly, without an engine or a file. The name is passed along for the fault text.
    EXPECT_THROW(platform::parseYaml(doc, "scenes/Bomb.yaml"), ContentError);
}

// Binary mode hands the parsers the file's exact bytes. A file that cannot be opened gives an
// empty string, not an error, so a caller that needs content has to check for that.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What yaml-cpp's own node tree holds, as a Value: the reader must give the same, lines and
// quoting included.
platform::Value fromNode(const YAML::Node& node) {
    platform::Value v;
    v.line = node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
    switch (node.Type()) {
    case YAML::NodeType::Scalar:
        v.kind = platform::Value::Kind::Scalar;
        v.scalar = node.Scalar();
        // yaml-cpp gives a scalar the tag "!" when it was not written plainly and has no tag of
        // its own. Comparing with the whole tag keeps a value marked !tagged from counting as
        // quoted.
        v.quoted = node.Tag() == "!";
        break;
    case YAML::NodeType::Sequence:
        v.kind = platform::Value::Kind::List;
        for (const auto& item : node)
            v.items.push_back(fromNode(item));
        break;
    case YAML::NodeType::Map:
        v.kind = platform::Value::Kind::Map;
        // Entries are a list of pairs, not a lookup table, so expectSame compares the order of the
        // keys as well.
        for (const auto& pair : node)
            v.entries.emplace_back(pair.first.Scalar(), fromNode(pair.second));
        break;
    // A null has neither text nor items, so the Value keeps the kind it is created with.
    default:
        break;
    }
    return v;
}

// Walks both trees together. An ASSERT here leaves just the current call, so after one difference
// the neighbouring branches are still compared. The path grows on the way down, as in forms.h[2],
// and tells where the difference lies.
void expectSame(const platform::Value& got, const platform::Value& want, const std::string& at) {
    ASSERT_EQ(got.kind, want.kind) << at;
    ASSERT_EQ(got.line, want.line) << at;
    ASSERT_EQ(got.scalar, want.scalar) << at;
    ASSERT_EQ(got.quoted, want.quoted) << at;
    // Sizes are compared before the loops, which go by the length of got and index into want with
    // the same number.
    ASSERT_EQ(got.items.size(), want.items.size()) << at;
    ASSERT_EQ(got.entries.size(), want.entries.size()) << at;
    for (std::size_t i = 0; i < got.items.size(); ++i)
        expectSame(got.items[i], want.items[i], at + "[" + std::to_string(i) + "]");
    for (std::size_t i = 0; i < got.entries.size(); ++i) {
        ASSERT_EQ(got.entries[i].first, want.entries[i].first) << at;
        expectSame(got.entries[i].second, want.entries[i].second, at + "." + got.entries[i].first);
    }
}

// Every file the game ships, and the forms it does not use yet (aliases, block texts, nulls,
// an empty file).
TEST(ContentLoad, TheReaderGivesWhatTheYamlSaysForEveryForm) {
    // The first text packs the forms together: anchor and alias, both kinds of quotes, nulls
    // written as ~, as null and as nothing, literal and folded blocks, empty list and map, and an
    // explicit key with a tagged value. The alias e is the very node anchored under a, so its
    // lines are those of the anchor.
    std::vector<std::pair<std::string, std::string>> docs = {
        {"forms", "a: &x {b: [1, 'two', \"three\"], c: ~, d:}\ne: *x\nf: |\n  line one\n  line "
                  "two\ng: >\n  folded\n  text\nh: [[], {}, null, '']\n? i\n: !tagged 4\n"},
        {"empty", ""},
        {"scalar", "just words"},
    };
    for (const auto& entry : fs::recursive_directory_iterator(SNIPER_CONTENT_DIR))
        if (entry.path().extension() == ".yaml")
            docs.emplace_back(entry.path().string(), readFile(entry.path()));
    // Guards against a walk that finds next to nothing: with the three texts above alone, the
    // comparison would pass and say little about the game's files.
    ASSERT_GT(docs.size(), 40u);
    for (const auto& [name, text] : docs) {
        SCOPED_TRACE(name);
        // The same text goes through two separate routes, the loader's reader and yaml-cpp's node
        // tree, and the second is taken as the truth.
        expectSame(platform::parseYaml(text, name), fromNode(YAML::Load(text)), name);
    }
}

TEST(ContentLoad, BrokenYamlAndKeysThatAreNotNamesAreFaults) {
    // In order: a list left open, a key repeated with another one in between, a list used as a
    // key, and an alias whose anchor does not exist.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a: [1, 2\n", "broken YAML"},
        {"a: 1\nb: 2\na: 3\n", "key given twice"},
        {"a:\n  [x]: 1\n", "a map key must be a name"},
        {"a: *nowhere\n", "broken YAML"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            // The result is dropped because the call is expected to throw. The name need not
            // belong to a real file; it is looked for in the message below.
            platform::parseYaml(text, "scenes/Bad.yaml");
            ADD_FAILURE() << "no fault";
        } catch (const ContentError& e) {
            EXPECT_THAT(e.what(), HasSubstr(message));
            EXPECT_THAT(e.what(), HasSubstr("scenes/Bad.yaml"));
        }
    }
}

// A newline at the end of the text adds no empty last line. Together with joined() this gives back
// a text that ends in a newline unchanged; one that does not end so gains it.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string joined(const std::vector<std::string>& ls) {
    std::string out;
    for (const auto& l : ls)
        out += l + "\n";
    return out;
}

// Mutated copies of a valid scene: byte flips, truncations, line edits, deep nesting.
std::vector<std::string> mutants(const std::string& base) {
    // The fixed seed gives the same mutants on each run, so the number in a failure can be looked
    // up again. That holds for one standard library: the generator's numbers are laid down by the
    // C++ standard, but how a distribution uses them is not.
    std::mt19937 rng(20240611);
    const auto pick = [&rng](std::size_t n) {
        // Gives an index from 0 to n - 1, so n must be at least 1: with 0 the subtraction would
        // wrap round to the largest size. This is why mutants() needs a base that is not empty.
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    // Mostly characters with a meaning in YAML, so that a change tends to hit the structure of the
    // scene and not just a letter in a name.
    const std::string alphabet = ":-[]{},\"'&*!|>#\n\t ./0123456789aZ\\%@`?";
    std::vector<std::string> out;
    for (int i = 0; i < 160; ++i) {
        std::string m = base;
        // Each copy gets one to three changes, possibly at the same place. Every fourth copy takes
        // arbitrary bytes from 0 to 255, which brings in control characters and invalid UTF-8; the
        // others draw from the alphabet above.
        for (std::size_t k = 0, flips = 1 + pick(3); k < flips; ++k)
            m[pick(m.size())] =
                i % 4 == 0 ? static_cast<char>(pick(256)) : alphabet[pick(alphabet.size())];
        out.push_back(m);
    }
    // Cuts at every eightieth of the length, from the empty text up to just short of the whole.
    // With 800 bytes, i = 3 keeps 30. Multiplying before dividing matters, as i / 80 on its own
    // would be 0 each time.
    for (int i = 0; i < 80; ++i)
        out.push_back(base.substr(0, base.size() * static_cast<std::size_t>(i) / 80));
    const auto ls = lines(base);
    for (int i = 0; i < 40; ++i) {
        auto edited = ls;
        const std::size_t at = pick(edited.size());
        // Takes turns between removing a line, doubling it and swapping two. The line to be
        // doubled is an element of the same vector, which insert has to cope with by the rules of
        // the library. A swap may pick one line twice and leave the text as it was.
        if (i % 3 == 0)
            edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(at));
        else if (i % 3 == 1)
            edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), edited[at]);
        else
            std::swap(edited[at], edited[pick(edited.size())]);
        out.push_back(joined(edited));
    }
    // Each depth gives three texts: closed lists, nested maps inside a field, and lists that are
    // never closed. The depths step closely over 64 and then jump to 50000, where a reader that
    // called itself once per level without a bound could run out of stack.
    for (int depth : {30, 60, 64, 65, 200, 3000, 50000}) {
        out.push_back("entities: " + std::string(depth, '[') + std::string(depth, ']') + "\n");
        std::string maps = "entities:\n  - name: E\n    components:\n      - Holder: {title: ";
        for (int d = 0; d < depth; ++d)
            maps += "{a: ";
        out.push_back(maps + "1" + std::string(depth, '}') + "}\n");
        out.push_back("entities: " + std::string(depth, '['));
    }
    // Deep in another way: valid entities nested through their children, which tests the building
    // of the tree as well as the reading. Each level is written four spaces further in than the
    // last.
    for (int depth : {10, 25, 31, 40, 200}) {
        std::string nested = "entities:\n";
        std::string indent = "  ";
        for (int d = 0; d < depth; ++d) {
            nested += indent + "- name: N" + std::to_string(d) + "\n" + indent + "  children:\n";
            indent += "    ";
        }
        // Gives the innermost children key an entry, so the text ends in a proper entity.
        out.push_back(nested + indent + "- name: Leaf\n");
    }
    return out;
}

TEST(ContentLoad, MutatedScenesEitherLoadOrRaiseAContentError) {
    Quiet quiet;
    ContentFolder folder;
    // Brings in the fixture's build list, which names Main, along with the prefabs and pictures
    // that scene uses. A mutant can then fail because of its own change and not for want of a
    // file.
    folder.copyFrom(treeFixture());
    // Read from the fixture and not from the copy, which is overwritten for each mutant.
    const std::string base = readFile(treeFixture() / "scenes" / "Main.yaml");
    // The changes pick places within the text and its lines, so there must be something to pick
    // from.
    ASSERT_FALSE(base.empty());

    int loaded = 0, refused = 0;
    const auto all = mutants(base);
    for (std::size_t i = 0; i < all.size(); ++i) {
        folder.write("scenes/Main.yaml", all[i]);
        try {
            // A new engine for each mutant, so nothing left by one load can affect the next. Its
            // constructor is inside the try block, as it may throw too.
            platform::Engine engine(contentAt(folder.content()), registerTestScripts);
            engine.scenes().requestLoad("Main");
            engine.runFrame(1.0 / 60);
            // The second frame runs the loaded scene once more after the load, so a mutant that
            // builds but fails as soon as it is used is caught as well.
            engine.runFrame(1.0 / 60);
            ++loaded;
        } catch (const ContentError&) {
            ++refused;
        } catch (const std::exception& e) {
            // The number finds the mutant again in the list. Its text is cut to 400 characters,
            // because the deepest ones are over 100000 long.
            ADD_FAILURE() << "mutant " << i << " raised " << e.what() << "\n"
                          << all[i].substr(0, 400);
        }
    }
    // Both outcomes have to occur. If nothing loaded, the folder would be at fault and not the
    // mutants; if nothing was refused, the changes would be too mild to test the faults.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
    // A mutant that raised some other exception is in neither count, so this sum fails along with
    // the message above.
    EXPECT_EQ(loaded + refused, static_cast<int>(all.size()));
}

} // namespace
