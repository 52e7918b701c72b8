// Behaviour both backends share, run over each; then the process-wide store and the default path.

#include "engine/prefs/preferences.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/base/bit_cast.h"
#include "engine/base/log.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

using testing::TempDir;

// Each backend as the typed test sees it: a store, and a way to close and open it again.
struct MemoryBackend {
  std::unique_ptr<Preferences> Open() { return std::make_unique<MemoryPreferences>(); }
  // Memory forgets nothing while it lives: "reopening" hands back the same object.
  std::unique_ptr<Preferences> Reopen(std::unique_ptr<Preferences> old) { return old; }
};

struct SqliteBackend {
  std::unique_ptr<Preferences> Open() {
    auto opened = SqlitePreferences::Open(dir.File("prefs.sqlite"));
    EXPECT_TRUE(opened.Ok()) << opened.ErrorMessage();
    return opened.Ok() ? std::unique_ptr<Preferences>(opened.Take()) : std::make_unique<MemoryPreferences>();
  }
  std::unique_ptr<Preferences> Reopen(std::unique_ptr<Preferences> old) {
    old.reset();  // closes the database before it is opened again
    return Open();
  }
  TempDir dir;
};

template <class Backend>
class PreferencesTest : public ::testing::Test {
 protected:
  Backend backend;
  std::unique_ptr<Preferences> prefs = backend.Open();
  LogCapture log;
};

// No name generator: ctest names the typed cases after the backend type from gtest's numbered names and
// garbles any other.
using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(PreferencesTest, Backends);

const std::string kNulKey("a\0b", 3);
const std::string kLongKey(2000, 'k');

TYPED_TEST(PreferencesTest, TypedReadsDefaultsAndReplacementSurviveReopen) {
  Preferences& p = *this->prefs;
  EXPECT_EQ(p.GetInt("nothing"), 0);  // the defaults' defaults
  EXPECT_EQ(p.GetFloat("nothing"), 0.0f);

  p.SetInt("coins", 42);
  p.SetFloat("volume", 0.5f);
  p.SetInt("swapToFloat", 7);
  p.SetFloat("swapToFloat", 2.5f);
  p.SetFloat("swapToInt", 1.5f);
  p.SetInt("swapToInt", -3);
  p.SetInt("", 5);
  p.SetInt("'); DROP TABLE prefs; --", 1);
  p.SetFloat("名前.ü", 3.0f);
  p.SetInt(kNulKey, 2);
  p.SetInt(kLongKey, 9);

  struct Case {
    std::string key;
    std::optional<int> asInt;      // nullopt: reads the default
    std::optional<float> asFloat;  // nullopt: reads the default
  };
  const Case cases[] = {
      {"coins", 42, {}},          // an int read as a float yields the default
      {"volume", {}, 0.5f},       // and a float read as an int
      {"swapToFloat", {}, 2.5f},  // a write of the other type replaces the key
      {"swapToInt", -3, {}},
      {"missing", {}, {}},
      {"Coins", {}, {}},                    // keys are case-sensitive
      {"", 5, {}},                          // the empty key is a key like any other
      {"'); DROP TABLE prefs; --", 1, {}},  // key text never becomes SQL
      {"名前.ü", {}, 3.0f},
      {kNulKey, 2, {}},  // a NUL inside a key is part of it...
      {"a", {}, {}},     // ...not its end
      {kLongKey, 9, {}},
  };
  constexpr int kIntDefault = 99;
  constexpr float kFloatDefault = -1.0f;
  for (int pass = 0; pass < 2; ++pass) {
    Preferences& q = *this->prefs;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << (pass == 0 ? "before" : "after") << " reopen, key \"" << c.key << '"');
      EXPECT_EQ(q.HasKey(c.key), c.asInt.has_value() || c.asFloat.has_value());
      EXPECT_EQ(q.GetInt(c.key, kIntDefault), c.asInt.value_or(kIntDefault));
      EXPECT_EQ(q.GetFloat(c.key, kFloatDefault), c.asFloat.value_or(kFloatDefault));
    }
    this->prefs = this->backend.Reopen(std::move(this->prefs));
  }
  EXPECT_EQ(this->log.Count(LogLevel::Error), 0) << this->log.Dump();
}

