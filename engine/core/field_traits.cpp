/*
 * Checks content JSON against the shape a field expects and stores the converted value, or returns
 * an error that says what was found instead. The float, vector and Euler-angle readers in the
 * header all funnel into ReadFloats, while the two colour readers share one hex parser for their
 * string form. Colours and layer masks are gathered in a local and assigned at the end, so a
 * failed read leaves those fields as they were.
 */
#include "engine/core/field_traits.h"

#include <cctype>
#include <cstdlib>

namespace engine {
namespace field_detail {

std::string TypeNameOf(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a bool";
    // The JSON library stores non-negative integers it parses as unsigned and negative ones as
    // signed, so both must give the same wording.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

// `out` must point at n adjacent floats; the vector readers pass the address of x and rely on y
// and z following it. With n of 1 a bare number is expected, not a one-element list. Elements are
// stored as they are checked, so an error at element 2 comes after 0 and 1 were written.
Status ReadFloats(const Json& v, float* out, int n, const char* what) {
  if (n == 1) {
    if (!v.is_number()) return Error{std::string("expected ") + what + ", found " + TypeNameOf(v)};
    const double d = v.get<double>();
    out[0] = static_cast<float>(d);
    return {};
  }
  if (!v.is_array() || static_cast<int>(v.size()) != n) {
    return Error{std::string("expected ") + what + ", found " + TypeNameOf(v)};
  }
  for (int i = 0; i < n; ++i) {
    if (!v[static_cast<std::size_t>(i)].is_number())
      return Error{std::string("expected ") + what + ": element " + std::to_string(i) + " is not a number"};
    out[i] = static_cast<float>(v[static_cast<std::size_t>(i)].get<double>());
  }
  return {};
}

// Splits at the last colon: "/A:B:C" gives "/A:B" and "C", and text without a colon gives an empty
// second part. Both results are views into `text`, which must outlive them.
std::pair<std::string_view, std::string_view> SplitTypeSuffix(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return {text, {}};
  return {text.substr(0, colon), text.substr(colon + 1)};
}

namespace {

/// "#rrggbb" or "#rrggbbaa" into four bytes.
bool ParseHex(const std::string& s, std::uint8_t out[4]) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  // Every digit is checked before conversion because strtoul would quietly stop at a bad character
  // and return what it had.
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  // Alpha starts opaque and is overwritten only by the nine-character form. "#ff8000" has three
  // pairs, giving 255, 128, 0 and leaving 255.
  out[3] = 255;
  for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
    out[i] = static_cast<std::uint8_t>(std::strtoul(s.substr(1 + 2 * i, 2).c_str(), nullptr, 16));
  }
  return true;
}

}  // namespace
}  // namespace field_detail

Status FieldTraits<Color>::Read(Color& f, const Json& v, ReadContext&) {
  if (v.is_string()) {
    std::uint8_t b[4];
    if (!field_detail::ParseHex(v.get<std::string>(), b)) return Error{"expected a colour \"#rrggbb[aa]\""};
    f = ToColor({b[0], b[1], b[2], b[3]});
    return {};
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
    return Error{"expected a colour [r, g, b, a] or \"#rrggbb[aa]\", found " + field_detail::TypeNameOf(v)};
  }
  float c[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return Error{"colour element " + std::to_string(i) + " is not a number"};
    c[i] = v[i].get<float>();
  }
  f = {c[0], c[1], c[2], c[3]};
  return {};
}

Status FieldTraits<Color32>::Read(Color32& f, const Json& v, ReadContext&) {
  std::uint8_t b[4] = {255, 255, 255, 255};
  if (v.is_string()) {
    if (!field_detail::ParseHex(v.get<std::string>(), b)) return Error{"expected a colour \"#rrggbb[aa]\""};
  } else {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
      return Error{"expected a colour [r, g, b, a] in 0-255 or \"#rrggbb[aa]\", found " +
                   field_detail::TypeNameOf(v)};
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number_integer() || v[i].get<int>() < 0 || v[i].get<int>() > 255) {
        return Error{"colour element " + std::to_string(i) + " is not an integer in 0-255"};
      }
      b[i] = static_cast<std::uint8_t>(v[i].get<int>());
    }
  }
  f = {b[0], b[1], b[2], b[3]};
  return {};
}

Status FieldTraits<LayerMask>::Read(LayerMask& f, const Json& v, ReadContext&) {
  if (v.is_number_integer()) {
    const auto x = v.get<std::int64_t>();
    // The range spans signed and unsigned 32-bit values, so -1 and 4294967295 both end up as the
    // mask with all bits set.
    if (x < INT32_MIN || x > static_cast<std::int64_t>(UINT32_MAX)) return Error{"layer mask out of range"};
    f.bits = static_cast<std::uint32_t>(x);
    return {};
  }
  if (v.is_array()) {
    // The list [0, 8, 9] gives 1 + 256 + 512 = 769. A repeated layer changes nothing and an empty
    // list gives an empty mask.
    LayerMask m;
    for (const Json& e : v) {
      if (!e.is_number_integer() || e.get<int>() < 0 || e.get<int>() > 31) {
        return Error{"a layer list holds layer numbers 0-31"};
      }
      m.bits |= 1u << e.get<int>();
    }
    f = m;
    return {};
  }
  return Error{"expected a layer mask (an integer or a list of layers), found " +
               field_detail::TypeNameOf(v)};
}

}  // namespace engine
