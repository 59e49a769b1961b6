/*
 * Ties each object's liveness token to its construction and destruction.
 */
#include "engine/core/object.h"

namespace engine {

Object::Object() : life_(std::make_shared<detail::Life>()) { life_->object = this; }

Object::~Object() { life_->object = nullptr; }

} // namespace engine
