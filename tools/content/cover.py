"""Cover: the title scene, first in the scene list, so it carries the persistent services. Play
opens the level select; the settings panel changes the music and sound volumes and the language."""
from .common import *  # noqa: F401,F403
from .framework import CANVAS, GOLD, ml_button, ml_label, portrait, scene_basics, settings_panel
from .services import persistent_services


def cover():
    # Held upright the title scene spreads down the taller screen, the title over two lines if
    # it needs them.
    canvas = {"name": "Canvas", "components": list(CANVAS), "children": [
        portrait(ml_label("Title", *T("cover.title"), pos=(0, 200), size=(900, 110), font=80, color=GOLD),
                 pos=(0, 390), size=(680, 200)),
        portrait(ml_label("Subtitle", *T("cover.subtitle"), pos=(0, 120), size=(900, 50), font=30),
                 pos=(0, 240), size=(660, 90)),
        portrait(image("Spyglass", "textures/magnifier.png", pos=(0, 10), size=(130, 130), target=False),
                 pos=(0, 60), size=(180, 180)),
        portrait(ml_button("PlayButton", *T("cover.play"), (0, -120), (320, 80), font=34), pos=(0, -160), size=(360, 96)),
        portrait(ml_button("SettingsButton", *T("cover.settings"), (0, -220), (320, 70)), pos=(0, -290),
                 size=(360, 84)),
        settings_panel("Canvas/SettingsPanel"),
    ]}
    # The cover view starts first: it takes the settings' defaults before the volume trackers of
    # the music and the button sound read them.
    return {"objects": [
        {"name": "Cover", "components": [{"type": "CoverView", "PlayBtn": "Canvas/PlayButton",
                                          "SettingBtn": "Canvas/SettingsButton", "SettingPanel": "Canvas/SettingsPanel"},
                                         {"type": "BackKeyHandler", "panels": [
                                             {"panel": "Canvas/SettingsPanel",
                                              "closeButton": "Canvas/SettingsPanel/CloseButton"}]}]},
    ] + scene_basics([0.09, 0.1, 0.18, 1]) + [
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "sounds/music.wav", "loop": True,
                                          "playOnAwake": True, "volume": 0.5},
                                         {"type": "MusicVolumeTracker"}]},
        canvas, persistent_services()]}
