#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {
namespace {

using detail::Affine2D;

// Corners closer than this are merged before the shape reaches Box2D. It is wider than
// Box2D's own welding distance, so Box2D never drops a corner we keep; together with the
// area floor it keeps degenerate outlines (a pop-in at scale 0) out of the physics world.
constexpr float weldDistance = 0.005f;
// Compared with the area in the body's frame, after scaling, so a shape shrunk by its transform
// can fall below it and lose its fixture.
constexpr float minPolygonArea = 1e-6f;
constexpr float minCircleRadius = 1e-4f;
// Coordinates beyond this are a broken scene, not a toy; Box2D would lose all precision.
constexpr float maxCoordinate = 1e6f;

// Rejects NaN and infinity as well as values that are merely too large.
bool sane(float v) { return std::isfinite(v) && std::abs(v) <= maxCoordinate; }
bool sane(glm::vec2 v) { return sane(v.x) && sane(v.y); }
bool sane(const Affine2D& a) { return sane(a.x) && sane(a.y) && sane(a.t); }
// Negative, NaN and infinite drag all become 0.
float drag(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }

/// Told once per world, naming the first component it happened to.
void logOnce(std::string_view what, const Component& c) {
    if (c.gameObject().world().firstTime(what)) Log::error("{}: {}", c.name(), what);
}

b2Vec2 toB2(glm::vec2 v) { return {v.x, v.y}; }
glm::vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

// Dynamic leaves the switch and shares the final return with any value outside the enum.
b2BodyType toB2(RigidbodyType2D t) {
    switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}

Collider2D* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

// The range check comes first because shifting a 32-bit value by 32 or more is undefined. The
// unsigned cast keeps negative masks such as ~0 well defined. With the default mask, bit 2 is
// clear, so an object on layer 2 gives 0 and is skipped.
bool onLayers(const Collider2D& c, int layerMask) {
    int layer = c.gameObject().layer();
    if (layer < 0 || layer > 31) return false;
    return ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0;
}

/// Maps a piece into a body's frame; false when it has no area left.
bool mapPiece(ShapePiece& p, const Affine2D& pose) {
    if (p.kind == ShapePiece::Kind::Circle) {
        p.center = pose.apply(p.center);
        p.radius *= pose.axisScale();
        return sane(p.radius) && p.radius >= minCircleRadius && sane(p.center);
    }
    // Corners are compacted in place: kept never exceeds i, so a write cannot overwrite a corner
    // that is still to be read.
    int kept = 0;
    for (int i = 0; i < p.count; ++i) {
        glm::vec2 q = pose.apply(p.corners[static_cast<std::size_t>(i)]);
        if (!sane(q)) return false;
        bool close = false;
        // Compares with every kept corner, not just the previous one, so the last corner also
        // merges with the first when the outline closes on itself.
        for (int k = 0; k < kept && !close; ++k) {
            glm::vec2 d = q - p.corners[static_cast<std::size_t>(k)];
            close = glm::dot(d, d) < weldDistance * weldDistance;
        }
        if (!close) p.corners[static_cast<std::size_t>(kept++)] = q;
    }
    p.count = kept;
    if (kept < 3) return false;
    // Shoelace sum, which is twice the signed area: a unit square gives 2 and so an area of 1. The
    // absolute value below accepts either winding, since a mirrored transform reverses it.
    float area = 0;
    for (int i = 0; i < kept; ++i) {
        glm::vec2 a = p.corners[static_cast<std::size_t>(i)], b = p.corners[static_cast<std::size_t>((i + 1) % kept)];
        area += a.x * b.y - a.y * b.x;
    }
    return std::abs(area) * 0.5f > minPolygonArea;
}

void setShape(b2PolygonShape& shape, const ShapePiece& p) {
    b2Vec2 pts[ShapePiece::maxCorners];
    for (int i = 0; i < p.count; ++i) pts[i] = toB2(p.corners[static_cast<std::size_t>(i)]);
    shape.Set(pts, p.count);
}

void setShape(b2CircleShape& shape, const ShapePiece& p) {
    shape.m_p = toB2(p.center);
    shape.m_radius = p.radius;
}

} // namespace

PhysicsSystem::PhysicsSystem(glm::vec2 gravity) : world_(std::make_unique<b2World>(toB2(gravity))) {}

