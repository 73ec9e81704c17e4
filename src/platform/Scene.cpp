#include "platform/Scene.h"

#include <algorithm>

namespace platform {

void Scene::structureChanged() {
    static std::uint64_t last = 0;
    structure_ = ++last;
}

Scene::~Scene() {
    // Children first is not needed: objects only hold raw links to each other.
    objects_.clear();
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
    GameObject& o = *objects_.back();
    structureChanged();
    if (parent) o.setParent(parent, false);
    return o;
}

GameObject* Scene::find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyed() && o->name == name) return o.get();
    return nullptr;
}

GameObject* Scene::findActive(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject& Scene::copyTree(const GameObject& src, GameObject* parent) {
    GameObject& dst = create(src.name, nullptr);
    dst.tag = src.tag;
    dst.setActive(src.activeSelf());
    dst.setLocalScale(src.localScale());
    dst.setLocalAngle(src.localAngle());
    dst.setLocalPosition(src.localPosition());
    if (parent) dst.setParent(parent, false);
    dst.copyComponentsFrom(src);
    // Copy the child list first: copying adds objects to this scene.
    std::vector<GameObject*> kids = src.children();
    for (auto c : kids)
        if (!c->destroyed()) copyTree(*c, &dst);
    return dst;
}

GameObject& Scene::instantiate(const GameObject& tmpl, GameObject* parent) {
    return copyTree(tmpl, parent ? parent : tmpl.parent());
}

void Scene::markDestroyed(GameObject* obj) {
    obj->destroyed_ = true;
    for (auto c : obj->children_) markDestroyed(c);
}

void Scene::destroy(GameObject* obj) {
    if (!obj || obj->destroyed_) return;
    markDestroyed(obj);
    destroyPending_ = true;
}

void Scene::runStarts() {
    while (startPending_) {
        startPending_ = false;
        // Index loops: a start may create objects or add components.
        for (size_t i = 0; i < objects_.size(); ++i) {
            GameObject* o = objects_[i].get();
            if (o->destroyed()) continue;
            for (size_t k = 0; k < o->slots().size(); ++k) {
                auto& s = o->slots()[k];
                if (s.started) continue;
                s.started = true;
                if (s.start) {
                    auto fn = s.start;
                    void* p = s.ptr;
                    fn(p);
                }
            }
        }
    }
}

void Scene::listHooks() {
    if (hooksListed_ == structure_) return;
    hooksListed_ = structure_;
    updates_.clear();
    fixedUpdates_.clear();
    for (auto& o : objects_)
        for (size_t k = 0; k < o->slots().size(); ++k) {
            if (o->slots()[k].update) updates_.push_back({o.get(), k});
            if (o->slots()[k].fixedUpdate) fixedUpdates_.push_back({o.get(), k});
        }
}

// Only the objects that have the hook are visited, in scene order and slot
// order. Objects and components made during the pass wait for the next
// frame (they are not listed yet, and not started); an object that turns
// itself off skips its later hooks.
void Scene::runUpdates() {
    listHooks();
    for (size_t i = 0; i < updates_.size(); ++i) {
        Hook h = updates_[i];
        if (!h.obj->activeInHierarchy()) continue;
        auto& s = h.obj->slots()[h.slot];
        if (s.started) s.update(s.ptr);
    }
}

void Scene::runFixedUpdates() {
    listHooks();
    for (size_t i = 0; i < fixedUpdates_.size(); ++i) {
        Hook h = fixedUpdates_[i];
        if (!h.obj->activeInHierarchy()) continue;
        auto& s = h.obj->slots()[h.slot];
        if (s.started) s.fixedUpdate(s.ptr);
    }
}

void Scene::flushDestroyed() {
    if (!destroyPending_) return;
    destroyPending_ = false;
    // Unlink first, so no surviving object keeps a parent or child that is gone.
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        if (o->parent_ && !o->parent_->destroyed_) {
            auto& sib = o->parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), o.get()), sib.end());
        }
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
                   objects_.end());
    structureChanged();
}

}  // namespace platform
