/*
 * Simulates the game's bodies and colliders in Box2D, converting between game units with degrees
 * and Box2D's metres with radians. Body and Collider objects enter themselves in global registries
 * when constructed; their Box2D counterparts are made later by ensure(), on first use or in the
 * next sync. A step syncs active states, applies rolling resistance, advances both worlds, copies
 * poses back to the game objects and then delivers the contacts the listener queued. Events carry
 * collider ids instead of pointers, so one whose collider is gone by delivery time is skipped.
 * Raycasts and overlap tests sync first too, so they see objects made since the last step.
 */
#include "platform/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <map>

#include "platform/GameObject.h"
#include "platform/PhysicsRules.h"

namespace platform {

// ---- Rules the world's step shares with a probe of it -------------------

namespace rules {

void mixRestitution(b2Contact* c) {
    // The softer surface decides: a ball on a cushion bounces as the cushion.
    auto fa = c->GetFixtureA(), fb = c->GetFixtureB();
    // Box2D's own mix takes the larger value. With a ball at 0.9 and a cushion at 0.3 the contact
    // would get 0.9; here it gets 0.3. PreSolve calls this, so the value is in place before the
    // contact is solved.
    c->SetRestitution(std::min(fa->GetRestitution(), fb->GetRestitution()));
}

// Slows a rolling body by rr, a deceleration in units/s², whatever its mass. Called before the
// world's step, because the force it applies is used up by that step.
void rollingResistance(b2Body* bb, float rr, float dt) {
    if (!bb || bb->GetType() != b2_dynamicBody || !bb->IsEnabled() || !bb->IsAwake() || rr <= 0) return;
    b2Vec2 v = bb->GetLinearVelocity();
    float speed = v.Length();  // m/s
    constexpr float kToM = 1.0f / kUnitsPerMeter;
    float dv = rr * kToM * dt;
    // The speed left is no more than this step would take away, so the body is stopped outright; a
    // force would push it backwards. With rr 50 and dt 0.02 the loss is 1 unit/s, so a ball at 0.8
    // units/s stops here. This also keeps a zero speed out of the division below.
    if (speed <= dv) {
        if (speed > 0) bb->SetLinearVelocity(b2Vec2(0, 0));
        return;
    }
    float m = bb->GetMass();
    b2Vec2 f = (-m * rr * kToM / speed) * v;
    // False: friction must not wake a body or keep it from falling asleep.
    bb->ApplyForceToCenter(f, false);
}

// Builds a fixture for c on bb, with `user` kept as the pointer that leads back from the fixture
// to its collider. Returns null when the point count does not suit the shape. With `collide` false
// the fixture still exists but touches nothing.
b2Fixture* createFixture(b2Body* bb, const Collider& c, const GameObject& bodyObj, bool collide, uintptr_t user) {
    constexpr float kToM = 1.0f / kUnitsPerMeter;
    auto toM = [](Vec2 v) { return b2Vec2{v.x * kToM, v.y * kToM}; };
    // Shape points are in the collider object's frame; the body may be an ancestor's.
    const GameObject& own = *c.gameObject;
    float relAngle = (own.angle() - bodyObj.angle()) * kDegToRad;
    // The offset between the two objects, turned back by the body's angle, gives the collider's
    // place in the body's frame. Body at (10, 0) turned 90 degrees, collider at (10, 5): d is (0,
    // 5) and rel becomes (5, 0). Rotation and translation are all that is applied, no scale.
    Vec2 d = own.position().xy() - bodyObj.position().xy();
    float ba = -bodyObj.angle() * kDegToRad;
    Vec2 rel{d.x * std::cos(ba) - d.y * std::sin(ba), d.x * std::sin(ba) + d.y * std::cos(ba)};
    auto local = [&](Vec2 p) {
        float cs = std::cos(relAngle), sn = std::sin(relAngle);
        return toM(Vec2{rel.x + p.x * cs - p.y * sn, rel.y + p.x * sn + p.y * cs});
    };

    // These may live on the stack because CreateFixture clones the shape it is given.
    b2CircleShape circle;
    b2PolygonShape poly;
    b2ChainShape chain;
    b2Shape* sh = nullptr;
    switch (c.shape) {
        case Collider::Shape::Circle:
            circle.m_p = local(c.offset);
            // A zero or negative radius becomes 0.01 units, the same floor setRadius uses.
            circle.m_radius = std::max(c.radius, 0.01f) * kToM;
            sh = &circle;
            break;
        case Collider::Shape::Box:
            // SetAsBox takes half extents, hence the 0.5.
            poly.SetAsBox(c.size.x * 0.5f * kToM, c.size.y * 0.5f * kToM, local(c.offset),
                          relAngle + c.boxAngle * kDegToRad);
            sh = &poly;
            break;
        case Collider::Shape::Polygon: {
            std::vector<b2Vec2> v;
            for (auto p : c.points) v.push_back(local(p));
            // Box2D's limits for a polygon. Set builds the convex hull of the points, so a dent in
            // the outline is filled in.
            if (v.size() < 3 || v.size() > b2_maxPolygonVertices) return nullptr;
            poly.Set(v.data(), static_cast<int32>(v.size()));
            sh = &poly;
            break;
        }
        case Collider::Shape::Chain: {
            std::vector<b2Vec2> v;
            for (auto p : c.points) v.push_back(local(p));
            if (v.size() < 2) return nullptr;
            // A loop needs three points; with two it becomes an open chain. An open chain has no
            // neighbours beyond its ends, so its own end points are passed as the adjoining
            // vertices.
            if (c.loop && v.size() >= 3)
                chain.CreateLoop(v.data(), static_cast<int32>(v.size()));
            else
                chain.CreateChain(v.data(), static_cast<int32>(v.size()), v.front(), v.back());
            sh = &chain;
            break;
        }
    }
    b2FixtureDef fd;
    fd.shape = sh;
    fd.density = c.density;
    fd.friction = c.friction;
    fd.restitution = c.restitution;
    // The threshold is a speed, so it is scaled to metres; friction and restitution are plain
    // ratios and are not.
    fd.restitutionThreshold = c.restitutionThreshold * kToM;
    fd.isSensor = c.isTrigger;
    fd.userData.pointer = user;
    // An empty mask stops contacts with every other fixture. PhysicsAccess::syncActive sets it to
    // 0xFFFF once the owner becomes active.
    if (!collide) fd.filter.maskBits = 0;
    return bb->CreateFixture(&fd);
}

}  // namespace rules

namespace {

constexpr float kToM = 1.0f / kUnitsPerMeter;
constexpr float kToUnits = kUnitsPerMeter;
// Moment of inertia is mass times length squared, so the length factor applies twice.
constexpr float kInertiaToM = kToM * kToM;

b2Vec2 toB2(Vec2 v) { return {v.x * kToM, v.y * kToM}; }
Vec2 fromB2(b2Vec2 v) { return {v.x * kToUnits, v.y * kToUnits}; }

// A contact noted during the step and handed out after it. The velocity and point are filled in
// for solid contacts; for triggers they stay zero.
struct Event {
    enum Kind { ContactBegin, ContactEnd, TriggerEnter, TriggerExit } kind;
    std::uint64_t a, b;
    Vec2 relVel;  // A minus B
    Vec2 point;
};

class Listener : public b2ContactListener {
public:
    std::vector<Event>* events = nullptr;
    void BeginContact(b2Contact* c) override { record(c, true); }
    void EndContact(b2Contact* c) override { record(c, false); }
    void PreSolve(b2Contact* c, const b2Manifold*) override { rules::mixRestitution(c); }

private:
    // Turns a Box2D contact into a queued Event. It runs while the world is locked, when bodies
    // and fixtures cannot be made or destroyed, so no game code is called from here.
    void record(b2Contact* c, bool begin);
};

struct World {
    // No gravity in either world: bodies move by the velocities, forces and torques given to them.
    b2World world{b2Vec2(0, 0)};
    // Touch areas and the cue: moved by fingers and tweens at frame times.
    // Kept out of the balls' world, so their churn never reorders the balls'
    // broad phase and a shot rolls the same whatever the frames did.
    b2World touch{b2Vec2(0, 0)};
    Listener listener;
    std::vector<Event> events;
    std::vector<Event> delivering;
    World() {
        events.reserve(256);
        delivering.reserve(256);
        listener.events = &events;
        world.SetContactListener(&listener);
        // Both worlds report to the same listener, so touch areas raise events through the same
        // queue as the balls.
        touch.SetContactListener(&listener);
    }
};

// Gives access without creating a world, unlike W(). Destructors test this one, so that dropping a
// body after a reset does not bring up a new world.
std::unique_ptr<World>& worldPtr() {
    static std::unique_ptr<World> w;
    return w;
}
World& W() {
    auto& w = worldPtr();
    if (!w) w = std::make_unique<World>();
    return *w;
}

// Ordered by id, that is by creation: fixtures are made in this order, and
// Box2D's contact order follows it, so it must not depend on a hash table's
// layout (libstdc++ and libc++ differ, and so would the game for a seed).
std::map<std::uint64_t, Collider*>& colliders() {
    static std::map<std::uint64_t, Collider*> m;
    return m;
}
std::vector<Body*>& bodies() {
    static std::vector<Body*> v;
    return v;
}
// Ids count up and are not reused, so an id held by a waiting event cannot come to mean a newer
// collider.
std::uint64_t nextColliderId = 1;
// True while writeBack moves game objects. syncBodyFromTransform then does nothing, so a pose just
// read from Box2D is not pushed back into it, which would also wake the body.
bool writingBack = false;

Collider* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

void Listener::record(b2Contact* c, bool begin) {
    auto fa = c->GetFixtureA(), fb = c->GetFixtureB();
    Collider* ca = colliderOf(fa);
    Collider* cb = colliderOf(fb);
    if (!ca || !cb || !events) return;
    bool sensor = fa->IsSensor() || fb->IsSensor();
    Event e{};
    e.a = ca->id();
    e.b = cb->id();
    if (sensor) {
        e.kind = begin ? Event::TriggerEnter : Event::TriggerExit;
    } else {
        e.kind = begin ? Event::ContactBegin : Event::ContactEnd;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // A contact that ends may have no manifold points left; the position of A's body stands in
        // for the point then.
        b2Vec2 p = c->GetManifold()->pointCount > 0 ? wm.points[0] : fa->GetBody()->GetPosition();
        // Velocity at the contact point includes spin. For a beginning contact it is taken before
        // the solver answers that contact, so relVel still shows the speed of the impact.
        b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(p);
        b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(p);
        e.relVel = fromB2(va - vb);
        e.point = fromB2(p);
    }
    events->push_back(e);
}

Collider* liveCollider(std::uint64_t id) {
    auto it = colliders().find(id);
    return it == colliders().end() ? nullptr : it->second;
}

bool activeOwner(const GameObject* o) { return o && o->activeInHierarchy(); }

// Calls the matching handler of each slot on self's object, unless that object is destroyed or
// inactive. relVel must be self's velocity minus other's; the caller flips it for the second side.
void deliver(Event::Kind kind, Collider& self, Collider& other, Vec2 relVel, Vec2 point) {
    GameObject* obj = self.gameObject;
    if (!obj || obj->destroyed() || !obj->activeInHierarchy()) return;
    Contact contact{other.gameObject, &other, &self, relVel, point};
    auto& slots = obj->slots();
    // Indexed, with the size read again on each pass, so no iterator is held across a handler that
    // may add a slot.
    for (size_t i = 0; i < slots.size(); ++i) {
        void* p = slots[i].ptr;
        switch (kind) {
            case Event::ContactBegin:
                if (auto f = slots[i].contactBegin) f(p, contact);
                break;
            case Event::ContactEnd:
                if (auto f = slots[i].contactEnd) f(p, contact);
                break;
            case Event::TriggerEnter:
                if (auto f = slots[i].triggerEnter) f(p, other);
                break;
            case Event::TriggerExit:
                if (auto f = slots[i].triggerExit) f(p, other);
                break;
        }
    }
}

void deliverEvents() {
    auto& w = W();
    // Callbacks may cause new events (a collider switched off ends its
    // contacts); those wait for the next round.
    w.delivering.clear();
    // Swapping keeps the reserved memory of both vectors and leaves `events` empty to take what
    // the handlers cause.
    std::swap(w.delivering, w.events);
    for (auto& e : w.delivering) {
        Collider* a = liveCollider(e.a);
        Collider* b = liveCollider(e.b);
        if (!a || !b) continue;
        deliver(e.kind, *a, *b, e.relVel, e.point);
        // The first delivery may have destroyed neither (destruction is
        // deferred), but look again all the same.
        a = liveCollider(e.a);
        b = liveCollider(e.b);
        if (!a || !b) continue;
        // B sees the contact from its side: if A moves at (3, 0) and B rests, A is told (3, 0) and
        // B (-3, 0).
        deliver(e.kind, *b, *a, e.relVel * -1.0f, e.point);
    }
    w.delivering.clear();
}

void applyRollingResistance(float dt) {
    for (Body* b : bodies()) {
        b2Body* bb = b->b2();
        if (!bb || b->type != Body::Type::Dynamic) continue;
        rules::rollingResistance(bb, b->rollingResistance, dt);
    }
}

// Copies the poses of awake, enabled, non-static bodies to their game objects. Sleeping bodies
// have not moved, and z is kept because Box2D has no such axis.
void writeBack() {
    writingBack = true;
    for (Body* b : bodies()) {
        b2Body* bb = b->b2();
        if (!bb || !b->gameObject || b->type == Body::Type::Static || !bb->IsEnabled() || !bb->IsAwake()) continue;
        GameObject& o = *b->gameObject;
        Vec3 cur = o.position();
        // Compared in Box2D's own numbers, so a resting ball keeps its exact
        // scene position (the unit round trip is not exact in floats).
        b2Vec2 mine = toB2(cur.xy()), theirs = bb->GetPosition();
        if (mine.x != theirs.x || mine.y != theirs.y) {
            Vec2 p = fromB2(bb->GetPosition());
            o.setPosition(Vec3{p.x, p.y, cur.z});
        }
        // Compared in radians for the same reason as the position: an unchanged angle is not
        // rewritten with rounding error.
        if (o.angle() * kDegToRad != bb->GetAngle()) o.setAngle(bb->GetAngle() * kRadToDeg);
    }
    writingBack = false;
}

}  // namespace

// Private parts of Body and Collider reached by the step.
struct PhysicsAccess {
    // Makes missing Box2D bodies and fixtures and brings their enabled state in line with the game
    // objects. Bodies go first; a collider's ensure() may create a static Body, which grows
    // bodies() and must not happen while that list is being walked.
    static void syncActive() {
        for (Body* b : bodies()) {
            if (!b->body_) b->ensure();
            if (!b->body_) continue;
            bool want = activeOwner(b->gameObject);
            if (want != b->enabled_) {
                b->enabled_ = want;
                b->body_->SetEnabled(want);
            }
        }
        for (auto& [id, c] : colliders()) {
            if (!c->fixture_) c->ensure();
            bool want = activeOwner(c->gameObject);
            if (c->ownStatic_ && c->ownStatic_->body_ && want != c->ownStatic_->enabled_) {
                c->ownStatic_->enabled_ = want;
                c->ownStatic_->body_->SetEnabled(want);
            }
            // A collider's object can be inactive while the body on its ancestor stays active, so
            // the fixture is muted by its mask and the body is left alone. SetFilterData makes
            // Box2D check existing contacts again.
            if (c->fixture_ && want != c->effective_) {
                b2Filter f = c->fixture_->GetFilterData();
                f.maskBits = want ? 0xFFFF : 0;
                c->fixture_->SetFilterData(f);
            }
            // Kept apart from the mask because Box2D's ray and box queries do not look at masks;
            // their callbacks read this flag.
            c->effective_ = want;
        }
    }
    static bool effective(const Collider& c) { return c.effective_; }
    // Makes the colliders hanging on b forget it and their fixtures. Their next ensure() searches
    // the ancestors for a body again. A collider's own static body is left out, since that
    // collider deletes it itself.
    static void detach(Body* b) {
        for (auto& [id, c] : colliders()) {
            (void)id;
            if (c->body_ == b && c->ownStatic_ != b) {
                c->fixture_ = nullptr;
                c->body_ = nullptr;
            }
        }
    }
    // Clears the Box2D handles without destroying anything one by one, since deleting the world
    // frees it all. Must run before the world goes.
    static void dropWorld() {
        for (Body* b : bodies()) b->body_ = nullptr;
        for (auto& [id, c] : colliders()) {
            (void)id;
            c->fixture_ = nullptr;
            if (c->ownStatic_) c->ownStatic_->body_ = nullptr;
        }
    }
};

// ---- Body -------------------------------------------------------------

Body::Body() { bodies().push_back(this); }

// Copies the settings alone. The Box2D body, the owner and the velocities are not taken over, so
// two Bodies do not share one handle.
Body::Body(const Body& o)
    : type(o.type),
      bullet(o.bullet),
      mass(o.mass),
      inertia(o.inertia),
      linearDamping(o.linearDamping),
      angularDamping(o.angularDamping),
      rollingResistance(o.rollingResistance),
      allowSleep(o.allowSleep),
      touchOnly(o.touchOnly) {
    bodies().push_back(this);
}

Body::~Body() {
    auto& v = bodies();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Box2D takes the fixtures of colliders hanging on this body with it.
    PhysicsAccess::detach(this);
    if (gameObject && gameObject->body == this) gameObject->body = nullptr;
    // The body may be in either world, so it is asked which one it belongs to.
    if (body_ && worldPtr()) body_->GetWorld()->DestroyBody(body_);
    body_ = nullptr;
}

bool Body::ensure() {
    if (body_) return true;
    b2BodyDef def;
    def.type = type == Type::Dynamic ? b2_dynamicBody : type == Type::Kinematic ? b2_kinematicBody : b2_staticBody;
    if (gameObject) {
        def.position = toB2(gameObject->position().xy());
        def.angle = gameObject->angle() * kDegToRad;
    }
    def.bullet = bullet;
    def.linearDamping = linearDamping;
    def.angularDamping = angularDamping;
    def.allowSleep = allowSleep;
    // The last velocities given to the setters, also for a body made again after physicsReset;
    // speeds the simulation had reached are not restored.
    def.linearVelocity = toB2(pendingVelocity_);
    def.angularVelocity = pendingAngular_ * kDegToRad;
    enabled_ = activeOwner(gameObject) || !gameObject;
    def.enabled = enabled_;
    // touchOnly is read here, once: changing it later does not move an existing body to the other
    // world.
    body_ = (touchOnly ? W().touch : W().world).CreateBody(&def);
    // A collider's own static body takes this place too when it is free, so moving the object
    // moves that body through syncBodyFromTransform.
    if (gameObject && !gameObject->body) gameObject->body = this;
    applyMass();
    return true;
}

// Puts the configured mass and inertia in place of what Box2D derives from densities. It has to
// run again after each change that makes Box2D recompute them, such as a new fixture or a type
// change.
void Body::applyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    if (mass <= 0 && inertia <= 0) return;
    b2MassData md;
    body_->ResetMassData();
    body_->GetMassData(&md);
    if (mass > 0) {
        // Inertia grows with mass for the same shape: if the fixtures give mass 2 and inertia 0.5,
        // a mass of 6 makes it 1.5. An explicit inertia below overrides this.
        if (md.mass > 0) md.I *= mass / md.mass;
        md.mass = mass;
    }
    if (inertia > 0) md.I = inertia * kInertiaToM;
    // Box2D takes zero inertia as a body that cannot turn, so a small positive value is put in.
    if (md.I <= 0) md.I = md.mass * 0.01f;
    // The centre of mass is pinned to the body's origin, even when its fixtures sit off-centre.
    md.center = b2Vec2(0, 0);
    body_->SetMassData(&md);
}

