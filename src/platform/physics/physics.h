#pragma once
// The physics module (gw_physics) in one include: Bullet underneath, the engine's components on top.
//
// - Rigidbody, and colliders (BoxCollider, SphereCollider, CapsuleCollider, MeshCollider,
//   TerrainCollider): colliders on a body's object and on children without a body of their own form
//   one compound. Fields are plain public members (content sets them through visit()); the world takes
//   in changed fields, moved transforms, reparenting and layer changes at its next step. Queries see
//   objects added since the last step, but poses and sizes as of that step.
// - PhysicsWorld (an EngineService made on first use: PhysicsWorld::of(engine)) and Physics (static
//   calls on the current engine's world): ray casts, sphere casts, overlaps, the layer matrix, gravity.
// - PhysicsSettings: the gravity and layer matrix from content, e.g.
//     {"type": "PhysicsSettings", "gravity": [0, -9.81, 0], "ignoreLayerPairs": [8, 21, 12, 12]}
//   makes layers 8 and 21 pass through each other, and layer 12 through itself.
// - WheelCollider, CharacterJoint, FixedJoint; Terrain and TerrainData.

#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"
#include "platform/physics/terrain_data.h"
#include "platform/physics/wheel_collider.h"
