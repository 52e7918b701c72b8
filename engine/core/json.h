#pragma once
// Content files are JSON; objects keep the order they are written in.

#include <nlohmann/json.hpp>

namespace engine {
using Json = nlohmann::ordered_json;
}
