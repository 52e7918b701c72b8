/*
 * Reads and writes a binding's argument as JSON, tracks which pointer holds a button, and runs the
 * bindings on a click. PointerDown claims the button for one pointer, and PointerOver and
 * PointerUp ignore the others while it is held. PointerUp only reports whether the release was a
 * click; it does not run Click itself. The tint is not pushed: the graphic linked in OnCreate asks
 * for CurrentTint when its draw colour is computed.
 */
#include "engine/ui/button.h"

#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {

Status FieldTraits<OperationArg>::Read(OperationArg& f, const Json& v, ReadContext&) {
  if (v.is_null())
    f.value = std::monostate{};
  else if (v.is_boolean())
    f.value = v.get<bool>();
  else if (v.is_number_integer()) {
    // Integers are tested before is_number, which accepts them too, so 3 is stored as an int and
    // 3.0 as a float.
    const auto x = v.get<std::int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) return Error{"integer argument out of the 32-bit range"};
    f.value = static_cast<int>(x);
  } else if (v.is_number())
    f.value = v.get<float>();
  else if (v.is_string())
    f.value = v.get<std::string>();
  else
    return Error{"an argument is null, an integer, a number, true/false or a string"};
  return {};
}

Json FieldTraits<OperationArg>::Write(const OperationArg& f, WriteContext&) {
  return std::visit(
      [](const auto& x) -> Json {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::monostate>)
          return nullptr;
        else
          return x;
      },
      f.value);
}

void Button::OnCreate() {
  // A graphic that is already set is kept; with none set or found, presses still work but nothing
  // shows them.
  if (!targetGraphic.IsSet()) targetGraphic = Object().GetComponent<Graphic>();
  if (Graphic* g = targetGraphic.Get()) g->SetTintSource(this);
}

Color Button::CurrentTint() const {
  if (!interactable) return disabledTint;
  return IsPressed() ? pressedTint : normalTint;
}

void Button::PointerDown(std::int64_t pointer) {
  if (pressedBy_.has_value()) return;  // another pointer holds it
  pressedBy_ = pointer;
  pointerOver_ = true;
}

void Button::PointerOver(std::int64_t pointer, bool over) {
  if (pressedBy_ == pointer) pointerOver_ = over;
}

bool Button::PointerUp(std::int64_t pointer, bool over) {
  // After CancelPress nothing holds the button, so a late release gives no click. interactable is
  // read at the release, so switching it off during a press suppresses the click.
  if (pressedBy_ != pointer) return false;
  pressedBy_.reset();
  pointerOver_ = false;
  return over && interactable;
}

void Button::Click() {
  World& world = GetWorld();
  const std::string path = Object().Path();
  UiSystem* ui = world.FindSystem<UiSystem>();
  if (ui != nullptr) ui->NotifyButtonTapped(*this, path);
  const ObjectId self = Id();
  // A binding may destroy or deactivate the button (or load a scene): take the list first, stop if it goes.
  const std::vector<ButtonCall> calls = onClick;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // Looked up again before each call: once the id no longer resolves, the remaining bindings are
    // dropped, whereas a missing target skips only its own entry.
    if (ResolveObject(self) == nullptr) return;
    const ButtonCall& call = calls[i];
    Component* target = call.target.Get();
    if (target == nullptr) {
      LogError("Button ", path, ": onClick[", i, "] has no target (", call.operation, ")");
      continue;
    }
    if (ui != nullptr)
      ui->NotifyButtonCall(*this, path, std::string(target->TypeName()) + "." + call.operation);
    world.Guard(target, call.operation.c_str(),
                [&] { (void)CallOperation(*target, call.operation, call.argument); });
  }
}

void Button::Register(TypeRegistry& r) {
  r.Register<Button>("Button")
      .Field("onClick", &Button::onClick)
      .Field("targetGraphic", &Button::targetGraphic)
      .Field("interactable", &Button::interactable)
      .Field("normalTint", &Button::normalTint)
      .Field("pressedTint", &Button::pressedTint)
      .Field("disabledTint", &Button::disabledTint)
      .Operation("Click", &Button::Click);
}

}  // namespace engine