PhysicsSystem::~PhysicsSystem() {
    // Normally every component has left before the service goes; never leave them pointing
    // into a freed physics world.
    for (Collider2D* c : colliders_) {
        // The Box2D objects themselves are freed with world_, after this body has run, so the
        // components only have to forget their pointers.
        c->system_ = nullptr;
        c->body_ = nullptr;
        c->ownBody_ = nullptr;
        c->fixtures_.clear();
        c->attached_ = false;
    }
    for (Rigidbody2D* rb : bodies_) {
        rb->system_ = nullptr;
        rb->body_ = nullptr;
    }
}

PhysicsSystem* PhysicsSystem::of(const Component& component) {
    auto* s = component.gameObject().world().findService<PhysicsSystem>();
    if (!s) {
        if (component.gameObject().world().firstTime("physics: no service"))
            Log::info("physics: this world has no physics service; colliders and rigid bodies do nothing");
    }
    return s;
}

void PhysicsSystem::setFixedDeltaTime(float seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negatives;
    // fixedUpdate divides frame time by this value and would not finish its loop with 0.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        Log::error("physics: fixed step {} s refused; it stays {} s", seconds, fixedDeltaTime_);
        return;
    }
    fixedDeltaTime_ = seconds;
}

glm::vec2 PhysicsSystem::gravity() const { return fromB2(world_->GetGravity()); }
void PhysicsSystem::setGravity(glm::vec2 g) { world_->SetGravity(toB2(g)); }

// Frame ------------------------------------------------------------------------------------

void PhysicsSystem::fixedUpdate() {
    syncTransforms();
    accumulator_ += static_cast<double>(Time::deltaTime());
    const double stepLength = fixedDeltaTime_;
    int steps = 0;
    // The small tolerance lets a step run when rounding leaves the sum a hair short of a full
    // step. The accumulator can therefore end very slightly below zero, which the next frame makes
    // up.
    while (accumulator_ + 1e-9 >= stepLength) {
        if (steps == maxStepsPerFrame) {
            // Drops the whole steps still owed but keeps the part step, so the phase is preserved.
            // With 0.02 s steps, a 0.25 s frame runs 8 steps, has 0.09 s left and carries over
            // 0.01 s.
            accumulator_ = std::fmod(accumulator_, stepLength);
            break;
        }
        stepOnce();
        accumulator_ -= stepLength;
        ++steps;
    }
    // Transforms and Box2D agree after the write-back, so queries that follow need no further sync
    // until something marks the state stale again.
    stale_ = false;
}

void PhysicsSystem::step() {
    syncTransforms();
    stepOnce();
    stale_ = false;
}

void PhysicsSystem::stepOnce() {
    // A step moves only bodies that are awake and not static; with none, every answer stands.
    for (Rigidbody2D* rb : bodies_)
        if (rb->moveTarget_ || (rb->body_->GetType() != b2_staticBody && rb->body_->IsAwake())) {
            changed();
            break;
        }
    world_->Step(fixedDeltaTime_, 8, 3);
    for (Rigidbody2D* rb : bodies_) {
        if (rb->moveTarget_) {
            rb->body_->SetTransform(toB2(*rb->moveTarget_), rb->body_->GetAngle());
            rb->body_->SetAwake(true);
            rb->moveTarget_.reset();
        }
        writeBack(*rb);
    }
    ++stepCount_;
}

// Copies a simulated pose to the transform, touching only what changed. Static bodies are left out
// because their transforms drive them and never the reverse.
void PhysicsSystem::writeBack(Rigidbody2D& rb) {
    b2Body* body = rb.body_;
    if (body->GetType() == b2_staticBody) return;
    Transform& t = rb.transform();
    const Affine2D before = detail::worldPose(t);
    const glm::vec2 p = fromB2(body->GetPosition());
    const float turn = body->GetAngle() - before.angle();
    if (p != before.t) t.setPosition({p, t.position().z});
    // The remainder removes full turns, since Box2D angles keep growing while a transform's angle
    // does not: a body at 2π over a transform at 0 counts as unturned.
    if (std::abs(std::remainder(turn, 2.0f * glm::pi<float>())) > 1e-6f)
        t.setRotation(glm::angleAxis(turn, glm::vec3(0, 0, 1)) * t.rotation()); // keeps any tilt about x/y
    // Read back from the transform rather than taken from the body, so rounding in the conversion
    // is included. The next syncBody then sees no change and does not push the pose back or wake
    // the body.
    rb.syncedPose_ = detail::worldPose(t);
}