Vec2 Body::velocity() const { return body_ ? fromB2(body_->GetLinearVelocity()) : pendingVelocity_; }

void Body::setVelocity(Vec2 v) {
    pendingVelocity_ = v;
    if (body_) body_->SetLinearVelocity(toB2(v));
}

float Body::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * kRadToDeg : pendingAngular_; }

void Body::setAngularVelocity(float w) {
    pendingAngular_ = w;
    if (body_) body_->SetAngularVelocity(w * kDegToRad);
}

void Body::setType(Type t) {
    if (type == t) return;
    type = t;
    if (!body_) return;
    body_->SetType(t == Type::Dynamic ? b2_dynamicBody : t == Type::Kinematic ? b2_kinematicBody : b2_staticBody);
    applyMass();
}

void Body::setKinematic(bool on) { setType(on ? Type::Kinematic : Type::Dynamic); }

void Body::addForce(Vec2 f) {
    // The force needs a Box2D body to act on, so one is made at once if the next sync has not yet
    // done it.
    ensure();
    if (type != Type::Dynamic) return;
    body_->ApplyForceToCenter(toB2(f), true);
}

void Body::addTorque(float t) {
    ensure();
    if (type != Type::Dynamic) return;
    // Degrees in, radians to Box2D: dw(deg/s) = T dt / I.
    body_->ApplyTorque(t * kDegToRad * kInertiaToM, true);
}

