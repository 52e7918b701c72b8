#pragma once
// The typed key → value map both preference stores keep in memory. Floats are held as their bit pattern so
// that every value, NaN payloads and negative zero included, comes back exactly as written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/bit_cast.h"

namespace engine {

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "preferences hold 32-bit ints and floats");

struct PrefValue {
  enum class Type : std::uint8_t { Int, Float };
  Type type = Type::Int;
  std::int32_t bits = 0;  ///< the int itself, or the float's bit pattern

  [[nodiscard]] static PrefValue FromInt(int value) { return {Type::Int, value}; }
  [[nodiscard]] static PrefValue FromFloat(float value) {
    return {Type::Float, BitCast<std::int32_t>(value)};
  }
  [[nodiscard]] float AsFloat() const { return BitCast<float>(bits); }
  [[nodiscard]] bool operator==(const PrefValue&) const = default;
};

class PrefTable {
 public:
  /// The value if `key` holds an int; nothing if it is missing or holds a float.
  [[nodiscard]] std::optional<int> FindInt(std::string_view key) const;
  /// The value if `key` holds a float; nothing if it is missing or holds an int.
  [[nodiscard]] std::optional<float> FindFloat(std::string_view key) const;
  [[nodiscard]] bool Has(std::string_view key) const { return Find(key) != nullptr; }
  /// Stores `value` under `key`, replacing a value of either type. Returns false when the key already held
  /// exactly this value (same type, same bits), so a backend can skip a write that changes nothing.
  bool Set(std::string_view key, PrefValue value);
  /// The stored value, or nullptr; valid until the next Set.
  [[nodiscard]] const PrefValue* Find(std::string_view key) const;
  [[nodiscard]] std::size_t Size() const { return values_.size(); }
  template <class F>
  void ForEach(F&& visit) const {
    for (const auto& [key, value] : values_) visit(key, value);
  }

 private:
  // Lets lookups take a string_view without building a std::string per read.
  struct Hash {
    using is_transparent = void;
    [[nodiscard]] std::size_t operator()(std::string_view s) const {
      return std::hash<std::string_view>{}(s);
    }
  };

  std::unordered_map<std::string, PrefValue, Hash, std::equal_to<>> values_;
};

}  // namespace engine
