"""Workshop: a framework level in a 3D room furnished with the art pipeline's props (tools/art/).
Its targets are listed in a horizontal row of icons with tooltips; the next level is the meadow.

The room is 12 wide, 10 deep and 6 high; the camera looks in from the open front along +Z. Along
the back wall stand the workbench under a pegboard of tools and a tall shelf of tins and books;
an old sofa stands on the right, a cabinet on the left wall, sawhorses with planks in the middle.
Each target sits among things like it, as its tooltips say: the cup on the bench among the paint
tins, next to the candle among the brushes; the book on the top shelf among the books; the
striped ball on the sofa among the cushions and the rope; the apple on the cabinet among the red
tins and the toolbox."""
from .common import *  # noqa: F401,F403
from . import art
from .art import on, prop
from .framework import level_manager, level_ui, target

PIVOT = [0, 1.0, 1.2]
S = 1.4

BENCH = ("workbench", [0.2, 0, 4.45])
PEGBOARD = [0.2, 1.35, 4.86]
SHELF = ("bookshelf_narrow", [-3.6, 0, 4.55])
SOFA = ("sofa", [3.9, 0, 2.6], -20)
CABINET = ("sideboard", [-5.5, 0, 1.4], -90)
HORSE_1 = ("sawhorse", [-0.9, 0, 0.6], 8)
HORSE_2 = ("sawhorse", [0.9, 0, 0.8], -6)

# (name, kind, icon, tooltip rule, English texts, Russian texts)
TARGETS = [
    ("Cup", "Cup", "textures/icon_cup.png", "Incremental",
     ["A cup, still warm", "It stands on the table", "Next to the candle"],
     ["Чашка, ещё тёплая", "Она стоит на столе", "Рядом со свечой"]),
    ("Book", "Book", "textures/icon_book.png", "Single",
     ["An old book on the top shelf"], ["Старая книга на верхней полке"]),
    ("Ball", "Ball", "textures/icon_ball.png", "Random",
     ["A bouncy ball", "Look on the sofa", "Round and striped"],
     ["Прыгучий мяч", "Загляните на диван", "Круглый и полосатый"]),
    ("Candle", "Candle", "textures/icon_candle.png", "Incremental",
     ["A candle", "Light for long evenings"], ["Свеча", "Свет для долгих вечеров"]),
    ("Apple", "Apple", "textures/icon_apple.png", "Single",
     ["A ripe apple on the cabinet"], ["Спелое яблоко на шкафчике"]),
]


def at(place, index=0, u=0.5, v=0.5):
    model, pos = place[0], place[1]
    yaw = place[2] if len(place) > 2 else 0
    return on(model, pos, yaw, 1.0, index, u, v)


def up(point, dy):
    return [point[0], round(point[1] + dy, 4), point[2]]


def hung(name, model, x, y, turn=90):
    """A tool hanging on the pegboard, its handle down."""
    return prop(name, model, [round(PEGBOARD[0] + x, 4), round(PEGBOARD[1] + y, 4), PEGBOARD[2] - 0.06],
                tilt=(0, turn), collider=True)


def furniture():
    return [
        prop("Workbench", *BENCH),
        prop("Pegboard", "pegboard", PEGBOARD, collider=False),
        prop("Shelf", *SHELF),
        prop("Sofa", SOFA[0], SOFA[1], yaw=SOFA[2]),
        prop("Cabinet", CABINET[0], CABINET[1], yaw=CABINET[2]),
        prop("Sawhorse 1", HORSE_1[0], HORSE_1[1], yaw=HORSE_1[2]),
        prop("Sawhorse 2", HORSE_2[0], HORSE_2[1], yaw=HORSE_2[2]),
        prop("Planks", "planks", up(at(HORSE_1, 0, 0.5, 0.5), 0.0), yaw=90 + 4, scale=[1.0, 1.0, 1.0]),
        prop("Window", "window", [3.4, 1.7, 4.74], scale=[0.7, 0.8, 1.0], collider=False),
        prop("Floor Lamp", "floor_lamp", [5.3, 0, 4.1]),
        prop("Rug", "rug_small", [3.6, 0, 1.3], yaw=-20, collider=False),
        prop("Trunk", "trunk", [-4.6, 0, -2.4], yaw=70),
        prop("Barrel", "barrel", [-5.1, 0, 3.7]),
        prop("Crate 1", "crate_open", [4.9, 0, -1.0], yaw=30, scale=1.4),
        prop("Crate 2", "crate_open_dark", [4.4, 0, -2.2], yaw=-10, scale=1.4),
        prop("Stool", "stool", [-1.9, 0, 3.2], yaw=20),
        prop("Clock", "wall_clock", [-3.6, 4.4, 4.86], collider=False),
        prop("Picture", "picture_portrait", [5.86, 2.8, 0.6], yaw=90, collider=False),
    ]


