#pragma once
// Small scene tools: SetSortingLayer puts a renderer into a named sorting layer with an
// order; TakeOutGameObject::Right places a sprite object just beyond the right edge of the
// view; TouchFollower keeps its object under the latest touch (what the eyes of a character
// look at).

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"

class SetSortingLayer : public engine::Behaviour {
public:
    /// Registered as "SetSortingLayer" with "MyRenderer", "MySortingLayer",
    /// "MySortingOrderInLayer" and the method "SetLayer".
    static void registerType();

    engine::Handle<engine::Renderer> MyRenderer; ///< none: the renderer on this object
    std::string MySortingLayer;
    int MySortingOrderInLayer = 0;

    void SetLayer();
    void start() override;
};

class TakeOutGameObject : public engine::Behaviour {
public:
    /// Registered as "TakeOutGameObject" with the method "Right" (an object argument), so
    /// that scene events can call it.
    static void registerType();

    /// Moves `obj` so that it sits one renderer width beyond the right edge of the main
    /// camera's view; y and z are kept. Objects without a renderer, or with no main camera,
    /// are left where they are (logged).
    static void Right(engine::GameObject* obj);

private:
    void right(engine::Handle<engine::GameObject> obj) { Right(obj.get()); }
};

/// Follows the latest touch: every frame with a finger down (or the mouse button held), the
/// object moves to the world point under the finger that came down last (the contact road's
/// contacts, so never beyond the screen and never while the input is held); when every
/// finger has lifted it stays at the last place. Its z is kept.
class TouchFollower : public engine::Behaviour {
public:
    /// Registered as "TouchFollower" (no fields).
    static void registerType();
    void update() override;
};
