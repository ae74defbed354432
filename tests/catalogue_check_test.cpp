// The catalogues checked at load: every fault that painting a picture or making a sound would
// meet is found without painting or synthesising, with its file, line and field; the game's
// own catalogues pass; and the binary stops with a content error for a bad catalogue.

#include "platform/audio/synth.h"
#include "platform/catalogue_check.h"
#include "platform/content_error.h"
#include "platform/render/painter.h"
#include "platform/scene/content.h"
#include "support/named_cases.h"
#include "support/run_binary.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::ContentError;
using platform::ContentLibrary;
using ::testing::HasSubstr;

// A content folder of the minimal fixture with its own catalogues.
class Catalogues {
  public:
    // The fixture is copied whole first, and opening the streams then truncates its two
    // catalogues, so the given texts replace them instead of adding to them. Each stream is a
    // temporary that closes at the end of its statement, so both files are complete on disk before
    // a library reads the folder.
    Catalogues(const std::string& pictures, const std::string& sounds)
        : folder_(testing_support::freshFolder("sniper-catalogues")) {
        fs::copy(testing_support::fixture("minimal"), folder_, fs::copy_options::recursive);
        std::ofstream(folder_ / "pictures.yaml") << pictures;
        std::ofstream(folder_ / "sounds.yaml") << sounds;
    }
    ~Catalogues() { fs::remove_all(folder_); }
    // The destructor removes the folder, so a copy would delete it from under the other object.
    Catalogues(const Catalogues&) = delete;
    Catalogues& operator=(const Catalogues&) = delete;
    const fs::path& folder() const { return folder_; }

  private:
    fs::path folder_;
};

// Exactly one line with its newline, so whatever is appended starts on a line the test can count.
// The sound entry below keeps to the same form.
const std::string kGoodPictures = "ok: {kind: panel, color: [0, 0, 0]}\n";
const std::string kGoodSounds = "sound.ok: {kind: click}\n";

// Turns a thrown content error into a value the test can inspect after the call has unwound. An
// empty result means the run threw nothing; an exception of another type is not caught here and
// fails the test by itself.
std::optional<ContentError> faultOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const ContentError& e) {
        return e;
    }
    return std::nullopt;
}

// One faulty entry and the report expected for it. The file, line and entry id are missing from
// the row because the test builds them itself from `picture`.
struct BadEntry {
    const char* name;
    bool picture; // else a sound
    // The YAML that follows the id and its colon, written in flow style so the entry stays on one
    // line.
    const char* description;
    // The last part of the reported path: `color` in a picture row is expected as `bad.color`,
    // `kind` in a sound row as `sound.bad.kind`.
    const char* field;
    const char* message; // part of it
};

class CatalogueCheck : public ::testing::TestWithParam<BadEntry> {};

// The bad entry on line 3, after a comment and a good one; the check names it as painting or
// synthesis would.
TEST_P(CatalogueCheck, FindsTheFaultThatMakingItWouldMeet) {
    const BadEntry& c = GetParam();
    const std::string file = c.picture ? "pictures.yaml" : "sounds.yaml";
    const std::string id = c.picture ? "bad" : "sound.bad";
    const std::string entries = "# a catalogue\n" + (c.picture ? kGoodPictures : kGoodSounds) + id +
                                ": " + c.description + "\n";
    // The other catalogue stays good, so the bad entry is the one fault there is to find.
    const Catalogues catalogues(c.picture ? entries : kGoodPictures,
                                c.picture ? kGoodSounds : entries);
    const ContentLibrary library(catalogues.folder());

    const auto found = faultOf([&] { platform::checkCatalogues(library); });
    // Stops here if nothing was found, as the lines below dereference the result.
    ASSERT_TRUE(found) << "accepted: " << c.description;
    EXPECT_EQ(found->file(), file);
    EXPECT_EQ(found->line(), 3);
    EXPECT_EQ(found->field(), id + "." + c.field);
    EXPECT_THAT(found->what(), HasSubstr(c.message));

    // The same entry is now made directly, without the check, from the description the library
    // loaded.
    const platform::Value& description = library.asset(c.picture ? "picture" : "sound", id);
    const auto made = faultOf([&] {
        if (c.picture)
            platform::paintPicture(description, id, platform::fontFilesOf(library));
        else
            platform::synthesise(description, id);
    });
    ASSERT_TRUE(made) << "painted or synthesised: " << c.description;
    // Compares the full texts, not just the fragment in the row, so the two paths cannot drift
    // apart in wording, line or field.
    EXPECT_STREQ(found->what(), made->what()) << "the check and the making read alike";
}

