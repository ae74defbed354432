/*
 * Reads YAML files into Value trees and builds entities from them. ContentLibrary resolves names
 * inside its root folder, parses a document on first use and keeps it; callers hold references and
 * pointers into the kept documents, so these must stay in place. SceneBuilder works in two passes:
 * it first creates entities and attaches components, queueing their field maps as Pending, then
 * applyFields assigns the values, when the entities that paths may name exist, and checkRules
 * tests the result. Faults travel up as ContentError with file, line and field, and a failed build
 * discards its unborn entities before passing the error on.
 */
#include "platform/scene/content.h"

#include "platform/installed.h"
#include "platform/scene/parsed_cache.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {
constexpr int kMaxDepth = 64;
constexpr int kMaxPrefabNesting = 16;
// Aliases copy what they name; a few nested ones would otherwise fill the memory.
constexpr std::size_t kMaxValues = 100000;

// For values outside a component's fields (the build list, transforms): no references there.
struct NoReferences final : FieldContext {
    // Plain values such as numbers and vectors never ask for an entity, so getting here means the
    // content put a reference where none can be resolved.
    Entity& resolveEntity(const Value& v) override {
        throw FieldError("no references here", v.line);
    }
    void checkAsset(std::string_view, const Value&) override {}
    void checkTemplate(const Value&) override {}
};

// yaml-cpp counts lines from 0 and marks an unknown place with -1. The first line becomes 1, and 0
// is left to mean that no line is known.
int lineOf(const YAML::Mark& mark) {
    return mark.line >= 0 ? mark.line + 1 : 0;
}

std::size_t countValues(const Value& v) {
    // The value itself counts as one and map keys add nothing: {a: 1, b: [2, 3]} gives 5, for the
    // map, the 1, the list, the 2 and the 3.
    std::size_t n = 1;
    for (const Value& item : v.items)
        n += countValues(item);
    for (const auto& [key, value] : v.entries)
        n += countValues(value);
    return n;
}

// Builds the Value tree straight from the parser's events: no yaml-cpp node tree is built
// and walked again, which was a third of a level's first load.
class ValueBuilder final : public YAML::EventHandler {
  public:
    // Only a reference to `file` is kept, so the string must outlive the builder.
    explicit ValueBuilder(const std::string& file) : file_(file) {}

    Value takeRoot() { return std::move(root_); }

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        finish(start(mark, Value::Kind::Null), anchor);
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        // An anchor is recorded when its value is finished. An alias inside the very list or map
        // it names therefore finds nothing and fails here, rather than copying a value that is
        // still being filled.
        const auto it = anchors_.find(anchor);
        if (it == anchors_.end())
            throw ContentError(file_, lineOf(mark), "", "an alias names no anchor");
        // An alias copies what it names: count all of it against the limit.
        values_ += countValues(it->second) - 1;
        // start() is called for its limits and its count, which is the one left out of the sum
        // above: an alias to a list of three scalars adds 3 there and 1 here. The stored value
        // then replaces the empty one, so the copy keeps the line where the anchor stands, and
        // faults in it point there.
        Value copy = start(mark, Value::Kind::Null);
        copy = it->second;
        finish(std::move(copy), 0);
    }
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  const std::string& value) override {
        Value v = start(mark, Value::Kind::Scalar);
        v.scalar = value;
        // yaml-cpp hands a quoted or block scalar without a tag of its own the tag "!", and a
        // plain one "?". This keeps "12" in quotes apart from a bare 12.
        v.quoted = tag == "!";
        finish(std::move(v), anchor);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(start(mark, Value::Kind::List), anchor);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(start(mark, Value::Kind::Map), anchor);
    }
    void OnMapEnd() override { close(); }

  private:
    struct Open {
        Value value;
        YAML::anchor_t anchor = 0;
        // A map's children arrive as one flat run of events, so this flag alone tells whether the
        // next finished value is a key or belongs to `key`.
        bool hasKey = false; // a map's key read, its value not yet
        std::string key;
    };

    Value start(const YAML::Mark& mark, Value::Kind kind) {
        const int line = lineOf(mark);
        if (++values_ > kMaxValues)
            throw ContentError(file_, line, "",
                               "more than " + std::to_string(kMaxValues) +
                                   " values (do aliases repeat each other?)");
        // The lists and maps still open are the depth. A value inside 64 of them passes; inside 65
        // it is refused. This also bounds the recursion of functions that walk the tree, such as
        // countValues.
        if (open_.size() > static_cast<std::size_t>(kMaxDepth))
            throw ContentError(file_, line, "",
                               "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        Value v;
        v.kind = kind;
        v.line = line;
        return v;
    }

    void open(Value v, YAML::anchor_t anchor) {
        open_.push_back(Open{std::move(v), anchor, false, {}});
    }

    void close() {
        // Taken off the stack before finish() runs, since finish() puts the value into whatever is
        // then on top, which must be the parent and not the container itself.
        Open done = std::move(open_.back());
        open_.pop_back();
        if (done.hasKey) // cannot happen: the parser gives a value to every key
            throw ContentError(file_, done.value.line, done.key, "a key without a value");
        finish(std::move(done.value), done.anchor);
    }

    // Places a complete value: as the root when nothing is open, as an item of an open list, or in
    // an open map as key and value by turns. For `a: 1` the scalar a becomes the parent's key, and
    // the scalar 1 completes the entry and clears the key for the next pair.
    void finish(Value v, YAML::anchor_t anchor) {
        if (anchor != 0)
            anchors_[anchor] = v;
        if (open_.empty()) {
            root_ = std::move(v);
            return;
        }
        Open& parent = open_.back();
        if (parent.value.kind == Value::Kind::List) {
            parent.value.items.push_back(std::move(v));
        } else if (!parent.hasKey) {
            // Lists, maps and an empty key are refused, because entries are stored by text.
            if (v.kind != Value::Kind::Scalar)
                throw ContentError(file_, v.line, "", "a map key must be a name");
            for (const auto& entry : parent.value.entries)
                if (entry.first == v.scalar)
                    throw ContentError(file_, v.line, v.scalar, "key given twice");
            parent.key = std::move(v.scalar);
            parent.hasKey = true;
        } else {
            parent.value.entries.emplace_back(std::move(parent.key), std::move(v));
            parent.key.clear();
            parent.hasKey = false;
        }
    }

    const std::string& file_;
    std::vector<Open> open_;
    std::map<YAML::anchor_t, Value> anchors_;
    std::size_t values_ = 0;
    Value root_;
};