// Membership -------------------------------------------------------------------------------

void PhysicsSystem::add(Collider2D& c) {
    if (std::find(colliders_.begin(), colliders_.end(), &c) != colliders_.end()) return;
    changed();
    c.system_ = this;
    colliders_.push_back(&c);
    c.attached_ = false;
    syncCollider(c);
}

void PhysicsSystem::remove(Collider2D& c) {
    changed();
    detach(c);
    std::erase(colliders_, &c);
}

// Creates the body on demand, so a collider synced before its rigid body has joined still attaches
// to it. Returns nullptr for a body that is dead or inactive.
b2Body* PhysicsSystem::ensureBody(Rigidbody2D& rb) {
    if (!rb.body_ && rb.alive() && rb.gameObject().activeInHierarchy()) add(rb);
    return rb.body_;
}

void PhysicsSystem::add(Rigidbody2D& rb) {
    if (rb.body_) return;
    changed();
    const Affine2D pose = detail::worldPose(rb.transform());
    b2BodyDef def;
    def.type = toB2(rb.bodyType);
    if (sane(pose)) {
        def.position = toB2(pose.t);
        def.angle = pose.angle();
    } else {
        logOnce("Rigidbody2D on a transform with an unusable position; the body starts at the origin", rb);
    }
    if (sane(rb.pendingVelocity_)) def.linearVelocity = toB2(rb.pendingVelocity_);
    if (!rb.freezeRotation && sane(rb.pendingAngularVelocity_))
        def.angularVelocity = glm::radians(rb.pendingAngularVelocity_);
    def.gravityScale = std::isfinite(rb.gravityScale) ? rb.gravityScale : 1.0f;
    def.linearDamping = drag(rb.linearDrag);
    def.angularDamping = drag(rb.angularDrag);
    def.fixedRotation = rb.freezeRotation;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    rb.body_ = world_->CreateBody(&def);
    rb.system_ = this;
    rb.syncedPose_ = pose;
    rb.appliedType_ = rb.bodyType;
    rb.appliedGravityScale_ = rb.gravityScale;
    rb.appliedMass_ = rb.mass;
    rb.appliedLinearDrag_ = rb.linearDrag;
    rb.appliedAngularDrag_ = rb.angularDrag;
    rb.appliedFreezeRotation_ = rb.freezeRotation;
    applyMass(rb);
    bodies_.push_back(&rb);
    rigidbodiesChanged();
    stale_ = true; // colliders below it move onto it at the next sync
}

void PhysicsSystem::remove(Rigidbody2D& rb) {
    if (!rb.body_) return;
    changed();
    for (Collider2D* c : colliders_) {
        if (c->body_ != &rb) continue;
        c->fixtures_.clear(); // freed with the body
        c->body_ = nullptr;
        c->attached_ = false;
    }
    rb.pendingVelocity_ = fromB2(rb.body_->GetLinearVelocity());
    rb.pendingAngularVelocity_ = glm::degrees(rb.body_->GetAngularVelocity());
    world_->DestroyBody(rb.body_);
    rb.body_ = nullptr;
    std::erase(bodies_, &rb);
    rigidbodiesChanged();
    stale_ = true; // its colliders need a new carrier
}

// Sync -------------------------------------------------------------------------------------

void PhysicsSystem::syncTransforms() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) syncBody(*bodies_[i]);
    for (std::size_t i = 0; i < colliders_.size(); ++i) syncCollider(*colliders_[i]);
    stale_ = false;
}

