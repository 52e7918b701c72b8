#pragma once
// Thrown when code reaches through a reference that does not exist (unset, or its object destroyed). The
// engine catches it at the boundary of every component callback and sequence step, logs it and goes on, so a
// missing piece of content stops only the operation that reached for it.

#include <exception>
#include <string>

namespace engine {

class MissingReference : public std::exception {
 public:
  /// `what` names the kind of thing that was missing ("Rigidbody"); `where` is the address of the handle that
  /// was dereferenced, so the boundary can name the component field it belongs to.
  MissingReference(std::string what, const void* where = nullptr);
  [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }
  [[nodiscard]] const std::string& Missing() const { return missing_; }
  [[nodiscard]] const void* HandleAddress() const { return where_; }

 private:
  std::string missing_;
  std::string message_;
  const void* where_ = nullptr;
};

/// For look-ups the game uses without testing (GetComponent and the like): the object or a MissingReference.
template <class T>
T& Require(T* p, const char* what) {
  if (p == nullptr) throw MissingReference(what);
  return *p;
}

}  // namespace engine
