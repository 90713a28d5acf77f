"""Renders the flat levels' pictures with Cycles, and for each findable its cut-out and rectangle.

    blender -b --factory-startup --python tools/art/flat.py -- [--only LEVEL ...] [--samples N]

Each level is a small 3D scene built here from the pipeline's own helpers (and props of the
families), seen through an orthographic camera. Three things are written per level:

- content/art/flat/LEVEL.jpg: the picture with the findables left out, so what shows when one has
  been found and hidden is the ground it lay on;
- content/art/flat/LEVEL/NAME.png: each findable's cut-out, rendered with everything else in the
  scene held out, so what stands in front of it covers it in the cut-out as it does in the
  picture (a findable half under a leaf shows its visible half only);
- content/art/LEVEL.findables.json: the picture's size and each cut-out's rectangle in the
  picture's pixels ({"x", "y" from the top left, "w", "h"}), which the scene modules in
  tools/content/ read to place each findable's sprite exactly over its place in the picture.

Every scatter uses a fixed seed, so a run on the same Blender gives the same files."""
import json
import math
import os
import random
import sys
import tempfile

import bpy
import numpy as np
from mathutils import Vector

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from artlib import geo, shade  # noqa: E402
from families import furniture, small, street  # noqa: E402

ART = os.path.normpath(os.path.join(HERE, "..", "..", "content", "art"))
FLAT = os.path.join(ART, "flat")

# The pictures are 2048 x 1024 pixels at 100 a world unit of the game, as the flat levels
# expect: the camera's orthographic width is the picture's width in Blender units.
WIDTH, HEIGHT = 2048, 1024
SCALE = WIDTH / 100.0


def place(obj, at, rotate=0.0, scale=1.0):
    """Moves a joined object (its origin on its base) to `at` on the ground, turned about Z."""
    obj.location = Vector(at)
    obj.rotation_euler = (0, 0, math.radians(rotate))
    obj.scale = (scale, scale, scale) if not isinstance(scale, (tuple, list)) else scale
    return obj


def made(build, name, rng, centre=False):
    """One object from a family's build function."""
    out = build(rng)
    parts = out[0] if isinstance(out, tuple) else out
    obj = geo.join(parts, name, centre=centre)
    del obj["shift"]
    return obj


def instances(obj, name, points, rng, scale=(0.8, 1.2), tilt=0.0):
    """Copies of `obj` sharing its mesh at `points`, each turned and sized at random."""
    out = []
    for i, p in enumerate(points):
        c = obj.copy()
        c.name = f"{name}{i}"
        bpy.context.scene.collection.objects.link(c)
        s = rng.uniform(*scale)
        c.location = Vector(p)
        c.rotation_euler = (math.radians(rng.uniform(-tilt, tilt)), math.radians(rng.uniform(-tilt, tilt)),
                            rng.uniform(0, 2 * math.pi))
        c.scale = (s, s, s)
        out.append(c)
    bpy.context.scene.collection.objects.unlink(obj)
    return out


# Small things of the flat levels.

def key(color='#c9a23a'):
    m = shade.metal("brass", color, brushed=False)
    ring = geo.tube("ring", geo.arc((0, 0, 0), 0.11, 0, 360, 20, plane='XY'), 0.025, m, segments=8, closed=True)
    shaft = geo.cylinder("shaft", 0.022, 0.42, (0.11, 0, 0), m, segments=10, axis='X')
    bits = [geo.box("bit1", (0.04, 0.09, 0.03), (0.46, -0.05, 0), m), geo.box("bit2", (0.03, 0.07, 0.03), (0.39, -0.04, 0), m)]
    return [ring, shaft] + bits


def coin(color='#d8b040'):
    m = shade.metal("gold", color, brushed=False)
    return [geo.cylinder("coin", 0.09, 0.018, (0, 0, 0), m, segments=24, bevel=0.004)]


def shell(color='#f0d8c0', stripe='#c88a6a'):
    m = shade.striped("shell", color, stripe, scale=22.0, axis='X', sharp=False)
    s = geo.lathe("shell", [(0, 0.0), (0.16, 0.0), (0.14, 0.05), (0.08, 0.09), (0, 0.1)], m, segments=20, angle=180)
    geo.transform(s, scale=(1.0, 0.8, 1.0))
    return [s, geo.box("hinge", (0.09, 0.05, 0.03), (0, -0.02, 0.015), shade.plain("hinge", color))]


