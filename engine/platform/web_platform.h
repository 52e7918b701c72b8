#pragma once
// The page around the game in a browser (emscripten builds only): the browser calls each frame, the address
// carries the options, saves live in the browser's IndexedDB, audio may only start after a touch, and a
// hidden page gets no frames. Single-threaded like the rest of the engine; every call here is from that
// thread.
//
// The page (web/index.html) holds a <canvas id="canvas"> sized by its style to the whole viewport, and a
// status line (id "status") shown while the game loads; SDL sizes the canvas' drawing buffer to the CSS size
// times the device's pixel ratio and follows resizes.

#ifdef __EMSCRIPTEN__

#include <functional>
#include <string>
#include <vector>

namespace engine::web {

/// Running in a browser page (not under node, where the same build runs headless from a shell).
[[nodiscard]] bool InPage();

/// Listeners the page needs before the game starts: audio resumed on the first touch, click or key (browsers
/// keep it suspended until then, and some count only the end of a touch), suspended while the page is hidden;
/// visibility changes recorded for TakeVisibilityChanges; the saves written out when the page is hidden.
void StartPage();

/// Calls `frame` once per display refresh (requestAnimationFrame) until it returns false. Does not return:
/// main() is left there (its locals are not destroyed) and the browser drives the frames. One loop at a time.
void RunFrames(std::function<bool()> frame);

/// The address' query, "?seed=3&bot", or empty.
[[nodiscard]] std::string PageQuery();

/// Mounts the browser's IndexedDB at `folder` (created when missing) and starts copying what it holds into
/// the folder. SavesLoaded() turns true when that is done: successfully, or with a warning and an empty
/// folder (private browsing, storage switched off), so the game still starts.
void MountSaves(const std::string& folder);
[[nodiscard]] bool SavesLoaded();
/// Starts copying the mounted folder out to IndexedDB. Calls while a copy runs merge into one more copy after
/// it, so the last state always gets out. Nothing before SavesLoaded().
void PersistSaves();

/// What the page's visibility did since the last call, as focus changes in order (false: hidden, true: shown
/// again), each only when it differs from the last one given. A page hidden and shown again between two
/// frames (the browser calls none while hidden) gives both. A phone held sideways counts as hidden: the
/// page's hint to turn it upright covers the game.
[[nodiscard]] std::vector<bool> TakeVisibilityChanges();

/// The page's status line; empty hides it.
void ShowStatus(const std::string& text);
/// The canvas' size in CSS pixels as the page lays it out (0 without one).
[[nodiscard]] int CanvasCssWidth();
[[nodiscard]] int CanvasCssHeight();
/// Records the run's exit code on the page (Module.blastyardExitCode) once the run is over.
void SetExitCode(int code);

}  // namespace engine::web

#endif  // __EMSCRIPTEN__
