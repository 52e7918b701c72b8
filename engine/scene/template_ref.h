#pragma once
// A template field: content names a template ("Bomb"); the definition is shared by every copy.

#include <memory>
#include <string>

#include "engine/core/field_traits.h"
#include "engine/scene/content.h"

namespace engine {

struct TemplateRef {
  std::string name;
  std::shared_ptr<const TemplateDef> def;
  [[nodiscard]] bool Exists() const { return def != nullptr; }
  explicit operator bool() const { return Exists(); }
};

/// Looks a template up in the world's content; empty (error logged) when it cannot be found.
[[nodiscard]] TemplateRef FindTemplate(Content& content, std::string_view name);

template <>
struct FieldTraits<TemplateRef> {
  static constexpr FieldKind kKind = FieldKind::TemplateRef;
  static Status Read(TemplateRef& f, const Json& v, ReadContext& ctx);
  static Json Write(const TemplateRef& f, WriteContext&) {
    return f.name.empty() ? Json(nullptr) : Json(f.name);
  }
};

}  // namespace engine
