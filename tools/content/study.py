"""Level 1: the study, a 3D room furnished with the art pipeline's props (tools/art/).

The room is 12 wide, 10 deep and 6 high; the camera looks in from the open front along +Z. Along
the back wall stand a bookshelf, a fireplace and, under the window, a desk; a sofa, an armchair
and a sideboard face into the room around a coffee table on a rug. Each findable sits among
things like it: the blue cup in the blue tea set, the terracotta cup among terracotta pots, a
cream candle between candlesticks, a red candle among bottles, a ball among the oranges of the
fruit bowl and another among the yarn in the basket, a book half under a cushion of the sofa's
own red, one in the shadow under the coffee table."""
from .common import *  # noqa: F401,F403
from . import art
from .art import findable, on, prop  # noqa: F811
from .tutorial import tutorial

# Small things are drawn larger than life, so that the start view (about 66 pixels a unit)
# shows them at a size a finger can take.
S = 1.4

SHELF = ("bookshelf", [-3.7, 0, 4.55])
FIREPLACE = ("fireplace", [0.6, 0, 4.4])
DESK = ("desk", [3.9, 0, 3.95])
TABLE = ("coffee_table", [0, 0, 0.55])
SIDEBOARD = ("sideboard", [-5.5, 0, 0.4], -90)
SOFA = ("sofa", [3.3, 0, 1.3])
ARMCHAIR = ("armchair", [-3.3, 0, -1.0], 25)


def at(place, index=0, u=0.5, v=0.5):
    """A point on surface `index` of a placed piece of furniture."""
    model, pos = place[0], place[1]
    yaw = place[2] if len(place) > 2 else 0
    return on(model, pos, yaw, 1.0, index, u, v)


def furniture():
    return [
        prop("Bookshelf", SHELF[0], SHELF[1]),
        prop("Fireplace", FIREPLACE[0], FIREPLACE[1]),
        prop("Window", "window", [3.9, 1.55, 4.74], collider=False),
        prop("Desk", DESK[0], DESK[1]),
        prop("Desk Chair", "chair_wood", [2.75, 0, 3.2], yaw=150),
        prop("Table", TABLE[0], TABLE[1]),
        prop("Rug", "rug", [0, 0, 0.4], collider=False),
        prop("Sofa", SOFA[0], SOFA[1]),
        prop("Armchair", ARMCHAIR[0], ARMCHAIR[1], yaw=ARMCHAIR[2]),
        prop("Sideboard", SIDEBOARD[0], SIDEBOARD[1], yaw=SIDEBOARD[2]),
        prop("Tall Plant", "plant_tall", [-1.45, 0, 4.4], scale=1.2),
        prop("Basket", "basket", [-1.6, 0, -2.2]),
        prop("Landscape", "picture_landscape", [0.6, 2.5, 4.86], scale=1.3, collider=False),
        prop("Clock", "wall_clock", [-3.7, 4.2, 4.86], scale=1.2, collider=False),
        prop("Portrait", "picture_portrait", [5.86, 2.6, 1.2], yaw=90, scale=1.3, collider=False),
        prop("Trunk", "trunk", [-4.9, 0, -3.4], yaw=-70),
    ]


def shelf_things():
    """The bookshelf, shelf by shelf from the bottom."""
    s = lambda i, u, v=0.3: at(SHELF, i, u, v)  # noqa: E731
    return [
        prop("Shelf Books 1", "book_row_warm", s(0, 0.27), scale=S),
        prop("Shelf Box 1", "box_card", s(0, 0.72), scale=S),
        prop("Shelf Box 2", "box_wood", s(0, 0.9), scale=1.2, yaw=8),
        prop("Shelf Books 2", "book_row_cool", s(1, 0.25), scale=S),
        prop("Vase Terracotta", "vase_terracotta", s(1, 0.62), scale=S),
        prop("Pot Terracotta", "pot_terracotta", s(1, 0.86), scale=S),
        prop("Shelf Books 3", "book_row_mixed", s(2, 0.7), scale=S),
        prop("Shelf Box 3", "box_card_small", s(2, 0.12), scale=1.3, yaw=-6),
        prop("Book Stack", "book_stack_3", s(2, 0.3, 0.12), scale=S, yaw=4),
        prop("Bottle Green", "bottle_green", s(3, 0.52), scale=S),
        prop("Bottle Brown", "bottle_brown", s(3, 0.6), scale=S),
        prop("Bottle Blue", "bottle_blue", s(3, 0.75), scale=S),
        prop("Shelf Books 4", "book_row_short", s(3, 0.18), scale=S),
        prop("Shelf Books 5", "book_row_warm", s(4, 0.68), scale=S),
        prop("Vase Blue", "vase_blue", s(4, 0.12), scale=S),
        prop("Globe", "globe", s(4, 0.28), scale=S),
        prop("Top Box", "box_card", [SHELF[1][0] - 0.8, 3.48, SHELF[1][2]], scale=1.3, yaw=-4),
    ]


