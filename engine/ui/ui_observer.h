#pragma once
// What the trace (and tests) may watch of the UI. Callbacks run on the main thread at the moment of the
// event; they must not add or remove observers.

#include <string>

namespace engine {

class Button;
class TextLabel;

class UiObserver {
 public:
  virtual ~UiObserver() = default;
  /// A label's text changed (setting the same text again is not a change).
  virtual void OnLabelTextChanged(const TextLabel& label, const std::string& path, const std::string& text) {
    (void)label, (void)path, (void)text;
  }
  /// A button was clicked, before any of its bindings runs.
  virtual void OnButtonTapped(const Button& button, const std::string& path) { (void)button, (void)path; }
  /// A click is about to call `call` ("UIManager.StartGame").
  virtual void OnButtonCall(const Button& button, const std::string& path, const std::string& call) {
    (void)button, (void)path, (void)call;
  }
};

}  // namespace engine
