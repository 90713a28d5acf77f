"""Cups, mugs, a tea set, plates, bowls, jars, vases, bottles, pots and cutlery."""
from artlib import geo, shade


def _handle(r, z, size, mat, thick=0.013):
    return geo.tube("handle", geo.arc((r - 0.004, 0, z), size, -78, 78, 12), thick, mat, segments=8)


def cup(color, rim=None, band=None, height=0.2, radius=0.1, taper=0.8, handle=True):
    """A cup or mug: a turned body with walls, and a loop handle on its right."""
    def build(rng):
        t = 0.012
        r0, r1 = radius * taper, radius
        outer = [(0, 0), (r0 * 0.9, 0), (r0, 0.01), (r1, height)]
        inner = [(r1 - t, height), (r0 - t, 0.025), (0, 0.025)]
        mat = shade.ceramic("glaze", color, rim=rim, band=band)
        parts = [geo.lathe("body", outer + inner, mat, segments=28)]
        if handle:
            parts.append(_handle((r0 + r1) / 2 + 0.005, height * 0.55, height * 0.26, mat))
        return parts
    return build


def saucer(color, rim=None, radius=0.15):
    def build(rng):
        prof = [(0, 0), (radius * 0.55, 0), (radius * 0.6, 0.008), (radius, 0.03), (radius - 0.01, 0.032),
                (radius * 0.6, 0.015), (0, 0.015)]
        return [geo.lathe("saucer", prof, shade.ceramic("glaze", color, rim=rim), segments=32)]
    return build


def plate(color, rim=None, radius=0.24, deep=0.0):
    """A plate (or a shallow dish with `deep`), its rim glazed in another colour when given."""
    def build(rng):
        h = 0.035 + deep
        prof = [(0, 0), (radius * 0.6, 0), (radius * 0.66, 0.01), (radius, h), (radius - 0.012, h + 0.004),
                (radius * 0.66, 0.02 + deep * 0.5), (radius * 0.6, 0.014), (0, 0.014)]
        return [geo.lathe("plate", prof, shade.ceramic("glaze", color, rim=rim, band=None), segments=36)]
    return build


def bowl(color, radius=0.2, height=0.13, inside=None):
    def build(rng):
        t = 0.012
        prof = [(0, 0), (radius * 0.45, 0), (radius * 0.5, 0.01), (radius * 0.85, height * 0.45), (radius, height),
                (radius - t, height), (radius * 0.83 - t, height * 0.45), (radius * 0.45 - t, 0.02), (0, 0.02)]
        return [geo.lathe("bowl", prof, shade.ceramic("glaze", color, rim=inside), segments=32)]
    return build


def teapot(color, rim=None):
    def build(rng):
        mat = shade.ceramic("glaze", color, rim=rim)
        body = geo.lathe("body", [(0, 0), (0.1, 0), (0.16, 0.06), (0.17, 0.12), (0.14, 0.2), (0.08, 0.23),
                                  (0.05, 0.24), (0, 0.24)], mat, segments=28)
        knob = geo.sphere("knob", 0.03, (0, 0, 0.255), mat, segments=12, rings=6)
        spout = geo.tube("spout", [(0.14, 0, 0.08), (0.2, 0, 0.13), (0.25, 0, 0.2), (0.27, 0, 0.23)], 0.03, mat,
                         segments=10, radii=[0.035, 0.028, 0.02, 0.016])
        handle = geo.tube("handle", geo.arc((-0.16, 0, 0.13), 0.075, 90, 270, 12), 0.016, mat, segments=8)
        return [body, knob, spout, handle]
    return build


def jug(color, rim=None):
    def build(rng):
        mat = shade.ceramic("glaze", color, rim=rim)
        t = 0.012
        body = geo.lathe("body", [(0, 0), (0.09, 0), (0.11, 0.06), (0.1, 0.16), (0.085, 0.22), (0.095, 0.26),
                                  (0.095 - t, 0.26), (0.085 - t, 0.22), (0, 0.22)], mat, segments=28)
        handle = geo.tube("handle", geo.arc((-0.1, 0, 0.15), 0.065, 100, 260, 12), 0.015, mat, segments=8)
        lip = geo.tube("lip", [(0.08, 0, 0.255), (0.115, 0, 0.27)], 0.012, mat, segments=8)
        return [body, handle, lip]
    return build


