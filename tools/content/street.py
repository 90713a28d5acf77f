"""The street: a 3D level of the game's own play system with traffic around a city block.

Two closed routes run round the block in opposite directions, the outer lane clockwise seen from
above, the inner one counter-clockwise. Each lane has a traffic light on its front and its back
side; the outer lane's lights start red, the inner lane's green, so some traffic always waits.
Cars and the trailer are glTF models (tools/content/models.py); the river scrolls its texture and
the shop signs pick layers of one strip texture."""
import math

from .common import *  # noqa: F401,F403
from . import art
from .art import on, prop

CAR_LAYER = 8
LIGHT_LAYER = 9
GROUND_LAYER = 10
# Cars and trailers have their origin at this height, where their look-out rays run.
RIDE = 0.5
LIGHT_CYCLE = (6, 6)  # red, green seconds

KINDS = ["Ball", "Book", "Apple"]

# Seen from across the street, small things are drawn three times their size and the park's
# furniture half as large again, so that the start view shows them at a size a finger can take.
S = 3.0
F = 1.5
FRUIT_STALL = ("stall_red", [-8.5, 0, -1.2])
TOY_STALL = ("stall_green", [-0.6, 0, 1.0])
BOOK_STALL = ("stall_blue", [5.2, 0, -1.4])
# The fruit stall's crates stand at its ends.
CRATES = [[-11.2, 0, -1.2], [-6.0, 0, -1.4]]
CAFE = [("cafe_table", [-13.0, 0, -2.9]), ("cafe_table", [11.8, 0, -0.6])]
BENCHES = [("park_bench", [-4.6, 0, -3.7], 0), ("park_bench", [1.8, 0, -3.7], 0), ("park_bench", [10.2, 0, 3.8], 180)]


def loop(x0, z0, x1, z1, step, clockwise):
    """Waypoints every `step` units round a rectangle, starting at its front-left corner."""
    corners = [(x0, z0), (x0, z1), (x1, z1), (x1, z0)] if clockwise else [(x0, z0), (x1, z0), (x1, z1), (x0, z1)]
    points = []
    for i in range(4):
        (ax, az), (bx, bz) = corners[i], corners[(i + 1) % 4]
        n = max(1, round(math.hypot(bx - ax, bz - az) / step))
        for k in range(n):
            points.append((ax + (bx - ax) * k / n, az + (bz - az) * k / n))
    return points


ROUTES = {
    "A": loop(-20, -10, 20, 10, 5, clockwise=True),
    "B": loop(-15.5, -5.5, 15.5, 5.5, 4, clockwise=False),
}
# Waypoint indices the cars start on, per route.
CARS = {"A": [2, 6, 10, 13, 16, 19, 22], "B": [1, 5, 9, 13, 17, 21]}
CAR_COLOURS = ["red", "blue", "yellow", "white"]


def yaw(a, b):
    return round(math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])), 3)


def route_object(name, points):
    children = [{"name": f"W{i}", "position": [x, RIDE, z]} for i, (x, z) in enumerate(points)]
    return {"name": f"Route {name}", "children": children,
            "components": [{"type": "WaypointSystem", "waypoints": [f"Route {name}/W{i}" for i in range(len(points))]}]}


def car(name, route, index, colour, children=None):
    points = ROUTES[route]
    here, ahead = points[index], points[(index + 1) % len(points)]
    o = {"name": name, "blueprint": f"models/car_{colour}.glb", "layer": CAR_LAYER,
         "position": [here[0], RIDE, here[1]], "rotation": [0, yaw(here, ahead), 0],
         "components": [
             {"type": "CarController", "waypointSystem": f"Route {route}", "maxSpeed": 5,
              "trafficLightLayer": [LIGHT_LAYER], "carLayer": [CAR_LAYER]},
             {"type": "BoxCollider", "center": [0, 0.2, 0], "size": [1.8, 1.4, 3.9]}]}
    if children:
        o["children"] = children
    return o