def flower(petal='#e070a0', centre='#f0c040', height=0.3, rng=None):
    stem_m = shade.leaf("stem", '#4a8a3a')
    pm = shade.plain("petal", petal, 0.12)
    parts = [geo.tube("stem", [(0, 0, 0), (0.01, 0.0, height * 0.5), (0, 0.01, height)], 0.01, stem_m, segments=5)]
    for i in range(5):
        a = 2 * math.pi * i / 5
        parts.append(geo.sphere(f"petal{i}", 0.05, (math.cos(a) * 0.05, math.sin(a) * 0.05, height), pm, segments=10,
                                rings=6, scale=(1.0, 0.7, 0.3)))
    parts.append(geo.sphere("centre", 0.03, (0, 0, height + 0.01), shade.plain("centre", centre), segments=10, rings=6))
    parts.append(geo.sphere("leaf", 0.06, (0.04, 0, height * 0.35), stem_m, segments=8, rings=5, scale=(1.4, 0.5, 0.2)))
    return parts


def mushroom(cap='#c02a20', spots=True):
    capm = shade.material("cap", build=lambda k: k.mix(
        cap, '#f4f0e0', k.math(k.math(k.voronoi(k.coord('Object'), scale=28.0, out='Distance'), 0.12, 'LESS_THAN'),
                              1.0 if spots else 0.0)))
    stem = geo.lathe("stem", [(0, 0), (0.05, 0), (0.04, 0.12), (0.045, 0.16), (0, 0.16)],
                     shade.plain("stem", '#efe6d0'), segments=14)
    c = geo.lathe("cap", [(0, 0.14), (0.13, 0.13), (0.12, 0.17), (0.07, 0.22), (0, 0.235)], capm, segments=20)
    return [stem, c]


def feather(color='#3a6ad0'):
    m = shade.material("feather", build=lambda k: k.mix(
        color, k.mix(color, '#ffffff', 0.35), k.wave(k.coord('Object'), scale=40.0, distortion=2.0, direction='Y')))
    vane = geo.sphere("vane", 0.5, (0, 0, 0.01), m, segments=16, rings=8, scale=(0.36, 0.09, 0.01))
    shaft = geo.tube("shaft", [(-0.24, 0, 0.012), (0.2, 0, 0.014)], 0.006, shade.plain("shaft", '#e8e0d0'), segments=5)
    return [vane, shaft]


def acorn():
    nut = geo.sphere("nut", 0.06, (0, 0, 0.06), shade.skin("nut", '#a8702a', '#7a4a1a'), segments=14, rings=8,
                     scale=(1, 1, 1.3))
    cap = geo.lathe("cap", [(0, 0.08), (0.065, 0.085), (0.068, 0.1), (0.02, 0.13), (0.01, 0.15), (0, 0.15)],
                    shade.plain("cap", '#6a4a26', 0.2, scale=40.0), segments=14)
    return [nut, cap]


def leaf_shape(color):
    return [geo.sphere("leaf", 0.5, (0, 0, 0.005), shade.leaf("leaf", color, shade.shade_mix(color, '#ffffff', 0.3)),
                       segments=10, rings=5, scale=(0.22, 0.12, 0.012))]


def pebble(color):
    return [geo.sphere("pebble", 0.5, (0, 0, 0.02), shade.stone("stone", color, scale=12.0), segments=10, rings=6,
                       scale=(0.16, 0.12, 0.07))]


def tuft(color='#4a7a2e'):
    m = shade.leaf("grass", color, shade.shade_mix(color, '#ffff80', 0.3))
    parts = []
    for i in range(6):
        a = 2 * math.pi * i / 6
        parts.append(geo.lathe(f"blade{i}", [(0.012, 0), (0.004, 0.16), (0, 0.18)], m, segments=4))
        geo.transform(parts[-1], rotate=(math.cos(a) * 18, math.sin(a) * 18, 0), translate=(math.cos(a) * 0.02,
                                                                                           math.sin(a) * 0.02, 0))
    return parts


def bush(rng, color='#3f6a2e', size=0.6):
    m = shade.leaf("bush", color)
    parts = []
    for i in range(7):
        a = 2 * math.pi * i / 7
        parts.append(geo.sphere(f"b{i}", size * rng.uniform(0.35, 0.5), (math.cos(a) * size * 0.4, math.sin(a) * size * 0.4,
                                                                        size * rng.uniform(0.3, 0.5)),
                                m, segments=12, rings=7))
    parts.append(geo.sphere("top", size * 0.5, (0, 0, size * 0.7), m, segments=12, rings=7))
    return parts


