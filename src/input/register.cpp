#include "src/input/register.h"

#include "src/input/touch_event.h"
#include "src/input/touch_handler.h"
#include "src/input/touch_handler_extended.h"
#include "src/input/touch_handler_interface.h"

void registerInputTypes() {
    TouchHandler::registerType();
    TouchHandlerExtended::registerType();
    TouchHandlerInterface::registerType();
    TouchEvent::registerType();
}