const Value& requireMap(const Value& v, const std::string& file, const std::string& field,
                        const char* what) {
    if (v.kind != Value::Kind::Map)
        throw ContentError(file, v.line, field,
                           std::string("expected ") + what + ", found " + describeKind(v));
    return v;
}

std::string scalarText(const Value& v, const std::string& file, const std::string& field) {
    if (v.kind != Value::Kind::Scalar)
        throw ContentError(file, v.line, field,
                           std::string("expected a text, found ") + describeKind(v));
    return v.scalar;
}

void rejectUnknownKeys(const Value& map, std::initializer_list<std::string_view> allowed,
                       const std::string& file, const std::string& where) {
    for (const auto& [key, value] : map.entries) {
        bool known = false;
        for (auto a : allowed)
            known = known || key == a;
        if (!known) {
            std::string list;
            for (auto a : allowed)
                list += (list.empty() ? "" : ", ") + std::string(a);
            // A key keeps no line of its own, so the fault points at the line of its value.
            throw ContentError(file, value.line, where.empty() ? key : where + "." + key,
                               "unknown key \"" + key + "\" (expected one of " + list + ")");
        }
    }
}
} // namespace

Value parseYaml(const std::string& text, const std::string& file) {
    try {
        std::istringstream in(text);
        YAML::Parser parser(in);
        ValueBuilder builder(file);
        // The builder throws ContentError from inside this call for faults in the content's shape;
        // the handler below turns the parser's own exceptions into the same type, so callers have
        // one kind to catch.
        parser.HandleNextDocument(builder); // the first document only; none is null
        return builder.takeRoot();
    } catch (const YAML::Exception& e) {
        throw ContentError(file, e.mark.line >= 0 ? e.mark.line + 1 : 0, "",
                           "broken YAML: " + e.msg);
    }
}

// --- ContentLibrary ------------------------------------------------------------------------

ContentLibrary::ContentLibrary(fs::path root) : root_(std::move(root)) {
    // The root has to be canonical before anything is loaded: resolve() compares canonical file
    // paths with it piece by piece, and a root still holding a link or ".." would match none of
    // them.
    std::error_code ec;
    const fs::path canonical = fs::canonical(root_, ec);
    if (ec)
        throw ContentError(root_.string(), 0, "", "the content folder cannot be read");
    root_ = canonical;
    loadBuildList();
    loadCatalogue("picture", "pictures.yaml");
    loadCatalogue("sound", "sounds.yaml");
    loadCatalogue("font", "fonts.yaml");
}

fs::path ContentLibrary::resolve(const std::string& relative, const std::string& from, int line,
                                 const std::string& field) const {
    const fs::path rel(relative);
    if (relative.empty() || rel.is_absolute())
        throw ContentError(from, line, field,
                           "\"" + relative + "\" must be a path inside the content folder");
    // Normalising first works out the ".." steps without touching the disk. The comparison goes by
    // whole path parts, not letters: with the root /srv/game, "../game2/a.yaml" becomes
    // /srv/game2/a.yaml, which differs in the part "game2" although its text begins like the
    // root's.
    const fs::path joined = (root_ / rel).lexically_normal();
    const auto [rootEnd, _] =
        std::mismatch(root_.begin(), root_.end(), joined.begin(), joined.end());
    if (rootEnd != root_.end())
        throw ContentError(from, line, field, "\"" + relative + "\" leaves the content folder");
    // canonical() follows links and fails when the file does not exist. The result is compared
    // with the root once more, because a link inside the folder may lead out of it, which the
    // check on the written path cannot see.
    std::error_code ec;
    const fs::path real = fs::canonical(joined, ec);
    if (ec || !fs::is_regular_file(real))
        throw ContentError(from, line, field, "no content file \"" + relative + "\"");
    const auto [realEnd, __] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
    if (realEnd != root_.end())
        throw ContentError(from, line, field, "\"" + relative + "\" leaves the content folder");
    return real;
}

namespace {

// Also run on the reader threads of readAheadNamedIn, so it works from its arguments alone and
// must not touch the library's documents.
Value readDocument(const fs::path& path, const std::string& relative) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened has failed without reaching its end, and is refused. An
    // empty file leaves the stream good and is parsed as empty text.
    if (!in && !in.eof())
        throw ContentError(relative, 0, "", "cannot be read");
    return parseYamlCached(text.str(), relative, path);
}