// A body not yet made in Box2D counts as sleeping.
bool Body::isSleeping() const { return !body_ || !body_->IsAwake(); }

void Body::wakeUp() {
    if (body_) body_->SetAwake(true);
}

// ---- Collider ---------------------------------------------------------

Collider::Collider() : id_(nextColliderId++) { colliders()[id_] = this; }

// The copy gets its own id and starts without body or fixture; ensure() finds those from the
// object it ends up on.
Collider::Collider(const Collider& o)
    : shape(o.shape),
      radius(o.radius),
      size(o.size),
      offset(o.offset),
      boxAngle(o.boxAngle),
      points(o.points),
      loop(o.loop),
      isTrigger(o.isTrigger),
      raycastable(o.raycastable),
      touchOnly(o.touchOnly),
      density(o.density),
      friction(o.friction),
      restitution(o.restitution),
      restitutionThreshold(o.restitutionThreshold),
      id_(nextColliderId++) {
    colliders()[id_] = this;
}

Collider::~Collider() {
    // Unregistered before the fixture goes: the end events that destroying it raises then carry an
    // unknown id, and deliverEvents drops them for both sides.
    colliders().erase(id_);
    dropFixture();
    if (ownStatic_) {
        delete ownStatic_;
        ownStatic_ = nullptr;
    }
}