def light(name, x, z, lane_offset, start_red):
    """A light on the curb at (x, z); its collider reaches `lane_offset` along z across the lane."""
    return {"name": name, "blueprint": "models/traffic_light.glb", "layer": LIGHT_LAYER, "position": [x, 0, z],
            "components": [
                {"type": "TrafficLight", "redLightDuration": LIGHT_CYCLE[0], "greenLightDuration": LIGHT_CYCLE[1],
                 "startWithRedLight": start_red,
                 "redLight": f"{name}/Pole/Head/Red", "greenLight": f"{name}/Pole/Head/Green"},
                {"type": "BoxCollider", "center": [0, 1, lane_offset], "size": [0.3, 2, 2.6]}]}


def tree(name, x, z):
    return {"name": name, "position": [x, 0, z], "children": [
        box("Trunk", [0, 0.8, 0], [0.3, 1.6, 0.3], "materials/Wood", collider=False),
        {"name": "Crown", "position": [0, 2.2, 0], "scale": 1.8,
         "components": [{"type": "MeshRenderer", "mesh": "builtin/Sphere", "material": "materials/Leaves"}]}]}


def shop(index, x):
    return {"name": f"Shop {index + 1}", "position": [x, 0, 15], "children": [
        box("Walls", [0, 2, 0], [6, 4, 3], "materials/Wall"),
        box("Door", [0, 1, -1.52], [1.2, 2, 0.05], "materials/Wood", collider=False),
        {"name": "Sign", "position": [0, 3.3, -1.56], "scale": [4, 1, 1],
         "components": [{"type": "MeshRenderer", "mesh": "builtin/Quad", "material": "materials/Signs"},
                        {"type": "TextureArrayLayerSetter", "layerIndex": index}]}]}


def street():
    # Over the ground and under the start height, not past the river or the shops' backs.
    objects = level_common(KINDS, 4, [0, 0, 0], 50, 0, 38,
                           bounds=lambda start: camera_bounds([-35, 0.5, -23], [35, 30, 22], start))
    objects += [display_tuning(),
                scene_light([0.35, -1.0, 0.45], [0.853, 0.853, 0.829], [0.147, 0.147, 0.171])]
    objects += [
        {"name": "Ground", "layer": GROUND_LAYER, "position": [0, -0.5, 0], "scale": [70, 1, 46],
         "components": [{"type": "MeshRenderer", "mesh": "builtin/Cube", "material": "materials/Grass"},
                        {"type": "BoxCollider"}]},
        box("Road Front", [0, 0.01, -8], [42.5, 0.02, 7], "materials/Asphalt", collider=False),
        box("Road Back", [0, 0.01, 8], [42.5, 0.02, 7], "materials/Asphalt", collider=False),
        box("Road Left", [-17.75, 0.01, 0], [7, 0.02, 23], "materials/Asphalt", collider=False),
        box("Road Right", [17.75, 0.01, 0], [7, 0.02, 23], "materials/Asphalt", collider=False),
        box("Park", [0, 0.02, 0], [28, 0.04, 9], "materials/Lawn", collider=False),
        box("Crossing Front", [0, 0.025, -8], [2.4, 0.01, 7], "materials/Crossing", collider=False),
        box("Crossing Back", [0, 0.025, 8], [2.4, 0.01, 7], "materials/Crossing", collider=False),
        {"name": "River", "position": [0, 0.03, 20.5], "scale": [70, 0.05, 5],
         "components": [{"type": "MeshRenderer", "mesh": "builtin/Cube", "material": "materials/Water"},
                        {"type": "ScrollTexture", "speedX": 0.08, "speedY": 0.03}]},
        {"name": "Pond", "position": [9, 0.05, 1.5], "scale": [4, 0.05, 3],
         "components": [{"type": "MeshRenderer", "mesh": "builtin/Cube", "material": "materials/Water"},
                        {"type": "ScrollTexture", "speedX": -0.05, "speedY": 0.05}]},
    ]
    objects += [route_object(r, points) for r, points in ROUTES.items()]
    objects += [light("Light A Front", 2, -12.2, 2.2, True), light("Light A Back", -2, 12.2, -2.2, True),
                light("Light B Front", -2, -3.6, -1.9, False), light("Light B Back", 2, 3.6, 1.9, False)]
    n = 0
    for route, starts in CARS.items():
        for k, index in enumerate(starts):
            name = f"Car {route}{k + 1}"
            hitch = [{"name": "Hitch", "position": [0, 0, -2.1]}] if name == "Car A1" else None
            objects.append(car(name, route, index, CAR_COLOURS[n % len(CAR_COLOURS)], hitch))
            n += 1
    # The trailer starts behind Car A1, which faces along its route.
    a1 = ROUTES["A"][CARS["A"][0]]
    ahead = ROUTES["A"][CARS["A"][0] + 1]
    heading = math.radians(yaw(a1, ahead))
    objects.append({"name": "Trailer", "blueprint": "models/trailer.glb", "layer": CAR_LAYER,
                    "position": [round(a1[0] - math.sin(heading) * 4.2, 3), RIDE, round(a1[1] - math.cos(heading) * 4.2, 3)],
                    "rotation": [0, yaw(a1, ahead), 0],
                    "components": [{"type": "TrailerController", "car": "Car A1", "hitchPoint": "Car A1/Hitch",
                                    "followDistance": 4.2, "groundLayer": [GROUND_LAYER]},
                                   {"type": "BoxCollider", "center": [0, 0.1, 0.3], "size": [1.7, 0.6, 3.4]}]})
    objects += [shop(i, x) for i, x in enumerate([-21, -7, 7, 21])]
    objects += [tree(f"Tree {i + 1}", x, z) for i, (x, z) in enumerate([(-12, 2.5), (-4, -2.5), (4, 3), (13, -2.5)])]
    objects += market()
    objects += finds()
    return {"objects": objects}


