"""The first-run tutorial of a 3D level: pan, orbit and zoom panels with gesture hints, and the play button."""
from .common import *  # noqa: F401,F403

GOLD = (0.95, 0.85, 0.55, 1)


def hint_panel(name, step, title, touch_text, mouse_text, clip, markers):
    """A step's panel: a text box at the top of the screen (wording for touch and for the mouse) and
    fingertip markers its hint clip moves. Nothing in it takes taps, so gestures work anywhere."""
    box = image("Box", None, (0.5, 1), (0, -190), (620, 150), color=(0.1, 0.11, 0.2, 0.9), target=False, children=[
        label("Step", step, pos=(0, 48), size=(580, 30), font=20, color=GOLD, target=False),
        label("Title", title, pos=(0, 14), size=(580, 40), font=30, target=False),
        {"name": "Text", "components": [rect(pos=(0, -36), size=(580, 56)),
                                        {"type": "TextLabel", "text": touch_text, "fontSize": 22, "raycastTarget": False},
                                        {"type": "InputModeText", "touchText": touch_text, "mouseText": mouse_text}]}])
    kids = [box] + markers
    return {"name": name, "active": False,
            "components": [stretch(), {"type": "Animator", "states": [{"name": "Hint", "clip": clip}]}],
            "children": kids}


def marker(name, anchor=(0.5, 0.5), pos=(0, 0)):
    return image(name, "textures/touch.png", anchor, pos, (84, 84), color=(1, 1, 1, 0), target=False)


def tutorial():
    pan = hint_panel("PanPanel", "Шаг 1 из 4", "Сдвиньте вид",
                     "Проведите по экрану одним пальцем и отпустите",
                     "Зажмите правую кнопку мыши и ведите, затем отпустите",
                     "anim/tutorial/Pan", [marker("Hand")])
    orbit = hint_panel("OrbitPanel", "Шаг 2 из 4", "Поверните вид",
                       "Проведите по экрану двумя пальцами и отпустите",
                       "Зажмите левую кнопку мыши и ведите, затем отпустите",
                       "anim/tutorial/Orbit", [marker("Hand"), marker("Hand2")])
    zoom_marker = marker("Hand", (1, 0), (-210, 80))
    zoom_marker["components"][1]["color"] = [1, 1, 1, 0.8]
    zoom_in = hint_panel("ZoomInPanel", "Шаг 3 из 4", "Приблизьте вид",
                         "Нажмите кнопку «+» внизу справа", "Нажмите кнопку «+» внизу справа",
                         "anim/tutorial/Zoom", [zoom_marker])
    zoom_out = hint_panel("ZoomOutPanel", "Шаг 4 из 4", "Отдалите вид",
                          "Нажмите кнопку «−», чтобы вернуть вид", "Нажмите кнопку «−», чтобы вернуть вид",
                          "anim/tutorial/Zoom", [dict(zoom_marker)])
    play = button("PlayButton", "Играть", (0, 150), (240, 70), [], anchor=(0.5, 0),
                  children=[image("HintBack", None, pos=(0, 60), size=(520, 40), color=(0.1, 0.11, 0.2, 0.8), target=False,
                                  children=[label("Hint", "Готовы искать? Нажмите «Играть»", size=(520, 34), font=22,
                                                  color=GOLD, target=False)])])
    return {"name": "Tutorial", "components": [
        stretch(),
        {"type": "Canvas", "sortingOrder": 10},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
         "matchWidthOrHeight": 0.5},
        {"type": "UIRaycaster"},
        {"type": "TutorialManager",
         "tutorialCanvases": ["Tutorial/PanPanel", "Tutorial/OrbitPanel", "Tutorial/ZoomInPanel", "Tutorial/ZoomOutPanel"],
         "playButton": "Tutorial/PlayButton", "zoomButton": "Canvas/ZoomButton"}],
        "children": [pan, orbit, zoom_in, zoom_out, play]}
