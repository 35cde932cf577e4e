// The base of settings assets: one stored asset per type, loaded from the data
// path equal to the type's short name ("GameSettings") and shared by the whole
// process. Run-time writes are seen by every later reader and never saved.
#pragma once

#include "engine/assets/assets.h"

namespace VantorGame::Settings {

template <class T>
class BaseSettings : public engine::Asset {
public:
    // The loader caches the asset, so this is one map look-up. A missing or
    // malformed asset is a data error: it is logged (the game stops at the end of
    // the frame) and a default-valued asset stands in so the frame can finish.
    static T* Current() {
        engine::Assets& assets = engine::Assets::Current();
        const std::string& path = engine::reflect::TypeOf<T>().shortName;
        if (auto found = assets.Load<T>(path)) return *found;
        auto standIn = std::make_unique<T>();
        T* raw = standIn.get();
        assets.Add(path, std::move(standIn));
        return raw;
    }
};

}  // namespace VantorGame::Settings
