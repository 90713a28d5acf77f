"""The workshop: a workbench, a pegboard, hand tools (hammers, a mallet, screwdrivers, spanners,
a saw, chisels, brushes), paint tins, a toolbox, an oil can, planks, a sawhorse, a coil of rope."""
import math

from artlib import geo, shade
from .furniture import _surface


def workbench(width=2.6, depth=0.9, height=1.0):
    def build(rng):
        top = shade.wood("top", '#b48a55', '#6a4a28', scale=0.8)
        frame = shade.wood("frame", '#8a6238', '#4a3018')
        parts = [geo.box("top", (width, depth, 0.1), (0, 0, height - 0.05), top, bevel=0.015)]
        for i, (sx, sy) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
            parts.append(geo.box(f"leg{i}", (0.1, 0.1, height - 0.1), (sx * (width / 2 - 0.12), sy * (depth / 2 - 0.1),
                                                                        (height - 0.1) / 2), frame, bevel=0.008))
        shelf_z = 0.25
        parts.append(geo.box("shelf", (width - 0.2, depth - 0.1, 0.04), (0, 0, shelf_z), frame, bevel=0.005))
        parts.append(geo.box("vice", (0.22, 0.18, 0.14), (-width / 2 + 0.3, depth / 2 - 0.02, height + 0.07),
                             shade.painted("vice", '#3a5a7a', '#202020', 0.1)))
        return parts, {"surfaces": [_surface(height, -width / 2 + 0.45, width / 2, -depth / 2 + 0.05, depth / 2 - 0.05),
                                    _surface(shelf_z + 0.02, -width / 2 + 0.2, width / 2 - 0.2, -depth / 2 + 0.1,
                                             depth / 2 - 0.1)]}
    return build


def pegboard(width=2.4, height=1.4):
    def build(rng):
        board = shade.material("board", build=lambda k: k.mix(
            k.mix('#a8875a', '#000000', 0.08), '#2a2016',
            k.math(k.math(k.voronoi(k.mapping(k.coord('Object'), scale=(1, 1, 1)), scale=14.0, out='Distance'),
                          0.12, 'LESS_THAN'), 0.85)))
        frame = shade.wood("frame", '#6a4a2a', '#3a2614')
        return [geo.box("board", (width, 0.03, height), (0, 0, height / 2), board),
                geo.box("rail_t", (width + 0.06, 0.05, 0.06), (0, 0.01, height), frame),
                geo.box("rail_b", (width + 0.06, 0.05, 0.06), (0, 0.01, 0.0), frame)]
    return build


def _handle(name, length, radius, color, base=(0, 0, 0)):
    return geo.lathe(name, [(0, 0), (radius * 0.8, 0), (radius, length * 0.1), (radius * 1.05, length * 0.7),
                            (radius * 0.85, length), (0, length)], shade.wood(name, color, shade.shade_mix(color, '#000000', 0.4)),
                     segments=12)


def hammer(handle='#b08050', head='#5a5e64'):
    def build(rng):
        h = geo.place(_handle("handle", 0.34, 0.017, handle), (0, 0, 0), 'X')
        m = shade.metal("head", head)
        return [h, geo.box("head", (0.04, 0.05, 0.13), (0.34, 0, 0.02), m, bevel=0.006),
                geo.box("claw", (0.03, 0.04, 0.07), (0.34, 0, -0.07), m, bevel=0.004, rotation=(0, 20, 0))]
    return build


def mallet(color='#c8a070'):
    def build(rng):
        h = geo.place(_handle("handle", 0.3, 0.016, '#8a6238'), (0, 0, 0), 'X')
        head = geo.cylinder("head", 0.055, 0.16, (0.33, 0, -0.08), shade.wood("mallet", color, '#7a5a3a'), segments=16,
                            bevel=0.01)
        return [h, head]
    return build


def screwdriver(color='#c03020'):
    def build(rng):
        grip = geo.lathe("grip", [(0, 0), (0.016, 0), (0.02, 0.02), (0.02, 0.09), (0.014, 0.11), (0, 0.11)],
                         shade.plain("grip", color, 0.1), segments=10)
        shaft = geo.cylinder("shaft", 0.004, 0.14, (0, 0, 0.11), shade.metal("shaft", '#a8acb0'), segments=8)
        tip = geo.box("tip", (0.009, 0.002, 0.02), (0, 0, 0.255), shade.metal("tip", '#a8acb0'))
        return [geo.place(p, (0, 0, 0), 'X') for p in (grip, shaft, tip)]
    return build


def spanner(length=0.24, color='#8c9096'):
    def build(rng):
        m = shade.metal("spanner", color)
        bar = geo.box("bar", (length, 0.012, 0.022), (0, 0, 0), m, bevel=0.004)
        ends = []
        for i, s in enumerate((-1, 1)):
            ring = geo.tube(f"end{i}", geo.arc((s * length / 2, 0, 0), 0.022, 0, 360, 14, plane='XZ'), 0.007, m,
                            segments=6, closed=True)
            ends.append(ring)
        return [bar] + ends
    return build


