// A component that records every hook call into a shared journal, so tests can
// state the frame order as a fact.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/scene.h"

namespace sinkhole::test {

class Journal {
public:
    void Add(std::string entry) { entries_.push_back(std::move(entry)); }
    const std::vector<std::string>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    // Entries that start with `prefix`, in order.
    std::vector<std::string> With(const std::string& prefix) const;

private:
    std::vector<std::string> entries_;
};

// Writes "<label>.<Hook>" for each hook. Registered as "Tests::Probe", with the
// stored field "label".
class Probe : public engine::Component {
public:
    std::string label = "probe";
    Journal* journal = nullptr;
    static Journal* defaultJournal;

protected:
    void OnCreate() override { Log("OnCreate"); }
    void OnEnable() override { Log("OnEnable"); }
    void OnFirstFrame() override { Log("OnFirstFrame"); }
    void OnPhysicsStep() override { Log("OnPhysicsStep"); }
    void OnFrame() override { Log("OnFrame"); }
    void OnLateFrame() override { Log("OnLateFrame"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

    void Log(const char* hook) {
        Journal* j = journal ? journal : defaultJournal;
        if (j) j->Add(label + "." + hook);
    }
};

}  // namespace sinkhole::test
