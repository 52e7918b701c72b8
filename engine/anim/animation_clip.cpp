/*
 * Turns clip JSON into a read-only AnimationClip and samples its tracks. Load and FromText both
 * parse to a JsonDocument and hand it to FromDocument, which checks the fields, converts Euler
 * keys to quaternions and returns the first problem as an error. For playback, time first goes
 * through ClipTime, and the result is passed to SampleRotation and SamplePosition, which share
 * FindKey. The samplers do not check key order again; they rely on what ReadKeys enforced.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/base/str.h"
#include "engine/scene/content.h"
#include "engine/scene/json_document.h"
#include "engine/scene/json_reader.h"

namespace engine {

namespace {

/// Index of the last key at or before `t` (keys non-empty, times sorted), and the blend toward the next.
std::size_t FindKey(const std::vector<float>& times, float t, float& blend) {
  blend = 0;
  // Both early returns leave blend at 0, so a caller never reads key i + 1 beyond the last one.
  // They also mean that the search below finds neither the first key nor the end.
  if (t <= times.front()) return 0;
  if (t >= times.back()) return times.size() - 1;
  // upper_bound finds the first key later than t, so the key before it opens the span. With times
  // 0, 1, 3 and t = 1.5 it points at index 2, giving i = 1 and blend = 0.5 / 2 = 0.25.
  const auto it = std::upper_bound(times.begin(), times.end(), t);
  const std::size_t i = static_cast<std::size_t>(it - times.begin()) - 1;
  const float span = times[i + 1] - times[i];
  blend = span > 0 ? (t - times[i]) / span : 0;
  return i;
}

/// Reads "[[t, x, y, z], ...]" into times and values; `what` names the list in messages.
Status ReadKeys(const JsonDocument& doc, const Json& keys, const std::string& what, std::vector<float>& times,
                std::vector<Vec3>& values) {
  if (!keys.is_array())
    return Error{doc.Where(keys) + ": " + what + " must be a list of [time, x, y, z] keys"};
  float last = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Json& k = keys[i];
    const std::string where = doc.Where(k) + ": " + what + "[" + std::to_string(i) + "]";
    if (!k.is_array() || k.size() != 4) return Error{where + " must be [time, x, y, z]"};
    float v[4] = {};
    for (int j = 0; j < 4; ++j) {
      if (!JsonReader::ToFloat(k[j], -FLT_MAX, FLT_MAX, v[j]))
        return Error{where + " holds something that is not a finite number"};
    }
    if (v[0] < 0 || v[0] > AnimationClip::kMaxLength)
      return Error{where + ": time outside 0.." + Cat(AnimationClip::kMaxLength) + " s"};
    // Equal times pass: with keys at 0, 1, 1 and 2 the track jumps at 1 s, because FindKey picks
    // the later of the two from then on.
    if (i > 0 && v[0] < last) return Error{where + ": times must not decrease"};
    last = v[0];
    // Times and values grow together, one entry per key, so an index from FindKey fits both lists.
    times.push_back(v[0]);
    values.emplace_back(v[1], v[2], v[3]);
  }
  return {};
}

}  // namespace

AnimationClip::AnimationClip(std::string name, float length, bool loop, std::vector<ClipTrack> tracks)
    : name_(std::move(name)), length_(length), loop_(loop), tracks_(std::move(tracks)) {}

float AnimationClip::ClipTime(float time) const {
  // The negated comparison also catches a NaN length. Time before the start, or not finite, maps
  // to the first pose.
  if (!(length_ > 0) || !std::isfinite(time) || time <= 0) return 0;
  if (!loop_) return std::min(time, length_);
  // For a 2 s loop, 5 s of playing gives 1 s. Exactly 4 s gives 0, so a loop shows its first pose
  // at the seam, where a clip that does not loop would hold its end.
  return std::fmod(time, length_);
}

bool AnimationClip::SampleRotation(const ClipTrack& track, float t, Quat& out) const {
  if (track.rotations.empty()) return false;
  float blend = 0;
  const std::size_t i = FindKey(track.rotationTimes, t, blend);
  // A blend above 0 means t lies between two keys, so i + 1 exists; otherwise the key is copied as
  // it is.
  out = blend > 0 ? glm::slerp(track.rotations[i], track.rotations[i + 1], blend) : track.rotations[i];
  return true;
}

bool AnimationClip::SamplePosition(const ClipTrack& track, float t, Vec3& out) const {
  if (track.positions.empty()) return false;
  float blend = 0;
  const std::size_t i = FindKey(track.positionTimes, t, blend);
  out = blend > 0 ? glm::mix(track.positions[i], track.positions[i + 1], blend) : track.positions[i];
  return true;
}

Result<std::shared_ptr<const AnimationClip>> AnimationClip::FromDocument(const JsonDocument& doc,
                                                                         std::string name) {
  const Json& root = doc.root;
  if (!root.is_object()) return Error{doc.Where(root) + ": a clip is an object with \"tracks\""};
  // Unknown fields are errors, so a misspelt "loop" is reported with its place instead of being
  // ignored.
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (it.key() != "length" && it.key() != "loop" && it.key() != "tracks") {
      return Error{doc.Where(it.value()) + ": unknown clip field \"" + it.key() + "\""};
    }
  }
  bool loop = false;
  if (root.contains("loop")) {
    if (!root["loop"].is_boolean()) return Error{doc.Where(root["loop"]) + ": loop must be true or false"};
    loop = root["loop"].get<bool>();
  }
  const Json* tracksJson = root.contains("tracks") ? &root["tracks"] : nullptr;
  if (tracksJson == nullptr || !tracksJson->is_array()) {
    return Error{doc.Where(root) + ": a clip needs \"tracks\": a list of bone tracks"};
  }
  std::vector<ClipTrack> tracks;
  // Latest key time over both lists of all tracks; it becomes the length when the file gives none.
  float lastKey = 0;
  for (std::size_t i = 0; i < tracksJson->size(); ++i) {
    const Json& tj = (*tracksJson)[i];
    const std::string where = "tracks[" + std::to_string(i) + "]";
    if (!tj.is_object() || !tj.contains("bone") || !tj["bone"].is_string() ||
        tj["bone"].get<std::string>().empty()) {
      return Error{doc.Where(tj) + ": " + where + " needs \"bone\": a bone name"};
    }
    ClipTrack track;
    track.bone = tj["bone"].get<std::string>();
    for (auto it = tj.begin(); it != tj.end(); ++it) {
      const std::string& key = it.key();
      if (key == "bone") continue;
      if (key == "rotation") {
        std::vector<Vec3> euler;
        Status s = ReadKeys(doc, it.value(), where + ".rotation", track.rotationTimes, euler);
        if (!s) return Error{s.ErrorMessage()};
        for (const Vec3& e : euler) track.rotations.push_back(EulerToQuat(e));
        // Neighbouring keys in the same hemisphere: slerp then takes the short way without a check per
        // sample.
        for (std::size_t k = 1; k < track.rotations.size(); ++k) {
          // q and -q are the same rotation, so flipping the sign changes no pose. Each key is
          // compared with its predecessor after that one was adjusted, so the choice of sign
          // carries along the whole list.
          if (glm::dot(track.rotations[k - 1], track.rotations[k]) < 0)
            track.rotations[k] = -track.rotations[k];
        }
      } else if (key == "position") {
        Status s = ReadKeys(doc, it.value(), where + ".position", track.positionTimes, track.positions);
        if (!s) return Error{s.ErrorMessage()};
      } else {
        return Error{doc.Where(it.value()) + ": unknown track field \"" + key +
                     "\" (bone, rotation, position)"};
      }
    }
    if (!track.rotationTimes.empty()) lastKey = std::max(lastKey, track.rotationTimes.back());
    if (!track.positionTimes.empty()) lastKey = std::max(lastKey, track.positionTimes.back());
    tracks.push_back(std::move(track));
  }
  // Keys at 0 and 1.5 s make a 1.5 s clip by default. An explicit length of 2 keeps the last pose
  // for the remaining 0.5 s before the clip ends or loops.
  float length = lastKey;
  if (root.contains("length")) {
    const Json& l = root["length"];
    if (!JsonReader::ToFloat(l, 0, kMaxLength, length)) {
      return Error{doc.Where(l) + ": length must be a number of seconds in 0.." + Cat(kMaxLength)};
    }
  }
  return std::make_shared<const AnimationClip>(std::move(name), length, loop, std::move(tracks));
}

Result<std::shared_ptr<const AnimationClip>> AnimationClip::FromText(std::string_view json,
                                                                     std::string name) {
  Result<std::shared_ptr<const JsonDocument>> doc = ParseJsonDocument(json, "clip " + name);
  if (!doc) return Error{doc.ErrorMessage()};
  return FromDocument(*doc.Value(), std::move(name));
}

Result<std::shared_ptr<const AnimationClip>> AnimationClip::Load(Content& content, std::string_view name) {
  // The name becomes part of a file path, so separators and ".." are refused before the path is
  // built.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    return Error{"clip name \"" + std::string(name) + "\" is not a plain name"};
  }
  const std::string file = "clips/" + std::string(name) + ".json";
  Result<std::shared_ptr<const JsonDocument>> doc = LoadJsonDocument(content.Root() + "/" + file, file);
  if (!doc) return Error{"clip \"" + std::string(name) + "\": " + doc.ErrorMessage()};
  return FromDocument(*doc.Value(), std::string(name));
}

}  // namespace engine