// Leaves body_ set, so makeFixture can follow directly. If the Box2D body is already gone, its
// fixtures went with it and clearing the pointer is enough.
void Collider::dropFixture() {
    if (fixture_ && body_ && body_->b2() && worldPtr()) body_->b2()->DestroyFixture(fixture_);
    fixture_ = nullptr;
}

// Attaches to the nearest Body on the object or its ancestors, or to a static one of its own when
// there is none. False without an owner or when the shape is refused; syncActive then tries again
// at each sync.
bool Collider::ensure() {
    if (fixture_) return true;
    if (!gameObject) return false;
    if (!body_) {
        for (GameObject* o = gameObject; o; o = o->parent()) {
            if (auto b = o->get<Body>()) {
                body_ = b;
                break;
            }
        }
        if (!body_) {
            ownStatic_ = new Body();
            // Type, world choice and owner must be set before body_->ensure(), which reads them.
            ownStatic_->type = Body::Type::Static;
            ownStatic_->touchOnly = touchOnly;
            ownStatic_->gameObject = gameObject;
            body_ = ownStatic_;
        }
    }
    body_->ensure();
    makeFixture();
    return fixture_ != nullptr;
}

void Collider::makeFixture() {
    b2Body* bb = body_->b2();
    if (!bb) return;
    GameObject* bodyObj = body_->gameObject ? body_->gameObject : gameObject;
    effective_ = activeOwner(gameObject);
    fixture_ = rules::createFixture(bb, *this, *bodyObj, effective_, reinterpret_cast<uintptr_t>(this));
    // Adding a fixture can make Box2D recompute the mass from densities, so the configured one is
    // put back.
    if (fixture_) body_->applyMass();
}

