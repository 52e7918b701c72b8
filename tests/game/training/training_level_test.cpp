// The shipped training level: it runs cleanly, its parts are wired (the trainee on the object tagged
// "Player", a target for every one it counts, each with its arrow, the dummy a training enemy, the skip
// control shown), and a walk then a release in front of the crates burns them. It pauses as a level does
// until its completion panel shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/scene/content.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/off_screen_indicator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_driver.h"
#include "game/base/saved_keys.h"
#include "game/combat/object_behaviour.h"
#include "game/enemy/ai_movement.h"
#include "game/training/player_training.h"
#include "game/training/training_guide.h"
#include "game/ui/pause_menu.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

using testing::GameRunner;

TEST(TrainingLevel, IsWiredAndOneWalkAndThrowCompletesIt) {
  const engine::BuildEntry* entry = engine::Content::Default().FindScene(PlayerTraining::kTrainingScene);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->index + 1, static_cast<int>(engine::Content::Default().BuildList().size())) << "last";
  GameRunner run;
  ASSERT_TRUE(run.LoadLevel(PlayerTraining::kTrainingScene, 1));
  engine::World& world = run.GetWorld();
  engine::SceneObject* player = world.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  PlayerTraining* trainee = player->GetComponent<PlayerTraining>();
  ASSERT_NE(trainee, nullptr);

  std::vector<ObjectBehaviour*> targets;
  for (ObjectBehaviour* prop : world.FindComponents<ObjectBehaviour>()) {
    if (!prop->Training) continue;
    targets.push_back(prop);
    EXPECT_EQ(prop->Object().Tag(), "Impact");
    const auto* arrow = prop->GetComponent<engine::OffScreenIndicator>();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->Enabled());
  }
  EXPECT_EQ(static_cast<int>(targets.size()), trainee->totalTarget);
  EXPECT_GE(trainee->totalTarget, 2);
  const AIMovement* dummy = world.FindComponent<AIMovement>();
  ASSERT_NE(dummy, nullptr);
  EXPECT_TRUE(dummy->TrainingAi);
  EXPECT_TRUE(dummy->Enabled());

  // At rest: the walk panel with the sweeping hand, and the way out.
  EXPECT_TRUE(run.Find("/Canvas/Skip")->ActiveInHierarchy());
  EXPECT_TRUE(trainee->MoveCanvas->ActiveInHierarchy());
  const engine::RectTransform* hand = run.Get<engine::RectTransform>("/Canvas/MoveCanvas/Hand");
  ASSERT_NE(run.Get<TrainingGuide>("/Canvas/MoveCanvas/Hand"), nullptr);
  const engine::Vec2 handAt = hand->anchoredPosition;
  run.AdvanceSeconds(0.5);
  EXPECT_GT(glm::distance(hand->anchoredPosition, handAt), 20.0f) << "the hand sweeps";
  EXPECT_FALSE(trainee->TrainingCompleteCanvas->ActiveSelf());

  // Walk side to side until the bomb comes, face the crates, let go: one throw burns them all.
  engine::Joystick* stick = world.FindComponent<engine::Joystick>();
  ASSERT_NE(stick, nullptr);
  stick->Hold({1, 0});
  run.AdvanceSeconds(1);
  stick->Hold({-1, 0});
  run.AdvanceSeconds(2);
  stick->Hold({1, 0});
  for (int step = 0; !trainee->CanThrow(); ++step) {
    ASSERT_LT(step, 200) << "walking never handed out the bomb";
    run.PhysicsSteps(1);
  }
  stick->Hold({0, 1});
  run.AdvanceSeconds(0.4);
  stick->ReleaseHold();
  run.AdvanceSeconds(3);
  EXPECT_EQ(trainee->CurrentTarget(), trainee->totalTarget) << "the throw at the spot reaches every crate";
  run.AdvanceSeconds(1.5);
  ASSERT_TRUE(trainee->TrainingCompleteCanvas->ActiveInHierarchy());

  // Play goes on under the completion panel: a drag beside its buttons still walks.
  engine::UiDriver ui(world);
  ui.Press({540, 300});
  run.Frames(1);
  ui.Drag({740, 300});
  run.Frames(2);
  EXPECT_GT(stick->Direction().x, 0.5f);
  ui.Release({740, 300});
  run.Frames(1);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  EXPECT_EQ(run.Log().Count(engine::LogLevel::Warning), 0) << run.Log().Dump();
}