def jar(glass_color, lid_color, radius=0.09, height=0.2, label=None, lid='#8a6a3a'):
    """A jar with a screw lid, and a paper label when `label` gives its colour."""
    def build(rng):
        g = shade.glass("glass", glass_color)
        body = geo.lathe("jar", [(0, 0), (radius * 0.95, 0), (radius, 0.015), (radius, height * 0.82),
                                 (radius * 0.8, height * 0.9), (radius * 0.78, height * 0.93), (0, height * 0.93)],
                         g, segments=28)
        cap = geo.cylinder("lid", radius * 0.84, height * 0.1, (0, 0, height * 0.9), shade.painted("lid", lid_color),
                           segments=28, bevel=0.006)
        parts = [body, cap]
        if label:
            parts.append(geo.lathe("label", [(radius + 0.002, height * 0.28), (radius + 0.002, height * 0.62)],
                                   shade.paper("label", label), segments=28, angle=150, phase=15))
        return parts
    return build


def canister(color, radius=0.1, height=0.26, band=None):
    """A kitchen canister: a painted tin with a knobbed lid."""
    def build(rng):
        m = shade.painted("tin", color, amount=0.02)
        body = geo.cylinder("tin", radius, height * 0.85, (0, 0, 0), m, segments=28, bevel=0.008)
        lid = geo.cylinder("lid", radius * 1.03, height * 0.1, (0, 0, height * 0.84), m, segments=28, bevel=0.01)
        knob = geo.sphere("knob", radius * 0.22, (0, 0, height * 0.96), shade.wood("knob"), segments=12, rings=6,
                          scale=(1, 1, 0.6))
        parts = [body, lid, knob]
        if band:
            parts.append(geo.lathe("band", [(radius + 0.002, height * 0.3), (radius + 0.002, height * 0.5)],
                                   shade.plain("band", band), segments=28))
        return parts
    return build


def vase(color, shape=0, rim=None, band=None):
    profiles = [
        [(0, 0), (0.07, 0), (0.1, 0.05), (0.11, 0.12), (0.08, 0.22), (0.05, 0.28), (0.06, 0.32)],
        [(0, 0), (0.06, 0), (0.08, 0.02), (0.08, 0.3), (0.09, 0.34)],
        [(0, 0), (0.06, 0), (0.13, 0.08), (0.12, 0.16), (0.06, 0.22), (0.045, 0.3), (0.065, 0.33)],
        [(0, 0), (0.08, 0), (0.1, 0.03), (0.11, 0.16), (0.1, 0.19), (0.1, 0.2)],
    ]

    def build(rng):
        p = profiles[shape]
        t = 0.01
        r, z = p[-1]
        inner = [(r - t, z), (p[-2][0] - t, p[-2][1]), (0, p[-2][1])]
        return [geo.lathe("vase", p + inner, shade.ceramic("glaze", color, rim=rim, band=band), segments=28)]
    return build


def bottle(color, shape=0, cap='#c8b27a', label=None):
    profiles = [
        [(0, 0), (0.06, 0), (0.065, 0.01), (0.065, 0.2), (0.03, 0.27), (0.022, 0.3), (0.022, 0.35)],
        [(0, 0), (0.05, 0), (0.055, 0.01), (0.055, 0.14), (0.045, 0.17), (0.02, 0.22), (0.02, 0.27)],
        [(0, 0), (0.075, 0), (0.08, 0.04), (0.07, 0.12), (0.03, 0.17), (0.025, 0.21)],
    ]

    def build(rng):
        p = profiles[shape]
        g = shade.glass("glass", color)
        body = geo.lathe("bottle", p + [(0, p[-1][1])], g, segments=24)
        top = p[-1][1]
        stop = geo.cylinder("cork", p[-1][0] * 0.95, 0.03, (0, 0, top - 0.005), shade.plain("cork", cap), segments=16)
        parts = [body, stop]
        if label:
            r = p[2][0] + 0.002
            parts.append(geo.lathe("label", [(r, p[1][1] + 0.05), (r, p[1][1] + 0.12)], shade.paper("label", label),
                                   segments=24, angle=160, phase=10))
        return parts
    return build