def ground(name, size, color, dark, scale=3.0):
    m = shade.material(name, build=lambda k: k.ramp(
        k.noise(k.coord('Object'), scale=scale, detail=8.0, roughness=0.6),
        [(0.3, dark), (0.55, color), (0.8, shade.shade_mix(color, '#ffff90', 0.15))]), roughness=0.9)
    return geo.box(name, (size[0], size[1], 0.1), (0, 0, -0.05), m)


def scatter(rng, count, x, y, avoid=()):
    """`count` points over the rectangle x0..x1, y0..y1, none within the circles of `avoid`."""
    out = []
    while len(out) < count:
        p = (rng.uniform(*x), rng.uniform(*y))
        if all((p[0] - a[0]) ** 2 + (p[1] - a[1]) ** 2 > a[2] ** 2 for a in avoid):
            out.append((p[0], p[1], 0.0))
    return out


def obj(name, parts, at, rotate=0.0, scale=1.0, tilt=(0.0, 0.0)):
    o = geo.join(parts, name, centre=False)
    del o["shift"]
    place(o, at, rotate, scale)
    o.rotation_euler = (math.radians(tilt[0]), math.radians(tilt[1]), math.radians(rotate))
    return o


# The levels. Each returns its findables: {name: object}, and sets up the camera.

