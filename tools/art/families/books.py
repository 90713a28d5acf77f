"""Books (standing, lying, in rows and stacks), boxes, papers."""
from artlib import geo, shade

# Cover colours of old cloth-bound books.
COVERS = ['#7a2e2a', '#2f4a6b', '#3d5a3a', '#6b4a2a', '#8a6a2a', '#4a2f4f', '#2a2a2a', '#9a7a4a', '#5a1f1f',
          '#3a5f6f', '#7a5a3a', '#6a6a5a']


def cloth(name, color, bands=True):
    """Book cloth: a woven colour, with gilt bands across the spine near its ends."""
    def build(k):
        o = k.coord('Object')
        base = k.mix(k.mix(color, '#000000', 0.2), k.mix(color, '#ffffff', 0.1), k.noise(o, scale=30.0, detail=3.0))
        if not bands:
            return base
        z = k.xyz(k.coord('Generated'), 'Z')
        def band(a, b):
            return k.math(k.math(k.math(z, a, 'SUBTRACT'), 300.0, 'MULTIPLY', clamp=True),
                          k.math(k.math(b, z, 'SUBTRACT'), 300.0, 'MULTIPLY', clamp=True), 'MULTIPLY')
        gilt = k.math(band(0.08, 0.11), band(0.86, 0.89), 'ADD', clamp=True)
        return k.mix(base, '#c9a54a', gilt)
    return shade.material(name, build=build, roughness=0.8)


def one_book(name, height, thick, depth, color, at=(0, 0, 0), lying=False, rot=0.0, bands=True):
    """A book standing on its tail with its spine to the front (+Y), or lying on its back."""
    cover = cloth(name + "_cloth", color, bands)
    leaves = shade.pages(name + "_pages")
    c = 0.006
    parts = [
        geo.box(name + "_front", (c, depth, height), (-thick / 2 + c / 2, 0, height / 2), cover),
        geo.box(name + "_back", (c, depth, height), (thick / 2 - c / 2, 0, height / 2), cover),
        geo.box(name + "_spine", (thick, c * 2, height), (0, depth / 2 - c, height / 2), cover, bevel=0.004),
        geo.box(name + "_leaves", (thick - 2 * c, depth - 2.5 * c, height - 2 * c), (0, -c * 0.5, height / 2), leaves),
    ]
    for p in parts:
        if lying:
            geo.transform(p, rotate=(0, 90, 0), translate=(-height / 2, 0, thick / 2))
        geo.transform(p, rotate=(0, 0, rot), translate=at)
    return parts


def book(color, height=0.3, thick=0.07, depth=0.22, lying=True):
    def build(rng):
        return one_book("b", height, thick, depth, color, lying=lying)
    return build


def book_row(count, seed_colors, width_limit=None, lean=True):
    """Books standing side by side along x, of varied height and thickness; the last may lean."""
    def build(rng):
        parts = []
        x = 0.0
        for i in range(count):
            h = rng.uniform(0.24, 0.36)
            t = rng.uniform(0.045, 0.09)
            d = rng.uniform(0.19, 0.24)
            col = seed_colors[rng.randrange(len(seed_colors))]
            parts += one_book(f"b{i}", h, t, d, col, at=(x + t / 2, 0, 0), bands=rng.random() < 0.7)
            x += t + 0.003
        if lean:
            h, t = 0.3, 0.07
            lean_parts = one_book("lean", h, t, 0.22, seed_colors[0])
            for p in lean_parts:
                geo.transform(p, rotate=(0, 24, 0), translate=(x + 0.02, 0, 0))
            parts += lean_parts
        return parts
    return build


def book_stack(count, colors):
    def build(rng):
        parts = []
        z = 0.0
        for i in range(count):
            h = rng.uniform(0.26, 0.34)
            t = rng.uniform(0.05, 0.08)
            d = rng.uniform(0.2, 0.24)
            parts += one_book(f"s{i}", h, t, d, colors[i % len(colors)], at=(rng.uniform(-0.02, 0.02), 0, z),
                              lying=True, rot=rng.uniform(-12, 12))
            z += t
        return parts
    return build


