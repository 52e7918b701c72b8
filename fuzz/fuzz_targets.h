#pragma once
// The fuzz targets' entry points, one per input the game reads from outside: a scene file, a script, a
// replay. libFuzzer calls them through LLVMFuzzerTestOneInput (scripts/fuzz builds them with clang); the
// regression test feeds each of them every file under fuzz/regressions/<target>/, which holds every input
// that ever crashed one.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

/// Loads the bytes as a scene with the real content's templates and assets, and runs a few frames.
void SceneLoader(std::string_view bytes);
/// Parses the bytes as a --script file.
void ScriptParser(std::string_view bytes);
/// Parses the bytes as a --replay file.
void ReplayParser(std::string_view bytes);

}  // namespace fuzz