def garden(rng):
    """The garden seen from above and in front: lawn, a gravel path, flower beds, a pond, pots, a
    bench, a wheelbarrow of leaves. Five brass keys: among the yellow leaves, in the gravel by
    the pebbles, beside the watering can's brass, half under the bench's shadow in the flowers,
    one on the pond's stones."""
    ground("lawn", (30, 20), '#5a8a36', '#2e5a1e', scale=2.0)
    path = shade.material("gravel", build=lambda k: k.ramp(k.noise(k.coord('Object'), scale=60.0, detail=4.0),
                                                           [(0.3, '#8a7a62'), (0.7, '#c0ae8a')]), roughness=0.9)
    obj("path", [geo.box("path", (2.6, 16, 0.02), (0, 0, 0.01), path)], (0.8, 0, 0), rotate=-12)
    pond = shade.material("pond", build=lambda k: k.mix('#2a5a7a', '#6aa0b8', k.noise(k.coord('Object'), scale=4.0)),
                          roughness=0.05)
    obj("pond", [geo.cylinder("pond", 1.0, 0.02, (0, 0, 0), pond, segments=40)], (6.0, 1.6, 0), scale=(2.2, 1.4, 1.0))
    stone = made(lambda r: pebble('#9a948a'), "pondstone", rng)
    ring = [(6.0 + math.cos(a) * 2.3, 1.6 + math.sin(a) * 1.5, 0) for a in [i * 2 * math.pi / 26 for i in range(26)]]
    instances(stone, "pondstone", ring, rng, scale=(2.2, 3.0))
    # Flower beds on the left and the right.
    for bed, (cx, cy, w, h) in enumerate([(-6.5, -1.0, 5.0, 2.6), (4.5, -3.2, 5.5, 1.8), (-4.5, 3.2, 6.0, 1.6)]):
        obj(f"bed{bed}", [geo.box("soil", (w, h, 0.04), (0, 0, 0.02), shade.soil("soil"))], (cx, cy, 0))
        for i, c in enumerate(['#e070a0', '#f0c030', '#f4f0f0', '#c04040', '#9060c0']):
            f = made(lambda r, c=c: flower(c, height=0.28), f"fl{bed}{i}", rng)
            pts = scatter(rng, 9, (cx - w / 2 + 0.2, cx + w / 2 - 0.2), (cy - h / 2 + 0.2, cy + h / 2 - 0.2))
            instances(f, f"fl{bed}{i}_", pts, rng, scale=(1.6, 2.2), tilt=10)
    # Grass tufts and fallen leaves everywhere on the lawn, pebbles along the path.
    t = made(lambda r: tuft(), "tuft", rng)
    instances(t, "tuft", scatter(rng, 260, (-10.5, 10.5), (-6, 6), avoid=[(6.0, 1.6, 2.4)]), rng, scale=(1.5, 2.5), tilt=8)
    for i, c in enumerate(['#d8a830', '#b86a28', '#8a9a3a']):
        lf = made(lambda r, c=c: leaf_shape(c), f"leaf{i}", rng)
        instances(lf, f"leaf{i}_", scatter(rng, 45, (-10, 10), (-5.5, 5.5), avoid=[(6.0, 1.6, 2.4)]), rng,
                  scale=(1.4, 2.0), tilt=15)
    gp = made(lambda r: pebble('#b8ae9a'), "gravel", rng)
    pts = []
    for i in range(70):
        s = rng.uniform(-7.5, 7.5)
        side = rng.choice((-1, 1)) * rng.uniform(1.0, 1.6)
        a = math.radians(-12)
        pts.append((0.8 + s * -math.sin(a) + side * math.cos(a), s * math.cos(a) + side * math.sin(a), 0))
    instances(gp, "gravel", pts, rng, scale=(1.4, 2.4))
    # Leaves heaped by the wheelbarrow (a crate), bushes, pots, a bench, a watering can.
    for i, (x, y, s) in enumerate([(-9.2, 4.2, 1.4), (9.0, 4.4, 1.6), (-9.5, -4.4, 1.3), (9.6, -1.8, 1.2), (2.5, 4.6, 1.0)]):
        obj(f"bush{i}", bush(rng, size=s), (x, y, 0))
    bench = made(street.bench(), "bench", rng)
    place(bench, (-2.6, 2.0, 0), rotate=180 + 8, scale=1.3)
    crate = made(street.crate(), "crate", rng)
    place(crate, (-7.8, -4.0, 0), rotate=20, scale=2.0)
    heap = made(lambda r: leaf_shape('#d8a830'), "heap", rng)
    instances(heap, "heap", [(-7.8 + rng.uniform(-0.5, 0.5), -4.0 + rng.uniform(-0.3, 0.3), 0.1 + i * 0.01)
                             for i in range(30)], rng, scale=(1.6, 2.2), tilt=20)
    for i, (x, y) in enumerate([(-1.6, -4.6), (3.2, 0.8), (-8.8, 1.6)]):
        pot = made(small.potted_plant('leafy'), f"pot{i}", rng)
        place(pot, (x, y, 0), rotate=rng.uniform(0, 360), scale=2.4)
    can = made(lambda r: [geo.lathe("can", [(0, 0), (0.16, 0), (0.16, 0.28), (0, 0.28)],
                                    shade.metal("can", '#c9a23a', brushed=False), segments=20),
                          geo.tube("spout", [(0.14, 0, 0.05), (0.34, 0, 0.3)], 0.02, shade.metal("sp", '#c9a23a'),
                                   segments=6)], "can", rng)
    place(can, (4.6, -1.6, 0), rotate=30, scale=1.8)
    finds = {}
    key_spots = [("Key 1", (-7.4, -4.1, 0.25), 40, (8, 12)), ("Key 2", (-1.6, 1.3, 0.02), -20, (0, 0)),
                 ("Key 3", (3.1, -3.4, 0.03), 70, (0, 5)), ("Key 4", (5.0, -1.3, 0.02), 150, (0, 0)),
                 ("Key 5", (7.2, 0.25, 0.1), -60, (5, 0))]
    for name, at, rot, tilt in key_spots:
        finds[name] = obj(name, key(), at, rotate=rot, scale=1.8, tilt=tilt)
    return finds, {"tilt": 58}


