/*
 * Owns the tree of entities, lists their components by class and by frame moment, and runs the
 * lifecycle calls in tree order. Joining and leaving mostly just set flags; sorting and erasing
 * wait until a list is next read or entities are about to be freed. membersVersion_ tells whether
 * the lists cached by type and by tag are stale, numbering_ whether a sorted list rests on old
 * tree numbers. The lists hold bare pointers, so before an entity's memory goes, forget must flag
 * its components and dropLeavers must take them out.
 */
#include "platform/scene/world.h"

#include "platform/content_error.h"
#include "platform/log.h"

#include <algorithm>
#include <utility>

namespace platform {

World::World(const ComponentRegistry& registry) : registry_(registry) {}

// Gives the live components that are of `type`, in tree order, from a cache rebuilt only when
// membersVersion_ has moved on. The reference leads into that cache, so a later call for the same
// type may refill it under a caller still reading.
const std::vector<World::TypedMember>& World::membersOfType(std::type_index type,
                                                            TypeMatch match) const {
    TypedList& list = typed_[type];
    if (list.version == membersVersion_)
        return list.members;
    list.version = membersVersion_;
    list.members.clear();
    // Must come before the sorting below, and before treeOrder_ is copied into the members.
    numberTree();
    // -1 means not asked yet. New classes are added at the end of kinds_, so earlier answers keep
    // their places and only the new ones are open.
    list.isType.resize(kinds_.size(), -1);
    std::size_t runs = 0;
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
        Kind& kind = kinds_[k];
        if (kind.members.empty())
            continue;
        // Whether a class is the type is the same for all its objects: asked of one.
        if (list.isType[k] < 0)
            list.isType[k] = match(*kind.members.front()) ? 1 : 0;
        if (!list.isType[k])
            continue;
        if (kind.unsorted || kind.numbering != numbering_) {
            sortByTree(kind.members);
            kind.unsorted = false;
            kind.numbering = numbering_;
        }
        ++runs;
        // Entities still being built are not there yet; inactive ones are, for queries that
        // ask.
        for (Component* c : kind.members)
            if (c->entity_->live())
                list.members.push_back({c, match(*c), c->entity_->treeOrder_, c->indexInEntity_});
    }
    // Each class's run is already in order by itself; only two or more runs put end to end need
    // sorting together.
    if (runs > 1)
        std::sort(list.members.begin(), list.members.end());
    return list.members;
}

// A component can stand in several of the lists merged here. Sorting brings its entries side by
// side, so comparing with the last one taken is enough to drop repeats.
std::vector<Component*> World::merged(std::vector<const TypedMember*> members,
                                      bool includeInactive) {
    std::sort(members.begin(), members.end(),
              [](const TypedMember* a, const TypedMember* b) { return *a < *b; });
    std::vector<Component*> out;
    out.reserve(members.size());
    for (const TypedMember* m : members)
        if (counts(*m, includeInactive) && (out.empty() || out.back() != m->component))
            out.push_back(m->component);
    return out;
}

namespace {
// The keys of the listeners' lists among the typed ones.
struct HearsVisibility {};
struct HearsPointer {};
} // namespace

std::vector<Entity*> World::visibilityListeners() const {
    return entitiesOf(membersOfType(typeid(HearsVisibility), [](Component& c) -> void* {
        // A component without a type record counts as a listener. One object answers for its whole
        // class, so the test may look only at what all objects of the class share.
        return !c.type() || c.type()->hearsVisibility ? &c : nullptr;
    }));
}

std::vector<Entity*> World::pointerListeners() const {
    return entitiesOf(membersOfType(typeid(HearsPointer), [](Component& c) -> void* {
        return !c.type() || c.type()->hearsPointer ? &c : nullptr;
    }));
}

