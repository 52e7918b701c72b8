/*
 * Turns material JSON into range-checked Material values. Load finds the file for an asset name
 * and Parse takes text; both hand the parsed root to FromJson, which reads it into a default
 * Material and then clamps it. Unusable names, documents and fields come back as an Error.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/content.h"
#include "engine/scene/json_document.h"

namespace engine {
namespace {

// Materials hold no references: a reading context that only has to report.
class MaterialReadContext final : public ReadContext {
 public:
  void DeferReference(std::function<void(ReferenceResolver&)>) override {}
  void Unresolved(std::string_view message) override { LogError(message); }
};

// The finite test comes first because std::clamp lets NaN through. Infinity also becomes the lower
// bound: a rimPower of +infinity gives 0.5, not 16.
float Clamp(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

void ClampColor(Color& c) {
  c.r = Clamp(c.r, 0, 1);
  c.g = Clamp(c.g, 0, 1);
  c.b = Clamp(c.b, 0, 1);
  c.a = Clamp(c.a, 0, 1);
}

}  // namespace

Result<Material> Material::FromJson(const Json& root, std::string name, const std::string& source) {
  Material m;
  MaterialReadContext ctx;
  Status s = FieldTraits<Material>::Read(m, root, ctx);
  if (!s) return Error{source + ": " + s.ErrorMessage()};
  // The name comes from the caller, as Describe lists no such field.
  m.name = std::move(name);
  ClampColor(m.color);
  ClampColor(m.emissive);
  ClampColor(m.rimColor);
  m.rimPower = Clamp(m.rimPower, 0.5f, 16.0f);
  return m;
}

Result<Material> Material::Parse(std::string_view json, std::string name, const std::string& source) {
  Result<std::shared_ptr<const JsonDocument>> doc = ParseJsonDocument(json, source);
  if (!doc) return Error{doc.ErrorMessage()};
  return FromJson(doc.Value()->root, std::move(name), source);
}

Result<std::shared_ptr<const Material>> Material::Load(Content& content, std::string_view name) {
  // Plain names only: no path may leave the materials folder.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    // Any ".." is refused, so "a..b" fails as well.
    return Error{"material name \"" + std::string(name) + "\" is not a plain name"};
  }
  // This relative path also serves as the source named in error messages.
  const std::string file = "materials/" + std::string(name) + ".json";
  Result<std::shared_ptr<const JsonDocument>> doc = LoadJsonDocument(content.Root() + "/" + file, file);
  if (!doc) return Error{"material \"" + std::string(name) + "\": " + doc.ErrorMessage()};
  Result<Material> m = FromJson(doc.Value()->root, std::string(name), file);
  if (!m) return Error{m.ErrorMessage()};
  return std::make_shared<const Material>(m.Take());
}

}  // namespace engine