// Every text in `v` that could name a content file: the prefabs, clips and the like.
void collectFileNames(const Value& v, std::vector<std::string>& out) {
    switch (v.kind) {
    case Value::Kind::Scalar:
        // ".yaml" is 5 characters, so something must stand before it. The text is only a guess at
        // a file name; the caller drops those that do not resolve.
        if (v.scalar.size() > 5 && v.scalar.ends_with(".yaml"))
            out.push_back(v.scalar);
        break;
    case Value::Kind::List:
        for (const Value& item : v.items)
            collectFileNames(item, out);
        break;
    case Value::Kind::Map:
        for (const auto& [key, value] : v.entries)
            collectFileNames(value, out);
        break;
    case Value::Kind::Null:
        break;
    }
}

} // namespace

const Value& ContentLibrary::document(const std::string& relative, const std::string& from,
                                      int line, const std::string& field) {
    // Documents are kept under the name as written, and a hit skips resolve(). `from`, `line` and
    // `field` therefore matter only on first use, when they say who named a file that is missing
    // or out of bounds.
    if (auto it = documents_.find(relative); it != documents_.end())
        return it->second;
    const fs::path path = resolve(relative, from, line, field);
    Value doc = readDocument(path, relative);
    return documents_.emplace(relative, std::move(doc)).first->second;
}

void ContentLibrary::readAheadNamedIn(const Value& doc) {
    // Works in waves: collect the names in the latest documents, read the new files in parallel,
    // then search those in turn. If a level names a.yaml and b.yaml and a.yaml names c.yaml, the
    // first wave reads two files and the second reads one. Files already held are skipped, so
    // documents that name each other still come to an end.
    std::vector<const Value*> named{&doc};
    while (!named.empty()) {
        std::vector<std::string> files;
        for (const Value* v : named)
            collectFileNames(*v, files);
        // A file named many times must be started once: documents_ is filled only at the end of
        // the wave, so the contains() test below would not catch a repeat within it.
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        std::vector<std::pair<std::string, std::future<std::optional<Value>>>> reads;
        for (const std::string& file : files) {
            if (documents_.contains(file))
                continue;
            fs::path path;
            try {
                path = resolve(file, {}, 0);
            } catch (const ContentError&) {
                continue; // not a file of ours: whoever names it says so
            }
            std::future<std::optional<Value>> read;
            try {
                // The lambda takes copies of `path` and `file`, which belong to this turn of the
                // loop and may be gone before the thread reads them.
                read = std::async(std::launch::async, [path, file]() -> std::optional<Value> {
                    try {
                        return readDocument(path, file);
                    } catch (const ContentError&) {
                        // The fault is dropped, not lost: the file stays out of documents_, so
                        // document() reads it again when it is really used and reports the error
                        // then.
                        return std::nullopt;
                    }
                });
            } catch (const std::system_error&) {
                break; // no thread to be had: the rest is read when it is used
            }
            reads.emplace_back(file, std::move(read));
        }
        named.clear();
        // get() waits for each thread, and only the calling thread adds to documents_, so the map
        // needs no lock. The pointers kept for the next wave must survive these inserts.
        for (auto& [file, read] : reads)
            if (std::optional<Value> v = read.get())
                named.push_back(&documents_.emplace(file, std::move(*v)).first->second);
    }
}

void ContentLibrary::loadBuildList() {
    const std::string file = "build.yaml";
    const Value& doc = requireMap(document(file), file, "", "a map with scenes:");
    const Value* scenes = doc.find("scenes");
    if (!scenes || scenes->kind != Value::Kind::List)
        throw ContentError(file, doc.line, "scenes", "expected a list of scenes");
    std::set<int> indices;
    std::set<std::string> names;
    for (const Value& entry : scenes->items) {
        requireMap(entry, file, "scenes", "a map with index, name and file");
        rejectUnknownKeys(entry, {"index", "name", "file"}, file, "scenes");
        BuildEntry b;
        const Value* index = entry.find("index");
        const Value* name = entry.find("name");
        const Value* path = entry.find("file");
        if (!index || !name || !path)
            throw ContentError(file, entry.line, "scenes", "each scene needs index, name and file");
        try {
            NoReferences none;
            decode(*index, b.index, none);
            // An index may be 0 or more; gaps are allowed, and the scenes keep the order of the
            // file.
            checkRange(b.index, Range{.least = 0}, *index);
        } catch (const FieldError& e) {
            throw ContentError(file, e.line(), "scenes.index", e.what());
        }
        b.name = scalarText(*name, file, "scenes.name");
        b.file = scalarText(*path, file, "scenes.file");
        if (!indices.insert(b.index).second)
            throw ContentError(file, index->line, "scenes.index",
                               "build index " + std::to_string(b.index) + " given twice");
        if (!names.insert(b.name).second)
            throw ContentError(file, name->line, "scenes.name",
                               "scene \"" + b.name + "\" given twice");
        // The path is thrown away: the call is made for its checks, so a scene file that is
        // missing stops the loading of the library and not a later change of scene.
        resolve(b.file, file, path->line);
        build_.push_back(std::move(b));
    }
}

void ContentLibrary::loadCatalogue(const std::string& kind, const std::string& file) {
    // Made before the file is looked for, so a kind without a catalogue still has an entry, an
    // empty one.
    auto& entries = assets_[kind];
    std::error_code ec;
    if (!fs::exists(root_ / file, ec))
        return; // a catalogue that is not there holds nothing
    const Value& doc = requireMap(document(file), file, "", "a map of names to descriptions");
    for (const auto& [id, description] : doc.entries)
        entries.emplace(id, description);
}

