/*
 * Keeps a pressed state for one finger on the object's collider and reports its changes. Began and
 * pressed calls query the point under the finger and may lead to press(); sliding off or lifting
 * leads to release(). isOutGameObject and actualTouchFingerId hold the state, and the finger-id
 * registry keeps a finger that already holds a target from pressing another.
 */
#include "src/input/touch_game_object.h"

#include "engine/core/type_registry.h"
#include "engine/physics/collider2d.h"
#include "src/input/touch_hit.h"

bool touch::isOnObject(const engine::RaycastHit2D& hit, const engine::GameObject& object) {
    const engine::Collider2D* c = hit.collider.get();
    // Compares addresses, so a collider on a child or on another object of the same name does not
    // match.
    return c && &c->gameObject() == &object;
}

void TouchGameObject::registerType() {
    engine::registerType<TouchGameObject>("TouchGameObject")
        .inherit<TouchHandlerInterface>()
        .field("touchFromOut", &TouchGameObject::touchFromOut)
        .field("onTouched", &TouchGameObject::onTouched)
        .field("offTouched", &TouchGameObject::offTouched)
        .field("forceThroughUI", &TouchGameObject::forceThroughUI)
        .method("setThroughUI", &TouchGameObject::setThroughUI);
}

void TouchGameObject::press(int fingerId, glm::vec2 position) {
    isOutGameObject = false;
    addFingerId(fingerId);
    onTouched.invoke();
    if (touchBeganCallback) touchBeganCallback(fingerId, position);
    // Set last, so pressingFinger() does not yet name this finger while onTouched and the began
    // callback run.
    actualTouchFingerId = fingerId;
}

void TouchGameObject::release(int fingerId, glm::vec2 position) {
    isOutGameObject = true;
    offTouched.invoke();
    if (touchEndedCallback) touchEndedCallback(fingerId, position);
    // The finger leaves the registry after both notifications, so while they run it still counts
    // as taken.
    removeFingerId(actualTouchFingerId);
    actualTouchFingerId = -1;
}

void TouchGameObject::onTouchBegan(int fingerId, glm::vec2 position) {
    touchOn = touch::pointQuery(position);
    if (!touch::isOnObject(touchOn, gameObject())) return;
    if (!gameObject().activeInHierarchy() || hasFingerId(fingerId) || !isOutGameObject) return;
    if (!forceThroughUI && isPointerOverUIObject()) return;
    press(fingerId, position);
}

void TouchGameObject::onTouchPressed(int fingerId, glm::vec2 position) {
    touchOn = touch::pointQuery(position);
    if (touch::isOnObject(touchOn, gameObject())) {
        // Slide-on press: finger 3 lands elsewhere, then moves onto the object, and its next
        // pressed event presses it. When the object is already pressed, isOutGameObject is false
        // and further pressed events change nothing.
        if (isOutGameObject && !hasFingerId(fingerId) && touchFromOut && (forceThroughUI || !isPointerOverUIObject()))
            press(fingerId, position);
        return;
    }
    if (fingerId == actualTouchFingerId && !isOutGameObject) release(fingerId, position);
}

void TouchGameObject::onTouchEnded(int fingerId, glm::vec2 position) {
    // No point query is needed, as lifting releases wherever the finger is. If finger 3 holds the
    // object, lifting finger 5 is ignored.
    if (fingerId == actualTouchFingerId && !isOutGameObject) release(fingerId, position);
}

void TapGameObject::registerType() { engine::registerType<TapGameObject>("TapGameObject"); }
void TouchGameObjectComplete::registerType() {
    engine::registerType<TouchGameObjectComplete>("TouchGameObjectComplete");
}
