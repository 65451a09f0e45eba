// AnimationCache is declared with Animation; this header is here for those who look for it by name.
#pragma once

#include "engine/assets/Animation.h"
