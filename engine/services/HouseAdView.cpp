/*
 * Runs the countdown of an ad overlay and reports its end to the HouseAdService. OnCreate starts
 * the time and sets up controls and label; EveryFrame then counts down and swaps skip for close
 * when the time runs out. Close and Skip both end in Finish, which learns whether the ad was
 * watched.
 */
#include "engine/services/HouseAdView.h"

#include <cmath>
#include <string>

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/services/HouseAdService.h"

namespace spy {

SPY_DEFINE_TYPE(HouseAdView)
{
    t.Field<&HouseAdView::seconds>("seconds");
    t.Field<&HouseAdView::countdownText>("countdownText");
    t.Field<&HouseAdView::countdownFormat>("countdownFormat");
    t.Field<&HouseAdView::completeText>("completeText");
    t.Field<&HouseAdView::closeButton>("closeButton");
    t.Field<&HouseAdView::skipButton>("skipButton");
    t.State<&HouseAdView::remaining>("remaining");
    t.Operation<&HouseAdView::Close>("Close");
    t.Operation<&HouseAdView::Skip>("Skip");
}

void HouseAdView::OnCreate()
{
    remaining = seconds;
    ShowControls();
    ShowRemaining();
}

void HouseAdView::EveryFrame()
{
    if (IsComplete()) return;
    // Adverts run on the wall clock: a paused game does not pause them.
    remaining -= Time().UnscaledDeltaTime();
    // Reached with zero or less only in the frame that crosses it, since later frames return
    // above; the controls switch once.
    if (IsComplete()) ShowControls();
    ShowRemaining();
}

void HouseAdView::ShowControls()
{
    if (SceneObject* close = closeButton.Get()) close->SetActive(IsComplete());
    if (SceneObject* skip = skipButton.Get()) skip->SetActive(!IsComplete());
}

void HouseAdView::ShowRemaining()
{
    TextLabel* label = countdownText.Get();
    if (!label) return;
    // Rounding up makes 4.2 seconds read 5, so 0 appears only on completion; the cap keeps the
    // cast within int range.
    const int whole = IsComplete() ? 0 : static_cast<int>(std::ceil(std::min(remaining, 1.0e6f)));
    // The field starts at -1, which a count never equals, so the first call sets the label.
    if (whole == m_shownSeconds) return;
    m_shownSeconds = whole;
    if (whole == 0) {
        label->SetText(completeText);
        return;
    }
    // A plain substitution: the format comes from content and must not be able to fail.
    std::string text = countdownFormat;
    if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, std::to_string(whole));
    label->SetText(std::move(text));
}

void HouseAdView::Close()
{
    if (!IsComplete()) return;
    // Under another kind of ad service the cast gives null and the call does nothing.
    if (auto* ads = dynamic_cast<HouseAdService*>(AdService::Find())) ads->Finish(*this, true);
}

void HouseAdView::Skip()
{
    if (auto* ads = dynamic_cast<HouseAdService*>(AdService::Find())) ads->Finish(*this, IsComplete());
}

} // namespace spy
