"""Seaside: a flat framework level. One large picture (sky, sea and sand) seen through an
orthographic camera that drags, wheels and pinches within it; two targets found by tapping
them (each grows a glow when found, then hides), two found by dragging them onto their places,
props that react to taps, and the captain's dialog at the start, in both languages.

The picture is 20.48 x 11.52 world units centred at (0, -0.5): at the camera's furthest zoom
(size 5.4 on a 16:9 screen) the view is pinned at (0, -0.5) and shows it whole."""
from .common import display_tuning, image, label, portrait, write
from .framework import CLICK, GOLD, level_manager, level_ui, target

PICTURE = (0.0, -0.5)
PICTURE_SIZE = (20.48, 11.52)
ZOOM_MIN, ZOOM_MAX = 2.0, 5.4


def sprite(name, picture, pos, scale, order=1, components=None, children=None, collider=(0.64, 0.64), offset=None,
           active=True, z=0.0):
    """A prop on the picture: its sprite, a 2D box (by default the size of a 64-texel picture,
    0.64 units, before the object's scale), and `components`."""
    comps = [{"type": "SpriteRenderer", "sprite": picture, "sortingOrder": order}]
    if collider:
        box = {"type": "BoxCollider2D", "size": list(collider)}
        if offset:
            box["offset"] = list(offset)
        comps.append(box)
    o = {"name": name, "position": [pos[0], pos[1], z], "scale": scale, "components": comps + (components or [])}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def call(obj, comp, op, arg=None):
    l = {"object": obj, "component": comp, "operation": op}
    if arg is not None:
        l["arg"] = arg
    return l


def glow(parent):
    """The found effect under a tap target: hidden at load, it grows past its size and settles
    when the target is hit, then hides the target with itself."""
    return {"name": "Glow", "position": [0, 0, 0.05], "scale": 2.2, "components": [
        {"type": "SpriteRenderer", "sprite": "textures/glow.png", "sortingOrder": 2},
        {"type": "BGScaleLerp", "TimeDuration": 0.6,
         "AnimationCurve": {"keys": [[0, 0, 0, 3], [0.6, 1.25], [1, 1, 0, 0]]}}]}


def tap_target(name, picture, pos, scale, english, russian, z=0.0):
    return sprite(name, picture, pos, scale, order=3, z=z, children=[glow(name)], components=[
        target(name, english, russian, extra={"HideWhenFound": False, "EnableBGAnimation": True,
                                              "BgAnimationTransform": f"{name}/Glow"})])


def drag_target(name, picture, pos, scale, region, english, russian):
    """Found when dropped on `region`; anywhere else it goes back where it lay."""
    return sprite(name, picture, pos, scale, order=3, components=[
        target(name, english, russian, extra={"hiddenObjFoundType": "Drag", "HideWhenFound": False}),
        {"type": "DragObj", "DropRegionName": region, "IsReturnToOriginalPosition": True}])


# Where things lie, in world units. A thing dropped on a place lies within 4 units of it: a
# phone held upright shows 5 to 6 units across at the furthest zoom, and both must show at once.
STARFISH = (-6.8, -3.0)
SHELL = (-2.4, -3.3)
BOTTLE = (-2.4, -0.6)
ANCHOR = (5.2, -3.0)
BUCKET = (1.2, -2.9)
BOAT = (-4.5, -0.3)

# The dialog: the captain and the girl, three lines in each language.
DIALOG = [
    ("textures/captain.png", "Ahoy! The storm scattered my things along the shore.",
     "Эй! Шторм раскидал мои вещи по берегу."),
    ("textures/girl.png", "I will help. The shell goes in the bucket, the bottle back in the boat.",
     "Я помогу. Ракушку — в ведро, бутылку — обратно в лодку."),
    ("textures/captain.png", "Thank you! Tap the starfish, and look under the crate for my anchor.",
     "Спасибо! Нажмите на морскую звезду и загляните под ящик за якорем."),
]


