/*
 * Numbers objects from 1 and marks their shared life records dead on destruction.
 */
#include "engine/core/object.h"

namespace engine {
namespace {
std::uint64_t g_nextId = 1;
}

Object::Object() : life_(std::make_shared<Life>()), id_(g_nextId++) {}
Object::~Object() { life_->alive = false; }

}  // namespace engine
