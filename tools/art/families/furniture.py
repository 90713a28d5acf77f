"""Furniture: shelves, tables, a desk, chairs, a sofa and armchair, cabinets, a rug, a window,
picture frames, a trunk, a basket. Each prop that holds things lists its surfaces in the
catalogue ("surfaces": [{"y": height, "min": [x, z], "max": [x, z]}] in the prop's own game
coordinates), so a scene puts things on its shelves."""
import math

from artlib import geo, shade


def _surface(y, x0, x1, z0, z1):
    """A surface at Blender height y over Blender x0..x1, y (depth) z0..z1, in game coordinates
    (x mirrored, Blender's y is the game's -z)."""
    return {"y": round(y, 4), "min": [round(-x1, 4), round(-z1, 4)], "max": [round(-x0, 4), round(-z0, 4)]}


def bookshelf(width=3.2, height=3.4, depth=0.6, shelves=5, light='#8a5a32', dark='#4e311a', back='#5a3a22'):
    def build(rng):
        w = shade.wood("wood", light, dark)
        bm = shade.wood("back", back, shade.mix_rgb(back, '#000000', 0.4), scale=1.5, rings=False, along='Y')
        t = 0.06
        parts = [
            geo.box("side_l", (t, depth, height), (-width / 2 + t / 2, 0, height / 2), w, bevel=0.01),
            geo.box("side_r", (t, depth, height), (width / 2 - t / 2, 0, height / 2), w, bevel=0.01),
            geo.box("top", (width + 0.08, depth + 0.06, t * 1.4), (0, 0.01, height + t * 0.7), w, bevel=0.015),
            geo.box("back", (width - t, 0.03, height), (0, -depth / 2 + 0.015, height / 2), bm),
            geo.box("plinth", (width, 0.04, 0.14), (0, depth / 2 - 0.03, 0.07), w, bevel=0.005),
        ]
        surfaces = []
        base = 0.14
        step = (height - base) / shelves
        for i in range(shelves):
            z = base + i * step
            parts.append(geo.box(f"shelf{i}", (width - 2 * t, depth - 0.04, 0.05), (0, 0.01, z + 0.025), w,
                                 bevel=0.006))
            surfaces.append(_surface(z + 0.05, -width / 2 + t, width / 2 - t, -depth / 2 + 0.04, depth / 2 - 0.02))
        return parts, {"surfaces": surfaces}
    return build


def wall_shelf(width=1.6, depth=0.35):
    def build(rng):
        w = shade.wood("wood", '#9a6a3a', '#5a3a1e')
        board = geo.box("board", (width, depth, 0.05), (0, 0, 0.025), w, bevel=0.008)
        brackets = [geo.box(f"br{i}", (0.04, depth * 0.8, 0.22), (s * width * 0.38, -0.02, -0.11),
                            shade.metal("iron", '#2a2a2a')) for i, s in enumerate((-1, 1))]
        return [board] + brackets, {"surfaces": [_surface(0.05 + 0.22, -width / 2, width / 2, -depth / 2, depth / 2)]}
    return build


def table(width, depth, height, top='#8a5a32', dark='#4e311a', legs='turned', thick=0.08):
    def build(rng):
        w = shade.wood("wood", top, dark)
        parts = [geo.box("top", (width, depth, thick), (0, 0, height - thick / 2), w, bevel=0.02)]
        apron = 0.14
        parts += [geo.box("apron_f", (width - 0.2, 0.03, apron), (0, depth / 2 - 0.1, height - thick - apron / 2), w),
                  geo.box("apron_b", (width - 0.2, 0.03, apron), (0, -depth / 2 + 0.1, height - thick - apron / 2), w),
                  geo.box("apron_l", (0.03, depth - 0.2, apron), (-width / 2 + 0.1, 0, height - thick - apron / 2), w),
                  geo.box("apron_r", (0.03, depth - 0.2, apron), (width / 2 - 0.1, 0, height - thick - apron / 2), w)]
        for i, (sx, sy) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
            x, y = sx * (width / 2 - 0.1), sy * (depth / 2 - 0.1)
            h = height - thick
            if legs == 'turned':
                prof = [(0, 0), (0.035, 0), (0.04, 0.05), (0.03, 0.12), (0.045, h * 0.3), (0.03, h * 0.55),
                        (0.04, h * 0.8), (0.045, h), (0, h)]
                parts.append(geo.place(geo.lathe(f"leg{i}", prof, w, segments=12), (x, y, 0)))
            else:
                parts.append(geo.box(f"leg{i}", (0.07, 0.07, h), (x, y, h / 2), w))
        return parts, {"surfaces": [_surface(height, -width / 2, width / 2, -depth / 2, depth / 2)]}
    return build


