"""Level 2: the kitchen, a 3D room furnished with the art pipeline's props (tools/art/).

The room is 11 wide, 9 deep and 6.2 high; the camera looks in from the open front along +Z. Along
the back wall run the counters with the sink, wall cupboards over the left one and open shelves
over the right one, with the window between; a long table stands in the middle with its chairs,
a dresser of shelves and a side table on the right wall. Each findable sits among
things like it: a red apple among the tomatoes, a yellow one in the bowl of lemons, a green one on
the green apples of the basket, a spice jar in its row of spice jars, the honey among the
canisters, a honey jar among the jars of the wall shelf, a cream plate on a stack of white ones,
one half under the bread board, a wooden spoon in the crock of spoons, the steel one among the
cutlery, and a brass one on the rug by the table."""
from .common import *  # noqa: F401,F403
from . import art
from .art import findable, on, prop  # noqa: F811

# Small things are drawn larger than life, so that the start view shows them at a size a finger
# can take.
S = 1.4

COUNTER_Z = 3.93
COUNTER_LEFT = ("counter_long", [-3.86, 0, COUNTER_Z])
SINK = ("counter_sink", [-1.72, 0, COUNTER_Z])
COUNTER_RIGHT = ("counter", [-0.08, 0, COUNTER_Z])
CUPBOARD = ("wall_cabinet", [-3.86, 2.3, 4.16])
SHELVES = ("wall_shelves", [0.0, 1.95, 4.18])
TABLE = ("kitchen_table", [0.5, 0, 0.2])
DRESSER = ("bookshelf_narrow", [4.98, 0, -3.3], 90)
SIDE_TABLE = ("side_table", [4.6, 0, 1.6])
BASKET = [-3.0, 0, -2.4]
WALL_SHELF = ("wall_shelf", [5.22, 2.0, -0.6], 90)


def at(place, index=0, u=0.5, v=0.5, scale=1.0):
    """A point on surface `index` of a placed piece of furniture."""
    model, pos = place[0], place[1]
    yaw = place[2] if len(place) > 2 else 0
    return on(model, pos, yaw, scale, index, u, v)


def up(point, dy):
    return [point[0], round(point[1] + dy, 4), point[2]]


def shift(point, dx=0.0, dy=0.0, dz=0.0):
    return [round(point[0] + dx, 4), round(point[1] + dy, 4), round(point[2] + dz, 4)]


def on_top(u):
    """A point on the top of the open shelves, where the spice jars stand in a row."""
    model, pos = SHELVES
    e = art.CATALOGUE[model]
    return [round(pos[0] + (e["max"][0] - e["min"][0]) * (u - 0.5), 4), round(pos[1] + e["max"][1] - e["min"][1], 4),
            round(pos[2] - 0.06, 4)]


def furniture():
    return [
        prop("Counter Left", *COUNTER_LEFT),
        prop("Sink", *SINK),
        prop("Counter Right", *COUNTER_RIGHT),
        prop("Cupboard", *CUPBOARD),
        prop("Shelves", *SHELVES),
        prop("Window", "window", [3.45, 1.3, 4.24], scale=[0.75, 0.85, 1.0], collider=False),
        prop("Table", *TABLE),
        # The chairs stand at the table's far side and by the counter, so none hides the table.
        prop("Chair 1", "chair_kitchen", [-0.4, 0, 1.25], yaw=190),
        prop("Chair 2", "chair_kitchen", [1.5, 0, 1.25], yaw=170),
        prop("Chair 3", "chair_kitchen", [2.7, 0, 2.9], yaw=200),
        prop("Dresser", DRESSER[0], DRESSER[1], yaw=DRESSER[2]),
        prop("Side Table", *SIDE_TABLE),
        prop("Wall Shelf", WALL_SHELF[0], WALL_SHELF[1], yaw=WALL_SHELF[2]),
        prop("Rug", "rug_small", [0.5, 0, -1.6], collider=False),
        prop("Clock", "wall_clock", [-1.72, 3.5, 4.36], collider=False),
        prop("Picture", "picture_landscape", [-5.36, 3.6, 0.6], yaw=-90, collider=False),
        prop("Basket", "basket", BASKET, yaw=20),
        prop("Plant", "plant_tall", [5.0, 0, 3.7]),
        prop("Stool", "stool", [3.0, 0, -2.2], yaw=15),
        prop("Crate", "box_wood", [-4.4, 0, -2.9], scale=2.2, yaw=-20),
    ]


