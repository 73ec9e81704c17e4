/*
 * Builds a separate Box2D world out of copies of chosen objects and steps it alone. Each added
 * object becomes one item holding a body, and its index is the handle for later calls and for the
 * touches reported. Forces and velocities are set between steps; a step then refills the touch
 * list, and positions, velocities and sleep are read back in scene units.
 */
#include "platform/PhysicsProbe.h"

#include <box2d/box2d.h>

#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/PhysicsRules.h"

namespace platform {

namespace {
constexpr float kToM = 1.0f / kUnitsPerMeter;
b2Vec2 toB2(Vec2 v) { return {v.x * kToM, v.y * kToM}; }
Vec2 fromB2(b2Vec2 v) { return {v.x * kUnitsPerMeter, v.y * kUnitsPerMeter}; }
}  // namespace

struct PhysicsProbe::Impl : b2ContactListener {
    b2World world{b2Vec2(0, 0)};
    struct Item {
        b2Body* body = nullptr;
        float rollingResistance = 0;
    };
    std::vector<Item> items;
    std::vector<Touch> touches;

    Impl() { world.SetContactListener(this); }
    // Runs inside the world step, so it only records. Fixtures carry index + 1 (item 0 is stored
    // as 1), which leaves 0 for a fixture without an item and turns it into -1 here.
    void BeginContact(b2Contact* c) override {
        auto a = static_cast<int>(c->GetFixtureA()->GetUserData().pointer) - 1;
        auto b = static_cast<int>(c->GetFixtureB()->GetUserData().pointer) - 1;
        touches.push_back({a, b, c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()});
    }
    void PreSolve(b2Contact* c, const b2Manifold*) override { rules::mixRestitution(c); }

    int add(const GameObject& o, b2BodyType type, bool withTriggers) {
        int index = static_cast<int>(items.size());
        b2BodyDef def;
        def.type = type;
        def.position = toB2(o.position().xy());
        def.angle = o.angle() * kDegToRad;
        const Body* settings = o.get<Body>();
        float rr = 0;
        if (type == b2_dynamicBody && settings) {
            def.bullet = settings->bullet;
            def.linearDamping = settings->linearDamping;
            def.angularDamping = settings->angularDamping;
            def.allowSleep = settings->allowSleep;
            rr = settings->rollingResistance;
            // A body that already exists overrides the object's pose and also hands over its
            // motion and sleep state; without one the copy starts at rest at the object's pose.
            if (b2Body* real = settings->b2()) {
                // Box2D's own numbers: the unit round trip is not exact in floats.
                def.position = real->GetPosition();
                def.angle = real->GetAngle();
                def.linearVelocity = real->GetLinearVelocity();
                def.angularVelocity = real->GetAngularVelocity();
                def.awake = real->IsAwake();
            }
        }
        b2Body* body = world.CreateBody(&def);
        if (const Collider* c = o.get<Collider>(); c && (!c->isTrigger || withTriggers))
            rules::createFixture(body, *c, o, true, static_cast<std::uintptr_t>(index + 1));
        // Must follow the fixture, because Box2D recomputes a body's mass from density when a
        // fixture is added.
        if (type == b2_dynamicBody && settings) {
            // The same mass as the world gives the body.
            if (b2Body* real = settings->b2(); real && real->GetType() == b2_dynamicBody) {
                b2MassData md;
                real->GetMassData(&md);
                body->SetMassData(&md);
            } else if (settings->mass > 0) {
                b2MassData md;
                body->GetMassData(&md);
                // Inertia grows in proportion to mass: shapes weighing 2 with a set mass of 6 get
                // three times the inertia. The test avoids dividing by zero when no shape gives
                // mass.
                if (md.mass > 0) md.I *= settings->mass / md.mass;
                md.mass = settings->mass;
                md.center = b2Vec2(0, 0);
                body->SetMassData(&md);
            }
        }
        items.push_back({body, rr});
        return index;
    }
};

PhysicsProbe::PhysicsProbe() : impl_(std::make_unique<Impl>()) {}
PhysicsProbe::~PhysicsProbe() = default;

int PhysicsProbe::addBody(const GameObject& o) { return impl_->add(o, b2_dynamicBody, false); }
int PhysicsProbe::addShape(const GameObject& o) { return impl_->add(o, b2_staticBody, true); }

void PhysicsProbe::addForce(int item, Vec2 force) {
    if (item < 0 || item >= static_cast<int>(impl_->items.size())) return;
    b2Body* b = impl_->items[static_cast<size_t>(item)].body;
    // Box2D clears forces after a step, so this one lasts for a single step; true wakes a sleeping
    // body.
    if (b->GetType() == b2_dynamicBody) b->ApplyForceToCenter(toB2(force), true);
}

void PhysicsProbe::setVelocity(int item, Vec2 v) {
    if (item < 0 || item >= static_cast<int>(impl_->items.size())) return;
    b2Body* b = impl_->items[static_cast<size_t>(item)].body;
    if (b->GetType() == b2_dynamicBody) b->SetLinearVelocity(toB2(v));
}

void PhysicsProbe::step(float dt) {
    impl_->touches.clear();
    // Has to come before the world step, which uses up the force.
    for (auto& it : impl_->items) rules::rollingResistance(it.body, it.rollingResistance, dt);
    impl_->world.Step(dt, 8, 3);
}

void PhysicsProbe::remove(int item) {
    if (item < 0 || item >= static_cast<int>(impl_->items.size())) return;
    // The body is disabled, not erased, so the other items keep their indices and its last
    // position can still be read.
    impl_->items[static_cast<size_t>(item)].body->SetEnabled(false);
}

// An index out of range throws here, whereas the setters ignore it.
Vec2 PhysicsProbe::position(int item) const { return fromB2(impl_->items.at(static_cast<size_t>(item)).body->GetPosition()); }
Vec2 PhysicsProbe::velocity(int item) const {
    return fromB2(impl_->items.at(static_cast<size_t>(item)).body->GetLinearVelocity());
}
bool PhysicsProbe::asleep(int item) const { return !impl_->items.at(static_cast<size_t>(item)).body->IsAwake(); }

// Refers to the live list, which the next step clears; copy it to keep it longer.
const std::vector<PhysicsProbe::Touch>& PhysicsProbe::touches() const { return impl_->touches; }

}  // namespace platform
