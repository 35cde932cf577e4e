// The base of every manager component: at most one live instance per type,
// reachable from anywhere through Instance(), found in the loaded scenes or made
// on the spot.
#pragma once

#include "engine/reflect/reflect.h"
#include "engine/scene/scene.h"

namespace VantorGame::Utilities {

template <class T>
class Singleton : public engine::Component {
public:
    // When true, the object that carries the instance survives scene loads.
    bool dontDestroy = true;

    // Never absent: searched for in the loaded scenes, else created on a new
    // object named after the type. T must be registered with the type registry.
    static T* Instance() {
        if (_instance) return _instance.Get();
        engine::World& world = engine::World::Current();
        _instance = world.FindFirst<T>();
        if (!_instance) {
            engine::SceneObject& object = world.CreateObject(engine::reflect::TypeOf<T>().shortName);
            // Attaching runs the creation hook at once, which stores the instance.
            T* made = object.AddComponent<T>();
            if (!_instance) _instance = made;
        }
        return _instance.Get();
    }

protected:
    void OnCreate() override {
        if (!_instance || _instance == static_cast<T*>(this)) {
            _instance = static_cast<T*>(this);
            if (dontDestroy) Owner().GetWorld()->DontDestroyOnLoad(Owner());
        } else {
            // A second instance removes its whole object at once, quietly.
            Owner().GetWorld()->DestroyImmediate(Owner());
        }
    }

private:
    inline static engine::Ref<T> _instance;
};

}  // namespace VantorGame::Utilities
