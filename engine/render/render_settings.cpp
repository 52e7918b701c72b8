#include "engine/render/render_settings.h"