def meadow(rng):
    """A meadow under the sky, seen from low in front: grass, a path to the hills, a pond, a stone
    wall, an oak with acorns and leaves under it. Seven things, as the meadow's tooltips say: a
    key in the grass, a shell up by the sky on the hill, a pink flower near the bottom among the
    flowers, a red mushroom among the mushrooms, a coin by the pond, a blue feather, an acorn
    left of the path."""
    # The meadow ends at the hills, 12 beyond its middle, where the sky shows over them.
    ground("meadow", (40, 24), '#6a9a3a', '#3a6a22', scale=1.5)
    sky = shade.material("sky", build=lambda k: k.ramp(k.xyz(k.coord('Generated'), 'Z'),
                                                       [(0.0, '#d8e8f0'), (0.7, '#7aa8d8')]))
    obj("sky", [geo.box("sky", (60, 0.1, 30), (0, 0, 15), sky)], (0, 19, -3))
    hill = shade.material("hill", build=lambda k: k.ramp(k.noise(k.coord('Object'), scale=1.0, detail=5.0),
                                                         [(0.3, '#4a7a32'), (0.7, '#7aa04a')]), roughness=0.9)
    for i, (x, r, h) in enumerate([(-9, 9, 1.1), (3, 11, 1.5), (14, 8, 0.9)]):
        obj(f"hill{i}", [geo.sphere("hill", 1.0, (0, 0, 0), hill, segments=32, rings=16, scale=(r, 2.5, h))], (x, 13.5, 0))
    path = shade.material("path", build=lambda k: k.ramp(k.noise(k.coord('Object'), scale=30.0, detail=4.0),
                                                         [(0.3, '#9a7a52'), (0.7, '#c8a878')]), roughness=0.9)
    obj("path", [geo.polygon_prism("path", [(-0.9, -9), (0.9, -9), (0.3, 14), (-0.3, 14)], 0.02, material=path)],
        (0, 0, 0), rotate=-8)
    pond = shade.material("pond", build=lambda k: k.mix('#2a5a7a', '#7ab0c8', k.noise(k.coord('Object'), scale=4.0)),
                          roughness=0.05)
    obj("pond", [geo.cylinder("pond", 1.0, 0.02, (0, 0, 0), pond, segments=40)], (5.4, 2.0, 0), scale=(2.4, 1.6, 1.0))
    reed = made(lambda r: tuft('#6a8a3a'), "reed", rng)
    instances(reed, "reed", [(5.4 + math.cos(a) * 2.5, 2.0 + math.sin(a) * 1.7, 0)
                             for a in [i * 2 * math.pi / 30 for i in range(30)]], rng, scale=(3.0, 4.5), tilt=10)
    stone = made(lambda r: pebble('#a8a298'), "stone", rng)
    instances(stone, "stone", [(5.4 + math.cos(a) * 2.35, 2.0 + math.sin(a) * 1.55, 0)
                               for a in [i * 2 * math.pi / 18 + 0.1 for i in range(18)]], rng, scale=(1.8, 2.6))
    # The oak: a trunk and a crown of bushes, acorns and leaves in the grass under it.
    bark = shade.wood("bark", '#5a4030', '#2a1a10', rings=False, along='Y')
    crown = [geo.transform(p, translate=(0, 0, 3.0)) for p in bush(rng, '#3a6a2a', 2.6)]
    obj("oak", [geo.cylinder("trunk", 0.45, 4.0, (0, 0, 0), bark, segments=16)] + crown, (-6.5, 6.0, 0))
    nut = made(lambda r: acorn(), "acorn", rng)
    instances(nut, "acorn", scatter(rng, 22, (-9.5, -3.0), (2.0, 5.0)), rng, scale=(1.8, 2.4), tilt=60)
    for i, c in enumerate(['#b86a28', '#8a9a3a', '#d8a830']):
        lf = made(lambda r, c=c: leaf_shape(c), f"leaf{i}", rng)
        instances(lf, f"leaf{i}_", scatter(rng, 30, (-10, -2.5), (1.5, 6)), rng, scale=(1.6, 2.2), tilt=15)
    t = made(lambda r: tuft(), "tuft", rng)
    instances(t, "tuft", scatter(rng, 420, (-12, 12), (-7, 12), avoid=[(5.4, 2.0, 2.6)]), rng, scale=(1.6, 2.8), tilt=8)
    for bed, (cx, cy, w, h) in enumerate([(-1.8, -4.2, 7.0, 1.6), (7.5, -3.0, 5.0, 1.8), (-8.5, -1.0, 3.0, 2.0)]):
        for i, c in enumerate(['#e070a0', '#f4f0f0', '#f0c030', '#9060c0']):
            f = made(lambda r, c=c: flower(c, height=0.3), f"fl{bed}{i}", rng)
            pts = scatter(rng, 10, (cx - w / 2, cx + w / 2), (cy - h / 2, cy + h / 2))
            instances(f, f"fl{bed}{i}_", pts, rng, scale=(1.8, 2.4), tilt=10)
    for i, (cap, n) in enumerate([('#c02a20', 5), ('#a8703a', 8), ('#d8c8a0', 5)]):
        m = made(lambda r, cap=cap: mushroom(cap, spots=cap == '#c02a20'), f"mush{i}", rng)
        instances(m, f"mush{i}_", scatter(rng, n, (1.5, 4.0), (-1.8, 0.2)), rng, scale=(1.8, 2.6), tilt=8)
    wall = shade.stone("wall", '#9a948a', scale=3.0)
    for i in range(14):
        obj(f"wall{i}", [geo.box("w", (0.9, 0.6, 0.55), (0, 0, 0.27), wall, bevel=0.08)],
            (-11.5 + i * 0.85, 9.5 + rng.uniform(-0.1, 0.1), 0), rotate=rng.uniform(-6, 6))
    gp = made(lambda r: pebble('#b0a898'), "pebble", rng)
    instances(gp, "pebble", scatter(rng, 30, (-1.5, 1.5), (-7, 8)), rng, scale=(1.2, 2.0))
    wing = made(lambda r: feather('#6a7a8a'), "grey", rng)
    instances(wing, "grey", scatter(rng, 5, (0.5, 4.5), (4.5, 8.0)), rng, scale=(1.6, 2.0), tilt=10)
    bench = made(street.bench(), "bench", rng)
    place(bench, (9.0, 6.5, 0), rotate=190, scale=1.2)
    basket = made(furniture.basket(), "basket", rng)
    place(basket, (-3.2, -1.4, 0), rotate=15, scale=1.6)
    finds = {
        "Key": obj("Key", key(), (-7.6, -3.8, 0.02), rotate=30, scale=1.8, tilt=(0, 6)),
        "Shell": obj("Shell", shell(), (-1.6, 9.5, 0.55), rotate=10, scale=2.6, tilt=(-25, 0)),
        "Flower": obj("Flower", flower('#f080b0', height=0.3), (-1.4, -4.9, 0), rotate=20, scale=2.4),
        "Mushroom": obj("Mushroom", mushroom('#c02a20'), (2.9, -0.9, 0), rotate=40, scale=2.4),
        "Coin": obj("Coin", coin(), (3.4, 1.4, 0.01), rotate=0, scale=2.2, tilt=(10, 0)),
        "Feather": obj("Feather", feather("#4a6aa8"), (2.2, 6.4, 0.02), rotate=-30, scale=1.6),
        "Acorn": obj("Acorn", acorn(), (-4.2, 3.2, 0.0), rotate=0, scale=2.4, tilt=(70, 0)),
    }
    return finds, {"tilt": 22, "target": (0, 3.6, 0)}


