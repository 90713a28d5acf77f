#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Blueprint.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/UIEvent.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"
#include "game/Scripts/Core/Main/System/HiddenScrollView.h"
#include "game/Scripts/Core/Model/TargetDictionary.h"
#include "game/Scripts/Core/Model/UIScrollType.h"

namespace Scripts::Core::Main::System {

/// Runs one framework level: registers its targets under random identifiers (optionally only a
/// random subset), shows them in the target list, finds a Click target when it is tapped and a
/// Drag target when it is dropped into its region, and when the last one is found shows the
/// elapsed time on the game end panel, whose button loads the next level.
class LevelManager : public spy::Component {
    SPY_TYPE_NAMED(LevelManager, spy::Component, "Scripts.Core.Main.System.LevelManager")

    /// The first manager that started while none was alive; none once it is destroyed.
    static spy::Handle<LevelManager> LevelManagerInstance;

    /// The level's targets, in registration order; empty entries are skipped.
    std::vector<spy::Handle<HiddenObj>> TargetObjs;
    /// Keeps only MaxRandomItem targets, chosen at random.
    bool IsRandomItem = false;
    /// How many targets the random subset keeps; below 0 counts as 0.
    std::int32_t MaxRandomItem = 0;
    /// The level's UI root; activated on start when set.
    spy::Handle<spy::SceneObject> Canvas;
    /// The list view in use; default Horizontal.
    Scripts::Core::Model::UIScrollType UIScrollType = Model::UIScrollType::Horizontal;
    /// Switches between the two list views; required.
    spy::Handle<spy::Button> ToggleBtn;
    /// One target icon, carrying a HiddenObjUI; required.
    spy::Handle<spy::Blueprint> TargetImagePrefab;
    /// The list view for Horizontal; required.
    spy::Handle<HiddenScrollView> HorizontalScrollView;
    /// The list view for Vertical; required.
    spy::Handle<HiddenScrollView> VerticalScrollView;
    /// Raised when the player clicks the icon of a target that has tooltips.
    spy::UIEvent<> UIClickEvent;
    /// Played when a target that asks for it is found.
    spy::Handle<spy::AudioSource> FoundFx;
    /// Plays the targets' tap sounds.
    spy::Handle<spy::AudioSource> ItemFx;
    /// The game end panel; activated when the last target is found.
    spy::Handle<spy::SceneObject> GameEndUI;
    /// Loads NextLevelName; required.
    spy::Handle<spy::Button> GameEndBtn;
    /// Shows the elapsed time at game end, "hh:mm:ss".
    spy::Handle<spy::TextLabel> GameTimeText;
    /// The scene GameEndBtn loads.
    std::string NextLevelName;

    /// Plays `clip` through the registered manager's ItemFx; nothing without one.
    static void PlayItemFx(spy::AudioClip* clip);
    /// Registers one more target and rebuilds the list; none is ignored.
    void AddHiddenObject(HiddenObj* hiddenObj);

    /// The targets still to be found.
    const Model::TargetDictionary<spy::Handle<HiddenObj>>& Targets() const { return TargetObjDic; }
    /// The list view in use, or none before start.
    HiddenScrollView* CurrentView() const { return CurrentScrollView.Get(); }
    /// "hh:mm:ss" of a span in seconds: hours of the day (0 to 23, whole days dropped), minutes
    /// and seconds, each two digits; a negative span shows 00:00:00.
    static std::string FormatSpan(double seconds);

protected:
    void OnStart() override;

private:
    void ToggleScrollView();
    bool ScrollViewTrigger();
    void DropDestroyedTargets();
    void UIClick();
    void BuildDictionary();
    void TargetClick(const std::string& id);
    void RegionToggle(const std::string& id);
    void FoundObjAction(const std::string& id);
    void DetectGameEnd();
    void GameEndBtnFunction();
    bool Missing(const char* field) const;

    spy::Handle<HiddenScrollView> CurrentScrollView;
    Model::TargetDictionary<spy::Handle<HiddenObj>> TargetObjDic;
    /// Local wall-clock times, milliseconds since 1970.
    std::int64_t StartTime = 0;
    std::int64_t EndTime = 0;
    /// The level's time runs on the monotonic clock, which no change of the wall clock moves.
    double startSeconds = 0.0;
};

} // namespace Scripts::Core::Main::System
