#pragma once
// Expected failures of I/O (a file that does not parse, a database that cannot be opened) come back as
// values.

#include <optional>
#include <string>
#include <utility>

#include "engine/base/assert.h"

namespace engine {

/// An error message for the user of the file or store: it names the file, line and field path where known.
struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}              // NOLINT: implicit on purpose, `return value;`
  Result(Error error) : error_(std::move(error.message)) {}  // NOLINT

  [[nodiscard]] bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  [[nodiscard]] const std::string& ErrorMessage() const { return error_; }
  [[nodiscard]] T& Value() {
    ENGINE_ASSERT(Ok(), "Value() of a failed Result");
    return *value_;
  }
  [[nodiscard]] const T& Value() const {
    ENGINE_ASSERT(Ok(), "Value() of a failed Result");
    return *value_;
  }
  [[nodiscard]] T Take() {
    ENGINE_ASSERT(Ok(), "Take() of a failed Result");
    return std::move(*value_);
  }

 private:
  std::optional<T> value_;
  std::string error_;
};

/// A result with no value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error.message)), failed_(true) {}  // NOLINT
  [[nodiscard]] bool Ok() const { return !failed_; }
  explicit operator bool() const { return Ok(); }
  [[nodiscard]] const std::string& ErrorMessage() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

}  // namespace engine