LEVELS = {"garden": garden, "meadow": meadow}


def setup(view):
    sc = bpy.context.scene
    sc.render.engine = 'CYCLES'
    sc.cycles.device = 'CPU'
    sc.cycles.samples = SAMPLES
    sc.cycles.use_adaptive_sampling = True
    sc.cycles.use_denoising = False
    sc.cycles.seed = 11
    sc.cycles.max_bounces = 4
    sc.cycles.diffuse_bounces = 2
    sc.cycles.glossy_bounces = 2
    sc.cycles.transparent_max_bounces = 4
    sc.cycles.filter_width = 1.8
    sc.render.resolution_x, sc.render.resolution_y = WIDTH, HEIGHT
    sc.render.resolution_percentage = 100
    sc.render.use_border = False
    sc.render.film_transparent = False
    sc.view_settings.view_transform = 'Standard'
    sc.view_settings.look = 'None'
    cam = bpy.data.objects.new("camera", bpy.data.cameras.new("camera"))
    sc.collection.objects.link(cam)
    cam.data.type = 'ORTHO'
    cam.data.ortho_scale = SCALE
    cam.data.clip_end = 200
    tilt = math.radians(view["tilt"])
    target = Vector(view.get("target", (0, 0, 0)))
    # Looking along +Y, down by `tilt` from the horizontal.
    d = Vector((0, math.cos(tilt), -math.sin(tilt)))
    cam.location = target - d * 60
    cam.rotation_euler = (math.pi / 2 - tilt, 0, 0)
    sc.camera = cam
    sun = bpy.data.objects.new("sun", bpy.data.lights.new("sun", 'SUN'))
    sun.data.energy = 3.2
    sun.data.angle = math.radians(8)
    sun.rotation_euler = (math.radians(38), math.radians(-18), math.radians(-25))
    sc.collection.objects.link(sun)
    world = bpy.data.worlds.new("sky")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.55, 0.62, 0.72, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.9
    sc.world = world
    return sc, cam


def pixel_box(sc, cam, o):
    """The object's bounds projected into the picture: (x0, y0, x1, y1) in 0..1, y from the bottom."""
    from bpy_extras.object_utils import world_to_camera_view
    pts = [world_to_camera_view(sc, cam, o.matrix_world @ Vector(c)) for c in o.bound_box]
    return (min(p.x for p in pts), min(p.y for p in pts), max(p.x for p in pts), max(p.y for p in pts))