// Applies only fields that differ from the applied copies, so an unchanged body costs a few
// comparisons. The raw value is stored and a cleaned one goes to Box2D, which keeps an invalid
// drag or scale from reaching the solver.
void PhysicsSystem::applyBodyFields(Rigidbody2D& rb) {
    b2Body* body = rb.body_;
    if (!body) return;
    bool massChanged = false;
    if (rb.bodyType != rb.appliedType_) {
        body->SetType(toB2(rb.bodyType));
        rb.appliedType_ = rb.bodyType;
        // Box2D recomputes mass on a type or fixed-rotation change and would see only massless
        // fixtures, so applyMass has to follow.
        massChanged = true;
    }
    if (rb.gravityScale != rb.appliedGravityScale_) {
        rb.appliedGravityScale_ = rb.gravityScale;
        body->SetGravityScale(std::isfinite(rb.gravityScale) ? rb.gravityScale : 1.0f);
    }
    if (rb.linearDrag != rb.appliedLinearDrag_) body->SetLinearDamping(drag(rb.appliedLinearDrag_ = rb.linearDrag));
    if (rb.angularDrag != rb.appliedAngularDrag_) body->SetAngularDamping(drag(rb.appliedAngularDrag_ = rb.angularDrag));
    if (rb.freezeRotation != rb.appliedFreezeRotation_) {
        body->SetFixedRotation(rb.appliedFreezeRotation_ = rb.freezeRotation);
        massChanged = true;
    }
    if (rb.mass != rb.appliedMass_) {
        rb.appliedMass_ = rb.mass;
        massChanged = true;
    }
    if (massChanged) applyMass(rb);
}

void PhysicsSystem::applyMass(Rigidbody2D& rb) {
    // Fixtures carry no density, so Box2D's own mass updates (when fixtures come and go, or
    // the type changes) only ever see an empty body; the mass is set here, in one place.
    // That also keeps Box2D from centring a tiny inertia far from the body's origin, which
    // it refuses with an abort.
    b2Body* body = rb.body_;
    if (body->GetType() != b2_dynamicBody) return;
    float area = 0.0f, inertia = 0.0f;
    b2Vec2 center(0.0f, 0.0f);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue; // triggers weigh nothing
        b2MassData md;
        // With density 1 the mass equals the area, so the loop sums area, area-weighted centre and
        // inertia about the body's origin.
        f->GetShape()->ComputeMass(&md, 1.0f);
        area += md.mass;
        center += md.mass * md.center;
        inertia += md.I;
    }
    const bool massGiven = std::isfinite(rb.mass) && rb.mass > 0.0f;
    b2MassData out;
    out.center.SetZero();
    out.I = 0.0f;
    out.mass = massGiven ? rb.mass : 1.0f;
    if (area > 0.0f) {
        // Spreads the given mass evenly over the area: mass 4 on a 2 by 1 box gives density 2.
        // Without a valid mass the density is 1, so the mass equals the area; with no solid area
        // at all it is the given mass or 1.
        const float density = massGiven ? rb.mass / area : 1.0f;
        out.center = (1.0f / area) * center;
        out.mass = density * area;
        out.I = density * inertia;
        const float centred = out.I - out.mass * b2Dot(out.center, out.center);
        if (!(centred > 1e-5f * out.I)) out.I = 0.0f; // too small to turn the body: it does not turn // too small to turn the body: it does not turn
    }
    body->SetMassData(&out);
}

void PhysicsSystem::syncBody(Rigidbody2D& rb) {
    applyBodyFields(rb);
    const Affine2D pose = detail::worldPose(rb.transform());
    if (pose.near(rb.syncedPose_)) return;
    if (!sane(pose)) {
        logOnce("Rigidbody2D moved to an unusable position; the body stays where it was", rb);
        return;
    }
    rb.body_->SetTransform(toB2(pose.t), pose.angle());
    rb.body_->SetAwake(true);
    rb.syncedPose_ = pose;
    changed();
}

Rigidbody2D* PhysicsSystem::nearestBody(Collider2D& c) {
    // Only a change of parents up the chain or of the rigid bodies can change it; a collider
    // that merely moves keeps its body.
    const std::uint64_t chainStamp = c.transform().chainHierarchyStamp();
    const std::uint64_t census = rigidbodyCensus();
    if (c.nearestStamp_ == chainStamp && c.nearestCensus_ == census) return c.nearest_;
    Rigidbody2D* rb = c.gameObject().getComponentInParent<Rigidbody2D>();
    if (rb && (rb->system_ && rb->system_ != this)) rb = nullptr;
    if (rb && !ensureBody(*rb)) rb = nullptr;
    c.nearest_ = rb;
    c.nearestStamp_ = chainStamp;
    c.nearestCensus_ = rigidbodyCensus(); // ensureBody may have added the body
    return rb;
}

