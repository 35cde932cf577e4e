#include "engine/base/base.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<ObjectId> g_nextId{1};
}

Object::Object() : id_(g_nextId++), anchor_(std::make_shared<detail::Anchor>()) {
    anchor_->target = this;
}

Object::~Object() {
    anchor_->target = nullptr;
}

}  // namespace engine
