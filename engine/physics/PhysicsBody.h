// PhysicsBody: one rigid body of a physics world: its shapes, material, mass and motion. The contract
// for bodies (units, attaching, the order of a step, dynamic on and off, removal) is in Physics.h.
//
// Bodies are made by the create functions below and attached to a node with PhysicsWorld::addBody.
// Every setter works before and after attaching. Depends on engine/base; no Chipmunk type shows here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace stage {

class Node;
class PhysicsWorld;

// Density in mass per square point; restitution (bounce) and friction are combined by multiplying the
// two touching bodies' values.
struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;
};

inline constexpr PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT{0.1f, 0.5f, 0.5f};

class PhysicsBody : public Ref {
public:
    // --- creation ----------------------------------------------------------------------------------
    // A static box outline of `size` centred on the body's origin plus `offset`; `border` is the edges'
    // thickness (each edge reaches border / 2 to either side of its line). Null for a negative size.
    static RefPtr<PhysicsBody> createEdgeBox(Size size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                             float border = 1.0f, Vec2 offset = Vec2::ZERO);
    // A static edge from a to b (in the body's space), `border` thick.
    static RefPtr<PhysicsBody> createEdgeSegment(Vec2 a, Vec2 b, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                                 float border = 1.0f);
    // A dynamic convex polygon: the convex hull of `points` moved by `offset`, in any winding. Null (and
    // a log line) when the points span no area.
    static RefPtr<PhysicsBody> createPolygon(const std::vector<Vec2>& points,
                                             const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                             Vec2 offset = Vec2::ZERO);
    // A dynamic box of `size` centred on the body's origin plus `offset`.
    static RefPtr<PhysicsBody> createBox(Size size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                         Vec2 offset = Vec2::ZERO);

    ~PhysicsBody() override;

    // --- motion ------------------------------------------------------------------------------------
    // Polygons only; edges stay static and ignore setDynamic(true).
    void setDynamic(bool dynamic);
    bool isDynamic() const;
    // Ignored while the body is not dynamic (a non-dynamic body moves only with its node), and for a
    // velocity that is not finite.
    void setVelocity(Vec2 velocity);
    Vec2 getVelocity() const;
    // Off: the body keeps its angle, however it is hit.
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const;

    // The body's origin in the scene's space and its angle (degrees clockwise). A body not yet in a
    // world's simulation reports where its node put it.
    Vec2 getPosition() const;
    float getRotation() const;

    // --- mass and material -------------------------------------------------------------------------
    // density x area at first; setMass replaces it, addMass adds to whatever it is. Values that are not
    // positive and finite are ignored. Static bodies report infinity.
    void setMass(float mass);
    void addMass(float mass);
    float getMass() const;
    // Moment of inertia about the centre of gravity; infinity while rotation is off or for static bodies.
    float getMoment() const;
    // On every shape of the body. Negative values and values that are not finite are ignored (the
    // material's too, which then keeps 0.5).
    void setRestitution(float restitution);
    float getRestitution() const;
    void setFriction(float friction);
    float getFriction() const;

    // --- collision filtering -----------------------------------------------------------------------
    // Two bodies collide only when each one's category has a bit in the other's collision mask. All
    // bits are set by default.
    void setCategoryBitmask(uint32_t bitmask);
    uint32_t getCategoryBitmask() const;
    void setCollisionBitmask(uint32_t bitmask);
    uint32_t getCollisionBitmask() const;

    // --- attachment --------------------------------------------------------------------------------
    // The node and world this body is attached to, or null.
    Node* getNode() const;
    PhysicsWorld* getWorld() const;
    // Takes the body out of its world (nothing when it is in none).
    void removeFromWorld();

    // The module's own view of the body (opaque outside engine/physics).
    struct Impl;
    Impl& internals() const { return *impl_; }

private:
    PhysicsBody();
    // A static body of edges from corner to corner; `closed` joins the last corner to the first.
    static RefPtr<PhysicsBody> createEdges(const std::vector<Vec2>& corners, bool closed, const PhysicsMaterial& material,
                                           float border);
    std::unique_ptr<Impl> impl_;
};

}  // namespace stage
