"""The level menu of the game's own play system: the level carousel, the daily reward, the
leaderboard, the settings panel and the banner; as the first scene it carries the persistent services."""
import json

from .ads import banner
from .common import *  # noqa: F401,F403
from .texts import records

GOLD = (0.95, 0.85, 0.55, 1)
# Build indices of the levels the menu offers, in order.
# The game's own levels by build index; the street is the fourth.
LEVELS = [1, 2, 3, 4]
ITEM_WIDTH = 280
ITEM_STEP = 360
# The width the level list may take; more levels than fit in it make the list a carousel.
LIST_WIDTH = 760
LEADERBOARD_ROWS = 10
ROW_HEIGHT = 56
PRESS = {"type": "ButtonPressEffect"}


def pressed(b):
    """A button with the press squash."""
    b["components"].append(dict(PRESS))
    return b


# What each day of the streak pays, as the tiles tell it.
DAY_REWARDS = [T(f"reward.day{day}") for day in range(1, 7)]


def daily_reward_button():
    """The menu's way into the reward panel, with the two badges: ready, or the countdown."""
    ready = image("ReadyBadge", "textures/star_filled.png", pos=(62, 42), size=(48, 48), target=False, active=False)
    timer = image("TimerBadge", "textures/clock.png", pos=(0, -78), size=(44, 44), target=False, active=False,
                  children=[label("TimerText", "--:--", pos=(62, 0), size=(90, 40), font=26, target=False)])
    return image("DailyRewardButton", "textures/button.png", (1, 1), (-120, -90), (170, 110),
                 children=[image("Gift", "textures/gift.png", pos=(0, 12), size=(64, 64), target=False),
                           label("Label", T("reward.button"), pos=(0, -34), size=(160, 32), font=22, target=False), ready, timer],
                 extra=[{"type": "Button", "onClick": [listener("Canvas/DailyRewardPanel", "UIPanelAnimation", "OpenPanel")]}])


