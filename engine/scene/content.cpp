/*
 * Finds scenes, templates and assets by name under one root folder. The build list comes from
 * build.json and is replaced as a whole, while templates are parsed at their first request and
 * then served from a cache. Asset loaders are shared by all Content objects through Kinds(), but
 * the loaded assets sit in each object's own assetCache_, which PreloadSelfContained fills ahead
 * of time and DeferredWork reads. The caches have no lock, so calls that change a Content must not
 * overlap.
 */
#include "engine/scene/content.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/base/cores.h"
#include "engine/base/log.h"

#ifndef BLASTYARD_CONTENT_DIR
#define BLASTYARD_CONTENT_DIR "content"
#endif

namespace engine {

Content::Content(std::string root) : root_(std::move(root)) {
  // A folder without build.json is accepted and leaves the build list empty; a file that is there
  // but wrong is logged, and the list stays empty too.
  if (std::filesystem::exists(root_ + "/build.json")) {
    Status s = ReloadBuildList();
    if (!s) LogError(s.ErrorMessage());
  }
}

std::unordered_map<std::type_index, Content::AssetKind>& Content::Kinds() {
  // Built at the first call, so a kind registered during static initialisation finds the map ready
  // whatever order the files initialise in.
  static std::unordered_map<std::type_index, AssetKind> kinds;
  return kinds;
}

// Works in three steps: list the files not cached yet, load them on several threads, then store
// the results on the calling thread. Workers write to their own Job alone and leave assetCache_
// untouched. No kind may be registered or replaced meanwhile, since the jobs point into Kinds()
// and call its loaders.
void Content::PreloadSelfContained() {
  struct Job {
    std::type_index type;
    const AssetKind* kind;
    std::string name;
    std::uintmax_t bytes = 0;           ///< of its file
    std::shared_ptr<const void> asset;  ///< null when it failed
  };
  std::vector<Job> jobs;
  for (const auto& [type, kind] : Kinds()) {
    if (kind.folder.empty() || !kind.load) continue;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(root_) / kind.folder;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    const auto& cached = assetCache_[type];
    for (const auto& file : std::filesystem::directory_iterator(dir, ec)) {
      if (file.path().extension() != ".json") continue;
      std::string name = file.path().stem().string();
      std::error_code sizeError;
      const std::uintmax_t size = file.file_size(sizeError);
      // An asset already cached, such as one given to AddAsset, is not loaded over. A file whose
      // size cannot be read counts as 0 bytes and sorts to the end.
      if (!cached.contains(name))
        jobs.push_back({type, &kind, std::move(name), sizeError ? 0 : size, nullptr});
    }
  }
  if (jobs.empty()) return;
  // The longest recipes (the music) first, so the last job to end is a short one; a file's size is near
  // enough to its cost.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.bytes > b.bytes; });

  // Each worker takes the next job until none is left; the cache is filled afterwards, on this thread.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic increment gives each index to a single worker, so no two threads touch the same
    // Job and the vector needs no lock.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      Result<std::shared_ptr<const void>> loaded = jobs[i].kind->load(*this, jobs[i].name);
      if (loaded) jobs[i].asset = loaded.Take();
    }
  };
  const std::size_t cores = UsableCores();
  // The calling thread works as well, hence one less: 3 jobs on 8 cores start 2 helpers, and a
  // single job starts none.
  const std::size_t helpers = std::min(jobs.size(), cores) - 1;
  // Where the platform gives no threads (the web: one core, and std::thread throws), this thread does it all.
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  try {
    for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // fewer helpers: the jobs are shared among those that started
  }
  work();
  // Joining comes before the results are read: it makes the workers' writes visible here, and the
  // threads use locals of this function.
  for (std::thread& t : threads) t.join();
  for (Job& job : jobs) {
    if (job.asset != nullptr) assetCache_[job.type][std::move(job.name)] = std::move(job.asset);
  }
}

std::vector<std::function<void()>> Content::DeferredWork() const {
  std::vector<std::function<void()>> jobs;
  for (const auto& [type, kind] : Kinds()) {
    if (!kind.finish) continue;
    const auto cached = assetCache_.find(type);
    // A kind of which nothing has been loaded has no cache entry; find, unlike [], does not add
    // one, as this const method requires.
    if (cached == assetCache_.end()) continue;
    for (const auto& [name, asset] : cached->second) {
      // An init-capture: clang 14 cannot capture a structured binding.
      if (asset != nullptr) jobs.emplace_back([finish = kind.finish, held = asset] { finish(held.get()); });
    }
  }
  return jobs;
}

Content& Content::Default() {
  static Content content([] {
    const char* env = std::getenv("BLASTYARD_CONTENT");
    // A variable that is set but empty counts as unset.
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
    // Where looks a value up by its address, so it must be given a reference into the document, as
    // here and in the loop below; a copy would lose its line.
    return Error{doc.Value()->Where(root) + ": build.json needs \"scenes\": a list of scene names"};
  }
  // Collected apart and moved in at the end, so a bad entry leaves the previous build list as it
  // was.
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
  // Indices follow the position in the list, whatever the caller put there, so that SceneAt(i)
  // returns the entry with index i.
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].index = static_cast<int>(i);
  buildList_ = std::move(entries);
}

// With repeated names the first entry wins. The pointer leads into buildList_ and dies when the
// list is replaced.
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
  // The cache is asked before the name is checked, so a template added from text is found under
  // whatever name it was given.
  auto it = templates_.find(std::string(name));
  if (it != templates_.end()) return it->second;
  // Template names are plain names: no path may leave the templates folder.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    return Error{"template name \"" + std::string(name) + "\" is not a plain name"};
  }
  const std::string file = "templates/" + std::string(name) + ".json";
  Result<std::shared_ptr<const JsonDocument>> doc = LoadJsonDocument(root_ + "/" + file, file);
  // A failure is not cached: the next request reads the file again.
  if (!doc) return Error{"template \"" + std::string(name) + "\": " + doc.ErrorMessage()};
  auto def = std::make_shared<const TemplateDef>(std::string(name), doc.Take());
  templates_[std::string(name)] = def;
  return std::shared_ptr<const TemplateDef>(def);
}

// There is one slot, so keeping a second scene discards the first if it was not taken.
void Content::KeepParsedScene(std::string path, std::shared_ptr<const JsonDocument> doc) {
  parsedScenePath_ = std::move(path);
  parsedScene_ = std::move(doc);
}

std::shared_ptr<const JsonDocument> Content::TakeParsedScene(const std::string& path) {
  // Paths are compared as plain text, so the load must spell the path as KeepParsedScene got it. A
  // request for another path leaves the kept document in place.
  if (parsedScene_ == nullptr || parsedScenePath_ != path) return nullptr;
  parsedScenePath_.clear();
  // Moving from the member leaves it null, which is what makes the document available once.
  return std::move(parsedScene_);
}

Status Content::AddTemplateText(std::string name, std::string_view json) {
  Result<std::shared_ptr<const JsonDocument>> doc = ParseJsonDocument(json, "template " + name);
  if (!doc) return Error{doc.ErrorMessage()};
  // Replaces a template already cached under this name; holders of the old one keep it through
  // their shared pointer.
  templates_[name] = std::make_shared<const TemplateDef>(name, doc.Take());
  return {};
}

}  // namespace engine