b2Body* PhysicsSystem::carrier(const Collider2D& c) const { return c.body_ ? c.body_->body_ : c.ownBody_; }

// Fixtures are destroyed through their body, so this must happen before the collider's own body is
// freed and before the pointers are cleared. A shared rigid body stays and has its mass recomputed
// without them.
void PhysicsSystem::detach(Collider2D& c) {
    if (b2Body* body = carrier(c)) {
        for (b2Fixture* f : c.fixtures_) body->DestroyFixture(f);
        if (c.body_) applyMass(*c.body_);
    }
    c.fixtures_.clear();
    if (c.ownBody_) world_->DestroyBody(c.ownBody_);
    c.ownBody_ = nullptr;
    c.body_ = nullptr;
    c.attached_ = false;
}

void PhysicsSystem::syncCollider(Collider2D& c) {
    const std::uint64_t stamp = c.transform().chainChangeStamp();
    Rigidbody2D* rb = nearestBody(c);
    const bool reattach = !c.attached_ || rb != c.body_;
    if (reattach) detach(c);
    const bool shapeChanged = c.refreshShape(c.pieces_);
    // Nothing up the chain moved (the carrying body's transform is on it too): the pose is
    // the one the fixtures were built at.
    if (!reattach && !shapeChanged && c.isTrigger == c.builtTrigger_ && stamp == c.syncedStamp_) return;
    c.syncedStamp_ = stamp;

    // Own coordinates -> the carrying body's frame. A collider of its own is a static body
    // at the world origin, so its frame is the world.
    const Affine2D world = detail::worldPose(c.transform());
    Affine2D pose = world;
    if (rb) {
        const b2Transform& xf = rb->body_->GetTransform();
        pose = Affine2D::rigid(fromB2(xf.p), xf.q.GetAngle()).inverseRigid() * world;
    }
    if (!reattach && !shapeChanged && c.isTrigger == c.builtTrigger_ && pose.near(c.builtPose_)) return;
    changed();

    scratch_.clear();
    for (ShapePiece p : c.pieces_)
        if (mapPiece(p, pose)) scratch_.push_back(p);

    b2Body* body = rb ? rb->body_ : c.ownBody_;
    if (!body) {
        b2BodyDef def;
        def.type = b2_staticBody;
        body = c.ownBody_ = world_->CreateBody(&def);
    }
    c.body_ = rb;

    bool inPlace = !reattach && c.isTrigger == c.builtTrigger_ && scratch_.size() == c.fixtures_.size();
    for (std::size_t i = 0; inPlace && i < scratch_.size(); ++i) {
        b2Shape::Type want = scratch_[i].kind == ShapePiece::Kind::Circle ? b2Shape::e_circle : b2Shape::e_polygon;
        inPlace = c.fixtures_[i]->GetType() == want;
    }
    if (inPlace) {
        // Same pieces, new geometry: reshape the fixtures where they are (no allocation),
        // then re-place the body so the broad phase sees the new extents.
        for (std::size_t i = 0; i < scratch_.size(); ++i) {
            b2Shape* shape = c.fixtures_[i]->GetShape();
            if (shape->GetType() == b2Shape::e_circle)
                setShape(*static_cast<b2CircleShape*>(shape), scratch_[i]);
            else
                setShape(*static_cast<b2PolygonShape*>(shape), scratch_[i]);
        }
        body->SetTransform(body->GetPosition(), body->GetAngle());
    } else {
        for (b2Fixture* f : c.fixtures_) body->DestroyFixture(f);
        c.fixtures_.clear();
        for (const ShapePiece& p : scratch_) {
            b2PolygonShape polygon;
            b2CircleShape circle;
            b2FixtureDef def;
            if (p.kind == ShapePiece::Kind::Circle) {
                setShape(circle, p);
                def.shape = &circle;
            } else {
                setShape(polygon, p);
                def.shape = &polygon;
            }
            def.density = 0.0f; // see applyMass
            def.friction = 0.4f;
            def.isSensor = c.isTrigger;
            def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
            c.fixtures_.push_back(body->CreateFixture(&def));
        }
    }
    if (rb) applyMass(*rb);
    c.builtPose_ = pose;
    c.builtTrigger_ = c.isTrigger;
    c.attached_ = true;
}

