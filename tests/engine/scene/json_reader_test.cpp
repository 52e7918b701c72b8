// The shared reader of content recipes: typed reads with their ranges, and errors that say file, line and
// key.
#include "engine/scene/json_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace engine {
namespace {

enum class Wave { Sine, Square };

TEST(JsonReader, TypedReadsCheckTypeAndRangeAndNameTheirPlace) {
  auto doc = ParseJsonDocument(R"({"layers": [
    {"n": 2.5, "big": 1e300, "i": 3, "huge": 18446744073709551615, "b": true, "name": "", "wave": "saw",
     "odd": 1}]})",
                               "Test.json");
  ASSERT_TRUE(doc.Ok()) << doc.ErrorMessage();
  const JsonReader root(*doc.Value(), doc.Value()->root);
  const JsonReader layer = root.Item("layers", 0);
  EXPECT_EQ(layer.Place(), "layers[0]");
  EXPECT_EQ(layer.Path("n"), "layers[0].n");
  // A part that opens with a bracket is joined without a dot, so list positions read as
  // layers[0][2].
  EXPECT_EQ(layer.Path("[2]"), "layers[0][2]");

  // The start values differ from what the good reads must store (-1 lies below both number
  // ranges), so a read that reports Ok without writing its output would show.
  double d = -1;
  float f = -1;
  int i = -1;
  bool b = false;
  std::string name = "kept";
  Wave wave = Wave::Sine;
  ASSERT_TRUE(layer.Number("n", 0.0, 3.0, d).Ok());
  EXPECT_EQ(d, 2.5);
  ASSERT_TRUE(layer.Number("absent", 0.0, 3.0, d).Ok());
  EXPECT_EQ(d, 2.5) << "an absent key keeps the default";
  ASSERT_TRUE(layer.Int("i", 0, 5, i).Ok());
  EXPECT_EQ(i, 3);
  ASSERT_TRUE(layer.Bool("b", b).Ok());
  EXPECT_TRUE(b);

  // The reads run while this array is built, before the loop checks a status. "big" fits a double
  // but not a float, so it must fail even between infinite bounds; "huge" is 2^64 - 1, more than a
  // signed 64-bit integer holds.
  const struct {
    const char* what;
    Status status;
    const char* message;
  } faults[] = {
      {"out of range", layer.Number("n", 0.0, 1.0, d), "Test.json:2: layers[0].n: must be between 0 and 1"},
      {"too large for a float",
       layer.Number("big", -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                    f),
       "layers[0].big: must be between"},
      {"not a whole number", layer.Int("n", 0, 5, i), "layers[0].n: expected a whole number between 0 and 5"},
      {"past every int", layer.Int("huge", 0, 5, i), "layers[0].huge: expected a whole number"},
      {"not a boolean", layer.Bool("n", b), "layers[0].n: expected true or false"},
      {"an empty name", layer.Name("name", name), "layers[0].name: expected a name"},
      {"no name at all", layer.Name("absent", name), "layers[0].absent: expected a name"},
      {"not among the choices",
       layer.Choice<Wave>("wave", {{"sine", Wave::Sine}, {"square", Wave::Square}}, wave),
       "layers[0].wave: expected one of: sine, square"},
      {"an unknown key", layer.KnownKeys({"n", "big", "i", "huge", "b", "name", "wave"}),
       "Test.json:3: layers[0].odd: unknown key"},
      {"not an object", layer.Nested(layer.At("n"), "n").KnownKeys({}), "layers[0].n: expected an object"},
  };
  for (const auto& c : faults) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.status.Ok());
    EXPECT_NE(c.status.ErrorMessage().find(c.message), std::string::npos) << c.status.ErrorMessage();
  }
  EXPECT_EQ(f, -1) << "a failed read leaves its output alone";
  // The 3 comes from the good read above; both failing Int reads, of 2.5 and of 2^64 - 1, left it
  // there.
  EXPECT_EQ(i, 3);
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(wave, Wave::Sine);
}

}  // namespace
}  // namespace engine
