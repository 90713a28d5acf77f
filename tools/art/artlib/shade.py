"""Procedural materials: node trees whose base colour the bake turns into a prop's texture.

Colours are written as sRGB, as a designer picks them ("#8a5a2b" or (r, g, b) in 0..1); the
nodes take linear values, so every colour goes through `linear` on its way in."""
import bpy


def hex_rgb(c):
    if isinstance(c, str):
        c = c.lstrip('#')
        return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    return tuple(c[:3])


def linear(c):
    """An sRGB colour (hex or 0..1 triple) as the linear RGBA the nodes take."""
    def one(v):
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = hex_rgb(c)
    return (one(r), one(g), one(b), 1.0)


def mix_rgb(a, b, t):
    a, b = hex_rgb(a), hex_rgb(b)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Nodes:
    """A small vocabulary over one material's node tree; each call returns an output socket."""

    def __init__(self, tree):
        self.tree = tree
        self.n = tree.nodes
        self.l = tree.links

    def _node(self, kind, **values):
        node = self.n.new(kind)
        for k, v in values.items():
            setattr(node, k, v)
        return node

    def link(self, out, into):
        if isinstance(out, str):
            into.default_value = linear(out)
        elif isinstance(out, (int, float)):
            into.default_value = out
        elif isinstance(out, tuple):
            into.default_value = out
        else:
            self.l.new(out, into)

    def coord(self, kind='Object'):
        return self._node('ShaderNodeTexCoord').outputs[kind]

    def mapping(self, vec, scale=(1, 1, 1), rotation=(0, 0, 0), location=(0, 0, 0)):
        m = self._node('ShaderNodeMapping')
        self.link(vec, m.inputs['Vector'])
        m.inputs['Scale'].default_value = scale
        m.inputs['Rotation'].default_value = [r * 3.14159265 / 180 for r in rotation]
        m.inputs['Location'].default_value = location
        return m.outputs['Vector']

    def noise(self, vec=None, scale=5.0, detail=4.0, roughness=0.5, distortion=0.0, out='Fac'):
        t = self._node('ShaderNodeTexNoise')
        if vec is not None:
            self.link(vec, t.inputs['Vector'])
        t.inputs['Scale'].default_value = scale
        t.inputs['Detail'].default_value = detail
        t.inputs['Roughness'].default_value = roughness
        t.inputs['Distortion'].default_value = distortion
        return t.outputs[out]

    def wave(self, vec=None, scale=5.0, distortion=4.0, detail=2.0, kind='BANDS', direction='X', profile='SIN'):
        t = self._node('ShaderNodeTexWave', wave_type=kind, wave_profile=profile)
        if kind == 'BANDS':
            t.bands_direction = direction
        else:
            t.rings_direction = direction
        if vec is not None:
            self.link(vec, t.inputs['Vector'])
        t.inputs['Scale'].default_value = scale
        t.inputs['Distortion'].default_value = distortion
        t.inputs['Detail'].default_value = detail
        return t.outputs['Fac']

    def voronoi(self, vec=None, scale=5.0, out='Distance', feature='F1', randomness=1.0):
        t = self._node('ShaderNodeTexVoronoi', feature=feature)
        if vec is not None:
            self.link(vec, t.inputs['Vector'])
        t.inputs['Scale'].default_value = scale
        t.inputs['Randomness'].default_value = randomness
        return t.outputs[out]

    def brick(self, vec, color1, color2, mortar, scale=5.0, mortar_size=0.02, offset=0.5, squash=1.0, width=0.5,
              height=0.25):
        t = self._node('ShaderNodeTexBrick', offset=offset, squash=squash)
        self.link(vec, t.inputs['Vector'])
        self.link(color1, t.inputs['Color1'])
        self.link(color2, t.inputs['Color2'])
        self.link(mortar, t.inputs['Mortar'])
        t.inputs['Scale'].default_value = scale
        t.inputs['Mortar Size'].default_value = mortar_size
        t.inputs['Brick Width'].default_value = width
        t.inputs['Row Height'].default_value = height
        return t.outputs['Color']

    def checker(self, vec, a, b, scale=4.0):
        t = self._node('ShaderNodeTexChecker')
        self.link(vec, t.inputs['Vector'])
        self.link(a, t.inputs['Color1'])
        self.link(b, t.inputs['Color2'])
        t.inputs['Scale'].default_value = scale
        return t.outputs['Color']

    def ramp(self, fac, stops, interpolation='LINEAR'):
        """`stops`: (position, sRGB colour) pairs."""
        r = self._node('ShaderNodeValToRGB')
        r.color_ramp.interpolation = interpolation
        els = r.color_ramp.elements
        while len(els) > 1:
            els.remove(els[-1])
        els[0].position = stops[0][0]
        els[0].color = linear(stops[0][1])
        for pos, col in stops[1:]:
            e = els.new(pos)
            e.color = linear(col)
        self.link(fac, r.inputs['Fac'])
        return r.outputs['Color']

    def mix(self, a, b, fac, blend='MIX'):
        m = self._node('ShaderNodeMixRGB', blend_type=blend)
        self.link(fac, m.inputs['Fac'])
        self.link(a if not isinstance(a, str) else linear(a), m.inputs['Color1'])
        self.link(b if not isinstance(b, str) else linear(b), m.inputs['Color2'])
        return m.outputs['Color']

    def math(self, a, b=0.0, op='MULTIPLY', clamp=False):
        m = self._node('ShaderNodeMath', operation=op, use_clamp=clamp)
        self.link(a, m.inputs[0])
        self.link(b, m.inputs[1])
        return m.outputs['Value']

    def xyz(self, vec, axis):
        s = self._node('ShaderNodeSeparateXYZ')
        self.link(vec, s.inputs['Vector'])
        return s.outputs[axis]

    def vadd(self, a, b):
        m = self._node('ShaderNodeVectorMath', operation='ADD')
        self.link(a, m.inputs[0])
        self.link(b, m.inputs[1])
        return m.outputs['Vector']

    def vscale(self, a, s):
        m = self._node('ShaderNodeVectorMath', operation='SCALE')
        self.link(a, m.inputs[0])
        m.inputs['Scale'].default_value = s
        return m.outputs['Vector']

    def combine(self, x, y, z):
        c = self._node('ShaderNodeCombineXYZ')
        self.link(x, c.inputs['X'])
        self.link(y, c.inputs['Y'])
        self.link(z, c.inputs['Z'])
        return c.outputs['Vector']

    def image(self, path, vec=None, extension='REPEAT'):
        t = self._node('ShaderNodeTexImage', extension=extension)
        t.image = bpy.data.images.load(path, check_existing=True)
        if vec is not None:
            self.link(vec, t.inputs['Vector'])
        return t.outputs['Color']