def at(place, u=0.5, v=0.5, scale=F, index=0):
    """A point on a surface of a piece of the park's furniture placed at `scale`."""
    model, pos = place[0], place[1]
    yaw = place[2] if len(place) > 2 else 0
    return on(model, pos, yaw, scale, index, u, v)


def up(point, dy):
    return [point[0], round(point[1] + dy, 4), point[2]]


def market():
    """The park: three market stalls (fruit, toys, books) with crates in front, café tables,
    benches, lamps, bins, planters and bollards."""
    f = lambda u, v=0.5: at(FRUIT_STALL, u, v)  # noqa: E731
    t = lambda u, v=0.5: at(TOY_STALL, u, v)  # noqa: E731
    b = lambda u, v=0.5: at(BOOK_STALL, u, v)  # noqa: E731
    crate = lambda pos, u=0.5, v=0.5: on("crate_open", pos, 0, F, 0, u, v)  # noqa: E731
    c1, c2 = CRATES
    cafe = lambda i, u=0.5, v=0.5: at(CAFE[i], u, v)  # noqa: E731
    out = [
        prop("Fruit Stall", FRUIT_STALL[0], FRUIT_STALL[1], scale=F),
        prop("Toy Stall", TOY_STALL[0], TOY_STALL[1], scale=F),
        prop("Book Stall", BOOK_STALL[0], BOOK_STALL[1], scale=F),
        # The fruit stall: apples among tomatoes, oranges and onions.
        prop("Fruit Tomatoes 1", "tomato", f(0.12, 0.4), scale=S),
        prop("Fruit Tomatoes 2", "tomato", f(0.2, 0.55), scale=S, yaw=70),
        prop("Fruit Tomatoes 3", "tomato", f(0.14, 0.7), scale=S, yaw=140),
        prop("Fruit Orange 1", "orange", f(0.42, 0.45), scale=S),
        prop("Fruit Orange 2", "orange", f(0.5, 0.62), scale=S),
        prop("Fruit Apple Green 1", "apple_green", f(0.58, 0.4), scale=S),
        prop("Fruit Apple Green 2", "apple_green", f(0.9, 0.45), scale=S, yaw=80),
        prop("Fruit Apple Green 3", "apple_green", f(0.74, 0.7), scale=S, yaw=30),
        prop("Fruit Pear", "pear", f(0.96, 0.75), scale=S),
        prop("Fruit Crate 1", "crate_open", c1, scale=F, yaw=4),
        prop("Fruit Crate 2", "crate_open_dark", c2, scale=F, yaw=-6),
        prop("Crate Tomato 1", "tomato", up(crate(c1, 0.3, 0.4), 0.0), scale=S),
        prop("Crate Tomato 2", "tomato", up(crate(c1, 0.7, 0.6), 0.0), scale=S, yaw=50),
        prop("Crate Onion 1", "onion", crate(c2, 0.3, 0.5), scale=S),
        prop("Crate Onion 2", "onion", crate(c2, 0.7, 0.45), scale=S, yaw=90),
        prop("Fruit Barrel", "barrel", [-10.0, 0, 2.4], scale=F),
        # The toy stall: balls, blocks and a globe.
        prop("Toy Ball 1", "ball_green", t(0.12, 0.45), scale=S),
        prop("Toy Ball 2", "ball_blue_yellow", t(0.3, 0.55), scale=S),
        prop("Toy Blocks", "blocks", t(0.55, 0.45), scale=S, yaw=-10),
        prop("Toy Globe", "globe", t(0.75, 0.5), scale=2.0),
        prop("Toy Yarn", "yarn_red", t(0.92, 0.5), scale=S, yaw=30),
        prop("Toy Basket", "basket", [1.8, 0, -0.6], scale=F),
        prop("Toy Basket Ball", "ball_big_red", up(on("basket", [1.8, 0, -0.6], 0, F, 0, 0.5, 0.5), 0.3), scale=2.0),
        # The book stall: rows and stacks of books, papers.
        prop("Stall Books 1", "book_row_warm", b(0.22, 0.75), scale=2.0),
        prop("Stall Books 2", "book_row_cool", b(0.75, 0.75), scale=2.0),
        prop("Stall Stack 1", "book_stack_5", b(0.12, 0.3), scale=2.0, yaw=10),
        prop("Stall Stack 2", "book_stack_3", b(0.4, 0.3), scale=2.0, yaw=-8),
        prop("Stall Papers", "newspaper", b(0.88, 0.3), scale=2.0, yaw=20),
        prop("Stall Box", "box_card", [6.9, 0, -2.6], scale=2.4, yaw=15),
        # Café tables by the lawn's ends.
        prop("Cafe Table 1", CAFE[0][0], CAFE[0][1], scale=F),
        prop("Cafe Chair 1", "cafe_chair", [-13.9, 0, -3.1], scale=F, yaw=70),
        prop("Cafe Chair 2", "cafe_chair", [-12.7, 0, -3.8], scale=F, yaw=-20),
        prop("Cafe Cup 1", "cup_cream", cafe(0, 0.35, 0.4), scale=S),
        prop("Cafe Pot", "teapot_blue", cafe(0, 0.65, 0.6), scale=2.2, yaw=30),
        prop("Cafe Table 2", CAFE[1][0], CAFE[1][1], scale=F),
        prop("Cafe Chair 3", "cafe_chair", [11.0, 0, -1.2], scale=F, yaw=50),
        prop("Cafe Chair 4", "cafe_chair", [12.7, 0, -1.0], scale=F, yaw=-40),
        prop("Cafe Plate", "plate_white", cafe(1, 0.35, 0.35), scale=S),
        prop("Cafe Jug", "jug_cream", cafe(1, 0.3, 0.7), scale=2.2),
    ]
    for i, (model, pos, yaw_) in enumerate(BENCHES):
        out.append(prop(f"Bench {i + 1}", model, pos, yaw=yaw_, scale=F))
    out += [prop(f"Lamp {i + 1}", "lamp_post", [x, 0, z], scale=1.2)
            for i, (x, z) in enumerate([(-13.6, -4.2), (-6.5, -4.2), (9.5, -4.2), (13.6, -4.2), (-6.5, 4.2), (6.5, 4.2)])]
    out += [prop(f"Bin {i + 1}", "litter_bin", [x, 0, z], scale=F)
            for i, (x, z) in enumerate([(-3.0, -3.9), (3.5, -3.9), (8.6, 3.9)])]
    out += [prop(f"Planter {i + 1}", "planter" if i % 2 else "planter_yellow", [x, 0, 4.0], scale=F)
            for i, x in enumerate([-11.0, -3.2, 2.6, 13.0])]
    out += [prop(f"Bollard {i + 1}", "bollard", [x, 0, z], scale=F)
            for i, (x, z) in enumerate([(-1.6, -4.3), (1.6, -4.3), (-1.6, 4.3), (1.6, 4.3)])]
    out += [prop("Post Box", "post_box", [-14.0, 0, 3.8], scale=F),
            prop("Pot 1", "pot_big", [-5.8, 0, 3.9], scale=F), prop("Pot 2", "pot_big", [8.0, 0, -3.9], scale=F)]
    bench = lambda i, u, v=0.5: at(BENCHES[i], u, v)  # noqa: E731
    out += [prop("Bench Paper", "newspaper", bench(0, 0.7), scale=2.0, yaw=-10),
            prop("Bench Bag", "box_card_small", bench(2, 0.2), scale=2.4, yaw=170)]
    return out