void Collider::setBoxSize(Vec2 s) {
    size = s;
    if (!fixture_ || shape != Shape::Box) return;
    // The box's corners are stored in the body's frame with offset and angle worked in, so the
    // fixture is built anew. Its contacts end and begin again.
    dropFixture();
    makeFixture();
}

void Collider::setRadius(float r) {
    radius = r;
    if (!fixture_ || shape != Shape::Circle) return;
    // Changed in place, unlike a box, so the fixture and its current contacts survive.
    auto cs = static_cast<b2CircleShape*>(fixture_->GetShape());
    cs->m_radius = std::max(r, 0.01f) * kToM;
    // Moving the body onto itself refreshes the fixture's bounds in the broad phase.
    b2Body* bb = body_->b2();
    bb->SetTransform(bb->GetPosition(), bb->GetAngle());
    body_->applyMass();
}

// ---- World ------------------------------------------------------------

void physicsSync() { PhysicsAccess::syncActive(); }

void physicsStep(float dt) {
    auto& w = W();
    physicsSync();
    applyRollingResistance(dt);
    // 8 velocity and 3 position iterations.
    w.world.Step(dt, 8, 3);
    w.touch.Step(dt, 8, 3);
    writeBack();
    // Last, so that handlers see the new positions and may create or destroy bodies, the worlds
    // being unlocked again.
    deliverEvents();
}

