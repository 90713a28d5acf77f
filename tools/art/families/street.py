"""The street: park benches, lamp posts, litter bins, market stalls with striped awnings, open
crates, barrels, planters, bollards, a post box, café tables and chairs."""
import math

from artlib import geo, shade
from .furniture import _surface


def bench(width=2.0, color='#6a8a4a'):
    def build(rng):
        slat = shade.wood("slat", '#a87a4a', '#5a3a1e')
        iron = shade.painted("iron", color, '#202020', 0.08)
        parts = []
        for i in range(4):
            parts.append(geo.box(f"seat{i}", (width, 0.1, 0.035), (0, 0.2 - i * 0.12, 0.5), slat, bevel=0.006))
        for i in range(3):
            parts.append(geo.box(f"back{i}", (width, 0.035, 0.09), (0, -0.26, 0.66 + i * 0.13), slat, bevel=0.006,
                                 rotation=(-10, 0, 0)))
        for i, s in enumerate((-1, 1)):
            x = s * (width / 2 - 0.15)
            parts += [geo.box(f"leg_f{i}", (0.05, 0.05, 0.5), (x, 0.2, 0.25), iron),
                      geo.box(f"leg_b{i}", (0.05, 0.05, 1.0), (x, -0.27, 0.5), iron, rotation=(-8, 0, 0)),
                      geo.box(f"arm{i}", (0.06, 0.55, 0.04), (x, -0.02, 0.72), iron, bevel=0.01)]
        return parts, {"surfaces": [_surface(0.52, -width / 2 + 0.05, width / 2 - 0.05, -0.25, 0.25)]}
    return build


def lamp_post(height=4.2, color='#2a3a3a'):
    def build(rng):
        m = shade.painted("iron", color, '#101010', 0.06)
        g = shade.glass("lamp", '#f0e0a0')
        return [geo.lathe("foot", [(0, 0), (0.22, 0), (0.2, 0.1), (0.1, 0.2), (0.08, 0.6), (0, 0.6)], m, segments=16),
                geo.cylinder("pole", 0.06, height - 0.6, (0, 0, 0.6), m, segments=12),
                geo.lathe("lamp", [(0.06, height), (0.2, height + 0.1), (0.2, height + 0.4), (0.05, height + 0.4)], g,
                          segments=6),
                geo.lathe("cap", [(0.26, height + 0.4), (0.04, height + 0.6), (0, height + 0.62)], m, segments=6)]
    return build


def litter_bin(color='#2f4a3a'):
    def build(rng):
        m = shade.painted("bin", color, '#151515', 0.1)
        return [geo.lathe("bin", [(0, 0), (0.25, 0), (0.28, 0.8), (0.24, 0.8), (0.21, 0.05), (0, 0.05)], m, segments=20),
                geo.tube("rim", geo.arc((0, 0, 0.8), 0.28, 0, 360, 20, plane='XY'), 0.02, m, segments=6, closed=True)]
    return build


def market_stall(width=2.6, depth=1.1, awning=('#b02a22', '#f0e8d8')):
    def build(rng):
        w = shade.wood("wood", '#9a6a3a', '#5a3a1e')
        cloth = shade.striped("awning", awning[0], awning[1], scale=4.0, axis='X')
        top = 0.95
        parts = [geo.box("counter", (width, depth, 0.06), (0, 0, top - 0.03), w, bevel=0.01),
                 geo.box("front", (width, 0.04, top - 0.1), (0, depth / 2 - 0.02, (top - 0.1) / 2 + 0.05), w),
                 geo.box("shelf", (width - 0.1, depth - 0.1, 0.04), (0, 0, 0.3), w)]
        # The awning stands over the seller's side only, so the goods on the counter show from
        # the front and from above.
        for i, sx in enumerate((-1, 1)):
            parts.append(geo.box(f"post{i}", (0.07, 0.07, 2.5), (sx * (width / 2 - 0.04), -depth / 2 + 0.04, 1.25), w))
        roof = geo.box("awning", (width + 0.3, 0.8, 0.03), (0, -depth / 2 - 0.05, 2.45), cloth, rotation=(14, 0, 0))
        valance = geo.box("valance", (width + 0.3, 0.02, 0.22), (0, -depth / 2 + 0.33, 2.45), cloth)
        parts += [roof, valance]
        return parts, {"surfaces": [_surface(top, -width / 2 + 0.05, width / 2 - 0.05, -depth / 2 + 0.05, depth / 2 - 0.05)]}
    return build


