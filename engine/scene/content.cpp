#include "engine/scene/content.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"

#ifndef BLASTYARD_CONTENT_DIR
#define BLASTYARD_CONTENT_DIR "content"
#endif

namespace engine {

Content::Content(std::string root) : root_(std::move(root)) {
  if (std::filesystem::exists(root_ + "/build.json")) {
    Status s = ReloadBuildList();
    if (!s) LogError(s.ErrorMessage());
  }
}

std::unordered_map<std::type_index, Content::AssetKind>& Content::Kinds() {
  static std::unordered_map<std::type_index, AssetKind> kinds;
  return kinds;
}

Content& Content::Default() {
  static Content content([] {
    const char* env = std::getenv("BLASTYARD_CONTENT");
    return std::string(env != nullptr && *env != '\0' ? env : BLASTYARD_CONTENT_DIR);
  }());
  return content;
}

Status Content::ReloadBuildList() {
  Result<std::shared_ptr<const JsonDocument>> doc = LoadJsonDocument(root_ + "/build.json", "build.json");
  if (!doc) return Error{doc.ErrorMessage()};
  const Json& root = doc.Value()->root;
  const Json* scenes = root.is_object() && root.contains("scenes") ? &root["scenes"] : nullptr;
  if (scenes == nullptr || !scenes->is_array()) {
    return Error{doc.Value()->Where(root) + ": build.json needs \"scenes\": a list of scene names"};
  }
  std::vector<BuildEntry> entries;
  for (const Json& s : *scenes) {
    if (!s.is_string()) return Error{doc.Value()->Where(s) + ": a scene entry is a name"};
    const std::string name = s.get<std::string>();
    entries.push_back({name, root_ + "/scenes/" + name + ".json", static_cast<int>(entries.size())});
  }
  buildList_ = std::move(entries);
  return {};
}

void Content::SetBuildList(std::vector<BuildEntry> entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].index = static_cast<int>(i);
  buildList_ = std::move(entries);
}

const BuildEntry* Content::FindScene(std::string_view name) const {
  for (const BuildEntry& e : buildList_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

const BuildEntry* Content::SceneAt(int index) const {
  if (index < 0 || index >= static_cast<int>(buildList_.size())) return nullptr;
  return &buildList_[static_cast<std::size_t>(index)];
}

Result<std::shared_ptr<const TemplateDef>> Content::FindTemplate(std::string_view name) {
  auto it = templates_.find(std::string(name));
  if (it != templates_.end()) return it->second;
  // Template names are plain names: no path may leave the templates folder.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    return Error{"template name \"" + std::string(name) + "\" is not a plain name"};
  }
  const std::string file = "templates/" + std::string(name) + ".json";
  Result<std::shared_ptr<const JsonDocument>> doc = LoadJsonDocument(root_ + "/" + file, file);
  if (!doc) return Error{"template \"" + std::string(name) + "\": " + doc.ErrorMessage()};
  auto def = std::make_shared<const TemplateDef>(std::string(name), doc.Take());
  templates_[std::string(name)] = def;
  return std::shared_ptr<const TemplateDef>(def);
}

Status Content::AddTemplateText(std::string name, std::string_view json) {
  Result<std::shared_ptr<const JsonDocument>> doc = ParseJsonDocument(json, "template " + name);
  if (!doc) return Error{doc.ErrorMessage()};
  templates_[name] = std::make_shared<const TemplateDef>(name, doc.Take());
  return {};
}

}  // namespace engine
