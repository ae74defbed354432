#pragma once
// The mission carousel's row: the 25 cards in depth, the centred one nearest, each neighbour
// one step to the side and one further back. Dragged with inertia, snapped to the nearest card,
// stepped by two arrow buttons; the counter names the centred mission and the lock icon marks
// a locked one.

#include "missions/Singleton.h"
#include "platform/gui/legacy.h"
#include "platform/tween.h"

#include <array>
#include <vector>

namespace game {

class FlowView : public Singleton<FlowView> {
  public:
    static constexpr const char* typeName = "FlowView";
    // By mission number (entry 0 unused): 0 unlocked; -1 locked, with the lock icon shown
    // when centred; anything else locked, leaving the icon as it was.
    static inline std::array<int, 41> LockingArray{};

    float Time = 0.333f;
    int Offset = 1;
    bool Clamp = true;
    std::vector<platform::Ref<platform::Entity>> Views; // element i shows mission i + 1
    platform::Ref<platform::GUITexture> lock_level;
    platform::Picture LeftButton;
    platform::Picture RightButton;
    platform::Ref<platform::GUIText> Mission_Number;
    platform::Ref<platform::GUIText> Mission_Selections;
    int _clamp = 0;
    int _current = 0;
    platform::Tweens::Id _tweenInertia = 0;
    float wmult = 0;
    float hmult = 0;
    bool butFlag = true;

    static void describe(platform::Fields<FlowView>& f);
    void onCreated() override;
    void onFirstFrame() override;
    void onGui() override;

    void Flow(int target);                     // centre card `target` (tweened)
    void Flow(float offset);                   // one drag step, at once
    void Flow(const platform::Entity& target); // centre this card, if it is one
    void Flow();                               // snap to the nearest card
    void Inertia(float velocity);
    void StopInertia();
    int GetClosestIndex() const;
    int GetIndex(const platform::Entity& view) const;
    float ClampXMin(int index, bool negative) const;
    float ClampXMax(int index, bool negative) const;

    int cardCount() const { return static_cast<int>(Views.size()); }
    // Whether the game has the level of `mission` (1 to 25) to load.
    static bool levelBuilt(int mission);

  private:
    void showLock(bool shown);
};

} // namespace game