def counter_things():
    left = lambda u, v=0.5: at(COUNTER_LEFT, 0, u, v)  # noqa: E731
    right = lambda u, v=0.5: at(COUNTER_RIGHT, 0, u, v)  # noqa: E731
    sink = at(SINK, 0, 0.5, 0.7)
    return [
        # The canisters, among which the honey jar stands.
        prop("Canister Red", "canister_red", left(0.08, 0.6), scale=S),
        prop("Canister Cream", "canister_cream", left(0.17, 0.65), scale=S),
        prop("Canister Green", "canister_green", left(0.25, 0.6), scale=S),
        prop("Kettle", "kettle_red", left(0.5, 0.6), scale=1.3, yaw=-20),
        prop("Board", "board_square", left(0.7, 0.45), scale=S, yaw=6),
        prop("Bread", "bread", up(left(0.7, 0.45), 0.04), scale=1.1, yaw=10),
        prop("Onion 1", "onion", left(0.84, 0.3), scale=S),
        prop("Potato 1", "potato", left(0.86, 0.45), scale=S, yaw=40),
        prop("Crock", "utensil_crock", left(0.94, 0.65), scale=S),
        prop("Crock Spoon 1", "spoon_wood", up(left(0.94, 0.69), 0.78), scale=S, tilt=(0, 72), yaw=30),
        prop("Crock Spoon 2", "spoon_wood", up(left(0.955, 0.67), 0.74), scale=S, tilt=(0, 64), yaw=-60),
        prop("Pot Copper", "pot_copper", right(0.4, 0.55), scale=1.2),
        prop("Pan", "pan_iron", right(0.7, 0.7), scale=1.2, yaw=-25),
        prop("Bowl Lemons", "bowl_green", right(0.88, 0.55), scale=S),
        prop("Lemon 1", "lemon", up(right(0.84, 0.62), 0.06), scale=S, yaw=30),
        prop("Lemon 2", "lemon", up(right(0.93, 0.6), 0.06), scale=S, yaw=-40),
        prop("Lemon 3", "lemon", up(right(0.88, 0.64), 0.15), scale=S, yaw=90),
        prop("Stack Plate 1", "plate_white", right(0.6, 0.3), scale=S),
        prop("Stack Plate 2", "plate_white", up(right(0.6, 0.3), 0.05), scale=S, yaw=30),
        prop("Stack Plate 3", "plate_white", up(right(0.6, 0.3), 0.1), scale=S, yaw=60),
        prop("Sink Pot", "pot_steel", sink, scale=1.0, yaw=15),
    ]


def cupboard_things():
    top = lambda u, v=0.5: at(CUPBOARD, 0, u, v)  # noqa: E731
    return [
        prop("Jug", "jug_cream", top(0.15), scale=S),
        prop("Cupboard Bowl", "bowl_white", top(0.45), scale=S),
        prop("Cupboard Jar", "jar_clear", top(0.7), scale=S),
        prop("Cupboard Box", "box_card", top(0.9), scale=1.2, yaw=-5),
    ]