def pegboard_tools():
    return [
        hung("Peg Saw", "saw", -0.95, 0.2),
        hung("Peg Hammer", "hammer", -0.45, 0.28),
        hung("Peg Mallet", "mallet", -0.2, 0.3),
        hung("Peg Spanner 1", "spanner_large", 0.05, 0.25),
        hung("Peg Spanner 2", "spanner_small", 0.18, 0.3),
        hung("Peg Screwdriver 1", "screwdriver_red", 0.34, 0.35),
        hung("Peg Screwdriver 2", "screwdriver_yellow", 0.44, 0.35),
        hung("Peg Screwdriver 3", "screwdriver_blue", 0.54, 0.35),
        hung("Peg Chisel 1", "chisel_yellow", 0.72, 0.4),
        hung("Peg Chisel 2", "chisel_red", 0.82, 0.4),
        prop("Peg Rope", "rope", [PEGBOARD[0] + 0.95, PEGBOARD[1] + 0.55, PEGBOARD[2] - 0.08], tilt=(90, 0)),
    ]


def bench_things():
    b = lambda u, v=0.5: at(BENCH, 0, u, v)  # noqa: E731
    low = lambda u, v=0.5: at(BENCH, 1, u, v)  # noqa: E731
    return [
        prop("Bench Tin Blue", "paint_blue", b(0.08, 0.62), scale=S),
        prop("Bench Tin Cream", "paint_cream", b(0.16, 0.7), scale=S),
        prop("Bench Tin Green", "paint_green", b(0.24, 0.58), scale=S),
        prop("Bench Tin Small", "paint_small_yellow", b(0.3, 0.4), scale=S),
        prop("Bench Nails", "nail_tin", b(0.43, 0.7), scale=S),
        prop("Bench Brush 1", "brush_red", up(b(0.5, 0.35), 0.02), scale=S, yaw=80),
        prop("Bench Brush 2", "brush_wood", up(b(0.58, 0.3), 0.02), scale=S, yaw=100),
        prop("Bench Candlestick", "candle_in_brass", b(0.7, 0.62), scale=S),
        prop("Bench Hammer", "hammer_red", up(b(0.82, 0.35), 0.02), scale=S, yaw=-20),
        prop("Bench Oil Can", "oil_can", b(0.94, 0.62), scale=S),
        prop("Bench Lantern", "lantern", b(0.86, 0.75), scale=S),
        prop("Under Toolbox", "toolbox_green", low(0.2), scale=1.2),
        prop("Under Tin 1", "paint_red", low(0.55, 0.4), scale=S),
        prop("Under Tin 2", "paint_cream", low(0.63, 0.6), scale=S),
        prop("Under Box", "box_card", low(0.85), scale=1.4, yaw=10),
    ]


def shelf_things():
    s = lambda i, u, v=0.35: at(SHELF, i, u, v)  # noqa: E731
    return [
        prop("Shelf Tin 1", "paint_green", s(0, 0.2), scale=S),
        prop("Shelf Tin 2", "paint_blue", s(0, 0.42), scale=S),
        prop("Shelf Box 1", "box_wood", s(0, 0.75), scale=1.4),
        prop("Shelf Toolbox", "toolbox_red", s(1, 0.35), scale=1.2),
        prop("Shelf Nails", "nail_tin", s(1, 0.8), scale=S),
        prop("Shelf Jar", "jar_clear", s(2, 0.2), scale=S),
        prop("Shelf Tin 3", "paint_small_yellow", s(2, 0.4), scale=S),
        prop("Shelf Box 2", "box_card_small", s(2, 0.75), scale=1.4),
        prop("Shelf Books 1", "book_row_warm", s(3, 0.62), scale=1.2),
        prop("Shelf Books 2", "book_stack_3", s(3, 0.12), scale=1.2, yaw=6),
    ]


def sofa_things():
    seat = lambda u, v=0.5: at(SOFA, 0, u, v)  # noqa: E731
    return [
        prop("Sofa Cushion 1", "cushion_red", seat(0.15, 0.3), scale=1.3, yaw=SOFA[2] - 8),
        prop("Sofa Cushion 2", "cushion_gold", seat(0.62, 0.25), scale=1.3, yaw=SOFA[2] + 6),
        prop("Sofa Rope", "rope", seat(0.85, 0.55), scale=1.1),
        prop("Sofa Yarn", "yarn_red", seat(0.34, 0.6), scale=S, yaw=30),
        prop("Sofa Newspaper", "newspaper", seat(0.5, 0.6), scale=1.1, yaw=-10),
    ]


