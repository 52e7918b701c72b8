/*
 * Runs the character screen: browsing, picking a skin, buying a character and taking it into use.
 * currentSkinIndex is the shared state: the arrows set it before they start a slide, and the skin,
 * button and purchase code read it to know which character is meant. A slide is kept in slide_ as
 * two tweens that end separately, and the later one to end empties slide_. Browsing leaves the
 * stored PlayerIndex alone; only Unlock writes it, so closing the screen can return to the
 * character in use.
 */
#include "game/progression/player_skin.h"

#include <string>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rich_text_label.h"
#include "game/audio/sound_manager.h"
#include "game/base/saved_keys.h"
#include "game/progression/power_progression.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// A sliding character is moved by its tween alone: no gravity and no velocity. Returns the gravity flag to
// restore afterwards.
bool HoldStill(engine::SceneObject& character) {
  engine::RigidBody* body = character.GetComponent<engine::RigidBody>();
  // Without a body there is nothing to hold. The value returned then has no effect, because
  // Release also stops when it finds no body.
  if (body == nullptr) return true;
  // Read before it is cleared; the other way round Release would restore false and the character
  // would stay without gravity.
  const bool gravity = body->UseGravity();
  body->SetUseGravity(false);
  body->SetVelocity(engine::Vec3(0));
  return gravity;
}

// Counterpart of HoldStill. The velocity is zeroed before gravity returns, so the character starts
// from rest.
void Release(engine::SceneObject& character, bool gravity) {
  engine::RigidBody* body = character.GetComponent<engine::RigidBody>();
  if (body == nullptr) return;
  body->SetVelocity(engine::Vec3(0));
  body->SetUseGravity(gravity);
}

// Changes a copy of the position and writes it back, so y and z keep their values.
void SetWorldX(engine::SceneObject& object, float x) {
  engine::Transform& t = object.GetTransform();
  engine::Vec3 p = t.Position();
  p.x = x;
  t.SetPosition(p);
}

}  // namespace

void PlayerSkinsColor::Register(engine::TypeRegistry& r) {
  r.Register<PlayerSkinsColor>(kTypeName).Field("Skins", &PlayerSkinsColor::Skins);
}

// ---- start-up ---------------------------------------------------------------------------------------------

void PlayerSkin::OnCreate() {
  // The power panel may sit on a panel that is hidden now; it is the scene's one, active or not.
  const std::vector<PowerProgression*> panels = GetWorld().FindComponents<PowerProgression>(true);
  if (!panels.empty()) powerProgression = panels.front();
  currentSkinIndex = saved_keys::PlayerIndex().Read();
  // With 4 characters, 0 to 3 pass, while -1 and 4 fall back to 0. Only the member is corrected;
  // the stored number stays as it is.
  if (currentSkinIndex < 0 || currentSkinIndex >= static_cast<int>(AllSkins.size())) {
    engine::LogWarning("PlayerSkin on ", Object().Path(), ": stored \"PlayerIndex\" ", currentSkinIndex,
                       " is not one of the ", AllSkins.size(), " characters; showing the first");
    currentSkinIndex = 0;
  }
  // Uses the overload without a slide, since the slide positions are measured only on the first
  // frame.
  ShowCharacter(currentSkinIndex);
}

void PlayerSkin::OnFirstFrame() {
  totalSkins = static_cast<int>(AllSkins.size());
  soundManager = SoundManager::soundManager;
  // The display spot is measured from character 0, whichever one is shown. With its x at 2, the
  // slide ends become 12 on the right and -8 on the left.
  if (engine::SceneObject* first = Character(0, "the first character")) {
    currentPosX = first->GetTransform().Position().x;
    RightPosX = currentPosX + kSlideDistance;
    LeftPosX = currentPosX - kSlideDistance;
  }
  const IntKey firstOwned = saved_keys::SkinUnlocked(0);
  // Tests whether the key exists, not its value, so a value already stored for the first character
  // is never overwritten.
  if (!firstOwned.Exists()) {
    firstOwned.Write(1);
    UpdateUnlockButton();  // a fresh install's first character reads "Use"
  }
}