std::vector<Entity*> World::entitiesOf(const std::vector<TypedMember>& members) {
    std::vector<Entity*> out;
    for (const TypedMember& m : members) {
        // An entity's components come together in the list: one entry for it.
        Entity* e = &m.component->entity();
        // A removed component can still stand in a cached list; it does not make its entity a
        // listener, but another component of the entity may.
        if (!m.component->removed() && (out.empty() || out.back() != e))
            out.push_back(e);
    }
    return out;
}

World::~World() {
    // Sequences refer to entities' scripts: end them before the entities go.
    for (const auto& root : roots_)
        sequences_.endOwnedBy(root.get());
    // Looks at roots_ afresh each time, since scripts may add or remove top entities in their last
    // calls.
    while (!roots_.empty())
        destroyNow(*roots_.back());
}

// With `live` false the entity stays out of the typed queries until bringToLife. With a parent,
// `sceneHandle` is ignored: a child takes its parent's.
Entity& World::createEntity(std::string name, Entity* parent, int sceneHandle, bool live) {
    auto entity = std::make_unique<Entity>(*this, std::move(name));
    entity->live_ = live;
    // The entity itself stays put when its unique_ptr moves into a list, so this reference holds.
    Entity& ref = *entity;
    if (parent) {
        entity->parent_ = parent;
        entity->sceneHandle_ = parent->sceneHandle_;
        entity->refreshActiveInHierarchy();
        parent->children_.push_back(std::move(entity));
    } else {
        entity->sceneHandle_ = sceneHandle;
        roots_.push_back(std::move(entity));
    }
    treeChanged();
    return ref;
}

void World::bringToLife(Entity& root) {
    // Every entity of the tree exists before any script is created, as after a scene load.
    std::function<void(Entity&)> markLive = [&](Entity& e) {
        e.live_ = true;
        for (const auto& c : e.children_)
            markLive(*c);
    };
    markLive(root);
    // The typed lists passed over these entities while they were being built, so they must be
    // refilled before the first script asks.
    membersChanged();
    if (root.activeInHierarchy())
        root.changeActivation(true);
}

void World::logFault(const Component& c, const char* momentName, const std::exception& e) {
    log::error(c.typeName() + " on " + c.entity().path() + " (" + momentName + "): " + e.what());
}

void World::collect(std::vector<Component*>& out) const {
    for (const auto& root : roots_)
        root->collectLive(out, false);
}

void World::dispatch(FrameMoment moment) {
    // The loop runs over a copy, and World::destroy only marks, so a script may switch off or
    // destroy others during the pass without leaving bad pointers in it.
    for (Component* c : membersOf(passes_[static_cast<std::size_t>(moment)]))
        Lifecycle::call(*c, moment);
}

// For moments without a pass of their own: it gathers the components anew on each call. Whether
// one takes the moment is asked just before its turn, as an earlier call may have changed that.
void World::dispatch(const std::function<void(Component&)>& moment, const char* momentName) {
    std::vector<Component*> snapshot;
    collect(snapshot);
    for (Component* c : snapshot)
        if (Lifecycle::takesFrameMoments(*c))
            guarded(*c, momentName, [&] { moment(*c); });
}

void World::runFirstFrames() {
    for (Component* c : membersOf(starting_))
        Lifecycle::apply(*c, Lifecycle::Change::Start);
    // dropLeavers then removes only components that are started or no longer listed; others keep
    // their place for the next time.
    leftStarting_ = true; // those started are done with it
}

// inPasses_ and inStarting_ tell whether old entries are still in the lists. A component switched
// off and on again before dropLeavers ran still has them, and adding it anew would get it called
// twice in one pass.
void World::listen(Component& c) {
    if (c.listed_)
        return;
    c.listed_ = true;
    if (!c.inPasses_) {
        // Without a type record nothing tells which moments the component takes, so it joins every
        // pass.
        const FrameMoments has = c.type_ ? c.type_->frameMoments : FrameMoments().set();
        for (std::size_t m = 0; m < passes_.size(); ++m)
            if (has[m]) {
                passes_[m].members.push_back(&c);
                passes_[m].unsorted = true;
            }
        c.inPasses_ = true;
    }
    if (!c.started_ && !c.inStarting_) {
        starting_.members.push_back(&c);
        starting_.unsorted = true;
        c.inStarting_ = true;
    }
}