def shelf_things():
    low = lambda u, v=0.5: at(SHELVES, 0, u, v)  # noqa: E731
    high = lambda u, v=0.5: at(SHELVES, 1, u, v)  # noqa: E731
    plates = []
    # A rack of plates on edge, leaning back against the wall.
    for i, (model, u) in enumerate([("plate_white", 0.5), ("plate_blue", 0.56), ("plate_white", 0.62),
                                    ("plate_green", 0.74), ("plate_white", 0.8)]):
        p = up(low(u, 0.55), 0.2 * S)
        plates.append(prop(f"Rack Plate {i + 1}", model, p, scale=S, tilt=(70, 90), yaw=90))
    return plates + [
        prop("Mug Red", "mug_red", low(0.1), scale=S, yaw=30),
        prop("Mug White", "mug_white", low(0.24), scale=S, yaw=-20),
        prop("Mug Green", "mug_green", low(0.94), scale=S, yaw=200),
        prop("Spice Red", "jar_spice_red", on_top(0.08), scale=S),
        prop("Spice Yellow 1", "jar_spice_yellow", on_top(0.16), scale=S),
        prop("Spice Green 1", "jar_spice_green", on_top(0.24), scale=S),
        prop("Spice Red 2", "jar_spice_red", on_top(0.32), scale=S),
        prop("Spice Yellow 2", "jar_spice_yellow", on_top(0.48), scale=S),
        prop("Spice Green 2", "jar_spice_green", on_top(0.56), scale=S),
        prop("Shelf Jam", "jar_jam", high(0.72), scale=S),
        prop("Shelf Bottle", "bottle_green", high(0.9), scale=S),
    ]


def table_things():
    t = lambda u, v=0.5: at(TABLE, 0, u, v)  # noqa: E731
    return [
        prop("Fruit Bowl", "fruit_bowl", t(0.2, 0.72), scale=1.2),
        prop("Tomato 1", "tomato", up(t(0.1, 0.58), 0.03), scale=S),
        prop("Tomato 2", "tomato", up(t(0.3, 0.58), 0.03), scale=S, yaw=60),
        prop("Tomato 3", "tomato", up(t(0.15, 0.76), 0.03), scale=S, yaw=120),
        prop("Tomato 4", "tomato", up(t(0.2, 0.74), 0.17), scale=S),
        prop("Pepper", "pepper", up(t(0.26, 0.78), 0.03), scale=S),
        prop("Table Plate 1", "plate_white", t(0.485, 0.22), scale=1.2),
        prop("Table Plate 2", "plate_white", t(0.855, 0.22), scale=1.2),
        prop("Fork 1", "fork_steel", t(0.32, 0.22), scale=S, yaw=90),
        prop("Knife 1", "knife_steel", t(0.65, 0.22), scale=S, yaw=90),
        prop("Teapot", "teapot_blue", t(0.52, 0.72), scale=S, yaw=-30),
        prop("Table Cup", "cup_cream", t(0.74, 0.6), scale=S, yaw=40),
        prop("Table Board", "board_round", t(0.9, 0.72), scale=1.2),
        prop("Table Potato 1", "potato", up(t(0.88, 0.7), 0.03), scale=S, yaw=10),
        prop("Table Potato 2", "potato", up(t(0.93, 0.76), 0.03), scale=S, yaw=-50),
    ]


def room_things():
    dresser = lambda i, u, v=0.4: at(DRESSER, i, u, v)  # noqa: E731
    side = at(SIDE_TABLE, 0, 0.5, 0.5)
    wall = lambda u: at(WALL_SHELF, 0, u, 0.5)  # noqa: E731
    basket = on("basket", BASKET, 20, 1.0, 0, 0.5, 0.5)
    return [
        prop("Dresser Plate 1", "plate_terracotta", dresser(0, 0.3), scale=S),
        prop("Dresser Plate 2", "plate_terracotta", up(dresser(0, 0.3), 0.05), scale=S),
        prop("Dresser Bowl", "bowl_white", dresser(0, 0.75), scale=S),
        prop("Dresser Jar 1", "jar_pickles", dresser(1, 0.2), scale=S),
        prop("Dresser Jar 2", "jar_clear", dresser(1, 0.45), scale=S),
        prop("Dresser Pot", "pot_terracotta", dresser(1, 0.75), scale=S),
        prop("Dresser Books", "book_row_short", dresser(2, 0.5), scale=1.2),
        prop("Dresser Vase", "vase_terracotta", dresser(3, 0.3), scale=S),
        prop("Dresser Kettle", "kettle_cream", dresser(3, 0.7), scale=1.2, yaw=90),
        prop("Side Lamp", "table_lamp", side, scale=1.0),
        prop("Wall Jar 1", "jar_clear", wall(0.2), scale=S),
        prop("Wall Jar 2", "jar_honey", wall(0.42), scale=S),
        prop("Wall Jar 3", "jar_clear", wall(0.64), scale=S),
        prop("Basket Apple 1", "apple_green", shift(basket, -0.12, 0.09, 0.05), scale=S),
        prop("Basket Apple 2", "apple_green", shift(basket, 0.12, 0.09, 0.08), scale=S, yaw=90),
        prop("Basket Potato", "potato", shift(basket, 0.0, 0.06, -0.12), scale=S, yaw=30),
        prop("Stool Bowl", "bowl_green", at(("stool", [3.0, 0, -2.2], 15), 0), scale=S),
    ]


