#pragma once
// Drives a scheduler the way the world's frame loop does and records what sequences do, as text, so tests can
// compare whole histories.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/str.h"
#include "engine/sequence/scheduler.h"
#include "engine/sequence/sequence_runner.h"

namespace engine::test {

using Trace = std::vector<std::string>;

/// Counts live instances, to see when a frame's parameters and locals are destroyed.
struct Token {
  int* live = nullptr;
  explicit Token(int* counter) : live(counter) { ++*live; }
  Token(const Token& other) : live(other.live) { ++*live; }
  Token& operator=(const Token&) = delete;
  ~Token() { --*live; }
};

/// A world's scheduler and one owner's runner, stepped by hand. Tests that sweep a table build one per row.
class SequenceWorld {
 public:
  static constexpr double kFrameTime = 0.25;  ///< s; exact in binary, so due times compare exactly

  SequenceWorld() { runner.Attach(&scheduler, this); }

  /// Start of a frame: what the world does before any component hook.
  void BeginFrame() {
    ++frame;
    scheduler.SetFrame(frame);
    scheduler.SetTime(static_cast<double>(frame) * kFrameTime);
    where = "hooks";
  }
  void FramePass() {
    where = "pass";
    scheduler.RunFramePass();
    where = "after";
  }
  void EndPass() {
    where = "end";
    scheduler.RunEndOfFramePass();
    where = "after";
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      BeginFrame();
      FramePass();
      EndPass();
    }
  }
  /// "frame 3 pass": when something happened.
  [[nodiscard]] std::string Now() const { return Cat("frame ", frame, " ", where); }

  Scheduler scheduler;
  SequenceRunner runner;
  Trace trace;
  std::uint64_t frame = 0;
  std::string where = "hooks";
};

class SequenceTest : public ::testing::Test, public SequenceWorld {};

}  // namespace engine::test