def dialog_lines(language):
    lines = []
    for i, (speaker, english, russian) in enumerate(DIALOG):
        line = {"CharacterSprite": speaker, "Value": english if language == "English" else russian}
        # The girl's line calls the gull.
        if i == 1:
            line["Event"] = [call("Seagull", "AudioSource", "Play")]
        lines.append(line)
    return lines


def dialog_panel():
    """The dialog at the top of the screen: the speaker on the left, the line beside, the whole
    panel a button that shows the next line. Held upright it is narrower and taller, and the
    line wraps."""
    path = "Canvas/DialogPanel"
    panel = image("DialogPanel", "textures/panel.png", anchor=(0.5, 1), pos=(0, -190), size=(900, 190), children=[
        portrait(image("Character", "textures/captain.png", pos=(-350, 0), size=(140, 140), target=False,
                       extra=[{"type": "Animator", "states": [{"name": "Pop", "clip": "anim/Pop"}]}]),
                 pos=(-240, 15), size=(110, 110)),
        portrait(label("Text", "", pos=(80, 10), size=(680, 130), font=26, target=False, align="MiddleLeft"),
                 pos=(60, 15), size=(460, 170)),
        portrait(label("Next", "▸", pos=(390, -60), size=(40, 40), font=30, color=GOLD, target=False),
                 pos=(270, -80))],
        extra=[{"type": "Button", "onClick": [CLICK]},
               {"type": "AudioSource", "clip": "sounds/pick.wav"}, {"type": "SoundVolumeTracker"},
               {"type": "DialogPanel", "MainDialogPanel": path, "BlurBackgroundImage": path,
                "CharacterImage": f"{path}/Character", "DialogAnimator": f"{path}/Character",
                "DialogAudio": path, "DialogText": f"{path}/Text", "DialogBtn": path,
                "DialogEndEvent": [call("Canvas/HintBack", "ClickableFunction", "SetVisible", True)],
                "DialogContent": [{"LanguageKey": "English", "Value": dialog_lines("English")},
                                  {"LanguageKey": "Русский", "Value": dialog_lines("Русский")}]}])
    return portrait(panel, pos=(0, -250), size=(680, 240))