// Only sets flags; the entries stay until dropLeavers, so many components can leave at the cost of
// one sweep.
void World::unlisten(Component& c) {
    if (!c.listed_)
        return;
    c.listed_ = false;
    leftPasses_ = true;
    leftStarting_ = leftStarting_ || c.inStarting_;
}

void World::joined(Component& c) {
    // typeid gives the object's actual class only once its constructor has finished, so join no
    // earlier. kinds_.size() is the place a new class gets, which holds because the list is added
    // right after.
    const auto [it, added] = kindIds_.try_emplace(typeid(c), kinds_.size());
    if (added)
        kinds_.emplace_back();
    c.kind_ = it->second;
    Kind& kind = kinds_[c.kind_];
    kind.members.push_back(&c);
    kind.unsorted = true;
    membersChanged();
}

// Takes out what unlisten, forget and runFirstFrames have flagged. Each group of lists has its own
// flag, so nothing is scanned when nobody left.
void World::dropLeavers() {
    if (leftKinds_) {
        for (Kind& kind : kinds_)
            if (std::exchange(kind.left, false))
                std::erase_if(kind.members, [](const Component* c) { return c->leavingKind_; });
        leftKinds_ = false;
    }
    if (leftPasses_) {
        // Every pass drops the same leavers at once, so none keeps an entry of theirs.
        for (Pass& pass : passes_)
            std::erase_if(pass.members, [](Component* c) {
                if (c->listed_)
                    return false;
                c->inPasses_ = false;
                return true;
            });
        leftPasses_ = false;
    }
    if (leftStarting_) {
        std::erase_if(starting_.members, [](Component* c) {
            // One switched off before it started loses its place too; with inStarting_ cleared,
            // listen adds it again when it returns.
            const bool gone = !c->listed_ || c->started_;
            if (gone)
                c->inStarting_ = false;
            return gone;
        });
        leftStarting_ = false;
    }
}

// Numbers parents before children and the top entities in their order: A with child B, then C, get
// 0, 1 and 2. Raising numbering_ makes the sorted lists check their order on their next use.
void World::numberTree() const {
    if (!orderStale_)
        return;
    std::size_t next = 0;
    std::function<void(Entity&)> number = [&](Entity& e) {
        e.treeOrder_ = next++;
        for (const auto& child : e.children_)
            number(*child);
    };
    for (const auto& root : roots_)
        number(*root);
    orderStale_ = false;
    ++numbering_;
}

// Orders by entity, then by place within the entity. The tree numbers must be fresh, so numberTree
// comes first.
void World::sortByTree(std::vector<Component*>& members) {
    const auto before = [](const Component* a, const Component* b) {
        const std::size_t ea = a->entity_->treeOrder_, eb = b->entity_->treeOrder_;
        return ea != eb ? ea < eb : a->indexInEntity_ < b->indexInEntity_;
    };
    // Mostly they are: what came last was added at the end of the tree.
    if (!std::is_sorted(members.begin(), members.end(), before))
        std::sort(members.begin(), members.end(), before);
}

std::vector<Component*> World::membersOf(Pass& pass) {
    dropLeavers();
    numberTree();
    if (pass.unsorted || pass.numbering != numbering_) {
        sortByTree(pass.members);
        pass.unsorted = false;
        pass.numbering = numbering_;
    }
    return pass.members; // a copy: what joins during the pass waits for the next one
}

// Flags the components of the whole tree below `entity`. dropLeavers must follow before the memory
// goes, or the lists would keep pointers to freed components.
void World::forget(Entity& entity) {
    for (const auto& c : entity.components_) {
        unlisten(*c);
        c->leavingKind_ = true;
        kinds_[c->kind_].left = true;
        leftKinds_ = true;
    }
    for (const auto& child : entity.children_)
        forget(*child);
}