const BuildEntry* ContentLibrary::sceneByName(std::string_view name) const {
    for (const auto& b : build_)
        if (b.name == name)
            return &b;
    return nullptr;
}

const BuildEntry* ContentLibrary::sceneByIndex(int index) const {
    for (const auto& b : build_)
        if (b.index == index)
            return &b;
    return nullptr;
}

bool ContentLibrary::hasAsset(std::string_view kind, std::string_view id) const {
    const auto it = assets_.find(kind);
    return it != assets_.end() && it->second.count(id) > 0;
}

const Value& ContentLibrary::asset(std::string_view kind, std::string_view id) const {
    const auto it = assets_.find(kind);
    if (it != assets_.end())
        if (const auto found = it->second.find(id); found != it->second.end())
            return found->second;
    // The fault names the catalogue by adding an s to the kind ("picture" gives "pictures") and
    // has no line, since the asker's place is not known here. Where a missing id is an ordinary
    // case, ask hasAsset() first.
    throw ContentError(std::string(kind) + "s", 0, std::string(id), "no such " + std::string(kind));
}

std::vector<std::string> ContentLibrary::assetIds(std::string_view kind) const {
    std::vector<std::string> out;
    if (const auto it = assets_.find(kind); it != assets_.end())
        for (const auto& [id, _] : it->second)
            out.push_back(id);
    return out;
}

// --- SceneBuilder --------------------------------------------------------------------------

struct SceneBuilder::Scope {
    // The entities that a path starting with "/" may begin at, for one file. Pending entries hold
    // plain pointers to a Scope, so it must stay alive and in place until applyFields has run.
    std::string file;
    std::vector<Entity*> tops;
    // Runs parallel to `tops`, and is taken before an instance gets its own name. A prefab whose
    // top is Guard can be placed as Guard2, and "/Guard" inside the prefab still finds it.
    std::vector<std::string> names; // of the tops as the file names them
};

struct SceneBuilder::Pending {
    Component* component;
    // Points into a kept document and is not a copy. The copies of a repeated entry share the same
    // field map, each with its own Pending.
    const Value* fields;
    Scope* scope;
    std::string file;
};

SceneBuilder::SceneBuilder(World& world, ContentLibrary& library)
    : world_(world), library_(library) {}
// Defined where Scope is complete, as destroying the unique_ptrs in scopes_ requires.
SceneBuilder::~SceneBuilder() = default;

namespace {
class LoadContext final : public FieldContext {
  public:
    LoadContext(ContentLibrary& library, const std::vector<Entity*>& tops,
                const std::vector<std::string>& names, Entity& holder, const std::string& file,
                std::set<std::string>& reached, std::set<std::string>& pictures)
        : library_(library), tops_(tops), names_(names), holder_(holder), file_(file),
          reached_(reached), pictures_(pictures) {}

    // Paths come in three forms: "." is the entity holding the component, "./Child" starts below
    // it, and "/Name" starts at a top of the file that wrote the value. Anything else is refused,
    // so a bare name is not searched for.
    Entity& resolveEntity(const Value& v) override {
        if (v.kind != Value::Kind::Scalar)
            throw FieldError(std::string("expected an entity path, found ") + describeKind(v),
                             v.line);
        const std::string& path = v.scalar;
        Entity* found = nullptr;
        if (path == ".") {
            found = &holder_;
        } else if (path.starts_with("./")) {
            found = holder_.find(std::string_view(path).substr(2));
        } else if (path.starts_with('/')) {
            // For "/Gate/Lamp" `rest` is "Gate/Lamp", `top` is "Gate" and "Lamp" is looked up
            // below it. Several tops may share a name, so the search goes on until one of them has
            // the rest of the path.
            const std::string_view rest = std::string_view(path).substr(1);
            const auto slash = rest.find('/');
            const auto top = rest.substr(0, slash);
            for (std::size_t i = 0; i < tops_.size(); ++i) {
                Entity* t = tops_[i];
                if (names_[i] != top)
                    continue;
                found = slash == std::string_view::npos ? t : t->find(rest.substr(slash + 1));
                if (found)
                    break;
            }
        } else {
            throw FieldError("\"" + path + "\" is not an entity path (write /Name, . or ./Child)",
                             v.line);
        }
        if (!found)
            throw FieldError("no entity at path \"" + path + "\" in " + file_, v.line);
        return *found;
    }

    void checkAsset(std::string_view kind, const Value& id) override {
        if (!library_.hasAsset(kind, id.scalar))
            throw FieldError("no " + std::string(kind) + " named \"" + id.scalar +
                                 "\" in the catalogue",
                             id.line);
        // Gathered over the builds until takeNamedPictures() hands the ids out.
        if (kind == "picture")
            pictures_.insert(id.scalar);
    }

    void checkTemplate(const Value& path) override {
        // The template is only loaded and its entities counted, not built: building it here would
        // start another build in the middle of assigning fields. Its name goes into `reached_`,
        // from which checkReachedPrefabs() builds it later. A ContentError is turned into a
        // FieldError so that applyFields can add the path of the field that named the template.
        try {
            const Value& doc = library_.document(path.scalar, file_, path.line);
            const Value* entities = doc.find("entities");
            if (!entities || entities->kind != Value::Kind::List || entities->items.size() != 1)
                throw FieldError("\"" + path.scalar + "\" is not a prefab (one entity expected)",
                                 path.line);
        } catch (const ContentError& e) {
            throw FieldError(e.what(), path.line);
        }
        reached_.insert(path.scalar);
    }

