/*
 * Checks and converts the values of one JSON object, turning a wrong one into an error that names
 * the file, line and key path. A read looks its key up, tests the value in place or through one of
 * the static To* checks, and writes the output only once the test has passed. Failed reads end in
 * Fail, which joins the document's line for the value with the text built by Path.
 */
#include "engine/scene/json_reader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "engine/base/str.h"

namespace engine {

// Path "layers" with key "[2]" gives "layers[2]", and that with key "radius" gives
// "layers[2].radius".
std::string JsonReader::Path(std::string_view key) const {
  if (path_.empty() || key.empty()) return path_ + std::string(key);
  return path_ + (key.front() == '[' ? "" : ".") + std::string(key);
}

// Nothing is checked here: the caller first makes sure that the key holds a list with more than i
// items.
JsonReader JsonReader::Item(std::string_view key, std::size_t i) const {
  return JsonReader(doc_, At(key).at(i), Cat(Path(key), "[", i, "]"));
}

Status JsonReader::KnownKeys(std::initializer_list<std::string_view> keys) const {
  if (!object_.is_object()) return Fail(object_, "", "expected an object");
  for (const auto& [key, value] : object_.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) return Fail(value, key, "unknown key");
  }
  return {};
}

bool JsonReader::ToNumber(const Json& v, double lo, double hi, double& out) {
  if (!v.is_number()) return false;
  const double x = v.get<double>();
  // NaN compares false with both bounds, so the range test alone would let it through.
  if (!std::isfinite(x) || x < lo || x > hi) return false;
  out = x;
  return true;
}

bool JsonReader::ToFloat(const Json& v, float lo, float hi, float& out) {
  double x = 0;
  // Infinite bounds are cut to the largest float first, so 1e300 is refused even when hi is
  // infinity and the cast below stays defined.
  if (!ToNumber(v, std::max(static_cast<double>(lo), -static_cast<double>(FLT_MAX)),
                std::min(static_cast<double>(hi), static_cast<double>(FLT_MAX)), x)) {
    return false;
  }
  out = static_cast<float>(x);
  return true;
}

// A number written as 3.0 is stored as floating point and so is refused, although its value is
// whole.
bool JsonReader::ToInt(const Json& v, int lo, int hi, int& out) {
  // Compared as a double first: an unsigned value past the signed range would not convert.
  if (!v.is_number_integer() || v.get<double>() < lo || v.get<double>() > hi) return false;
  out = static_cast<int>(v.get<std::int64_t>());
  return true;
}

Status JsonReader::Number(std::string_view key, double lo, double hi, double& out) const {
  if (!Has(key)) return {};
  const Json& v = At(key);
  if (!v.is_number()) return Fail(v, key, "expected a number");
  if (!ToNumber(v, lo, hi, out)) return Fail(v, key, Cat("must be between ", lo, " and ", hi));
  return {};
}

Status JsonReader::Number(std::string_view key, float lo, float hi, float& out) const {
  if (!Has(key)) return {};
  const Json& v = At(key);
  if (!v.is_number()) return Fail(v, key, "expected a number");
  if (!ToFloat(v, lo, hi, out)) return Fail(v, key, Cat("must be between ", lo, " and ", hi));
  return {};
}

Status JsonReader::Int(std::string_view key, int lo, int hi, int& out) const {
  if (!Has(key)) return {};
  const Json& v = At(key);
  if (!ToInt(v, lo, hi, out)) return Fail(v, key, Cat("expected a whole number between ", lo, " and ", hi));
  return {};
}

Status JsonReader::Bool(std::string_view key, bool& out) const {
  if (!Has(key)) return {};
  const Json& v = At(key);
  if (!v.is_boolean()) return Fail(v, key, "expected true or false");
  out = v.get<bool>();
  return {};
}

Status JsonReader::Name(std::string_view key, std::string& out) const {
  if (!Has(key)) return Missing(key, "expected a name");
  const Json& v = At(key);
  if (!v.is_string() || v.get<std::string>().empty()) return Fail(v, key, "expected a name");
  out = v.get<std::string>();
  return {};
}

Error JsonReader::Fail(const Json& at, std::string_view key, std::string_view message) const {
  const std::string path = Path(key);
  return Error{Cat(doc_.Where(at), ": ", path.empty() ? std::string() : path + ": ", message)};
}

}  // namespace engine