def render(sc, path):
    sc.render.filepath = path
    bpy.ops.render.render(write_still=True)


def level(name, rng):
    geo.reset()
    for w in list(bpy.data.worlds):
        bpy.data.worlds.remove(w)
    finds, view = LEVELS[name](rng)
    sc, cam = setup(view)
    os.makedirs(os.path.join(FLAT, name), exist_ok=True)
    # The picture: the findables left out (their shadows too, which would show where they lie).
    for o in finds.values():
        o.hide_render = True
    sc.render.image_settings.file_format = 'JPEG'
    sc.render.image_settings.quality = 90
    sc.render.image_settings.color_mode = 'RGB'
    render(sc, os.path.join(FLAT, name + ".jpg"))
    # The cut-outs: one findable in sight, everything else held out, on a clear film.
    others = [o for o in sc.objects if o.type == 'MESH' and o not in finds.values()]
    for o in others:
        o.is_holdout = True
    sc.render.film_transparent = True
    sc.render.image_settings.file_format = 'PNG'
    sc.render.image_settings.color_mode = 'RGBA'
    sc.render.image_settings.compression = 90
    sc.render.use_border = True
    sc.render.use_crop_to_border = False
    record = {"picture": f"art/flat/{name}.jpg", "size": [WIDTH, HEIGHT], "findables": {}}
    tmp = tempfile.mkdtemp()
    for fname, o in finds.items():
        for other in finds.values():
            other.hide_render = other is not o
        x0, y0, x1, y1 = pixel_box(sc, cam, o)
        pad = 12 / WIDTH
        sc.render.border_min_x, sc.render.border_max_x = max(0, x0 - pad), min(1, x1 + pad)
        sc.render.border_min_y, sc.render.border_max_y = max(0, y0 - pad * 2), min(1, y1 + pad * 2)
        full = os.path.join(tmp, fname + ".png")
        render(sc, full)
        img = bpy.data.images.load(full)
        px = np.array(img.pixels[:], dtype=np.float32).reshape(HEIGHT, WIDTH, 4)
        bpy.data.images.remove(img)
        alpha = px[:, :, 3]
        rows = np.where(alpha.max(axis=1) > 0.02)[0]
        cols = np.where(alpha.max(axis=0) > 0.02)[0]
        if len(rows) == 0:
            raise RuntimeError(f"flat.py: {name}: {fname} is hidden whole")
        r0, r1, c0, c1 = int(rows[0]), int(rows[-1]) + 1, int(cols[0]), int(cols[-1]) + 1
        crop = px[r0:r1, c0:c1, :]
        out = bpy.data.images.new(fname, c1 - c0, r1 - r0, alpha=True)
        out.pixels = crop.flatten().tolist()
        file = fname.lower().replace(" ", "_") + ".png"
        out.filepath_raw = os.path.join(FLAT, name, file)
        out.file_format = 'PNG'
        out.save()
        bpy.data.images.remove(out)
        # Blender's rows run from the bottom; the record's y from the top.
        record["findables"][fname] = {"picture": f"art/flat/{name}/{file}",
                                      "x": c0, "y": HEIGHT - r1, "w": c1 - c0, "h": r1 - r0}
        print(f"flat.py: {name}/{fname} {record['findables'][fname]}", flush=True)
    with open(os.path.join(ART, name + ".findables.json"), "w", encoding="utf-8") as f:
        json.dump(record, f, indent=1)
        f.write("\n")


SAMPLES = 32


def main(argv):
    global SAMPLES
    only = list(LEVELS)
    if "--samples" in argv:
        SAMPLES = int(argv[argv.index("--samples") + 1])
    if "--only" in argv:
        only = []
        for a in argv[argv.index("--only") + 1:]:
            if a.startswith("--"):
                break
            only.append(a)
        unknown = [n for n in only if n not in LEVELS]
        if unknown:
            print("flat.py: no flat level named " + ", ".join(unknown), file=sys.stderr)
            return 2
    for name in only:
        print(f"flat.py: {name}", flush=True)
        level(name, random.Random(sum(ord(c) * (i + 1) for i, c in enumerate(name))))
    return 0


if __name__ == "__main__":
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    code = main(argv)
    sys.stdout.flush()
    os._exit(code)