  private:
    ContentLibrary& library_;
    const std::vector<Entity*>& tops_;
    const std::vector<std::string>& names_;
    Entity& holder_;
    const std::string& file_;
    std::set<std::string>& reached_;
    std::set<std::string>& pictures_;
};

// Far enough for any level, near enough that float positions stay centimetre-exact.
const Range kWorldBound{-1e6, 1e6};

// A fault names the entity by its path, made only then: a prefab built in play reads
// hundreds of fields.
void readTransform(Entity& e, const Value& entry, const std::string& file) {
    // Only the keys present are set. For a prefab instance this runs a second time with the
    // instance's entry, and what that leaves out keeps the prefab's value. Each lookup notes its
    // name in `key` on the way, so the one handler at the end can say which key was at fault.
    NoReferences none;
    std::string key;
    try {
        if (const Value* v = entry.find(key = "tag")) {
            std::string tag;
            decode(*v, tag, none);
            e.setTag(tag);
        }
        if (const Value* v = entry.find(key = "layer")) {
            int layer = 0;
            decode(*v, layer, none);
            if (layer < 0 || layer > 31)
                throw FieldError("a layer is 0 to 31", v->line);
            e.setLayer(layer);
        }
        if (const Value* v = entry.find(key = "active")) {
            bool active = true;
            decode(*v, active, none);
            e.setActive(active);
        }
        if (const Value* v = entry.find(key = "position")) {
            Vec3 p;
            decode(*v, p, none);
            checkRange(p, kWorldBound, *v);
            e.setLocalPosition(p);
        }
        if (const Value* v = entry.find(key = "rotation")) {
            Vec3 r;
            decode(*v, r, none);
            e.setLocalEulerAngles(r);
        }
        if (const Value* v = entry.find(key = "scale")) {
            Vec3 s;
            decode(*v, s, none);
            checkRange(s, kWorldBound, *v); // negative mirrors, zero hides: both are fine
            e.setLocalScale(s);
        }
    } catch (const FieldError& err) {
        throw ContentError(file, err.line(), e.path() + "." + key, err.what());
    }
}

// The copies an entry with `repeat:` stands for: `count` copies `step` apart (named
// <name>0, <name>1, ...), or a grid of `rows` x `columns` (named <name><row><column>).
struct Grid {
    int rows = 1;
    int columns = 1;
    // Whether a copy's suffix carries its row as well: row 2, column 3 gives "23" in a grid, while
    // the count form gives only the column, such as "3".
    bool named2d = false;
    Vec3 rowStep{0};
    Vec3 columnStep{0};
};

// Enough for any facade or pavement; a typo of a few zeros is a content error.
constexpr int kMaxCopies = 10000;

Grid readGrid(const Value& repeat, const std::string& file, const std::string& where) {
    if (repeat.kind != Value::Kind::Map)
        throw ContentError(file, repeat.line, where,
                           "expected {count, step} or {rows, row_step, columns, column_step}");
    // Either key of the short form selects it. The check of keys then refuses a mixture, so
    // `count` next to `rows` is reported as an unknown key rather than quietly ignored.
    const bool oneRow = repeat.find("count") || repeat.find("step");
    rejectUnknownKeys(repeat,
                      oneRow ? std::initializer_list<std::string_view>{"count", "step"}
                             : std::initializer_list<std::string_view>{"rows", "row_step",
                                                                       "columns", "column_step"},
                      file, where);
    NoReferences none;
    Grid g;
    g.named2d = !oneRow;
    std::string key;
    try {
        const auto whole = [&](const char* name, int& out) {
            if (const Value* v = repeat.find(key = name)) {
                decode(*v, out, none);
                checkRange(out, Range{.least = 1, .most = kMaxCopies}, *v);
            } else {
                throw FieldError(std::string("needs ") + name, repeat.line);
            }
        };
        // Unlike the counts, a step may be left out. It then stays zero, and the copies along that
        // direction share one place.
        const auto step = [&](const char* name, Vec3& out) {
            if (const Value* v = repeat.find(key = name)) {
                decode(*v, out, none);
                checkRange(out, kWorldBound, *v);
            }
        };
        if (oneRow) {
            whole("count", g.columns);
            step("step", g.columnStep);
        } else {
            whole("rows", g.rows);
            whole("columns", g.columns);
            step("row_step", g.rowStep);
            step("column_step", g.columnStep);
        }
        // The next fault concerns the grid as a whole, so it must not be reported under the key
        // read last.
        key.clear();
        // Each count passed its own range check, so the product is at most 100,000,000 and fits an
        // int. 200 rows of 60 columns pass singly but make 12,000 copies and fail here.
        if (g.rows * g.columns > kMaxCopies)
            throw FieldError("more than " + std::to_string(kMaxCopies) + " copies", repeat.line);
    } catch (const FieldError& err) {
        throw ContentError(file, err.line(), key.empty() ? where : where + "." + key, err.what());
    }
    return g;
}
} // namespace

