#pragma once
// A parsed content file that remembers the line of every value, so load errors can say "file:line: path".

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/result.h"
#include "engine/core/json.h"

namespace engine {

/// No real content file comes near these; past them a file is refused with an error rather than read whole or
/// walked recursively until the stack runs out.
inline constexpr std::size_t kMaxContentFileBytes = std::size_t{64} << 20;
inline constexpr int kMaxContentDepth = 100;  ///< arrays and objects inside each other

struct JsonDocument {
  std::string source;  ///< file name for messages ("scenes/Hexagon.json")
  Json root;
  std::unordered_map<const Json*, int> lines;

  /// 1-based line of a value inside `root`, or 0 when unknown.
  [[nodiscard]] int LineOf(const Json& value) const;
  /// "source:line" for a value.
  [[nodiscard]] std::string Where(const Json& value) const;
};

/// Parses JSON text; a syntax error or nesting deeper than kMaxContentDepth comes back as
/// "source:line:column: message".
[[nodiscard]] Result<std::shared_ptr<const JsonDocument>> ParseJsonDocument(std::string_view text,
                                                                            std::string source);
/// Reads and parses a file; `source` names it in messages (defaults to the path). A folder, or a file longer
/// than kMaxContentFileBytes, is an error.
[[nodiscard]] Result<std::shared_ptr<const JsonDocument>> LoadJsonDocument(const std::string& path,
                                                                           std::string source = {});

/// The whole of a file of at most `maxBytes`, read through (so a pipe works) but never past the limit; a
/// folder or anything longer is an error that names `source`.
[[nodiscard]] Result<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes,
                                                const std::string& source);

}  // namespace engine