class TrainingPause : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.LoadLevel(PlayerTraining::kTrainingScene));
    ASSERT_NE(Menu(), nullptr);
    ASSERT_NE(Trainee(), nullptr);
  }
  PauseMenu* Menu() { return run.Get<PauseMenu>("/Canvas"); }
  PlayerTraining* Trainee() { return run.Get<PlayerTraining>("/Player"); }
  engine::InputSystem& Input() { return engine::InputSystem::Of(run.GetWorld()); }
  void Tap(const char* path) {
    ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap(path)) << path;
    run.Frames(1);
  }
  [[nodiscard]] bool Shown(const char* path) { return run.Find(path)->ActiveInHierarchy(); }

  GameRunner run;
};

TEST_F(TrainingPause, KeysFocusAndTheButtonPauseItAndResumeIt) {
  engine::World& world = run.GetWorld();
  engine::Joystick* stick = world.FindComponent<engine::Joystick>();
  ASSERT_NE(stick, nullptr);
  stick->Hold({1, 0});  // held all along: a pause must stop the walk, not the stick
  run.AdvanceSeconds(0.3);
  ASSERT_TRUE(Shown("/Canvas/PauseButton"));

  const struct {
    const char* how;
    std::function<void()> pause, resume;
  } ways[] = {
      {"Escape, Escape", [&] { run.PressKey(engine::Key::Escape); },
       [&] { run.PressKey(engine::Key::Escape); }},
      {"back, back", [&] { run.PressKey(engine::Key::Back); }, [&] { run.PressKey(engine::Key::Back); }},
      {"pause button, Resume", [&] { Tap("/Canvas/PauseButton"); },
       [&] { Tap("/Canvas/PausePanel/Card/Resume"); }},
      {"focus lost, back",
       [&] {
         Input().QueueFocus(false);
         run.Frames(1);
       },
       [&] {
         Input().QueueFocus(true);
         run.PressKey(engine::Key::Back);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    way.pause();
    ASSERT_TRUE(Menu()->IsPaused());
    EXPECT_EQ(world.TimeScale(), 0.0f);
    EXPECT_TRUE(Shown("/Canvas/PausePanel"));
    const double time = world.Time();
    const float walked = Trainee()->MovementWait();
    const engine::Vec3 at = run.Find("/Player")->GetTransform().Position();
    run.Frames(30);
    EXPECT_EQ(world.Time(), time) << "game time stands still";
    EXPECT_EQ(Trainee()->MovementWait(), walked) << "no walking counted";
    EXPECT_EQ(run.Find("/Player")->GetTransform().Position(), at);

    way.resume();
    EXPECT_FALSE(Menu()->IsPaused());
    EXPECT_EQ(world.TimeScale(), 1.0f);
    EXPECT_FALSE(Shown("/Canvas/PausePanel"));
    run.Frames(5);
    EXPECT_GT(Trainee()->MovementWait(), walked);
  }
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

// The training has no settings panel: the pause panel's switches store the settings and set the volumes
// themselves.
TEST_F(TrainingPause, TheSwitchesWorkWithoutASettingsPanelAndRestartLoadsTheTrainingAfresh) {
  engine::World& world = run.GetWorld();
  world.FindComponent<engine::Joystick>()->Hold({1, 0});
  run.AdvanceSeconds(0.5);
  world.FindComponent<engine::Joystick>()->ReleaseHold();
  run.PressKey(engine::Key::Escape);
  ASSERT_TRUE(Menu()->IsPaused());
  const auto* soundIcon = run.Get<engine::Image>("/Canvas/PausePanel/Card/SoundSwitch/SoundSwitchIcon");
  const auto* musicIcon = run.Get<engine::Image>("/Canvas/PausePanel/Card/MusicSwitch/MusicSwitchIcon");
  const auto* music = run.Get<engine::AudioSource>("/BGMusic");
  ASSERT_NE(soundIcon, nullptr);
  ASSERT_NE(musicIcon, nullptr);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(soundIcon->sprite.name, "SoundOn");
  for (const int off : {1, 0}) {
    SCOPED_TRACE(off == 1 ? "off" : "on again");
    Tap("/Canvas/PausePanel/Card/SoundSwitch");
    Tap("/Canvas/PausePanel/Card/MusicSwitch");
    EXPECT_EQ(saved_keys::SoundOff().Read(), off);
    EXPECT_EQ(saved_keys::BgMusicOff().Read(), off);
    EXPECT_EQ(soundIcon->sprite.name, off == 1 ? "SoundOff" : "SoundOn");
    EXPECT_EQ(musicIcon->sprite.name, off == 1 ? "MusicOff" : "MusicOn");
    EXPECT_EQ(music->volume, off == 1 ? 0.0f : 1.0f);
    EXPECT_TRUE(Menu()->IsPaused()) << "a switch leaves the pause on";
  }

  const PlayerTraining* before = Trainee();
  ASSERT_GT(before->MovementWait(), 0.0f);
  Tap("/Canvas/PausePanel/Card/Restart");
  run.Frames(1);
  EXPECT_EQ(world.ActiveScene().name, PlayerTraining::kTrainingScene);
  ASSERT_NE(Trainee(), nullptr);
  EXPECT_EQ(Trainee()->MovementWait(), 0.0f) << "a fresh training";
  EXPECT_EQ(world.TimeScale(), 1.0f);
  EXPECT_FALSE(Menu()->IsPaused());
  EXPECT_FALSE(Shown("/Canvas/PausePanel"));
  EXPECT_TRUE(Shown("/Canvas/MoveCanvas"));
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

// The training runs until its completion panel shows: a pause in the second before it holds the panel back;
// on the panel the back key and focus loss change nothing, as on a level's end screen, and Enter presses
// Play.
TEST_F(TrainingPause, NothingPausesOnTheCompletionPanelAndEnterPressesPlay) {
  engine::World& world = run.GetWorld();
  for (int i = 0; i < Trainee()->totalTarget; ++i) Trainee()->TargetDown();
  run.PressKey(engine::Key::Escape);
  ASSERT_TRUE(Menu()->IsPaused());
  run.Frames(120);
  EXPECT_FALSE(Shown("/Canvas/TrainingComplete")) << "the panel waits for the pause";
  run.PressKey(engine::Key::Escape);
  run.AdvanceSeconds(PlayerTraining::kCompleteDelay + PlayerTraining::kCompleteScaleTime);
  ASSERT_TRUE(Shown("/Canvas/TrainingComplete"));
  EXPECT_FALSE(Shown("/Canvas/PauseButton")) << "nothing left to pause";

  run.PressKey(engine::Key::Escape);
  run.PressKey(engine::Key::Back);
  Input().QueueFocus(false);
  run.Frames(1);
  Input().QueueFocus(true);
  run.Frames(1);
  Menu()->Pause();
  EXPECT_FALSE(Menu()->IsPaused());
  EXPECT_EQ(world.TimeScale(), 1.0f);
  EXPECT_TRUE(Shown("/Canvas/TrainingComplete"));
  EXPECT_FALSE(Shown("/Canvas/PausePanel"));

  run.PressKey(engine::Key::Return);
  EXPECT_EQ(world.ActiveScene().name, PlayerTraining::kNextScene);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace game
