#pragma once
// A list of callbacks raised together: an extension point other components may subscribe to (Health's
// DamageTaken and Died). Raising works on a snapshot, so a callback may add or remove subscribers, itself
// included.

#include <functional>
#include <utility>
#include <vector>

namespace game {

template <class... Args>
class MulticastEvent {
 public:
  using Callback = std::function<void(Args...)>;

  /// Returns an id for Remove.
  int Add(Callback callback) {
    const int id = nextId_++;
    subscribers_.emplace_back(id, std::move(callback));
    return id;
  }
  void Remove(int id) {
    std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
  }
  [[nodiscard]] bool HasSubscribers() const { return !subscribers_.empty(); }

  void Raise(Args... args) const {
    const auto snapshot = subscribers_;
    for (const auto& [id, callback] : snapshot) {
      if (callback) callback(args...);
    }
  }

 private:
  std::vector<std::pair<int, Callback>> subscribers_;
  int nextId_ = 1;
};

}  // namespace game
