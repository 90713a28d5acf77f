"""Small things: candles and candlesticks, lamps, fruit and vegetables, balls and toys, plants,
a globe, yarn."""
import math

from artlib import geo, shade


def candle(color='#f4ead2', height=0.22, radius=0.035, lit=False, holder=None):
    """A candle with a dark wick, standing alone or in a holder (`holder`: a brass or pewter colour)."""
    def build(rng):
        w = shade.wax("wax", color)
        base = 0.0
        parts = []
        if holder:
            m = shade.metal("holder", holder, brushed=False)
            parts.append(geo.lathe("holder", [(0, 0), (0.07, 0), (0.075, 0.01), (0.03, 0.03), (0.02, 0.08),
                                              (0.03, 0.1), (0.045, 0.11), (0.045, 0.13), (0, 0.13)], m, segments=20))
            base = 0.12
        top = base + height
        drip = [(0, base), (radius, base), (radius, top - 0.01), (radius * 0.85, top), (radius * 0.3, top - 0.006),
                (0, top - 0.004)]
        parts.append(geo.lathe("candle", drip, w, segments=16))
        parts.append(geo.cylinder("wick", 0.004, 0.025, (0, 0, top - 0.006), shade.plain("wick", '#1a1410'),
                                  segments=6))
        return parts
    return build


def candle_pair(colors, holder='#b08a3a'):
    def build(rng):
        parts = []
        for i, c in enumerate(colors):
            for p in candle(c, height=0.2 + 0.04 * i, holder=holder)(rng):
                geo.transform(p, translate=(-0.09 + 0.18 * i, 0, 0))
                parts.append(p)
        return parts
    return build


def table_lamp(shade_color='#e8d8b0', base_color='#8a5a3a'):
    def build(rng):
        b = shade.ceramic("base", base_color)
        s = shade.fabric("shade", shade_color, weave=160.0)
        base = geo.lathe("base", [(0, 0), (0.12, 0), (0.13, 0.03), (0.1, 0.08), (0.14, 0.22), (0.08, 0.34),
                                  (0.03, 0.38), (0.02, 0.45), (0, 0.45)], b, segments=24)
        lampshade = geo.lathe("shade", [(0.26, 0.4), (0.16, 0.7), (0.155, 0.7), (0.255, 0.4)], s, segments=28)
        return [base, lampshade]
    return build


def floor_lamp(shade_color='#e8d8b0'):
    def build(rng):
        m = shade.metal("brass", '#9a7a3a')
        s = shade.fabric("shade", shade_color, weave=160.0)
        foot = geo.cylinder("foot", 0.22, 0.04, (0, 0, 0), m, segments=24, bevel=0.01)
        pole = geo.cylinder("pole", 0.02, 2.6, (0, 0, 0.04), m, segments=10)
        lampshade = geo.lathe("shade", [(0.36, 2.35), (0.22, 2.8), (0.215, 2.8), (0.355, 2.35)], s, segments=28)
        return [foot, pole, lampshade]
    return build


def lantern(color='#2a2a2a'):
    def build(rng):
        m = shade.metal("iron", color)
        g = shade.glass("glass", '#e8c878')
        parts = [geo.box("base", (0.2, 0.2, 0.03), (0, 0, 0.015), m),
                 geo.box("glass", (0.16, 0.16, 0.22), (0, 0, 0.14), g),
                 geo.lathe("roof", [(0.13, 0.25), (0.02, 0.35), (0, 0.35)], m, segments=4, phase=45),
                 geo.tube("ring", geo.arc((0, 0, 0.39), 0.04, 0, 360, 12), 0.008, m, segments=6)]
        for i, (x, y) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
            parts.append(geo.box(f"post{i}", (0.02, 0.02, 0.24), (x * 0.085, y * 0.085, 0.14), m))
        return parts
    return build


