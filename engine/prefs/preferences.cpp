/*
 * Chooses where preferences live and holds the store the whole program shares.
 * DefaultPreferencesPath yields a database path or the in-memory marker, and OpenPreferences turns
 * either into a store, falling back to memory if the database cannot be opened. PlayerPrefs serves
 * a memory store until SetPlayerPrefs installs another one.
 */
#include "engine/prefs/preferences.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/base/log.h"

namespace engine {

Preferences::~Preferences() = default;

void Preferences::SetObserver(std::function<void(const PrefEvent&)> observer) {
  observer_ = std::move(observer);
}

void Preferences::SetPersistHook(std::function<void()> hook) { persistHook_ = std::move(hook); }

// The observer runs before the persist hook, and both are optional. A flush event passes through
// here as well, so it triggers the hook too.
void Preferences::Notify(const PrefEvent& event) {
  if (observer_) observer_(event);
  if (persistHook_) persistHook_();
}

namespace {

constexpr const char* kMemoryPath = ":memory:";

// An environment variable as a base directory: the XDG rules ignore unset, empty and relative values.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::string HomeDirectory() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  // Services and some launchers start us without HOME; the password database still knows it.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no suggested size, hence the fallback.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    // pw_dir points into buffer, so it is copied into the returned string before buffer is
    // destroyed.
    return found->pw_dir;
  }
  return {};
}

std::unique_ptr<Preferences>& PlayerPrefsSlot() {
  static std::unique_ptr<Preferences> store = std::make_unique<MemoryPreferences>();
  return store;
}

}  // namespace

std::string DefaultPreferencesPath() {
  namespace fs = std::filesystem;
  fs::path dataHome = AbsoluteEnv("XDG_DATA_HOME");
  if (dataHome.empty()) {
    const std::string home = HomeDirectory();
    if (home.empty()) {
      LogWarning("No home directory to keep preferences in; they last only for this run");
      return kMemoryPath;
    }
    dataHome = fs::path(home) / ".local" / "share";
  }
  const fs::path dir = dataHome / "blastyard";
  std::error_code ec;
  // Returns false without an error when the folder already exists, which keeps the message below
  // to the run that creates it.
  const bool created = fs::create_directories(dir, ec);
  if (ec) LogError("Cannot create the preferences directory ", dir.string(), ": ", ec.message());
  // Said once, on the first run: where coins and settings will be kept from now on.
  if (created) LogMessage("Preferences are kept in ", (dir / "prefs.sqlite").string(), " (folder created)");
  // The path is returned even if the folder could not be created; opening it then decides whether
  // to fall back to memory.
  return (dir / "prefs.sqlite").string();
}

std::unique_ptr<Preferences> OpenPreferences(const std::string& pathOrMemory) {
  if (pathOrMemory == kMemoryPath) return std::make_unique<MemoryPreferences>();
  auto opened = SqlitePreferences::Open(pathOrMemory);
  if (opened) return opened.Take();
  LogError(opened.ErrorMessage(), "; preferences are kept in memory for this run only");
  return std::make_unique<MemoryPreferences>();
}

Preferences& PlayerPrefs() { return *PlayerPrefsSlot(); }

// Replacing the store destroys the previous one, so references obtained from PlayerPrefs must not
// be kept across this call. A null store becomes an empty memory store, so the slot is never null.
void SetPlayerPrefs(std::unique_ptr<Preferences> store) {
  PlayerPrefsSlot() = store ? std::move(store) : std::make_unique<MemoryPreferences>();
}

}  // namespace engine