def desk(width=2.4, depth=1.0, height=1.0):
    def build(rng):
        w = shade.wood("wood", '#7a4a2a', '#3e2412')
        parts = [geo.box("top", (width, depth, 0.07), (0, 0, height - 0.035), w, bevel=0.015)]
        for s in (-1, 1):
            cx = s * (width / 2 - 0.3)
            parts.append(geo.box(f"ped{s}", (0.56, depth - 0.08, height - 0.07), (cx, 0, (height - 0.07) / 2), w,
                                 bevel=0.01))
            for j in range(3):
                z = 0.15 + j * (height - 0.25) / 3 + (height - 0.25) / 6
                parts.append(geo.box(f"dr{s}{j}", (0.5, 0.03, (height - 0.3) / 3 - 0.03), (cx, depth / 2 - 0.03, z), w,
                                     bevel=0.008))
                parts.append(geo.sphere(f"kn{s}{j}", 0.022, (cx, depth / 2 + 0.0, z), shade.metal("brass", '#b08a3a'),
                                        segments=10, rings=5))
        return parts, {"surfaces": [_surface(height, -width / 2, width / 2, -depth / 2, depth / 2)]}
    return build


def chair(color='#7a4a2a', seat='#6a2a2a', height=0.6):
    def build(rng):
        w = shade.wood("wood", color, shade.mix_rgb(color, '#000000', 0.45))
        s = shade.fabric("seat", seat)
        parts = [geo.box("seat", (0.5, 0.5, 0.08), (0, 0, height), s, bevel=0.03)]
        for i, (x, y) in enumerate([(-0.21, -0.21), (0.21, -0.21), (-0.21, 0.21), (0.21, 0.21)]):
            h = height - 0.04 if y > 0 else 1.35
            parts.append(geo.box(f"leg{i}", (0.05, 0.05, h), (x, y, h / 2), w))
        parts.append(geo.box("rail", (0.44, 0.04, 0.08), (0, -0.21, 1.25), w, bevel=0.01))
        for k in range(3):
            parts.append(geo.box(f"slat{k}", (0.05, 0.03, 0.5), (-0.12 + 0.12 * k, -0.21, 0.95), w))
        return parts, {"surfaces": [_surface(height + 0.04, -0.25, 0.25, -0.25, 0.25)]}
    return build


def sofa(width=3.0, color='#6a2f36', legs='#3a2414'):
    def build(rng):
        f = shade.fabric("cloth", color)
        w = shade.wood("legs", legs, '#1a0e06')
        d = 1.2
        parts = [geo.box("base", (width, d, 0.32), (0, 0, 0.3), f, bevel=0.06),
                 geo.box("back", (width, 0.3, 0.8), (0, -d / 2 + 0.15, 0.8), f, bevel=0.1),
                 geo.box("arm_l", (0.28, d, 0.5), (-width / 2 + 0.14, 0, 0.62), f, bevel=0.1),
                 geo.box("arm_r", (0.28, d, 0.5), (width / 2 - 0.14, 0, 0.62), f, bevel=0.1)]
        n = 3 if width > 2.2 else 2
        cw = (width - 0.56) / n
        for i in range(n):
            parts.append(geo.box(f"cush{i}", (cw - 0.03, d - 0.36, 0.18), (-width / 2 + 0.28 + cw * (i + 0.5), 0.12,
                                                                          0.55), f, bevel=0.06))
        for i, (x, y) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
            parts.append(geo.cylinder(f"leg{i}", 0.04, 0.15, (x * (width / 2 - 0.15), y * (d / 2 - 0.15), 0), w,
                                      segments=10))
        return parts, {"surfaces": [_surface(0.64, -width / 2 + 0.28, width / 2 - 0.28, -d / 2 + 0.3, d / 2)]}
    return build