def pot(color, radius=0.2, height=0.18):
    """A cooking pot with two handles and a lid."""
    def build(rng):
        m = shade.metal("steel", color)
        t = 0.01
        body = geo.lathe("pot", [(0, 0), (radius - 0.02, 0), (radius, 0.02), (radius, height), (radius - t, height),
                                 (radius - t, 0.015), (0, 0.015)], m, segments=32)
        lid = geo.lathe("lid", [(radius + 0.01, height), (radius * 0.8, height + 0.03), (0.04, height + 0.045),
                                (0.03, height + 0.07), (0.035, height + 0.08), (0, height + 0.08)], m, segments=32)
        hs = [geo.tube(f"h{s}", [(s * (radius - 0.01), 0, height * 0.8), (s * (radius + 0.05), 0, height * 0.82),
                                  (s * (radius + 0.05), 0, height * 0.88)], 0.012, m, segments=8) for s in (1, -1)]
        return [body, lid] + hs
    return build


def pan(color='#2a2a2e', radius=0.2):
    def build(rng):
        m = shade.metal("iron", color)
        body = geo.lathe("pan", [(0, 0), (radius - 0.03, 0), (radius, 0.05), (radius - 0.01, 0.05),
                                 (radius - 0.035, 0.008), (0, 0.008)], m, segments=32)
        handle = geo.box("handle", (0.3, 0.035, 0.025), (radius + 0.15, 0, 0.045), shade.wood("wood", '#3b2616',
                                                                                            '#1f140b'), bevel=0.01)
        return [body, handle]
    return build


def kettle(color):
    def build(rng):
        m = shade.painted("enamel", color, amount=0.03)
        body = geo.lathe("kettle", [(0, 0), (0.13, 0), (0.15, 0.03), (0.15, 0.14), (0.1, 0.22), (0.04, 0.24),
                                    (0, 0.24)], m, segments=28)
        knob = geo.sphere("knob", 0.025, (0, 0, 0.255), shade.plain("black", '#1c1c1c'), segments=10, rings=5)
        spout = geo.tube("spout", [(0.12, 0, 0.06), (0.2, 0, 0.14), (0.24, 0, 0.2)], 0.025, m, segments=10,
                         radii=[0.03, 0.022, 0.016])
        handle = geo.tube("handle", geo.arc((0, 0, 0.24), 0.1, 0, 180, 14), 0.014, shade.plain("black", '#1c1c1c'),
                          segments=8)
        return [body, knob, spout, handle]
    return build


def spoon(color='#b8bcc2', length=0.28, wooden=False):
    """A spoon lying on its back: a shallow bowl and a flat handle, along x."""
    def build(rng):
        m = shade.wood("wood", '#c89a62', '#8a6030') if wooden else shade.metal("steel", color)
        bowl = geo.sphere("bowl", 0.04, (length * 0.36, 0, 0.012), m, segments=16, rings=8, scale=(1.5, 1.0, 0.35))
        handle = geo.tube("handle", [(length * 0.3, 0, 0.01), (0, 0, 0.016), (-length * 0.6, 0, 0.022)], 0.008, m,
                          segments=8, radii=[0.007, 0.008, 0.011])
        geo.transform(handle, scale=(1, 1.6, 0.6))
        return [bowl, handle]
    return build


def fork(color='#b8bcc2', length=0.28):
    def build(rng):
        m = shade.metal("steel", color)
        parts = [geo.tube("handle", [(length * 0.22, 0, 0.012), (0, 0, 0.015), (-length * 0.6, 0, 0.02)], 0.008, m,
                          segments=8, radii=[0.007, 0.008, 0.011])]
        geo.transform(parts[0], scale=(1, 1.6, 0.6))
        parts.append(geo.box("neck", (0.05, 0.04, 0.008), (length * 0.25, 0, 0.012), m))
        for i in range(4):
            parts.append(geo.box(f"tine{i}", (0.07, 0.006, 0.006), (length * 0.37, -0.015 + i * 0.01, 0.013), m))
        return parts
    return build


