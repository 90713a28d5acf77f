"""The HUD and panels of a level of the game's own play system.

The HUD is laid out against the corners of the canvas, which the canvas scaler sizes from the
window (1280 x 720 reference, matching width and height halfway): a landscape window gives a
canvas about 1280 wide, a portrait phone (405 x 720) one of 720 x 1280. Everything is placed so
that a canvas 600 units wide still holds it without overlaps:
- top left, the kind counters in a grid two wide (330 units);
- top right, the remaining, combo and click counts in one column (230 units);
- under them, the pause button and, on an orbit level, the centre-the-view button;
- bottom right, the magnifier and zoom buttons of an orbit level.
Each group of text sits on a dark plate, so it reads over a light wall or the sky."""
from .ads import watch_ad_button
from .common import GOLD_TEXT, T, button, image, instance_listener, label, listener, panel, portrait, rect, scaler, stretch

# A dark translucent plate behind HUD text.
PLATE = (0.06, 0.07, 0.12, 0.72)
MARGIN = 20
KIND_SIZE = (150, 64)
KIND_STEP = (160, 72)
KIND_COLUMNS = 2
STAT_SIZE = (210, 52)
STAT_STEP = 60
BUTTON = 110
SMALL = 80


def plate(name, anchor, pos, size, pivot, children):
    """A HUD group: a dark plate anchored to a corner of the canvas with its texts on it."""
    return {"name": name, "components": [rect(anchor, pos, size, pivot),
                                         {"type": "UIImage", "color": list(PLATE), "raycastTarget": False}],
            "children": children}


def kind_counters(kinds):
    kids = []
    for i, kind in enumerate(kinds):
        col, row = i % KIND_COLUMNS, i // KIND_COLUMNS
        pos = (MARGIN + col * KIND_STEP[0], -MARGIN - row * KIND_STEP[1])
        # The value comes first: the search controller writes the first label under the counter.
        kids.append(plate(kind + "Counter", (0, 1), pos, KIND_SIZE, (0, 1), [
            label("Value", "0/0", pos=(0, -12), size=(KIND_SIZE[0], 36), font=28, target=False),
            label("Title", T("kind." + kind), pos=(0, 17), size=(KIND_SIZE[0], 26), font=20, color=GOLD_TEXT,
                  target=False)]))
    return kids


def stat_counters():
    stats = [("Remaining", T("hud.remaining"), "RemainingText"), ("Combo", T("hud.combo"), "ComboText"),
             ("Clicks", T("hud.clicks"), "ClicksText")]
    kids = []
    for i, (name, title, value) in enumerate(stats):
        kids.append(plate(name, (1, 1), (-MARGIN, -MARGIN - i * STAT_STEP), STAT_SIZE, (1, 1), [
            label("Title", title, pos=(-42, 0), size=(116, 40), font=20, color=GOLD_TEXT, target=False,
                  align="MiddleLeft"),
            label(value, "0", pos=(62, 0), size=(76, 40), font=28, target=False)]))
    return kids


def icon_button(name, icon, anchor, pos, on_click, children=None, extra=None):
    """A square HUD button with a picture on it."""
    kids = [image("Icon", icon, size=(BUTTON - 20, BUTTON - 20), target=False)] + (children or [])
    return image(name, "textures/button.png", anchor, pos, (BUTTON, BUTTON), children=kids,
                 extra=[{"type": "Button", "onClick": on_click}] + (extra or []))


def magnifier_button():
    # The count sits on a dark badge of its own, clear of the white ring and handle.
    badge = image("Badge", "textures/badge.png", pos=(38, -38), size=(52, 52), target=False)
    count = label("Count", "5", pos=(38, -38), size=(52, 40), font=26, target=False)
    return image("MagnifierButton", "textures/magnifier.png", (1, 0), (-80, 80), (BUTTON, BUTTON),
                 children=[badge, count],
                 extra=[{"type": "Button", "onClick": [listener("Canvas/MagnifierButton", "MagnifierController",
                                                                "OnMagnifierClick")]},
                        {"type": "MagnifierController", "mainCamera": "Main Camera", "highlightMaterial": "materials/Highlight",
                         "originalMaterial": "materials/Findable", "cameraView": "Main Camera",
                         "magnifierData": "Data/MagnifierData", "magnifierCounterText": "Canvas/MagnifierButton/Count",
                         "refillCanvas": "Canvas/RefillPanel"}])


