"""The level that `spyglass edit --new-flat PICTURE NAME` starts a flat framework level from: the
flat camera, the manager with no targets yet, the level's UI and an empty picture. The editor puts
the picture in and sizes the camera's zoom to it; the level's targets are regions of the picture
the designer drags out (see docs/tools.md)."""
from .common import display_tuning
from .framework import level_manager, level_ui


def flat_template():
    return {"objects": [
        {"name": "Main Camera", "position": [0, -0.5, -10], "components": [
            {"type": "Camera", "orthographic": True, "orthographicSize": 5, "backgroundColor": [0, 0, 0, 1]},
            {"type": "CameraView2D", "backgroundSprite": "Picture", "zoomMin": 2, "zoomMax": 5}]},
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "ButtonSound", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"},
                                               {"type": "SoundVolumeTracker"}]},
        display_tuning(),
        {"name": "Picture", "position": [0, -0.5, 1], "components": [{"type": "SpriteRenderer"}]},
        level_manager([], "LevelSelector", vertical_first=False),
        level_ui(False, ("Find everything in the list", "Найдите всё из списка")),
    ]}
