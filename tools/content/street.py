"""The street: a 3D level of the game's own play system with traffic around a city block.

Two closed routes run round the block in opposite directions, the outer lane clockwise seen from
above, the inner one counter-clockwise. Each lane has a traffic light on its front and its back
side; the outer lane's lights start red, the inner lane's green, so some traffic always waits.
Cars and the trailer are glTF models (tools/content/models.py); the river scrolls its texture and
the shop signs pick layers of one strip texture."""
import math

from .common import *  # noqa: F401,F403

CAR_LAYER = 8
LIGHT_LAYER = 9
GROUND_LAYER = 10
# Cars and trailers have their origin at this height, where their look-out rays run.
RIDE = 0.5
LIGHT_CYCLE = (6, 6)  # red, green seconds

KINDS = ["Ball", "Book", "Apple"]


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
    objects += [box("Bench 1", [-8, 0.3, -3.2], [2, 0.15, 0.8], "materials/Wood"),
                box("Bench 2", [6, 0.3, -3.2], [2, 0.15, 0.8], "materials/Wood")]
    finds = [
        findable("Ball 1", "Ball", [-10, 0.34, 0.5]), findable("Ball 2", "Ball", [11.5, 0.34, -3]),
        findable("Ball 3", "Ball", [-25, 0.34, -14]),
        findable("Book 1", "Book", [-8, 0.48, -3.2], [0, 20, 0]), findable("Book 2", "Book", [6.3, 0.48, -3.2]),
        findable("Book 3", "Book", [15, 0.12, -14], [0, -30, 0]),
        findable("Apple 1", "Apple", [-4.6, 0.28, -1.6]), findable("Apple 2", "Apple", [1.5, 0.28, 0.2]),
        findable("Apple 3", "Apple", [23, 0.28, -11]),
    ]
    # Seen from across the street, the room-sized findables are drawn twice as large.
    for o in finds:
        o["scale"] = [round(s * 2, 3) for s in o["scale"]]
    objects += finds
    return {"objects": objects}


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