def cushion(color, pattern=None, size=0.45):
    def build(rng):
        f = shade.fabric("cloth", color, pattern=pattern)
        c = geo.box("cushion", (size, size * 0.35, size), (0, 0, size / 2), f, bevel=size * 0.16, segments=3)
        geo.transform(c, rotate=(rng.uniform(-8, 8), 0, rng.uniform(-10, 10)))
        return [c]
    return build


def sideboard(width=2.2, depth=0.6, height=1.1, color='#6a4026'):
    def build(rng):
        w = shade.wood("wood", color, shade.mix_rgb(color, '#000000', 0.5))
        parts = [geo.box("body", (width, depth, height - 0.12), (0, 0, (height - 0.12) / 2 + 0.12), w, bevel=0.012),
                 geo.box("top", (width + 0.06, depth + 0.05, 0.05), (0, 0.01, height + 0.025), w, bevel=0.012)]
        n = 3
        for i in range(n):
            x = -width / 2 + width / n * (i + 0.5)
            parts.append(geo.box(f"door{i}", (width / n - 0.05, 0.03, height - 0.3), (x, depth / 2, (height - 0.3) / 2
                                                                                     + 0.16), w, bevel=0.01))
            parts.append(geo.sphere(f"knob{i}", 0.025, (x + width / n * 0.32, depth / 2 + 0.02, height * 0.6),
                                    shade.metal("brass", '#b08a3a'), segments=10, rings=5))
        for i, s in enumerate((-1, 1)):
            for j, t in enumerate((-1, 1)):
                parts.append(geo.box(f"foot{i}{j}", (0.06, 0.06, 0.12), (s * (width / 2 - 0.08), t * (depth / 2 - 0.08),
                                                                        0.06), w))
        return parts, {"surfaces": [_surface(height + 0.05, -width / 2, width / 2, -depth / 2, depth / 2)]}
    return build


def counter(width=2.0, depth=0.9, height=1.05, color='#e6dcc8', top='#8a5a32', drawers=True):
    """A kitchen base unit: painted doors and drawers under a wooden top."""
    def build(rng):
        p = shade.painted("paint", color, amount=0.03)
        w = shade.wood("top", top, shade.mix_rgb(top, '#000000', 0.45), scale=2.0)
        parts = [geo.box("body", (width, depth - 0.05, height - 0.15), (0, -0.025, (height - 0.15) / 2 + 0.1), p),
                 geo.box("kick", (width - 0.04, depth - 0.12, 0.1), (0, -0.06, 0.05), shade.plain("kick", '#3a3030')),
                 geo.box("top", (width + 0.04, depth + 0.03, 0.06), (0, 0, height - 0.03), w, bevel=0.01)]
        n = max(1, round(width / 0.6))
        cw = width / n
        for i in range(n):
            x = -width / 2 + cw * (i + 0.5)
            if drawers:
                parts.append(geo.box(f"drawer{i}", (cw - 0.04, 0.03, 0.18), (x, depth / 2 - 0.03, height - 0.2), p,
                                     bevel=0.008))
                parts.append(geo.box(f"dh{i}", (0.16, 0.03, 0.02), (x, depth / 2 - 0.0, height - 0.2),
                                     shade.metal("steel")))
            dh = height - (0.42 if drawers else 0.22)
            parts.append(geo.box(f"door{i}", (cw - 0.04, 0.03, dh), (x, depth / 2 - 0.03, 0.12 + dh / 2), p, bevel=0.008))
            parts.append(geo.box(f"h{i}", (0.02, 0.03, 0.14), (x + cw * 0.35, depth / 2, 0.12 + dh * 0.8),
                                 shade.metal("steel")))
        return parts, {"surfaces": [_surface(height, -width / 2, width / 2, -depth / 2, depth / 2)]}
    return build


