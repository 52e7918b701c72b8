/*
 * Connects the game to the browser page through small JavaScript functions and thin C++ wrappers
 * around them. The JavaScript side keeps its state on Module.blastyard, which StartPage and
 * MountSaves each create if it is absent, and the browser's callbacks change it between frames.
 * The C++ side polls that state: SavesLoaded for the end of the initial copy,
 * TakeVisibilityChanges for what happened to the page. StartPage also installs the covered
 * function that the visibility poll calls once the page object exists, so it has to run before
 * such a poll.
 */
#ifdef __EMSCRIPTEN__
#include "engine/platform/web_platform.h"

#include <emscripten.h>

#include <utility>

// The page's side lives on Module.blastyard: the saves' copying state and what the page's visibility did
// since the game last looked.

// clang-format off
EM_JS(int, BlastyardInPage, (), {
  return typeof window !== "undefined" && typeof document !== "undefined" ? 1 : 0;
});

// The listeners look up page.persist when they fire, so it does not matter whether MountSaves has
// run yet; a saves object it already made is kept.
EM_JS(void, BlastyardStartPage, (), {
  var page = Module.blastyard = Module.blastyard || {};
  page.wasHidden = false;
  page.saves = page.saves || null;
  function audio() { return Module.SDL2 && Module.SDL2.audioContext; }
  function unlock() {
    // The audio context is fetched on each event because SDL may create it after these listeners
    // are installed. They stay attached, so a later suspension is also lifted by the next touch or
    // key.
    var ctx = audio();
    if (ctx && ctx.state === "suspended" && !document.hidden) ctx.resume();
  }
  ["touchend", "pointerup", "click", "keydown"].forEach(function(type) {
    // The true asks for the capture phase, so a handler further down that stops propagation cannot
    // keep the event from unlock.
    document.addEventListener(type, unlock, true);
  });
  // The page's hint to hold the phone upright covers the game (web/index.html shows it on this same query):
  // the game counts as hidden meanwhile.
  var sideways = window.matchMedia("(orientation: landscape) and (pointer: coarse)");
  page.covered = function() { return document.hidden || sideways.matches; };
  var onSideways = function() { if (sideways.matches) page.wasHidden = true; };
  if (sideways.addEventListener) sideways.addEventListener("change", onSideways);
  else if (sideways.addListener) sideways.addListener(onSideways);
  onSideways();
  document.addEventListener("visibilitychange", function() {
    var ctx = audio();
    if (document.hidden) {
      page.wasHidden = true;
      if (ctx && ctx.state === "running") ctx.suspend();
      if (page.persist) page.persist();
    } else if (ctx && ctx.state === "suspended") {
      ctx.resume();
    }
  });
  // A page closed from the task switcher may never be shown again: pagehide is the last word.
  window.addEventListener("pagehide", function() { if (page.persist) page.persist(); });
});

// Bit 0 says the page was hidden at some point since the last call, bit 1 that it is visible now.
// Hidden and back again gives 3, still hidden gives 1 and then 0, since reading clears the record.
// Without a page object the answer is 2, plainly visible.
EM_JS(int, BlastyardTakeVisibility, (), {
  var page = Module.blastyard;
  if (!page) return 2;
  var bits = (page.wasHidden ? 1 : 0) | (page.covered() ? 0 : 2);
  page.wasHidden = false;
  return bits;
});

EM_JS(void, BlastyardMountSaves, (const char* folderUtf8), {
  var page = Module.blastyard = Module.blastyard || {};
  var folder = UTF8ToString(folderUtf8);
  var saves = page.saves = {folder: folder, loaded: false, busy: false, again: false, warned: false};
  page.persist = function() {
    // Copying out before the load has finished would replace the stored saves with a folder that
    // is still empty.
    if (!saves.loaded) return;
    if (saves.busy) { saves.again = true; return; }
    saves.busy = true;
    FS.syncfs(false, function(err) {
      saves.busy = false;
      if (err && !saves.warned) {
        saves.warned = true;
        console.warn("blastyard: the saves cannot be written to the browser's storage (" + err + "); " +
                     "coins and settings last only while this page is open");
      }
      // The flag is cleared before the new copy starts, so a call arriving during that copy can
      // set it again. Three calls during one copy lead to one further copy.
      if (saves.again) { saves.again = false; page.persist(); }
    });
  };
  try {
    // The folder must exist before a file system can be mounted on it.
    FS.mkdirTree(folder);
    // Without IndexedDB (switched off, some private modes) emscripten's IDBFS aborts the whole program.
    var db = null;
    // In some privacy settings merely reading indexedDB throws, so that case is folded into the
    // missing one.
    try { db = window.indexedDB; } catch (e) { db = null; }
    if (!db) throw new Error("IndexedDB is not available");
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    console.warn("blastyard: no browser storage for the saves (" + e + "); they last only while this page is open");
    // Marked as loaded so a caller waiting on SavesLoaded can go on; files then stay in
    // emscripten's in-memory file system. Setting warned keeps later copies from complaining
    // again.
    saves.loaded = true;
    saves.warned = true;
    return;
  }
  FS.syncfs(true, function(err) {
    if (err) {
      saves.warned = true;
      console.warn("blastyard: the saves cannot be read from the browser's storage (" + err + "); starting afresh");
    }
    saves.loaded = true;
  });
});