def props():
    """The props that react to taps."""
    lighthouse_beam = {"name": "Beam", "active": False, "position": [-0.95, 0.42, 0], "scale": [1.2, 1.0, 1],
                       "components": [{"type": "SpriteRenderer", "sprite": "textures/beam.png", "sortingOrder": 2}]}
    return [
        # Three taps: the lamp lights, the ship is hailed (it answers two seconds later), the lamp goes out.
        sprite("Lighthouse", "textures/lighthouse.png", (8.4, 2.2), 2.2, collider=(0.5, 1.2), children=[lighthouse_beam],
               components=[{"type": "ClickableFunction"},
                           {"type": "MultipleClickEvent", "OnClickEventList": [
                               [call("Lighthouse", "ClickableFunction", "ToggleVisible", "Lighthouse/Beam")],
                               [call("Ship", "CoroutineFunction", "StartCountdown")],
                               [call("Lighthouse", "ClickableFunction", "ToggleVisible", "Lighthouse/Beam")]]}]),
        sprite("Ship", "textures/ship.png", (-1.5, 1.6), 1.6, collider=(1.0, 0.8), components=[
            {"type": "AudioSource", "clip": "sounds/horn.wav"}, {"type": "SoundVolumeTracker"},
            {"type": "ToggleSprite", "SpriteList": ["textures/ship.png", "textures/ship_flag.png"]},
            {"type": "CoroutineFunction", "Duration": 2.0, "CoroutineEvent": [
                call("Ship", "AudioSource", "Play"), call("Ship", "ToggleSprite", "ToggleNextSprite")]}]),
        # Flaps on its own, cries when tapped.
        sprite("Seagull", "textures/gull_up.png", (3.0, 3.4), 1.6, collider=(0.64, 0.32), components=[
            {"type": "AudioSource", "clip": "sounds/gull.wav"}, {"type": "SoundVolumeTracker"},
            {"type": "ToggleSprite", "LoopSprite": True, "SpriteList": ["textures/gull_up.png", "textures/gull_down.png"]},
            {"type": "CoroutineFunction", "PlayCoroutineOnStart": True, "LoopCoroutine": True, "Duration": 0.35,
             "CoroutineEvent": [call("Seagull", "ToggleSprite", "ToggleNextSprite")]},
            {"type": "ClickEvent", "OnClickEvent": [call("Seagull", "AudioSource", "Play")]}]),
        sprite("Umbrella", "textures/umbrella_red.png", (-0.8, -2.0), 3.0, components=[
            {"type": "ToggleSprite", "LoopSprite": True, "SpriteList": [
                "textures/umbrella_red.png", "textures/umbrella_blue.png", "textures/umbrella_yellow.png"]},
            {"type": "ClickEvent", "OnClickEvent": [call("Umbrella", "ToggleSprite", "ToggleNextSprite")]}]),
        sprite("Crab", "textures/crab.png", (-8.4, -2.2), 1.8, children=[
            {"name": "Eyelids", "active": False, "position": [0, 0, -0.01], "components": [
                {"type": "SpriteRenderer", "sprite": "textures/eyelids.png", "sortingOrder": 2}]}],
            components=[{"type": "BlinkEyeFunction", "BlinkOnDuration": 1.2, "BlinkOffDuration": 0.3,
                         "TargetBlinkEyeObject": "Crab/Eyelids"}]),
        # The surf sounds where the sea is tapped.
        {"name": "Surf", "position": [3.5, -0.45, 0.8], "components": [
            {"type": "BoxCollider2D", "size": [6.0, 1.3]}, {"type": "AudioSource", "clip": "sounds/wave.wav"},
            {"type": "MusicRegion"}]},
        # A tap shakes the crate apart; the end of the shake destroys it, and the anchor shows.
        sprite("Crate", "textures/crate.png", ANCHOR, 2.4, order=4, z=-0.2, components=[
            {"type": "Animator", "defaultState": "Closed", "states": [
                {"name": "Closed", "clip": "anim/seaside/CrateClosed"},
                {"name": "Break", "clip": "anim/seaside/CrateBreak"}]},
            {"type": "ClickEvent", "OnClickEvent": [call("Crate", "Animator", "Play", "Break")]},
            {"type": "ClickableFunction"},
            {"type": "DestroyTarget", "Target": "Crate"},
            {"type": "AfterAnimationFunction", "AfterAnimationEvent": [
                call("Crate", "ClickableFunction", "DebugText", "The crate breaks open"),
                call("Crate", "DestroyTarget", "DestroyTargetObject")]}]),
    ]


def regions():
    """Where the drag targets belong; each shows what it received."""
    return [
        sprite("Bucket", "textures/bucket.png", BUCKET, 2.2, z=0.5, components=[
            {"type": "DropRegion", "RegionName": "Bucket",
             "DropRegionEvent": [call("Bucket", "ToggleSprite", "ToggleNextSprite")]},
            {"type": "ToggleSprite", "SpriteList": ["textures/bucket.png", "textures/bucket_full.png"]}]),
        sprite("Boat", "textures/boat.png", BOAT, 2.5, collider=(1.0, 0.4), offset=(0, -0.1), z=0.5, children=[
            {"name": "Bottle", "active": False, "position": [0.25, 0.14, -0.01], "rotation": [0, 0, -70], "scale": 0.6,
             "components": [{"type": "SpriteRenderer", "sprite": "textures/bottle.png", "sortingOrder": 2}]}],
            components=[{"type": "ClickableFunction"},
                        {"type": "DropRegion", "RegionName": "Boat",
                         "DropRegionEvent": [call("Boat", "ClickableFunction", "ToggleVisible", "Boat/Bottle")]}]),
    ]


def clips():
    write("anim/seaside/CrateClosed.json", {"type": "AnimationClip", "curves": [
        {"property": "localRotation.z", "keys": [[0, 0]]}]})
    write("anim/seaside/CrateBreak.json", {"type": "AnimationClip", "length": 0.5, "curves": [
        {"property": "localRotation.z", "keys": [[0, 0], [0.1, 12], [0.2, -12], [0.3, 10], [0.4, -8], [0.5, 0]]}],
        "events": [{"time": 0.5, "component": "AfterAnimationFunction", "operation": "StartAfterAnimationEvent"}]})


