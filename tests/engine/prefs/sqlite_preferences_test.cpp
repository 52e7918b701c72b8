// What only the SQLite backend promises: writes survive a killed process, damaged files are moved aside, and
// an unusable location falls back to memory.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <vector>

#include "engine/base/log.h"
#include "engine/prefs/preferences.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

std::unique_ptr<SqlitePreferences> OpenOk(const std::string& path) {
  auto opened = SqlitePreferences::Open(path);
  EXPECT_TRUE(opened.Ok()) << opened.ErrorMessage();
  return opened.Ok() ? opened.Take() : nullptr;
}

void Exec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Overwrites, type changes and fresh keys, ending on a write so a kill right after it tests the last one too.
constexpr int kRunKeys = 40;
void WriteRun(Preferences& p) {
  for (int i = 0; i < 400; ++i) {
    if (i % 3 == 0) {
      p.SetFloat(Cat("key", i % kRunKeys), static_cast<float>(i) * 0.125f);
    } else {
      p.SetInt(Cat("key", i % kRunKeys), i * 1000 + 7);
    }
  }
  p.SetInt("last", 123456);
}

// The web build runs one process (fork fails under node): the tests of two processes are desktop only.
#if defined(__EMSCRIPTEN__)
#define SKIP_WITHOUT_PROCESSES() GTEST_SKIP() << "one process on the web"
#else
#define SKIP_WITHOUT_PROCESSES() static_cast<void>(0)
#endif

TEST(SqlitePreferences, ProcessKilledRightAfterItsWritesKeepsEveryOne) {
  SKIP_WITHOUT_PROCESSES();
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child never returns into the test runner: it writes, tells the parent, and waits to be killed.
    close(pipeFds[0]);
    auto opened = SqlitePreferences::Open(path);
    if (!opened) _exit(2);
    auto store = opened.Take();
    WriteRun(*store);
    const char done = 'w';
    if (write(pipeFds[1], &done, 1) != 1) _exit(3);
    for (;;) pause();
  }
  close(pipeFds[1]);
  char signal = 0;
  const ssize_t got = read(pipeFds[0], &signal, 1);
  kill(child, SIGKILL);
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(got, 1) << "the child failed before its writes, status " << status;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The writes live only in the log: nothing was checkpointed or closed.
  EXPECT_GT(fs::file_size(path + "-wal"), 0u);

  MemoryPreferences expected;
  WriteRun(expected);
  LogCapture log;
  auto reopened = OpenOk(path);
  ASSERT_NE(reopened, nullptr);
  std::vector<std::string> keys = {"last"};
  for (int i = 0; i < kRunKeys; ++i) keys.push_back(Cat("key", i));
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(reopened->HasKey(key));
    EXPECT_EQ(reopened->GetInt(key, -1), expected.GetInt(key, -1));
    EXPECT_EQ(reopened->GetFloat(key, -1.0f), expected.GetFloat(key, -1.0f));
  }
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.Dump();
}

