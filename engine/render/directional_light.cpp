#include "engine/render/directional_light.h"