TARGETS = ["Starfish", "Anchor", "Shell", "Bottle"]


def seaside():
    ui = level_ui(False, ("Find everything in the list", "Найдите всё из списка"))
    # The hint shows once the dialog has ended. It is hidden from the start rather than hidden by
    # the dialog: a language tracker that is inactive when the language changes keeps its text,
    # and one that starts late takes the language of its start.
    hint = next(c for c in ui["children"] if c["name"] == "HintBack")
    hint["components"].append({"type": "ClickableFunction"})
    hint["active"] = False
    ui["children"].insert(1, dialog_panel())
    objects = [
        {"name": "Main Camera", "position": [PICTURE[0], PICTURE[1], -10], "components": [
            {"type": "Camera", "orthographic": True, "orthographicSize": ZOOM_MAX, "backgroundColor": [0, 0, 0, 1]},
            {"type": "CameraView2D", "backgroundSprite": "Picture", "zoomMin": ZOOM_MIN, "zoomMax": ZOOM_MAX}]},
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "ButtonSound", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"},
                                               {"type": "SoundVolumeTracker"}]},
        display_tuning(),
        {"name": "Picture", "position": [PICTURE[0], PICTURE[1], 1],
         "components": [{"type": "SpriteRenderer", "sprite": "textures/seaside.png"}]},
        level_manager(TARGETS, "LevelSelector", vertical_first=False),
        ui,
        tap_target("Starfish", "textures/starfish.png", STARFISH, 1.6, ["A starfish on the sand"],
                   ["Морская звезда на песке"]),
        tap_target("Anchor", "textures/anchor.png", ANCHOR, 1.6, ["The captain's anchor", "Something hides it"],
                   ["Якорь капитана", "Его что-то закрывает"]),
        drag_target("Shell", "textures/shell.png", SHELL, 1.6, "Bucket", ["A shell for the bucket"],
                    ["Ракушка для ведра"]),
        drag_target("Bottle", "textures/bottle.png", BOTTLE, 1.6, "Boat", ["A bottle that fell out of the boat"],
                    ["Бутылка, выпавшая из лодки"]),
    ] + regions() + props()
    return {"objects": objects}


# The scenario's screen, and what the camera shows at its furthest zoom.
SCREEN = (1280, 720)


def screen_point(world, size=ZOOM_MAX, camera=PICTURE):
    """The screen point of a world point with the camera of size `size` at `camera` (by default
    at its furthest zoom, where it is pinned on the picture's centre)."""
    pixels = SCREEN[1] / (2 * size)
    return [round(SCREEN[0] / 2 + (world[0] - camera[0]) * pixels, 2),
            round(SCREEN[1] / 2 + (world[1] - camera[1]) * pixels, 2)]