// Paths in the directory named <file>.corrupt-* other than the companions of the main one.
std::vector<std::string> MovedAside(const TempDir& dir, const std::string& file) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(file + ".corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

TEST(SqlitePreferences, DamagedFileIsMovedAsideWithItsLogAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"random bytes, with a log beside them",
       [](const std::string& path) {
         WriteBytes(path, RandomBytes(8192, 1));
         // A log left behind would be replayed into the fresh store, so it must move with its database.
         // (Next to a readable database SQLite itself discards a log like this, hence only here.)
         WriteBytes(path + "-wal", RandomBytes(4096, 2));
       }},
      {"SQLite file of another program",
       [](const std::string& path) {
         Exec(path, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
       }},
      {"a prefs table of another shape",
       [](const std::string& path) {
         Exec(path,
              "CREATE TABLE prefs (key TEXT PRIMARY KEY, value REAL); INSERT INTO prefs VALUES ('old', 1);");
       }},
      {"our store cut short",
       [](const std::string& path) {
         {
           auto store = OpenOk(path);
           for (int i = 0; i < 3000; ++i) store->SetInt(Cat("old", i, std::string(40, 'x')), i);
         }
         fs::resize_file(path, fs::file_size(path) / 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite");
    c.make(path);
    const std::string original = ReadBytes(path);
    const std::string log = fs::exists(path + "-wal") ? ReadBytes(path + "-wal") : std::string();

    LogCapture capture;
    auto store = OpenOk(path);
    ASSERT_NE(store, nullptr);
    const std::vector<std::string> aside = MovedAside(dir, "prefs.sqlite");
    ASSERT_EQ(aside.size(), 1u);
    // Compared as booleans: a failure would otherwise print kilobytes of noise.
    EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the database was changed before it was moved aside";
    if (!log.empty()) {
      EXPECT_TRUE(ReadBytes(aside[0] + "-wal") == log) << "its log was not moved with it";
    }
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, path + " ")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, aside[0])) << capture.Dump();
    EXPECT_EQ(capture.Count(LogLevel::Error), 0) << capture.Dump();

    EXPECT_FALSE(store->HasKey("old"));
    store->SetInt("fresh", 1);
    store.reset();
    auto reopened = OpenOk(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("fresh"), 1);
    EXPECT_EQ(MovedAside(dir, "prefs.sqlite").size(), 1u);
  }
}

// Rows only an outside edit can make (the table's checks switched off): the file is moved aside as before,
// but the fresh store keeps every good row, so 500 coins stay 500.
TEST(SqlitePreferences, BadRowsCostOnlyThemselves) {
  const struct {
    const char* name;
    const char* row;  // key 'Bad'
    bool movedAside;
  } cases[] = {
      {"text value", "('Bad', 'int', 'lots')", true},
      {"blob value", "('Bad', 'int', X'00ff')", true},
      {"2^40", "('Bad', 'int', 1099511627776)", true},
      {"unknown type", "('Bad', 'double', 7)", true},
      // Passes the table's checks, so the file stays and only the row is skipped.
      {"real value", "('Bad', 'float', 1.5)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite");
    {
      auto store = OpenOk(path);
      ASSERT_NE(store, nullptr);
      store->SetInt("Coins", 500);
      store->SetFloat("Volume", 0.25f);
      store->SetInt("Level", -3);
    }
    Exec(path, Cat("PRAGMA ignore_check_constraints = ON; INSERT INTO prefs VALUES ", c.row, ";").c_str());
    const std::string original = ReadBytes(path);

    LogCapture capture;
    auto store = OpenOk(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Coins"), 500);
    EXPECT_EQ(store->GetFloat("Volume"), 0.25f);
    EXPECT_EQ(store->GetInt("Level"), -3);
    EXPECT_FALSE(store->HasKey("Bad"));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"Bad\"")) << capture.Dump();
    EXPECT_EQ(capture.Count(LogLevel::Error), 0) << capture.Dump();
    const std::vector<std::string> aside = MovedAside(dir, "prefs.sqlite");
    ASSERT_EQ(aside.size(), c.movedAside ? 1u : 0u);
    if (c.movedAside) {
      EXPECT_TRUE(ReadBytes(aside[0]) == original)
          << "the damaged file was changed before it was moved aside";
      EXPECT_TRUE(capture.Contains(LogLevel::Warning, "3 keys")) << capture.Dump();
    }

    // The kept rows are in the file, not only in this run's memory, and the file is sound now.
    store.reset();
    LogCapture again;
    auto reopened = OpenOk(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("Coins"), 500);
    EXPECT_EQ(reopened->GetFloat("Volume"), 0.25f);
    EXPECT_EQ(MovedAside(dir, "prefs.sqlite").size(), aside.size());
    if (c.movedAside) {
      EXPECT_EQ(again.Count(LogLevel::Warning), 0) << again.Dump();
    }
  }
}