def wall_cabinet(width=2.0, depth=0.45, height=0.9, color='#e6dcc8', open_shelves=False):
    def build(rng):
        p = shade.painted("paint", color, amount=0.03)
        t = 0.04
        parts = [geo.box("top", (width, depth, t), (0, 0, height - t / 2), p),
                 geo.box("bottom", (width, depth, t), (0, 0, t / 2), p),
                 geo.box("l", (t, depth, height), (-width / 2 + t / 2, 0, height / 2), p),
                 geo.box("r", (t, depth, height), (width / 2 - t / 2, 0, height / 2), p),
                 geo.box("back", (width, 0.02, height), (0, -depth / 2 + 0.01, height / 2), p)]
        surfaces = [_surface(t, -width / 2 + t, width / 2 - t, -depth / 2, depth / 2)]
        if open_shelves:
            parts.append(geo.box("mid", (width - 2 * t, depth - 0.02, t), (0, 0.01, height / 2), p))
            surfaces.append(_surface(height / 2 + t / 2, -width / 2 + t, width / 2 - t, -depth / 2, depth / 2))
        else:
            n = max(1, round(width / 0.6))
            cw = width / n
            for i in range(n):
                x = -width / 2 + cw * (i + 0.5)
                parts.append(geo.box(f"door{i}", (cw - 0.03, 0.03, height - 0.02), (x, depth / 2, height / 2), p,
                                     bevel=0.008))
                parts.append(geo.box(f"h{i}", (0.02, 0.03, 0.12), (x + cw * 0.36 * (1 if i % 2 else -1), depth / 2 + 0.02,
                                                                   0.18), shade.metal("steel")))
            surfaces = [_surface(height, -width / 2, width / 2, -depth / 2, depth / 2)]
        return parts, {"surfaces": surfaces}
    return build


def rug(width=4.5, depth=2.6, color='#7a2e2a', border='#d8b66a', field='#2f4a6b'):
    def build(rng):
        def pattern(k):
            g = k.coord('Generated')
            x, y = k.xyz(g, 'X'), k.xyz(g, 'Y')
            edge = k.math(k.math(k.math(k.math(x, 0.5, 'SUBTRACT'), 0.0, 'ABSOLUTE'), 0.42, 'GREATER_THAN'),
                          k.math(k.math(k.math(y, 0.5, 'SUBTRACT'), 0.0, 'ABSOLUTE'), 0.4, 'GREATER_THAN'), 'MAXIMUM')
            diamonds = k.wave(k.mapping(g, scale=(6, 4, 1)), scale=1.0, distortion=0.0, detail=0.0, kind='BANDS',
                              direction='DIAGONAL', profile='TRI')
            field_c = k.mix(color, field, k.math(k.math(diamonds, 0.6, 'SUBTRACT'), 8.0, 'MULTIPLY', clamp=True))
            c = k.mix(field_c, border, edge)
            return k.mix(k.mix(c, '#000000', 0.15), c, k.noise(k.coord('Object'), scale=80.0, detail=2.0))
        m = shade.material("rug", build=pattern, roughness=1.0)
        return [geo.box("rug", (width, depth, 0.025), (0, 0, 0.0125), m)]
    return build


def window(width=2.2, height=2.4, frame='#e8e2d4', curtain='#7a2e2a'):
    """A window on a wall: frame, panes showing a pale sky, a sill, and two curtains. It stands on
    the wall's face (its back at y = 0 in Blender, facing +Y)."""
    def build(rng):
        f = shade.painted("frame", frame, amount=0.02)
        sky = shade.material("sky", build=lambda k: k.ramp(k.xyz(k.coord('Generated'), 'Z'), [
            (0.0, '#c8d8e0'), (1.0, '#8fb0c8')]), roughness=0.1)
        t = 0.08
        parts = [geo.box("pane", (width - t, 0.02, height - t), (0, 0.01, height / 2), sky)]
        for name, size, at in [("top", (width, 0.1, t), (0, 0.05, height - t / 2)),
                               ("bot", (width, 0.1, t), (0, 0.05, t / 2)),
                               ("l", (t, 0.1, height), (-width / 2 + t / 2, 0.05, height / 2)),
                               ("r", (t, 0.1, height), (width / 2 - t / 2, 0.05, height / 2)),
                               ("mv", (0.04, 0.08, height), (0, 0.05, height / 2)),
                               ("mh", (width, 0.08, 0.04), (0, 0.05, height * 0.55))]:
            parts.append(geo.box(name, size, at, f))
        parts.append(geo.box("sill", (width + 0.3, 0.32, 0.06), (0, 0.16, -0.03), f, bevel=0.01))
        c = shade.fabric("curtain", curtain)
        for s in (-1, 1):
            pts = []
            for i in range(9):
                pts.append((s * (width / 2 + 0.05 + 0.05 * math.sin(i * 1.4)), 0.2 + 0.04 * math.cos(i * 1.4),
                            -0.1 + i * (height + 0.35) / 8))
            drape = geo.box(f"curtain{s}", (0.45, 0.08, height + 0.35), (s * (width / 2 + 0.12), 0.2, height / 2 + 0.08),
                            c, bevel=0.03)
            parts.append(drape)
        parts.append(geo.cylinder("rod", 0.025, width + 1.2, (-(width + 1.2) / 2, 0.2, height + 0.28),
                                  shade.metal("brass", '#9a7a3a'), axis='X', segments=10))
        return parts, {"surfaces": [_surface(0.0, -width / 2 - 0.15, width / 2 + 0.15, 0.0, 0.32)]}
    return build


