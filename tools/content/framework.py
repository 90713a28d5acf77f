"""Building blocks of the level framework's scenes: texts and pictures in both languages, the
settings panel (also a level's pause panel), and a framework level's UI and manager."""
from .common import T, button, image, label, listener, ml_label, ml_texts, portrait, rect, scaler
from .texts import LANGUAGES  # noqa: F401

GOLD = (0.95, 0.85, 0.55, 1)
CANVAS = [{"type": "Canvas"},
          scaler(),
          {"type": "UIRaycaster"}]
CLICK = listener("ButtonSound", "AudioSource", "Play")
texts = ml_texts


def ml_button(name, english, russian, pos, size, on_click=None, anchor=(0.5, 0.5), font=26, extra=None):
    """A button whose label follows the language; every button clicks with the button sound."""
    b = button(name, english, pos, size, [CLICK] + (on_click or []), anchor)
    b["children"][0] = ml_label("Label", english, russian, size=size, font=font, target=False)
    b["components"] += extra or []
    return b


def slider(name, pos, value=0.5):
    """A volume slider, 0 to 1: a dark track, a gold fill up to the value and a handle."""
    return {"name": name, "components": [rect(pos=pos, size=(360, 28)), {"type": "UIImage", "color": [0.1, 0.1, 0.16, 1]},
                                         {"type": "Slider", "value": value, "fillRect": f"{{path}}/{name}/Fill",
                                          "handleRect": f"{{path}}/{name}/Handle"}],
            "children": [
                {"name": "Fill", "components": [rect((0, 0), size=(0, 0), pivot=(0, 0.5), anchor_max=(value, 1)),
                                                {"type": "UIImage", "color": list(GOLD), "raycastTarget": False}]},
                {"name": "Handle", "components": [rect((value, 0.5), size=(22, 44)),
                                                  {"type": "UIImage", "color": [1, 1, 1, 1], "raycastTarget": False}]}]}


def settings_panel(path, pause=False):
    """The settings panel at `path` (its object's path in the scene): music and sound sliders,
    the language arrows with the language key and its flag, and a close button. As a level's
    pause panel it also has resume and back-to-title buttons."""
    def fix(o):
        # Slider references name the panel's own path.
        for c in o.get("components", []):
            for key in ("fillRect", "handleRect"):
                if key in c:
                    c[key] = c[key].replace("{path}", path)
        return o

    title = T("settings.pause") if pause else T("settings.title")
    kids = [
        ml_label("Title", *title, pos=(0, 172), size=(520, 56), font=38, color=GOLD, target=False),
        ml_label("MusicLabel", *T("settings.music"), pos=(-210, 110), size=(180, 40), font=26, target=False,
                 align="MiddleRight"),
        fix(slider("MusicSlider", (90, 110))),
        ml_label("SoundLabel", *T("settings.sound"), pos=(-210, 40), size=(180, 40), font=26, target=False,
                 align="MiddleRight"),
        fix(slider("SoundSlider", (90, 40))),
        ml_label("LanguageLabel", *T("settings.language"), pos=(-210, -40), size=(180, 40), font=26, target=False,
                 align="MiddleRight"),
        button("PrevButton", "<", (-40, -40), (60, 56), [CLICK]),
        label("LanguageValue", "English", pos=(90, -40), size=(180, 44), font=28, target=False),
        button("NextButton", ">", (220, -40), (60, 56), [CLICK]),
        image("Flag", "textures/flag_en.png", pos=(90, -100), size=(72, 48), target=False,
              extra=[{"type": "MultiLanguageImageTracker", "LanguageValue": [
                  {"LanguageKey": "English", "Value": "textures/flag_en.png"},
                  {"LanguageKey": "Русский", "Value": "textures/flag_ru.png"}]}]),
    ]
    view = {"type": "CoverSettingView", "MainPanel": path, "CloseBtn": f"{path}/CloseButton",
            "MusicSlider": f"{path}/MusicSlider", "SoundFxSlider": f"{path}/SoundSlider",
            "LanguageTextValue": f"{path}/LanguageValue", "PrevBtn": f"{path}/PrevButton", "NextBtn": f"{path}/NextButton"}
    if pause:
        kids += [ml_button("ResumeButton", *T("settings.resume"), (-150, -190), (240, 60)),
                 ml_button("BackToTitleButton", *T("settings.toTitle"), (150, -190), (240, 60)),
                 button("CloseButton", "×", (255, 172), (52, 52), [CLICK])]
        view.update({"ResumeBtn": f"{path}/ResumeButton", "BackToTitleBtn": f"{path}/BackToTitleButton"})
    else:
        kids.append(ml_button("CloseButton", *T("settings.close"), (0, -190), (240, 60)))
    name = path.rsplit("/", 1)[-1]
    return image(name, "textures/panel.png", size=(680, 480), active=False, children=kids, extra=[view])