def cabinet_things():
    c = lambda u, v=0.5: at(CABINET, 0, u, v)  # noqa: E731
    return [
        prop("Cabinet Toolbox", "toolbox_red", c(0.2), scale=1.2, yaw=80),
        prop("Cabinet Tin 1", "paint_red", c(0.36, 0.5), scale=S),
        prop("Cabinet Tin 2", "paint_red", c(0.66, 0.55), scale=S),
        prop("Cabinet Can", "oil_can", c(0.86, 0.4), scale=S, yaw=60),
        prop("Cabinet Tomato", "tomato", c(0.72, 0.7), scale=S),
    ]


def floor_things():
    h2 = at(HORSE_2, 0, 0.5, 0.5)
    return [
        prop("Horse Saw", "saw", up(h2, 0.01), yaw=-80, scale=1.2),
        prop("Floor Toolbox", "toolbox_red", [1.6, 0, -1.6], yaw=25, scale=1.3),
        prop("Floor Tin 1", "paint_blue", [-2.2, 0, -1.2], scale=S),
        prop("Floor Tin 2", "paint_cream", [-2.5, 0, -1.0], scale=S),
        prop("Floor Bucket", "pot_steel", [-3.4, 0, 0.2], scale=1.2),
        prop("Crate Apples 1", "apple_green", on("crate_open", [4.9, 0, -1.0], 30, 1.4, 0, 0.3, 0.4), scale=S),
        prop("Crate Apples 2", "apple_green", on("crate_open", [4.9, 0, -1.0], 30, 1.4, 0, 0.7, 0.6), scale=S),
        prop("Crate Onion", "onion", on("crate_open_dark", [4.4, 0, -2.2], -10, 1.4, 0, 0.4, 0.5), scale=S),
        prop("Crate Potato", "potato", on("crate_open_dark", [4.4, 0, -2.2], -10, 1.4, 0, 0.7, 0.4), scale=S),
    ]


def targets():
    """The targets, each the prop it is with its HiddenObj."""
    b = lambda u, v=0.5: at(BENCH, 0, u, v)  # noqa: E731
    top = lambda u, v=0.35: at(SHELF, 3, u, v)  # noqa: E731
    seat = lambda u, v=0.5: at(SOFA, 0, u, v)  # noqa: E731
    c = lambda u, v=0.5: at(CABINET, 0, u, v)  # noqa: E731
    books = top(0.3)
    place = {
        "Cup": ("cup_cream", b(0.62, 0.7), 0, S),
        "Book": ("book_2", [books[0], books[1] + 0.125, books[2]], 0, S),
        "Ball": ("ball_red_white", up(seat(0.42, 0.2), 0.0), 0, 2.9),
        "Candle": ("candle_cream", b(0.54, 0.72), 0, S),
        "Apple": ("apple_red", c(0.52, 0.5), 0, 1.1),
    }
    out = []
    for name, kind, icon, rule, english, russian in TARGETS:
        model, pos, yaw, scale = place[name]
        tilt = (0, 90) if name == "Book" else None
        out.append(prop(name, model, pos, yaw=yaw, scale=scale, tilt=tilt,
                        components=[target(name, english, russian, rule, sprite=icon)]))
    return out


def workshop():
    pitch, yaw, distance = 28, 0, 10.5
    scenery = room(12, 10, 6, wall=art.surface("workshop_wall"), side_wall=art.surface("workshop_side_wall"),
                   floor=art.surface("workshop_floor"), ceiling=art.surface("plaster"))
    scenery += furniture() + pegboard_tools() + bench_things() + shelf_things() + sofa_things() + cabinet_things() + \
        floor_things()
    camera = {"name": "Main Camera", "rotation": [pitch, yaw, 0], "position": camera_position(PIVOT, pitch, yaw, distance),
              "components": [{"type": "Camera", "fieldOfView": 55, "backgroundColor": [0.12, 0.13, 0.18, 1]},
                             {"type": "CameraView3D", "orbitTarget": "Pivot", "initialX": pitch, "initialY": yaw,
                              "xMinLimit": -45, "xMaxLimit": 45, "yMinLimit": 10, "yMaxLimit": 60,
                              "zoomNear": distance * 0.55, "zoomFar": distance,
                              **room_bounds(12, 10, 6, camera_position(PIVOT, pitch, yaw, distance))}]}
    # The camera looks into the room along +Z: the light falls from above and behind it.
    lighting = [display_tuning(), scene_light([0.3, -1.0, 0.6], [0.9, 0.9, 0.9], [0.1, 0.1, 0.1])]
    return {"objects": [
        {"name": "Pivot", "position": PIVOT}, camera,
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "ButtonSound", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"},
                                               {"type": "SoundVolumeTracker"}]},
        level_manager([t[0] for t in TARGETS], "Meadow", vertical_first=False),
        level_ui(False, ("Find everything in the list", "Найдите всё из списка")),
    ] + lighting + scenery + targets()}