def finds():
    f = lambda u, v=0.5: at(FRUIT_STALL, u, v)  # noqa: E731
    t = lambda u, v=0.5: at(TOY_STALL, u, v)  # noqa: E731
    b = lambda u, v=0.5: at(BOOK_STALL, u, v)  # noqa: E731
    bench = lambda i, u, v=0.5: at(BENCHES[i], u, v)  # noqa: E731
    cafe = lambda i, u=0.5, v=0.5: at(CAFE[i], u, v)  # noqa: E731
    return [
        # Balls: on the lawn by a planter, at the foot of a tree.
        # The one in plain sight: a beach ball as tall as the bins, left on the lawn.
        art.findable("Ball 1", "ball_blue_yellow", [-2.3, 0.04, -1.0], "Ball", scale=8.0),
        art.findable("Ball 2", "ball_green", [12.4, 0.04, 3.3], "Ball", scale=S),
        art.findable("Ball 3", "ball_brown", [12.6, 0.04, -3.0], "Ball", scale=S),
        # Books: on the stall's stack, beside it, on a bench.
        art.findable("Book 1", "book_3", up(b(0.4, 0.3), art.top("book_stack_3", 2.0)), "Book", yaw=6, scale=2.0),
        art.findable("Book 2", "book_5", bench(1, 0.3), "Book", yaw=12, scale=S * 0.8),
        art.findable("Book 3", "book_1", b(0.64, 0.3), "Book", yaw=-4, scale=2.0),
        # Apples: among the tomatoes and among the green apples of the stall, on the café table.
        art.findable("Apple 1", "apple_red", f(0.22, 0.38), "Apple", scale=S),
        art.findable("Apple 2", "apple_red", f(0.74, 0.4), "Apple", yaw=30, scale=S),
        art.findable("Apple 3", "apple_yellow", cafe(1, 0.72, 0.4), "Apple", scale=S),
    ]


