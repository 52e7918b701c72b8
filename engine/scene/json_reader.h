#pragma once
// JsonReader: the checked reading of one object of a parsed content file, shared by the recipe formats
// (sounds, sprites, animators and clips). Every error names its place as "file:line: path: message", the path
// being the key's place in the file ("layers[2].radius"). A read of an absent key leaves its output alone, so
// defaults are what the output held; keys that must be there are checked with Has and reported with Missing.
// A format that words its errors its own way uses the same checks (the static To* functions) and Fail.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/result.h"
#include "engine/core/json.h"
#include "engine/scene/json_document.h"

namespace engine {

class JsonReader {
 public:
  /// `object` is a value inside `doc` (usually an object); `path` its place in the file, empty at the root.
  JsonReader(const JsonDocument& doc, const Json& object, std::string path = {})
      : doc_(doc), object_(object), path_(std::move(path)) {}

  [[nodiscard]] const JsonDocument& Document() const { return doc_; }
  [[nodiscard]] const Json& Value() const { return object_; }
  [[nodiscard]] const std::string& Place() const { return path_; }
  [[nodiscard]] bool IsObject() const { return object_.is_object(); }
  [[nodiscard]] bool Has(std::string_view key) const { return object_.is_object() && object_.contains(key); }
  /// The value of a key that Has.
  [[nodiscard]] const Json& At(std::string_view key) const { return object_.at(std::string(key)); }
  /// "path.key", or "key" at the root; a key of "[i]" appends the index without a dot.
  [[nodiscard]] std::string Path(std::string_view key) const;
  /// A reader for `value`, which lies at Path(key).
  [[nodiscard]] JsonReader Nested(const Json& value, std::string_view key) const {
    return JsonReader(doc_, value, Path(key));
  }
  /// A reader for the i-th item of the list at `key`, at "path.key[i]".
  [[nodiscard]] JsonReader Item(std::string_view key, std::size_t i) const;

  /// Fails on anything but an object, and on a key that is not among `keys` (a typo, not something ignored).
  [[nodiscard]] Status KnownKeys(std::initializer_list<std::string_view> keys) const;

  /// A finite number in [lo, hi].
  [[nodiscard]] Status Number(std::string_view key, double lo, double hi, double& out) const;
  /// A finite number in [lo, hi], which fits a float.
  [[nodiscard]] Status Number(std::string_view key, float lo, float hi, float& out) const;
  /// A whole number in [lo, hi].
  [[nodiscard]] Status Int(std::string_view key, int lo, int hi, int& out) const;
  [[nodiscard]] Status Bool(std::string_view key, bool& out) const;
  /// A string that is not empty; unlike the other reads, absent is an error too.
  [[nodiscard]] Status Name(std::string_view key, std::string& out) const;
  /// One of `names`, each standing for a value of E.
  template <class E>
  [[nodiscard]] Status Choice(std::string_view key,
                              std::initializer_list<std::pair<std::string_view, E>> names, E& out) const;

  // The checks behind the reads: false when `v` is not of the type or outside [lo, hi]; `out` is then
  // unchanged.
  [[nodiscard]] static bool ToNumber(const Json& v, double lo, double hi, double& out);
  /// Also false for a value that does not fit a float (its conversion would be undefined).
  [[nodiscard]] static bool ToFloat(const Json& v, float lo, float hi, float& out);
  [[nodiscard]] static bool ToInt(const Json& v, int lo, int hi, int& out);

  /// "file:line" of a value inside the document, for a format's own messages.
  [[nodiscard]] std::string Where(const Json& v) const { return doc_.Where(v); }

  /// An error about `key` that is absent, placed at this object.
  [[nodiscard]] Error Missing(std::string_view key, std::string_view message) const {
    return Fail(object_, key, message);
  }
  /// An error placed at the line of `at`, about `key` of this object (this object itself when empty).
  [[nodiscard]] Error Fail(const Json& at, std::string_view key, std::string_view message) const;

 private:
  const JsonDocument& doc_;
  const Json& object_;
  std::string path_;
};

template <class E>
Status JsonReader::Choice(std::string_view key, std::initializer_list<std::pair<std::string_view, E>> names,
                          E& out) const {
  if (!Has(key)) return {};
  const Json& v = At(key);
  if (v.is_string()) {
    for (const auto& [name, value] : names) {
      if (v.get<std::string>() == name) {
        out = value;
        return {};
      }
    }
  }
  std::string list;
  for (const auto& [name, value] : names) list += (list.empty() ? "" : ", ") + std::string(name);
  return Fail(v, key, "expected one of: " + list);
}

}  // namespace engine