def material(name, color='#ffffff', build=None, roughness=0.6, emission=None, alpha=None):
    """A material whose base colour is `color`, or what `build(Nodes)` returns (a colour socket).
    The bake reads the base colour only: roughness shows in the Cycles pictures of flat levels."""
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    tree = m.node_tree
    bsdf = tree.nodes['Principled BSDF']
    bsdf.inputs['Roughness'].default_value = roughness
    if build is not None:
        tree.links.new(build(Nodes(tree)), bsdf.inputs['Base Color'])
    else:
        bsdf.inputs['Base Color'].default_value = linear(color)
    if emission is not None:
        bsdf.inputs['Emission'].default_value = linear(emission)
        bsdf.inputs['Emission Strength'].default_value = 1.0
    if alpha is not None:
        bsdf.inputs['Alpha'].default_value = alpha
        m.blend_method = 'BLEND'
    return m


# The pipeline's palette of surfaces. Each returns a new material; `tone` shifts a surface's
# colours so that variations of one prop differ.

def wood(name, light='#b07a45', dark='#6b4423', scale=1.0, rings=True, along='X'):
    """Wood with its grain along `along` ('X' or 'Y' in the prop's space): fine streaks, and with
    `rings` the broad figure of a plank cut through the growth rings."""
    def build(k):
        stretch = (1.0, 22.0, 22.0) if along == 'X' else (22.0, 1.0, 22.0)
        o = k.coord('Object')
        streak = k.noise(k.mapping(o, scale=stretch), scale=2.0 * scale, detail=6.0, roughness=0.55, distortion=1.2)
        g = streak
        if rings:
            figure = k.wave(k.mapping(o, scale=tuple(v * 0.12 for v in stretch)), scale=1.2 * scale, distortion=6.0,
                            detail=3.0, kind='RINGS', direction='X' if along == 'X' else 'Y')
            g = k.math(k.math(streak, 0.65), k.math(figure, 0.35), 'ADD')
        return k.ramp(g, [(0.25, dark), (0.6, light), (1.0, shade_mix(light, '#ffffff', 0.1))])
    return material(name, build=build, roughness=0.5)