FINDS = ["Ball 1", "Apple 1", "Book 1", "Ball 2", "Apple 2", "Book 2", "Ball 3", "Book 3", "Apple 3"]


def scenario():
    """Plays the street: traffic for minutes, red and green screenshots, every object found."""
    dt_frames = 60
    frames = 0
    steps = []

    def run(seconds):
        nonlocal frames
        steps.append({"seconds": seconds})
        frames += math.ceil(seconds * dt_frames - 1e-6)

    def tap(o):
        nonlocal frames
        steps.append({"tap": {"object": o}})
        frames += 2

    cycle = sum(LIGHT_CYCLE)
    steps.append({"frames": 5})
    frames += 5
    # The outer lane waits at its red lights from the start; the inner lane drives on green.
    run(4.5)
    steps.append({"screenshot": "street-red-light"})
    # The lights have switched: the outer lane drives off, the inner lane stops.
    run(LIGHT_CYCLE[0] + 1.5 - frames / dt_frames)
    steps.append({"screenshot": "street-green-light"})
    for o in FINDS[:4]:
        tap(o)
        run(0.4)
    run(60)  # a minute of traffic in the middle of the search
    for o in FINDS[4:]:
        tap(o)
        run(0.4)
    run(2.0)
    steps.append({"screenshot": "street-finish"})
    run(60)
    # End 4.5 s into a red phase of the outer lane, with its cars waiting at the lights.
    t = frames / dt_frames
    run((4.5 - t) % cycle or cycle)
    report = ["Car A1", "Car A2", "Car A3", "Car B1", "Car B2", "Trailer", "Light A Front", "Light A Back",
              "Light B Front", "River", "Shop 2/Sign", "Manager", "Display", "Canvas/FinishPanel/TimeText"]
    write("scenarios/street.json", {"scene": "Street", "seed": 5, "deviceUtc": "2026-12-23T10:00:00Z",
                                    "screen": [1280, 720], "steps": steps, "report": report})