def mantel_things():
    m = lambda u, v=0.35: at(FIREPLACE, 0, u, v)  # noqa: E731
    return [
        prop("Candlesticks", "candlesticks_brass", m(0.17, 0.55), scale=S),
        prop("Vase Cream", "vase_cream", m(0.68), scale=S),
        prop("Candlesticks Pewter", "candlesticks_pewter", m(0.86), scale=S),
    ]


def desk_things():
    d = lambda u, v=0.5: at(DESK, 0, u, v)  # noqa: E731
    return [
        prop("Desk Lamp", "table_lamp_green", d(0.09, 0.6), scale=S),
        prop("Papers", "papers", d(0.55, 0.45), scale=S, yaw=10),
        prop("Desk Books", "book_stack_5", d(0.7, 0.65), scale=S, yaw=-8),
        prop("Ink Bottle", "bottle_clear", d(0.93, 0.75), scale=1.1),
    ]


def table_things():
    t = lambda u, v=0.5: at(TABLE, 0, u, v)  # noqa: E731
    saucer = t(0.45, 0.42)
    return [
        prop("Teapot", "teapot_blue", t(0.28, 0.55), scale=S, yaw=-20),
        prop("Saucer 1", "saucer_blue", saucer, scale=S),
        prop("Saucer 2", "saucer_blue", t(0.62, 0.6), scale=S),
        prop("Sugar Bowl", "sugar_bowl_blue", t(0.58, 0.3), scale=S),
        prop("Milk Jug", "jug_blue", t(0.74, 0.48), scale=S, yaw=200),
        prop("Newspaper", "newspaper", t(0.85, 0.6), scale=1.2, yaw=-25),
    ]


def sideboard_things():
    b = lambda u, v=0.5: at(SIDEBOARD, 0, u, v)  # noqa: E731
    bowl = b(0.5, 0.5)
    fruit_y = bowl[1] + 0.02
    return [
        prop("Fruit Bowl", "fruit_bowl", bowl, scale=S),
        prop("Orange 1", "orange", [bowl[0] + 0.1, fruit_y, bowl[2] + 0.2], scale=S),
        prop("Orange 2", "orange", [bowl[0] - 0.12, fruit_y, bowl[2] + 0.16], scale=S),
        prop("Orange 3", "orange", [bowl[0] + 0.02, fruit_y + 0.18, bowl[2] + 0.22], scale=S),
        prop("Lemon", "lemon", [bowl[0] + 0.2, fruit_y, bowl[2] - 0.02], scale=S, yaw=40),
        prop("Pear", "pear", [bowl[0] - 0.22, fruit_y, bowl[2] - 0.02], scale=S),
        prop("Sideboard Box", "box_red", b(0.12, 0.5), scale=1.3, yaw=-80),
    ]


def seats():
    seat = lambda place, u, v=0.5: at(place, 0, u, v)  # noqa: E731
    basket = on("basket", [-1.6, 0, -2.2], 0, 1.0, 0, 0.5, 0.5)
    return [
        prop("Cushion Red", "cushion_red", seat(SOFA, 0.14, 0.3), scale=1.3, yaw=-8),
        prop("Cushion Gold", "cushion_gold", seat(SOFA, 0.8, 0.2), scale=1.3, yaw=6),
        prop("Cushion Green", "cushion_green", seat(ARMCHAIR, 0.5, 0.9), scale=1.2, yaw=ARMCHAIR[2]),
        prop("Yarn Red", "yarn_red", [basket[0] - 0.15, basket[1], basket[2] + 0.05], scale=S, yaw=30),
        prop("Yarn Cream", "yarn_cream", [basket[0] + 0.14, basket[1], basket[2] + 0.1], scale=S, yaw=150),
        prop("Yarn Green", "yarn_green", [basket[0] + 0.02, basket[1], basket[2] - 0.14], scale=S, yaw=-60),
        prop("Yarn Blue", "yarn_blue", [basket[0] + 0.02, basket[1] + 0.22, basket[2] + 0.16], scale=S, yaw=-60),
        prop("Toy Blocks", "blocks", [-3.6, 0, -3.0], scale=S, yaw=20),
        prop("Plant Fern", "plant_fern", [5.2, 0, -2.6], scale=1.2),
        prop("Stool", "stool", [3.9, 0, -2.4]),
        prop("Stool Books", "book_stack_5", on("stool", [3.9, 0, -2.4], 0, 1.0, 0, 0.5, 0.5), scale=1.2, yaw=12),
        prop("Rug Small", "rug_small", [-3.2, 0, -1.3], yaw=15, collider=False),
        prop("Floor Box", "box_card", [-3.9, 0, -3.5], scale=1.6, yaw=25),
        prop("Plant Leafy", "plant_leafy", [-5.3, 0, 3.6], scale=1.1),
        prop("Sill Flowers", "flowers", on("window", [3.9, 1.55, 4.74], 0, 1.0, 0, 0.25, 0.5), scale=S),
        prop("Sill Jug", "jug_cream", on("window", [3.9, 1.55, 4.74], 0, 1.0, 0, 0.72, 0.6), scale=S),
    ]