def shade_mix(a, b, t):
    r, g, bb = mix_rgb(a, b, t)
    return '#%02x%02x%02x' % (round(r * 255), round(g * 255), round(bb * 255))


def painted(name, color, wear='#3b2a1a', amount=0.06, scale=12.0):
    """Painted wood or metal, a little worn at random spots."""
    def build(k):
        n = k.noise(k.coord('Object'), scale=scale, detail=6.0, roughness=0.65)
        spots = k.math(k.math(n, 0.72 - amount, 'SUBTRACT'), 12.0, 'MULTIPLY', clamp=True)
        base = k.mix(color, k.mix(color, '#000000', 0.12), k.noise(k.coord('Object'), scale=3.0))
        return k.mix(base, wear, spots)
    return material(name, build=build, roughness=0.45)


def ceramic(name, color, speckle='#2b2b2b', rim=None, band=None):
    """Glazed pottery: a glaze with fine speckles, optionally a rim colour near the top and a band."""
    def build(k):
        base = k.mix(color, k.mix(color, '#ffffff', 0.2), k.noise(k.coord('Object'), scale=8.0))
        dots = k.math(k.math(k.noise(k.coord('Object'), scale=180.0, detail=1.0), 0.68, 'SUBTRACT'), 20.0,
                      'MULTIPLY', clamp=True)
        c = k.mix(base, speckle, k.math(dots, 0.5))
        if band is not None:
            z = k.xyz(k.coord('Generated'), 'Z')
            inside = k.math(k.math(k.math(z, band[0], 'SUBTRACT'), 200.0, 'MULTIPLY', clamp=True),
                            k.math(k.math(band[1], z, 'SUBTRACT'), 200.0, 'MULTIPLY', clamp=True), 'MULTIPLY')
            c = k.mix(c, band[2], inside)
        if rim is not None:
            z = k.xyz(k.coord('Generated'), 'Z')
            c = k.mix(c, rim, k.math(k.math(z, 0.93, 'SUBTRACT'), 60.0, 'MULTIPLY', clamp=True))
        return c
    return material(name, build=build, roughness=0.2)


def fabric(name, color, weave=220.0, pattern=None):
    """Woven cloth: a fine weave over the colour; `pattern` (scale, sRGB colour) adds stripes."""
    def build(k):
        o = k.coord('Object')
        wx = k.wave(o, scale=weave, distortion=0.0, detail=0.0, direction='X')
        wy = k.wave(o, scale=weave, distortion=0.0, detail=0.0, direction='Y')
        w = k.math(k.math(wx, wy, 'ADD'), 0.5)
        base = k.mix(k.mix(color, '#000000', 0.18), color, k.math(w, 0.6, 'ADD', clamp=True))
        base = k.mix(base, k.mix(color, '#ffffff', 0.15), k.noise(o, scale=4.0, detail=3.0))
        if pattern is not None:
            stripes = k.wave(o, scale=pattern[0], distortion=0.0, detail=0.0, direction='X', profile='SAW')
            base = k.mix(base, pattern[1], k.math(k.math(stripes, 0.7, 'SUBTRACT'), 30.0, 'MULTIPLY', clamp=True))
        return base
    return material(name, build=build, roughness=0.9)


def metal(name, color='#9aa0a6', brushed=True):
    def build(k):
        o = k.mapping(k.coord('Object'), scale=(1, 1, 40) if brushed else (1, 1, 1))
        n = k.noise(o, scale=30.0, detail=3.0)
        return k.mix(k.mix(color, '#000000', 0.25), k.mix(color, '#ffffff', 0.2), n)
    return material(name, build=build, roughness=0.3)


def plain(name, color, variation=0.08, scale=6.0):
    """A flat colour with a slight mottle, so no surface is perfectly even."""
    def build(k):
        n = k.noise(k.coord('Object'), scale=scale, detail=4.0)
        return k.mix(k.mix(color, '#000000', variation), k.mix(color, '#ffffff', variation), n)
    return material(name, build=build, roughness=0.6)


def paper(name, color='#efe6cf'):
    def build(k):
        n = k.noise(k.coord('Object'), scale=90.0, detail=2.0)
        return k.mix(k.mix(color, '#8a7a5a', 0.12), color, n)
    return material(name, build=build, roughness=0.9)


