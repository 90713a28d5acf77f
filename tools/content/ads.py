"""The advertising content: the persistent rewarded-ad service object, the house ad and the banner."""
from .common import *  # noqa: F401,F403


def rewarded_ad_components(holder):
    """The rewarded ad and its manager, for the persistent services object `holder`: it survives
    scene loads, a copy in a scene loaded later removes itself, and watch-ad buttons of any scene
    reach the manager as its live instance. Each ad shown counts as an impression for analytics."""
    return [
        {"type": "RewardedAdManager", "clickData": "Data/ClickData", "magnifierData": "Data/MagnifierData",
         "rewardedAdObject": holder},
        {"type": "RewardedAd", "adUnit": "rewarded", "houseAd": "ads/HouseAd",
         "onAdShown": [instance_listener("GameAnalytics", "RewardedAd")]}]


def watch_ad_button(name, pos, size=(300, 64)):
    """A button that plays the rewarded ad (5 clicks and 2 magnifiers when watched to the end)."""
    return button(name, T("ad.watch"), pos, size, [instance_listener("RewardedAdManager", "WatchAdAndReward")],
                  children=[label("Reward", T("ad.reward"), pos=(0, -46), size=(size[0], 28), font=18,
                                  color=(0.95, 0.85, 0.55, 1), target=False)])


def banner():
    """The banner ad, shown at the bottom of the screen; BannerUIAdjuster finds it by this name."""
    return {"name": "Banner Ad Object", "components": [
        language_field("BannerAd", "text", "ad.banner"),
        {"type": "BannerAd", "sprite": "textures/banner.png", "size": [728, 90],
         "text": T("ad.banner")[0], "fontSize": 24,
         "onBannerShown": [instance_listener("GameAnalytics", "BannerAd")]}]}


def house_ad():
    """The house ad's full-screen overlay, copied into the persistent scene while it shows."""
    root = "House Ad"
    stretch = rect((0, 0), size=(0, 0), anchor_max=(1, 1))
    return {"type": "Blueprint", "object": {
        "name": root, "components": [
            rect((0, 0), size=(0, 0), anchor_max=(1, 1)),
            {"type": "Canvas", "sortingOrder": 1000},
            scaler(),
            {"type": "UIRaycaster"},
            # The countdown's texts in the current language, before the view's creation shows the first.
            language_field("HouseAdView", "countdownFormat", T("ad.countdown", "{}")),
            language_field("HouseAdView", "completeText", "ad.complete"),
            {"type": "HouseAdView", "seconds": 5, "countdownText": f"{root}/Countdown",
             "countdownFormat": T("ad.countdown", "{}")[0], "completeText": T("ad.complete")[0],
             "closeButton": f"{root}/CloseButton", "skipButton": f"{root}/SkipButton"}],
        "children": [
            {"name": "Backdrop", "components": [stretch, {"type": "UIImage", "color": [0.02, 0.02, 0.05, 1]}]},
            # Held upright the picture and its lines narrow to the screen, the lines wrapping.
            portrait(image("Picture", "textures/house_ad.png", pos=(0, 30), size=(800, 450), target=False),
                     pos=(0, 60), size=(680, 383)),
            portrait(label("Headline", T("ad.headline"), pos=(0, -232), size=(900, 50), font=36,
                           color=(0.95, 0.85, 0.55, 1), target=False), pos=(0, -220), size=(680, 100)),
            portrait(label("Tagline", T("ad.tagline"), pos=(0, -278), size=(900, 36), font=24, target=False),
                     pos=(0, -320), size=(680, 70)),
            label("Tag", T("ad.tag"), (0, 1), (80, -30), (140, 36), font=20, color=(0.8, 0.8, 0.85, 1), target=False),
            # Right-aligned, ending just short of the close button that appears beside it.
            label("Countdown", "", (1, 1), (-370, -34), (320, 40), font=24, target=False, align="MiddleRight"),
            button("CloseButton", T("ad.close"), (-110, -34), (180, 52),
                   [listener(root, "HouseAdView", "Close")], anchor=(1, 1)),
            button("SkipButton", T("ad.skip"), (-120, 50), (200, 52),
                   [listener(root, "HouseAdView", "Skip")], anchor=(1, 0)),
        ]}}