// The other fields of a row are kept valid so that the named one is at fault. In
// `SoundWithoutKind` the pitch of 2 lies within 0.25 to 4, leaving the missing kind; in
// `SizeOfAFraction` 64 would pass and 6.5 does not. `NoteTooHigh` has a root of 3000, itself below
// 8000 Hz, so it is the note 30 that carries it over the limit. The quoted rows hold that a number
// or boolean in quotes is text and is refused.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, CatalogueCheck,
    ::testing::Values(
        BadEntry{"PictureOfAnUnknownKind", true, "{kind: test}", "kind",
                 "unknown kind \"test\" (expected one of backdrop, button"},
        BadEntry{"PictureThatIsNotAMap", true, "[panel]", "kind", "expected a map"},
        BadEntry{"ColourAsAWord", true, "{kind: panel, color: black}", "color",
                 "expected a colour [r, g, b] of three numbers from 0 to 1, found \"black\""},
        BadEntry{"NumberInQuotes", true, "{kind: panel, color: [0, 0, 0], alpha: \"0.5\"}", "alpha",
                 "expected a number from 0 to 1, found \"0.5\""},
        BadEntry{"NumberOutOfRange", true,
                 "{kind: touch_pad, color: [0, 0, 0], accent: [1, 1, "
                 "1], alpha: 1.5}",
                 "alpha", "from 0 to 1"},
        BadEntry{"BooleanAsYes", true,
                 "{kind: backdrop, top: [0, 0, 0], bottom: [1, 1, 1], skyline: yes}", "skyline",
                 "expected true or false, found \"yes\""},
        BadEntry{"BooleanInQuotes", true,
                 "{kind: backdrop, top: [0, 0, 0], bottom: [1, 1, 1], skyline: \"true\"}",
                 "skyline", "expected true or false"},
        BadEntry{"SizeOfAFraction", true, "{kind: lock, color: [1, 1, 1], size: [64, 6.5]}", "size",
                 "whole numbers from 1 to 4096"},
        BadEntry{"FontNotInTheCatalogue", true, "{kind: logo, color: [1, 1, 1], font: Comic}",
                 "font", "unknown font \"Comic\""},
        BadEntry{"FlagBandsShort", true, "{kind: flag, tricolour_vertical: [[0, 0, 1], [1, 1, 1]]}",
                 "tricolour_vertical", "three colours"},
        BadEntry{"SoundOfAnUnknownKind", false, "{kind: kazoo}", "kind",
                 "unknown kind \"kazoo\" (expected one of shot, groan"},
        BadEntry{"SoundWithoutKind", false, "{pitch: 2}", "kind", "missing"},
        BadEntry{"LengthAsAWord", false, "{kind: shot, length: soon}", "length",
                 "expected seconds from 0.01 to 5, found \"soon\""},
        BadEntry{"PitchOutOfRange", false, "{kind: shot, pitch: 9}", "pitch",
                 "expected a factor from 0.25 to 4"},
        BadEntry{"CountOfAFraction", false, "{kind: logs, count: 2.5}", "count",
                 "expected a whole number from 1 to 20"},
        BadEntry{"FieldOfAnotherKind", false, "{kind: click, root: 440}", "root",
                 "unknown field (expected kind, length, pitch)"},
        BadEntry{"NoteTooHigh", false, "{kind: chime, root: 3000, notes: [0, 30]}", "notes",
                 "above 8000 Hz"}));

TEST(CatalogueCheckOrder, TheFirstFaultReportedIsTheFirstInTheFile) {
    // By id "a.bad" comes first; in the file "z.bad" does.
    const Catalogues catalogues("z.bad: {kind: panel}\na.bad: {kind: statue}\n", kGoodSounds);
    const auto found =
        faultOf([&] { platform::checkCatalogues(ContentLibrary(catalogues.folder())); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->field(), "z.bad.color");
    EXPECT_EQ(found->line(), 1);
}

TEST(CatalogueCheckOrder, TheGamesOwnCataloguesPass) {
    const ContentLibrary library(SNIPER_CONTENT_DIR);
    EXPECT_NO_THROW(platform::checkCatalogues(library));
    // Without these two checks an empty or unread catalogue would pass the line above with nothing
    // examined.
    ASSERT_FALSE(library.assetIds("picture").empty());
    ASSERT_FALSE(library.assetIds("sound").empty());
}

// Headless, where no picture is drawn and no sound made, a bad catalogue still stops the start.
TEST(CatalogueCheckOfTheBinary, ABadCatalogueExitsWithThreeHeadless) {
    // Each row gives the catalogue to spoil, the line added to it and the field path that must
    // appear in the error output.
    const struct {
        const char* file;
        const char* entry;
        const char* where;
    } cases[]{
        {"pictures.yaml", "bad.picture: {kind: panel, color: [0, 0, 0], alpha: 2}\n",
         "bad.picture.alpha"},
        {"sounds.yaml", "bad.sound: {kind: shot, pitch: loud}\n", "bad.sound.pitch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto work = testing_support::freshFolder("sniper-bad-catalogue");
        const fs::path content = work / "content";
        fs::copy(SNIPER_CONTENT_DIR, content, fs::copy_options::recursive);
        // Opened for appending, so the game's own entries stay and the added line is the fault.
        // This relies on the catalogue ending in a newline; otherwise the entry would run on from
        // its last line.
        std::ofstream(content / c.file, std::ios::app) << c.entry;
        // The data folder lies inside the work folder, so the single removal below clears it too.
        const auto run = testing_support::runGame(
            {"--seconds", "1", "--data-dir", (work / "data").string()}, work, content);
        // These are expectations, not assertions, so a failed one still reaches the removal of the
        // folder and the second catalogue is still tried.
        EXPECT_EQ(run.status, 3) << run.errors;
        EXPECT_THAT(run.errors, HasSubstr(c.file)) << run.errors;
        EXPECT_THAT(run.errors, HasSubstr(c.where)) << run.errors;
        fs::remove_all(work);
    }
}

} // namespace
