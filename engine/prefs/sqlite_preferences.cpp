#include <sqlite3.h>
#include <time.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/base/log.h"
#include "engine/prefs/preferences.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Bumped with every change of layout; a file with a version we do not know is treated as foreign.
constexpr int kSchemaVersion = 1;
// Compared verbatim with the text SQLite keeps in sqlite_schema, so keep it byte-for-byte stable.
constexpr std::string_view kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type IN ('int', 'float')), "
    "value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647)) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kTypeInt = "int";
constexpr const char* kTypeFloat = "float";
// Another copy of the game holding a write lock should not stall a frame for longer than this.
constexpr int kBusyTimeoutMs = 250;
// Files SQLite may keep next to the database; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Errors that mean the file's contents are at fault (as opposed to permissions, locks or a full disk).
bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A finalized-on-scope-exit statement for the few one-off queries at open.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) {
    code_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  /// SQLITE_ROW, SQLITE_DONE or an error code (also a failed prepare's).
  int Step() {
    if (code_ != SQLITE_OK) return code_;
    return sqlite3_step(stmt_);
  }
  [[nodiscard]] sqlite3_stmt* Get() const { return stmt_; }
  [[nodiscard]] std::string Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// A key from a damaged file as a message shows it: control and non-ASCII bytes escaped, cut short.
std::string Printable(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      out += Cat("\\x", kHex[c >> 4], kHex[c & 15]);
    }
  }
  if (text.size() > kLongest) out += "...";
  return out;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Renames the database and its companion files to <path>.corrupt-<UTC time>[-n]; returns the new main path.
Result<std::string> MoveAside(const std::string& path) {
  const std::string stamp = path + ".corrupt-" + UtcStamp();
  std::string aside = stamp;
  for (int n = 2; Exists(aside) || Exists(aside + "-wal"); ++n) aside = Cat(stamp, '-', n);
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) return Error{Cat("cannot rename ", path, " to ", aside, ": ", ec.message())};
  for (const char* suffix : kCompanionSuffixes) {
    const std::string from = path + suffix;
    if (!Exists(from)) continue;
    // A log left behind would be replayed into the fresh store, so failing to move it is fatal.
    fs::rename(from, aside + suffix, ec);
    if (ec) return Error{Cat("cannot rename ", from, " to ", aside, suffix, ": ", ec.message())};
  }
  return aside;
}

// The stored value of one row, or nothing when the row breaks what our writes keep (only an outside edit
// does).
std::optional<PrefValue> RowValue(sqlite3_stmt* row, int typeColumn, int valueColumn) {
  const auto* typeText = sqlite3_column_text(row, typeColumn);
  const std::string_view type =
      typeText == nullptr ? std::string_view() : reinterpret_cast<const char*>(typeText);
  const sqlite3_int64 value = sqlite3_column_int64(row, valueColumn);
  const bool valid = sqlite3_column_type(row, typeColumn) == SQLITE_TEXT &&
                     sqlite3_column_type(row, valueColumn) == SQLITE_INTEGER && value >= INT_MIN &&
                     value <= INT_MAX && (type == kTypeInt || type == kTypeFloat);
  if (!valid) return std::nullopt;
  return PrefValue{type == kTypeInt ? PrefValue::Type::Int : PrefValue::Type::Float,
                   static_cast<std::int32_t>(value)};
}

// Every valid row into `into`; `skipped` gets the keys of invalid ones. SQLITE_DONE or the error code.
int ReadRows(sqlite3* db, PrefTable& into, std::vector<std::string>* skipped) {
  Statement rows(db, "SELECT key, type, value FROM prefs");
  int code = SQLITE_OK;
  while ((code = rows.Step()) == SQLITE_ROW) {
    // Our writes bind every key as text; a key of another type comes only from an outside edit.
    const bool textKey = sqlite3_column_type(rows.Get(), 0) == SQLITE_TEXT;
    const std::optional<PrefValue> value = RowValue(rows.Get(), 1, 2);
    if (value && textKey) {
      into.Set(rows.Text(0), *value);
    } else if (skipped != nullptr) {
      skipped->push_back(rows.Text(0));
    }
  }
  return code;
}

}  // namespace

SqlitePreferences::~SqlitePreferences() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(dataVersion_);
  // The last connection to close checkpoints the log into the database and removes it.
  sqlite3_close_v2(db_);
}

