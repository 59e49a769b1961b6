#pragma once
// The process-wide touch dispatcher for touch targets: it dispatches every finger (and the
// mouse on desktop development runs) and survives scene loads. The first one created
// becomes `instance`; any later one destroys its own scene object on creation.

#include "engine/core/object.h"
#include "src/input/touch_dispatcher.h"

class TouchHandlerInterface;

class TouchHandlerExtended : public TouchDispatcher {
public:
    /// Registered as "TouchHandlerExtended": field "active", method "SetActive".
    static void registerType();

    /// Dispatching on or off (editor-set).
    bool active = true;

    /// The one process-wide dispatcher (empty before the first is created).
    static inline engine::Handle<TouchHandlerExtended> instance;
    /// Creates "[TouchHandler]" with the dispatcher unless `instance` exists.
    static void Init();

    /// Subscribes the target's five handlers (its own overrides) to the five lists: began,
    /// stationary, moved, ended, pressed. Registering twice calls each handler twice.
    void setTouchHandlerInterface(TouchHandlerInterface* target);
    /// Unsubscribes one set of the target's handlers; an unregistered target changes nothing.
    void removeTouchHandlerInterface(TouchHandlerInterface* target);

    void SetActive(bool on = true) { active = on; }

    void awake() override;
    void update() override;

protected:
    bool takesFinger(int) const override { return true; }

private:
    /// Becomes the instance (surviving scene loads) if there is none yet.
    bool claimInstance();
};
