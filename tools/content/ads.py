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
    return button(name, "Смотреть рекламу", pos, size, [instance_listener("RewardedAdManager", "WatchAdAndReward")],
                  children=[label("Reward", "+5 кликов, +2 лупы", pos=(0, -46), size=(size[0], 28), font=18,
                                  color=(0.95, 0.85, 0.55, 1), target=False)])


def banner():
    """The banner ad, shown at the bottom of the screen; BannerUIAdjuster finds it by this name."""
    return {"name": "Banner Ad Object", "components": [
        {"type": "BannerAd", "sprite": "textures/banner.png", "size": [728, 90],
         "text": "Spyglass: новые загадки каждую неделю", "fontSize": 24,
         "onBannerShown": [instance_listener("GameAnalytics", "BannerAd")]}]}


def house_ad():
    """The house ad's full-screen overlay, copied into the persistent scene while it shows."""
    root = "House Ad"
    stretch = rect((0, 0), size=(0, 0), anchor_max=(1, 1))
    return {"type": "Blueprint", "object": {
        "name": root, "components": [
            rect((0, 0), size=(0, 0), anchor_max=(1, 1)),
            {"type": "Canvas", "sortingOrder": 1000},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
             "matchWidthOrHeight": 0.5},
            {"type": "UIRaycaster"},
            {"type": "HouseAdView", "seconds": 5, "countdownText": f"{root}/Countdown",
             "countdownFormat": "Награда через {} с", "completeText": "Награда получена!",
             "closeButton": f"{root}/CloseButton", "skipButton": f"{root}/SkipButton"}],
        "children": [
            {"name": "Backdrop", "components": [stretch, {"type": "UIImage", "color": [0.02, 0.02, 0.05, 1]}]},
            image("Picture", "textures/house_ad.png", pos=(0, 30), size=(800, 450), target=False),
            label("Headline", "Spyglass: тайны старого дома", pos=(0, -232), size=(900, 50), font=36,
                  color=(0.95, 0.85, 0.55, 1), target=False),
            label("Tagline", "Сотни спрятанных предметов ждут вас", pos=(0, -278), size=(900, 36), font=24,
                  target=False),
            label("Tag", "Реклама", (0, 1), (80, -30), (140, 36), font=20, color=(0.8, 0.8, 0.85, 1), target=False),
            # Right-aligned, ending just short of the close button that appears beside it.
            label("Countdown", "", (1, 1), (-370, -34), (320, 40), font=24, target=False, align="MiddleRight"),
            button("CloseButton", "Закрыть ✕", (-110, -34), (180, 52),
                   [listener(root, "HouseAdView", "Close")], anchor=(1, 1)),
            button("SkipButton", "Пропустить", (-120, 50), (200, 52),
                   [listener(root, "HouseAdView", "Skip")], anchor=(1, 0)),
        ]}}