std::unique_ptr<SqlitePreferences> SqlitePreferences::Connect(const std::string& path, std::string& error,
                                                              bool& damaged, Salvage* salvage) {
  std::unique_ptr<SqlitePreferences> store(new SqlitePreferences);
  store->path_ = path;
  damaged = false;
  sqlite3*& db = store->db_;
  const auto fail = [&](int code, std::string_view what) {
    damaged = IsDamage(code);
    error = Cat(what, ": ", db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    return nullptr;
  };

  int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) return fail(code, "cannot open");
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Check what is there before changing anything, so a foreign file is moved aside as it was found: until the
  // file passes, closing must neither checkpoint its log into it nor delete that log.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  int version = -1;
  {
    Statement pragma(db, "PRAGMA user_version");
    code = pragma.Step();
    if (code != SQLITE_ROW) return fail(code, "cannot read the version");
    version = sqlite3_column_int(pragma.Get(), 0);
  }
  std::vector<std::string> objects;  // "type name" of everything in the file, for the message
  bool ours = false;
  {
    Statement schema(db, "SELECT type, name, sql FROM sqlite_schema");
    while ((code = schema.Step()) == SQLITE_ROW) {
      objects.push_back(Cat(schema.Text(0), ' ', schema.Text(1)));
      ours = schema.Text(0) == "table" && schema.Text(1) == "prefs" && schema.Text(2) == kCreateTable;
    }
    if (code != SQLITE_DONE) return fail(code, "cannot read the layout");
  }
  const bool ourLayout = objects.size() == 1 && ours && version == kSchemaVersion;
  {
    Statement check(db, "PRAGMA quick_check");
    code = check.Step();
    const std::string verdict = code == SQLITE_ROW ? check.Text(0) : std::string();
    if (verdict != "ok") {
      damaged = code == SQLITE_ROW || IsDamage(code);
      error = code == SQLITE_ROW ? Cat("damaged: ", verdict) : Cat("cannot read: ", sqlite3_errmsg(db));
      // Rows that break the table's rules (an outside edit, a bad sector) cost only themselves: what can
      // still be read is handed back for the fresh store.
      if (damaged && ourLayout && salvage != nullptr) {
        salvage->found = true;
        salvage->complete = ReadRows(db, salvage->rows, &salvage->skipped) == SQLITE_DONE;
      }
      return nullptr;
    }
  }
  const bool fresh = objects.empty() && version == 0;
  if (!fresh && !ourLayout) {
    damaged = true;
    std::string list;
    for (const auto& o : objects) list += (list.empty() ? "" : ", ") + o;
    error = Cat("not a preferences database (version ", version, ", holds: ", list.empty() ? "nothing" : list,
                ")");
    return nullptr;
  }

  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  {
    Statement mode(db, "PRAGMA journal_mode = WAL");
    code = mode.Step();
    if (code != SQLITE_ROW) return fail(code, "cannot switch to WAL mode");
    if (mode.Text(0) != "wal") {
      error = Cat("cannot switch to WAL mode (stays ", mode.Text(0), ")");
      return nullptr;
    }
  }
  if (sqlite3_db_readonly(db, "main") == 1) {
    error = "the file is read-only";
    return nullptr;
  }
  // With WAL a commit is in the log file (the OS page cache) when the write returns, which a killed process
  // cannot take back; only a power loss can, and Save() guards against that with a synced checkpoint.
  code = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return fail(code, "cannot set synchronous mode");
  if (fresh) {
    // Under the write lock, and only if no other copy of the game starting at the same moment made it first.
    code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return fail(code, "cannot create the table");
    bool stillEmpty = false;
    {
      Statement count(db, "SELECT count(*) FROM sqlite_schema");
      stillEmpty = count.Step() == SQLITE_ROW && sqlite3_column_int(count.Get(), 0) == 0;
    }
    const std::string create =
        stillEmpty ? Cat(kCreateTable, "; PRAGMA user_version = ", kSchemaVersion, "; ") : "";
    code = sqlite3_exec(db, (create + "COMMIT").c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(code, "cannot create the table");
    }
  }
  code = sqlite3_prepare_v3(db, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT, &store->dataVersion_,
                            nullptr);
  if (code != SQLITE_OK) return fail(code, "cannot prepare the version check");
  store->seenVersion_ = store->DataVersion();
  if (!store->LoadRows(error, damaged)) return nullptr;
  code = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &store->upsert_, nullptr);
  if (code != SQLITE_OK) return fail(code, "cannot prepare the write");
  return store;
}

