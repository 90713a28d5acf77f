"""The shipped first-run scenario: a new player meets the menu, the tutorial, the empty click budget
and the rewarded ad, then the leaderboard, the level carousel and the settings."""
from .common import *  # noqa: F401,F403
from .demo import title_to_menu


def touch(i, phase, x, y):
    return {"id": i, "phase": phase, "position": [x, y]}


def one_finger(x0, x1, y, frames=12):
    seq = [[touch(0, "began", x0, y)]]
    for k in range(1, frames + 1):
        seq.append([touch(0, "moved", x0 + (x1 - x0) * k / frames, y)])
    seq.append([touch(0, "ended", x1, y)])
    return {"touches": seq}


def two_fingers(x0, x1, y, frames=12):
    seq = [[touch(0, "began", x0, y), touch(1, "began", x0 + 120, y)]]
    for k in range(1, frames + 1):
        x = x0 + (x1 - x0) * k / frames
        seq.append([touch(0, "moved", x, y), touch(1, "moved", x + 120, y)])
    seq.append([touch(0, "ended", x1, y), touch(1, "ended", x1 + 120, y)])
    return {"touches": seq}


def first_run():
    def wait(s):
        return {"seconds": s}

    def click(o):
        return {"click": o}

    panel = "Canvas/OutOfClicksPanel"
    steps = title_to_menu() + [{"frames": 5}, {"screenshot": "menu"}, click("Level1Button"), {"frames": 5}, wait(0.5),
             {"screenshot": "tutorial-pan"},
             # Step 1: a one-finger pan, then lift.
             one_finger(560, 700, 330), wait(0.5),
             # Step 2: a one-finger pan is the wrong gesture here and replays the hint; then the orbit.
             one_finger(560, 640, 330), wait(2.0), two_fingers(500, 560, 330), wait(0.5),
             # Steps 3 and 4: zoom in and back out.
             click("ZoomButton"), wait(0.6), click("ZoomButton"), wait(0.6),
             # The play button, pressed on the screen: the press belongs to the button, so the
             # scene behind it neither gets a tap nor spends a click.
             {"tap": {"screen": [640, 150]}}, wait(0.8), {"describe": "Canvas/Clicks/ClicksText"}]
    # Ten misses spend the whole budget of a new player; the last opens the out-of-clicks panel.
    for _ in range(10):
        steps += [{"tap": {"object": "Wall Back"}}, wait(0.15)]
    steps += [wait(1.0), {"screenshot": "out-of-clicks"},
              # An ad skipped: it pays nothing and its failure is logged; the panel stays.
              click(f"{panel}/AdButton"), {"frames": 3}, click("House Ad/SkipButton"), wait(0.3),
              # An ad network that fails to show one.
              {"ads": {"outcome": "fail", "error": "Network timeout"}}, wait(1.2), click(f"{panel}/AdButton"),
              {"frames": 3}, {"ads": {"outcome": "play"}}, wait(1.2),
              # The ad, watched to its end, pays 5 clicks and 2 magnifiers; once the reward is given
              # there is nothing to skip, and the close button ends it.
              click(f"{panel}/AdButton"), {"frames": 3}, wait(1.0), {"screenshot": "ad"}, wait(4.2),
              {"describe": "House Ad/SkipButton"}, {"screenshot": "ad-rewarded"},
              click("House Ad/CloseButton"), wait(0.8), {"screenshot": "after-reward"},
              # The panel has closed by itself and both counters show the new stock.
              {"describe": [panel, "Canvas/MagnifierButton/Count", "Canvas/Clicks/ClicksText"]}]
    # Play is back: every object found, the level ends, back to the menu.
    for o in ["Cup 1", "Cup 2", "Cup 3", "Book 1", "Book 2", "Book 3", "Ball 1", "Ball 2", "Ball 3",
              "Candle 1", "Candle 2", "Candle 3"]:
        steps += [{"tap": {"object": o}}, wait(0.3)]
    steps += [wait(1.5), {"screenshot": "level-finish"}, click("Canvas/FinishPanel/MenuButton"), {"frames": 5},
              # The level list glides one item on: a drag to the left.
              {"drag": {"from": [760, 350], "to": [560, 350], "frames": 10, "touch": True}}, wait(0.6),
              {"screenshot": "carousel"},
              # The leaderboard's list scrolls two rows on and stays inside its limits; the wheel
              # turned back a notch over it scrolls one row further; the back key closes it.
              click("LeaderboardButton"), wait(0.6),
              {"drag": {"from": [640, 300], "to": [640, 422], "frames": 10, "touch": True}}, wait(0.3),
              {"screenshot": "leaderboard"}, {"move": [640, 300]}, {"wheel": -0.1}, {"frames": 2},
              {"key": "Escape"}, wait(0.6),
              click("SettingsButton"), wait(0.7), {"screenshot": "settings"},
              click("Canvas/SettingsPanel/Window/CloseButton"), wait(0.7),
              # With no panel open the back key does nothing.
              {"key": "Escape"}, wait(0.7)]
    write("scenarios/first-run.json", {
        "scene": "Cover", "seed": 3, "deviceUtc": "2026-12-23T10:00:00Z", "screen": [1280, 720], "steps": steps,
        "report": ["Canvas/LevelCarousel", "Canvas/LeaderboardPanel", "Canvas/DailyRewardPanel", "Canvas/LeaderboardPanel/List",
                   "Canvas/LeaderboardPanel/List/Rows",
                   "Canvas/LeaderboardPanel/List/Rows/Row3/Name", "Canvas/LeaderboardPanel/List/Rows/Row1/Rank",
                   "Canvas/SettingsPanel", "Canvas/Stock", "Canvas/Stock/Clicks", "Canvas/Stock/Magnifiers"]})