def fruit(kind, rng_scale=1.0):
    """Fruit and vegetables, each about the size the game's scale makes of it."""
    def build(rng):
        if kind == 'apple_red' or kind == 'apple_green' or kind == 'apple_yellow':
            a, b = {'apple_red': ('#b3261e', '#6f1410'), 'apple_green': ('#8fb34a', '#5a8a2a'),
                    'apple_yellow': ('#e0c040', '#b08a20')}[kind]
            skin = shade.skin("skin", a, b)
            prof = [(0, 0.012), (0.03, 0.0), (0.065, 0.02), (0.085, 0.06), (0.08, 0.11), (0.05, 0.14), (0.015, 0.13),
                    (0, 0.12)]
            body = geo.lathe("apple", prof, skin, segments=20)
            stem = geo.tube("stem", [(0, 0, 0.115), (0.005, 0, 0.15), (0.012, 0, 0.165)], 0.005,
                            shade.plain("stem", '#4a3320'), segments=6)
            return [body, stem]
        if kind == 'orange':
            return [geo.sphere("orange", 0.085, (0, 0, 0.082), shade.skin("skin", '#e8841e', '#d06a10', '#f0a040'),
                               segments=20, rings=10, scale=(1, 1, 0.96))]
        if kind == 'lemon':
            return [geo.sphere("lemon", 0.06, (0, 0, 0.055), shade.skin("skin", '#e8d040', '#d0b020'), segments=18,
                               rings=10, scale=(1.35, 1, 0.95))]
        if kind == 'tomato':
            body = geo.sphere("tomato", 0.075, (0, 0, 0.06), shade.skin("skin", '#c8281e', '#a01810', '#e86050'),
                              segments=20, rings=10, scale=(1, 1, 0.8))
            calyx = geo.cylinder("calyx", 0.025, 0.012, (0, 0, 0.115), shade.leaf("leaf", '#3f6a2e'), segments=5)
            return [body, calyx]
        if kind == 'pear':
            prof = [(0, 0), (0.05, 0.005), (0.075, 0.05), (0.065, 0.1), (0.04, 0.15), (0.03, 0.19), (0.012, 0.21),
                    (0, 0.21)]
            return [geo.lathe("pear", prof, shade.skin("skin", '#b8b040', '#8a8a2a'), segments=20)]
        if kind == 'onion':
            prof = [(0, 0), (0.04, 0.005), (0.075, 0.05), (0.07, 0.1), (0.03, 0.14), (0.008, 0.17), (0, 0.17)]
            return [geo.lathe("onion", prof, shade.skin("skin", '#b0703a', '#8a4a20', '#d8a870', stripes=True),
                              segments=20)]
        if kind == 'potato':
            return [geo.sphere("potato", 0.07, (0, 0, 0.045), shade.skin("skin", '#b08a5a', '#8a6a3a', '#6a4a2a'),
                               segments=16, rings=8, scale=(1.4, 1.0, 0.7))]
        if kind == 'pepper':
            prof = [(0, 0.01), (0.05, 0.0), (0.075, 0.06), (0.07, 0.13), (0.04, 0.16), (0.01, 0.16), (0, 0.15)]
            body = geo.lathe("pepper", prof, shade.skin("skin", '#c0201a', '#901010', '#e05040', stripes=True),
                             segments=16)
            stem = geo.cylinder("stem", 0.012, 0.04, (0, 0, 0.15), shade.leaf("leaf", '#3f6a2e'), segments=6)
            return [body, stem]
        if kind == 'bread':
            crust = shade.material("crust", build=lambda k: k.mix('#b0703a', '#d8a060',
                                                                   k.noise(k.coord('Object'), scale=20.0, detail=4.0)))
            return [geo.sphere("loaf", 0.18, (0, 0, 0.07), crust, segments=20, rings=10, scale=(1.5, 0.75, 0.55))]
        raise ValueError(kind)
    return build


def ball(a, b=None, radius=0.11, pattern='stripes'):
    """A toy ball: one colour, two in stripes, or two in segments."""
    def build(rng):
        if b is None:
            m = shade.plain("rubber", a, variation=0.05)
        elif pattern == 'stripes':
            m = shade.striped("rubber", a, b, scale=3.0, axis='Z')
        else:
            m = shade.material("rubber", build=lambda k: k.mix(a, b, k.math(k.math(
                k.wave(k.coord('Object'), scale=2.0, distortion=0.0, detail=0.0, kind='RINGS', direction='Z'), 0.5,
                'SUBTRACT'), 40.0, 'MULTIPLY', clamp=True)), roughness=0.4)
        return [geo.sphere("ball", radius, (0, 0, radius), m, segments=24, rings=12)]
    return build