def knife(color='#c4c8cc', length=0.3):
    def build(rng):
        blade = geo.box("blade", (length * 0.55, 0.03, 0.006), (length * 0.2, 0, 0.006), shade.metal("steel", color))
        handle = geo.box("handle", (length * 0.42, 0.026, 0.018), (-length * 0.29, 0, 0.01),
                         shade.wood("wood", '#5a3a20', '#2e1d0f'), bevel=0.006)
        return [blade, handle]
    return build


def utensil_crock(color):
    """A crock of kitchen tools: whisk, ladle, wooden spoons, spatula, standing up."""
    def build(rng):
        m = shade.ceramic("glaze", color)
        t = 0.012
        crock = geo.lathe("crock", [(0, 0), (0.1, 0), (0.11, 0.02), (0.11, 0.2), (0.11 - t, 0.2), (0.11 - t, 0.02),
                                    (0, 0.02)], m, segments=28)
        wood = shade.wood("wood", '#c89a62', '#8a6030')
        steel = shade.metal("steel")
        parts = [crock]
        for i, (x, y, lean) in enumerate([(-0.04, 0.02, -10), (0.04, -0.01, 12), (0.0, 0.04, 4), (0.01, -0.04, -6)]):
            stick = geo.cylinder(f"s{i}", 0.01, 0.36, (0, 0, 0), wood if i % 2 == 0 else steel, segments=8)
            head = (geo.sphere(f"h{i}", 0.035, (0, 0, 0.38), wood, scale=(1, 0.5, 1.3)) if i % 2 == 0 else
                    geo.sphere(f"h{i}", 0.045, (0, 0, 0.39), steel, scale=(1, 1, 1.4)))
            for o in (stick, head):
                geo.transform(o, rotate=(lean, lean * 0.5, 0), translate=(x, y, 0.03))
            parts += [stick, head]
        return parts
    return build


def cutting_board(round_=False):
    def build(rng):
        m = shade.wood("wood", '#c9975a', '#8e5f30')
        if round_:
            return [geo.cylinder("board", 0.2, 0.03, (0, 0, 0), m, segments=32, bevel=0.008)]
        b = geo.box("board", (0.45, 0.28, 0.03), (0, 0, 0.015), m, bevel=0.01)
        grip = geo.cylinder("grip", 0.035, 0.04, (-0.2, 0, -0.01), shade.plain("dark", '#3a2a1a'), segments=12)
        return [b, grip]
    return build


PROPS = {}


def _add(name, build, family, texture=256, tags=()):
    PROPS[name] = {"build": build, "family": family, "texture": texture, "tags": list(tags)}


