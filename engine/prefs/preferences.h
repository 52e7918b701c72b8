#pragma once
// The game's persistent key-value store: 32-bit ints and floats under flat string keys. Game code reaches it
// through PlayerPrefs(); the app picks the backend once at start-up with
// SetPlayerPrefs(OpenPreferences(...)). Single-threaded like the rest of the engine.
//
// Typed reads: a missing key, or a key that holds the other type, yields the caller's default. Writing a key
// with the other type replaces it. Values come back bit-exact, non-finite floats included: readers check what
// they get.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/base/result.h"
#include "engine/prefs/pref_table.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct PrefEvent {
  enum class Kind { Int, Float, Flush } kind = Kind::Int;
  std::string key;  ///< empty for Flush
  int intValue = 0;
  float floatValue = 0;
};

class Preferences {
 public:
  Preferences() = default;
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;
  virtual ~Preferences();

  [[nodiscard]] virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  [[nodiscard]] virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  /// True if the key holds a value of either type.
  [[nodiscard]] virtual bool HasKey(std::string_view key) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  /// Changes an int key in one step no other copy of the game can come between: reads the stored int (or
  /// `defaultValue` when the key is missing or holds a float), stores `change` of it and returns what was
  /// stored. Increments (coins) go through here, so two copies on one store add up.
  virtual int UpdateInt(std::string_view key, int defaultValue, const std::function<int(int)>& change) = 0;
  /// Every key and its value as the store holds them now (a replay starts from these).
  [[nodiscard]] virtual PrefTable All() const = 0;
  /// Flushes to persistent storage. Writes are already kept if the process dies; Save also makes them survive
  /// a power loss.
  virtual void Save() = 0;

  /// Called after every SetInt/SetFloat (even one that leaves the value unchanged) and after every Save; the
  /// trace file records these. It must not write to this store. Pass nullptr to remove it.
  void SetObserver(std::function<void(const PrefEvent&)> observer);
  /// Called at the same moments, besides the observer: in a browser the store's file lives in memory, and
  /// this copies it out to the browser's storage. Pass nullptr to remove it.
  void SetPersistHook(std::function<void()> hook);

 protected:
  void Notify(const PrefEvent& event);

 private:
  std::function<void(const PrefEvent&)> observer_;
  std::function<void()> persistHook_;
};

/// Keeps everything in memory and forgets it with the object: tests, `--prefs :memory:`, and the fallback
/// when no database can be opened.
class MemoryPreferences final : public Preferences {
 public:
  [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const override;
  [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  [[nodiscard]] bool HasKey(std::string_view key) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  int UpdateInt(std::string_view key, int defaultValue, const std::function<int(int)>& change) override;
  [[nodiscard]] PrefTable All() const override { return values_; }
  void Save() override;

 private:
  PrefTable values_;
};

/// One SQLite row per key in WAL mode. Every write is its own committed transaction, so a process killed
/// right after a write keeps it; Save() checkpoints the log into the database file with a sync. Reads come
/// from a cache, which is loaded again whenever another connection (another copy of the game) has committed
/// since (PRAGMA data_version, one cheap query per read), so no copy works from a stale value.
class SqlitePreferences final : public Preferences {
 public:
  /// Opens or creates the store at `path`, creating its directory. A file that is not a readable preferences
  /// database (not SQLite, another layout, damaged) is renamed to `<path>.corrupt-<UTC time>` together with
  /// its -wal/-shm/-journal files, with a warning naming both paths, and a fresh store starts in its place;
  /// when the damaged file is our layout, the fresh store starts with every valid row that could be read from
  /// it. Fails, touching nothing, when the directory or file cannot be created or written, or when `path`
  /// exists but is no regular file (a folder, a device).
  [[nodiscard]] static Result<std::unique_ptr<SqlitePreferences>> Open(const std::string& path);
  ~SqlitePreferences() override;

  [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const override;
  [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  [[nodiscard]] bool HasKey(std::string_view key) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  /// Reads, changes and writes inside one immediate transaction.
  int UpdateInt(std::string_view key, int defaultValue, const std::function<int(int)>& change) override;
  [[nodiscard]] PrefTable All() const override {
    Refresh();
    return cache_;
  }
  /// Also retries any write that failed earlier (disk full, database busy).
  void Save() override;

  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  /// What a damaged file of our layout still held.
  struct Salvage {
    bool found = false;     ///< the file was ours and its rows were read
    bool complete = false;  ///< every row was reached (else the read stopped at the damage)
    PrefTable rows;
    std::vector<std::string> skipped;  ///< keys of rows that break the table's rules
  };

  SqlitePreferences() = default;
  /// One attempt at opening; on failure `damaged` tells whether the file itself is at fault, and a damaged
  /// file of our layout leaves its readable rows in `salvage`.
  [[nodiscard]] static std::unique_ptr<SqlitePreferences> Connect(const std::string& path, std::string& error,
                                                                  bool& damaged, Salvage* salvage = nullptr);
  /// Writes `rows` into this (fresh) store in one transaction.
  [[nodiscard]] bool Adopt(const PrefTable& rows);
  [[nodiscard]] bool LoadRows(std::string& error, bool& damaged);
  /// Loads the rows again when another connection has committed since the last look; keys whose last write
  /// failed keep this run's value.
  void Refresh() const;
  [[nodiscard]] long long DataVersion() const;
  void Write(std::string_view key, PrefValue value);
  [[nodiscard]] bool Store(std::string_view key, PrefValue value);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;  ///< prepared once, parameters bound per write
  sqlite3_stmt* dataVersion_ = nullptr;
  mutable long long seenVersion_ = -1;
  mutable PrefTable cache_;
  std::unordered_set<std::string> unsaved_;  ///< keys whose last write failed; the cache holds their value
};

/// $XDG_DATA_HOME/blastyard/prefs.sqlite, else $HOME/.local/share/blastyard/prefs.sqlite; creates the
/// directory (a failure to do so is logged and left to OpenPreferences). ":memory:" when there is no home
/// directory at all.
[[nodiscard]] std::string DefaultPreferencesPath();

/// ":memory:" → MemoryPreferences; a path → SqlitePreferences (with its recovery of damaged files). Never
/// fails: when no database can be used there it logs an error and falls back to memory, so the game still
/// runs.
[[nodiscard]] std::unique_ptr<Preferences> OpenPreferences(const std::string& pathOrMemory);

/// The store all game code uses. A MemoryPreferences until SetPlayerPrefs is called.
[[nodiscard]] Preferences& PlayerPrefs();
/// Replaces (and destroys) the current store; references from PlayerPrefs() to the old one dangle afterwards.
/// nullptr → a fresh MemoryPreferences.
void SetPlayerPrefs(std::unique_ptr<Preferences> store);

}  // namespace engine
