/*
 * Calls the registerType of the input components one after another, which puts their names, fields
 * and methods in the type registry.
 */
#include "src/input/register.h"

#include "src/input/drag_game_object.h"
#include "src/input/touch_event.h"
#include "src/input/touch_game_object.h"
#include "src/input/touch_handler.h"
#include "src/input/touch_handler_extended.h"
#include "src/input/touch_handler_interface.h"
#include "src/input/touch_widgets.h"

void registerInputTypes() {
    TouchHandler::registerType();
    TouchHandlerExtended::registerType();
    // TouchGameObject and DragGameObject name this type as their parent, and it is registered
    // ahead of both.
    TouchHandlerInterface::registerType();
    TouchEvent::registerType();
    TouchGameObject::registerType();
    TapGameObject::registerType();
    TouchGameObjectComplete::registerType();
    DragGameObject::registerType();
    DragThrow::registerType();
    TouchButtonExtend::registerType();
    TGOScaleAnimation::registerType();
    ButtonWorld::registerType();
}
