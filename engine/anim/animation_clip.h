#pragma once
// A keyframe clip: per bone, keys of the local rotation and (for the hip) the local position, sampled
// linearly (rotations by shortest-path slerp). A content asset, shared by every animator that plays it; the
// file format is in content/clips/README.md.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/result.h"
#include "engine/core/json.h"
#include "engine/core/math.h"

namespace engine {

class Content;
struct JsonDocument;

/// The keys of one bone, times in seconds, non-decreasing.
struct ClipTrack {
  std::string bone;  ///< a bone name, or a path below the animator's object ("hip/spine")
  std::vector<float> rotationTimes;
  std::vector<Quat> rotations;
  std::vector<float> positionTimes;
  std::vector<Vec3> positions;  ///< m, local
};

class AnimationClip {
 public:
  static constexpr float kMaxLength = 3600.0f;  ///< s

  AnimationClip(std::string name, float length, bool loop, std::vector<ClipTrack> tracks);

  /// Builds a clip from its JSON document; errors name the file, line and field.
  [[nodiscard]] static Result<std::shared_ptr<const AnimationClip>> FromDocument(const JsonDocument& doc,
                                                                                 std::string name);
  [[nodiscard]] static Result<std::shared_ptr<const AnimationClip>> FromText(std::string_view json,
                                                                             std::string name);
  /// content/clips/<name>.json (the asset loader).
  [[nodiscard]] static Result<std::shared_ptr<const AnimationClip>> Load(Content& content,
                                                                         std::string_view name);

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] float Length() const { return length_; }  ///< s; 0 for a single pose
  [[nodiscard]] bool Loop() const { return loop_; }
  [[nodiscard]] const std::vector<ClipTrack>& Tracks() const { return tracks_; }

  /// Clip time for `time` seconds of playing: wrapped when looping, else held at the end.
  [[nodiscard]] float ClipTime(float time) const;
  /// The track's rotation at clip time `t`; false when the track has no rotation keys.
  bool SampleRotation(const ClipTrack& track, float t, Quat& out) const;
  bool SamplePosition(const ClipTrack& track, float t, Vec3& out) const;

 private:
  std::string name_;
  float length_ = 0;  ///< s
  bool loop_ = false;
  std::vector<ClipTrack> tracks_;
};

}  // namespace engine
