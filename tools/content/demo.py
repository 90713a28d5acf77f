"""The shipped demo scenario."""
from .common import *  # noqa: F401,F403


def tap(o):
    return {"tap": {"object": o}}


def wait(s):
    return {"seconds": s}


def title_to_menu():
    """From the title scene, which starts the persistent services, to the game's own level menu:
    play, then the level select's button for the classic levels."""
    return [{"frames": 2}, {"click": "Canvas/PlayButton"}, {"frames": 2}, {"click": "Canvas/Levels/ClassicButton"}]


def level_steps(screenshots=True):
    """From the menu: level 1 with a miss, a combo, a zoom and a magnifier hint, then level 2 and the
    garden, each to its finish panel."""
    def shot(name):
        return [{"screenshot": name}] if screenshots else []

    level1 = ["Cup 1", "Cup 2", "Book 1", "Ball 1", "Candle 1", "Cup 3", "Book 2", "Book 3", "Ball 2", "Ball 3", "Candle 2"]
    level2 = ["Apple 1", "Apple 2", "Apple 3", "Jar 1", "Jar 2", "Jar 3", "Plate 1", "Plate 2", "Plate 3",
              "Spoon 1", "Spoon 2", "Spoon 3"]
    steps = [{"click": "Level1Button"}, {"frames": 5}] + shot("level1-start")
    steps += [tap("Wall Back"), {"frames": 4}] + shot("miss-flash") + [wait(0.8)]
    for o in level1[:5]:  # five hits in a row: the combo milestone pays a click back
        steps += [tap(o), wait(0.3)]
    steps += [{"frames": 6}] + shot("found-in-flight") + [wait(0.6)]
    steps += [{"click": "ZoomButton"}, wait(1.0), {"click": "ZoomButton"}, wait(1.0)]
    for o in level1[5:]:
        steps += [tap(o), wait(0.3)]
    # Pan the last object out of view, so the magnifier first searches beyond the view.
    for _ in range(2):
        steps += [{"drag": {"from": [300, 360], "to": [1200, 360], "frames": 15, "touch": True}}, wait(0.4)]
    steps += [{"click": "MagnifierButton"}, wait(3.5), tap("Candle 3"), wait(1.5)] + shot("level1-finish")
    steps += [{"click": "NextButton"}, {"frames": 5}]
    for o in level2:
        steps += [tap(o), wait(0.35)]
    steps += [wait(1.5)] + shot("level2-finish") + [{"click": "NextButton"}, {"frames": 5}] + shot("garden")
    for i in range(1, 6):
        steps += [tap(f"Key {i}"), wait(0.3)]
    steps += [wait(1.5)] + shot("garden-finish")
    return steps


def demo():
    steps = title_to_menu() + [{"frames": 5}, {"screenshot": "menu"}] + level_steps()
    write("scenarios/demo.json", {
        # The demo plays the levels themselves; the first-run scenario shows the tutorial.
        "scene": "Cover", "seed": 1, "prefs": {"TutorialCompleted": 1}, "deviceUtc": "2026-12-23T10:00:00Z", "screen": [1280, 720], "steps": steps,
        "report": ["Canvas/FinishPanel/TimeText", "Manager", "Canvas/Clicks/ClicksText", "Canvas/MagnifierButton/Count"]})