bool physicsMoving() {
    for (Body* b : bodies()) {
        b2Body* bb = b->b2();
        if (!bb || b->type == Body::Type::Static || !bb->IsEnabled() || !bb->IsAwake()) continue;
        // An awake dynamic body is still settling even at zero speed: Box2D puts
        // it to sleep only after it has rested a while, and only while it steps.
        if (b->type == Body::Type::Dynamic && bb->IsSleepingAllowed()) return true;
        // Kinematic bodies and those not allowed to sleep may stay awake for good, so their speed
        // decides; otherwise one resting body would keep the answer true.
        b2Vec2 v = bb->GetLinearVelocity();
        if (v.x != 0 || v.y != 0 || bb->GetAngularVelocity() != 0) return true;
    }
    return false;
}

void physicsReset() {
    // Whatever is still registered lives on without Box2D handles and is
    // made again in the next world if it is used.
    PhysicsAccess::dropWorld();
    // Events not yet delivered go with the world; the next call of W() makes an empty one.
    worldPtr().reset();
}

void syncBodyFromTransform(GameObject& obj) {
    if (writingBack || !obj.body) return;
    Body& b = *obj.body;
    b2Body* bb = b.b2();
    if (!bb) return;
    bb->SetTransform(toB2(obj.position().xy()), obj.angle() * kDegToRad);
    // A moved body must meet what it now overlaps, even if it was asleep.
    if (bb->GetType() != b2_staticBody) bb->SetAwake(true);
}

