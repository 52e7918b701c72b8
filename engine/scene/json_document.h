#pragma once
// A parsed content file that remembers the line of every value, so load errors can say "file:line: path".

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/json.h"
#include "engine/base/result.h"

namespace engine {

struct JsonDocument {
  std::string source;  ///< file name for messages ("scenes/Hexagon.json")
  Json root;
  std::unordered_map<const Json*, int> lines;

  /// 1-based line of a value inside `root`, or 0 when unknown.
  [[nodiscard]] int LineOf(const Json& value) const;
  /// "source:line" for a value.
  [[nodiscard]] std::string Where(const Json& value) const;
};

/// Parses JSON text; a syntax error comes back as "source:line:column: message".
[[nodiscard]] Result<std::shared_ptr<const JsonDocument>> ParseJsonDocument(std::string_view text, std::string source);
/// Reads and parses a file; `source` names it in messages (defaults to the path).
[[nodiscard]] Result<std::shared_ptr<const JsonDocument>> LoadJsonDocument(const std::string& path,
                                                                           std::string source = {});

}  // namespace engine