TYPED_TEST(PreferencesTest, ValuesRoundTripBitExactAcrossReopen) {
  const std::uint32_t floatBits[] = {
      0x00000000u,  // +0
      0x80000000u,  // -0, which compares equal to +0 but is not the same value
      0x00000001u,  // smallest subnormal
      0x7f7fffffu,  // largest finite
      0x7f800000u,  // +inf
      0xff800000u,  // -inf
      0x7fc00000u,  // quiet NaN
      0xffc12345u,  // negative NaN with a payload
      0x7f800001u,  // signalling NaN
  };
  const int ints[] = {INT_MIN, INT_MAX, -1, 0};
  for (std::uint32_t bits : floatBits) this->prefs->SetFloat(Cat("f", bits), BitCast<float>(bits));
  for (int v : ints) this->prefs->SetInt(Cat("i", v), v);
  this->prefs = this->backend.Reopen(std::move(this->prefs));
  for (std::uint32_t bits : floatBits) {
    EXPECT_EQ(BitCast<std::uint32_t>(this->prefs->GetFloat(Cat("f", bits), 1.0f)), bits) << std::hex << bits;
  }
  for (int v : ints) EXPECT_EQ(this->prefs->GetInt(Cat("i", v), 7), v);
}

std::string Describe(const PrefEvent& e) {
  switch (e.kind) {
    case PrefEvent::Kind::Int:
      return Cat("int ", e.key, '=', e.intValue);
    case PrefEvent::Kind::Float:
      return Cat("float ", e.key, '=', e.floatValue);
    case PrefEvent::Kind::Flush:
      return Cat("flush", e.key);
  }
  return "?";
}

TYPED_TEST(PreferencesTest, ObserverSeesEveryWriteAndFlushInOrder) {
  std::vector<std::string> seen;
  // The persist hook (a browser copies the file out from it) hears the same moments, on its own.
  int persisted = 0;
  this->prefs->SetPersistHook([&] { ++persisted; });
  // The observer runs after the write: the store already reads the new value.
  this->prefs->SetObserver([&](const PrefEvent& e) {
    seen.push_back(Describe(e));
    if (e.kind == PrefEvent::Kind::Int) {
      EXPECT_EQ(this->prefs->GetInt(e.key, -999), e.intValue);
    }
  });
  this->prefs->SetInt("level", 3);
  this->prefs->SetInt("level", 3);  // unchanged, still reported
  this->prefs->SetFloat("level", 0.25f);
  this->prefs->Save();
  this->prefs->Save();
  this->prefs->SetObserver(nullptr);
  this->prefs->SetInt("quiet", 1);
  EXPECT_EQ(this->prefs->UpdateInt("coins", 0, [](int c) { return c + 25; }), 25);  // how coins change
  const std::vector<std::string> expected = {"int level=3", "int level=3", "float level=0.25", "flush",
                                             "flush"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(persisted, 7);
  this->prefs->SetPersistHook(nullptr);
  this->prefs->Save();
  EXPECT_EQ(persisted, 7);
}

TEST(PlayerPrefs, DefaultsToMemoryAndCanBeReplaced) {
  PlayerPrefs().SetInt("playerPrefsTest", 4);
  EXPECT_EQ(PlayerPrefs().GetInt("playerPrefsTest"), 4);
  EXPECT_NE(dynamic_cast<MemoryPreferences*>(&PlayerPrefs()), nullptr);

  auto custom = std::make_unique<MemoryPreferences>();
  Preferences* raw = custom.get();
  SetPlayerPrefs(std::move(custom));
  EXPECT_EQ(&PlayerPrefs(), raw);
  EXPECT_FALSE(PlayerPrefs().HasKey("playerPrefsTest"));

  PlayerPrefs().SetInt("playerPrefsTest", 5);
  SetPlayerPrefs(nullptr);  // a fresh, empty memory store
  EXPECT_FALSE(PlayerPrefs().HasKey("playerPrefsTest"));
  PlayerPrefs().SetInt("playerPrefsTest", 6);
  EXPECT_EQ(PlayerPrefs().GetInt("playerPrefsTest"), 6);
  SetPlayerPrefs(nullptr);
}

// Sets or unsets an environment variable for one scope.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvOverride() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultPreferencesPath, FollowsXdgDataHomeElseHomeAndCreatesTheDirectory) {
  TempDir dir;
  const std::string data = dir.File("data");
  const std::string home = dir.File("home");
  const std::string fromData = data + "/blastyard/prefs.sqlite";
  const std::string fromHome = home + "/.local/share/blastyard/prefs.sqlite";
  struct Case {
    const char* xdg;  // nullptr: unset
    std::string expected;
  };
  const Case cases[] = {
      {data.c_str(), fromData},
      {nullptr, fromHome},
      {"", fromHome},               // empty counts as unset
      {"relative/data", fromHome},  // relative values are ignored, as XDG says
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg == nullptr ? "unset" : c.xdg);
    EnvOverride xdg("XDG_DATA_HOME", c.xdg);
    EnvOverride homeEnv("HOME", home.c_str());
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::filesystem::remove_all(home, ec);
    EXPECT_EQ(DefaultPreferencesPath(), c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(c.expected).parent_path()));
  }
}

}  // namespace
}  // namespace engine
