#pragma once
// One operation a button calls when clicked, as content binds it:
//   {"target": "/Managers:UIManager", "operation": "EnableLevelsWindow", "argument": true}
// The argument is left out for operations without one; its JSON kind (integer, number, bool, string) must fit
// the operation's (an integer serves a float operation). A mismatch is logged when the button is clicked.

#include <string>

#include "engine/core/field_traits.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"

namespace engine {

class Component;

/// An operation argument in content: null (none), an integer, a number, a bool or a string. It has no field
/// kind of its own and reports itself as a struct.
template <>
struct FieldTraits<OperationArg> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static Status Read(OperationArg& f, const Json& v, ReadContext&);
  static Json Write(const OperationArg& f, WriteContext&);
};

struct ButtonCall {
  Ref<Component> target;  ///< "/Path:Type"; the component whose operation runs
  std::string operation;  ///< its registered name
  OperationArg argument;  ///< none, or the one argument

  static void Describe(StructBuilder<ButtonCall>& b) {
    b.Field("target", &ButtonCall::target)
        .Field("operation", &ButtonCall::operation)
        .Field("argument", &ButtonCall::argument);
  }
};

}  // namespace engine
