// The panels the screen is made of. Each panel reports its buttons to one
// listener through a small interface of its own (panels/listeners.h);
// MenuManager implements them all and decides which panels show when.
#pragma once

#include <vector>

#include "engine/scene/scene.h"
#include "ui/panels/listeners.h"

namespace Game::Scripts::UI {

// The base of every panel: shows and hides its scene object.
class Panel : public engine::Component {
public:
    // The Panel on the parent scene object, and those on the direct children in
    // child order: links for panel code, found at the first frame.
    engine::Ref<Panel> parent;
    std::vector<engine::Ref<Panel>> children;

    virtual void Display();
    virtual void Hide();

protected:
    void OnFirstFrame() override;
};

// The one listener a panel reports to. It reads as none once the listener (a
// component) has been destroyed.
template <class L>
class PanelListener {
public:
    PanelListener& operator=(L* listener) {
        listener_ = listener;
        anchor_ = dynamic_cast<engine::Object*>(listener);
        return *this;
    }
    L* Get() const { return anchor_ ? listener_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    L* operator->() const {
        ENGINE_ASSERT(Get(), "a panel reported to a listener that is not there");
        return Get();
    }

private:
    L* listener_ = nullptr;
    engine::Ref<engine::Object> anchor_;
};

// A panel with its listener. The menu flow sets the listener of a panel it
// knows only as a Panel (the developer panel, built with the developer tools)
// through this type.
template <class L>
class ListenedPanel : public Panel {
public:
    PanelListener<L> listener;
};

}  // namespace Game::Scripts::UI