// Common lookup for the other methods. The range is checked before the cast to size_t, where a
// negative index would become a huge one. An index out of range and an empty reference are both
// logged and give nullptr, so callers need to test only the pointer; `what` serves the message
// alone.
engine::SceneObject* PlayerSkin::Character(int index, const char* what) const {
  if (index < 0 || index >= static_cast<int>(AllSkins.size())) {
    engine::LogError("PlayerSkin on ", Object().Path(), ": ", what, " (", index, ") is not one of the ",
                     AllSkins.size(), " characters of AllSkins");
    return nullptr;
  }
  engine::SceneObject* character = AllSkins[static_cast<std::size_t>(index)].Get();
  if (character == nullptr) {
    engine::LogError("PlayerSkin on ", Object().Path(), ": AllSkins[", index, "] is missing");
  }
  return character;
}

void PlayerSkin::Click() {
  if (SoundManager* sounds = soundManager.Get()) sounds->PlayButtonSound();
}

// ---- browsing ---------------------------------------------------------------------------------------------

void PlayerSkin::NextCharacter() {
  // Ends a running slide before a new one is set up. Otherwise the new record would replace the
  // ids of tweens still running, and their callbacks would act on the wrong characters.
  FinishSlide();
  if (totalSkins >= 2) {  // with one character there is nothing to browse, and it must stay
    const int last = currentSkinIndex;
    // With 3 characters, 0 goes to 1 and 1 to 2; from 2, 3 > 2 wraps to 0.
    const int next = last + 1 > totalSkins - 1 ? 0 : last + 1;
    // Set before the call, because the slide overload picks the incoming skin and the button text
    // through this member and not through its parameter.
    currentSkinIndex = next;
    ShowCharacter(next, last, true);
  }
  Click();
}

void PlayerSkin::PreviousCharcter() {
  FinishSlide();
  if (totalSkins >= 2) {
    const int last = currentSkinIndex;
    // With 3 characters, 2 goes to 1 and 1 to 0; from 0, -1 < 0 wraps to 2.
    const int previous = last - 1 < 0 ? totalSkins - 1 : last - 1;
    currentSkinIndex = previous;
    ShowCharacter(previous, last, false);
  }
  Click();
}

// Expects currentSkinIndex to equal Index already: the button text and the skin applied at the end
// follow the member. OnCreate and CloseSkinMenu set it first.
void PlayerSkin::ShowCharacter(int Index) {
  FinishSlide();
  // Looked up before the others are switched off, so an unusable index leaves the present
  // character standing.
  engine::SceneObject* shown = Character(Index, "the character to show");
  if (shown == nullptr) return;
  for (const engine::Ref<engine::SceneObject>& character : AllSkins) {
    if (engine::SceneObject* c = character.Get()) c->SetActive(false);
  }
  shown->SetActive(true);
  UpdateUnlockButton();
  UnlockDifferentSkinsForCharacter();
}

