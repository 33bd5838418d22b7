#pragma once
// Everything of the physics module in one include.

#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"
#include "platform/physics/terrain_data.h"
#include "platform/physics/wheel_collider.h"