def box(color, size=(0.4, 0.3, 0.25), lid=True, kind='card'):
    """A cardboard or wooden box, with a lid whose edge overhangs."""
    def build(rng):
        if kind == 'card':
            m = shade.plain("card", color, variation=0.1, scale=12.0)
        else:
            m = shade.wood("wood", color, shade.mix_rgb(color, '#000000', 0.4))
        x, y, z = size
        parts = [geo.box("box", (x, y, z * (0.85 if lid else 1)), (0, 0, z * (0.425 if lid else 0.5)), m, bevel=0.004)]
        if lid:
            parts.append(geo.box("lid", (x + 0.012, y + 0.012, z * 0.2), (0, 0, z * 0.9), m, bevel=0.004))
        return parts
    return build


def newspaper():
    def build(rng):
        m = shade.material("print", build=lambda k: k.mix(
            '#e9e4d6', '#4a4a4a', k.math(k.math(k.wave(k.coord('Object'), scale=90.0, distortion=0.0, detail=0.0,
                                                          direction='Y'), 0.75, 'SUBTRACT'), 8.0, 'MULTIPLY',
                                           clamp=True)), roughness=0.9)
        sheets = []
        for i in range(3):
            s = geo.box(f"sheet{i}", (0.5, 0.36, 0.004), (0, 0, 0.004 * i + 0.002), m)
            geo.transform(s, rotate=(0, 0, rng.uniform(-6, 6)))
            sheets.append(s)
        return sheets
    return build


def papers():
    def build(rng):
        m = shade.paper("paper", '#f1ecdf')
        out = []
        for i in range(6):
            s = geo.box(f"p{i}", (0.3, 0.21, 0.003), (rng.uniform(-0.03, 0.03), rng.uniform(-0.03, 0.03),
                                                      0.003 * i + 0.0015), m)
            geo.transform(s, rotate=(0, 0, rng.uniform(-15, 15)))
            out.append(s)
        return out
    return build


PROPS = {}


def _add(name, build, family, texture=256):
    PROPS[name] = {"build": build, "family": family, "texture": texture, "tags": []}


for i, c in enumerate(['#7a2e2a', '#2f4a6b', '#3d5a3a', '#6b4a2a', '#8a6a2a', '#4a2f4f']):
    _add(f"book_{i + 1}", book(c, height=0.3 + 0.02 * (i % 3), thick=0.06 + 0.01 * (i % 2)), "book")
_add("book_row_warm", book_row(9, ['#7a2e2a', '#6b4a2a', '#8a6a2a', '#5a1f1f', '#9a7a4a']), "book_row", 512)
_add("book_row_cool", book_row(10, ['#2f4a6b', '#3d5a3a', '#3a5f6f', '#4a2f4f', '#2a2a2a']), "book_row", 512)
_add("book_row_mixed", book_row(12, COVERS, lean=False), "book_row", 512)
_add("book_row_short", book_row(5, COVERS), "book_row", 256)
_add("book_stack_3", book_stack(3, ['#6b4a2a', '#2f4a6b', '#7a2e2a']), "book_stack")
_add("book_stack_5", book_stack(5, ['#3d5a3a', '#8a6a2a', '#4a2f4f', '#6b4a2a', '#2a2a2a']), "book_stack")
_add("box_card", box('#b08a5a'), "box")
_add("box_card_small", box('#a07a4a', (0.3, 0.24, 0.18)), "box")
_add("box_wood", box('#8a5a32', (0.36, 0.26, 0.2), kind='wood'), "box")
_add("box_red", box('#8a2f2a', (0.32, 0.22, 0.1)), "box")
_add("box_blue", box('#2f4a6b', (0.3, 0.22, 0.12)), "box")
_add("newspaper", newspaper(), "paper")
_add("papers", papers(), "paper")