def crate(width=0.6, depth=0.42, height=0.26, color='#c8a070'):
    """An open crate of slats: what stands in it is seen between them."""
    def build(rng):
        w = shade.wood("slat", color, shade.shade_mix(color, '#000000', 0.4), rings=False)
        parts = [geo.box("bottom", (width, depth, 0.02), (0, 0, 0.01), w)]
        for i in range(2):
            z = 0.05 + i * (height - 0.08)
            for s in (-1, 1):
                parts.append(geo.box(f"f{i}{s}", (width, 0.02, 0.06), (0, s * (depth / 2 - 0.01), z + 0.03), w))
                parts.append(geo.box(f"e{i}{s}", (0.02, depth, 0.06), (s * (width / 2 - 0.01), 0, z + 0.03), w))
        for sx in (-1, 1):
            for sy in (-1, 1):
                parts.append(geo.box(f"c{sx}{sy}", (0.04, 0.04, height), (sx * (width / 2 - 0.02), sy * (depth / 2 - 0.02),
                                                                          height / 2), w))
        return parts, {"surfaces": [_surface(0.02, -width / 2 + 0.03, width / 2 - 0.03, -depth / 2 + 0.03, depth / 2 - 0.03)]}
    return build


def barrel(color='#8a5a32'):
    def build(rng):
        w = shade.wood("staves", color, shade.shade_mix(color, '#000000', 0.45), rings=False, along='Y')
        m = shade.metal("hoop", '#3a3a3a', brushed=False)
        parts = [geo.lathe("barrel", [(0, 0), (0.3, 0), (0.36, 0.2), (0.38, 0.45), (0.36, 0.7), (0.3, 0.9), (0, 0.9)], w,
                           segments=24)]
        for i, (z, r) in enumerate([(0.08, 0.325), (0.3, 0.375), (0.6, 0.375), (0.82, 0.325)]):
            parts.append(geo.tube(f"hoop{i}", geo.arc((0, 0, z), r, 0, 360, 24, plane='XY'), 0.012, m, segments=5,
                                  closed=True))
        return parts, {"surfaces": [_surface(0.9, -0.25, 0.25, -0.25, 0.25)]}
    return build


def planter(width=1.4, depth=0.5, plant='#3f6a2e', flowers='#c8405a'):
    def build(rng):
        wood = shade.painted("box", '#5a4a3a', '#2a2016', 0.1)
        parts = [geo.box("box", (width, depth, 0.5), (0, 0, 0.25), wood, bevel=0.02),
                 geo.box("soil", (width - 0.08, depth - 0.08, 0.03), (0, 0, 0.49), shade.soil("soil"))]
        lf = shade.leaf("leaves", plant)
        fl = shade.plain("flowers", flowers, 0.15)
        for i in range(9):
            x = -width / 2 + 0.15 + (width - 0.3) * i / 8 + rng.uniform(-0.04, 0.04)
            parts.append(geo.sphere(f"bush{i}", rng.uniform(0.13, 0.18), (x, rng.uniform(-0.08, 0.08), 0.6 + rng.uniform(0, 0.06)),
                                    lf, segments=10, rings=6, scale=(1, 0.8, 0.75)))
            if i % 2 == 0:
                parts.append(geo.sphere(f"fl{i}", 0.05, (x + 0.05, 0.1, 0.74), fl, segments=8, rings=4))
        return parts
    return build


def bollard(color='#2a2a2a'):
    def build(rng):
        m = shade.painted("iron", color, '#808080', 0.05)
        return [geo.lathe("bollard", [(0, 0), (0.12, 0), (0.1, 0.1), (0.09, 0.75), (0.11, 0.8), (0.08, 0.9), (0, 0.92)], m,
                          segments=16)]
    return build


def post_box():
    def build(rng):
        m = shade.painted("paint", '#b01a16', '#202020', 0.05)
        return [geo.lathe("box", [(0, 0), (0.3, 0), (0.28, 0.1), (0.26, 1.3), (0.3, 1.36), (0.2, 1.5), (0, 1.55)], m,
                          segments=24),
                geo.box("slot", (0.24, 0.04, 0.03), (0, 0.26, 1.15), shade.plain("slot", '#101010'))]
    return build


