/*
 * Numbers objects from 1 and gives each a pooled anchor, nulled on destruction so remaining
 * holders find no dangling pointer.
 */
#include "engine/base/base.h"

#include <atomic>

#include "engine/base/pool.h"

namespace engine {

namespace {
std::atomic<ObjectId> g_nextId{1};
}

Object::Object() : id_(g_nextId++), anchor_(std::allocate_shared<detail::Anchor>(pool::Allocator<detail::Anchor>())) {
    anchor_->target = this;
}

Object::~Object() {
    anchor_->target = nullptr;
}

}  // namespace engine