EM_JS(int, BlastyardSavesState, (), {
  var saves = Module.blastyard && Module.blastyard.saves;
  if (!saves) return 0;
  return saves.loaded ? 1 : 0;
});

EM_JS(void, BlastyardPersistSaves, (), {
  if (Module.blastyard && Module.blastyard.persist) Module.blastyard.persist();
});

// Counts UTF-8 bytes without the terminator. With no location object it gives 0, and PageQuery
// then returns before BlastyardQuery would read it.
EM_JS(int, BlastyardQueryLength, (), {
  return typeof location !== "undefined" ? lengthBytesUTF8(location.search) : 0;
});
EM_JS(void, BlastyardQuery, (char* out, int size), { stringToUTF8(location.search, out, size); });

EM_JS(void, BlastyardShowStatus, (const char* textUtf8), {
  var el = typeof document !== "undefined" && document.getElementById("status");
  if (!el) return;
  var text = UTF8ToString(textUtf8);
  el.textContent = text;
  el.style.display = text ? "" : "none";
});

EM_JS(void, BlastyardSetExitCode, (int code), { Module.blastyardExitCode = code; });

EM_JS(int, BlastyardCanvasWidth, (), {
  var c = typeof document !== "undefined" && document.getElementById("canvas");
  return c ? Math.round(c.getBoundingClientRect().width) : 0;
});
EM_JS(int, BlastyardCanvasHeight, (), {
  var c = typeof document !== "undefined" && document.getElementById("canvas");
  return c ? Math.round(c.getBoundingClientRect().height) : 0;
});
// clang-format on

namespace engine::web {
namespace {

// The main loop takes a plain function pointer that cannot carry state, so the callable lives in
// this static for CallFrame to find.
std::function<bool()>& FrameFunction() {
  static std::function<bool()> frame;
  return frame;
}

void CallFrame() {
  // Cancelled, not cleared: the function is still running here.
  if (!FrameFunction()()) emscripten_cancel_main_loop();
}

}  // namespace

bool InPage() { return BlastyardInPage() != 0; }

void StartPage() {
  if (InPage()) BlastyardStartPage();
}

void RunFrames(std::function<bool()> frame) {
  // Stored first, because the call that starts the loop does not return.
  FrameFunction() = std::move(frame);
  // 0: at the display's refresh (requestAnimationFrame). Simulating an endless loop leaves main() here, so
  // the runtime stays alive whatever the link's exit settings.
  emscripten_set_main_loop(CallFrame, 0, true);
}

std::string PageQuery() {
  const int length = BlastyardQueryLength();
  if (length <= 0) return {};
  // One extra byte holds the terminator stringToUTF8 writes: "?bot" needs 4 + 1 bytes, and the
  // resize afterwards drops the last one.
  std::string query(static_cast<std::size_t>(length) + 1, '\0');
  BlastyardQuery(query.data(), length + 1);
  query.resize(static_cast<std::size_t>(length));
  return query;
}

void MountSaves(const std::string& folder) { BlastyardMountSaves(folder.c_str()); }
bool SavesLoaded() { return (BlastyardSavesState() & 1) != 0; }
void PersistSaves() { BlastyardPersistSaves(); }

std::vector<bool> TakeVisibilityChanges() {
  static bool shown = true;  // as last told
  const int bits = BlastyardTakeVisibility();
  const bool wasHidden = (bits & 1) != 0;
  const bool shownNow = (bits & 2) != 0;
  std::vector<bool> changes;
  // The assignment inside push_back updates shown before the next test. With shown true, bits of 3
  // give {false, true} and bits of 1 give {false}; a later 2 gives {true}.
  if (wasHidden && shown) changes.push_back(shown = false);
  if (shownNow && !shown) changes.push_back(shown = true);
  return changes;
}

void ShowStatus(const std::string& text) { BlastyardShowStatus(text.c_str()); }
void SetExitCode(int code) { BlastyardSetExitCode(code); }

int CanvasCssWidth() { return BlastyardCanvasWidth(); }
int CanvasCssHeight() { return BlastyardCanvasHeight(); }

}  // namespace engine::web

#endif  // __EMSCRIPTEN__