bool SqlitePreferences::LoadRows(std::string& error, bool& damaged) {
  std::vector<std::string> skipped;
  const int code = ReadRows(db_, cache_, &skipped);
  // Losing one key beats losing all.
  for (const std::string& key : skipped)
    LogWarning("Preferences database ", path_, ": skipped key \"", key, "\" with an invalid value");
  if (code == SQLITE_DONE) return true;
  damaged = IsDamage(code);
  error = Cat("cannot load: ", sqlite3_errmsg(db_));
  return false;
}

long long SqlitePreferences::DataVersion() const {
  if (dataVersion_ == nullptr) return -1;
  const long long version =
      sqlite3_step(dataVersion_) == SQLITE_ROW ? sqlite3_column_int64(dataVersion_, 0) : -1;
  sqlite3_reset(dataVersion_);
  return version;
}

void SqlitePreferences::Refresh() const {
  const long long version = DataVersion();
  if (version == seenVersion_ || version < 0) return;
  PrefTable fresh;
  if (ReadRows(db_, fresh, nullptr) != SQLITE_DONE) return;  // keep what we have; the next read tries again
  for (const std::string& key : unsaved_) {
    if (const PrefValue* mine = cache_.Find(key)) fresh.Set(key, *mine);
  }
  cache_ = std::move(fresh);
  seenVersion_ = version;
}

Result<std::unique_ptr<SqlitePreferences>> SqlitePreferences::Open(const std::string& path) {
  // SQLite gives these names special meanings (a private in-memory or temporary database).
  if (path.empty() || path == ":memory:") return Error{Cat("Preferences path \"", path, "\" is not a file")};
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    const bool created = fs::create_directories(parent, ec);
    if (ec)
      return Error{Cat("Cannot create the preferences directory ", parent.string(), ": ", ec.message())};
    if (created) LogMessage("Preferences are kept in ", path, " (folder created)");
  }
  {
    // A folder or a device is no damaged database: moving it aside or writing into it would be wrong.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (fs::exists(st) && !fs::is_regular_file(st))
      return Error{Cat("Preferences path ", path, " is not a regular file")};
  }
  std::string error;
  bool damaged = false;
  Salvage salvage;
  auto store = Connect(path, error, damaged, &salvage);
  if (store) return store;
  if (!damaged) return Error{Cat("Cannot open preferences database ", path, ": ", error)};

  Result<std::string> aside = MoveAside(path);
  if (!aside) {
    return Error{
        Cat("Preferences database ", path, " is unreadable (", error, ") and ", aside.ErrorMessage())};
  }
  store = Connect(path, error, damaged);
  if (!store) {
    LogWarning("Preferences database ", path, " was unreadable; moved it to ", aside.Value());
    return Error{Cat("Cannot create a fresh preferences database ", path, ": ", error)};
  }
  std::string kept;
  if (salvage.found) {
    if (!store->Adopt(salvage.rows)) {
      // The fresh store stays; this run still has the rows in its cache and Save retries them.
      LogError("Cannot copy the readable rows of ", aside.Value(), " into ", path);
    }
    kept = Cat(" with the ", salvage.rows.Size(), " keys it could read");
    if (!salvage.skipped.empty()) {
      std::string keys;
      constexpr std::size_t kNamed = 3;
      for (std::size_t i = 0; i < salvage.skipped.size() && i < kNamed; ++i)
        keys += Cat(i == 0 ? "" : ", ", '"', Printable(salvage.skipped[i]), '"');
      if (salvage.skipped.size() > kNamed) keys += ", ...";
      kept += Cat(" (", salvage.skipped.size(), " rows with invalid values dropped: ", keys, ")");
    }
    if (!salvage.complete) kept += " (the rest could not be read)";
  }
  LogWarning("Preferences database ", path, salvage.found ? " was damaged (" : " was unreadable (", error,
             "); moved it to ", aside.Value(), " and started a fresh store", kept);
  return store;
}

bool SqlitePreferences::Adopt(const PrefTable& rows) {
  if (rows.Size() == 0) return true;
  rows.ForEach([&](const std::string& key, PrefValue value) { cache_.Set(key, value); });
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    rows.ForEach([&](const std::string& key, PrefValue) { unsaved_.insert(key); });
    return false;
  }
  bool stored = true;
  rows.ForEach([&](const std::string& key, PrefValue value) { stored = stored && Store(key, value); });
  if (stored && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
    seenVersion_ = DataVersion();
    return true;
  }
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  rows.ForEach([&](const std::string& key, PrefValue) { unsaved_.insert(key); });
  return false;
}

int SqlitePreferences::GetInt(std::string_view key, int defaultValue) const {
  Refresh();
  return cache_.FindInt(key).value_or(defaultValue);
}