def yarn(color, radius=0.09):
    def build(rng):
        def wound(k):
            o = k.coord('Object')
            w1 = k.wave(k.mapping(o, rotation=(30, 0, 0)), scale=60.0, distortion=2.0, detail=1.0)
            w2 = k.wave(k.mapping(o, rotation=(0, 60, 20)), scale=60.0, distortion=2.0, detail=1.0)
            return k.mix(k.mix(color, '#000000', 0.3), color, k.math(w1, w2, 'MAXIMUM'))
        m = shade.material("yarn", build=wound, roughness=1.0)
        b = geo.sphere("yarn", radius, (0, 0, radius), m, segments=20, rings=10)
        tail = geo.tube("tail", [(radius * 0.9, 0, radius * 0.5), (radius * 1.4, 0.02, 0.02), (radius * 2.2, 0.05, 0.01)],
                        0.006, m, segments=6)
        return [b, tail]
    return build


def globe():
    def build(rng):
        def earth(k):
            o = k.coord('Object')
            land = k.math(k.math(k.noise(o, scale=3.0, detail=5.0), 0.55, 'SUBTRACT'), 30.0, 'MULTIPLY', clamp=True)
            return k.mix('#3a6a8a', '#c8b070', land)
        m = shade.metal("brass", '#9a7a3a', brushed=False)
        w = shade.wood("wood", '#5a3a20', '#2a1a0c')
        foot = geo.lathe("foot", [(0, 0), (0.14, 0), (0.14, 0.03), (0.04, 0.05), (0.025, 0.16), (0, 0.16)], w,
                         segments=20)
        ball_ = geo.sphere("globe", 0.16, (0, 0, 0.33), shade.material("earth", build=earth, roughness=0.3),
                           segments=24, rings=12)
        ring = geo.tube("meridian", geo.arc((0, 0, 0.33), 0.175, -100, 100, 20, plane='XZ'), 0.008, m, segments=6)
        geo.transform(ring, translate=(0, 0, -0.33), rotate=(0, 23, 0))
        geo.transform(ring, translate=(0, 0, 0.33))
        return [foot, ball_, ring]
    return build


def blocks():
    """A small heap of painted toy blocks."""
    def build(rng):
        cols = ['#c0392b', '#2f6fa8', '#e0b020', '#3d8a4a']
        parts = []
        for i, (x, y, z) in enumerate([(0, 0, 0), (0.13, 0.01, 0), (0.06, 0, 0.12), (-0.1, 0.05, 0)]):
            b = geo.box(f"b{i}", (0.12, 0.12, 0.12), (x, y, z + 0.06), shade.painted(f"p{i}", cols[i % 4], amount=0.04),
                        bevel=0.008)
            geo.transform(b, rotate=(0, 0, rng.uniform(-20, 20)))
            parts.append(b)
        return parts
    return build


def potted_plant(kind='leafy', pot='#b4643c', height=0.7):
    def build(rng):
        p = shade.ceramic("pot", pot)
        t = 0.015
        r = 0.16 if kind != 'tall' else 0.2
        pot_ = geo.lathe("pot", [(0, 0), (r * 0.75, 0), (r, r * 1.3), (r + 0.02, r * 1.35), (r + 0.02, r * 1.5),
                                 (r - t, r * 1.5), (r * 0.75 - t, t), (0, t)], p, segments=24)
        earth = geo.cylinder("earth", r - 0.01, 0.01, (0, 0, r * 1.35), shade.soil("soil"), segments=20)
        parts = [pot_, earth]
        leaf_m = shade.leaf("leaf", '#3f7a2e' if kind != 'fern' else '#4a8a3a')
        top = r * 1.4
        n = {'leafy': 9, 'tall': 7, 'fern': 14, 'cactus': 0}[kind]
        if kind == 'cactus':
            parts.append(geo.lathe("cactus", [(0, top), (0.09, top + 0.02), (0.1, top + 0.2), (0.07, top + 0.36),
                                              (0, top + 0.38)], shade.leaf("cactus", '#4a7a3a', '#d8e0a0'), segments=12))
            return parts
        for i in range(n):
            a = 2 * math.pi * i / n + rng.uniform(-0.3, 0.3)
            lean = rng.uniform(0.35, 0.8) if kind != 'tall' else rng.uniform(0.1, 0.35)
            length = height * rng.uniform(0.6, 1.0)
            tip = (math.cos(a) * length * math.sin(lean), math.sin(a) * length * math.sin(lean),
                   top + length * math.cos(lean))
            mid = (tip[0] * 0.5, tip[1] * 0.5, top + (tip[2] - top) * 0.65)
            stem = geo.tube(f"stem{i}", [(0, 0, top), mid, tip], 0.008, leaf_m, segments=5, caps=False)
            w = 0.07 if kind != 'fern' else 0.035
            leaf_ = geo.sphere(f"leaf{i}", 0.5, (0, 0, 0), leaf_m, segments=10, rings=6, scale=(w, length * 0.35, 0.01))
            geo.transform(leaf_, rotate=(math.degrees(lean) - 90, 0, math.degrees(a) - 90), translate=tip)
            parts += [stem, leaf_]
        return parts
    return build


