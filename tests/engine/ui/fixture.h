// A world with a Ui over a 720 x 1280 screen (a 1080 x 1920 canvas at scale 2/3),
// helpers to build widgets, and a scratch data folder for data-driven cases.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>

#include "engine/assets/assets.h"
#include "engine/ui/ui.h"
#include "support/scratch.h"

namespace ui_test {

using namespace engine;

// Canvas units (of the 1080 x 1920 canvas, bottom-left origin) to screen pixels.
inline Vector2 Screen(Vector2 canvas) {
    return canvas * (2.0f / 3.0f);
}

class UiTest : public testing::Test {
public:
    UiTest() {
        sinkhole::test::LinkShippedFonts(dir_.Path());
        assets = std::make_unique<Assets>(dir_.Path());
        ui.SetScreenSize(Vector2(720, 1280));
    }
    ~UiTest() override { assets.reset(); }

    void Write(const std::string& path, const std::string& text) {
        sinkhole::test::WriteDataFile(dir_.Path(), path, text);
    }
    // Loads a scene file into the world; empty when it does not load.
    std::vector<SceneObject*> LoadScene(const std::string& path, std::string* error = nullptr) {
        auto data = assets->TryLoad<SceneData>(path);
        if (error) *error = data.Error();
        if (!data) return {};
        return world.InstantiateAll((*data)->roots);
    }

    SceneObject& MakeCanvas(const std::string& name = "Canvas") {
        SceneObject& o = world.CreateObject(name);
        o.AddComponent<Canvas>();
        return o;
    }
    // A child with a RectTransform: anchored at the parent's centre unless told.
    SceneObject& Widget(SceneObject& parent, const std::string& name, Vector2 size, Vector2 position = {0, 0},
                        Vector2 anchorMin = {0.5f, 0.5f}, Vector2 anchorMax = {0.5f, 0.5f},
                        Vector2 pivot = {0.5f, 0.5f}) {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetParent(&parent.GetTransform(), false);
        auto* rt = o.AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        return o;
    }
    Image& AddImage(SceneObject& o, Colour colour = {1, 1, 1, 1}) {
        auto* image = o.AddComponent<Image>();
        image->colour = colour;
        return *image;
    }
    // A button with an image; `clicks` counts its onClick.
    Button& MakeButton(SceneObject& parent, const std::string& name, Vector2 size, Vector2 position,
                       int* clicks) {
        SceneObject& o = Widget(parent, name, size, position);
        AddImage(o);
        auto* button = o.AddComponent<Button>();
        if (clicks) button->onClick.AddListener([clicks] { ++*clicks; });
        return *button;
    }
    EventSystem& MakeEventSystem(const std::string& name = "EventSystem") {
        return *world.CreateObject(name).AddComponent<EventSystem>();
    }

    // One frame of pointer `id`: laid out and routed like the engine does.
    void Pointer(PointerPhase phase, Vector2 screen, int id = 0) {
        ui.InjectPointer({id, screen, phase});
        ui.Route();
    }
    void Tap(Vector2 screen, int id = 0) {
        Pointer(PointerPhase::Began, screen, id);
        Pointer(PointerPhase::Ended, screen, id);
    }

    World world;
    Ui ui{world};
    std::unique_ptr<Assets> assets;

private:
    sinkhole::test::ScratchDir dir_{"ui"};
};

// Records every pointer event it gets, and how often its published methods ran.
class Probe : public Component,
              public PointerDownHandler,
              public PointerUpHandler,
              public PointerClickHandler {
public:
    void OnPointerDown(const PointerEvent& e) override { log.push_back("down " + Owner().Name()), last = e; }
    void OnPointerUp(const PointerEvent& e) override { log.push_back("up " + Owner().Name()), last = e; }
    void OnPointerClick(const PointerEvent& e) override {
        log.push_back("click " + Owner().Name()), last = e;
    }
    void Poke() { ++pokes; }
    void Count(int n) { counted.push_back(n); }
    void Say(const std::string& s) { said.push_back(s); }
    void Amount(float f) { amounts.push_back(f); }

    std::vector<std::string> log;
    PointerEvent last;
    int pokes = 0;
    std::vector<int> counted;
    std::vector<std::string> said;
    std::vector<float> amounts;
};

}  // namespace ui_test