// Expects no slide to be running. Both characters are looked up before any object is touched, so
// if either is unusable no slide starts and the outgoing one stays active.
void PlayerSkin::ShowCharacter(int currentIndex, int lastIndex, bool nextCharacter) {
  engine::SceneObject* outgoing = Character(lastIndex, "the character leaving");
  engine::SceneObject* incoming = Character(currentIndex, "the character coming in");
  if (outgoing == nullptr || incoming == nullptr) return;

  UnlockDifferentSkinsForCharacter();  // while the incoming one is still inactive
  // The player controller looks the joystick and the aimer up among the active objects when it is enabled.
  joystick->Object().SetActive(true);
  Aimer->SetActive(true);

  engine::TweenSystem& tweens = engine::TweenSystem::Of(GetWorld());
  Slide slide;
  slide.outgoing = lastIndex;
  slide.incoming = currentIndex;
  // With the display spot at x = 2, "next" sends the outgoing character to 12 while the incoming
  // one travels from -8 to 2; "previous" swaps the two sides.
  slide.outgoingTarget = nextCharacter ? RightPosX : LeftPosX;
  // The returned gravity flag goes into the record, from which EndOutgoing restores it.
  slide.outgoingGravity = HoldStill(*outgoing);
  slide.outgoingTween = tweens.WorldX(*outgoing, slide.outgoingTarget, kSlideDuration)
                            .SetEase(engine::Ease::Linear)
                            .OnComplete(*this, [this] { EndOutgoing(); })
                            .Id();

  // Moved to its starting side while still inactive, so it does not appear on the display spot
  // together with the outgoing character.
  SetWorldX(*incoming, nextCharacter ? LeftPosX : RightPosX);  // y and z stay
  incoming->SetActive(true);
  // Follows the activation, so the hold is the last setting the body gets before its tween starts.
  slide.incomingGravity = HoldStill(*incoming);
  slide.incomingTween = tweens.WorldX(*incoming, currentPosX, kSlideDuration)
                            .SetEase(engine::Ease::Linear)
                            .OnComplete(*this, [this] { EndIncoming(); })
                            .Id();
  // Stored once both tween ids are known. The End methods do nothing while slide_ is empty and
  // read an id of 0 as "this half is done".
  slide_ = slide;
  UpdateUnlockButton();
}

// Reached from the tween's completion or from FinishSlide. The character is released before it is
// switched off, so it has its own gravity setting again the next time it is shown.
void PlayerSkin::EndOutgoing() {
  if (!slide_) return;
  if (engine::SceneObject* c = AllSkins[static_cast<std::size_t>(slide_->outgoing)].Get()) {
    Release(*c, slide_->outgoingGravity);
    c->SetActive(false);
  }
  slide_->outgoingTween = 0;
  // Whichever half ends second empties slide_, so Sliding() stays true until both characters have
  // arrived.
  if (slide_->incomingTween == 0) slide_.reset();
}

// Same as EndOutgoing, except that this character stays active: it is now the one shown.
void PlayerSkin::EndIncoming() {
  if (!slide_) return;
  if (engine::SceneObject* c = AllSkins[static_cast<std::size_t>(slide_->incoming)].Get()) {
    Release(*c, slide_->incomingGravity);
  }
  slide_->incomingTween = 0;
  if (slide_->outgoingTween == 0) slide_.reset();
}

// Brings a running slide to its final state at once and does nothing without one, so callers need
// not ask first. For each unfinished half the tween is killed, the character is put on its target,
// and the End method is called directly.
void PlayerSkin::FinishSlide() {
  if (!slide_) return;
  engine::TweenSystem& tweens = engine::TweenSystem::Of(GetWorld());
  // A copy, because EndOutgoing may empty slide_ while the ids, indices and target are still being
  // read here.
  const Slide slide = *slide_;
  if (slide.outgoingTween != 0) {
    tweens.Kill(slide.outgoingTween);
    if (engine::SceneObject* c = AllSkins[static_cast<std::size_t>(slide.outgoing)].Get()) {
      SetWorldX(*c, slide.outgoingTarget);
    }
    EndOutgoing();
  }
  // slide_ is tested again: it is already empty here if the incoming half had ended before the
  // outgoing one.
  if (slide_ && slide_->incomingTween != 0) {
    tweens.Kill(slide.incomingTween);
    if (engine::SceneObject* c = AllSkins[static_cast<std::size_t>(slide.incoming)].Get()) {
      SetWorldX(*c, currentPosX);
    }
    EndIncoming();
  }
  slide_.reset();
}

// ---- skins ------------------------------------------------------------------------------------------------