def flowers_in_vase(color='#c8405a'):
    def build(rng):
        v = shade.glass("glass", '#8ab0a8')
        vase_ = geo.lathe("vase", [(0, 0), (0.06, 0), (0.08, 0.1), (0.05, 0.2), (0.055, 0.24), (0, 0.24)], v, segments=20)
        parts = [vase_]
        stem_m = shade.leaf("stem", '#4a7a3a')
        petal = shade.plain("petal", color, variation=0.12)
        for i in range(7):
            a = 2 * math.pi * i / 7
            tip = (math.cos(a) * 0.12 * rng.uniform(0.5, 1.0), math.sin(a) * 0.1, 0.45 + rng.uniform(0, 0.12))
            parts.append(geo.tube(f"s{i}", [(0, 0, 0.2), tip], 0.005, stem_m, segments=5))
            parts.append(geo.sphere(f"f{i}", 0.04, tip, petal, segments=10, rings=6, scale=(1, 1, 0.6)))
        return parts
    return build


PROPS = {}


def _add(name, build, family, texture=256):
    PROPS[name] = {"build": build, "family": family, "texture": texture, "tags": []}


_add("candle_cream", candle(), "candle")
_add("candle_red", candle('#a02a24', height=0.25), "candle")
_add("candle_white_short", candle('#f4f0e6', height=0.14, radius=0.04), "candle")
_add("candle_brown", candle('#8a5a30', height=0.2, radius=0.032), "candle")
_add("candle_in_brass", candle(height=0.2, holder='#b08a3a'), "candle")
_add("candlesticks_brass", candle_pair(['#f4ead2', '#f4ead2'], '#b08a3a'), "candlestick")
_add("candlesticks_pewter", candle_pair(['#a02a24', '#a02a24'], '#8a8e92'), "candlestick")
_add("table_lamp", table_lamp(), "lamp")
PROPS["table_lamp"]["colliders"] = "parts"
_add("table_lamp_green", table_lamp('#5d7d4a', '#e8dcc0'), "lamp")
_add("floor_lamp", floor_lamp(), "lamp")
# The shades stand above their bases on thin poles: things beside a lamp show past it.
for _lamp in ("table_lamp_green", "floor_lamp"):
    PROPS[_lamp]["colliders"] = "parts"
_add("lantern", lantern(), "lamp")
for k in ['apple_red', 'apple_green', 'apple_yellow', 'orange', 'lemon', 'tomato', 'pear', 'onion', 'potato', 'pepper',
          'bread']:
    _add(k, fruit(k), "fruit")
_add("ball_red_white", ball('#c0392b', '#efe6d6'), "ball")
_add("ball_blue_yellow", ball('#2f6fa8', '#e0b020', pattern='rings'), "ball")
_add("ball_green", ball('#3d8a4a', radius=0.1), "ball")
_add("ball_orange", ball('#e07a20', '#d06010', radius=0.085), "ball")
_add("ball_brown", ball('#7a4a2a', '#5a3420', radius=0.1), "ball")
_add("ball_big_red", ball('#b03028', '#e0b020', radius=0.2), "ball")
_add("yarn_red", yarn('#a8302a'), "yarn")
_add("yarn_blue", yarn('#3a5a8a'), "yarn")
_add("yarn_cream", yarn('#e0d4b0'), "yarn")
_add("yarn_green", yarn('#5a7a3a'), "yarn")
_add("globe", globe(), "globe")
_add("blocks", blocks(), "toy")
_add("plant_leafy", potted_plant('leafy'), "plant")
_add("plant_tall", potted_plant('tall', '#e8dcc0', height=1.3), "plant", 512)
_add("plant_fern", potted_plant('fern', '#8a5a3a'), "plant")
_add("cactus", potted_plant('cactus', '#c8703a'), "plant")
_add("flowers", flowers_in_vase(), "plant")
_add("flowers_yellow", flowers_in_vase('#e0c040'), "plant")