def frame(width, height, picture, frame_color='#6a4a2a'):
    """A framed picture hanging on a wall (its back at y = 0, facing +Y); `picture` paints it."""
    def build(rng):
        f = shade.wood("frame", frame_color, shade.mix_rgb(frame_color, '#000000', 0.5))
        art = shade.material("art", build=picture, roughness=0.7)
        t = 0.07
        parts = [geo.box("canvas", (width - t, 0.02, height - t), (0, 0.015, height / 2), art)]
        for name, size, at in [("t", (width, 0.05, t), (0, 0.025, height - t / 2)), ("b", (width, 0.05, t), (0, 0.025, t / 2)),
                               ("l", (t, 0.05, height), (-width / 2 + t / 2, 0.025, height / 2)),
                               ("r", (t, 0.05, height), (width / 2 - t / 2, 0.025, height / 2))]:
            parts.append(geo.box(name, size, at, f, bevel=0.01))
        return parts
    return build


def landscape(k):
    g = k.coord('Generated')
    z = k.xyz(g, 'Z')
    hills = k.math(z, k.math(k.noise(g, scale=3.0, detail=2.0), 0.35, 'MULTIPLY'), 'ADD')
    sky = k.ramp(z, [(0.4, '#d8c89a'), (1.0, '#8aa8b8')])
    land = k.ramp(k.noise(g, scale=6.0, detail=4.0), [(0.3, '#3a4a2a'), (0.7, '#7a8a4a')])
    return k.mix(land, sky, k.math(k.math(hills, 0.62, 'SUBTRACT'), 20.0, 'MULTIPLY', clamp=True))


def portrait(k):
    g = k.coord('Generated')
    x, z = k.xyz(g, 'X'), k.xyz(g, 'Z')
    dx = k.math(x, 0.5, 'SUBTRACT')
    head = k.math(k.math(k.math(dx, dx, 'MULTIPLY'), k.math(k.math(z, 0.62, 'SUBTRACT'), k.math(z, 0.62, 'SUBTRACT'),
                                                              'MULTIPLY'), 'ADD'), 0.03, 'LESS_THAN')
    body = k.math(k.math(k.math(dx, 0.0, 'ABSOLUTE'), k.math(0.45, z, 'SUBTRACT'), 'SUBTRACT'), 0.0, 'LESS_THAN')
    bg = k.ramp(k.noise(g, scale=4.0), [(0.2, '#2a1f18'), (0.8, '#5a3f28')])
    c = k.mix(bg, '#1f2a3a', body)
    return k.mix(c, '#d8b090', head)


def trunk(width=1.3, depth=0.7, height=0.7, color='#6a3f22'):
    def build(rng):
        w = shade.wood("wood", color, shade.mix_rgb(color, '#000000', 0.5), rings=False)
        m = shade.metal("iron", '#3a3530')
        parts = [geo.box("body", (width, depth, height * 0.75), (0, 0, height * 0.375), w, bevel=0.02),
                 geo.box("lid", (width + 0.03, depth + 0.03, height * 0.25), (0, 0, height * 0.875), w, bevel=0.04)]
        for s in (-0.3, 0.3):
            parts.append(geo.box(f"strap{s}", (0.06, depth + 0.05, height + 0.01), (s * width, 0, height / 2), m))
        parts.append(geo.box("lock", (0.12, 0.04, 0.14), (0, depth / 2 + 0.02, height * 0.72), shade.metal("brass",
                                                                                                       '#b08a3a')))
        return parts, {"surfaces": [_surface(height, -width / 2, width / 2, -depth / 2, depth / 2)]}
    return build


