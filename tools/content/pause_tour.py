"""The shipped pause scenario: a level paused by its button and by the back key (Escape), its
clock standing still meanwhile, the view panned away and centred again, then back to the level
menu through the pause panel, where a tap on a locked level shakes it."""
from .common import *  # noqa: F401,F403
from .demo import title_to_menu


def pause_tour():
    def wait(s):
        return {"seconds": s}

    def describe(*names):
        return {"describe": list(names)}

    steps = title_to_menu() + [{"frames": 5}, {"click": "Level1Button"}, {"frames": 5},
                               {"tap": {"object": "Cup 1"}}, wait(0.5),
                               # The back key pauses; five seconds later the clock has not moved.
                               {"key": "Escape"}, describe("Manager"), wait(5.0), {"screenshot": "pause"},
                               describe("Manager"), {"key": "Escape"}, wait(1.0), describe("Manager"),
                               # Two long pans take the view far off; the centre button brings it back.
                               {"drag": {"from": [300, 360], "to": [1200, 360], "frames": 15, "touch": True}}, wait(0.4),
                               {"drag": {"from": [640, 200], "to": [640, 650], "frames": 15, "touch": True}}, wait(1.0),
                               describe("Pivot"), {"click": "CentreButton"}, wait(1.5), describe("Pivot", "Main Camera"),
                               {"screenshot": "centred"},
                               # The pause button, then the panel's way back to the level menu.
                               {"click": "PauseButton"}, {"frames": 2}, describe("Canvas/PausePanel"),
                               {"click": "Canvas/PausePanel/Window/MenuButton"}, {"frames": 5},
                               # Level 3 is still locked: its tap is refused with a shake and a knock.
                               {"drag": {"from": [760, 350], "to": [560, 350], "frames": 10, "touch": True}}, wait(0.6),
                               {"drag": {"from": [760, 350], "to": [560, 350], "frames": 10, "touch": True}}, wait(0.6),
                               {"click": "Canvas/LevelCarousel/Row/Level3Button/Lock"}, {"frames": 4},
                               describe("Canvas/LevelCarousel/Row/Level3Button/Lock"),
                               {"screenshot": "locked-level"}, wait(1.0)]
    write("scenarios/pause.json", {
        "scene": "Cover", "seed": 7, "prefs": {"TutorialCompleted": 1}, "deviceUtc": "2026-12-23T10:00:00Z",
        "screen": [1280, 720], "steps": steps, "report": ["Canvas/LevelCarousel/Row/Level3Button"]})
