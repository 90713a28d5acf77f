/*
 * Runs a hidden-object level from start to finish around one registry, TargetObjDic, which maps
 * random identifiers to targets still to be found. OnStart fills the registry, then
 * ScrollViewTrigger shows it in one of two list views and hands over callbacks that lead back here
 * with an identifier. A matching click or drag goes through FoundObjAction, which removes the
 * entry, rebuilds the list and then checks for the end of the level. Adding a target or switching
 * views goes through the same rebuild, so the registry must be changed before ScrollViewTrigger
 * runs.
 */
#include "game/Scripts/Core/Main/System/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/services/Clock.h"
#include "engine/services/Random.h"
#include "game/Scripts/Core/Main/System/HiddenScrollView.h"

namespace Scripts::Core::Main::System {

using Model::HiddenObjFoundType;

spy::Handle<LevelManager> LevelManager::LevelManagerInstance;

// The Required entries are the references whose absence makes OnStart stop early; the code tests
// every plain Field handle before using it.
SPY_DEFINE_TYPE(LevelManager)
{
    t.Field<&LevelManager::TargetObjs>("TargetObjs");
    t.Field<&LevelManager::IsRandomItem>("IsRandomItem");
    t.Field<&LevelManager::MaxRandomItem>("MaxRandomItem");
    t.Field<&LevelManager::Canvas>("Canvas");
    t.Field<&LevelManager::UIScrollType>("UIScrollType");
    t.Required<&LevelManager::ToggleBtn>("ToggleBtn");
    t.Required<&LevelManager::TargetImagePrefab>("TargetImagePrefab");
    t.Required<&LevelManager::HorizontalScrollView>("HorizontalScrollView");
    t.Required<&LevelManager::VerticalScrollView>("VerticalScrollView");
    t.Field<&LevelManager::UIClickEvent>("UIClickEvent");
    t.Field<&LevelManager::FoundFx>("FoundFx");
    t.Field<&LevelManager::ItemFx>("ItemFx");
    t.Field<&LevelManager::GameEndUI>("GameEndUI");
    t.Required<&LevelManager::GameEndBtn>("GameEndBtn");
    t.Field<&LevelManager::GameTimeText>("GameTimeText");
    t.Field<&LevelManager::NextLevelName>("NextLevelName");
    t.State<&LevelManager::CurrentScrollView>("CurrentScrollView");
    t.Operation<&LevelManager::AddHiddenObject>("AddHiddenObject");
}

// The result is constantly false so that ScrollViewTrigger can log and fail in a single return
// statement.
bool LevelManager::Missing(const char* field) const
{
    spy::Log::Error(fmt::format("LevelManager on \"{}\": {} is not set", Owner().Path(), field));
    return false;
}

// The registry has to be built before ScrollViewTrigger, which reads it. The clocks are read only
// once both buttons are wired, so a start that stops early leaves the start times at 0 and does
// not activate Canvas.
void LevelManager::OnStart()
{
    if (!LevelManagerInstance) LevelManagerInstance = this;
    BuildDictionary();
    // A missing required reference stops the start at the step that needs it.
    if (!ScrollViewTrigger()) return;
    spy::Button* toggle = ToggleBtn.Get();
    if (!toggle) {
        Missing("ToggleBtn");
        return;
    }
    toggle->onClick.AddListener<&LevelManager::ToggleScrollView>(this);
    spy::Button* gameEnd = GameEndBtn.Get();
    if (!gameEnd) {
        Missing("GameEndBtn");
        return;
    }
    gameEnd->onClick.AddListener<&LevelManager::GameEndBtnFunction>(this);
    spy::Clock& clock = spy::Clock::Current();
    StartTime = clock.LocalMilliseconds();
    startSeconds = clock.MonotonicSeconds();
    if (spy::SceneObject* canvas = Canvas.Get()) canvas->SetActive(true);
}

void LevelManager::BuildDictionary()
{
    TargetObjDic = {};
    spy::Random& random = spy::Random::Current();
    for (const spy::Handle<HiddenObj>& target : TargetObjs)
        if (target) TargetObjDic.Add(random.NewUuid(), target);
    if (!IsRandomItem) return;
    std::int32_t keep = MaxRandomItem;
    if (keep < 0) {
        spy::Log::Warning(fmt::format("LevelManager on \"{}\": MaxRandomItem {} is below 0; keeping no target",
                                      Owner().Path(), MaxRandomItem));
        keep = 0;
    }
    // The draw picks the targets to remove, not those to keep: with 10 targets and MaxRandomItem
    // 3, r is 7 and seven distinct positions are drawn. If MaxRandomItem is at least the number of
    // targets, r is 0 or less and all of them stay.
    const std::int64_t n = static_cast<std::int64_t>(TargetObjDic.Count());
    const std::int64_t r = n - keep;
    if (r <= 0) return;
    std::vector<int> drawn;
    drawn.reserve(static_cast<std::size_t>(r));
    // A position drawn twice is discarded and drawn again, so the loop ends only with r different
    // positions. It can always finish, because keep is at least 0 and r therefore never exceeds n.
    while (static_cast<std::int64_t>(drawn.size()) < r) {
        int p = random.Range(0, static_cast<int>(n));
        if (std::find(drawn.begin(), drawn.end(), p) == drawn.end()) drawn.push_back(p);
    }
    // Every position is read before anything is removed, so each names the target it was drawn for.
    std::vector<std::string> removed;
    removed.reserve(drawn.size());
    for (int p : drawn) removed.push_back(*TargetObjDic.KeyAt(static_cast<std::size_t>(p)));
    for (const std::string& id : removed) TargetObjDic.Remove(id);
}

bool LevelManager::ScrollViewTrigger()
{
    HiddenScrollView* horizontal = HorizontalScrollView.Get();
    HiddenScrollView* vertical = VerticalScrollView.Get();
    if (!horizontal) return Missing("HorizontalScrollView");
    if (!vertical) return Missing("VerticalScrollView");
    if (!TargetImagePrefab) return Missing("TargetImagePrefab");
    // Runs before the view is updated, so neither the icons nor the total passed to them include
    // destroyed targets.
    DropDestroyedTargets();
    HiddenScrollView* current = UIScrollType == Model::UIScrollType::Vertical ? vertical : horizontal;
    CurrentScrollView = current;
    // Both panels are switched off first and Initialize then activates the chosen one, so
    // whichever view was showing before, only the current one remains.
    for (HiddenScrollView* view : {horizontal, vertical}) {
        if (spy::SceneObject* panel = view->mainPanel.Get()) panel->SetActive(false);
        // The view put away takes its icons' tooltip with it.
        if (view != current) view->HideTooltip();
    }
    current->Initialize();
    // Targets can hold these callbacks longer than the manager lives. Each one goes through a
    // handle and does nothing once the manager is gone.
    spy::Handle<LevelManager> self(this);
    current->UpdateScrollView(
        TargetObjDic, TargetImagePrefab.Get(),
        [self](const std::string& id) {
            if (LevelManager* m = self.Get()) m->TargetClick(id);
        },
        [self](const std::string& id) {
            if (LevelManager* m = self.Get()) m->RegionToggle(id);
        },
        [self] {
            if (LevelManager* m = self.Get()) m->UIClick();
        });
    return true;
}

void LevelManager::DropDestroyedTargets()
{
    // A destroyed target can never be found; kept, it would hold the level open for good.
    std::vector<std::string> gone;
    // Identifiers are collected first and removed in a second pass, so the dictionary is not
    // changed while ForEach walks it.
    TargetObjDic.ForEach([&](const std::string& id, const spy::Handle<HiddenObj>& target) {
        if (!target) gone.push_back(id);
    });
    for (const std::string& id : gone) {
        spy::Log::Error(fmt::format("LevelManager on \"{}\": target {} was destroyed while registered; it is no longer "
                                    "one of the level's targets",
                                    Owner().Path(), id));
        TargetObjDic.Remove(id);
    }
}

void LevelManager::ToggleScrollView()
{
    UIScrollType = UIScrollType == Model::UIScrollType::Horizontal ? Model::UIScrollType::Vertical
                                                                   : Model::UIScrollType::Horizontal;
    ScrollViewTrigger();
}

void LevelManager::AddHiddenObject(HiddenObj* hiddenObj)
{
    if (!hiddenObj) return;
    TargetObjDic.Add(spy::Random::Current().NewUuid(), hiddenObj);
    ScrollViewTrigger();
}

void LevelManager::PlayItemFx(spy::AudioClip* clip)
{
    LevelManager* manager = LevelManagerInstance.Get();
    if (!manager) return;
    if (spy::AudioSource* source = manager->ItemFx.Get()) {
        source->SetClip(clip);
        source->Play();
    }
}

// An identifier no longer registered is ignored, so a repeated click on a target already found has
// no effect. Drag targets are ignored here too; RegionToggle handles those.
void LevelManager::TargetClick(const std::string& id)
{
    spy::Handle<HiddenObj>* target = TargetObjDic.Find(id);
    if (!target) return;
    HiddenObj* obj = target->Get();
    if (obj && obj->hiddenObjFoundType == HiddenObjFoundType::Click) FoundObjAction(id);
}

void LevelManager::RegionToggle(const std::string& id)
{
    spy::Handle<HiddenObj>* target = TargetObjDic.Find(id);
    if (!target) return;
    HiddenObj* obj = target->Get();
    if (obj && obj->hiddenObjFoundType == HiddenObjFoundType::Drag) FoundObjAction(id);
}

void LevelManager::FoundObjAction(const std::string& id)
{
    // Find is dereferenced unchecked: both callers have just looked the identifier up, and any new
    // caller must do the same.
    HiddenObj* target = TargetObjDic.Find(id)->Get();
    if (target && target->PlaySoundWhenFound)
        if (spy::AudioSource* fx = FoundFx.Get()) fx->Play();
    // The identifier may be the dictionary's own key, which the removal clears: it is not read
    // after this.
    TargetObjDic.Remove(id);
    // The rebuild also drops destroyed targets, so DetectGameEnd must come after it to count only
    // those that can still be found.
    ScrollViewTrigger();
    DetectGameEnd();
}

std::string LevelManager::FormatSpan(double seconds)
{
    // Written as a negated comparison so that NaN also takes this branch. For other values the
    // fraction is cut off and whole days are dropped: 3725.9 gives 01:02:05, and 90061 (a day, an
    // hour, a minute and a second) gives 01:01:01.
    if (!(seconds > 0.0)) return "00:00:00";
    // The whole seconds are clamped to the int range before they are converted.
    const auto whole = static_cast<std::int64_t>(
        std::min(std::floor(seconds), static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    return fmt::format("{:02d}:{:02d}:{:02d}", whole / 3600 % 24, whole / 60 % 60, whole % 60);
}

void LevelManager::DetectGameEnd()
{
    if (TargetObjDic.Count() > 0) return;
    spy::Clock& clock = spy::Clock::Current();
    EndTime = clock.LocalMilliseconds();
    if (spy::TextLabel* label = GameTimeText.Get()) label->SetText(FormatSpan(clock.MonotonicSeconds() - startSeconds));
    if (spy::SceneObject* panel = GameEndUI.Get()) panel->SetActive(true);
}

// Called by the view at the start of a tooltip request, before it looks for a text, so the event
// is raised even if no text matches the language.
void LevelManager::UIClick() { UIClickEvent.Invoke(); }

void LevelManager::GameEndBtnFunction() { spy::World::Current().LoadScene(NextLevelName); }

} // namespace Scripts::Core::Main::System