def scenario():
    """Plays the seaside from the title to its end: the dialog (the language changed between
    two lines), each kind of tap reaction, the camera's zoom and pan to an edge, a drop in the
    wrong place and two right ones, and both tap targets."""
    def tap(o):
        return {"tap": {"object": o}}

    def wait(s):
        return {"seconds": s}

    def touch(phase, at):
        return [{"id": 0, "phase": phase, "position": at}]

    # The shell is carried with the camera zoomed in by one and panned down to the picture's
    # bottom edge, where the finger's move would pan it if the drag let it.
    near = ZOOM_MAX - 1
    low = (PICTURE[0], PICTURE[1] - PICTURE_SIZE[1] / 2 + near)
    shell, bucket = screen_point(SHELL, near, low), screen_point(BUCKET, near, low)
    path = [[shell[0] + (bucket[0] - shell[0]) * i / 6, shell[1] + (bucket[1] - shell[1]) * i / 6] for i in range(7)]
    steps = [
        {"frames": 5}, {"click": "Canvas/PlayButton"}, {"frames": 5}, {"screenshot": "level-selector"},
        {"click": "Canvas/Levels/SeasideButton"}, wait(0.5),
        {"screenshot": "seaside-dialog"}, {"describe": "Canvas/DialogPanel/Text"},
        {"click": "Canvas/DialogPanel"}, {"describe": "Canvas/DialogPanel/Text"},
        # The second line is read in English; the language changes before the third.
        {"click": "Canvas/PauseButton"}, wait(0.3), {"click": "Canvas/PausePanel/NextButton"}, {"frames": 2},
        {"click": "Canvas/PausePanel/ResumeButton"}, {"frames": 2},
        {"click": "Canvas/DialogPanel"}, {"describe": "Canvas/DialogPanel/Text"},
        {"screenshot": "seaside-dialog-russian"},
        {"click": "Canvas/DialogPanel"}, {"describe": ["Canvas/DialogPanel", "Canvas/HintBack"]},
        # The camera: in by the wheel, over to the left edge, out a little there, in by a pinch,
        # and all the way out again.
        {"wheel": 3}, {"drag": {"from": [640, 360], "to": [1240, 360], "frames": 6}},
        {"drag": {"from": [640, 360], "to": [1240, 360], "frames": 6}}, {"wheel": -1},
        {"describe": "Main Camera"},
        {"touches": [[{"id": 0, "phase": "began", "position": [540, 360]}, {"id": 1, "phase": "began", "position": [740, 360]}],
                     [{"id": 0, "phase": "moved", "position": [490, 360]}, {"id": 1, "phase": "moved", "position": [790, 360]}],
                     [{"id": 0, "phase": "ended", "position": [490, 360]}, {"id": 1, "phase": "ended", "position": [790, 360]}]]},
        {"describe": "Main Camera"}, {"wheel": -10}, {"describe": "Main Camera"},
        # The props: the umbrella's colours, the lighthouse's three taps (the ship answers its
        # second), the gull, the surf, and the crate, which breaks.
        tap("Umbrella"), tap("Umbrella"), tap("Lighthouse"), {"screenshot": "seaside-level"}, tap("Lighthouse"),
        wait(2.2), tap("Lighthouse"), tap("Seagull"), tap("Surf"), tap("Crate"), wait(0.8),
        {"describe": ["Umbrella", "Ship", "Lighthouse/Beam"]},
    ]
    # The crab blinks for 0.3 s every 1.2 s: looked at every 0.25 s, its eyelids show and go.
    for _ in range(8):
        steps += [{"describe": "Crab/Eyelids"}, wait(0.25)]
    steps += [
        # The bottle dropped on the bucket is not the bucket's: it goes back to the shore.
        {"drag": {"from": screen_point(BOTTLE), "to": bucket, "frames": 20}}, {"describe": "Bottle"},
        # The shell by a finger, seen in flight (the camera, zoomed in, holds still), then
        # dropped into the bucket; then all the way out again.
        {"wheel": 1}, {"drag": {"from": [900, 250], "to": [900, 450], "frames": 4}},
        {"touches": [touch("began", path[0])] + [touch("moved", p) for p in path[1:4]]},
        {"screenshot": "seaside-drag"}, {"describe": ["Shell", "Main Camera"]},
        {"touches": [touch("moved", p) for p in path[4:]] + [touch("ended", path[-1])]},
        {"describe": "Shell"}, {"wheel": -10},
        tap("Starfish"), wait(0.3), {"describe": "Starfish/Glow"}, wait(1.0), tap("Anchor"), wait(1.2),
        {"drag": {"from": screen_point(BOTTLE), "to": screen_point(BOAT), "frames": 24}}, wait(0.5),
        {"screenshot": "seaside-end"}, {"describe": "Canvas/GameEndPanel/Time"},
    ]
    write("scenarios/seaside.json", {
        "scene": "Cover", "seed": 5, "deviceUtc": "2026-12-23T10:00:00Z", "screen": list(SCREEN), "steps": steps,
        "report": ["Main Camera", "Picture", "Bucket", "Boat/Bottle", "Umbrella", "Lighthouse", "Ship", "Seagull",
                   "Crate", "Canvas/GameEndPanel", "Canvas/DialogPanel"]})
