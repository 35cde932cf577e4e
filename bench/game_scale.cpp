// One headless frame of the engine at the size the game will have, through
// Engine::Step: three areas of 500 static trigger blocks in stacks of five (each
// with a renderer and a component that listens for trigger reports), a 10,201-
// vertex ground whose opening moves every frame, a moving trigger on a kinematic
// body sweeping the blocks, 50 falling bodies, 30 camera-facing texts and 150 UI
// objects: about 1,700 objects and 4,900 components.
//
// `ground_write` says how the ground is written each frame: 0 the rim vertices by
// index, 1 the whole vertex array (the rim moved, everything else as it was).
// Headless, so the Render stage costs what a frame costs without a GPU: particles,
// camera-facing texts, audio.
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/physics/ground_mesh.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "support/test_engine.h"

namespace {

using engine::Vector3;

// A block's game logic: it only hears contact reports.
class Block : public engine::Component {
public:
    static inline std::int64_t hits = 0;

protected:
    void OnTriggerEnter(engine::Collider&) override { ++hits; }
};

// The opening in the ground: its rim follows a slow circle every frame, written to
// the collider and to the render mesh (normals only around what moved).
class Hole : public engine::Component {
public:
    sinkhole::test::GroundMesh ground = sinkhole::test::Grid(20, 100, 60);
    engine::MeshCollider* collider = nullptr;
    engine::Mesh* mesh = nullptr;
    bool whole = false;

protected:
    void OnFrame() override {
        angle_ += 0.02f;
        const Vector3 centre(0.5f * std::cos(angle_), 0, 0.5f * std::sin(angle_));
        const std::vector<Vector3> rim = sinkhole::test::RimAt(ground, centre);
        if (whole) {
            for (size_t i = 0; i < rim.size(); ++i) ground.vertices[ground.rim[i]] = rim[i];
            collider->SetVertexRange(0, ground.vertices);
            auto vertices = mesh->EditVertices(0, mesh->VertexCount());
            for (size_t i = 0; i < vertices.size(); ++i) vertices[i].position = ground.vertices[i];
        } else {
            collider->SetVertices(ground.rim, rim);
            for (size_t i = 0; i < rim.size(); ++i) mesh->EditVertices(ground.rim[i], 1)[0].position = rim[i];
        }
        mesh->RecalculateNormals(ground.rim);
    }

private:
    float angle_ = 0;
};

// Sweeps a trigger across the first area on a kinematic body.
class Sweeper : public engine::Component {
protected:
    void OnFrame() override {
        t_ += 1.0f / 60;
        GetTransform().SetPosition({-25 + 10 * std::sin(t_), 1, 10 * std::cos(t_ * 0.7f)});
    }

private:
    float t_ = 0;
};

// Drops the falling bodies again from above once they have fallen through.
class Dropper : public engine::Component {
public:
    std::vector<engine::SceneObject*> bodies;

protected:
    void OnFrame() override {
        for (engine::SceneObject* b : bodies) {
            engine::Transform& t = b->GetTransform();
            if (t.Position().y < -5) t.SetPosition({across_(random_), 8, across_(random_)});
        }
    }

private:
    std::mt19937 random_{1};
    std::uniform_real_distribution<float> across_{-3, 3};
};

struct GameScene {
    sinkhole::test::TestEngine env{"bench-game-scale"};
    engine::Engine& engine = env.Start();
    int objects = 0;
    int components = 0;

    engine::SceneObject& Make(const char* name, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = engine.GetWorld().CreateObject(name);
        if (parent) o.GetTransform().SetParent(&parent->GetTransform(), false);
        ++objects;
        return o;
    }
    template <class T>
    T* Add(engine::SceneObject& o) {
        ++components;
        return o.AddComponent<T>();
    }