def findables():
    t = lambda u, v=0.5: at(TABLE, 0, u, v)  # noqa: E731
    saucer = t(0.45, 0.42)
    bowl = at(SIDEBOARD, 0, 0.5, 0.5)
    basket = on("basket", [-1.6, 0, -2.2], 0, 1.0, 0, 0.5, 0.5)
    sill = on("window", [3.9, 1.55, 4.74], 0, 1.0, 0, 0.66, 0.15)
    stack = at(SHELF, 2, 0.3, 0.12)
    return [
        # Cups: in the tea set, among the terracotta pots, behind the desk lamp.
        findable("Cup 1", "cup_blue", [saucer[0], saucer[1] + 0.03, saucer[2]], "Cup", yaw=-30, scale=S),
        findable("Cup 2", "cup_terracotta", at(SHELF, 1, 0.74, 0.25), "Cup", yaw=20, scale=S),
        findable("Cup 3", "cup_brown", at(DESK, 0, 0.86, 0.3), "Cup", yaw=150, scale=S),
        # Books: among the boxes on the shelf, under a cushion of the sofa, under the coffee table.
        findable("Book 1", "book_4", [stack[0] + 0.02, stack[1] + art.top("book_stack_3", S) + 0.005, stack[2] - 0.02],
                 "Book", yaw=-10, scale=S),
        findable("Book 2", "book_1", at(SOFA, 0, 0.42, 0.35), "Book", yaw=-14, scale=S),
        findable("Book 3", "book_6", [0.9, 0.025, -0.55], "Book", yaw=30, scale=S),
        # Balls: in the yarn basket, in the fruit bowl, on the hearth among the logs.
        findable("Ball 1", "ball_brown", [basket[0] - 0.02, basket[1] + 0.2, basket[2] - 0.06], "Ball", scale=1.2),
        findable("Ball 2", "ball_orange", [bowl[0] - 0.02, bowl[1] + 0.12, bowl[2] - 0.04], "Ball", scale=S),
        # The one in plain sight: a big toy ball left on the mantelpiece.
        findable("Ball 3", "ball_red_white", at(FIREPLACE, 0, 0.52, 0.3), "Ball", scale=1.9),
        # Candles: between the candlesticks, among the bottles, on the sill by the jug.
        findable("Candle 1", "candle_cream", at(FIREPLACE, 0, 0.34, 0.2), "Candle", scale=S),
        findable("Candle 2", "candle_red", at(SHELF, 3, 0.66, 0.2), "Candle", scale=S),
        findable("Candle 3", "candle_cream", sill, "Candle", scale=1.1),
    ]


def study():
    kinds = ["Cup", "Book", "Ball", "Candle"]
    scenery = room(12, 10, 6, wall=art.surface("study_wall"), side_wall=art.surface("study_side_wall"),
                   floor=art.surface("study_floor"), ceiling=art.surface("plaster"))
    scenery += furniture() + shelf_things() + mantel_things() + desk_things() + table_things() + sideboard_things() + \
        seats()
    # The tutorial comes after the level's canvas, so the level's own canvas stays the first one.
    # The camera looks into the room along +Z: the light falls from above and behind it.
    lighting = [display_tuning(), scene_light([0.3, -1.0, 0.6], [0.9, 0.9, 0.9], [0.1, 0.1, 0.1])]
    # The findables come before the furniture, so the editor's tree lists them near its top.
    return {"objects": level_common(kinds, 1, [0, 1.0, 1.2], 28, 0, 10.5,
                                    bounds=lambda start: room_bounds(12, 10, 6, start)) + lighting + findables() + scenery +
            [tutorial()]}