// Removes the trees that were built but not brought to life, without any lifecycle calls. What
// hangs below such an entity goes with it.
void World::discardUnborn() {
    // Their classes' lists let go of them before their memory goes.
    std::function<void(Entity&)> forgetUnborn = [&](Entity& e) {
        if (!e.live_)
            forget(e);
        else
            for (const auto& c : e.children_)
                forgetUnborn(*c);
    };
    for (const auto& root : roots_)
        forgetUnborn(*root);
    dropLeavers();
    std::function<void(std::vector<std::unique_ptr<Entity>>&)> prune =
        [&](std::vector<std::unique_ptr<Entity>>& list) {
            std::erase_if(list, [](const auto& e) { return !e->live_; });
            for (auto& e : list)
                prune(e->children_);
        };
    prune(roots_);
    membersChanged();
}

// A delay counts from the game time last given to destroyMarked: 2 seconds asked for after a frame
// at 10 are due at 12. The token tells later whether the entity still exists, as the pointer alone
// cannot.
void World::destroy(Entity& entity, double delaySeconds) {
    if (delaySeconds > 0)
        delayed_.push_back({&entity, entity.lifeToken(), lastGameTime_ + delaySeconds});
    else
        markForDestruction(entity);
}

void World::markForDestruction(Entity& entity) {
    entity.destroyMarked_ = true;
    anyMarked_ = true;
}

void World::destroyMarked(double gameTime) {
    lastGameTime_ = gameTime;
    // The margin of 1e-6 absorbs rounding in the sum: something due at 12.0000000001 goes in the
    // frame at 12, not one later. The token is tested before the entity is touched.
    for (auto& d : delayed_)
        if (!d.token.expired() && gameTime >= d.due - 1e-6)
            markForDestruction(*d.entity);
    std::erase_if(delayed_,
                  [](const Delayed& d) { return d.token.expired() || d.entity->destroyMarked_; });

    if (!anyMarked_)
        return;
    anyMarked_ = false; // those marked while these go wait for the next frame
    // Only the topmost marked entities are gathered. A marked child listed beside its marked
    // parent would be destroyed a second time, after its memory had gone with the parent's.
    std::vector<Entity*> marked;
    std::function<void(Entity&)> gather = [&](Entity& e) {
        if (e.destroyMarked_) {
            marked.push_back(&e);
            return; // its children go with it
        }
        for (const auto& c : e.children_)
            gather(*c);
    };
    for (const auto& root : roots_)
        gather(*root);
    for (Entity* e : marked)
        destroyNow(*e);
}

void World::destroyNow(Entity& entity) {
    // Deactivated and destroyed calls for the whole tree, then the memory goes.
    std::vector<Component*> all;
    entity.collectLive(all, true);
    // All components get their leaving call before any gets its last one, so none is told it is
    // gone while others are still being switched off.
    for (Component* c : all)
        Lifecycle::apply(*c, Lifecycle::Change::Leaving);
    for (Component* c : all)
        Lifecycle::apply(*c, Lifecycle::Change::Gone);
    std::function<void(Entity&)> endSequences = [&](Entity& e) {
        sequences_.endOwnedBy(&e);
        for (const auto& c : e.children_)
            endSequences(*c);
    };
    // Comes after the last calls, so a sequence that a script starts in one of them is ended as
    // well.
    endSequences(entity);
    // The passes hold no member of it once it is gone, whatever its scripts did on the way.
    forget(entity);
    dropLeavers();

    // Erasing the owning pointer frees the entity and everything below it, so nothing past this
    // point may touch `entity`.
    if (Entity* parent = entity.parent_) {
        std::erase_if(parent->children_, [&](const auto& c) { return c.get() == &entity; });
    } else {
        std::erase_if(roots_, [&](const auto& r) { return r.get() == &entity; });
    }
    // The lists cached by type and tag may still point to what was just freed; they must be
    // rebuilt before anyone reads them.
    membersChanged();
}