float SqlitePreferences::GetFloat(std::string_view key, float defaultValue) const {
  Refresh();
  return cache_.FindFloat(key).value_or(defaultValue);
}

bool SqlitePreferences::HasKey(std::string_view key) const {
  Refresh();
  return cache_.Has(key);
}

void SqlitePreferences::SetInt(std::string_view key, int value) {
  Write(key, PrefValue::FromInt(value));
  Notify({PrefEvent::Kind::Int, std::string(key), value, 0.0f});
}

void SqlitePreferences::SetFloat(std::string_view key, float value) {
  Write(key, PrefValue::FromFloat(value));
  Notify({PrefEvent::Kind::Float, std::string(key), 0, value});
}

void SqlitePreferences::Write(std::string_view key, PrefValue value) {
  Refresh();  // "unchanged" must mean unchanged in the file, not in a cache another copy has overtaken
  const bool changed = cache_.Set(key, value);
  const bool pending = !unsaved_.empty() && unsaved_.contains(std::string(key));
  // Games set the same value every frame; a write that changes nothing costs no disk I/O.
  if (!changed && !pending) return;
  if (Store(key, value)) {
    if (pending) unsaved_.erase(std::string(key));
  } else if (!pending) {
    unsaved_.emplace(key);
  }
}

bool SqlitePreferences::Store(std::string_view key, PrefValue value) {
  if (key.size() > static_cast<std::size_t>(INT_MAX)) {
    LogError("Preference key of ", key.size(), " bytes is too long to save");
    return false;
  }
  // An empty view may have no data pointer, which SQLite would bind as NULL rather than "".
  const char* keyText = key.empty() ? "" : key.data();
  sqlite3_bind_text(upsert_, 1, keyText, static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsert_, 2, value.type == PrefValue::Type::Int ? kTypeInt : kTypeFloat, -1,
                    SQLITE_STATIC);
  sqlite3_bind_int(upsert_, 3, value.bits);
  const int code = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);  // the key's bytes are the caller's and die with this call
  if (code == SQLITE_DONE) return true;
  LogError("Cannot save preference \"", key, "\" to ", path_, ": ", sqlite3_errmsg(db_),
           "; kept for this run and retried at the next save");
  return false;
}

int SqlitePreferences::UpdateInt(std::string_view key, int defaultValue,
                                 const std::function<int(int)>& change) {
  Refresh();
  // IMMEDIATE takes the write lock before the read, so no other copy can write between the two.
  const bool pending = unsaved_.contains(std::string(key));  // this run's value is newer than the file's
  if (!pending && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    int current = defaultValue;
    int code = SQLITE_OK;
    {
      Statement read(db_, "SELECT type, value FROM prefs WHERE key = ?1");
      const char* keyText = key.empty() ? "" : key.data();
      if (key.size() <= static_cast<std::size_t>(INT_MAX))
        sqlite3_bind_text(read.Get(), 1, keyText, static_cast<int>(key.size()), SQLITE_TRANSIENT);
      code = read.Step();
      if (code == SQLITE_ROW) {
        const std::optional<PrefValue> stored = RowValue(read.Get(), 0, 1);
        if (stored && stored->type == PrefValue::Type::Int) current = stored->bits;
      }
    }
    if (code == SQLITE_ROW || code == SQLITE_DONE) {
      const int next = change(current);
      if (Store(key, PrefValue::FromInt(next)) &&
          sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        cache_.Set(key, PrefValue::FromInt(next));
        Notify({PrefEvent::Kind::Int, std::string(key), next, 0.0f});
        return next;
      }
    }
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // Busy past the timeout, a full disk, or earlier writes still unsaved: this run keeps the value and Save
  // retries the write (as a plain write, so a copy running meanwhile may be overwritten).
  LogWarning("Cannot update preference \"", key, "\" in ", path_, " in one step: ", sqlite3_errmsg(db_));
  const int next = change(cache_.FindInt(key).value_or(defaultValue));
  SetInt(key, next);
  return next;
}

void SqlitePreferences::Save() {
  const std::vector<std::string> retry(unsaved_.begin(), unsaved_.end());
  for (const std::string& key : retry) {
    const PrefValue* value = cache_.Find(key);
    if (value == nullptr || Store(key, *value)) unsaved_.erase(key);
  }
  // TRUNCATE also keeps the log file from growing across a long session.
  const int code = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (code != SQLITE_OK) LogWarning("Cannot flush preferences to ", path_, ": ", sqlite3_errmsg(db_));
  Notify({PrefEvent::Kind::Flush, {}, 0, 0.0f});
}

}  // namespace engine
