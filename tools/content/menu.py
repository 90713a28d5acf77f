"""The level menu of the game's own play system, with the daily reward."""
from .common import *  # noqa: F401,F403

# What each day of the streak pays, as the tiles tell it.
DAY_REWARDS = ["2 лупы", "15 кликов", "6 луп", "30 кликов", "10 луп", "45 кликов"]


def daily_reward_button():
    """The menu's way into the reward panel, with the two badges: ready, or the countdown."""
    ready = image("ReadyBadge", "textures/star_filled.png", pos=(62, 42), size=(48, 48), target=False, active=False)
    timer = image("TimerBadge", "textures/clock.png", pos=(0, -78), size=(44, 44), target=False, active=False,
                  children=[label("TimerText", "--:--", pos=(62, 0), size=(90, 40), font=26, target=False)])
    return image("DailyRewardButton", "textures/button.png", (1, 1), (-120, -90), (170, 110),
                 children=[image("Gift", "textures/gift.png", pos=(0, 12), size=(64, 64), target=False),
                           label("Label", "Награда", pos=(0, -34), size=(160, 32), font=22, target=False), ready, timer],
                 extra=[{"type": "Button", "onClick": [listener("Canvas/DailyRewardPanel", "UIPanelAnimation", "OpenPanel")]}])


def daily_reward_panel():
    tiles = []
    for day in range(1, 7):
        x = -375 + (day - 1) * 150
        tiles.append(image(f"Day{day}", "textures/panel.png", pos=(x, 20), size=(130, 170), target=False,
                           children=[label("Title", f"День {day}", pos=(0, 55), size=(120, 36), font=24, target=False),
                                     label("Reward", DAY_REWARDS[day - 1], pos=(0, -10), size=(124, 60), font=20,
                                           target=False),
                                     image("Check", "textures/check.png", pos=(0, -58), size=(44, 44), target=False,
                                           active=False)],
                           extra=[{"type": "AnimationPlayer", "clips": ["anim/reward/Idle", "anim/reward/Claim",
                                                                        "anim/reward/Claimed"],
                                   "playAutomatically": False}]))
    return panel("DailyRewardPanel", "Ежедневная награда", (960, 440), tiles + [
        label("StreakText", "Твой наградной день: 1", pos=(0, -110), size=(700, 44), font=26, target=False,
              color=(0.95, 0.85, 0.55, 1)),
        button("CloseButton", "Закрыть", (0, -170), (220, 60),
               [listener("Menu", "DailyRewardManager", "CloseDailyReward")])])


def menu():
    def level_button(index, x):
        stars = []
        for i in range(3):
            stars.append(image(f"Empty{i + 1}", "textures/star_empty.png", pos=(-60 + i * 60, -50), size=(50, 50), target=False))
            stars.append(image(f"Filled{i + 1}", "textures/star_filled.png", pos=(-60 + i * 60, -50), size=(50, 50),
                               target=False, active=False))
        lock = image("Lock", "textures/lock.png", size=(280, 200), color=(1, 1, 1, 0.92),
                     extra=[{"type": "Button", "interactable": False}])
        name = f"Level{index}Button"
        b = image(name, "textures/button.png", pos=(x, 0), size=(280, 200),
                  children=[label("Label", f"Уровень {index}", pos=(0, 40), size=(260, 50), font=32, target=False)] + stars + [lock],
                  extra=[{"type": "Button", "onClick": [listener("Menu", "SceneLoader", "LoadIndex", index)]},
                         {"type": "LevelButton", "levelIndex": index,
                          "emptyStars": [f"Canvas/{name}/Empty{i + 1}" for i in range(3)],
                          "filledStars": [f"Canvas/{name}/Filled{i + 1}" for i in range(3)],
                          "lockedOverlay": f"Canvas/{name}/Lock"}])
        return b
    canvas = {"name": "Canvas", "components": [
        {"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                             "matchWidthOrHeight": 0.5}, {"type": "UIRaycaster"},
        {"type": "LevelMenuManager", "levelButtons": ["Canvas/Level1Button", "Canvas/Level2Button"]}],
        "children": [label("Title", "Spyglass", pos=(0, 230), size=(800, 100), font=72, color=(0.95, 0.85, 0.55, 1)),
                     label("Subtitle", "Найдите все спрятанные предметы", pos=(0, 160), size=(800, 50), font=28),
                     level_button(1, -180), level_button(2, 180),
                     button("TitleButton", "На титул", (130, -50), (220, 60),
                            [listener("Menu", "SceneLoader", "Load", "Cover")], anchor=(0, 1)),
                     {"name": "Stock", "components": [rect((0.5, 0), (0, 60), (700, 50))],
                      "children": [label("ClicksTitle", "Клики:", pos=(-240, 0), size=(140, 44), font=24, color=(0.95, 0.85, 0.55, 1)),
                                   label("Clicks", "10", pos=(-140, 0), size=(80, 44), font=28),
                                   label("MagnifiersTitle", "Лупы:", pos=(80, 0), size=(140, 44), font=24, color=(0.95, 0.85, 0.55, 1)),
                                   label("Magnifiers", "5", pos=(170, 0), size=(80, 44), font=28)]},
                     daily_reward_button(), daily_reward_panel()]}
    return {"objects": [
        {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "backgroundColor": [0.1, 0.12, 0.2, 1]}]},
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "Menu", "components": [{"type": "SceneLoader"},
                                        {"type": "ClickUIManager", "clickData": "Data/ClickData", "clickCounterText": "Canvas/Stock/Clicks"},
                                        {"type": "MagnifierUIManager", "magnifierData": "Data/MagnifierData",
                                         "magnifierCounterText": "Canvas/Stock/Magnifiers"},
                                        {"type": "DailyRewardManager", "clickData": "Data/ClickData",
                                         "magnifierData": "Data/MagnifierData", "dailyRewardCanvas": "Canvas/DailyRewardPanel",
                                         "rewardText": "Canvas/DailyRewardPanel/StreakText",
                                         "timerText": "Canvas/DailyRewardButton/TimerBadge/TimerText",
                                         "rewardReadyIcon": "Canvas/DailyRewardButton/ReadyBadge",
                                         "timerIcon": "Canvas/DailyRewardButton/TimerBadge",
                                         "dayRewardAnimations": [f"Canvas/DailyRewardPanel/Day{d}" for d in range(1, 7)]}]},
        canvas]}
