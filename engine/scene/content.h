#pragma once
// Content: the folder of data the game is made of (scenes, templates, assets) and its build list. The default
// folder is $BLASTYARD_CONTENT, else the repository's content/ folder baked in at build time.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/result.h"
#include "engine/scene/json_document.h"

namespace engine {

struct BuildEntry {
  std::string name;  ///< "Hexagon"
  std::string path;  ///< absolute file path
  int index = 0;     ///< build index
};

/// A template: a stored object blueprint, shared by every copy spawned from it.
class TemplateDef {
 public:
  TemplateDef(std::string name, std::shared_ptr<const JsonDocument> doc)
      : name_(std::move(name)), doc_(std::move(doc)) {}
  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const JsonDocument& Document() const { return *doc_; }
  [[nodiscard]] const Json& Root() const { return doc_->root; }

 private:
  std::string name_;
  std::shared_ptr<const JsonDocument> doc_;
};

class Content {
 public:
  /// `root` is the content folder; the build list is read from root/build.json when it exists.
  explicit Content(std::string root);

  [[nodiscard]] static Content& Default();
  [[nodiscard]] const std::string& Root() const { return root_; }

  // Build list.
  [[nodiscard]] const std::vector<BuildEntry>& BuildList() const { return buildList_; }
  [[nodiscard]] const BuildEntry* FindScene(std::string_view name) const;
  [[nodiscard]] const BuildEntry* SceneAt(int index) const;
  /// Replaces the build list (tests): names with their files.
  void SetBuildList(std::vector<BuildEntry> entries);
  [[nodiscard]] Status ReloadBuildList();

  // Templates: content/templates/<name>.json, loaded once and cached. Tests may add some from text.
  [[nodiscard]] Result<std::shared_ptr<const TemplateDef>> FindTemplate(std::string_view name);
  Status AddTemplateText(std::string name, std::string_view json);

  // Assets: named things of a kind (materials, clips, sprites, sounds), loaded through a loader per C++ type.
  template <class T>
  using AssetLoader = std::function<Result<std::shared_ptr<const T>>(Content&, std::string_view name)>;
  /// Registers, for every Content, how assets of type T are found by name (once per type; later calls replace
  /// the loader). Each Content keeps its own cache. `folder` names the folder under the content root holding
  /// one
  /// "<name>.json" per asset when the loader is self-contained: it reads nothing of the Content but Root(),
  /// so PreloadSelfContained may run it on any thread.
  /// `finish`, when given, does what an asset of this kind leaves for its first use (a sprite's painting), so
  /// that it can be done ahead of time (DeferredWork).
  template <class T>
  static void RegisterAssetKind(std::string kindName, AssetLoader<T> loader, std::string folder = "",
                                std::function<void(const T&)> finish = {});
  template <class T>
  [[nodiscard]] Result<std::shared_ptr<const T>> FindAsset(std::string_view name);
  /// Loads every asset of the self-contained kinds that is not cached yet (all the files of their folders),
  /// several at a time on worker threads: synthesised sounds and sprites are most of a first level load
  /// otherwise. One that fails is left to FindAsset, which reports it when something asks for it.
  void PreloadSelfContained();
  /// One job per cached asset whose kind leaves work for its first use (sprites not painted yet), doing that
  /// work ahead of time. The jobs hold their assets and touch nothing of the Content, so they may run on any
  /// thread and outlive it; an asset finished meanwhile by its first use makes its job do nothing.
  [[nodiscard]] std::vector<std::function<void()>> DeferredWork() const;
  /// Keeps a scene file's parsed document for the next load of `path` (read ahead on another thread).
  void KeepParsedScene(std::string path, std::shared_ptr<const JsonDocument> doc);
  /// The document kept for `path`, once (a later load reads the file again); null when none is.
  [[nodiscard]] std::shared_ptr<const JsonDocument> TakeParsedScene(const std::string& path);
  /// Adds an asset directly (tests, generated content).
  template <class T>
  void AddAsset(std::string name, std::shared_ptr<const T> asset);

 private:
  struct AssetKind {
    std::string kindName;
    std::function<Result<std::shared_ptr<const void>>(Content&, std::string_view)> load;
    std::string folder;                       ///< set for self-contained kinds
    std::function<void(const void*)> finish;  ///< set for kinds that leave work for the first use
  };
  static std::unordered_map<std::type_index, AssetKind>& Kinds();

  std::string root_;
  std::vector<BuildEntry> buildList_;
  std::unordered_map<std::string, std::shared_ptr<const TemplateDef>> templates_;
  std::string parsedScenePath_;
  std::shared_ptr<const JsonDocument> parsedScene_;
  std::unordered_map<std::type_index, std::unordered_map<std::string, std::shared_ptr<const void>>>
      assetCache_;
};

template <class T>
void Content::RegisterAssetKind(std::string kindName, AssetLoader<T> loader, std::string folder,
                                std::function<void(const T&)> finish) {
  AssetKind& kind = Kinds()[std::type_index(typeid(T))];
  kind.kindName = std::move(kindName);
  kind.folder = std::move(folder);
  kind.finish = nullptr;
  if (finish) {
    kind.finish = [finish = std::move(finish)](const void* asset) { finish(*static_cast<const T*>(asset)); };
  }
  kind.load = [loader = std::move(loader)](Content& c,
                                           std::string_view name) -> Result<std::shared_ptr<const void>> {
    Result<std::shared_ptr<const T>> r = loader(c, name);
    if (!r) return Error{r.ErrorMessage()};
    return std::shared_ptr<const void>(r.Take());
  };
}

template <class T>
Result<std::shared_ptr<const T>> Content::FindAsset(std::string_view name) {
  auto& cache = assetCache_[std::type_index(typeid(T))];
  auto it = cache.find(std::string(name));
  if (it != cache.end()) return std::static_pointer_cast<const T>(it->second);
  auto kindIt = Kinds().find(std::type_index(typeid(T)));
  if (kindIt == Kinds().end() || !kindIt->second.load) {
    return Error{"asset \"" + std::string(name) + "\" not found (no loader for its kind)"};
  }
  Result<std::shared_ptr<const void>> loaded = kindIt->second.load(*this, name);
  if (!loaded) return Error{loaded.ErrorMessage()};
  std::shared_ptr<const void> asset = loaded.Take();
  cache[std::string(name)] = asset;
  return std::static_pointer_cast<const T>(asset);
}

template <class T>
void Content::AddAsset(std::string name, std::shared_ptr<const T> asset) {
  assetCache_[std::type_index(typeid(T))][std::move(name)] = std::move(asset);
}

}  // namespace engine