def saw():
    def build(rng):
        blade = shade.metal("blade", '#b8bcc0')
        grip = shade.wood("grip", '#9a5a2a', '#5a3014')
        outline = [(0.0, -0.06), (0.5, -0.05), (0.5, 0.0), (0.0, 0.06)]
        b = geo.polygon_prism("blade", outline, 0.003, material=blade)
        geo.transform(b, rotate=(90, 0, 0))
        handle = geo.box("handle", (0.12, 0.025, 0.13), (-0.05, 0, 0), grip, bevel=0.01)
        hole = geo.box("hole", (0.06, 0.03, 0.05), (-0.05, 0, 0.01), shade.plain("hole", '#2a2016'))
        return [b, handle, hole]
    return build


def chisel(color='#d0a040'):
    def build(rng):
        h = geo.place(_handle("handle", 0.12, 0.014, color), (0, 0, 0), 'X')
        blade = geo.box("blade", (0.12, 0.018, 0.005), (0.18, 0, 0), shade.metal("blade", '#9aa0a6'))
        return [h, blade]
    return build


def brush(color='#c03020', bristle='#d8c8a0'):
    def build(rng):
        h = geo.place(_handle("handle", 0.16, 0.012, color), (0, 0, 0), 'X')
        ferrule = geo.box("ferrule", (0.03, 0.02, 0.05), (0.175, 0, 0), shade.metal("ferrule", '#b0a070'))
        bristles = geo.box("bristles", (0.05, 0.016, 0.046), (0.215, 0, 0), shade.fabric("bristles", bristle, 400.0))
        return [h, ferrule, bristles]
    return build


def paint_tin(color='#2a5aa0', label='#e8e0c8', height=0.16, radius=0.08, drip=True):
    def build(rng):
        body = shade.material("tin", build=lambda k: k.mix(
            k.mix('#9aa0a6', '#ffffff', 0.1), label,
            k.math(k.math(k.math(k.xyz(k.coord('Generated'), 'Z'), 0.25, 'SUBTRACT'), 80.0, 'MULTIPLY', clamp=True),
                   k.math(k.math(0.8, k.xyz(k.coord('Generated'), 'Z'), 'SUBTRACT'), 80.0, 'MULTIPLY', clamp=True),
                   'MULTIPLY')))
        parts = [geo.cylinder("tin", radius, height, (0, 0, 0), body, segments=24),
                 geo.cylinder("lid", radius * 1.02, 0.012, (0, 0, height), shade.plain("paint", color, 0.05), segments=24)]
        parts.append(geo.box("band", (radius * 1.2, 0.004, height * 0.3), (0, -radius * 0.98, height * 0.5),
                             shade.plain("band", color, 0.05)))
        if drip:
            parts.append(geo.box("drip", (0.02, 0.006, height * 0.5), (radius * 0.3, -radius * 0.99, height * 0.75),
                                 shade.plain("drip", color, 0.05)))
        parts.append(geo.tube("bail", geo.arc((0, 0, height), radius * 0.95, 0, 180, 12, plane='XZ'), 0.003,
                              shade.metal("bail", '#6a6e74'), segments=5))
        return parts
    return build


def toolbox(color='#b02820'):
    def build(rng):
        p = shade.painted("box", color, '#3a3a3a', 0.1)
        m = shade.metal("catch", '#a8acb0')
        parts = [geo.box("body", (0.6, 0.28, 0.22), (0, 0, 0.11), p, bevel=0.01),
                 geo.box("lid", (0.62, 0.3, 0.06), (0, 0, 0.25), p, bevel=0.012),
                 geo.tube("handle", [(-0.14, 0, 0.28), (-0.12, 0, 0.34), (0.12, 0, 0.34), (0.14, 0, 0.28)], 0.012, m,
                          segments=8),
                 geo.box("catch_l", (0.04, 0.01, 0.05), (-0.18, 0.145, 0.22), m),
                 geo.box("catch_r", (0.04, 0.01, 0.05), (0.18, 0.145, 0.22), m)]
        return parts
    return build


def oil_can(color='#c8a030'):
    def build(rng):
        m = shade.painted("can", color, '#3a2a1a', 0.12)
        parts = [geo.lathe("can", [(0, 0), (0.07, 0), (0.075, 0.01), (0.075, 0.06), (0.03, 0.1), (0.012, 0.12),
                                   (0, 0.12)], m, segments=20),
                 geo.tube("spout", [(0, 0, 0.11), (0.06, 0, 0.2), (0.12, 0, 0.26)], 0.006, shade.metal("spout", '#8a8e94'),
                          segments=6, radii=[0.01, 0.007, 0.004]),
                 geo.tube("grip", geo.arc((-0.07, 0, 0.06), 0.04, 90, 270, 8), 0.008, m, segments=6)]
        return parts
    return build


