// Named pools of inactive copies of templates, filled once at the first frame,
// so that short-lived objects (the floating texts) are not made and destroyed
// each time. Pooled copies are inactive children of the manager's object; a
// copy handed out belongs to the caller until it is pushed back, and the pool
// never destroys a copy.
//
//   engine::SceneObject* text = PoolManager::Instance()->Pop("Text");  // active, or none
//   PoolManager::Instance()->Push("Text", *text);
#pragma once

#include <string>
#include <vector>

#include "core/utilities/singleton.h"
#include "engine/assets/assets.h"

namespace Game::Scripts::Play::MineIdle {

// One pool, authored as an entry of PoolManager.poolItems.
struct PoolItem {
    std::string name;                               // the pool's key, exact and case-sensitive
    engine::Ref<engine::Template> itemTemplate;     // what the copies are made of
    std::vector<engine::Ref<engine::SceneObject>> stacks;  // pooled now; the last is handed out next
    int amount = 0;                                 // copies made at the first frame

    static void Describe(engine::reflect::RecordBuilder<PoolItem>& b);
};

class PoolManager : public VantorGame::Utilities::Singleton<PoolManager> {
public:
    // Look-up by name takes the first item in this order.
    std::vector<PoolItem> poolItems;

    // Returns `poolItemObject` to the pool `poolItemName`: re-parented under the
    // manager (world placement kept) and deactivated. An unknown name, or an
    // object already in that pool, changes nothing.
    void Push(const std::string& poolItemName, engine::SceneObject& poolItemObject);
    // Takes the last pooled copy out, active; an empty pool grows by one copy
    // (which keeps the template's tag). None for an unknown name.
    engine::SceneObject* Pop(const std::string& poolItemName);

protected:
    void OnFirstFrame() override { Init(); }

private:
    void Init();
    PoolItem* Find(const std::string& poolItemName);
    engine::SceneObject* MakeCopy(PoolItem& item);
};

}  // namespace Game::Scripts::Play::MineIdle