def daily_reward_panel():
    """The six days in a row in a wide window; held upright, two rows of three. Every tile lies
    inside the panel's border."""
    tiles = []
    for day in range(1, 7):
        x = -350 + (day - 1) * 140
        tile = image(f"Day{day}", "textures/panel.png", pos=(x, 20), size=(124, 170), target=False,
                     children=[label("Title", T("reward.day", day), pos=(0, 55), size=(114, 36), font=24, target=False),
                               label("Reward", DAY_REWARDS[day - 1], pos=(0, -10), size=(112, 60), font=20,
                                     target=False),
                               image("Check", "textures/check.png", pos=(0, -58), size=(44, 44), target=False,
                                     active=False)],
                     extra=[{"type": "AnimationPlayer", "clips": ["anim/reward/Idle", "anim/reward/Claim",
                                                                  "anim/reward/Claimed"],
                             "playAutomatically": False}])
        tiles.append(portrait(tile, pos=(-160 + (day - 1) % 3 * 160, 135 - (day - 1) // 3 * 190)))
    # Without the trusted clock nothing can be paid: this covers the tiles and the day line, says
    # why, and tries again.
    offline = image("OfflineNotice", None, pos=(0, 0), size=(920, 260), color=(0.1, 0.11, 0.2, 1), target=True,
                    active=False, children=[
                        portrait(label("Message", T("reward.noConnection"), pos=(0, 40), size=(860, 50), font=28,
                                       target=False), pos=(0, 70), size=(540, 130)),
                        portrait(pressed(button("RetryButton", T("reward.tryAgain"), (0, -50), (300, 64),
                                                [listener("Menu", "DailyRewardManager", "OpenDailyReward")])),
                                 pos=(0, -100))])
    p = panel("DailyRewardPanel", T("reward.title"), (960, 440), tiles + [
        portrait(label("StreakText", "", pos=(0, -110), size=(700, 44), font=26, target=False,
                       color=(0.95, 0.85, 0.55, 1)), pos=(0, -180), size=(560, 44)),
        portrait(offline, pos=(0, 0), size=(580, 450)),
        portrait(pressed(button("CloseButton", T("menu.close"), (0, -170), (220, 60),
                                [listener("Menu", "DailyRewardManager", "CloseDailyReward")])), pos=(0, -255))])
    portrait(p, size=(640, 680))
    portrait(next(c for c in p["children"] if c["name"] == "Title"), pos=(0, 270), size=(560, 50))
    return p


def level_button(index, x):
    """A level of the carousel. A locked one is dimmed under its title and stars, with a padlock in
    its corner; a tap on it shakes the button with a knock. An open one says whether it was ever
    finished: its best time and a tick (also after a finish with no star), or "not yet finished"."""
    name = f"Level{index}Button"
    stars = []
    for i in range(3):
        stars.append(image(f"Empty{i + 1}", "textures/star_empty.png", pos=(-60 + i * 60, -50), size=(50, 50), target=False))
        stars.append(image(f"Filled{i + 1}", "textures/star_filled.png", pos=(-60 + i * 60, -50), size=(50, 50),
                           target=False, active=False))
    # First among the children, so the dimming lies under the title and the stars.
    lock = image("Lock", None, color=(0.03, 0.03, 0.08, 0.55), active=True,
                 children=[image("Icon", "textures/lock.png", pos=(104, 64), size=(56, 56), target=False)],
                 extra=[{"type": "AudioSource", "clip": "sounds/locked.wav"},
                        {"type": "LockedLevelFeedback", "shakeTarget": f"{{path}}/{name}",
                         "lockedSound": f"{{path}}/{name}/Lock"},
                        {"type": "Button", "onClick": [listener(f"{{path}}/{name}/Lock", "LockedLevelFeedback", "Shake")]}])
    lock["components"][0] = stretch()
    record = {"name": "Record", "active": False, "components": [rect(size=(ITEM_WIDTH, 200))], "children": [
        image("Tick", "textures/check.png", pos=(-108, 66), size=(44, 44), target=False),
        label("BestTitle", T("menu.bestTime"), pos=(-42, -6), size=(150, 28), font=18, color=GOLD, target=False,
              align="MiddleRight"),
        label("BestTime", "--:--", pos=(83, -6), size=(90, 28), font=22, target=False, align="MiddleLeft")]}
    fresh = label("New", T("menu.notFinished"), pos=(0, -6), size=(260, 28), font=18, color=GOLD, target=False)
    fresh["active"] = False
    return image(name, "textures/button.png", pos=(x, 0), size=(ITEM_WIDTH, 200),
                 children=[lock, label("Label", T("menu.level", index), pos=(0, 40), size=(260, 50), font=32, target=False)]
                 + stars + [record, fresh],
                 extra=[{"type": "Button", "onClick": [listener("Menu", "SceneLoader", "LoadIndex", index)]},
                        {"type": "LevelButton", "levelIndex": index,
                         "emptyStars": [f"{{path}}/{name}/Empty{i + 1}" for i in range(3)],
                         "filledStars": [f"{{path}}/{name}/Filled{i + 1}" for i in range(3)],
                         "lockedOverlay": f"{{path}}/{name}/Lock"},
                        {"type": "LevelRecord", "levelIndex": index, "finishedMark": f"{{path}}/{name}/Record",
                         "newMark": f"{{path}}/{name}/New", "bestTimeText": f"{{path}}/{name}/Record/BestTime"},
                        dict(PRESS)])


def with_path(node, path):
    """Fills the "{path}" placeholders of a level button's references with where it sits."""
    text = json.dumps(node).replace("{path}", path)
    return json.loads(text)


def level_list():
    """The levels as a row of buttons, or as a snapping carousel when they do not fit side by side:
    a drag moves the row, a release glides it to the next, previous or same level. The scroll view
    under the carousel moves nothing itself (horizontal and vertical off, no elastic pull-back)."""
    fits = len(LEVELS) * ITEM_STEP - (ITEM_STEP - ITEM_WIDTH) <= LIST_WIDTH
    if fits:
        first = -(len(LEVELS) - 1) * ITEM_STEP / 2
        buttons = [with_path(level_button(i, first + n * ITEM_STEP), "Canvas/Levels") for n, i in enumerate(LEVELS)]
        return {"name": "Levels", "components": [rect(size=(LIST_WIDTH, 220))], "children": buttons}, \
            [f"Canvas/Levels/Level{i}Button" for i in LEVELS]
    row_path = "Canvas/LevelCarousel/Row"
    buttons = [with_path(level_button(i, n * ITEM_STEP), row_path) for n, i in enumerate(LEVELS)]
    carousel = {"name": "LevelCarousel", "components": [
        rect(pos=(0, -10), size=(LIST_WIDTH, 230)),
        {"type": "UIImage", "color": [0, 0, 0, 0]},
        {"type": "UIClip"},
        {"type": "ScrollView", "content": "Canvas/LevelCarousel/Row", "horizontal": False, "vertical": False,
         "movementType": "Unrestricted", "inertia": False, "scrollSensitivity": ROW_HEIGHT},
        {"type": "SnapScrollRect", "scrollRect": "Canvas/LevelCarousel", "content": "Canvas/LevelCarousel/Row",
         "stepOffset": ITEM_STEP}],
        "children": [{"name": "Row", "components": [rect(size=(ITEM_WIDTH, 200))], "children": buttons}]}
    return carousel, [f"{row_path}/Level{i}Button" for i in LEVELS]


def leaderboard_panel():
    """The leaderboard: made-up ranks and names in a vertical list that stays inside its limits."""
    view_height = 5 * ROW_HEIGHT + 20
    list_height = LEADERBOARD_ROWS * ROW_HEIGHT
    rows = []
    for i in range(LEADERBOARD_ROWS):
        shade = 0.22 if i % 2 == 0 else 0.17
        rows.append(image(f"Row{i + 1}", None, (0.5, 1), (0, -ROW_HEIGHT / 2 - i * ROW_HEIGHT), (500, ROW_HEIGHT - 4),
                          color=(shade, shade + 0.02, shade + 0.1, 1),
                          children=[label("Rank", "#0000", pos=(-150, 0), size=(160, 40), font=26, target=False),
                                    label("Name", "", pos=(70, 0), size=(260, 40), font=26, target=False,
                                          align="MiddleLeft")]))
    rows_path = "Canvas/LeaderboardPanel/List/Rows"
    # The list is anchored at the viewport's bottom and starts lowered by its extra height, so its
    # top row shows first; the clamped range lets it rise until its last row shows.
    lst = {"name": "List", "components": [
        rect(pos=(0, -10), size=(520, view_height)),
        {"type": "UIImage", "color": [0.08, 0.09, 0.14, 1]},
        {"type": "UIClip"},
        {"type": "ScrollView", "content": rows_path, "horizontal": False, "vertical": True,
         "movementType": "Unrestricted", "inertia": False, "scrollSensitivity": ROW_HEIGHT},
        {"type": "ClampedScrollRect", "scrollRect": "Canvas/LeaderboardPanel/List", "content": rows_path}],
        "children": [{"name": "Rows", "components": [
            rect((0.5, 0), (0, view_height - list_height), (520, list_height), (0.5, 0))], "children": rows}]}
    p = panel("LeaderboardPanel", T("leaderboard.title"), (600, 520), [
        lst,
        pressed(button("CloseButton", T("menu.close"), (0, -215), (200, 56),
                       [listener("Canvas/LeaderboardPanel", "UIPanelAnimation", "TogglePanel")]))])
    p["components"].append({
        "type": "LeaderboardManager",
        "rankTexts": [f"{rows_path}/Row{i + 1}/Rank" for i in range(LEADERBOARD_ROWS)],
        "nameTexts": [f"{rows_path}/Row{i + 1}/Name" for i in range(LEADERBOARD_ROWS)],
        "youTexts": records("leaderboard.you")})
    return p


def settings_panel():
    """The settings panel over its dimming background, opened and closed by SettingsMenu."""
    window = image("Window", "textures/panel.png", size=(560, 360), children=[
        label("Title", T("menu.settingsTitle"), pos=(0, 130), size=(500, 50), font=34, target=False),
        label("Game", "Spyglass", pos=(0, 60), size=(500, 44), font=30, color=GOLD, target=False),
        label("Version", T("menu.version"), pos=(0, 20), size=(500, 34), font=22, target=False),
        label("About", T("menu.about"), pos=(0, -30), size=(500, 34), font=20,
              target=False),
        pressed(button("CloseButton", T("menu.close"), (0, -125), (200, 56), [listener("Menu", "SettingsMenu", "CloseSettings")]))])
    return {"name": "SettingsPanel", "components": [stretch()], "children": [
        {"name": "Background", "components": [stretch(), {"type": "UIImage", "color": [0, 0, 0, 0]}]},
        window]}


def menu():
    levels, level_paths = level_list()
    canvas = {"name": "Canvas", "components": [
        {"type": "Canvas"}, scaler(), {"type": "UIRaycaster"},
        {"type": "LevelMenuManager", "levelButtons": level_paths}],
        # Held upright the title and the levels stand higher on the taller screen, the list of
        # levels shows one and a peek of the next, and the way back to the title moves up out of
        # the stock's row.
        "children": [portrait(label("Title", "Spyglass", pos=(0, 250), size=(800, 100), font=72, color=GOLD),
                              pos=(0, 420), size=(680, 100)),
                     portrait(label("Subtitle", T("menu.subtitle"), pos=(0, 180), size=(800, 50), font=28),
                              pos=(0, 340), size=(680, 50)),
                     portrait(levels, pos=(0, 60), size=(600, 230)),
                     portrait(pressed(button("TitleButton", T("menu.toTitle"), (130, 50), (220, 60),
                                             [listener("Menu", "SceneLoader", "Load", "Cover")], anchor=(0, 0))),
                              pos=(130, 190)),
                     {"name": "Stock", "components": [rect((0.5, 0), (0, 60), (700, 50))],
                      "children": [label("ClicksTitle", T("menu.clicks"), pos=(-240, 0), size=(140, 44), font=24, color=GOLD),
                                   label("Clicks", "10", pos=(-140, 0), size=(80, 44), font=28),
                                   label("MagnifiersTitle", T("menu.magnifiers"), pos=(80, 0), size=(140, 44), font=24, color=GOLD),
                                   label("Magnifiers", "5", pos=(170, 0), size=(80, 44), font=28)]},
                     pressed(button("SettingsButton", T("menu.settings"), (130, -50), (220, 60),
                                    [listener("Menu", "SettingsMenu", "OpenSettings")], anchor=(0, 1))),
                     pressed(button("LeaderboardButton", T("menu.leaderboard"), (370, -50), (220, 60),
                                    [listener("Canvas/LeaderboardPanel", "UIPanelAnimation", "OpenPanel")], anchor=(0, 1))),
                     pressed(daily_reward_button()), daily_reward_panel(),
                     leaderboard_panel(),
                     settings_panel()]}
    return {"objects": [
        display_tuning(),
        {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "backgroundColor": [0.1, 0.12, 0.2, 1]}]},
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "Menu", "components": [{"type": "SceneLoader"},
                                        {"type": "ClickUIManager", "clickData": "Data/ClickData", "clickCounterText": "Canvas/Stock/Clicks"},
                                        {"type": "MagnifierUIManager", "magnifierData": "Data/MagnifierData",
                                         "magnifierCounterText": "Canvas/Stock/Magnifiers"},
                                        {"type": "SettingsMenu", "settingsPanel": "Canvas/SettingsPanel",
                                         "backgroundImage": "Canvas/SettingsPanel/Background",
                                         "fadeDuration": 0.5, "targetAlpha": 0.6},
                                        {"type": "BannerUIAdjuster", "uiElements": ["Canvas/Stock", "Canvas/TitleButton"]},
                                        {"type": "DailyRewardManager", "clickData": "Data/ClickData",
                                         "magnifierData": "Data/MagnifierData", "dailyRewardCanvas": "Canvas/DailyRewardPanel",
                                         "rewardText": "Canvas/DailyRewardPanel/StreakText",
                                         "rewardTextFormats": records("reward.streak"),
                                         "timerText": "Canvas/DailyRewardButton/TimerBadge/TimerText",
                                         "rewardReadyIcon": "Canvas/DailyRewardButton/ReadyBadge",
                                         "timerIcon": "Canvas/DailyRewardButton/TimerBadge",
                                         "dayRewardAnimations": [f"Canvas/DailyRewardPanel/Day{d}" for d in range(1, 7)],
                                         "offlineNotice": "Canvas/DailyRewardPanel/OfflineNotice"},
                                        # The back key closes the panel on top; with none open it does nothing.
                                        {"type": "BackKeyHandler", "panels": [
                                            {"panel": "Canvas/SettingsPanel",
                                             "closeButton": "Canvas/SettingsPanel/Window/CloseButton"},
                                            {"panel": "Canvas/LeaderboardPanel",
                                             "closeButton": "Canvas/LeaderboardPanel/CloseButton"},
                                            {"panel": "Canvas/DailyRewardPanel",
                                             "closeButton": "Canvas/DailyRewardPanel/CloseButton"}]}]},
        canvas,
        banner()]}