    explicit GameScene(bool wholeGround) {
        engine::SceneObject& camera = Make("Camera");
        camera.SetTag("MainCamera");
        camera.GetTransform().SetPosition({0, 15, -13});
        camera.GetTransform().SetEulerAngles({48, 0, 0});
        Add<engine::Camera>(camera);
        Add<engine::DirectionalLight>(Make("Sun"));

        engine::SceneObject& groundObject = Make("Ground");
        auto* hole = Add<Hole>(groundObject);
        hole->whole = wholeGround;
        hole->collider = Add<engine::MeshCollider>(groundObject);
        hole->collider->SetMesh(hole->ground.vertices, hole->ground.triangles);
        hole->mesh = &Add<engine::MeshRenderer>(groundObject)->SetOwnMesh(engine::Mesh::Grid({40, 40}, 100, 100));

        // Three areas of 100 stacks of five blocks.
        for (int area = 0; area < 3; ++area) {
            for (int i = 0; i < 500; ++i) {
                engine::SceneObject& block = Make("Block");
                const int stack = i / 5, level = i % 5;
                block.GetTransform().SetPosition({-30.0f + 20.0f * static_cast<float>(area) +
                                                      1.2f * static_cast<float>(stack % 10),
                                                  0.5f + static_cast<float>(level),
                                                  -6.0f + 1.2f * static_cast<float>(stack / 10)});
                Add<engine::MeshRenderer>(block);
                auto* box = Add<engine::BoxCollider>(block);
                box->SetSize(Vector3(0.6f));
                box->SetTrigger(true);
                Add<Block>(block);
            }
        }

        engine::SceneObject& sweeper = Make("Sweeper");
        Add<engine::Rigidbody>(sweeper)->SetKinematic(true);
        auto* blade = Add<engine::BoxCollider>(sweeper);
        blade->SetSize({0.2f, 2, 3});
        blade->SetTrigger(true);
        Add<Sweeper>(sweeper);

        auto* dropper = Add<Dropper>(Make("Dropper"));
        for (int i = 0; i < 50; ++i) {
            engine::SceneObject& body = Make("Falling");
            body.GetTransform().SetPosition(
                {-3.0f + 0.13f * static_cast<float>(i), 2 + 0.5f * static_cast<float>(i % 10), 0});
            Add<engine::BoxCollider>(body)->SetSize(Vector3(0.4f));
            Add<engine::Rigidbody>(body);
            Add<engine::MeshRenderer>(body);
            dropper->bodies.push_back(&body);
        }

        for (int i = 0; i < 30; ++i) {
            engine::SceneObject& label = Make("Label");
            label.GetTransform().SetPosition({-15.0f + static_cast<float>(i), 3, 2});
            auto* text = Add<engine::WorldText>(label);
            text->text = "+15";
            text->faceCamera = true;
        }

        // A screen of widgets: 37 cards of a rounded image with a button and three
        // more images, and the canvas.
        Add<engine::EventSystem>(Make("EventSystem"));
        engine::SceneObject& canvas = Make("Canvas");
        Add<engine::Canvas>(canvas);
        for (int i = 0; i < 37; ++i) {
            engine::SceneObject& card = Make("Card", &canvas);
            auto* rt = Add<engine::RectTransform>(card);
            rt->sizeDelta = {160, 90};
            rt->anchoredPosition = {-270.0f + 180.0f * static_cast<float>(i % 4),
                                    500.0f - 100.0f * static_cast<float>(i / 4)};
            Add<engine::Image>(card);
            Add<engine::Button>(card);
            for (int k = 0; k < 3; ++k) {
                engine::SceneObject& part = Make("Part", &card);
                Add<engine::RectTransform>(part)->sizeDelta = {40, 40};
                Add<engine::Image>(part);
            }
        }
        engine.Step(1.0f / 60);
    }
};

void GameFrame(benchmark::State& state) {
    GameScene scene(state.range(0) != 0);
    Block::hits = 0;
    for (auto _ : state) scene.engine.Step(1.0f / 60);
    state.counters["objects"] = scene.objects;
    state.counters["components"] = scene.components;
    state.counters["hits/frame"] =
        benchmark::Counter(static_cast<double>(Block::hits) / static_cast<double>(state.iterations()));
    Block::hits = 0;
}
BENCHMARK(GameFrame)->ArgName("ground_write")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