// Queries ----------------------------------------------------------------------------------

namespace {

// Box2D offers fixtures whose bounding boxes touch the point, in no useful order. Returning true
// keeps the search going, because an older collider may still come.
struct PointQuery final : b2QueryCallback {
    b2Vec2 point;
    int layerMask = 0;
    Collider2D* best = nullptr;
    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = colliderOf(f);
        // The creation order is checked first as it is cheap and spares the exact shape test for
        // colliders that cannot win.
        if (!c || (best && c->creationOrder() >= best->creationOrder())) return true;
        if (!onLayers(*c, layerMask) || !c->isActiveAndEnabled()) return true;
        if (f->TestPoint(point)) best = c;
        return true;
    }
};

struct RayQuery final : b2RayCastCallback {
    int layerMask = 0;
    b2Fixture* best = nullptr;
    // Above any real fraction, so the first accepted fixture always wins outright and best is set
    // before the tie rule reads it.
    float bestFraction = 2.0f;
    b2Vec2 normal{0, 0};
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2& n, float fraction) override {
        Collider2D* c = colliderOf(f);
        if (!c || !onLayers(*c, layerMask) || !c->isActiveAndEnabled()) return -1.0f; // ignore, go on
        constexpr float tie = 1e-6f;
        // Fractions within the tie margin count as equal: with the best at 0.4, an older collider
        // at 0.4000005 takes over, while a younger one does not.
        bool better = fraction < bestFraction - tie ||
                      (std::abs(fraction - bestFraction) <= tie && c->creationOrder() < colliderOf(best)->creationOrder());
        if (better) {
            best = f;
            bestFraction = fraction;
            normal = n;
        }
        // The returned fraction shortens the ray for the rest of the search.
        return std::min(bestFraction + tie, 1.0f); // keep equally close fixtures coming for the tie rule
    }
};

} // namespace

Collider2D* PhysicsSystem::pointQuery(glm::vec2 point, int layerMask) {
    ++pointQueriesRun_;
    PointQuery q;
    q.point = toB2(point);
    q.layerMask = layerMask;
    b2AABB box;
    box.lowerBound = box.upperBound = q.point;
    world_->QueryAABB(&q, box);
    return q.best;
}

Collider2D* PhysicsSystem::overlapPoint(glm::vec2 point, int layerMask) {
    syncIfStale();
    if (!sane(point)) return nullptr;
    return pointQuery(point, layerMask);
}

RaycastHit2D PhysicsSystem::raycast(glm::vec2 origin, glm::vec2 direction, float distance, int layerMask) {
    syncIfStale();
    RaycastHit2D hit;
    if (!sane(origin) || !std::isfinite(direction.x) || !std::isfinite(direction.y) || std::isnan(distance)) return hit;
    const bool isPoint = !(glm::dot(direction, direction) > 1e-12f);
    if (Collider2D* inside = pointQuery(origin, layerMask)) {
        // A point query, or a ray that starts inside a collider: hit where it starts.
        hit.collider = inside;
        hit.rigidbody = inside->attachedRigidbody();
        hit.point = hit.centroid = origin;
        if (!isPoint) hit.normal = -glm::normalize(direction);
        return hit;
    }
    if (isPoint || !(distance > 0.0f)) return hit;

    const glm::vec2 dir = glm::normalize(direction);
    const float length = std::min(distance, Physics2D::maxRayLength);
    RayQuery q;
    q.layerMask = layerMask;
    world_->RayCast(&q, toB2(origin), toB2(origin + dir * length));
    if (!q.best) return hit;

    float along = q.bestFraction * length;
    if (length > 100.0f) {
        // A long cast leaves little precision in its fraction; measure the winner again
        // along a short segment.
        b2RayCastInput in;
        in.p1 = toB2(origin);
        in.p2 = toB2(origin + dir * (along + 1.0f));
        in.maxFraction = 1.0f;
        b2RayCastOutput out;
        if (q.best->RayCast(&out, in, 0)) along = out.fraction * (along + 1.0f);
    }
    Collider2D* c = colliderOf(q.best);
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    hit.point = hit.centroid = origin + dir * along;
    hit.normal = fromB2(q.normal);
    hit.distance = along;
    hit.fraction = along / length;
    return hit;
}

} // namespace engine
