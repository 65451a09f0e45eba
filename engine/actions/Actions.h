// Every action of the engine in one include: the base classes and the manager, interval actions (move,
// jump, scale, rotate, fade, tint, delay), instant actions (show, hide, place, remove, call-backs),
// composites (sequence, spawn, repeat, targeted), easing, and frame animation.
#pragma once

#include "engine/actions/Action.h"
#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Animate.h"