def camera_buttons():
    """The orbit camera's zoom toggle and the button that brings the view back to its start."""
    zoom = image("ZoomButton", "textures/button.png", (1, 0), (-210, 80), (BUTTON, BUTTON),
                 children=[label("ZoomIn", "+", size=(BUTTON, BUTTON), font=64, target=False),
                           label("ZoomOut", "−", size=(BUTTON, BUTTON), font=64, target=False)],
                 extra=[{"type": "Button", "onClick": [listener("Main Camera", "CameraView3D", "ToggleZoomButton")]}])
    return [zoom, small_button("CentreButton", "textures/centre.png", 1, [listener("Main Camera", "CameraView3D", "ResetView")])]


def out_of_clicks_panel():
    return panel("OutOfClicksPanel", T("outOfClicks.title"), (560, 360), [
        label("Message", T("outOfClicks.message"), pos=(0, 85), size=(500, 40), font=22, target=False),
        {"name": "Clicks", "components": [rect(pos=(0, 40), size=(300, 40))],
         "children": [label("Title", T("outOfClicks.clicks"), pos=(-40, 0), size=(120, 40), font=24, color=GOLD_TEXT, target=False),
                      label("Value", "0", pos=(50, 0), size=(80, 40), font=28, target=False)]},
        watch_ad_button("AdButton", (0, -20)),
        button("OkButton", T("panel.ok"), (0, -130), (200, 56),
               [listener("Canvas/OutOfClicksPanel", "UIPanelAnimation", "TogglePanel")])])


def refill_panel():
    return panel("RefillPanel", T("refill.title"), (560, 360), [
        label("Message", T("refill.message"), pos=(0, 70), size=(500, 60), font=22, target=False),
        watch_ad_button("AdButton", (0, -20)),
        button("OkButton", T("panel.ok"), (0, -130), (200, 56),
               [listener("Canvas/RefillPanel", "UIPanelAnimation", "TogglePanel")])])


def finish_panel(level):
    """The level-finish panel: time, three stars, and the ways on (the next level, the level menu)."""
    stars = [image(f"Star{i + 1}", "textures/star_empty.png", pos=(-110 + i * 110, 20), size=(90, 90), target=False)
             for i in range(3)]
    return image("FinishPanel", "textures/panel.png", size=(640, 420), active=False,
                 extra=[{"type": "AudioSource", "clip": "sounds/victory.wav"}],
                 children=[label("Title", T("finish.title"), pos=(0, 160), size=(560, 56), font=36, target=False),
                           label("TimeTitle", T("finish.time"), pos=(-60, 95), size=(140, 40), font=24, target=False,
                                 color=GOLD_TEXT),
                           label("TimeText", "00:00", pos=(60, 95), size=(140, 40), font=30, target=False)]
                 + stars + [
                     button("NextButton", T("finish.next"), (120, -140), (200, 64),
                            [instance_listener("GameAnalytics", "LevelUp", level),
                             listener("Manager", "GameFinishManager", "LoadNextLevel")]),
                     button("MenuButton", T("finish.menu"), (-120, -140), (200, 64),
                            [listener("Manager", "SceneLoader", "Load", "Menu")])])


def pause_panel():
    """Shown while paused: it covers the screen, so no tap reaches the level or its camera. Not
    animated, since a panel animation runs on game time, which stands still while paused."""
    window = image("Window", "textures/panel.png", size=(520, 340), children=[
        label("Title", T("pause.title"), pos=(0, 110), size=(460, 56), font=38, target=False),
        button("ResumeButton", T("pause.resume"), (0, 20), (280, 64), [listener("Manager", "PauseMenu", "Resume")]),
        button("MenuButton", T("pause.menu"), (0, -70), (280, 64), [listener("Manager", "PauseMenu", "BackToMenu")]),
        label("Hint", T("pause.hint"), pos=(0, -135), size=(460, 30), font=18, color=GOLD_TEXT, target=False)])
    return {"name": "PausePanel", "active": False, "components": [stretch()], "children": [
        {"name": "Backdrop", "components": [stretch(), {"type": "UIImage", "color": [0, 0, 0, 0.6]}]},
        window]}


