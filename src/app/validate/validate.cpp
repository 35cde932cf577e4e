/*
 * Checks the game's data files against what its code relies on and gathers each mismatch as a
 * ContentProblem. CheckContent loads the files and checks scenes before templates, since scenes
 * supply facts the template checks need: the blade-power step count, the first-touch events, the
 * track events and the scene bindings. Templates are instantiated in the engine's world, checked
 * as live copies and destroyed again. A FileCheck ties the objects of one tree to JSON pointers in
 * their file, so its Map call must come before the checks, or problems lack their place.
 */
#include "app/validate/validate.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>

#include <fmt/format.h>

#include "core/events/listeners.h"
#include "devtools/editors/editor_button.h"
#include "economy/incremental/incremental_controller.h"
#include "economy/incremental/ui_incremental.h"
#include "economy/pool/particle_manager.h"
#include "economy/pool/pool_manager.h"
#include "engine/app/app.h"
#include "engine/camera/camera.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "flow/level/level.h"
#include "flow/level/level_manager.h"
#include "flow/level/level_settings.h"
#include "flow/managers/input_manager.h"
#include "flow/ui/splash.h"
#include "mining/blocks.h"
#include "mining/bullet.h"
#include "mining/ground.h"
#include "mining/ground_controller.h"
#include "mining/hole_center.h"
#include "mining/hole_movement.h"
#include "mining/next_level_point.h"
#include "mining/player.h"
#include "mining/saw_skills.h"
#include "mining/stack_parent.h"
#include "world/camera_control.h"
#include "world/collectible.h"
#include "world/collectible_manager.h"
#include "world/obstacle.h"
#include "world/third_person_movement.h"

namespace sinkhole {

namespace {

using engine::SceneObject;
using engine::Vector3;
using Json = engine::reflect::Json;
namespace MineIdle = Game::Scripts::Play::MineIdle;

// Tags and layers the game's code names.
// "FollowerCam" marks the follow camera's collider, which a Fader fades scenery for.
constexpr const char* kTags[] = {"Player", "Destroyer", "MainCamera", "FollowerCam"};
constexpr const char* kLayers[] = {"Untouched"};
constexpr float kSame = 1e-4f;

// Where each object of one file's tree came from in the file: its node's JSON
// pointer, and the node itself while the object is written in this file (null
// inside an instance of another template, whose objects are reported at the
// instance node).
struct Origin {
    std::string pointer;
    const Json* node = nullptr;
};

// Pairs the tree with the file by position: child i of the object is taken to be entry i of the
// node's "children" list, so the loaded tree must keep the file's order. Children with no entry of
// their own, such as those inside an instance, get a null node and their parent's pointer, and
// pass the same on to everything below them.
void Map(const SceneObject& object, const Json* node, const std::string& pointer,
         std::map<const SceneObject*, Origin>& out) {
    out[&object] = {pointer, node};
    const bool written = node && node->is_object() && !node->contains("instance");
    const Json* children = written && node->contains("children") ? &(*node)["children"] : nullptr;
    int i = 0;
    for (engine::Transform* child : object.GetTransform().Children()) {
        const bool inFile = children && children->is_array() && i < static_cast<int>(children->size());
        Map(child->Owner(), inFile ? &(*children)[static_cast<size_t>(i)] : nullptr,
            inFile ? fmt::format("{}/children/{}", pointer, i) : pointer, out);
        ++i;
    }
}

// The index of the component of this short type name in a node's list, or -1.
int ComponentIndex(const Json* node, std::string_view shortName) {
    // Null, which Map stores for objects not written in this file, ends here with -1, and the
    // report then stops at the object.
    if (!node || !node->is_object() || !node->contains("components")) return -1;
    const Json& list = (*node)["components"];
    if (!list.is_array()) return -1;
    for (size_t i = 0; i < list.size(); ++i) {
        for (const char* key : {"type", "component"}) {
            if (!list[i].contains(key) || !list[i][key].is_string()) continue;
            const std::string name = list[i][key].get<std::string>();
            if (name == shortName || (name.size() > shortName.size() &&
                                      name.ends_with(shortName) &&
                                      name.substr(name.size() - shortName.size() - 2, 2) == "::"))
                return static_cast<int>(i);
        }
    }
    return -1;
}

std::string ShortName(const engine::Object& object) {
    const auto* type = engine::reflect::Registry::Get().TypeOf(object);
    return type ? type->shortName : std::string();
}

// The checks of one file, with what is needed to say where a problem is.
class FileCheck {
public:
    // Members are initialised in the order they are declared, so file_ is built from path before
    // path_ moves it away. Swapping the two declarations would build file_ from a moved-from
    // string.
    FileCheck(std::vector<ContentProblem>& out, const std::filesystem::path& dataDir, std::string path)
        : out_(out), file_((dataDir / (path + ".json")).string()), path_(std::move(path)) {
        // A file that cannot be opened or parsed throws nothing here: json_ becomes a discarded
        // value, for which is_object is false, so MapTemplate maps nothing and MapScene gives the
        // roots no nodes.
        std::ifstream in(file_);
        json_ = Json::parse(in, nullptr, /*allow_exceptions=*/false);
    }

