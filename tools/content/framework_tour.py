"""The shipped scenario of the level framework: the title scene and its settings, the level
select, the workshop found to its end, then the meadow."""
from .common import write

# The settings panel sits at the centre of the 1280 × 720 screen; its sliders are 360 wide,
# centred 90 right of it, the music one 110 above the centre and the sound one 40 above.
SLIDER_LEFT = 640 + 90 - 180


def slider_tap(fraction, y):
    return {"tap": {"screen": [SLIDER_LEFT + fraction * 360, 360 + y]}}


def icon_tap(index):
    """The horizontal list's icons: 100 wide, 10 apart, after 6 of padding, in a viewport whose
    left edge is at x 250; the bar is 80 above the bottom."""
    return {"tap": {"screen": [250 + 6 + 50 + index * 110, 80]}}


def framework_tour():
    def tap(o):
        return {"tap": {"object": o}}

    def wait(s):
        return {"seconds": s}

    steps = [
        {"frames": 5}, {"screenshot": "cover"},
        {"click": "Canvas/SettingsButton"}, wait(0.4), {"screenshot": "settings-english"},
        slider_tap(0.3, 110), slider_tap(0.8, 40),
        {"click": "Canvas/SettingsPanel/NextButton"}, {"frames": 2}, {"screenshot": "settings-russian"},
        {"click": "Canvas/SettingsPanel/CloseButton"}, {"frames": 2},
        {"click": "Canvas/PlayButton"}, {"frames": 5}, {"screenshot": "level-selector"},
        {"click": "Canvas/Levels/WorkshopButton"}, wait(0.5),
        tap("Cup"), wait(0.5), tap("Book"), wait(0.5),
        # The icons left are the ball's, the candle's and the apple's; the candle's tooltips
        # come one after another.
        icon_tap(1), wait(0.5), icon_tap(1), wait(0.4), {"screenshot": "workshop-tooltip"},
        {"describe": ["Canvas/HorizontalViewToast/Text", "Canvas/HorizontalView/Viewport/Content/TargetIcon/Count"]},
        {"click": "Canvas/HorizontalViewToast"}, {"frames": 2},
        {"click": "Canvas/PauseButton"}, wait(0.3), {"screenshot": "workshop-pause"},
        {"click": "Canvas/PausePanel/ResumeButton"}, {"frames": 2},
        # The back key pauses and resumes the level as well.
        {"key": "Escape"}, {"frames": 2}, {"describe": "Canvas/PausePanel"},
        {"key": "Escape"}, {"frames": 2}, {"describe": "Canvas/PausePanel"},
        {"click": "Canvas/ToggleButton"}, wait(0.4), {"screenshot": "workshop-vertical"},
        {"click": "Canvas/ToggleButton"}, wait(0.4),
        tap("Ball"), wait(0.5), tap("Candle"), wait(0.5), tap("Apple"), wait(0.6),
        {"screenshot": "game-end"}, {"describe": "Canvas/GameEndPanel/Time"},
        # Over the game end panel it does nothing: the level is over, not paused.
        {"key": "Escape"}, {"frames": 2}, {"describe": "Canvas/PausePanel"},
        {"click": "Canvas/GameEndPanel/NextButton"}, wait(0.5),
        # Four of the meadow's seven things are its targets this run: the key, the flower, the
        # feather and the acorn.
        tap("Flower"), wait(0.5), {"screenshot": "meadow"},
    ]
    write("scenarios/framework.json", {
        "scene": "Cover", "seed": 11, "deviceUtc": "2026-12-23T10:00:00Z", "screen": [1280, 720], "steps": steps,
        "report": ["Manager", "Canvas/VerticalView/Viewport/Content/TargetIcon/Count", "Services"]})