def planks(count=4, length=1.6, color='#c8a070'):
    def build(rng):
        parts = []
        for i in range(count):
            w = shade.wood(f"plank{i}", shade.shade_mix(color, '#000000', rng.uniform(0, 0.15)), '#7a5a36', scale=1.0)
            parts.append(geo.box(f"plank{i}", (length * rng.uniform(0.85, 1.0), 0.2, 0.035),
                                 (rng.uniform(-0.04, 0.04), rng.uniform(-0.03, 0.03) + (i % 2) * 0.04, 0.0175 + i * 0.036),
                                 w, bevel=0.004, rotation=(0, 0, rng.uniform(-3, 3))))
        return parts
    return build


def sawhorse(width=1.1, height=0.75):
    def build(rng):
        w = shade.wood("wood", '#b08a5a', '#6a4a2a')
        parts = [geo.box("beam", (width, 0.1, 0.08), (0, 0, height - 0.04), w, bevel=0.006)]
        for i, (sx, sy) in enumerate([(-1, -1), (-1, 1), (1, -1), (1, 1)]):
            x = sx * (width / 2 - 0.1)
            parts.append(geo.tube(f"leg{i}", [(x, 0, height - 0.06), (x + sx * 0.05, sy * 0.28, 0.0)], 0.03, w,
                                  segments=6))
        return parts, {"surfaces": [_surface(height, -width / 2, width / 2, -0.05, 0.05)]}
    return build


def rope(color='#c8b080'):
    def build(rng):
        f = shade.fabric("rope", color, 90.0, pattern=(40.0, shade.shade_mix(color, '#000000', 0.3)))
        parts = []
        for i in range(4):
            r = 0.13 - i * 0.004
            parts.append(geo.tube(f"loop{i}", geo.arc((rng.uniform(-0.01, 0.01), 0, 0.02 + i * 0.028), r, 0, 360, 24,
                                                      plane='XY'), 0.015, f, segments=8, closed=True))
        return parts
    return build


def tool_rack_jar(color='#8a8e94'):
    """A tin of nails and screws."""
    def build(rng):
        m = shade.metal("tin", '#a8acb0')
        nails = shade.material("nails", build=lambda k: k.mix(
            '#4a4a4a', color, k.noise(k.coord('Object'), scale=120.0, detail=2.0)))
        return [geo.lathe("tin", [(0, 0), (0.07, 0), (0.07, 0.1), (0.064, 0.1), (0.064, 0.01), (0, 0.01)], m,
                          segments=20),
                geo.cylinder("nails", 0.064, 0.085, (0, 0, 0.01), nails, segments=20)]
    return build


PROPS = {}


def _add(name, build, family, texture=256):
    PROPS[name] = {"build": build, "family": family, "texture": texture, "tags": []}


_add("workbench", workbench(), "bench", 1024)
PROPS["workbench"]["colliders"] = "parts"
_add("pegboard", pegboard(), "board", 512)
_add("hammer", hammer(), "tool")
_add("hammer_red", hammer(handle='#a03020'), "tool")
_add("mallet", mallet(), "tool")
_add("screwdriver_red", screwdriver('#c03020'), "tool")
_add("screwdriver_yellow", screwdriver('#d8a820'), "tool")
_add("screwdriver_blue", screwdriver('#2a5aa0'), "tool")
_add("spanner_small", spanner(0.18), "tool")
_add("spanner_large", spanner(0.28), "tool")
_add("saw", saw(), "tool")
_add("chisel_yellow", chisel('#d0a040'), "tool")
_add("chisel_red", chisel('#b03a2a'), "tool")
_add("brush_red", brush('#b03a2a'), "tool")
_add("brush_wood", brush('#a8804a'), "tool")
_add("paint_blue", paint_tin('#2a5aa0'), "tin")
_add("paint_red", paint_tin('#b02a22'), "tin")
_add("paint_green", paint_tin('#3a7a3a'), "tin")
_add("paint_cream", paint_tin('#e0d4b0', drip=False), "tin")
_add("paint_small_yellow", paint_tin('#d8b020', height=0.1, radius=0.055), "tin")
_add("nail_tin", tool_rack_jar(), "tin")
_add("toolbox_red", toolbox('#b02820'), "box", 512)
_add("toolbox_green", toolbox('#2f5a3a'), "box", 512)
_add("oil_can", oil_can(), "can")
_add("planks", planks(), "wood", 512)
_add("sawhorse", sawhorse(), "bench", 256)
PROPS["sawhorse"]["colliders"] = "parts"
_add("rope", rope(), "rope")