namespace {
// Finds the nearest hit. Returning -1 skips a fixture; returning frac cuts the ray there, so later
// reports are nearer. After a hit at 0.6 one at 0.8 is not reported, while one at 0.25 replaces
// it.
struct RayCb : b2RayCastCallback {
    const GameObject* ignore = nullptr;
    const Body* ignoreBody = nullptr;
    b2Fixture* best = nullptr;
    b2Vec2 point{};
    float fraction = 1;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2&, float frac) override {
        Collider* c = colliderOf(f);
        if (!c || !c->raycastable || !PhysicsAccess::effective(*c)) return -1;
        if (c->gameObject == ignore || (ignoreBody && c->attachedBody() == ignoreBody)) return -1;
        best = f;
        point = p;
        fraction = frac;
        return frac;
    }
};
// Finds the shape that contains p. Needed because Box2D's ray cast does not report a circle or
// polygon the ray starts in. Returning true goes on to the next candidate.
struct InsideCb : b2QueryCallback {
    b2Vec2 p;
    const GameObject* ignore = nullptr;
    const Body* ignoreBody = nullptr;
    b2Fixture* best = nullptr;
    float bestArea = 0;
    bool ReportFixture(b2Fixture* f) override {
        Collider* c = colliderOf(f);
        if (!c || !c->raycastable || !PhysicsAccess::effective(*c)) return true;
        if (c->gameObject == ignore || (ignoreBody && c->attachedBody() == ignoreBody)) return true;
        if (!f->TestPoint(p)) return true;
        const b2AABB& box = f->GetAABB(0);
        // The area of the upright bounding box, not of the shape: a 10 by 10 square turned 45
        // degrees counts as 200, not 100.
        float area = (box.upperBound.x - box.lowerBound.x) * (box.upperBound.y - box.lowerBound.y);
        // Areas (sensors) win over solid bodies standing in them, then the smallest shape.
        bool better = !best || (f->IsSensor() && !best->IsSensor()) ||
                      (f->IsSensor() == best->IsSensor() && area < bestArea);
        if (better) {
            best = f;
            bestArea = area;
        }
        return true;
    }
};
}  // namespace

