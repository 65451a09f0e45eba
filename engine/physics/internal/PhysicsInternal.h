// The module's private part: what PhysicsBody and PhysicsWorld keep of Chipmunk, shared by their two
// .cpp files. Not a public header: nothing outside engine/physics includes it.
#pragma once

#ifdef STAGE_PUBLIC_HEADERS_ONLY
#error "an engine-internal header (engine/<module>/internal/): the game includes public engine headers only"
#endif

#include <chipmunk/chipmunk.h>

#include <vector>

#include "engine/base/Types.h"
#include "engine/physics/PhysicsBody.h"

namespace stage {

struct PhysicsBody::Impl {
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();

    // Sets mass, moment and centre of gravity on a dynamic Chipmunk body from the values below
    // (Chipmunk forgets them whenever the body type changes).
    void applyMass();
    double mass() const;

    cpBody* body = nullptr;
    std::vector<cpShape*> shapes;  // owned, freed with the body
    bool isStatic = false;         // edges: a static body for good

    // Mass model of a polygon: the shapes carry no mass of their own (Chipmunk would recompute the
    // body's mass from them and overwrite what the game set); it lives here instead.
    double area = 0.0;
    double density = 0.0;
    double momentPerMass = 0.0;  // about the centroid
    cpVect centroid = cpvzero;
    double fixedMass = -1.0;     // > 0 once setMass was called
    double addedMass = 0.0;
    bool rotationEnabled = true;

    float restitution = 0.5f;
    float friction = 0.5f;
    uint32_t category = 0xFFFFFFFFu;
    uint32_t collision = 0xFFFFFFFFu;

    // Attachment, kept by the world.
    PhysicsWorld* world = nullptr;
    Node* node = nullptr;        // held by the world while attached
    bool inSpace = false;        // joined the simulation
    // The node's position and rotation as the world last left them: a difference means the game moved
    // the node since.
    Vec2 syncedPosition;
    float syncedRotation = 0.0f;
};

}  // namespace stage