void World::unloadScene(int sceneHandle) {
    // Collected first, because destroyNow erases from roots_ and would upset a loop over it.
    std::vector<Entity*> doomed;
    for (const auto& root : roots_)
        if (root->sceneHandle_ == sceneHandle)
            doomed.push_back(root.get());
    for (Entity* e : doomed)
        destroyNow(*e);
}

void World::unloadAllBut(int keepSceneHandle) {
    std::vector<Entity*> doomed;
    // Either the handle or the survival mark is enough to keep a top entity, and its whole tree
    // with it.
    for (const auto& root : roots_)
        if (root->sceneHandle_ != keepSceneHandle && !root->survivesLoads_)
            doomed.push_back(root.get());
    for (Entity* e : doomed)
        destroyNow(*e);
}

void World::keepAcrossLoads(Entity& entity) {
    // Unloading looks at top entities only, so the mark has to go on the root; the rest of its
    // tree survives along with it.
    Entity& root = entity.root();
    root.survivesLoads_ = true;
    root.setSceneHandle(kSurvivorScene);
}

Entity* World::find(std::string_view pathOrName) const {
    // "/Canvas/Panel" splits into the top "Canvas" and the rest "Panel". Top entities may share a
    // name: if the rest is not found active under one, the next is tried.
    if (pathOrName.starts_with('/')) {
        const auto rest = pathOrName.substr(1);
        const auto slash = rest.find('/');
        const auto top = rest.substr(0, slash);
        for (const auto& root : roots_) {
            if (root->name() != top || !root->activeInHierarchy())
                continue;
            Entity* found =
                slash == std::string_view::npos ? root.get() : root->find(rest.substr(slash + 1));
            if (found && found->activeInHierarchy())
                return found;
        }
        return nullptr;
    }
    return findByName(pathOrName, false);
}

Entity* World::findByName(std::string_view name, bool includeInactive) const {
    std::function<Entity*(Entity&)> search = [&](Entity& e) -> Entity* {
        // Leaving here skips the whole branch, so asking for the entity's own switch is enough:
        // everything above it was found active on the way down.
        if (!includeInactive && !e.activeSelf())
            return nullptr;
        if (e.name() == name)
            return &e;
        for (const auto& c : e.children())
            if (Entity* found = search(*c))
                return found;
        return nullptr;
    };
    for (const auto& root : roots_)
        if (Entity* found = search(*root))
            return found;
    return nullptr;
}

std::vector<Entity*> World::findWithTag(std::string_view tag) const {
    // The cached list holds inactive entities too and the filter below runs on every call, so
    // switching an entity on or off needs no new search.
    TaggedList& list = tagged_[std::string(tag)];
    if (list.version != membersVersion_) {
        list.entities.clear();
        std::function<void(Entity&)> search = [&](Entity& e) {
            if (e.tag() == tag)
                list.entities.push_back(&e);
            for (const auto& c : e.children())
                search(*c);
        };
        for (const auto& root : roots_)
            search(*root);
        list.version = membersVersion_;
    }
    std::vector<Entity*> out;
    for (Entity* e : list.entities)
        if (e->activeInHierarchy())
            out.push_back(e);
    return out;
}

// `entity` must be a top entity, as the place found is used without a test. Ownership passes to
// the caller: dropping the result destroys the entity without its lifecycle calls.
std::unique_ptr<Entity> World::takeRoot(Entity& entity) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [&](const auto& r) { return r.get() == &entity; });
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

// The entity becomes the last of the top ones, and so comes last in tree order once the tree is
// numbered again.
void World::addRoot(std::unique_ptr<Entity> entity) {
    roots_.push_back(std::move(entity));
}

} // namespace platform