def scene_basics(background):
    """Camera-less UI scenes: a camera for the background, the event system and the button sound."""
    return [
        {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "backgroundColor": background}]},
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "ButtonSound", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"},
                                               {"type": "SoundVolumeTracker"}]},
    ]


def target(name, english, russian, rule="Single", sprite=None, extra=None):
    """A HiddenObj with tooltips in both languages (lists of texts), found by tap."""
    hidden = {"type": "HiddenObj", "EnableTooltip": True, "TooltipsType": rule,
              "Tooltips": [{"LanguageKey": "English", "Value": english}, {"LanguageKey": "Русский", "Value": russian}],
              "AudioWhenClick": "sounds/pick.wav"}
    if sprite:
        hidden["UISprite"] = sprite
    hidden.update(extra or {})
    return hidden


def list_view(name, vertical):
    """One target list view: a panel with a scrolling row (or column) of icons and a button that
    folds it away and back; the manager shows one of the two at a time."""
    path = f"Canvas/{name}"
    if vertical:
        frame = rect((1, 0.5), (-90, -20), (150, 520))
        viewport, content = rect((0.5, 0.5), (0, -20), (130, 470)), {
            "type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
            "sizeDelta": [120, 100]}
        fold = (0, 238)
    else:
        frame = rect((0.5, 0), (0, 80), (900, 140))
        viewport, content = rect((0.5, 0.5), (20, 0), (820, 120)), {
            "type": "UIRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [100, 110]}
        fold = (-425, 0)
    view = {"name": name, "components": [
        frame, {"type": "UIImage", "color": [0.08, 0.09, 0.15, 0.85]},
        {"type": "HiddenScrollView", "mainPanel": path, "contentContainer": f"{path}/Viewport/Content",
         "dialogToast": f"Canvas/{name}Toast", "scrollAnimator": path, "hideAnimationName": "Hide",
         "showAnimationName": "Show"},
        {"type": "Animator", "defaultState": "Show", "states": [
            {"name": "Show", "clip": "anim/ListShow"}, {"name": "Hide", "clip": "anim/ListHide"}]}],
        "children": [
            {"name": "Viewport", "components": [viewport, {"type": "UIImage", "color": [0, 0, 0, 0]},
                                                {"type": "ScrollView", "content": f"{path}/Viewport/Content",
                                                 "horizontal": not vertical, "vertical": vertical,
                                                 "movementType": "Clamped"}],
             "children": [{"name": "Content", "components": [
                 content, {"type": "StackLayout", "axis": "Vertical" if vertical else "Horizontal", "spacing": 10,
                           "padding": 6}]}]},
            button("FoldButton", "–", fold, (34, 34), [CLICK, listener(path, "HiddenScrollView", "ToggleAnimation")])]}
    if not vertical:
        # Held upright the row is as wide as the narrow screen allows and scrolls.
        portrait(view, size=(680, 140))
        portrait(view["children"][0], size=(600, 120))
        portrait(view["children"][1], pos=(-315, 0))
    return view


def toast(name, anchor):
    """A tooltip bubble; it pops up next to the clicked icon and goes when clicked."""
    return image(name, "textures/bubble.png", size=(360, 96), active=False,
                 children=[label("Text", "", size=(330, 86), font=21, color=(0.15, 0.15, 0.2, 1), target=False)],
                 extra=[{"type": "DialogToast", "dialogText": f"Canvas/{name}/Text", "OriginalTransform": "Canvas",
                         "AnchorPosition": list(anchor)},
                        {"type": "Animator", "states": [{"name": "Pop", "clip": "anim/Pop"}]}])


def level_ui(vertical_first, hint):
    """The canvas of a framework level: both list views, their bubbles, the toggle and pause
    buttons, the pause panel and the game end panel."""
    kids = [
        # Between the list and pause buttons in a wide window; held upright, under them.
        portrait(image("HintBack", anchor=(0.5, 1), pos=(0, -45), size=(640, 50), color=(0.05, 0.06, 0.1, 0.7),
                       target=False, children=[ml_label("Hint", *hint, size=(620, 44), font=26, color=GOLD, target=False)]),
                 pos=(0, -125), size=(680, 50)),
        list_view("HorizontalView", False), list_view("VerticalView", True),
        ml_button("ToggleButton", *T("framework.list"), (110, -50), (170, 60), anchor=(0, 1)),
        ml_button("PauseButton", *T("framework.pause"), (-110, -50), (170, 60), anchor=(1, 1),
                  on_click=[listener("Canvas/PausePanel", "CoverSettingView", "OpenPauseSetting")]),
        toast("HorizontalViewToast", (0, 130)), toast("VerticalViewToast", (-240, 0)),
        image("GameEndPanel", "textures/panel.png", size=(600, 380), active=False, children=[
            ml_label("Title", *T("framework.found"), pos=(0, 120), size=(540, 60), font=38, color=GOLD,
                     target=False),
            ml_label("TimeTitle", *T("framework.time"), pos=(-90, 30), size=(160, 44), font=28, target=False),
            label("Time", "00:00:00", pos=(80, 30), size=(200, 50), font=36, target=False),
            ml_button("NextButton", *T("framework.next"), (0, -110), (300, 64))]),
        settings_panel("Canvas/PausePanel", pause=True),
    ]
    return {"name": "Canvas", "components": list(CANVAS), "children": kids}


def level_manager(targets, next_level, vertical_first, random_keep=None):
    """The level's manager with its found and tap sound sources, both at the sound-effect volume."""
    manager = {"type": "LevelManager", "TargetObjs": targets, "Canvas": "Canvas", "UIScrollType": "Vertical" if vertical_first else "Horizontal",
               "ToggleBtn": "Canvas/ToggleButton", "TargetImagePrefab": "blueprints/TargetIcon",
               "HorizontalScrollView": "Canvas/HorizontalView", "VerticalScrollView": "Canvas/VerticalView",
               "UIClickEvent": [CLICK],
               "FoundFx": "Manager/Found", "ItemFx": "Manager/Item", "GameEndUI": "Canvas/GameEndPanel",
               "GameEndBtn": "Canvas/GameEndPanel/NextButton", "GameTimeText": "Canvas/GameEndPanel/Time",
               "NextLevelName": next_level}
    if random_keep is not None:
        manager.update({"IsRandomItem": True, "MaxRandomItem": random_keep})
    # The back key pauses and resumes; over the game end panel it does nothing.
    back = {"type": "BackKeyHandler", "openButton": "Canvas/PauseButton", "panels": [
        {"panel": "Canvas/PausePanel", "closeButton": "Canvas/PausePanel/CloseButton"}, {"panel": "Canvas/GameEndPanel"}]}
    return {"name": "Manager", "components": [manager, back], "children": [
        {"name": "Found", "components": [{"type": "AudioSource", "clip": "sounds/find.wav"}, {"type": "SoundVolumeTracker"}]},
        {"name": "Item", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"}, {"type": "SoundVolumeTracker"}]}]}


def icon_blueprint():
    """One icon of a target list: the target's picture on a tile, and its tooltip count."""
    return {"type": "Blueprint", "object": {
        "name": "TargetIcon", "components": [rect(size=(100, 100)), {"type": "UIImage", "color": [0.22, 0.24, 0.34, 1]},
                                             {"type": "HiddenObjUI", "targetSprite": "TargetIcon/Picture",
                                              "countText": "TargetIcon/Count"}],
        "children": [
            {"name": "Picture", "components": [rect(pos=(0, 6), size=(76, 76)),
                                               {"type": "UIImage", "preserveAspect": True, "raycastTarget": False}]},
            {"name": "Count", "components": [rect(pos=(0, -40), size=(96, 22)),
                                             {"type": "TextLabel", "text": "0/0", "fontSize": 16, "raycastTarget": False,
                                              "color": [0.8, 0.8, 0.85, 1]}]}]}}