# The study's tea set, in one blue glaze with a white rim: a cup among its like-shaped fellows.
_add("cup_blue", cup("#3f6fa8", rim="#f2efe6"), "cup")
_add("teapot_blue", teapot("#3f6fa8", rim="#f2efe6"), "teapot")
_add("saucer_blue", saucer("#3f6fa8", rim="#f2efe6"), "saucer")
_add("sugar_bowl_blue", bowl("#3f6fa8", radius=0.1, height=0.1, inside="#f2efe6"), "bowl")
_add("jug_blue", jug("#3f6fa8", rim="#f2efe6"), "jug")
_add("cup_terracotta", cup("#b4643c", height=0.17, radius=0.09, taper=0.85), "cup")
_add("cup_cream", cup("#e9dcc0", rim="#8a5a3a", height=0.18), "cup")
_add("mug_green", cup("#5d7d4a", height=0.22, radius=0.095, taper=1.0, band=(0.5, 0.6, '#e9dcc0')), "cup")
_add("mug_red", cup("#a83a32", height=0.22, radius=0.095, taper=1.0), "cup")
_add("mug_white", cup("#ece8de", height=0.21, radius=0.09, taper=1.0, band=(0.4, 0.55, '#3f6fa8')), "cup")
_add("cup_brown", cup("#6a4326", height=0.17, radius=0.095, taper=0.75), "cup")
# Plates and bowls.
_add("plate_white", plate("#efece4", rim="#3f6fa8"), "plate")
_add("plate_cream", plate("#e6d6b4"), "plate")
_add("plate_green", plate("#7fa07a", rim="#efece4", radius=0.22), "plate")
_add("plate_blue", plate("#4d78a8", radius=0.2), "plate")
_add("plate_terracotta", plate("#b4643c", radius=0.21, deep=0.02), "plate")
_add("bowl_white", bowl("#efece4"), "bowl")
_add("bowl_green", bowl("#6f8f5a", radius=0.17, height=0.11), "bowl")
_add("fruit_bowl", bowl("#d7c29a", radius=0.3, height=0.14, inside="#b4643c"), "bowl")
PROPS["fruit_bowl"]["collider"] = "mesh"
# Jars, canisters, vases, bottles.
_add("jar_honey", jar('#d59a2a', '#8a6a3a', label='#efe6cf'), "jar")
_add("jar_jam", jar('#8a2030', '#d8d2c4', radius=0.075, height=0.16, lid='#d8d2c4'), "jar")
_add("jar_pickles", jar('#6f8a3a', '#c0392b', radius=0.1, height=0.25, lid='#c0392b', label='#f3e9c9'), "jar")
_add("jar_clear", jar('#b9c9c4', '#3a3a3a', radius=0.08, height=0.22, lid='#3a3a3a'), "jar")
_add("jar_spice_red", jar('#a4452b', '#2f2f2f', radius=0.045, height=0.12, lid='#2f2f2f'), "jar")
_add("jar_spice_yellow", jar('#c9a227', '#2f2f2f', radius=0.045, height=0.12, lid='#2f2f2f'), "jar")
_add("jar_spice_green", jar('#6a7f3a', '#2f2f2f', radius=0.045, height=0.12, lid='#2f2f2f'), "jar")
_add("canister_red", canister('#b03a2e', band='#efe6cf'), "canister")
_add("canister_cream", canister('#e8dcc0', radius=0.09, height=0.22, band='#b03a2e'), "canister")
_add("canister_green", canister('#5f7f58', radius=0.11, height=0.3), "canister")
_add("vase_terracotta", vase('#b4643c', 0), "vase")
_add("vase_blue", vase('#3f6fa8', 1, rim='#f2efe6'), "vase")
_add("vase_cream", vase('#e6d6b4', 2, band=(0.45, 0.55, '#8a5a3a')), "vase")
_add("pot_terracotta", vase('#b4643c', 3), "vase")
_add("bottle_green", bottle('#3f6b3a', 0), "bottle")
_add("bottle_brown", bottle('#6b3f1e', 1, label='#efe6cf'), "bottle")
_add("bottle_blue", bottle('#2f4f7a', 2, cap='#d8c08a'), "bottle")
_add("bottle_clear", bottle('#a8bcb4', 1, cap='#3a3a3a', label='#c0392b'), "bottle")
# Cooking.
_add("pot_steel", pot('#a9adb2'), "pot")
_add("pot_copper", pot('#b8734a', radius=0.17, height=0.15), "pot")
_add("pan_iron", pan(), "pan")
_add("kettle_red", kettle('#b03a2e'), "kettle")
_add("kettle_cream", kettle('#e8dcc0'), "kettle")
_add("jug_cream", jug('#e8dcc0', rim='#8a5a3a'), "jug")
_add("utensil_crock", utensil_crock('#e8dcc0'), "crock")
_add("board_square", cutting_board(False), "board")
_add("board_round", cutting_board(True), "board")
# Cutlery.
_add("spoon_steel", spoon(), "spoon")
_add("spoon_wood", spoon(wooden=True, length=0.34), "spoon")
_add("spoon_brass", spoon('#c8a25a', length=0.24), "spoon")
_add("fork_steel", fork(), "fork")
_add("knife_steel", knife(), "knife")
