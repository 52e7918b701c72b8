/*
 * Looks up and stores typed values; the typed finders treat a value of the other type as missing
 * rather than converting it.
 */
#include "engine/prefs/pref_table.h"

namespace engine {

const PrefValue* PrefTable::Find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::optional<int> PrefTable::FindInt(std::string_view key) const {
  const PrefValue* v = Find(key);
  if (v == nullptr || v->type != PrefValue::Type::Int) return std::nullopt;
  return v->bits;
}

std::optional<float> PrefTable::FindFloat(std::string_view key) const {
  const PrefValue* v = Find(key);
  if (v == nullptr || v->type != PrefValue::Type::Float) return std::nullopt;
  return v->AsFloat();
}

bool PrefTable::Set(std::string_view key, PrefValue value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
    return true;
  }
  // Floats compare by bits, so 0.0f over -0.0f counts as a change while rewriting an identical NaN
  // does not.
  if (it->second == value) return false;
  it->second = value;
  return true;
}

}  // namespace engine