bool overlap(const Collider& a, const Collider& b) {
    physicsSync();
    b2Fixture* fa = a.fixture();
    b2Fixture* fb = b.fixture();
    if (!fa || !fb) return false;
    // Tests the shapes themselves at their current poses, so it needs no contact and works between
    // the two worlds.
    return b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, fa->GetBody()->GetTransform(),
                         fb->GetBody()->GetTransform());
}

RaycastHit raycast(Vec2 origin, Vec2 dir, float maxDist, const GameObject* ignore, bool touchToo) {
    RaycastHit hit;
    Vec2 n = dir.normalized();
    if (n.length() == 0) return hit;
    physicsSync();
    auto& w = W();
    // Skips the colliders of child objects that hang on the ignored object's body, not just its
    // own.
    const Body* ignoreBody = ignore ? ignore->body : nullptr;

    InsideCb inside;
    inside.p = toB2(origin);
    inside.ignore = ignore;
    inside.ignoreBody = ignoreBody;
    b2AABB box;
    // The query needs a box, so the point gets a millimetre on each side; TestPoint then checks
    // the exact point.
    box.lowerBound = inside.p - b2Vec2(0.001f, 0.001f);
    box.upperBound = inside.p + b2Vec2(0.001f, 0.001f);
    w.world.QueryAABB(&inside, box);
    if (touchToo) w.touch.QueryAABB(&inside, box);
    if (inside.best) {
        hit.collider = colliderOf(inside.best);
        hit.object = hit.collider->gameObject;
        hit.point = origin;
        hit.distance = 0;
        return hit;
    }

    // "Unbounded" rays stop at 1 km: far beyond any table.
    float len = std::isfinite(maxDist) ? maxDist : 100000.0f;
    RayCb cb, touchCb;
    cb.ignore = touchCb.ignore = ignore;
    cb.ignoreBody = touchCb.ignoreBody = ignoreBody;
    b2Vec2 p1 = toB2(origin);
    b2Vec2 p2 = toB2(origin + n * len);
    // Both casts use the same end points, which makes their fractions comparable.
    w.world.RayCast(&cb, p1, p2);
    if (touchToo) w.touch.RayCast(&touchCb, p1, p2);
    // The nearer of the two worlds' hits; a tie goes to the balls' world.
    if (touchCb.best && (!cb.best || touchCb.fraction < cb.fraction)) cb = touchCb;
    if (!cb.best) return hit;
    hit.collider = colliderOf(cb.best);
    hit.object = hit.collider->gameObject;
    hit.point = fromB2(cb.point);
    // n has length 1, so the fraction of len is the distance in units: 0.25 of a 200 unit ray is
    // 50.
    hit.distance = cb.fraction * len;
    return hit;
}

}  // namespace platform
