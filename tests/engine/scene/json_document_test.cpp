// Content files are parsed with bounds: nesting deeper than any real file is an error naming the file and
// line, and a file is read only up to a size no real file reaches; a folder is not a file.
#include "engine/scene/json_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scene_runner.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(JsonDocument, NestingPastTheLimitIsAnErrorWithFileAndLine) {
  const struct {
    const char* what;
    std::string json;
    const char* where;  ///< the message's start
  } cases[] = {
      {"arrays 100,000 deep on one line", Repeat("[", 100000) + Repeat("]", 100000), "deep.json:1: "},
      // One child a line after the first: the 50th, on line 51, opens the 101st level.
      {"children 10,000 deep",
       "{\"objects\": [\n" + Repeat("{\"name\": \"A\", \"children\": [\n", 10000) + Repeat("]}", 10000) +
           "]}",
       "deep.json:51: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Result<std::shared_ptr<const JsonDocument>> doc = ParseJsonDocument(c.json, "deep.json");
    ASSERT_FALSE(doc.Ok());
    EXPECT_EQ(doc.ErrorMessage().rfind(c.where, 0), 0u) << doc.ErrorMessage();
    EXPECT_NE(doc.ErrorMessage().find("nest deeper than 100 levels"), std::string::npos)
        << doc.ErrorMessage();
  }
  // The deepest allowed still parses, and a scene at the limit's edge loads through the loader.
  EXPECT_TRUE(ParseJsonDocument(Repeat("[", kMaxContentDepth) + Repeat("]", kMaxContentDepth), "ok").Ok());
  testing::SceneRunner run;
  const std::string scene =
      "{\"objects\": [" + Repeat("{\"name\": \"A\", \"children\": [", 40) + Repeat("]}", 40) + "]}";
  EXPECT_TRUE(run.GetWorld().LoadSceneText(scene, "nested").Ok());
  const Status deep = run.GetWorld().LoadSceneText(
      "{\"objects\": [" + Repeat("{\"name\": \"A\", \"children\": [", 10000) + Repeat("]}", 10000) + "]}",
      "deep");
  ASSERT_FALSE(deep.Ok());
  EXPECT_NE(deep.ErrorMessage().find("deep:1: arrays and objects nest deeper"), std::string::npos)
      << deep.ErrorMessage();
}

TEST(JsonDocument, FilesAreReadUpToALimitAndFoldersRefused) {
  testing::TempDir dir;
  const std::string file = (dir.Path() / "a.json").string();
  std::ofstream(file) << R"({"objects": []})";
  EXPECT_TRUE(LoadJsonDocument(file).Ok());

  const struct {
    const char* what;
    std::string path;
    std::size_t limit;
    const char* message;
  } cases[] = {
      {"a folder", dir.Path().string(), kMaxContentFileBytes, ": is a folder, not a file"},
      {"a file one byte too long", file, 14, ": longer than"},
      {"an endless device", "/dev/zero", std::size_t{1} << 20, ": longer than 1 MB"},
      {"a missing file", (dir.Path() / "none.json").string(), kMaxContentFileBytes, ": cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Result<std::string> text = ReadWholeFile(c.path, c.limit, "the file");
    ASSERT_FALSE(text.Ok());
    EXPECT_EQ(text.ErrorMessage().rfind("the file", 0), 0u) << text.ErrorMessage();
    EXPECT_NE(text.ErrorMessage().find(c.message), std::string::npos) << text.ErrorMessage();
  }
  Result<std::string> exact = ReadWholeFile(file, 15, "the file");
  ASSERT_TRUE(exact.Ok()) << exact.ErrorMessage();
  EXPECT_EQ(exact.Value().size(), 15u);
  EXPECT_FALSE(LoadJsonDocument(dir.Path().string()).Ok());
}

}  // namespace
}  // namespace engine