def basket(radius=0.35, height=0.3, color='#b08a50'):
    """A woven basket, open at the top."""
    def build(rng):
        def weave(k):
            o = k.coord('Object')
            a = k.wave(o, scale=40.0, distortion=0.0, detail=0.0, direction='Z')
            b = k.wave(k.mapping(o, rotation=(0, 0, 45)), scale=40.0, distortion=0.0, detail=0.0, direction='X')
            return k.mix(k.mix(color, '#000000', 0.35), color, k.math(a, b, 'MULTIPLY'))
        m = shade.material("weave", build=weave, roughness=0.9)
        t = 0.02
        body = geo.lathe("basket", [(0, 0), (radius * 0.8, 0), (radius, height), (radius + 0.02, height + 0.02),
                                    (radius - t, height), (radius * 0.8 - t, t), (0, t)], m, segments=28)
        return [body], {"surfaces": [_surface(t, -radius * 0.7, radius * 0.7, -radius * 0.7, radius * 0.7)]}
    return build


def side_table(radius=0.4, height=0.75, color='#6a4026'):
    def build(rng):
        w = shade.wood("wood", color, shade.mix_rgb(color, '#000000', 0.5))
        top = geo.cylinder("top", radius, 0.05, (0, 0, height - 0.05), w, segments=32, bevel=0.01)
        stem = geo.lathe("stem", [(0, 0.04), (0.05, 0.05), (0.035, height * 0.4), (0.05, height * 0.7),
                                  (0.04, height - 0.05), (0, height - 0.05)], w, segments=14)
        feet = []
        for i in range(3):
            a = math.radians(90 + 120 * i)
            foot = geo.tube(f"f{i}", [(0, 0, 0.12), (math.cos(a) * radius * 0.6, math.sin(a) * radius * 0.6, 0.02)],
                            0.025, w, segments=8)
            feet.append(foot)
        return [top, stem] + feet, {"surfaces": [_surface(height, -radius * 0.7, radius * 0.7, -radius * 0.7,
                                                          radius * 0.7)]}
    return build


def stool(radius=0.25, height=0.65, color='#8a5a32'):
    def build(rng):
        w = shade.wood("wood", color, shade.mix_rgb(color, '#000000', 0.5))
        parts = [geo.cylinder("seat", radius, 0.06, (0, 0, height - 0.06), w, segments=24, bevel=0.015)]
        for i in range(3):
            a = math.radians(90 + 120 * i)
            parts.append(geo.tube(f"leg{i}", [(math.cos(a) * radius * 0.6, math.sin(a) * radius * 0.6, height - 0.06),
                                              (math.cos(a) * radius * 0.95, math.sin(a) * radius * 0.95, 0.0)],
                                  0.025, w, segments=8))
        return parts, {"surfaces": [_surface(height, -radius * 0.7, radius * 0.7, -radius * 0.7, radius * 0.7)]}
    return build


def fireplace(width=2.4, height=1.8, depth=0.6, color='#d8cfc0'):
    def build(rng):
        s = shade.stone("stone", color, scale=4.0)
        soot = shade.plain("soot", '#1c1814', variation=0.2)
        parts = [geo.box("l", (0.45, depth, height - 0.15), (-width / 2 + 0.225, 0, (height - 0.15) / 2), s, bevel=0.02),
                 geo.box("r", (0.45, depth, height - 0.15), (width / 2 - 0.225, 0, (height - 0.15) / 2), s, bevel=0.02),
                 geo.box("lintel", (width, depth, 0.4), (0, 0, height - 0.35), s, bevel=0.02),
                 geo.box("mantel", (width + 0.3, depth + 0.2, 0.1), (0, 0.1, height - 0.1), shade.wood("m", '#6a4026',
                                                                                                      '#3a2010'),
                         bevel=0.02),
                 geo.box("hearth", (width - 0.9, 0.05, height - 0.55), (0, -depth / 2 + 0.06, (height - 0.55) / 2), soot),
                 geo.box("floor", (width + 0.2, depth + 0.4, 0.06), (0, 0.15, 0.03), s)]
        logs = shade.wood("logs", '#5a3a20', '#2a1a0c', rings=True)
        for i in range(3):
            parts.append(geo.cylinder(f"log{i}", 0.07, width - 1.1, (-(width - 1.1) / 2, -0.05 + i * 0.09,
                                                                      0.13 + (i % 2) * 0.1), logs, axis='X', segments=12))
        return parts, {"surfaces": [_surface(height, -width / 2 - 0.15, width / 2 + 0.15, -depth / 2, depth / 2 + 0.2)]}
    return build


