// A page's address query becomes the same command-line words the desktop game takes, and goes through the
// same parser, so a page reports a bad value with the desktop's message.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/app_options.h"

namespace app {
namespace {

TEST(QueryArguments, BecomeCommandLineWords) {
  struct Case {
    std::string_view query;
    std::vector<std::string> words;
    std::vector<std::string> ignored;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"?", {}, {}},
      {"?seed=7&bot&scene=Hexagon", {"--seed", "7", "--bot", "--scene", "Hexagon"}, {}},
      {"seconds=30&fps=1", {"--seconds", "30", "--fps"}, {}},
      {"?bot=0&fps=false&bot=no", {}, {}},
      // Decoding: "+" and %20 are spaces, %41 is A; a broken escape stays as it is.
      {"?scene=Two+Big%20Rooms%41&seed=%4", {"--scene", "Two Big RoomsA", "--seed", "%4"}, {}},
      // Other parameters (tracking tags, file options a page cannot have) are named and left out.
      {"?utm_source=x&prefs=/etc/passwd&&trace=t&bot", {"--bot"}, {"utm_source", "prefs", "trace"}},
      // A fragment is not part of the query.
      {"?seed=3#bot", {"--seed", "3"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ignored;
    EXPECT_EQ(ArgumentsFromQuery(c.query, ignored), c.words) << c.query;
    EXPECT_EQ(ignored, c.ignored) << c.query;
  }
}

TEST(QueryArguments, BadValuesGetTheParsersMessage) {
  auto parse = [](std::string_view query) {
    std::vector<std::string> ignored;
    const std::vector<std::string> words = ArgumentsFromQuery(query, ignored);
    return ParseArguments(std::vector<std::string_view>(words.begin(), words.end()));
  };
  const engine::Result<AppOptions> good = parse("?seed=12&bot&seconds=2.5&scene=Platforms");
  ASSERT_TRUE(good) << good.ErrorMessage();
  EXPECT_EQ(good.Value().seed, 12u);
  EXPECT_TRUE(good.Value().bot);
  EXPECT_EQ(good.Value().seconds, 2.5);
  EXPECT_EQ(good.Value().scene, "Platforms");

  for (const std::string_view query : {"?seed", "?seed=-1", "?seconds=0", "?scene="}) {
    const engine::Result<AppOptions> bad = parse(query);
    EXPECT_FALSE(bad) << query;
  }
  EXPECT_EQ(parse("?seed=x").ErrorMessage(), "--seed needs a non-negative integer, not \"x\"");
}

}  // namespace
}  // namespace app