TEST(SqlitePreferences, UnusableLocationFallsBackToMemoryAndTouchesNothing) {
  TempDir dir;
  WriteBytes(dir.File("plain-file"), "not a directory");
  fs::create_directory(dir.File("a-directory"));
  const std::string cases[] = {
      dir.File("plain-file/sub/prefs.sqlite"),  // its directory cannot be created (even by root)
      dir.File("a-directory"),                  // the path names a directory, which is no damaged database
      "/dev/null",                              // a device: SQLite would make an empty store of it
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    LogCapture capture;
    EXPECT_FALSE(SqlitePreferences::Open(path).Ok());
    auto store = OpenPreferences(path);
    ASSERT_NE(dynamic_cast<MemoryPreferences*>(store.get()), nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1) << capture.Dump();
    store->SetInt("still", 2);
    EXPECT_EQ(store->GetInt("still"), 2);
  }
  EXPECT_EQ(ReadBytes(dir.File("plain-file")), "not a directory");
  EXPECT_FALSE(fs::exists("/dev/null-wal") || fs::exists("/dev/null-journal"));
  EXPECT_TRUE(fs::is_directory(dir.File("a-directory")));
  EXPECT_TRUE(MovedAside(dir, "a-directory").empty());
}

TEST(SqlitePreferences, WriteBlockedByAnotherWriterIsKeptAndSavedLater) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  auto store = OpenOk(path);
  ASSERT_NE(store, nullptr);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture capture;
  store->SetInt("coins", 10);  // fails: the other connection holds the write lock
  EXPECT_EQ(capture.Count(LogLevel::Error, "coins"), 1) << capture.Dump();
  EXPECT_EQ(store->GetInt("coins"), 10);  // the game goes on seeing what it wrote
  store->SetInt("coins", 10);             // the same value again is not skipped while unsaved
  EXPECT_EQ(capture.Count(LogLevel::Error, "coins"), 2);

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  store->Save();
  EXPECT_EQ(capture.Count(LogLevel::Error), 2) << capture.Dump();
  store.reset();
  auto reopened = OpenOk(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetInt("coins"), 10);
}

// Two copies of the game on one file: what one writes, the other reads next, and an unchanged-looking write
// of a value the other has changed still reaches the file.
TEST(SqlitePreferences, TwoStoresOnOneFileSeeEachOthersWrites) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  auto a = OpenOk(path);
  auto b = OpenOk(path);
  ASSERT_TRUE(a && b);
  a->SetInt("SoundOff", 1);
  a->SetFloat("Power", 1.5f);
  EXPECT_EQ(b->GetInt("SoundOff"), 1);
  EXPECT_EQ(b->GetFloat("Power"), 1.5f);
  b->SetInt("SoundOff", 0);
  EXPECT_EQ(a->GetInt("SoundOff", -1), 0);
  b->SetInt("SoundOff", 1);
  a->SetInt("SoundOff", 0);  // a last saw 0, but the file holds b's 1
  b.reset();
  a.reset();
  EXPECT_EQ(OpenOk(path)->GetInt("SoundOff", -1), 0);
}

// Two processes adding coins at once on one file: every increment counts.
TEST(SqlitePreferences, IncrementsFromTwoProcessesAddUp) {
  SKIP_WITHOUT_PROCESSES();
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  OpenOk(path)->SetInt("Coins", 100);  // closed again: SQLite connections must not cross a fork
  constexpr int kEach = 150;
  std::vector<pid_t> children;
  for (int c = 0; c < 2; ++c) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      LogCapture quiet;
      auto opened = SqlitePreferences::Open(path);
      if (!opened) _exit(2);
      auto mine = opened.Take();
      for (int i = 0; i < kEach; ++i) {
        (void)mine->GetInt("Coins");  // the game reads the balance between awards
        mine->UpdateInt("Coins", 0, [c](int v) { return v + (c == 0 ? 1 : 10); });
      }
      // A fallback to a plain write would make the sum come out wrong; say so distinctly.
      _exit(quiet.Count(LogLevel::Warning) + quiet.Count(LogLevel::Error) == 0 ? 0 : 3);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  EXPECT_EQ(OpenOk(path)->GetInt("Coins"), 100 + kEach * 11);
}

}  // namespace
}  // namespace engine