std::vector<Entity*> SceneBuilder::buildScene(const std::string& file, int sceneHandle) {
    const Value& doc = requireMap(library_.document(file), file, "", "a map with entities:");
    // Only a saving of time: the build below finds the prefabs already parsed, and reads any that
    // were not when it meets them.
    library_.readAheadNamedIn(doc);
    rejectUnknownKeys(doc, {"entities"}, file, "");
    const Value* entities = doc.find("entities");
    if (!entities || entities->kind != Value::Kind::List)
        throw ContentError(file, doc.line, "entities", "expected a list of entities");

    Scope scope{file, {}, {}};
    std::vector<Pending> pending;
    try {
        for (const Value& entry : entities->items)
            for (Entity* top : buildCopies(entry, scope, nullptr, sceneHandle, pending)) {
                scope.tops.push_back(top);
                scope.names.push_back(top->name());
            }
        // Must wait for the whole list: a field of the first entity may name the last one, and
        // scope.tops is complete only now.
        applyFields(pending);
    } catch (...) {
        // The entities made so far are not to come alive half filled. The pending list points into
        // these scopes, but it is not used again once an error is on its way.
        scopes_.clear();
        world_.discardUnborn();
        throw;
    }
    return scope.tops;
}

Entity& SceneBuilder::buildPrefab(const std::string& file, int sceneHandle, Entity* parent) {
    // Makes the entry a scene would write as `prefab: file`, so a prefab built alone takes the
    // same path as one placed in a scene, nesting limit included. The entry lives only in this
    // call, which is enough: it has no fields of its own, and the pending ones point into the
    // library's documents.
    Value entry;
    entry.kind = Value::Kind::Map;
    Value path;
    path.kind = Value::Kind::Scalar;
    path.scalar = file;
    entry.entries.emplace_back("prefab", path);
    Scope scope{file, {}, {}};
    std::vector<Pending> pending;
    Entity* built = nullptr;
    try {
        built = &buildEntry(entry, scope, parent, sceneHandle, pending, nullptr);
        scope.tops.push_back(built);
        scope.names.push_back(built->name());
        applyFields(pending);
    } catch (...) {
        scopes_.clear();
        world_.discardUnborn();
        throw;
    }
    return *built;
}

void SceneBuilder::checkReachedPrefabs() {
    // Building a prefab reaches the templates it names in turn; each is built once a run.
    while (true) {
        // Searched from the start each time, because building a prefab may add names to reached_.
        auto next = std::find_if(reached_.begin(), reached_.end(),
                                 [&](const std::string& path) { return !checked_.contains(path); });
        if (next == reached_.end())
            return;
        const std::string path = *next;
        // Marked before it is built. If A names B as a template and B names A, A is built, then B,
        // and the search ends.
        checked_.insert(path);
        buildPrefab(path, kCheckScene);
        world_.discardUnborn(); // never brought to life: no script of it runs
    }
}

std::vector<Entity*> SceneBuilder::buildCopies(const Value& entry, Scope& scope, Entity* parent,
                                               int sceneHandle, std::vector<Pending>& pending) {
    // An entry that is not a map is passed on as it is, and buildEntry reports it.
    const Value* repeat = entry.kind == Value::Kind::Map ? entry.find("repeat") : nullptr;
    if (!repeat)
        return {&buildEntry(entry, scope, parent, sceneHandle, pending, nullptr)};
    const Value* name = entry.find("name");
    const Value* prefab = entry.find("prefab");
    const Value* named = name ? name : prefab;
    const std::string where = (parent ? parent->path() : std::string()) + "/" +
                              (named ? named->scalar : std::string()) + ".repeat";
    const Grid grid = readGrid(*repeat, scope.file, where);
    std::vector<Entity*> built;
    built.reserve(static_cast<std::size_t>(grid.rows * grid.columns));
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column) {
            // The offset is counted from the entry's own position, so copy 0 stands exactly there.
            // With a step of (2, 0, 0) the copies 0, 1 and 2 are moved by 0, 2 and 4 along x.
            const Copy copy{(grid.named2d ? std::to_string(row) : std::string()) +
                                std::to_string(column),
                            grid.rowStep * static_cast<float>(row) +
                                grid.columnStep * static_cast<float>(column),
                            repeat};
            built.push_back(&buildEntry(entry, scope, parent, sceneHandle, pending, &copy));
        }
    return built;
}

void SceneBuilder::placeCopy(Entity& e, const Copy& copy, const std::string& file) {
    // Added to the position just read, so readTransform has to run first. The sum is checked again
    // because it can leave the bound although both parts keep it: x 999,000 with a step of 500
    // puts copy 3 at 1,000,500, beyond 1,000,000.
    const Vec3 p = e.localPosition() + copy.offset;
    try {
        checkRange(p, kWorldBound, *copy.repeat);
    } catch (const FieldError& err) {
        throw ContentError(file, err.line(), e.path() + ".repeat", err.what());
    }
    e.setLocalPosition(p);
}

std::vector<std::string> SceneBuilder::takeNamedPictures() {
    // The set gives each id once and in sorted order. It is emptied, so the next call returns only
    // pictures named since.
    std::vector<std::string> ids(namedPictures_.begin(), namedPictures_.end());
    namedPictures_.clear();
    return ids;
}

