#pragma once
// A scene object: name, tag, active flag, transform (local position, angle in
// degrees about the screen axis, scale, parent and children) and components.
//
// Components are plain structs. add<T>() detects at compile time which hooks
// T has and registers only those:
//   start(), update(), fixedUpdate(), onTriggerEnter(Collider&), onTriggerExit(Collider&),
//   onContactBegin(Contact&), onContactEnd(Contact&),
//   onBeginDrag(Vec2), onDrag(Vec2), onEndDrag(Vec2)   (screen pixels, y up)
// A component with a field `platform::GameObject* gameObject` gets it set.
// Operations by name come from T::operations (see Ops.h).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Ops.h"
#include "platform/Value.h"

namespace platform {

struct Collider;
struct Contact;
struct Body;
class Scene;
class GameObject;

template <class T>
const void* typeKey() {
    static const char key = 0;
    return &key;
}

struct ComponentSlot {
    void* ptr = nullptr;
    const void* type = nullptr;
    void (*destroy)(void*) = nullptr;
    void* (*clone)(const void*, GameObject*) = nullptr;
    void (*start)(void*) = nullptr;
    void (*update)(void*) = nullptr;
    void (*fixedUpdate)(void*) = nullptr;
    void (*triggerEnter)(void*, Collider&) = nullptr;
    void (*triggerExit)(void*, Collider&) = nullptr;
    void (*contactBegin)(void*, Contact&) = nullptr;
    void (*contactEnd)(void*, Contact&) = nullptr;
    void (*beginDrag)(void*, Vec2) = nullptr;
    void (*drag)(void*, Vec2) = nullptr;
    void (*endDrag)(void*, Vec2) = nullptr;
    bool (*call)(void*, std::string_view, const Value&) = nullptr;
    bool started = false;
};

template <class T>
ComponentSlot makeSlot(T* p) {
    ComponentSlot s;
    s.ptr = p;
    s.type = typeKey<T>();
    s.destroy = [](void* q) { delete static_cast<T*>(q); };
    if constexpr (std::is_copy_constructible_v<T>) {
        s.clone = [](const void* q, GameObject* owner) -> void* {
            auto c = new T(*static_cast<const T*>(q));
            if constexpr (requires { c->gameObject; }) c->gameObject = owner;
            (void)owner;
            return c;
        };
    }
    if constexpr (requires(T& t) { t.start(); }) s.start = [](void* q) { static_cast<T*>(q)->start(); };
    if constexpr (requires(T& t) { t.update(); }) s.update = [](void* q) { static_cast<T*>(q)->update(); };
    if constexpr (requires(T& t) { t.fixedUpdate(); })
        s.fixedUpdate = [](void* q) { static_cast<T*>(q)->fixedUpdate(); };
    if constexpr (requires(T& t, Collider& c) { t.onTriggerEnter(c); })
        s.triggerEnter = [](void* q, Collider& c) { static_cast<T*>(q)->onTriggerEnter(c); };
    if constexpr (requires(T& t, Collider& c) { t.onTriggerExit(c); })
        s.triggerExit = [](void* q, Collider& c) { static_cast<T*>(q)->onTriggerExit(c); };
    if constexpr (requires(T& t, Contact& c) { t.onContactBegin(c); })
        s.contactBegin = [](void* q, Contact& c) { static_cast<T*>(q)->onContactBegin(c); };
    if constexpr (requires(T& t, Contact& c) { t.onContactEnd(c); })
        s.contactEnd = [](void* q, Contact& c) { static_cast<T*>(q)->onContactEnd(c); };
    if constexpr (requires(T& t, Vec2 v) { t.onBeginDrag(v); })
        s.beginDrag = [](void* q, Vec2 v) { static_cast<T*>(q)->onBeginDrag(v); };
    if constexpr (requires(T& t, Vec2 v) { t.onDrag(v); })
        s.drag = [](void* q, Vec2 v) { static_cast<T*>(q)->onDrag(v); };
    if constexpr (requires(T& t, Vec2 v) { t.onEndDrag(v); })
        s.endDrag = [](void* q, Vec2 v) { static_cast<T*>(q)->onEndDrag(v); };
    if constexpr (hasOperations<T>)
        s.call = [](void* q, std::string_view name, const Value& v) {
            return dispatchOp(*static_cast<T*>(q), name, v);
        };
    return s;
}

class GameObject {
public:
    GameObject(Scene* scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag;

    // Active flag
    bool activeSelf() const { return active_; }
    void setActive(bool on) { active_ = on; }
    bool activeInHierarchy() const;
    bool destroyed() const { return destroyed_; }

    // Transform. Angles are degrees, counter-clockwise.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    void setLocalPosition(Vec2 p) { setLocalPosition(Vec3{p.x, p.y, localPos_.z}); }
    float localAngle() const { return localAngle_; }
    void setLocalAngle(float deg);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    void setLocalScale(float s) { localScale_ = {s, s, s}; }

    Vec3 position() const;  // world
    void setPosition(Vec3 p);
    void setPosition(Vec2 p) { setPosition(Vec3{p.x, p.y, position().z}); }
    float angle() const;  // world
    void setAngle(float deg);
    Vec2 worldScale() const;
    // Unit vector of the object's +x axis in world space.
    Vec2 right() const;

    GameObject* parent() const { return parent_; }
    // keepWorld false keeps the local layout (what a copied list row wants).
    void setParent(GameObject* p, bool keepWorld = false);
    const std::vector<GameObject*>& children() const { return children_; }
    // Direct or deeper child of that name.
    GameObject* findChild(std::string_view childName) const;

    Scene& scene() const { return *scene_; }

    // Components
    template <class T>
    T& add() {
        auto p = new T();
        if constexpr (requires { p->gameObject; }) p->gameObject = this;
        slots_.push_back(makeSlot(p));
        markStartPending();
        return *p;
    }
    template <class T>
    T* get() const {
        for (auto& s : slots_)
            if (s.type == typeKey<T>()) return static_cast<T*>(s.ptr);
        return nullptr;
    }
    std::vector<ComponentSlot>& slots() { return slots_; }
    const std::vector<ComponentSlot>& slots() const { return slots_; }

    // Runs the named operation of every component that has it, at once.
    // A name no component has does nothing but a debug-log line.
    bool send(std::string_view op, const Value& arg = {});

    // Rigid body attached by the physics layer, if any.
    Body* body = nullptr;

    // Weak handle: expires when the object is destroyed.
    std::weak_ptr<char> aliveToken() const { return alive_; }

    void copyComponentsFrom(const GameObject& other);

private:
    friend class Scene;
    void markStartPending();
    void onTransformChanged();

    Scene* scene_;
    bool active_ = true;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Vec3 localPos_{};
    float localAngle_ = 0;
    Vec3 localScale_{1, 1, 1};
    std::vector<ComponentSlot> slots_;
    std::shared_ptr<char> alive_;
};

// Keeps a physics body in step when code moves its object (Physics.cpp).
void syncBodyFromTransform(GameObject& obj);

}  // namespace platform