def clock(radius=0.3):
    """A wall clock (its back at y = 0, facing +Y)."""
    def build(rng):
        def face(k):
            g = k.coord('Generated')
            x, z = k.math(k.xyz(g, 'X'), 0.5, 'SUBTRACT'), k.math(k.xyz(g, 'Z'), 0.5, 'SUBTRACT')
            r = k.math(k.math(k.math(x, x, 'MULTIPLY'), k.math(z, z, 'MULTIPLY'), 'ADD'), 0.0, 'SQRT')
            ring = k.math(k.math(k.math(r, 0.4, 'SUBTRACT'), 0.0, 'ABSOLUTE'), 0.02, 'LESS_THAN')
            return k.mix('#efe6cf', '#2a2a2a', ring)
        body = geo.cylinder("rim", radius, 0.08, (0, 0, 0), shade.wood("wood", '#6a4026', '#3a2010'), axis='Y',
                            segments=32, bevel=0.02)
        dial = geo.cylinder("dial", radius * 0.85, 0.01, (0, 0.08, 0), shade.material("face", build=face), axis='Y',
                            segments=32)
        hands = [geo.box("h1", (0.02, 0.01, radius * 0.5), (0, 0.095, radius * 0.22), shade.plain("b", '#1a1a1a')),
                 geo.box("h2", (radius * 0.65, 0.01, 0.02), (radius * 0.3, 0.095, 0), shade.plain("b", '#1a1a1a'))]
        geo.transform(body, translate=(0, 0, radius))
        for o in [dial] + hands:
            geo.transform(o, translate=(0, 0, radius))
        return [body, dial] + hands
    return build


PROPS = {}


def _add(name, build, family, texture=512):
    PROPS[name] = {"build": build, "family": family, "texture": texture, "tags": []}


_add("bookshelf", bookshelf(), "shelf", 1024)
_add("bookshelf_narrow", bookshelf(width=1.6, height=3.0, shelves=4, light='#9a6a3a'), "shelf", 512)
_add("wall_shelf", wall_shelf(), "shelf", 256)
_add("coffee_table", table(2.6, 1.3, 0.75, top='#7a4a2a'), "table")
_add("kitchen_table", table(2.4, 1.4, 0.95, top='#b0804a', dark='#6a4626', legs='square'), "table")
_add("desk", desk(), "desk")
_add("chair_wood", chair(), "chair")
_add("chair_kitchen", chair('#a0703a', '#d8cfb0'), "chair")
_add("sofa", sofa(), "sofa", 1024)
_add("armchair", sofa(1.5, '#3d5a3a'), "sofa")
_add("cushion_red", cushion('#7a2e2a', pattern=(10.0, '#d8b66a')), "cushion", 256)
_add("cushion_gold", cushion('#b08a3a'), "cushion", 256)
_add("cushion_green", cushion('#3d5a3a', pattern=(8.0, '#d8cfb0')), "cushion", 256)
_add("sideboard", sideboard(), "cabinet")
_add("counter", counter(), "counter")
_add("counter_long", counter(width=3.0), "counter")
_add("counter_sink", counter(width=1.2, drawers=False), "counter")
_add("wall_cabinet", wall_cabinet(), "cabinet")
_add("wall_shelves", wall_cabinet(width=1.8, open_shelves=True), "shelf")
_add("rug", rug(), "rug")
_add("rug_small", rug(2.0, 1.2, '#3d5a3a', '#d8b66a', '#7a2e2a'), "rug", 256)
_add("window", window(), "window")
_add("picture_landscape", frame(1.2, 0.9, landscape), "picture", 256)
_add("picture_portrait", frame(0.7, 0.9, portrait, '#8a6a2a'), "picture", 256)
_add("trunk", trunk(), "trunk")
_add("basket", basket(), "basket", 256)
PROPS["basket"]["collider"] = "mesh"
_add("side_table", side_table(), "table", 256)
_add("stool", stool(), "stool", 256)
_add("fireplace", fireplace(), "fireplace")
_add("wall_clock", clock(), "clock", 256)
