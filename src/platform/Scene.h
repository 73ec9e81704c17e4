#pragma once
// A scene owns its objects. Destroying is deferred to the end of the frame;
// a scene is built from src/scenes/ when the engine loads its index.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"

namespace platform {

class Scene {
public:
    explicit Scene(int index = -1) : index_(index) { structureChanged(); }
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int index() const { return index_; }

    GameObject& create(std::string name, GameObject* parent = nullptr);
    // First object of that name that is not destroyed, active or not.
    GameObject* find(std::string_view name) const;
    // First object of that name that is active in the hierarchy.
    GameObject* findActive(std::string_view name) const;
    // Copies a template object with its components and children.
    GameObject& instantiate(const GameObject& tmpl, GameObject* parent = nullptr);
    // Marks the object and its children; they go at the end of the frame.
    void destroy(GameObject* obj);

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Frame phases, driven by the engine.
    void runStarts();
    void runUpdates();
    void runFixedUpdates();
    void flushDestroyed();

    // A component was added: it starts next, and the lists kept from the
    // scene's make-up are made again.
    void markStartPending() {
        startPending_ = true;
        structureChanged();
    }
    bool startPending() const { return startPending_; }

    // Changes whenever an object is made or goes, gets a component or a new
    // parent: what is kept from the scene's make-up between frames (the
    // hooks to run, the renderer's lists) is made again when it changes.
    // Never the same number twice in a process, whatever the scene.
    std::uint64_t structure() const { return structure_; }
    void structureChanged();

private:
    // An update or fixedUpdate hook: the object and its slot's index (slots
    // only grow, and a vector of them may move).
    struct Hook {
        GameObject* obj;
        size_t slot;
    };
    void listHooks();
    void markDestroyed(GameObject* obj);
    GameObject& copyTree(const GameObject& src, GameObject* parent);

    int index_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    bool startPending_ = false;
    bool destroyPending_ = false;
    std::uint64_t structure_ = 0, hooksListed_ = 0;
    std::vector<Hook> updates_, fixedUpdates_;
};

}  // namespace platform