def findables():
    t = lambda u, v=0.5: at(TABLE, 0, u, v)  # noqa: E731
    left = lambda u, v=0.5: at(COUNTER_LEFT, 0, u, v)  # noqa: E731
    right = lambda u, v=0.5: at(COUNTER_RIGHT, 0, u, v)  # noqa: E731
    high = lambda u, v=0.5: at(SHELVES, 1, u, v)  # noqa: E731
    low = lambda u, v=0.5: at(SHELVES, 0, u, v)  # noqa: E731
    return [
        # Apples: among the tomatoes, in the bowl of lemons, on the green apples of the basket.
        findable("Apple 1", "apple_red", up(t(0.2, 0.58), 0.05), "Apple", scale=S, yaw=40),
        findable("Apple 2", "apple_yellow", up(right(0.88, 0.45), 0.08), "Apple", scale=S, yaw=-20),
        findable("Apple 3", "apple_green", shift(on("basket", BASKET, 20, 1.0, 0, 0.5, 0.5), 0.0, 0.2, 0.0),
                 "Apple", scale=S, yaw=60),
        # Jars: in the row of spice jars, among the canisters, among the jars of the wall shelf.
        findable("Jar 1", "jar_spice_yellow", on_top(0.4), "Jar", scale=S),
        findable("Jar 2", "jar_honey", left(0.33, 0.55), "Jar", scale=S),
        findable("Jar 3", "jar_honey", at(WALL_SHELF, 0, 0.86, 0.5), "Jar", scale=1.2),
        # Plates: on the stack of white plates, half under the bread board, set out on the table.
        findable("Plate 1", "plate_cream", up(right(0.6, 0.3), 0.15), "Plate", scale=S, yaw=80),
        findable("Plate 2", "plate_cream", shift(left(0.7, 0.45), 0, -0.005, -0.2), "Plate", scale=1.5, yaw=20),
        findable("Plate 3", "plate_green", t(0.155, 0.22), "Plate", scale=1.2),
        # Spoons: in the crock, among the cutlery, on the rug by the table.
        findable("Spoon 1", "spoon_wood", up(left(0.93, 0.63), 0.8), "Spoon", scale=S, tilt=(0, 80), yaw=150),
        findable("Spoon 2", "spoon_steel", t(0.695, 0.22), "Spoon", scale=S, yaw=88),
        findable("Spoon 3", "spoon_brass", [0.55, 0.04, -1.05], "Spoon", scale=S, yaw=35),
    ]


def kitchen():
    kinds = ["Apple", "Jar", "Plate", "Spoon"]
    scenery = room(11, 9, 6.2, wall=art.surface("kitchen_wall"), side_wall=art.surface("kitchen_side_wall"),
                   floor=art.surface("kitchen_floor"), ceiling=art.surface("plaster"))
    scenery += furniture() + counter_things() + cupboard_things() + shelf_things() + table_things() + room_things()
    # The camera looks into the room along +Z: the light falls from above and behind it.
    lighting = [display_tuning(), scene_light([0.3, -1.0, 0.6], [0.9, 0.9, 0.9], [0.1, 0.1, 0.1],
                                                     # Its findables are placed and measured as they
                                                     # show without shadows, until they are placed again.
                                                     shadows=False)]
    return {"objects": level_common(kinds, 2, [0, 1.0, 1.0], 30, 0, 10,
                                    bounds=lambda start: room_bounds(11, 9, 6.2, start)) + lighting + scenery + findables()}
