#pragma once
// MadeOnce<T>: a value given at once, or made the first time something asks for it (once, on whichever thread
// asks first; another thread asking meanwhile waits). Copies share it, so a copy made once is made for all.
// Sprites and sound clips hold their pixels and samples this way: start-up reads every recipe but makes only
// what it uses, and the rest is made ahead of time off the frame.
//
//   MadeOnce<std::vector<float>> samples([recipe] { return recipe.Render(); });
//   if (samples.Made()) Mix(samples.Get());  // a thread that must not wait asks Made() first

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace engine {

template <class T>
class MadeOnce {
 public:
  using Maker = std::function<T()>;

  /// An empty value (T{}), already made.
  MadeOnce() : MadeOnce(T{}) {}
  explicit MadeOnce(T value) : store_(std::make_shared<Store>()) {
    store_->value = std::move(value);
    MarkMade();
  }
  /// Made by `make` on first use; no maker is an empty value.
  explicit MadeOnce(Maker make) : store_(std::make_shared<Store>()) {
    store_->make = std::move(make);
    if (!store_->make) MarkMade();
  }

  /// The value, made first if it is not yet.
  [[nodiscard]] const T& Get() const {
    std::call_once(store_->once, [s = store_.get()] {
      s->value = s->make();
      s->make = nullptr;  // frees what the maker held (a recipe)
      s->made.store(true, std::memory_order_release);
    });
    return store_->value;
  }
  /// False while the maker has not run yet.
  [[nodiscard]] bool Made() const { return store_->made.load(std::memory_order_acquire); }

 private:
  void MarkMade() {
    std::call_once(store_->once, [] {});
    store_->made = true;
  }
  struct Store {
    std::once_flag once;
    Maker make;
    T value{};
    std::atomic<bool> made{false};
  };
  std::shared_ptr<Store> store_;
};

}  // namespace engine
