"""The first-run tutorial of a 3D level: pan, orbit and zoom panels with gesture hints, and the play button."""
from .common import *  # noqa: F401,F403

GOLD = (0.95, 0.85, 0.55, 1)


def hint_panel(name, step, title, touch_text, mouse_text, clip, markers):
    """A step's panel: a text box at the top of the screen (wording for touch and for the mouse) and
    fingertip markers its hint clip moves. Nothing in it takes taps, so gestures work anywhere; the
    box is opaque, so the room behind never shows through its letters."""
    box = image("Box", None, (0.5, 1), (0, -190), (620, 150), color=(0.1, 0.11, 0.2, 1), target=False, children=[
        label("Step", step, pos=(0, 48), size=(580, 30), font=20, color=GOLD, target=False),
        label("Title", title, pos=(0, 14), size=(580, 40), font=30, target=False),
        # The wording for touch and for the mouse, each in the current language, before the
        # input-mode text picks one of them.
        {"name": "Text", "components": [rect(pos=(0, -36), size=(580, 56)),
                                        {"type": "TextLabel", "text": touch_text[0], "fontSize": 22, "raycastTarget": False},
                                        language_field("InputModeText", "touchText", touch_text),
                                        language_field("InputModeText", "mouseText", mouse_text),
                                        {"type": "InputModeText", "touchText": touch_text[0], "mouseText": mouse_text[0]}]}])
    # Held upright the counts and buttons take the top of the narrow screen: the text box stands
    # below them.
    kids = [portrait(box, pos=(0, -420))] + markers
    return {"name": name, "active": False,
            "components": [stretch(), {"type": "Animator", "states": [{"name": "Hint", "clip": clip}]}],
            "children": kids}


def marker(name, anchor=(0.5, 0.5), pos=(0, 0)):
    return image(name, "textures/touch.png", anchor, pos, (84, 84), color=(1, 1, 1, 0), target=False)


def tutorial():
    pan = hint_panel("PanPanel", T("tutorial.step", 1), T("tutorial.panTitle"), T("tutorial.panTouch"),
                     T("tutorial.panMouse"),
                     "anim/tutorial/Pan", [marker("Hand")])
    orbit = hint_panel("OrbitPanel", T("tutorial.step", 2), T("tutorial.orbitTitle"), T("tutorial.orbitTouch"),
                       T("tutorial.orbitMouse"),
                       "anim/tutorial/Orbit", [marker("Hand"), marker("Hand2")])
    zoom_marker = marker("Hand", (1, 0), (-210, 80))
    zoom_marker["components"][1]["color"] = [1, 1, 1, 0.8]
    zoom_in = hint_panel("ZoomInPanel", T("tutorial.step", 3), T("tutorial.zoomInTitle"), T("tutorial.zoomIn"),
                         T("tutorial.zoomIn"),
                         "anim/tutorial/Zoom", [zoom_marker])
    zoom_out = hint_panel("ZoomOutPanel", T("tutorial.step", 4), T("tutorial.zoomOutTitle"), T("tutorial.zoomOut"),
                          T("tutorial.zoomOut"),
                          "anim/tutorial/Zoom", [dict(zoom_marker)])
    # Held upright it stands above the zoom and magnifier buttons of the bottom corner.
    play = button("PlayButton", T("tutorial.play"), (0, 150), (240, 70), [], anchor=(0.5, 0),
                  children=[image("HintBack", None, pos=(0, 60), size=(520, 40), color=(0.1, 0.11, 0.2, 0.8), target=False,
                                  children=[label("Hint", T("tutorial.ready"), size=(520, 34), font=22,
                                                  color=GOLD, target=False)])])
    portrait(play, pos=(0, 260))
    return {"name": "Tutorial", "components": [
        stretch(),
        {"type": "Canvas", "sortingOrder": 10},
        scaler(),
        {"type": "UIRaycaster"},
        {"type": "TutorialManager",
         "tutorialCanvases": ["Tutorial/PanPanel", "Tutorial/OrbitPanel", "Tutorial/ZoomInPanel", "Tutorial/ZoomOutPanel"],
         "playButton": "Tutorial/PlayButton", "zoomButton": "Canvas/ZoomButton"}],
        "children": [pan, orbit, zoom_in, zoom_out, play]}
