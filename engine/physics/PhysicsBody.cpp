// PhysicsBody: shapes, material and mass of one body on Chipmunk2D. The world side (attaching,
// stepping, removal) is in PhysicsWorld.cpp.
#include "engine/physics/PhysicsBody.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace stage {

namespace {

// Builds Chipmunk bodies as either static edge outlines or convex polygons, and keeps the mass,
// material and filter values the game sets. Those values live in Impl, and setters write them
// there first and then push them to the Chipmunk body or to its shapes. Mass and rotation changes
// go through Impl::applyMass, which writes only to a dynamic body, so a value set while the body
// is not dynamic waits in Impl until setDynamic(true) applies it. The world fills in the
// attachment fields; this code only reads them.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

cpVect toCp(Vec2 v) { return cpv(v.x, v.y); }

// NaN fails the comparison, so it is refused along with zero, negatives and infinity.
bool positiveFinite(double v) { return v > 0.0 && std::isfinite(v); }
// Chipmunk stops the program on a negative restitution or friction.
bool nonNegative(float v) { return v >= 0.0f && std::isfinite(v); }

// Chipmunk angles are counter-clockwise radians, nodes turn clockwise in degrees.
float degreesFromAngle(cpFloat angle) { return static_cast<float>(-angle * 180.0 / CP_PI); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Impl
// ---------------------------------------------------------------------------------------------------
PhysicsBody::Impl::~Impl() {
    // Freeing does not take anything out of a space. The world's detach does that before it drops
    // its reference, so an attached body does not get here.
    for (cpShape* shape : shapes) cpShapeFree(shape);
    if (body) cpBodyFree(body);
}

// A mass from setMass wins over the computed one. With density 0.1, a 20 x 10 box weighs 0.1 * 200
// = 20; addMass(5) makes it 25, setMass(8) makes it 8, and a further addMass(2) makes it 10.
double PhysicsBody::Impl::mass() const {
    if (isStatic) return INFINITY;
    double m = fixedMass > 0.0 ? fixedMass : density * area + addedMass;
    // A weightless dynamic body would make Chipmunk divide by zero: treat it as one unit.
    return positiveFinite(m) ? m : 1.0;
}

void PhysicsBody::Impl::applyMass() {
    // Chipmunk stops the program when a mass is set on a static or kinematic body.
    if (cpBodyGetType(body) != CP_BODY_TYPE_DYNAMIC) return;
    double m = mass();
    cpBodySetMass(body, m);
    // An infinite moment has an inverse of zero, so no hit can change the spin.
    cpBodySetMoment(body, rotationEnabled ? m * momentPerMass : INFINITY);
    // The infinite moment only blocks changes in spin; a spin the body already had would go on
    // without this.
    if (!rotationEnabled) cpBodySetAngularVelocity(body, 0.0);
    // Moving the centre of gravity would move the body's origin with it; keep the origin in place.
    cpVect origin = cpBodyGetPosition(body);
    cpBodySetCenterOfGravity(body, centroid);
    cpBodySetPosition(body, origin);
}

// ---------------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------------
PhysicsBody::PhysicsBody() : impl_(std::make_unique<Impl>()) {}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the public header
// only declares that type.
PhysicsBody::~PhysicsBody() = default;

namespace {

// Needs the shapes in place, since it writes to those already in the list. Density is stored
// unchecked because mass() replaces an unusable result with 1.
void applyMaterial(PhysicsBody::Impl& impl, const PhysicsMaterial& material) {
    impl.density = material.density;
    if (nonNegative(material.restitution)) impl.restitution = material.restitution;
    if (nonNegative(material.friction)) impl.friction = material.friction;
    for (cpShape* shape : impl.shapes) {
        cpShapeSetElasticity(shape, impl.restitution);
        cpShapeSetFriction(shape, impl.friction);
    }
}

}  // namespace

RefPtr<PhysicsBody> PhysicsBody::createEdges(const std::vector<Vec2>& corners, bool closed, const PhysicsMaterial& material,
                                             float border) {
    RefPtr<PhysicsBody> result(new PhysicsBody());
    Impl& impl = *result->impl_;
    impl.isStatic = true;
    impl.body = cpBodyNewStatic();
    cpFloat radius = std::max(0.0f, border) / 2.0f;
    size_t n = corners.size();
    // Four closed corners give four edges, two open ones give one.
    size_t edges = closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
        // The modulo wraps the last edge to the start: with four corners, edge 3 runs from corner
        // 3 to corner 0, and its neighbours are corners 2 and 1.
        cpShape* shape = cpSegmentShapeNew(impl.body, toCp(corners[i]), toCp(corners[(i + 1) % n]), radius);
        // Neighbours smooth the joints of a closed outline: a body sliding along one edge does not catch
        // on the end of the next.
        if (closed) cpSegmentShapeSetNeighbors(shape, toCp(corners[(i + n - 1) % n]), toCp(corners[(i + 2) % n]));
        impl.shapes.push_back(shape);
    }
    applyMaterial(impl, material);
    return result;
}

RefPtr<PhysicsBody> PhysicsBody::createEdgeBox(Size size, const PhysicsMaterial& material, float border, Vec2 offset) {
    // Written as a negation so that a NaN size is refused too.
    if (!(size.width >= 0.0f && size.height >= 0.0f)) {
        log("physics: an edge box needs a size of at least zero, not %g x %g", size.width, size.height);
        return nullptr;
    }
    float w = size.width / 2.0f, h = size.height / 2.0f;
    Vec2 o = offset;
    // Counter-clockwise from the bottom left.
    return createEdges({{o.x - w, o.y - h}, {o.x + w, o.y - h}, {o.x + w, o.y + h}, {o.x - w, o.y + h}}, true, material, border);
}

RefPtr<PhysicsBody> PhysicsBody::createEdgeSegment(Vec2 a, Vec2 b, const PhysicsMaterial& material, float border) {
    // Left open, because closing two corners would add a second edge back from b to a.
    return createEdges({a, b}, false, material, border);
}

RefPtr<PhysicsBody> PhysicsBody::createPolygon(const std::vector<Vec2>& points, const PhysicsMaterial& material, Vec2 offset) {
    std::vector<cpVect> verts;
    verts.reserve(points.size());
    for (Vec2 p : points) verts.push_back(cpv(cpFloat(p.x) + offset.x, cpFloat(p.y) + offset.y));
    // A hull has at most as many corners as there are points, so this is room enough; it is cut to
    // the real count below.
    std::vector<cpVect> hull(verts.size());
    int count = verts.empty() ? 0 : cpConvexHull(static_cast<int>(verts.size()), verts.data(), hull.data(), nullptr, 0.0);
    hull.resize(static_cast<size_t>(count));
    double area = count >= 3 ? cpAreaForPoly(count, hull.data(), 0.0) : 0.0;
    // Points on one line give an area of 0 and end here, before any Chipmunk object is made. The
    // negated test also catches NaN.
    if (!(area > 0.0) || !std::isfinite(area)) {
        log("physics: a polygon needs three points that span an area (%zu points given)", points.size());
        return nullptr;
    }

    RefPtr<PhysicsBody> result(new PhysicsBody());
    Impl& impl = *result->impl_;
    impl.area = area;
    impl.centroid = cpCentroidForPoly(count, hull.data());
    // Shifting the hull by minus the centroid measures the moment about the centre of gravity. It
    // is taken for a mass of 1 so that applyMass can scale it: a 20 x 10 box has (400 + 100) / 12,
    // about 41.7, and at mass 20 about 833.
    impl.momentPerMass = cpMomentForPoly(1.0, count, hull.data(), cpvneg(impl.centroid), 0.0);
    // Placeholder mass and moment, replaced by applyMass below.
    impl.body = cpBodyNew(1.0, 1.0);
    // The hull is convex and counter-clockwise already, so the raw constructor takes it as it is.
    impl.shapes.push_back(cpPolyShapeNewRaw(impl.body, count, hull.data(), 0.0));
    // Must come before applyMass, which needs the density.
    applyMaterial(impl, material);
    impl.applyMass();
    return result;
}

// A zero width or height spans no area and returns null. A negative one yields the same four
// points, so the box is the same.
RefPtr<PhysicsBody> PhysicsBody::createBox(Size size, const PhysicsMaterial& material, Vec2 offset) {
    float w = size.width / 2.0f, h = size.height / 2.0f;
    return createPolygon({{-w, -h}, {w, -h}, {w, h}, {-w, h}}, material, offset);
}

// ---------------------------------------------------------------------------------------------------
// Motion
// ---------------------------------------------------------------------------------------------------
void PhysicsBody::setDynamic(bool dynamic) {
    // Asking for the current state returns early, so a moving body keeps its velocity.
    if (impl_->isStatic || dynamic == isDynamic()) return;
    // Chipmunk moves the body between its lists, and stops it when it leaves the dynamic ones.
    cpBodySetType(impl_->body, dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_KINEMATIC);
    cpBodySetVelocity(impl_->body, cpvzero);
    cpBodySetAngularVelocity(impl_->body, 0.0);
    // Becoming dynamic again needs the mass, moment and centre of gravity restored from Impl; on
    // the way to kinematic this call does nothing.
    impl_->applyMass();
}

bool PhysicsBody::isDynamic() const { return cpBodyGetType(impl_->body) == CP_BODY_TYPE_DYNAMIC; }

void PhysicsBody::setVelocity(Vec2 velocity) {
    // Chipmunk stops the program on a velocity that is not a number.
    if (!isDynamic() || !std::isfinite(velocity.x) || !std::isfinite(velocity.y)) return;
    cpBodySetVelocity(impl_->body, toCp(velocity));
}

Vec2 PhysicsBody::getVelocity() const {
    cpVect v = cpBodyGetVelocity(impl_->body);
    return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

void PhysicsBody::setRotationEnable(bool enable) {
    impl_->rotationEnabled = enable;
    impl_->applyMass();
}

bool PhysicsBody::isRotationEnabled() const { return impl_->rotationEnabled; }

Vec2 PhysicsBody::getPosition() const {
    cpVect p = cpBodyGetPosition(impl_->body);
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// The angle is not wrapped: two full clockwise turns read 720, not 0.
float PhysicsBody::getRotation() const { return degreesFromAngle(cpBodyGetAngle(impl_->body)); }

// ---------------------------------------------------------------------------------------------------
// Mass and material
// ---------------------------------------------------------------------------------------------------
void PhysicsBody::setMass(float mass) {
    if (impl_->isStatic || !positiveFinite(mass)) return;
    impl_->fixedMass = mass;
    // Earlier additions are dropped, as the new mass replaces the whole sum.
    impl_->addedMass = 0.0;
    impl_->applyMass();
}

void PhysicsBody::addMass(float mass) {
    if (impl_->isStatic || !positiveFinite(mass)) return;
    // Added to whichever term mass() reads; addedMass is ignored once a fixed mass exists.
    if (impl_->fixedMass > 0.0) {
        impl_->fixedMass += mass;
    } else {
        impl_->addedMass += mass;
    }
    impl_->applyMass();
}

// Read from the model and not from Chipmunk, which holds an infinite mass for a kinematic body; a
// polygon switched to kinematic still reports its own.
float PhysicsBody::getMass() const { return impl_->isStatic ? kInfinity : static_cast<float>(impl_->mass()); }

float PhysicsBody::getMoment() const {
    if (impl_->isStatic || !impl_->rotationEnabled) return kInfinity;
    return static_cast<float>(impl_->mass() * impl_->momentPerMass);
}

void PhysicsBody::setRestitution(float restitution) {
    if (!nonNegative(restitution)) return;
    impl_->restitution = restitution;
    for (cpShape* shape : impl_->shapes) cpShapeSetElasticity(shape, restitution);
}

float PhysicsBody::getRestitution() const { return impl_->restitution; }

void PhysicsBody::setFriction(float friction) {
    if (!nonNegative(friction)) return;
    impl_->friction = friction;
    for (cpShape* shape : impl_->shapes) cpShapeSetFriction(shape, friction);
}

float PhysicsBody::getFriction() const { return impl_->friction; }

// ---------------------------------------------------------------------------------------------------
// Collision filtering
// ---------------------------------------------------------------------------------------------------
namespace {
// Chipmunk replaces a shape's filter as a whole, so both masks are passed even when one changed.
// Without a group only the bits decide: category 1 with mask 2 meets category 2 with mask 1, but
// if the second mask were 4, then 1 & 4 is 0 and they pass through each other.
void applyFilter(PhysicsBody::Impl& impl) {
    cpShapeFilter filter = cpShapeFilterNew(CP_NO_GROUP, impl.category, impl.collision);
    for (cpShape* shape : impl.shapes) cpShapeSetFilter(shape, filter);
}
}  // namespace

void PhysicsBody::setCategoryBitmask(uint32_t bitmask) {
    impl_->category = bitmask;
    applyFilter(*impl_);
}

uint32_t PhysicsBody::getCategoryBitmask() const { return impl_->category; }

void PhysicsBody::setCollisionBitmask(uint32_t bitmask) {
    impl_->collision = bitmask;
    applyFilter(*impl_);
}

uint32_t PhysicsBody::getCollisionBitmask() const { return impl_->collision; }

// ---------------------------------------------------------------------------------------------------
// Attachment
// ---------------------------------------------------------------------------------------------------
Node* PhysicsBody::getNode() const { return impl_->node; }
PhysicsWorld* PhysicsBody::getWorld() const { return impl_->world; }

void PhysicsBody::removeFromWorld() {
    // The world drops its reference here, which may be the last one, so a caller without its own
    // must not use the body afterwards.
    if (impl_->world) impl_->world->removeBody(this);
}

}  // namespace stage