def pages(name, color='#efe6cf'):
    """The edge of a book's pages: fine lines along the book's length."""
    def build(k):
        w = k.wave(k.coord('Object'), scale=400.0, distortion=0.3, detail=0.0, direction='Z')
        return k.mix(k.mix(color, '#6b5d45', 0.3), color, k.math(w, 0.3, 'ADD', clamp=True))
    return material(name, build=build, roughness=0.9)


def wax(name, color='#f4ead2'):
    def build(k):
        n = k.noise(k.coord('Object'), scale=12.0, detail=3.0)
        return k.mix(k.mix(color, '#c9a86a', 0.2), color, n)
    return material(name, build=build, roughness=0.4)


def skin(name, a, b, spots='#f2e3a0', stripes=False):
    """Fruit skin: two colours blended over the surface, with small pale spots."""
    def build(k):
        o = k.coord('Object')
        if stripes:
            f = k.wave(o, scale=6.0, distortion=6.0, detail=2.0, direction='Z')
        else:
            f = k.noise(o, scale=2.5, detail=3.0, distortion=1.0)
        c = k.mix(a, b, k.math(k.math(f, 0.35, 'SUBTRACT'), 2.5, 'MULTIPLY', clamp=True))
        dots = k.math(k.math(k.noise(o, scale=120.0, detail=1.0), 0.7, 'SUBTRACT'), 15.0, 'MULTIPLY', clamp=True)
        return k.mix(c, spots, k.math(dots, 0.6))
    return material(name, build=build, roughness=0.35)


def leaf(name, color='#3f7a2e', vein='#a8c77a'):
    def build(k):
        o = k.coord('Object')
        v = k.voronoi(o, scale=18.0, out='Distance', feature='DISTANCE_TO_EDGE')
        veins = k.math(k.math(0.04, v, 'SUBTRACT'), 40.0, 'MULTIPLY', clamp=True)
        base = k.mix(k.mix(color, '#000000', 0.2), k.mix(color, '#ffff80', 0.1), k.noise(o, scale=5.0))
        return k.mix(base, vein, k.math(veins, 0.5))
    return material(name, build=build, roughness=0.5)


def soil(name, color='#4a3322'):
    def build(k):
        o = k.coord('Object')
        n = k.noise(o, scale=40.0, detail=6.0)
        return k.ramp(n, [(0.3, '#1e130b'), (0.55, color), (0.8, '#7a5c40')])
    return material(name, build=build, roughness=1.0)


def stone(name, color='#8d8a84', scale=8.0):
    def build(k):
        o = k.coord('Object')
        n = k.noise(o, scale=scale, detail=8.0, roughness=0.6)
        cells = k.voronoi(o, scale=scale * 0.6)
        c = k.mix(k.mix(color, '#000000', 0.25), k.mix(color, '#ffffff', 0.15), n)
        return k.mix(c, k.mix(color, '#000000', 0.35), k.math(k.math(0.08, cells, 'SUBTRACT'), 20.0, 'MULTIPLY',
                                                                   clamp=True))
    return material(name, build=build, roughness=0.8)


def glass(name, color='#7fb3a6'):
    """Coloured glass as the game draws it: opaque, a darker body with a pale highlight band."""
    def build(k):
        z = k.xyz(k.coord('Generated'), 'X')
        band = k.math(k.math(k.math(z, 0.3, 'SUBTRACT'), 0.0, 'ABSOLUTE'), -12.0, 'MULTIPLY')
        return k.mix(k.mix(color, '#000000', 0.35), k.mix(color, '#ffffff', 0.55),
                     k.math(k.math(band, 1.0, 'ADD'), 1.0, 'MINIMUM', clamp=True))
    return material(name, build=build, roughness=0.05)


def striped(name, a, b, scale=8.0, axis='Z', sharp=True):
    """Two colours in bands (a ball, a toy, an awning)."""
    def build(k):
        w = k.wave(k.coord('Object'), scale=scale, distortion=0.0, detail=0.0, direction=axis,
                   profile='SAW' if sharp else 'SIN')
        return k.mix(a, b, k.math(k.math(w, 0.5, 'SUBTRACT'), 40.0, 'MULTIPLY', clamp=True))
    return material(name, build=build, roughness=0.4)