    // The object passed here must be the very tree that is checked later, since origins_ is keyed
    // by object address: a problem in another copy of the template would get no pointer.
    void MapTemplate(const SceneObject& root) {
        if (json_.is_object() && json_.contains("template")) Map(root, &json_["template"], "/template", origins_);
    }
    void MapScene(const std::vector<std::unique_ptr<SceneObject>>& roots) {
        const Json* list = json_.is_object() && json_.contains("scene") ? &json_["scene"] : nullptr;
        for (size_t i = 0; i < roots.size(); ++i) {
            const bool inFile = list && list->is_array() && i < list->size();
            Map(*roots[i], inFile ? &(*list)[i] : nullptr, fmt::format("/scene/{}", i), origins_);
        }
    }

    // A problem with the file as a whole, or at a pointer of it.
    void At(std::string pointer, std::string message) {
        out_.push_back({file_, std::move(pointer), {}, std::move(message)});
    }
    // A problem with an object, or with a component of it (and one of its fields).
    void About(const SceneObject& object, std::string message) { Report(object, nullptr, {}, std::move(message)); }
    void About(const engine::Component& component, std::string_view field, std::string message) {
        Report(component.Owner(), &component, field, std::move(message));
    }

    const std::string& Path() const { return path_; }
    const Json& Text() const { return json_; }

private:
    // Builds the pointer step by step and stops at the last part it can place: the object, then
    // its component, then the field. A component that is not in the node's list is reported at the
    // object; an object that was not mapped leaves the pointer empty. For a template root whose
    // second component is the Ground, a clampX problem reads "/template/components/1/clampX".
    void Report(const SceneObject& object, const engine::Component* component, std::string_view field,
                std::string message) {
        std::string pointer;
        if (auto it = origins_.find(&object); it != origins_.end()) {
            pointer = it->second.pointer;
            if (component) {
                const int index = ComponentIndex(it->second.node, ShortName(*component));
                if (index >= 0) {
                    pointer += fmt::format("/components/{}", index);
                    if (!field.empty()) pointer += fmt::format("/{}", field);
                }
            }
        }
        out_.push_back({file_, std::move(pointer), object.Path(), std::move(message)});
    }