Entity& SceneBuilder::buildEntry(const Value& entry, Scope& scope, Entity* parent, int sceneHandle,
                                 std::vector<Pending>& pending, const Copy* copy) {
    const std::string& file = scope.file;
    requireMap(entry, file, "entities", "an entity (a map with name:)");
    // Decided before the keys are checked, since an entry with `prefab` allows `overrides` and
    // need not give a name.
    if (const Value* prefab = entry.find("prefab"))
        return buildPrefabEntry(entry, scalarText(*prefab, file, "prefab"), scope, parent,
                                sceneHandle, pending, copy);

    rejectUnknownKeys(entry,
                      {"name", "tag", "layer", "active", "position", "rotation", "scale",
                       "components", "children", "repeat"},
                      file, "");
    const Value* name = entry.find("name");
    if (!name)
        throw ContentError(file, entry.line, "name", "every entity needs a name");
    Entity& e = world_.createEntity(scalarText(*name, file, "name") + (copy ? copy->suffix : ""),
                                    parent, sceneHandle, false);
    // The order counts: the position must be read before the copy's offset is added, and the
    // entity's own fields are queued before its children's, which is the order they are assigned
    // in.
    readTransform(e, entry, file);
    if (copy)
        placeCopy(e, *copy, file);
    if (const Value* components = entry.find("components"))
        addComponents(e, *components, scope, pending);
    buildChildren(e, entry, scope, sceneHandle, pending);
    return e;
}

void SceneBuilder::buildChildren(Entity& e, const Value& entry, Scope& scope, int sceneHandle,
                                 std::vector<Pending>& pending) {
    const Value* children = entry.find("children");
    if (!children)
        return;
    if (children->kind != Value::Kind::List)
        throw ContentError(scope.file, children->line, e.path() + ".children",
                           "expected a list of entities");
    // Going through buildCopies lets a child repeat as well. The children are not added to the
    // scope: "/Name" begins at tops only, and children are reached through them.
    for (const Value& child : children->items)
        buildCopies(child, scope, &e, sceneHandle, pending);
}

Entity& SceneBuilder::buildPrefabEntry(const Value& entry, const std::string& prefabPath,
                                       Scope& outer, Entity* parent, int sceneHandle,
                                       std::vector<Pending>& pending, const Copy* copy) {
    const std::string& file = outer.file;
    rejectUnknownKeys(entry,
                      {"prefab", "name", "tag", "layer", "active", "position", "rotation", "scale",
                       "overrides", "components", "children", "repeat"},
                      file, "");
    // A prefab that contains itself would recurse without end. The outermost one is built at depth
    // 0, so 16 levels pass and the next is refused.
    if (prefabDepth_ >= kMaxPrefabNesting)
        throw ContentError(file, entry.line, "prefab",
                           "prefabs nested deeper than " + std::to_string(kMaxPrefabNesting) +
                               " levels (does a prefab contain itself?)");
    const int line = entry.find("prefab") ? entry.find("prefab")->line : entry.line;
    const Value& doc = library_.document(prefabPath, file, line, "prefab");
    requireMap(doc, prefabPath, "", "a map with entities:");
    const Value* entities = doc.find("entities");
    if (!entities || entities->kind != Value::Kind::List || entities->items.size() != 1)
        throw ContentError(prefabPath, doc.line, "entities", "a prefab holds exactly one entity");

    if (const Value* own = entities->items.front().find("repeat"))
        throw ContentError(prefabPath, own->line, "repeat",
                           "a prefab's own entity cannot repeat (repeat its instances instead)");

    // The prefab's own references resolve inside the prefab.
    auto inner = std::make_unique<Scope>(Scope{prefabPath, {}, {}});
    // Raised only while the prefab's own entity is built; the children an instance adds belong to
    // the placing file's level. It is lowered on a throw too, so a failed build does not use up
    // levels for the next one.
    ++prefabDepth_;
    Entity* built = nullptr;
    try {
        built = &buildEntry(entities->items.front(), *inner, parent, sceneHandle, pending, nullptr);
    } catch (...) {
        --prefabDepth_;
        throw;
    }
    --prefabDepth_;
    inner->tops.push_back(built);
    inner->names.push_back(built->name());
    Entity& e = *built;
    // The prefab's own values are already in place, so the instance's keys win. The copy's offset
    // is added after this, as the instance may give a new position.
    readTransform(e, entry, file);
    if (copy)
        placeCopy(e, *copy, file);

    if (const Value* overrides = entry.find("overrides")) {
        requireMap(*overrides, file, "overrides", "a map of component names to fields");
        // Finds the component to change by its registered type, on the prefab's top entity only.
        // Where it has several of that type, the last in its list is taken.
        for (const auto& [typeName, fields] : overrides->entries) {
            const ComponentType* type = world_.registry().find(typeName);
            Component* target = nullptr;
            for (const auto& c : e.components())
                if (type && c->type() == type)
                    target = c.get();
            if (!target)
                throw ContentError(file, fields.line, e.path() + "." + typeName,
                                   "the prefab " + prefabPath + " has no " + typeName +
                                       " on its top entity");
            // Queued after the prefab's own fields for the same component, so an override is
            // assigned later and wins. It carries the outer scope: a "/Name" in it is looked up in
            // the file that places the prefab, not in the prefab.
            pending.push_back({target, &fields, &outer, file});
        }
    }
    if (const Value* components = entry.find("components"))
        addComponents(e, *components, outer, pending);
    buildChildren(e, entry, outer, sceneHandle, pending);
    // A name replaces the prefab's and takes the copy's suffix; without one, copy 2 of a prefab
    // named Lamp becomes Lamp2.
    if (const Value* name = entry.find("name"))
        e.setName(scalarText(*name, file, "name") + (copy ? copy->suffix : ""));
    else if (copy)
        e.setName(e.name() + copy->suffix);
    // Kept until the fields are applied, because the pending entries point to it. Moving the
    // unique_ptr leaves the Scope itself where it was.
    scopes_.push_back(std::move(inner));
    return e;
}