void PlayerSkin::UnlockDifferentSkinsForCharacter() {
  // Works on currentSkinIndex, which during an animated switch already names the incoming
  // character.
  engine::SceneObject* c = Character(currentSkinIndex, "the shown character");
  if (c == nullptr) return;
  engine::Transform& root = c->GetTransform();
  if (root.ChildCount() < kSkinCount) {
    engine::LogError("PlayerSkin: character ", c->Path(), " has ", root.ChildCount(), " children, not the ",
                     kSkinCount, " skins it needs first");
    return;
  }
  // Only children 0 to 4 are skins; further children of the character are left as they are. All
  // five go off first, so exactly one is on afterwards.
  for (int i = 0; i < kSkinCount; ++i) root.Child(i)->Owner().SetActive(false);

  int s = saved_keys::SkinIndex(currentSkinIndex).Read();
  // Only the local value falls back. The stored one is kept, so the warning returns until a skin
  // button writes a valid number.
  if (s < 0 || s >= kSkinCount) {
    engine::LogWarning("PlayerSkin: stored \"", saved_keys::SkinIndex(currentSkinIndex).name, "\" ", s,
                       " is not a skin (0 to ", kSkinCount - 1, "); showing skin 0");
    s = 0;
  }
  root.Child(s)->Owner().SetActive(true);

  const PlayerSkinsColor* colours = c->GetComponent<PlayerSkinsColor>();
  // By now the skin itself is on, so a missing colour list affects only the buttons and markers.
  // Extra colours are accepted; too few would make the loop below read past the end of Skins.
  if (colours == nullptr || colours->Skins.size() < AllSkinsColor.size()) {
    engine::LogError("PlayerSkin: character ", c->Path(), " has ", colours ? colours->Skins.size() : 0,
                     " skin colours for ", AllSkinsColor.size(), " skin buttons");
    return;
  }
  for (std::size_t i = 0; i < AllSkinsColor.size(); ++i)
    AllSkinsColor[i]->SetColor(engine::ToColor(colours->Skins[i]));

  for (const engine::Ref<engine::SceneObject>& marker : AllSelcteables) marker->SetActive(false);
  // With too few markers none stays lit. Marker and skin share their number: skin 2 lights the
  // third marker.
  if (static_cast<std::size_t>(s) >= AllSelcteables.size()) {
    engine::LogError("PlayerSkin on ", Object().Path(), ": no selection marker for skin ", s);
    return;
  }
  AllSelcteables[static_cast<std::size_t>(s)]->SetActive(true);
}

void PlayerSkin::SetCharacterSkinIndex(int _skinNumber) {
  // Buttons count from 1 and the store from 0, so button 3 stores skin 2. The check keeps 0 and 6
  // from becoming -1 and 5 in the store.
  if (_skinNumber < 1 || _skinNumber > kSkinCount) {
    engine::LogError("PlayerSkin on ", Object().Path(), ": skin button number ", _skinNumber, " is not 1 to ",
                     kSkinCount);
    return;
  }
  saved_keys::SkinIndex(currentSkinIndex).Write(_skinNumber - 1);  // owned or not
  // Must follow the write, because it reads the skin number back from the store.
  UnlockDifferentSkinsForCharacter();
  Click();
  UpdateUnlockButton();
}

// ---- buying and choosing ----------------------------------------------------------------------------------

bool PlayerSkin::IsSkinUnlocked(int index) const { return saved_keys::SkinUnlocked(index).Read() == 1; }

void PlayerSkin::UpdateUnlockButton() {
  if (engine::RichTextLabel* label = unlockButtonText.Get()) {
    // kBuyText spells out the price itself, so a change to kCharacterPrice needs the same change
    // there.
    label->SetText(IsSkinUnlocked(currentSkinIndex) ? kUseText : kBuyText);
  }
}

// Handles the money alone; the caller records the ownership after a true result.
bool PlayerSkin::PurchaseSkin(int /*skinIndex*/, int amount) {
  const int coins = saved_keys::Coins().Read();
  // A balance equal to the price is enough: 500 coins buy the character and leave 0, while 499
  // change nothing.
  if (coins < amount) return false;
  saved_keys::AddCoins(-static_cast<long long>(amount));
  // The purchase stands even where no screen controller shows the balance.
  if (UIManager* ui = UIManager::instance.Get()) ui->SetCoinsText();
  return true;
}

