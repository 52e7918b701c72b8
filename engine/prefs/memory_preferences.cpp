/*
 * Keeps preferences in a PrefTable for the life of the object. Each write stores first and
 * notifies afterwards, even when the value is unchanged, so listeners find the new value in place.
 */
#include "engine/prefs/preferences.h"

namespace engine {

int MemoryPreferences::GetInt(std::string_view key, int defaultValue) const {
  return values_.FindInt(key).value_or(defaultValue);
}

float MemoryPreferences::GetFloat(std::string_view key, float defaultValue) const {
  return values_.FindFloat(key).value_or(defaultValue);
}

bool MemoryPreferences::HasKey(std::string_view key) const { return values_.Has(key); }

void MemoryPreferences::SetInt(std::string_view key, int value) {
  values_.Set(key, PrefValue::FromInt(value));
  Notify({PrefEvent::Kind::Int, std::string(key), value, 0.0f});
}

void MemoryPreferences::SetFloat(std::string_view key, float value) {
  values_.Set(key, PrefValue::FromFloat(value));
  Notify({PrefEvent::Kind::Float, std::string(key), 0, value});
}

// A missing key or a stored float hands defaultValue to change: with default 5 and a change that
// adds 3, 8 is stored and returned.
int MemoryPreferences::UpdateInt(std::string_view key, int defaultValue,
                                 const std::function<int(int)>& change) {
  const int value = change(values_.FindInt(key).value_or(defaultValue));
  SetInt(key, value);
  return value;
}

void MemoryPreferences::Save() { Notify({PrefEvent::Kind::Flush, {}, 0, 0.0f}); }

}  // namespace engine
