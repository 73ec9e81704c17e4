/*
 * Stores only local position, angle and scale, and works out world values on demand by walking the
 * parent links, so there is no cached copy to go stale. The world setters run the same sums
 * backwards and store a local result. Position and angle changes end in onTransformChanged(),
 * which carries the move to physics bodies throughout the subtree. Components sit in type-erased
 * slots that send() and copyComponentsFrom() go through.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Scene.h"

namespace platform {

GameObject::GameObject(Scene* scene, std::string n)
    : name(std::move(n)), scene_(scene), alive_(std::make_shared<char>(0)) {}

GameObject::~GameObject() {
    for (auto& s : slots_) s.destroy(s.ptr);
}

bool GameObject::activeInHierarchy() const {
    for (auto o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyed_) return false;
    return true;
}

namespace {
// Most parents stand upright: their sine and cosine are known, to the bit
// (sin of a signed zero is that zero, its cosine 1).
float sinOf(float a) { return a == 0 ? a : std::sin(a); }
float cosOf(float a) { return a == 0 ? 1.0f : std::cos(a); }
}  // namespace

void GameObject::setLocalPosition(Vec3 p) {
    localPos_ = p;
    onTransformChanged();
}

void GameObject::setLocalAngle(float deg) {
    localAngle_ = deg;
    onTransformChanged();
}

Vec2 GameObject::worldScale() const {
    Vec2 s{localScale_.x, localScale_.y};
    for (auto o = parent_; o; o = o->parent_) {
        s.x *= o->localScale_.x;
        s.y *= o->localScale_.y;
    }
    return s;
}

Vec3 GameObject::position() const {
    if (!parent_) return localPos_;
    Vec3 pp = parent_->position();
    float a = parent_->angle() * kDegToRad;
    Vec2 ps = parent_->worldScale();
    // Scale first, then rotate, then shift: local (1, 0) under a parent at (10, 0), turned 90
    // degrees with scale 2, becomes (2, 0), then (0, 2), then (10, 2).
    float lx = localPos_.x * ps.x, ly = localPos_.y * ps.y;
    float c = cosOf(a), s = sinOf(a);
    return {pp.x + lx * c - ly * s, pp.y + lx * s + ly * c, pp.z + localPos_.z};
}

void GameObject::setPosition(Vec3 p) {
    if (!parent_) {
        localPos_ = p;
    } else {
        Vec3 pp = parent_->position();
        float a = -parent_->angle() * kDegToRad;
        Vec2 ps = parent_->worldScale();
        float dx = p.x - pp.x, dy = p.y - pp.y;
        float c = cosOf(a), s = sinOf(a);
        float lx = dx * c - dy * s, ly = dx * s + dy * c;
        // An axis scaled to zero cannot be inverted, so its local coordinate becomes 0 instead of
        // the result of a division by zero.
        localPos_ = {ps.x != 0 ? lx / ps.x : 0, ps.y != 0 ? ly / ps.y : 0, p.z - pp.z};
    }
    onTransformChanged();
}

float GameObject::angle() const {
    float a = localAngle_;
    for (auto o = parent_; o; o = o->parent_) a += o->localAngle_;
    return a;
}

void GameObject::setAngle(float deg) {
    localAngle_ = deg - (parent_ ? parent_->angle() : 0.0f);
    onTransformChanged();
}

Vec2 GameObject::right() const {
    float a = angle() * kDegToRad;
    return {std::cos(a), std::sin(a)};
}

void GameObject::setParent(GameObject* p, bool keepWorld) {
    // Read before the link changes, as both come from the parent chain. World scale is not kept,
    // even with keepWorld.
    Vec3 wp = position();
    float wa = angle();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (scene_) scene_->structureChanged();
    if (keepWorld) {
        setPosition(wp);
        setAngle(wa);
    } else {
        onTransformChanged();
    }
}

// A direct child wins over a deeper one of the same name; the second loop then searches depth
// first.
GameObject* GameObject::findChild(std::string_view childName) const {
    for (auto c : children_)
        if (!c->destroyed_ && c->name == childName) return c;
    for (auto c : children_)
        if (auto f = c->findChild(childName)) return f;
    return nullptr;
}

bool GameObject::send(std::string_view op, const Value& arg) {
    bool any = false;
    // Index loop: an operation may add components to this object.
    for (size_t i = 0; i < slots_.size(); ++i) {
        // No reference into slots_ is held across the call, since the operation may grow the
        // vector and move its storage. Components added meanwhile get the operation too, as size()
        // is read anew.
        auto call = slots_[i].call;
        if (call && call(slots_[i].ptr, op, arg)) any = true;
    }
    if (!any) log::debug("no operation " + std::string(op) + " on " + name);
    return any;
}

void GameObject::copyComponentsFrom(const GameObject& other) {
    for (auto& s : other.slots_) {
        // Types that are not copy constructible have no clone and are left out.
        if (!s.clone) continue;
        ComponentSlot c = s;
        c.ptr = s.clone(s.ptr, this);
        c.started = false;
        slots_.push_back(c);
    }
    markStartPending();
}

void GameObject::markStartPending() {
    if (scene_) scene_->markStartPending();
}

void GameObject::onTransformChanged() {
    if (body) syncBodyFromTransform(*this);
    for (auto c : children_) c->onTransformChanged();
}

}  // namespace platform
