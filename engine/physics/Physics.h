// engine/physics: rigid bodies attached to scene nodes, simulated by Chipmunk2D.
//
// What the game gets: a scene with its own physics world (Scene::createWithPhysics, getPhysicsWorld),
// gravity, static edge boxes and edge segments, dynamic polygons with an offset, a material (density,
// restitution, friction; PHYSICSBODY_MATERIAL_DEFAULT is 0.1, 0.5, 0.5), mass, velocity, dynamic on and
// off, rotation on or off, and category and collision bitmasks.
// What it does not: joints, circles, contact callbacks, queries, sleeping bodies, debug drawing.
// Depends on engine/scene. Chipmunk's headers stay inside the module's .cpp files (PhysicsInternal.h):
// the public headers name no Chipmunk type.
//
// The contract for bodies
//
// Units. Design points, seconds, and degrees clockwise as nodes use them (Chipmunk's counter-clockwise
// radians never show). Gravity is in points per second squared. A polygon's mass is its density times
// its area in square points unless set or added to (setMass, addMass); its centre of gravity is its
// centroid, offset included, so an offset shape balances where it is drawn.
//
// Attaching. PhysicsWorld::addBody(node, body) attaches a body to a node: a node has at most one body
// in a world, a body one node and one world. While attached the world holds both the body and the node,
// so neither can die under the simulation; the body points back to its node without owning it. The body
// takes its place from the node at once: the node's position is the body's origin (in the scene's
// space: the node's parent converts), the node's rotation its angle. The game should keep bodies' nodes
// under parents that do not move, as full-screen layers are; moving a parent does not move the bodies.
//
// Time. The Director steps the running scene's world once a frame after the actions (the frame runs
// main-thread tasks, input, timers, per-frame updates, actions, physics, then draws). The world turns
// the frame's time into whole fixed steps of 1/60 s through an accumulator, at most kMaxStepsPerFrame a
// frame (a longer stall drops the excess), so the same input gives the same motion on any frame rate,
// in zigarden-sim as on the desktop. A paused Director, a scene not running and a scene inside a
// transition do not step.
//
// One fixed step, in this order:
//   1. Bodies whose node has left the world's scene (removed itself, or with an ancestor) leave the
//      world; bodies whose node is in the scene for the first time join it. A node that was never in the
//      scene keeps its body waiting.
//   2. A node the game moved or turned since the last step carries its body there (a dynamic body keeps
//      its velocity: it is a jump, not a push).
//   3. The simulation advances 1/60 s.
//   4. Every dynamic body's node is put where its body is (position and rotation).
//   5. The world's step callback runs, if set.
// So per-frame updates always see the nodes where the last step left them.
//
// Dynamic on and off. Polygons start dynamic (gravity, collisions, velocity). Switched off, a polygon
// stops, ignores gravity and setVelocity, goes wherever its node is put and still pushes dynamic bodies
// out of its way; switched back on it starts from rest with its mass (set or added) and its rotation
// setting as before. Edge boxes and segments are static: they never move by themselves and cannot be
// made dynamic.
//
// Removal. removeBody (or PhysicsBody::removeFromWorld) takes a body out at once: the world lets go of
// the body and the node, the body no longer names them, the node stays where it is. A node that leaves
// the scene takes its body out at the start of the next step, before anything is simulated: no body
// outlives its node's place in the scene. Removing bodies or nodes, adding bodies and switching them
// from the step callback or from a node's own position setter is safe: a body removed during a frame is
// not simulated in the rest of that frame's steps. Destroying the world (with its scene) detaches every
// body; bodies the game still holds stay usable and can be added to another world.
//
// Determinism. The same calls in the same order with the same frame times give bit-identical positions
// and rotations, run after run.
#pragma once

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