    std::vector<ContentProblem>& out_;
    std::string file_;
    std::string path_;
    Json json_;
    // Holds pointers into json_, so json_ must not be changed once a Map call has run.
    std::map<const SceneObject*, Origin> origins_;
};

// A NaN on either side makes the comparison false, so such a value is reported as a mismatch.
bool Same(float a, float b) { return std::abs(a - b) <= kSame; }

template <class F>
void ForEachObject(const SceneObject& object, const F& visit) {
    visit(object);
    for (const auto& child : object.Children()) ForEachObject(*child, visit);
}

bool SameMatrix(const engine::Matrix4& a, const engine::Matrix4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!Same(a[c][r], b[c][r])) return false;
    return true;
}

// Looks at the object's own colliders, not its children's; one trigger among several solid ones is
// enough.
bool TriggerOn(const SceneObject& object) {
    for (const auto* collider : object.GetComponents<engine::Collider>())
        if (collider->IsTrigger()) return true;
    return false;
}

// Each Vector2 is a range, x its low end and y its high end; p.y plays no part. The edges belong
// to the rectangle, and slack widens it on each side.
bool Inside(const Vector3& p, engine::Vector2 x, engine::Vector2 z, float slack) {
    return p.x >= x.x - slack && p.x <= x.y + slack && p.z >= z.x - slack && p.z <= z.y + slack;
}

// What the areas must agree on with each other.
struct AreaChain {
    // Empty until the first area with a Ground sets it. Later areas are compared with that one,
    // not with the one before, so small offsets cannot add up along the chain.
    std::optional<float> x;  // the template x all areas share
};

// Follows the hole's references from one to the next and returns where the rest would dereference
// something unset. A missing HoleCenter or collider is reported without returning, because nothing
// further down uses them.
void CheckHole(FileCheck& check, const MineIdle::Ground& ground) {
    const MineIdle::HoleMovement* hole = ground.holeMovemment.Get();
    if (!hole) return check.About(ground, "holeMovemment", "the area has no hole (holeMovemment is not set)");
    if (!hole->GetComponent<MineIdle::HoleCenter>())
        check.About(*hole, "", "the hole's object carries no HoleCenter, which the hole follows the player with");
    if (!hole->meshFilter) return check.About(*hole, "meshFilter", "the hole has no ground to cut (meshFilter)");
    if (!hole->meshCollider) check.About(*hole, "meshCollider", "the hole has no ground collider (meshCollider)");
    else if (&hole->meshCollider->Owner() != &hole->meshFilter->Owner())
        check.About(*hole, "meshCollider", "meshCollider is not on the ground that meshFilter draws");
    if (!hole->holeCenter) return check.About(*hole, "holeCenter", "the hole has no centre (holeCenter)");
    // The rim is found by comparing the centre's local position with mesh
    // coordinates: the centre's parent must be in the mesh's space.
    const engine::Transform* parent = hole->holeCenter->Parent();
    // A centre without a parent has its local position in world space, hence the identity.
    const engine::Matrix4 parentSpace = parent ? parent->LocalToWorld() : engine::Matrix4(1.0f);
    if (!SameMatrix(parentSpace, hole->meshFilter->GetTransform().LocalToWorld())) {
        check.About(*hole, "holeCenter",
                    "the hole centre's parent is not in the ground mesh's space (they must have the same "
                    "position, rotation and scale)");
    }
    const engine::Mesh* mesh = hole->meshFilter->DrawnMesh();
    if (!mesh) return check.About(*hole, "meshFilter", "the ground draws no mesh");
    const Vector3 c = hole->holeCenter->LocalPosition();
    // Counts vertices strictly within the radius, by distance in all three axes, height included.
    // Three is the least that can enclose an opening.
    int rim = 0;
    for (const auto& v : mesh->Vertices())
        if (glm::length(v.position - c) < hole->radius) ++rim;
    if (rim < 3) {
        check.About(*hole, "radius",
                    fmt::format("only {} ground vertices lie within the radius {} of the hole centre: no opening", rim,
                                hole->radius));
    }
    // Blocks over the opening where it starts would fall (or meet the blades)
    // before the area's blocks are counted.
    const Vector3 at = hole->holeCenter->Position();
    // World positions are compared here, unlike in the rim count, and height is left out, so a
    // block high above the opening is reported too. With the hole at x = 0, z = 0 and a radius of
    // 1.5, a block at x = 1, z = 1 is 1.41 away and is reported.
    for (const auto* block : ground.Owner().GetComponentsInChildren<MineIdle::Blocks>(true)) {
        const Vector3 p = block->GetTransform().Position();
        if (std::hypot(p.x - at.x, p.z - at.z) < hole->radius)
            check.About(*block, "", "the block stands over the opening where the hole starts");
    }
}

// Without a Ground the check ends at once, and such an area leaves the chain unset. Everything
// after that reads the Ground's references, each tested for null before use, so one unset
// reference does not hide the other problems.
void CheckArea(FileCheck& check, const SceneObject& root, AreaChain& chain) {
    const auto* ground = root.GetComponent<MineIdle::Ground>();
    if (!ground) return check.About(root, "the area's root carries no Ground");
    const engine::Transform& t = root.GetTransform();
    if (!Same(t.LocalPosition().z, 0)) check.About(root, "the area is not authored at z = 0");
    const Vector3 euler = t.LocalEulerAngles();
    if (!Same(euler.x, 0) || !Same(euler.y, 0) || !Same(euler.z, 0) || !Same(t.LocalScale().x, 1) ||
        !Same(t.LocalScale().y, 1) || !Same(t.LocalScale().z, 1))
        check.About(root, "the area is rotated or scaled: the hole's rim would not follow the player");
    if (!chain.x) chain.x = t.LocalPosition().x;
    else if (!Same(*chain.x, t.LocalPosition().x))
        check.About(root, fmt::format("the area stands at x = {}, the first one at x = {}", t.LocalPosition().x, *chain.x));
    // The point gives the next area its place, so its x has to be the area's own for the areas to
    // stay in one line.
    if (!ground->instantiatePoint) {
        check.About(*ground, "instantiatePoint", "instantiatePoint is not set");
    } else if (!Same(ground->instantiatePoint->Position().x, t.LocalPosition().x)) {
        check.About(*ground, "instantiatePoint", "the next area's point is not at the area's own x");
    }
    const engine::Vector2 cx = ground->clampX, cz = ground->clampZ;
    // Written as a negated less-than so that equal ends and NaN are caught as well as swapped
    // ends: 2 to 2 is reported.
    if (!(cx.x < cx.y)) check.About(*ground, "clampX", "clampX is empty (its low end is not below its high end)");
    if (!(cz.x < cz.y)) check.About(*ground, "clampZ", "clampZ is empty (its low end is not below its high end)");
    if (!ground->startPoint) check.About(*ground, "startPoint", "startPoint is not set");
    else if (!Inside(ground->startPoint->Position(), cx, cz, kSame))
        check.About(*ground, "startPoint", "the start point is outside the area's clamp rectangle");

    // A missing pad skips the pad's own tests only. The component and the trigger must be on the
    // pad object itself, and its position may lie up to 1 unit outside the clamp rectangle: with
    // clampX from -4 to 4, x = 5 passes and x = 5.5 is reported.
    const SceneObject* pad = ground->nextLevelPoint.Get();
    if (!pad) {
        check.About(*ground, "nextLevelPoint", "the area has no pad (nextLevelPoint)");
    } else {
        const auto* point = pad->GetComponent<MineIdle::NextLevelPoint>();
        if (!point) check.About(*pad, "the pad carries no NextLevelPoint");
        else if (!point->fillImage) check.About(*point, "fillImage", "the pad's fillImage is not set");
        if (!TriggerOn(*pad)) check.About(*pad, "the pad has no trigger collider: standing on it does nothing");
        // The player's centre stays in the clamp rectangle; the pad's trigger must reach it.
        if (!Inside(pad->GetTransform().Position(), cx, cz, 1.0f))
            check.About(*pad, "the pad is out of the player's reach (beyond the clamp rectangle)");
    }
    CheckHole(check, *ground);

    // Set only by a volume that passes both tests. An area whose one Destroyer is solid, or at or
    // above y = 0, therefore gets two problems: one at the volume and one at the root.
    bool destroyer = false;
    ForEachObject(root, [&](const SceneObject& o) {
        if (!o.CompareTag("Destroyer")) return;
        if (!TriggerOn(o)) check.About(o, "the Destroyer volume is no trigger");
        else if (o.GetTransform().Position().y >= 0) check.About(o, "the Destroyer volume is not below the ground");
        else destroyer = true;
    });
    if (!destroyer) check.About(root, "no trigger volume tagged \"Destroyer\" below the ground: dead blocks never go");

    for (const auto* stack : root.GetComponentsInChildren<MineIdle::StackParent>(true)) {
        for (const engine::Transform* child : stack->GetTransform().Children())
            if (!child->Owner().GetComponent<MineIdle::Blocks>())
                check.About(child->Owner(), "a direct child of a stack carries no Blocks");
    }
    // Counts before testing, so a block with a wrong ground or a solid collider still counts and
    // the area is not also reported as empty.
    int blocks = 0;
    for (const auto* block : root.GetComponentsInChildren<MineIdle::Blocks>(true)) {
        ++blocks;
        if (block->relatedGround.Get() != ground)
            check.About(*block, "relatedGround", "the block's relatedGround is not its own area");
        if (!TriggerOn(block->Owner()))
            check.About(*block, "", "the living block's collider is no trigger: the blades could not pass through it");
    }
    if (blocks == 0) check.About(root, "the area has no blocks: its pad would never show");
    // The binding is looked for as text in the file's JSON rather than through CollectBindings, so
    // it is found under whichever event or object it is written. A file that could not be parsed
    // does not contain it and is reported.
    const std::string text = check.Text().dump();
    if (text.find("HoleMovement.OnExtendHole") == std::string::npos)
        check.About(root, "nothing binds HoleMovement.OnExtendHole: the hole would never widen");
}

// A missing Level does not end the check, but a missing character does, since all that follows is
// asked of the Player.
void CheckLevel(FileCheck& check, const SceneObject& root) {
    if (!root.GetComponent<Game::Scripts::LevelManagement::Level>())
        check.About(root, "the level template's root carries no Level");
    const auto players = root.GetComponentsInChildren<Game::Scripts::Play::Player>(true);
    if (players.empty()) return check.About(root, "the level template has no character (no Player)");
    for (const auto* player : players) {
        if (!player->blackArea) check.About(*player, "blackArea", "the character's blackArea is not set");
        // One tagged collider on the character or below it is enough, and the tag must be on the
        // collider's own object, not on a parent.
        bool tagged = false;
        for (const auto* collider : player->Owner().GetComponentsInChildren<engine::Collider>(true))
            tagged = tagged || collider->Owner().CompareTag("Player");
        if (!tagged) check.About(*player, "", "no collider of the character is on an object tagged \"Player\"");
        if (const auto* move = player->GetComponent<Game::Scripts::Play::ThirdPerson::ThirdPersonMovement>();
            move && move->speedList.empty())
            check.About(*move, "speedList", "the character's speedList is empty");
    }
}

// The level's cameras: CameraControl's first call hands out priority 11, so
// each of its cameras must start below it; Faders fade scenery for the follow
// camera's collider, tagged "FollowerCam".
void CheckCameras(FileCheck& check, const SceneObject& root) {
    for (const auto* control : root.GetComponentsInChildren<Game::Scripts::Play::CameraControl>(true)) {
        // An unset entry is reported with its index, and the loop goes on with the rest. A
        // priority of 10 passes; 11 is reported, as it would tie with the first priority handed
        // out.
        for (size_t i = 0; i < control->followerCameras.size(); ++i) {
            const engine::VirtualCamera* camera = control->followerCameras[i].Get();
            if (!camera) check.About(*control, "followerCameras", fmt::format("follower camera {} is not set", i));
            else if (camera->priority >= 11)
                check.About(*control, "followerCameras",
                            fmt::format("follower camera {} ('{}') starts at priority {}: UpdateCamera hands out 11 "
                                        "first, which would not make it live", i, camera->Owner().Name(),
                                        camera->priority));
        }
    }
    if (root.GetComponentsInChildren<engine::VirtualCamera>(true).empty()) return;
    bool tagged = false;
    ForEachObject(root, [&](const SceneObject& o) {
        tagged = tagged || (o.CompareTag("FollowerCam") && !o.GetComponents<engine::Collider>().empty());
    });
    if (!tagged)
        check.About(root, "the level has virtual cameras but no collider tagged \"FollowerCam\": no Fader would fade "
                          "what stands in front of the follow camera");
}

// The scenes' upgrade tracks: names unique; the blade-power track's steps.
void CheckTracks(FileCheck& check, const SceneObject& root, std::optional<size_t>& powerSteps) {
    std::map<std::string, int> names;
    for (const auto* item : root.GetComponentsInChildren<Game::Scripts::Play::Idle::UIIncremental>(true)) {
        // Testing for exactly 2 reports a name once however many items share it: a third item
        // raises the count to 3 and adds nothing.
        if (++names[item->Owner().Name()] == 2)
            check.About(*item, "", fmt::format("a second upgrade-track item named '{}': they share a save key",
                                               item->Owner().Name()));
    }
    for (const auto* tracks :
         root.GetComponentsInChildren<Game::Scripts::Play::Idle::IncrementalController>(true)) {
        // Keeps the longest price list seen over the roots and scenes, as powerSteps is carried
        // between calls: lists of 4 and 6 prices give 6. It stays empty when no controller has a
        // power track, and CheckSaws then asks for one model.
        if (const auto* power = tracks->powerIncremental.Get())
            powerSteps = std::max(powerSteps.value_or(0), power->priceAmountList.size());
    }
}

// Obstacles animate a model; those that travel need somewhere to go. Pickups
// are triggers the character walks into.
void CheckProps(FileCheck& check, const SceneObject& root) {
    using Game::Scripts::Play::Obstacles::Obstacle;
    for (const auto* o : root.GetComponentsInChildren<Obstacle>(true)) {
        if (!o->model) check.About(*o, "model", "the obstacle has no model to move");
        const bool travels = o->type == Obstacle::Type::Moving || o->type == Obstacle::Type::Both;
        if (travels && o->moving.waypoints.empty())
            check.About(*o, "moving", "the travelling obstacle has no waypoints");
        // Fixed obstacles may have any speed, 0 included. The negated test also reports a NaN
        // speed, which a plain "<= 0" would let through.
        if (o->type != Obstacle::Type::Fixed && !(o->speed > 0))
            check.About(*o, "speed", "the obstacle's speed must be above 0");
    }
    for (const auto* c : root.GetComponentsInChildren<Game::Scripts::Play::Collectibles::Collectible>(true)) {
        if (!TriggerOn(c->Owner())) check.About(*c, "", "the pickup has no trigger collider: it cannot be collected");
    }
}

// Position k of the currency items holds the item of type value k.
void CheckCurrencies(FileCheck& check, const SceneObject& root) {
    for (const auto* m : root.GetComponentsInChildren<Game::Scripts::Play::Collectibles::CollectibleManager>(true)) {
        // Empty positions are passed over. The type value is cast to an unsigned number, so a
        // negative one becomes huge and is reported rather than matching a position. An item of
        // type 2 at position 1 is reported.
        for (size_t k = 0; k < m->allCollectableItems.size(); ++k) {
            const auto* item = m->allCollectableItems[k].Get();
            if (item && static_cast<size_t>(item->type) != k)
                check.About(*m, "allCollectableItems",
                            fmt::format("position {} holds the item of type {}: pickups of type {} would find the "
                                        "wrong item", k, static_cast<int>(item->type), k));
        }
    }
}

// Floating reward texts come from the pool named "Text".
void CheckPool(FileCheck& check, const std::vector<std::unique_ptr<SceneObject>>& roots) {
    // Gathered over all roots before judging, because the areas' controller and the pool may stand
    // under different roots. The check therefore takes the whole list and reports at "/scene"
    // rather than at an object.
    bool needsText = false, hasText = false;
    for (const auto& r : roots) {
        needsText = needsText || r->GetComponentInChildren<MineIdle::GroundController>(true) ||
                    r->GetComponentInChildren<MineIdle::ParticleManager>(true);
        for (const auto* pool : r->GetComponentsInChildren<MineIdle::PoolManager>(true))
            for (const auto& item : pool->poolItems) hasText = hasText || (item.name == "Text" && item.itemTemplate);
    }
    if (needsText && !hasText)
        check.At("/scene", "the scene plays areas but has no pool named \"Text\" (with an itemTemplate) for the reward texts");
}

void CheckSaws(FileCheck& check, const SceneObject& root, size_t powerSteps) {
    for (const auto* bullet : root.GetComponentsInChildren<MineIdle::Bullet>(true)) {
        if (bullet->type != MineIdle::BulletType::Saw) continue;
        size_t models = 0;
        // Empty entries are left out of the count, so five entries with one unset are four models
        // and fall short of five steps.
        for (const auto& model : bullet->sawList) models += model ? 1 : 0;
        if (models < std::max<size_t>(powerSteps, 1))
            check.About(*bullet, "sawList",
                        fmt::format("the blade has {} models for {} blade-power steps", models, std::max<size_t>(powerSteps, 1)));
    }
}

// Event bindings: which responses each event reaches in a file, by event asset,
// as "Type.Method" of the response's target.
using GameEvent = VantorGame::EventBroadcastSystem::Events::GameEvent;
using Bindings = std::map<const GameEvent*, std::set<std::string>>;

// Adds to `out` without clearing it, so calls for several roots build up one map. Keys are event
// addresses, so a listener and a level match only when both refer to the same event object. Calls
// lacking a target or a method are left out.
void CollectBindings(const SceneObject& root, Bindings& out) {
    using VantorGame::EventBroadcastSystem::Listeners::GameEventListener;
    for (const auto* listener : root.GetComponentsInChildren<GameEventListener>(true)) {
        if (!listener->gameEvent) continue;
        std::set<std::string>& responses = out[listener->gameEvent.Get()];
        for (const auto& call : listener->eventResponse.calls)
            if (call.target && call.method) responses.insert(ShortName(*call.target) + "." + call.method->name);
    }
}

// What the game's events must reach, as the flow, the menu, the services and
// the tracks expect: each level event once, with the responses it must reach
// and what is lost without each binding.
using LevelEvents = Game::Scripts::LevelManagement::LevelEvents;
// The response must be spelled as CollectBindings writes it: the target's short type name, a dot
// and the method name. After a rename of either, the entry has to follow, or a good binding is
// reported as missing.
struct Answer {
    const char* response;
    const char* what;
};
// The event is a pointer to member, so one table entry serves any Level's events. The
// initializer_list does not own its answers; the tables keep them alive by being constants at
// namespace scope.
struct Required {
    engine::Ref<GameEvent> LevelEvents::*event;
    const char* eventName;
    std::initializer_list<Answer> answers;
};
constexpr Required kSceneBindings[] = {
    {&LevelEvents::onLevelLoad, "onLevelLoad",
     {{"InputManager.OnLevelLoad", "the first touch is not cleared for a new level"},
      {"MenuManager.OnLevelLoad", "no panel shows when a level loads"},
      {"UIController.OnLevelLoad", "the level caption is never written"},
      {"AnalyticsManager.OnLevelLoad", "the analytics hook misses the load"}}},
    {&LevelEvents::onLevelStart, "onLevelStart", {{"MenuManager.OnLevelStart", "the tutorial never hides"}}},
    {&LevelEvents::onLevelSuccess, "onLevelSuccess",
     {{"MenuManager.OnLevelSuccess", "the level-succeeded panel never shows"},
      {"FeedbackManager.OnLevelSuccess", "no success pulse"},
      {"AnalyticsManager.OnLevelSuccess", "the analytics hook misses the success"}}},
    {&LevelEvents::onLevelFail, "onLevelFail",
     {{"MenuManager.OnLevelFail", "the level-failed panel never shows"},
      {"FeedbackManager.OnLevelFail", "no failure pulse"},
      {"AnalyticsManager.OnLevelFail", "the analytics hook misses the failure"}}},
};
// Looked up in the template's own bindings; a listener in a scene does not count here.
constexpr Required kTemplateBindings[] = {
    {&LevelEvents::onLevelBeforeSuccess, "onLevelBeforeSuccess",
     {{"Level.OnLevelBeforeSuccess", "an announced success never completes"}}},
    {&LevelEvents::onLevelBeforeFail, "onLevelBeforeFail",
     {{"Level.OnLevelBeforeFail", "an announced failure never completes"}}},
};

// Uses find because the map is const, and an event with no listener gives false.
bool Reaches(const Bindings& bindings, const GameEvent* event, const std::string& response) {
    auto it = bindings.find(event);
    return it != bindings.end() && it->second.count(response);
}

// What the game scenes say the level templates must answer (their first-touch events).
struct SceneFacts {
    // Filled from the game scenes by CheckSceneBindings, which must run for all of them before
    // CheckTemplateBindings reads it.
    std::set<const GameEvent*> firstTouch;
    Bindings bindings;  // of every scene that plays levels, together
};

// The game scene (the one the splash loads) binds the level events of every
// catalogued template to the responses the flow, the menu and the services
// offer, and every event its own authored objects raise reaches something.
void CheckSceneBindings(FileCheck& check, const std::vector<std::unique_ptr<SceneObject>>& roots,
                        SceneFacts& facts) {
    using Game::Scripts::LevelManagement::Level;
    using Game::Settings::LevelSettings;
    // Kept per scene, so each game scene has to answer the levels by itself; facts.bindings joins
    // them all for the template checks.
    Bindings bindings;
    for (const auto& r : roots) {
        CollectBindings(*r, bindings);
        for (const auto* input : r->GetComponentsInChildren<VantorGame::Managers::InputManager>(true)) {
            if (!input->onFirstTouch) check.About(*input, "onFirstTouch", "the input manager has no onFirstTouch event: no level can start");
            else facts.firstTouch.insert(input->onFirstTouch.Get());
        }
    }
    for (const auto& [event, responses] : bindings) facts.bindings[event].insert(responses.begin(), responses.end());

    auto settings = engine::Assets::Current().Load<LevelSettings>("LevelSettings");
    if (settings) {
        // Remembers each missing pair of event and response, so templates that share an event
        // bring one problem between them, named after the first such level.
        std::set<std::pair<const GameEvent*, std::string>> reported;
        for (const auto& t : (*settings)->allLevelTemplates) {
            const Level* level = t ? t->Root().GetComponent<Level>() : nullptr;
            if (!level) continue;
            for (const Required& r : kSceneBindings) {
                // Applies the table's pointer to member to this level. An event the level leaves
                // unset needs no answer.
                const GameEvent* event = (level->levelEvents.*r.event).Get();
                if (!event) continue;
                for (const Answer& a : r.answers) {
                    // The order matters: insert runs only for a response that is missing, and its
                    // second is false when the pair was already reported, which skips the repeat.
                    if (Reaches(bindings, event, a.response) || !reported.insert({event, a.response}).second)
                        continue;
                    check.At("/scene", fmt::format("nothing in the scene answers {} of the level '{}' with {}: {}",
                                                   r.eventName, level->Owner().Name(), a.response, a.what));
                }
            }
        }
    }
    // Events raised by the scene's own authored objects must reach a response
    // (the tracks' events are answered by the level's character, checked there).
    for (const auto& r : roots) {
        for (const auto* hold : r->GetComponentsInChildren<Game::Scripts::UI::Editors::EditorButton>(true)) {
            if (!hold->onPressedOverSeconds) check.About(*hold, "onPressedOverSeconds", "the hold button raises no event");
            else if (!bindings.count(hold->onPressedOverSeconds.Get()))
                check.About(*hold, "onPressedOverSeconds", "nothing in the scene answers the hold button's event");
        }
    }
}

// A level template completes its own two-step endings and starts at the
// scene's first touch; its character answers every upgrade track's event.
void CheckTemplateBindings(FileCheck& check, const SceneObject& root, const SceneFacts& facts,
                           const std::vector<const GameEvent*>& trackEvents) {
    // The lack of a Level has been reported by CheckLevel, which CheckContent runs just before
    // this.
    const auto* level = root.GetComponent<Game::Scripts::LevelManagement::Level>();
    if (!level) return;
    Bindings bindings;
    CollectBindings(root, bindings);
    for (const Required& r : kTemplateBindings) {
        const GameEvent* event = (level->levelEvents.*r.event).Get();
        if (!event) continue;
        for (const Answer& a : r.answers) {
            if (!Reaches(bindings, event, a.response))
                check.About(*level, "levelEvents",
                            fmt::format("nothing answers {} with {}: {}", r.eventName, a.response, a.what));
        }
    }
    // With no first-touch event known there is nothing to test against, so the level passes
    // instead of being reported for a problem of the scene. With several known, an answer to one
    // of them is enough.
    bool starts = facts.firstTouch.empty();
    for (const GameEvent* touch : facts.firstTouch) starts = starts || Reaches(bindings, touch, "Level.OnFirstTouch");
    if (!starts) check.About(*level, "", "nothing answers the input manager's onFirstTouch with Level.OnFirstTouch: the level never starts");
    for (const GameEvent* event : trackEvents) {
        if (bindings.count(event) || facts.bindings.count(event)) continue;
        check.About(root, fmt::format("nothing in the level or the game scene answers the track event '{}': its steps change nothing",
                                      event->Path()));
    }
}

// The ring's widening sets the scale of each holder's first child and a
// blade-size step sets the scale of the Bullet: on the same object the step
// would undo the widening's correction, and the blades would grow 1.2 times
// more than the step says at every widening.
void CheckRings(FileCheck& check, const SceneObject& root) {
    for (const auto* ring : root.GetComponentsInChildren<MineIdle::SawSkills>(true)) {
        const SceneObject* holder = ring->mainTemplate.Get();
        if (!holder) continue;
        if (holder->GetTransform().ChildCount() == 0) {
            check.About(*ring, "mainTemplate", "the blade holder has no child: the ring has no blade to widen");
            continue;
        }
        const SceneObject& blade = holder->GetTransform().Child(0).Owner();
        const auto* bullet = blade.GetComponent<MineIdle::Bullet>();
        // One-shot bullets are exempt. A Bullet further down the blade is what the rule asks for,
        // so only the holder's first child itself is looked at.
        if (bullet && !bullet->isOneShot)
            check.About(*bullet, "",
                        "the blade's Bullet is on the holder's first child, whose scale the ring's widening sets: "
                        "a blade-size step would undo it; put the Bullet on a child of the blade");
    }
}

// Every data file's path (without ".json"), project.json left out.
std::vector<std::string> DataFiles(const std::filesystem::path& dataDir) {
    std::vector<std::string> out;
    // With an error code the walk does not throw when the folder cannot be opened or an increment
    // fails: it ends, and the paths found so far are returned. An absent folder gives an empty
    // list, and CheckContent then reports the areas as missing.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dataDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // Lexically: a linked file keeps its place in the data folder.
        std::string rel = it->path().lexically_relative(dataDir).replace_extension().generic_string();
        // Paths have forward slashes on every platform and no extension, such as "Levels/3", the
        // form CheckContent builds for its areas. Only the project file at the top is left out;
        // "Levels/project" would stay.
        if (rel != "project") out.push_back(std::move(rel));
    }
    // The order of a directory walk is unspecified; sorting fixes the order of the problems and is
    // required by the binary_search in CheckContent.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Leaves out empty parts: file "a.json", pointer "/scene/0" and object "Root" give "a.json:
// /scene/0 (object 'Root'): " and the message; with neither pointer nor object it is "a.json: "
// and the message.
std::string Describe(const ContentProblem& p) {
    std::string where = p.file;
    if (!p.pointer.empty()) where += ": " + p.pointer;
    if (!p.object.empty()) where += fmt::format(" (object '{}')", p.object);
    return fmt::format("{}: {}", where, p.message);
}

// Loads through the current Assets and instantiates in the given engine's world, so both must be
// set up before the call. The problems hold text, not object pointers, and so outlive the copies
// they describe.
std::vector<ContentProblem> CheckContent(engine::Engine& engine) {
    std::vector<ContentProblem> out;
    engine::Assets& assets = engine::Assets::Current();
    engine::World& world = engine.GetWorld();
    const std::filesystem::path& dataDir = assets.DataDir();

    {
        FileCheck project(out, dataDir, "project");
        for (const char* tag : kTags)
            if (!world.Names().HasTag(tag)) project.At("/tags", fmt::format("the tag \"{}\" is missing", tag));
        for (const char* layer : kLayers)
            if (world.Names().LayerIndex(layer) < 0)
                project.At("/layers", fmt::format("the layer \"{}\" is missing", layer));
    }

    std::vector<std::string> paths = DataFiles(dataDir);
    std::set<std::string> areas;
    // With a kAreaCount of 3 these would be "Levels/0" to "Levels/2". The set is asked again in
    // the template pass to tell areas from other templates.
    for (int k = 0; k < MineIdle::GroundController::kAreaCount; ++k) areas.insert(fmt::format("Levels/{}", k));
    for (const std::string& area : areas) {
        if (!std::binary_search(paths.begin(), paths.end(), area))
            out.push_back({(dataDir / (area + ".json")).string(), {}, {}, "the ground area is missing"});
    }

    // Scenes first: the blade-power steps, the first-touch events and the
    // tracks' events are found there.
    std::optional<size_t> powerSteps;
    SceneFacts facts;
    std::vector<const GameEvent*> trackEvents;
    // Plain pointers to loaded assets, which they do not own: those assets must stay loaded until
    // the template pass has ended.
    std::vector<std::pair<std::string, const engine::SceneData*>> scenes;
    std::vector<std::pair<std::string, const engine::Template*>> templates;
    for (const std::string& path : paths) {
        // Asked for as the base Asset, so that files of different kinds load through one call, and
        // the casts below sort out scenes and templates. Other kinds get no check of their own
        // here beyond loading.
        auto loaded = assets.Load(path, engine::reflect::TypeOf<engine::Asset>());
        if (!loaded) continue;  // the loader has said why
        if (const auto* scene = dynamic_cast<const engine::SceneData*>(*loaded)) {
            FileCheck check(out, dataDir, path);
            check.MapScene(scene->roots);
            for (const auto& root : scene->roots) {
                CheckTracks(check, *root, powerSteps);
                CheckProps(check, *root);
                CheckCurrencies(check, *root);
                for (const auto* item : root->GetComponentsInChildren<Game::Scripts::Play::Idle::UIIncremental>(true)) {
                    // Each event is kept once, in the order found, so that a template lacking its
                    // answer is reported once for it.
                    const GameEvent* event = item->standartIncremental.relatedGameEvent.Get();
                    if (event && std::find(trackEvents.begin(), trackEvents.end(), event) == trackEvents.end())
                        trackEvents.push_back(event);
                }
            }
            CheckPool(check, scene->roots);
            scenes.emplace_back(path, scene);
        } else if (const auto* t = dynamic_cast<const engine::Template*>(*loaded)) {
            templates.emplace_back(path, t);
        }
    }

    // The game scenes: those a splash loads, by their build index.
    std::set<std::string> gameScenes;
    // Needs all scenes loaded, hence a loop of its own: a splash may stand in a later file than
    // the game scene it loads. The index is checked against SceneCount before it is turned into a
    // name; one out of range adds no game scene.
    for (const auto& [path, scene] : scenes) {
        for (const auto& root : scene->roots)
            for (const auto* splash : root->GetComponentsInChildren<Game::Scripts::UI::Splash>(true))
                if (splash->sceneToLoad >= 0 && splash->sceneToLoad < assets.SceneCount())
                    gameScenes.insert(assets.SceneName(splash->sceneToLoad));
    }
    for (const auto& [path, scene] : scenes) {
        // Scene names are compared with the last part of the path: "Scenes/Main" matches the name
        // "Main".
        if (!gameScenes.count(std::filesystem::path(path).filename().string())) continue;
        FileCheck check(out, dataDir, path);
        check.MapScene(scene->roots);
        CheckSceneBindings(check, scene->roots, facts);
    }

    // Lives across the whole loop, so that areas in different files are compared with each other.
    AreaChain chain;
    for (const auto& [path, t] : templates) {
        FileCheck check(out, dataDir, path);
        // A copy in the scratch world: what the game would make of it.
        SceneObject& copy = world.Instantiate(t->Root());
        check.MapTemplate(copy);
        if (areas.count(path)) CheckArea(check, copy, chain);
        if (path.starts_with("LevelTemplates/")) {
            CheckLevel(check, copy);
            CheckTemplateBindings(check, copy, facts, trackEvents);
            CheckCameras(check, copy);
        }
        CheckSaws(check, copy, powerSteps.value_or(0));
        CheckRings(check, copy);
        CheckProps(check, copy);
        // Comes after the last check, because `check` holds addresses of the copy's objects.
        // Removing it here keeps the copy out of the world while the next template is checked.
        world.DestroyImmediate(copy);
    }
    return out;
}

}  // namespace sinkhole