void SceneBuilder::addComponents(Entity& e, const Value& list, Scope& scope,
                                 std::vector<Pending>& pending) {
    const std::string& file = scope.file;
    if (list.kind != Value::Kind::List)
        throw ContentError(file, list.line, e.path() + ".components",
                           "expected a list of components");
    for (const Value& item : list.items) {
        if (item.kind != Value::Kind::Map || item.entries.size() != 1)
            throw ContentError(file, item.line, e.path() + ".components",
                               "each component is written as - Name: {fields}");
        // `fields` is null for a component written as a bare "- Name:". It is attached with its
        // defaults, and nothing is queued for it.
        const auto& [typeName, fields] = item.entries.front();
        auto component = world_.registry().make(typeName);
        if (!component)
            throw ContentError(file, item.line, e.path() + "." + typeName,
                               "unknown component or script \"" + typeName + "\"");
        if (fields.kind != Value::Kind::Null && fields.kind != Value::Kind::Map)
            throw ContentError(file, fields.line, e.path() + "." + typeName,
                               std::string("expected a map of fields, found ") +
                                   describeKind(fields));
        // Attached at once though its fields wait, so that overrides and references from other
        // entities can find it whatever the order in the file.
        Component& attached = e.attach(std::move(component));
        if (fields.kind == Value::Kind::Map)
            pending.push_back({&attached, &fields, &scope, file});
    }
}

void SceneBuilder::applyFields(const std::vector<Pending>& pending) {
    // Goes in queue order. A prefab's field comes before its instance's override of the same
    // field, and the later value stays.
    for (const Pending& p : pending) {
        Entity& holder = p.component->entity();
        const ComponentType& type = *p.component->type();
        LoadContext ctx(library_, p.scope->tops, p.scope->names, holder, p.file, reached_,
                        namedPictures_);
        for (const auto& [fieldName, value] : p.fields->entries) {
            // Only a fault needs the field's path.
            const auto where = [&] { return holder.path() + "/" + type.name + "." + fieldName; };
            const FieldInfo* field = type.field(fieldName);
            // Only a component without a field called "enabled" gets this meaning, so a script's
            // own field of that name is assigned like any other.
            if (!field && fieldName == "enabled") {
                // Every component may start switched off; the scripts' own fields come first.
                try {
                    bool enabled = true;
                    decode(value, enabled, ctx);
                    p.component->setEnabled(enabled);
                } catch (const FieldError& err) {
                    throw ContentError(p.file, err.line(), where(), err.what());
                }
                continue;
            }
            if (!field)
                throw ContentError(p.file, value.line, where(),
                                   "unknown field \"" + fieldName + "\" of " + type.name);
            try {
                field->assign(*p.component, value, ctx);
            } catch (const FieldError& err) {
                // A FieldError may come without a line, given as 0; the line of the field's value
                // then stands in for it.
                throw ContentError(p.file, err.line() ? err.line() : value.line, where(),
                                   err.what());
            }
        }
    }
    // Runs while the holders and field maps are still at hand. The scopes can go after it, since
    // nothing pending is used once this returns.
    checkRules(pending);
    scopes_.clear();
}

void SceneBuilder::checkRules(const std::vector<Pending>& pending) {
    // Once every value is in, overrides included: a prefab's near plane may move out only
    // together with its instance's far plane.
    std::map<const Component*, std::vector<const Pending*>> given;
    // `given` is sorted by address, which differs from run to run. This list keeps the order in
    // which the components were first met, so the same content reports the same fault first.
    std::vector<const Component*> order;
    for (const Pending& p : pending) {
        // Types without a rule are left out early. A component for which no fields were queued is
        // not looked at either and keeps its defaults.
        const auto& fields = p.component->type()->fields;
        if (std::none_of(fields.begin(), fields.end(), [](const auto& f) { return !!f.check; }))
            continue;
        // A component has several entries when a prefab and its instances both give it fields.
        // They are kept in queue order, so back() is the one applied last.
        auto& list = given[p.component];
        if (list.empty())
            order.push_back(p.component);
        list.push_back(&p);
    }
    for (const Component* component : order) {
        const auto& list = given[component];
        const ComponentType& type = *component->type();
        for (const FieldInfo& field : type.fields) {
            if (!field.check)
                continue;
            try {
                field.check(*component);
            } catch (const FieldError& err) {
                // Told where the component's values were last given (an instance's overrides
                // rather than its prefab), at the field if they name it.
                const Pending& last = *list.back();
                // The rule may fail on a field these values do not mention: an override that gives
                // only the far plane can break a rule on the near one. The fault then points at
                // the field map as a whole.
                const Value* value = last.fields->find(field.name);
                throw ContentError(last.file, value ? value->line : last.fields->line,
                                   component->entity().path() + "/" + type.name + "." + field.name,
                                   err.what());
            }
        }
    }
}

namespace content {
void install(ContentLibrary* library) {
    Installed<ContentLibrary>::set(library);
}
ContentLibrary& library() {
    return Installed<ContentLibrary>::require("content library");
}
ContentLibrary* installed() {
    return Installed<ContentLibrary>::get();
}
} // namespace content

} // namespace platform