def cafe_table(color='#2a3a3a'):
    def build(rng):
        m = shade.painted("iron", color, '#101010', 0.05)
        t = shade.stone("top", '#d8d0c0', scale=6.0)
        return [geo.cylinder("top", 0.38, 0.04, (0, 0, 0.74), t, segments=28, bevel=0.01),
                geo.cylinder("stem", 0.03, 0.72, (0, 0, 0.02), m, segments=10),
                geo.cylinder("foot", 0.24, 0.03, (0, 0, 0), m, segments=20)], \
            {"surfaces": [_surface(0.78, -0.28, 0.28, -0.28, 0.28)]}
    return build


def cafe_chair(color='#2a3a3a'):
    def build(rng):
        m = shade.painted("iron", color, '#101010', 0.05)
        parts = [geo.cylinder("seat", 0.22, 0.03, (0, 0, 0.46), m, segments=20),
                 geo.tube("back", geo.arc((0, 0, 0.72), 0.2, 200, 340, 10, plane='XY'), 0.015, m, segments=6)]
        for i in range(4):
            a = math.radians(45 + 90 * i)
            parts.append(geo.tube(f"leg{i}", [(math.cos(a) * 0.14, math.sin(a) * 0.14, 0.46),
                                              (math.cos(a) * 0.2, math.sin(a) * 0.2, 0.0)], 0.013, m, segments=6))
        for i, a in enumerate((220, 320)):
            r = math.radians(a)
            parts.append(geo.tube(f"up{i}", [(math.cos(r) * 0.2, math.sin(r) * 0.2, 0.46),
                                             (math.cos(r) * 0.2, math.sin(r) * 0.2, 0.72)], 0.013, m, segments=6))
        return parts, {"surfaces": [_surface(0.49, -0.15, 0.15, -0.15, 0.15)]}
    return build


def flower_pot_big(color='#b4643c', plant='#3f6a2e'):
    def build(rng):
        c = shade.ceramic("pot", color)
        lf = shade.leaf("leaves", plant)
        parts = [geo.lathe("pot", [(0, 0), (0.22, 0), (0.3, 0.5), (0.32, 0.52), (0.32, 0.56), (0.28, 0.56), (0.27, 0.5),
                                   (0, 0.5)], c, segments=20)]
        for i in range(7):
            a = 2 * math.pi * i / 7
            parts.append(geo.sphere(f"leaf{i}", 0.18, (math.cos(a) * 0.14, math.sin(a) * 0.14, 0.72 + rng.uniform(0, 0.1)),
                                    lf, segments=10, rings=6, scale=(1, 1, 0.8)))
        parts.append(geo.sphere("crown", 0.2, (0, 0, 0.9), lf, segments=10, rings=6))
        return parts
    return build


PROPS = {}


def _add(name, build, family, texture=512):
    PROPS[name] = {"build": build, "family": family, "texture": texture, "tags": []}


_add("park_bench", bench(), "bench")
PROPS["park_bench"]["colliders"] = "parts"
_add("lamp_post", lamp_post(), "lamp", 256)
PROPS["lamp_post"]["colliders"] = "parts"
_add("litter_bin", litter_bin(), "bin", 256)
_add("stall_red", market_stall(), "stall", 1024)
PROPS["stall_red"]["colliders"] = "parts"
_add("stall_green", market_stall(awning=('#2f6a3a', '#f0e8d8')), "stall", 1024)
PROPS["stall_green"]["colliders"] = "parts"
_add("stall_blue", market_stall(awning=('#2a4a8a', '#e8d890')), "stall", 1024)
PROPS["stall_blue"]["colliders"] = "parts"
_add("crate_open", crate(), "crate", 256)
PROPS["crate_open"]["colliders"] = "parts"
_add("crate_open_dark", crate(color='#8a6238'), "crate", 256)
PROPS["crate_open_dark"]["colliders"] = "parts"
_add("barrel", barrel(), "barrel")
_add("planter", planter(), "planter")
_add("planter_yellow", planter(flowers='#e0b020'), "planter")
_add("bollard", bollard(), "bollard", 256)
_add("post_box", post_box(), "box", 256)
_add("cafe_table", cafe_table(), "table", 256)
_add("cafe_chair", cafe_chair(), "chair", 256)
_add("pot_big", flower_pot_big(), "plant", 256)