void PlayerSkin::UnlockCharacter() {
  if (IsSkinUnlocked(currentSkinIndex)) {
    Unlock();
    return;
  }
  // Ownership is written only after the payment went through. With too few coins the press has no
  // effect.
  if (PurchaseSkin(currentSkinIndex, kCharacterPrice)) {  // no sound on the purchase path
    saved_keys::SkinUnlocked(currentSkinIndex).Write(1);
    UpdateUnlockButton();  // "Use": a further press takes it into use
  }
}

void PlayerSkin::Unlock() {
  // Both characters of a running slide are active: end it, so that the one in use is the only one.
  FinishSlide();
  SkinMenu->SetActive(false);
  MainMenu->SetActive(true);
  // Written before UpdateUI is called, since the power panel reads this key to find whose level to
  // show.
  saved_keys::PlayerIndex().Write(currentSkinIndex);
  Click();
  if (PowerProgression* power = powerProgression.Get()) {
    power->UpdateUI();
  } else {
    engine::LogWarning("PlayerSkin on ", Object().Path(), ": no PowerProgression in the scene to tell");
  }
}

void PlayerSkin::CloseSkinMenu() {
  FinishSlide();
  int inUse = saved_keys::PlayerIndex().Read();
  if (inUse < 0 || inUse >= static_cast<int>(AllSkins.size())) inUse = 0;  // as at creation
  // Set before ShowCharacter, which takes the skin and the button text from this member.
  currentSkinIndex = inUse;
  ShowCharacter(inUse);
  SkinMenu->SetActive(false);
  MainMenu->SetActive(true);
  Click();
  // The character was enabled again: give it its power once more.
  if (PowerProgression* power = powerProgression.Get()) power->UpdateUI();
}

// The names are plain strings, so renaming a member does not change the name it is registered
// under. ShowCharacter is overloaded, and the cast selects the form without a slide.
void PlayerSkin::Register(engine::TypeRegistry& r) {
  r.Register<PlayerSkin>(kTypeName)
      .Field("AllSkins", &PlayerSkin::AllSkins)
      .Field("totalSkins", &PlayerSkin::totalSkins)
      .Field("currentSkinIndex", &PlayerSkin::currentSkinIndex)
      .Field("currentPosX", &PlayerSkin::currentPosX)
      .Field("RightPosX", &PlayerSkin::RightPosX)
      .Field("LeftPosX", &PlayerSkin::LeftPosX)
      .Field("Aimer", &PlayerSkin::Aimer)
      .Field("joystick", &PlayerSkin::joystick)
      .Field("SkinMenu", &PlayerSkin::SkinMenu)
      .Field("MainMenu", &PlayerSkin::MainMenu)
      .Field("AllSkinsColor", &PlayerSkin::AllSkinsColor)
      .Field("AllSelcteables", &PlayerSkin::AllSelcteables)
      .Field("soundManager", &PlayerSkin::soundManager)
      .Field("powerProgression", &PlayerSkin::powerProgression)
      .Field("unlockButtonText", &PlayerSkin::unlockButtonText)
      .Operation("NextCharacter", &PlayerSkin::NextCharacter)
      .Operation("PreviousCharcter", &PlayerSkin::PreviousCharcter)
      .Operation("ShowCharacter", static_cast<void (PlayerSkin::*)(int)>(&PlayerSkin::ShowCharacter))
      .Operation("SetCharacterSkinIndex", &PlayerSkin::SetCharacterSkinIndex)
      .Operation("UnlockCharacter", &PlayerSkin::UnlockCharacter)
      .Operation("Unlock", &PlayerSkin::Unlock)
      .Operation("CloseSkinMenu", &PlayerSkin::CloseSkinMenu);
}

}  // namespace game