def small_button(name, icon, slot, on_click):
    """A button of the row under the counts at the top right (slot 0 at the right edge), where a
    room shows wall or sky: the corners at the bottom hold findables in some views."""
    pos = (-MARGIN - slot * (SMALL + 10), -MARGIN - 3 * STAT_STEP - 4)
    b = icon_button(name, icon, (1, 1), pos, on_click)
    b["components"][0] = rect((1, 1), pos, (SMALL, SMALL), (1, 1))
    b["children"][0]["components"][0] = rect(size=(SMALL - 16, SMALL - 16))
    return b


def pause_button():
    return small_button("PauseButton", "textures/pause.png", 0, [listener("Manager", "PauseMenu", "Pause")])


def level_canvas(kinds, level, orbit=True):
    """The level's canvas: HUD, feedback images, and the panels, the pause panel over everything."""
    kids = kind_counters(kinds) + stat_counters()
    if orbit:
        kids += [magnifier_button()] + camera_buttons()
    kids += [pause_button(),
             image("FoundPanel", "textures/star_filled.png", size=(70, 70), target=False),
             image("MissPanel", "textures/miss.png", size=(90, 90), target=False),
             out_of_clicks_panel()]
    if orbit:
        kids.append(refill_panel())
    kids += [finish_panel(level), pause_panel()]
    return {"name": "Canvas", "components": [
        {"type": "Canvas"}, scaler(), {"type": "UIRaycaster"}], "children": kids}


def play_objects(kinds, level, orbit=True):
    """Everything a level of the game's own play system needs besides its camera and scenery."""
    return [
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "SoundManager", "components": [{"type": "SoundManager"}, {"type": "AudioSource", "clip": "sounds/find.wav"}]},
        {"name": "Manager", "components": [
            {"type": "HiddenObjectManager", "clickData": "Data/ClickData", "gameFinishManager": "Manager",
             "remainingObjectsText": "Canvas/Remaining/RemainingText", "comboCounterText": "Canvas/Combo/ComboText",
             "availableClicksText": "Canvas/Clicks/ClicksText", "outOfClicksPanel": "Canvas/OutOfClicksPanel",
             "missFeedbackPanel": "Canvas/MissPanel", "foundFeedbackPanel": "Canvas/FoundPanel",
             "targetObjectForFeedback": "Canvas/Remaining", "missSound": "sounds/miss.wav", "audioSource": "Manager"},
            {"type": "GameFinishManager", "gameFinishCanvas": "Canvas/FinishPanel", "timeText": "Canvas/FinishPanel/TimeText",
             "stars": ["Canvas/FinishPanel/Star1", "Canvas/FinishPanel/Star2", "Canvas/FinishPanel/Star3"],
             "timeThresholds": [60, 120, 180], "starSprites": ["textures/star_empty.png", "textures/star_filled.png"],
             "victorySound": "Canvas/FinishPanel"},
            # Over another panel the back key closes that one, or does nothing over the finish
            # panel (the level has ended); it pauses only a level in play.
            {"type": "PauseMenu", "pausePanel": "Canvas/PausePanel", "menuScene": "Menu", "panelsOver": [
                {"panel": "Canvas/FinishPanel"}]
                + ([{"panel": "Canvas/RefillPanel", "closeButton": "Canvas/RefillPanel/OkButton"}] if orbit else [])
                + [{"panel": "Canvas/OutOfClicksPanel", "closeButton": "Canvas/OutOfClicksPanel/OkButton"}]},
            {"type": "AudioSource"},
            {"type": "SceneLoader"},
            {"type": "ClickUIManager", "clickData": "Data/ClickData",
             "clickCounterText": "Canvas/OutOfClicksPanel/Clicks/Value"}]},
        level_canvas(kinds, level, orbit),
    ]
