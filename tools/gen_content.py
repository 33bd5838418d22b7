#!/usr/bin/env python3
"""Writes the repetitive game content: the six map scenes with their terrain files, the career and
multiplayer level scenes, the vehicle templates with their sounds and effects, the crash effect, the
steering-wheel clip, the skid-mark template and every sound clip (synthesised WAV files).

    python3 tools/gen_content.py [--out DIR]     (DIR defaults to the repository's content/ folder)

The output is a pure function of this file: every random choice comes from generators seeded per
map, and numbers are written with fixed precision, so running it twice gives the same bytes. The
files it writes are committed; a test checks that they match a fresh run.

World conventions (the engine's): Y up, Z forward, X right, left-handed; a yaw of 0 faces +Z and
90 faces +X. Each map is 1000 x 1000 m centred on the origin. Roads, job sites and spawn points lie
on a flat plateau at world height 0; the hills rise and fall around them.
"""

import argparse
import array
import json
import math
import os
import random
import struct
import sys

# ---- terrain constants ---------------------------------------------------------------------------

MAP_SIZE = 1000.0
HEIGHT_RANGE = 60.0         # terrain size.y: heights are fractions of this
PLATEAU = 20.0              # plateau height above the terrain base; 20/60 quantises exactly
HEIGHT_RES = 513            # W = H samples
ALPHA_RES = 256             # A = B cells
LAYERS = 4                  # grass, dirt, road, rock
GRASS, DIRT, ROAD, ROCK = range(LAYERS)
TERRAIN_ORIGIN = (-MAP_SIZE / 2, -PLATEAU, -MAP_SIZE / 2)   # near corner; the plateau is at y = 0
ROAD_COLOR = [0.16, 0.16, 0.17, 1]
SHOULDER = 3.0              # flat ground beside a road's edge
FALLOFF = 40.0              # distance over which the hills come back beside flat ground
BOUND_THICKNESS = 4.0       # of the unseen walls round each map's terrain

# Layers and tags named by the game code.
LAYER_DEFAULT = 0
LAYER_PLAYER_VEHICLE = 8


# ---- small helpers -------------------------------------------------------------------------------

def num(x):
    """A number as the files store it: integers stay integers, others keep 3 decimals."""
    if isinstance(x, bool):
        return x
    if isinstance(x, int):
        return x
    r = round(float(x), 3)
    if r == int(r):
        return int(r)
    return r


def vec(*xs):
    return [num(x) for x in xs]


def clean(o):
    if isinstance(o, dict):
        return {k: clean(v) for k, v in o.items()}
    if isinstance(o, (list, tuple)):
        return [clean(v) for v in o]
    if isinstance(o, float):
        return num(o)
    return o


def dumps(o, indent=0):
    """JSON with objects spread over lines and short lists of plain values kept on one line."""
    pad = "  " * indent
    if isinstance(o, dict):
        if not o:
            return "{}"
        leaf = all(not isinstance(v, dict) and not (isinstance(v, list) and any(isinstance(w, dict) for w in v))
                   for v in o.values())
        if leaf:
            line = "{" + ", ".join(json.dumps(k) + ": " + dumps(v) for k, v in o.items()) + "}"
            if len(line) + len(pad) <= 120:
                return line
        items = [pad + "  " + json.dumps(k) + ": " + dumps(v, indent + 1) for k, v in o.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(o, list):
        if all(not isinstance(v, (dict, list)) for v in o) or all(
                isinstance(v, list) and all(not isinstance(w, (dict, list)) for w in v) for v in o):
            line = "[" + ", ".join(dumps(v) for v in o) + "]"
            if len(line) <= 100 or all(not isinstance(v, list) for v in o):
                return line
        if not o:
            return "[]"
        return "[\n" + ",\n".join(pad + "  " + dumps(v, indent + 1) for v in o) + "\n" + pad + "]"
    if isinstance(o, float):
        return repr(o)
    return json.dumps(o)


def node(name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, layer=None, active=None):
    n = {"name": name}
    if tag is not None:
        n["tag"] = tag
    if layer is not None:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    if pos is not None:
        n["position"] = vec(*pos)
    if rot is not None and any(abs(r) > 1e-9 for r in rot):
        n["rotation"] = vec(*rot)
    if scale is not None:
        n["scale"] = vec(*scale)
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def mesh(primitive, size, color):
    return [{"type": "MeshFilter", "primitive": primitive, "size": vec(*size)},
            {"type": "MeshRenderer", "color": vec(*color)}]


def box(name, pos, size, color, rot=None, collider=False, children=None, trigger=False, tag=None, active=None):
    comps = mesh("box", size, color)
    if collider:
        comps.append({"type": "BoxCollider", "size": vec(*size)})
    return node(name, pos, rot, comps=comps, children=children, tag=tag, active=active)


def cyl(name, pos, diameter, height, color, rot=None, children=None, active=None):
    return node(name, pos, rot, comps=mesh("cylinder", (diameter, height, diameter), color), children=children,
                active=active)


def point(name, pos, yaw=0.0):
    return node(name, pos, (0, yaw, 0))


def trigger(name, pos, size, tag, center_y=None):
    c = {"type": "BoxCollider", "isTrigger": True, "size": vec(*size)}
    if center_y is not None:
        c["center"] = vec(0, center_y, 0)
    return node(name, pos, comps=[c], tag=tag)


def set_layer(n, layer):
    n["layer"] = layer
    for c in n.get("children", []):
        set_layer(c, layer)
    return n


def yaw_of(dx, dz):
    return math.degrees(math.atan2(dx, dz)) % 360.0


def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


# ---- road geometry -------------------------------------------------------------------------------

def fillet_path(corners, radius, closed=True, arc_step=8.0):
    """Centreline points of a polyline whose corners are rounded with `radius` (a number or one per
    corner). Straights are not subdivided here; arcs get about one point per `arc_step` metres."""
    n = len(corners)
    radii = radius if isinstance(radius, (list, tuple)) else [radius] * n
    pts = []
    for i in range(n):
        c = corners[i]
        if not closed and (i == 0 or i == n - 1):
            pts.append(c)
            continue
        a = corners[(i - 1) % n]
        b = corners[(i + 1) % n]
        d1 = (c[0] - a[0], c[1] - a[1])
        d2 = (b[0] - c[0], b[1] - c[1])
        l1 = math.hypot(*d1)
        l2 = math.hypot(*d2)
        d1 = (d1[0] / l1, d1[1] / l1)
        d2 = (d2[0] / l2, d2[1] / l2)
        cosang = max(-1.0, min(1.0, d1[0] * d2[0] + d1[1] * d2[1]))
        turn = math.acos(cosang)
        r = radii[i]
        if turn < 1e-3 or r <= 0:
            pts.append(c)
            continue
        t = min(r * math.tan(turn / 2), 0.45 * l1, 0.45 * l2)
        r = t / math.tan(turn / 2)
        p1 = (c[0] - d1[0] * t, c[1] - d1[1] * t)
        cross = d1[0] * d2[1] - d1[1] * d2[0]
        # Centre of the arc: to the side the path turns to.
        nrm = (-d1[1], d1[0]) if cross > 0 else (d1[1], -d1[0])
        centre = (p1[0] + nrm[0] * r, p1[1] + nrm[1] * r)
        a0 = math.atan2(p1[1] - centre[1], p1[0] - centre[0])
        sweep = turn if cross > 0 else -turn
        steps = max(2, int(math.ceil(abs(sweep) * r / arc_step)))
        for k in range(steps + 1):
            ang = a0 + sweep * k / steps
            pts.append((centre[0] + r * math.cos(ang), centre[1] + r * math.sin(ang)))
    return pts


def subdivide(pts, closed, step):
    """Points at most `step` apart along the path (the given points kept)."""
    out = []
    n = len(pts)
    segs = n if closed else n - 1
    for i in range(segs):
        a = pts[i]
        b = pts[(i + 1) % n]
        L = math.hypot(b[0] - a[0], b[1] - a[1])
        k = max(1, int(math.ceil(L / step)))
        for j in range(k):
            out.append((a[0] + (b[0] - a[0]) * j / k, a[1] + (b[1] - a[1]) * j / k))
    if not closed:
        out.append(pts[-1])
    # Drop near-duplicates left where arcs meet straights.
    dedup = []
    for p in out:
        if not dedup or math.hypot(p[0] - dedup[-1][0], p[1] - dedup[-1][1]) > 0.5:
            dedup.append(p)
    if closed and len(dedup) > 1 and math.hypot(dedup[0][0] - dedup[-1][0], dedup[0][1] - dedup[-1][1]) < 0.5:
        dedup.pop()
    return dedup


def resample(pts, closed, spacing):
    """Points evenly spread along the path, about `spacing` metres apart, starting at its first point."""
    segs = segments(pts, closed)
    lengths = [math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in segs]
    total = sum(lengths)
    count = max(3, int(round(total / spacing)))
    step = total / count if closed else total / (count - 1)
    out = []
    k = 0
    acc = 0.0
    for n in range(count):
        target = n * step
        while k < len(segs) - 1 and acc + lengths[k] < target:
            acc += lengths[k]
            k += 1
        a, b = segs[k]
        t = 0.0 if lengths[k] == 0 else min(max((target - acc) / lengths[k], 0.0), 1.0)
        out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def segments(pts, closed):
    n = len(pts)
    return [(pts[i], pts[(i + 1) % n]) for i in range(n if closed else n - 1)]


def lane_offset(pts, closed, offset):
    """The path moved `offset` metres to the right of its direction of travel."""
    n = len(pts)
    out = []
    for i in range(n):
        if closed:
            a = pts[(i - 1) % n]
            b = pts[(i + 1) % n]
        else:
            a = pts[max(i - 1, 0)]
            b = pts[min(i + 1, n - 1)]
        dx, dz = b[0] - a[0], b[1] - a[1]
        L = math.hypot(dx, dz) or 1.0
        rx, rz = dz / L, -dx / L      # right of forward (dx, dz)
        out.append((pts[i][0] + rx * offset, pts[i][1] + rz * offset))
    return out


class Road:
    def __init__(self, name, corners, radius, width, closed, top=0.04):
        self.name = name
        self.closed = closed
        self.width = width
        self.top = top   # height of the strip's top above the plateau (junctions stack by a few mm)
        self.path = fillet_path(corners, radius, closed)

    def segs(self):
        return segments(self.path, self.closed)


class Loop:
    """A traffic loop: a path along roads, driven on its right-hand lane."""

    def __init__(self, name, corners, radius, lane=2.5, max_cars=3, highway=False, trucks=False, closed=True,
                 spacing=30.0):
        self.name = name
        self.closed = closed
        self.max_cars = max_cars
        self.highway = highway
        self.trucks = trucks
        centre = fillet_path(corners, radius, closed)
        self.points = resample(lane_offset(subdivide(centre, closed, 4.0), closed, lane), closed, spacing)


class Site:
    def __init__(self, name, centre, size, kind="dirt"):
        self.name = name
        self.centre = centre
        self.size = size
        self.kind = kind

    def dist(self, x, z):
        dx = max(abs(x - self.centre[0]) - self.size[0] / 2, 0.0)
        dz = max(abs(z - self.centre[1]) - self.size[1] / 2, 0.0)
        return math.hypot(dx, dz)


def seg_dist(px, pz, a, b):
    ax, az = a
    bx, bz = b
    dx, dz = bx - ax, bz - az
    L2 = dx * dx + dz * dz
    t = 0.0 if L2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / L2))
    cx, cz = ax + dx * t, az + dz * t
    return math.hypot(px - cx, pz - cz)


# ---- terrain -------------------------------------------------------------------------------------

class TerrainGen:
    """Heights and splat weights of one map, and the height the game will read at a point."""

    def __init__(self, spec, rng):
        self.spec = spec
        self.rng = rng
        W = HEIGHT_RES
        cell = MAP_SIZE / (W - 1)
        ox, _, oz = TERRAIN_ORIGIN

        # Rolling hills: a few long sine waves in random directions, stronger towards the rim.
        waves = []
        for k in range(7):
            ang = rng.uniform(0, math.pi)
            wl = rng.uniform(180, 520) / (1 + 0.35 * k)
            amp = spec["hills"] * rng.uniform(0.5, 1.0) / (1 + 0.6 * k)
            waves.append((math.cos(ang) * 2 * math.pi / wl, math.sin(ang) * 2 * math.pi / wl,
                          rng.uniform(0, 2 * math.pi), amp))

        # Flatness: 1 on roads, sites and their shoulders, easing to 0 over FALLOFF metres.
        flat = [0.0] * (W * W)

        def stamp(x0, z0, x1, z1, dist_fn, inner):
            i0 = max(0, int((x0 - ox) / cell))
            i1 = min(W - 1, int(math.ceil((x1 - ox) / cell)))
            j0 = max(0, int((z0 - oz) / cell))
            j1 = min(W - 1, int(math.ceil((z1 - oz) / cell)))
            lim = (inner + FALLOFF) ** 2
            for j in range(j0, j1 + 1):
                z = oz + j * cell
                row = j * W
                for i in range(i0, i1 + 1):
                    x = ox + i * cell
                    d2 = dist_fn(x, z)
                    if d2 >= lim:
                        continue
                    d = math.sqrt(d2) - inner
                    w = 1.0 if d <= 0 else 1.0 - smoothstep(d / FALLOFF)
                    if w > flat[row + i]:
                        flat[row + i] = w

        def seg_dist2(a, b):
            ax, az = a
            dx, dz = b[0] - ax, b[1] - az
            L2 = dx * dx + dz * dz or 1e-12

            def f(x, z):
                t = ((x - ax) * dx + (z - az) * dz) / L2
                t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
                ex, ez = x - ax - dx * t, z - az - dz * t
                return ex * ex + ez * ez
            return f

        reach = FALLOFF + 1.0
        for road in spec["roads"]:
            inner = road.width / 2 + SHOULDER
            for a, b in road.segs():
                R = inner + reach
                stamp(min(a[0], b[0]) - R, min(a[1], b[1]) - R, max(a[0], b[0]) + R, max(a[1], b[1]) + R,
                      seg_dist2(a, b), inner)
        for site in spec["sites"]:
            R = 2.0 + reach
            cx, cz = site.centre
            sx, sz = site.size
            stamp(cx - sx / 2 - R, cz - sz / 2 - R, cx + sx / 2 + R, cz + sz / 2 + R,
                  lambda x, z, s=site: s.dist(x, z) ** 2, 2.0)

        # Hills row by row: sin(fx x + fz z + ph) = sin(fx x + ph) cos(fz z) + cos(fx x + ph) sin(fz z).
        xs = [ox + i * cell for i in range(W)]
        cols = [([amp * math.sin(fx * x + ph) for x in xs], [amp * math.cos(fx * x + ph) for x in xs], fz)
                for fx, fz, ph, amp in waves]
        rim = spec.get("rim", 14.0)
        rimx = [max(abs(x) - 400.0, 0.0) for x in xs]
        self.heights = [0] * (W * W)
        scale = 65535 / HEIGHT_RANGE
        for j in range(W):
            z = oz + j * cell
            row = [0.0] * W
            for s_col, c_col, fz in cols:
                cz_, sz_ = math.cos(fz * z), math.sin(fz * z)
                row = [r + a * cz_ + b * sz_ for r, a, b in zip(row, s_col, c_col)]
            ez = max(abs(z) - 400.0, 0.0)
            base = j * W
            fl = flat[base:base + W]
            out = []
            for i in range(W):
                e = rimx[i] if rimx[i] > ez else ez
                h = row[i] + (rim * (e / 100.0) ** 2 if e > 0 else 0.0)
                h = PLATEAU + (1.0 - fl[i]) * h
                q = int(round(h * scale))
                out.append(0 if q < 0 else (65535 if q > 65535 else q))
            self.heights[base:base + W] = out
        self.flat = flat

    def height_at(self, x, z):
        """World height of the surface at (x, z), read the way the engine reads the heightmap."""
        W = HEIGHT_RES
        ox, oy, oz = TERRAIN_ORIGIN
        u = min(max((x - ox) / MAP_SIZE, 0.0), 1.0)
        v = min(max((z - oz) / MAP_SIZE, 0.0), 1.0)
        fx, fz = u * (W - 1), v * (W - 1)
        x0, z0 = min(int(fx), W - 2), min(int(fz), W - 2)
        tx, tz = fx - x0, fz - z0
        h = self.heights
        h00, h10 = h[z0 * W + x0] / 65535.0, h[z0 * W + x0 + 1] / 65535.0
        h01, h11 = h[(z0 + 1) * W + x0] / 65535.0, h[(z0 + 1) * W + x0 + 1] / 65535.0
        a = h00 + (h10 - h00) * tx
        b = h01 + (h11 - h01) * tx
        return oy + (a + (b - a) * tz) * HEIGHT_RANGE

    def height_bytes(self):
        a = array.array("H", self.heights)
        if sys.byteorder != "little":
            a.byteswap()
        return a.tobytes()

    def splat_bytes(self):
        A = ALPHA_RES
        cell = MAP_SIZE / A
        ox, _, oz = TERRAIN_ORIGIN
        spec = self.spec
        # Distance to the nearest road edge, only where it matters (within a few metres).
        big = 1e9
        road_d = [big] * (A * A)
        for road in spec["roads"]:
            hw = road.width / 2
            for a, b in road.segs():
                R = hw + 6.0
                i0 = max(0, int((min(a[0], b[0]) - R - ox) / cell))
                i1 = min(A - 1, int((max(a[0], b[0]) + R - ox) / cell) + 1)
                j0 = max(0, int((min(a[1], b[1]) - R - oz) / cell))
                j1 = min(A - 1, int((max(a[1], b[1]) + R - oz) / cell) + 1)
                for j in range(j0, j1 + 1):
                    z = oz + (j + 0.5) * cell
                    for i in range(i0, i1 + 1):
                        x = ox + (i + 0.5) * cell
                        d = seg_dist(x, z, a, b) - hw
                        if d < road_d[j * A + i]:
                            road_d[j * A + i] = d
        rng = random.Random(spec["seed"] * 7919 + 1)
        # Dirt: shoulders, job sites and a few loose patches.
        dirt_g = [0.0] * (A * A)
        blobs = [(rng.uniform(-450, 450), rng.uniform(-450, 450), rng.uniform(15, 45)) for _ in range(40)]
        for bx, bz, br in blobs:
            for j in range(max(0, int((bz - br - oz) / cell)), min(A, int((bz + br - oz) / cell) + 2)):
                z = oz + (j + 0.5) * cell
                for i in range(max(0, int((bx - br - ox) / cell)), min(A, int((bx + br - ox) / cell) + 2)):
                    x = ox + (i + 0.5) * cell
                    bd = math.hypot(x - bx, z - bz)
                    if bd < br:
                        v = 0.5 * (1.0 - smoothstep(bd / br))
                        if v > dirt_g[j * A + i]:
                            dirt_g[j * A + i] = v
        for site in spec["sites"]:
            cx, cz = site.centre
            sx, sz = site.size
            for j in range(max(0, int((cz - sz / 2 - 7 - oz) / cell)), min(A, int((cz + sz / 2 + 7 - oz) / cell) + 2)):
                z = oz + (j + 0.5) * cell
                for i in range(max(0, int((cx - sx / 2 - 7 - ox) / cell)),
                               min(A, int((cx + sx / 2 + 7 - ox) / cell) + 2)):
                    x = ox + (i + 0.5) * cell
                    sd = site.dist(x, z)
                    if sd < 6.0:
                        v = 1.0 - smoothstep(sd / 6.0)
                        if v > dirt_g[j * A + i]:
                            dirt_g[j * A + i] = v
        W = HEIGHT_RES
        hs = self.heights
        step = (W - 1) / A           # height samples per splat cell
        hcell = MAP_SIZE / (W - 1)
        out = bytearray(A * A * LAYERS)
        for j in range(A):
            hj = min(W - 3, max(2, int((j + 0.5) * step)))
            for i in range(A):
                hi = min(W - 3, max(2, int((i + 0.5) * step)))
                w = [0.0] * LAYERS
                d = road_d[j * A + i]
                road = 1.0 - smoothstep((d + 0.5) / 1.5) if d < 1.0 else 0.0
                w[ROAD] = road
                rest = 1.0 - road
                dirt = dirt_g[j * A + i]
                if d < 5.0:
                    dirt = max(dirt, 0.7 * (1.0 - smoothstep(max(d, 0.0) / 5.0)))
                h = hs[hj * W + hi] * HEIGHT_RANGE / 65535 - PLATEAU
                hx = (hs[hj * W + hi + 2] - hs[hj * W + hi - 2]) * HEIGHT_RANGE / 65535
                hz = (hs[(hj + 2) * W + hi] - hs[(hj - 2) * W + hi]) * HEIGHT_RANGE / 65535
                slope = math.hypot(hx, hz) / (4 * hcell)
                rock = max(smoothstep((slope - 0.25) / 0.2), smoothstep((h - 16.0) / 8.0))
                w[ROCK] = rest * rock
                w[DIRT] = rest * (1.0 - rock) * dirt
                w[GRASS] = rest * (1.0 - rock) * (1.0 - dirt)
                q = [int(round(v * 255)) for v in w]
                top = max(range(LAYERS), key=lambda k: (w[k], -k))
                q[top] += 255 - sum(q)
                base = (j * A + i) * LAYERS
                out[base:base + LAYERS] = bytes(q)
        return bytes(out)


# ---- vehicles ------------------------------------------------------------------------------------

def wheel(name, pos, radius, width, suspension, sprung_mass, color, visual_extra=None):
    travel = suspension
    target = 0.5
    spring = sprung_mass * 40.0
    damper = sprung_mass * 5.0
    rest_y = -target * travel
    tyre = node("Tyre", rot=(0, 0, 90), comps=mesh("cylinder", (radius * 2, width, radius * 2), (0.08, 0.08, 0.08, 1)))
    hub = node("Hub", rot=(0, 0, 90), comps=mesh("cylinder", (radius * 1.1, width * 1.04, radius * 1.1), color))
    visual = node("Visual", pos=(0, rest_y, 0), children=[tyre, hub] + (visual_extra or []))
    comps = [{"type": "WheelCollider", "radius": num(radius), "mass": num(max(20.0, radius * 120)),
              "suspensionDistance": num(travel),
              "suspensionSpring": {"spring": num(spring), "damper": num(damper), "targetPosition": target},
              "forwardFriction": {"extremumSlip": 0.4, "extremumValue": 1.1, "asymptoteSlip": 0.8,
                                  "asymptoteValue": 0.6, "stiffness": 1},
              "sidewaysFriction": {"extremumSlip": 0.2, "extremumValue": 1.1, "asymptoteSlip": 0.5,
                                   "asymptoteValue": 0.8, "stiffness": 1}}]
    # The suspension top sits so that the tyre touches y = 0 at rest.
    y = radius + target * travel
    return node(name, pos=(pos[0], y, pos[1]), comps=comps, children=[visual])


def lamp(name, pos, color, kind, rng=10.0, angle=60.0, intensity=1.0, size=(0.25, 0.15, 0.05), rot=None):
    light = {"type": "Light", "enabled": False, "lightType": kind, "color": vec(*color), "intensity": num(intensity),
             "range": num(rng)}
    if kind == 2:
        light["spotAngle"] = num(angle)
    glow = node("Glow", comps=mesh("box", size, (min(color[0] * 1.2, 1), min(color[1] * 1.2, 1),
                                                 min(color[2] * 1.2, 1), 1)))
    comps = [light]
    if LIGHTS_WIRED:
        comps.append({"type": "VehicleLight", "has_flares": True, "flares": ["Glow"]})
    return node(name, pos, rot, comps=comps, children=[glow])


def lamps_set(front_z, rear_z, half_w, front_y, rear_y):
    """Headlights, indicators, brake and reversing lamps of a road vehicle."""
    white = (1.0, 0.97, 0.88, 1)
    amber = (1.0, 0.55, 0.05, 1)
    red = (0.95, 0.05, 0.05, 1)
    fw = front_z + 0.03
    rw = rear_z - 0.03
    return node("Lights", children=[
        lamp("HeadlightL", (-half_w + 0.25, front_y, fw), white, 2, 45, 70, 2.0),
        lamp("HeadlightR", (half_w - 0.25, front_y, fw), white, 2, 45, 70, 2.0),
        lamp("HighBeamL", (-half_w + 0.5, front_y, fw), white, 2, 90, 40, 3.0, (0.18, 0.12, 0.05)),
        lamp("HighBeamR", (half_w - 0.5, front_y, fw), white, 2, 90, 40, 3.0, (0.18, 0.12, 0.05)),
        lamp("BlinkerFL", (-half_w + 0.05, front_y, fw), amber, 1, 4, size=(0.12, 0.1, 0.05)),
        lamp("BlinkerFR", (half_w - 0.05, front_y, fw), amber, 1, 4, size=(0.12, 0.1, 0.05)),
        lamp("BlinkerRL", (-half_w + 0.05, rear_y + 0.15, rw), amber, 1, 4, size=(0.12, 0.1, 0.05)),
        lamp("BlinkerRR", (half_w - 0.05, rear_y + 0.15, rw), amber, 1, 4, size=(0.12, 0.1, 0.05)),
        lamp("StopL", (-half_w + 0.2, rear_y, rw), red, 1, 5, size=(0.2, 0.12, 0.05)),
        lamp("StopR", (half_w - 0.2, rear_y, rw), red, 1, 5, size=(0.2, 0.12, 0.05)),
        lamp("ReverseL", (-half_w + 0.45, rear_y, rw), white, 1, 6, size=(0.12, 0.1, 0.05)),
        lamp("ReverseR", (half_w - 0.45, rear_y, rw), white, 1, 6, size=(0.12, 0.1, 0.05)),
        node("projection_light", (0, front_y + 0.3, fw + 0.2), (10, 0, 0), active=False, comps=[
            {"type": "Projector", "nearClipPlane": 0.5, "farClipPlane": 15, "fieldOfView": 70}]),
    ])


def lamp_fields(lights):
    """The Vehicle's lamp lists for the lamps of lamps_set() under the object path `lights`."""
    if not LIGHTS_WIRED:
        return {}
    p = lights + "/"
    return {"projection_light": p + "projection_light",
            "stops": [p + "StopL", p + "StopR"], "blinkers_left": [p + "BlinkerFL", p + "BlinkerRL"],
            "blinkers_right": [p + "BlinkerFR", p + "BlinkerRR"], "low_beam": [p + "HeadlightL", p + "HeadlightR"],
            "high_beam": [p + "HighBeamL", p + "HighBeamR"], "rear_lights": [p + "ReverseL", p + "ReverseR"]}


def cameras(look_y, seat, top, view_distance, view_height=20, min_distance=3.8, length=6.0):
    return node("Cameras", children=[
        point("CameraLookAtPoint", (0, look_y, 0)),
        point("interiorCamera", seat),
        node("topCamera", top, (25, 0, 0)),
        node("leftCamera", (-length, look_y, 0), (10, 90, 0)),
        node("rightCamera", (length, look_y, 0), (10, -90, 0)),
        node("upCamera", (0, look_y + 12, -2), (80, 0, 0)),
    ]), {"type": "VehicleCameras", "needs_interior_change": True, "needs_human_hide": False,
         "interiorMesh": "Interior", "exteriorMesh": "Body", "human_mesh": "Body/Cab/Driver",
         "interiorCamera": "Cameras/interiorCamera", "topCamera": "Cameras/topCamera",
         "leftCamera": "Cameras/leftCamera", "rightCamera": "Cameras/rightCamera", "upCamera": "Cameras/upCamera",
         "CameraLookAtPoint": "Cameras/CameraLookAtPoint", "viewDistance": num(view_distance),
         "viewHeight": num(view_height), "viewMinDistance": num(min_distance)}


def cab(pos, size, color, seat_y):
    """A cab box with a windscreen and a driver figure (hidden in the interior view by content choice)."""
    glass = (0.35, 0.5, 0.6, 1)
    w, h, d = size
    return node("Cab", pos, comps=mesh("box", size, color), children=[
        box("Windscreen", (0, h * 0.15, d / 2 + 0.01), (w * 0.85, h * 0.45, 0.04), glass),
        box("WindowL", (-w / 2 - 0.01, h * 0.15, 0), (0.04, h * 0.4, d * 0.7), glass),
        box("WindowR", (w / 2 + 0.01, h * 0.15, 0), (0.04, h * 0.4, d * 0.7), glass),
        node("Driver", (-w * 0.2, seat_y - pos[1], 0), comps=mesh("capsule", (0.5, 1.3, 0.5), (0.9, 0.55, 0.2, 1))),
    ])


def interior(seat):
    return node("Interior", active=False, children=[
        box("Dashboard", (seat[0], seat[1] - 0.35, seat[2] + 0.7), (1.6, 0.3, 0.4), (0.12, 0.12, 0.13, 1)),
        # The column holds the tilt, so the wheel turns about its own axis (the steering clip).
        node("SteeringColumn", (seat[0], seat[1] - 0.15, seat[2] + 0.45), (60, 0, 0), children=[
            cyl("SteeringWheel", (0, 0, 0), 0.4, 0.04, (0.05, 0.05, 0.05, 1), children=[
                box("Spoke", (0, 0.03, 0), (0.36, 0.02, 0.05), (0.3, 0.3, 0.32, 1))])]),
    ])


def drivetrain(ratios, final, power, torque, idle, max_rpm, power_rpm, torque_rpm, up, down):
    return {"type": "Drivetrain", "gearRatios": [num(r) for r in ratios], "finalRatio": num(final),
            "maxPower": num(power), "maxPowerRpm": num(power_rpm), "maxTorque": num(torque),
            "maxTorqueRpm": num(torque_rpm), "idleRpm": num(idle), "maxRpm": num(max_rpm), "automatic": True,
            "shiftUpRpm": num(up), "shiftDownRpm": num(down), "clutchEngageRpm": num(idle + 300),
            "engineInertia": 0.6, "startRunning": False, "startGear": 1,
            # A starter strong enough for the engine's own drag at cranking speed, which grows with its torque.
            "starterTorque": num(max(60.0, torque * 0.3))}


class VehicleSpec:
    def __init__(self, name, vid, category, mass, com_y, wheels, steer, drive, body_boxes, extra_children,
                 dt, cams, lights, colliders, max_steer=32.0, offroad=False, vehicle_extra=None, brake=6000.0,
                 lights_path="Lights"):
        self.__dict__.update(locals())


def build_vehicle(v):
    """A drivable template: body, colliders, wheels, lamps, camera anchors and the components."""
    wheel_nodes = v.wheels
    body = node("Body", children=v.body_boxes)
    cams_node, cams_comp = v.cams
    seat = None
    for c in cams_node["children"]:
        if c["name"] == "interiorCamera":
            seat = c["position"]
    children = [body, node("Wheels", children=wheel_nodes), v.lights, cams_node, interior(seat)] + v.extra_children
    car_wheels = []
    for w in wheel_nodes:
        n = w["name"]
        car_wheels.append({"collider": "Wheels/" + n, "visual": "Wheels/" + n + "/Visual",
                           "steer": n in v.steer, "drive": n in v.drive, "handbrake": n not in v.steer})
    # The centre of mass sits low, above the middle of the wheels, so the springs share the weight evenly.
    com_z = sum(w["position"][2] for w in wheel_nodes) / len(wheel_nodes)
    com = vec(0, v.com_y, com_z)
    comps = [{"type": "Rigidbody", "mass": num(v.mass), "drag": 0.05, "angularDrag": 0.8,
              "centerOfMass": com, "useCenterOfMass": True}]
    for center, size in v.colliders:
        comps.append({"type": "BoxCollider", "center": vec(*center), "size": vec(*size)})
    comps += [
        v.dt,
        {"type": "VehicleController", "wheels": car_wheels, "maxSteerAngle": num(v.max_steer),
         "brakeTorque": num(v.brake), "handbrakeTorque": num(v.brake * 2), "useCenterOfMass": True,
         "centerOfMass": com, "vehicle": ".#Vehicle"},
        {"type": "VehicleDynamics"},
        {"type": "VehicleSoundController", "playsounds": True},
        {"type": "MeshDamage", "meshNames": ["Body/Cab"]},
        cams_comp,
        dict({"type": "Vehicle", "id": v.vid, "category": v.category, "soundController": ".#VehicleSoundController",
              "vehicleController": ".#VehicleController", "rigidbody": ".#Rigidbody"},
             **(v.vehicle_extra or {}), **({"isOffroad": v.offroad} if LIGHTS_WIRED else {}),
             **lamp_fields(v.lights_path)),
    ]
    root = node(v.name, comps=comps, children=children)
    return set_layer(root, LAYER_PLAYER_VEHICLE)


def truck_wheels(radius, width, half_track, axles, suspension, mass, color):
    """Wheels on axles at the given z positions: front (steered) first, then rear ones."""
    names = []
    nodes = []
    per_wheel = mass / (2 * len(axles))
    labels = ["F"] + (["M"] if len(axles) == 3 else []) + ["R"]
    for label, z in zip(labels, axles):
        for side, x in (("L", -half_track), ("R", half_track)):
            n = "Wheel" + label + side
            names.append(n)
            nodes.append(wheel(n, (x, z), radius, width, suspension, per_wheel, color))
    return nodes


def track_wheels(radius, half_track, zs, mass):
    """Hidden road wheels of a tracked machine, inside the track boxes."""
    nodes = []
    per_wheel = mass / (2 * len(zs))
    labels = ["F", "M", "R"] if len(zs) == 3 else ["F", "R"]
    for label, z in zip(labels, zs):
        for side, x in (("L", -half_track), ("R", half_track)):
            w = wheel("Wheel" + label + side, (x, z), radius, 0.6, 0.15, per_wheel, (0.2, 0.2, 0.2, 1))
            w["children"][0]["active"] = False   # the track boxes show the running gear
            nodes.append(w)
    return nodes


def tracks(half_track, length, height, width=0.7):
    dark = (0.1, 0.1, 0.1, 1)
    return [box("TrackL", (-half_track, height / 2, 0), (width, height, length), dark),
            box("TrackR", (half_track, height / 2, 0), (width, height, length), dark)]


def vehicles():
    out = {}
    Y = (0.95, 0.72, 0.08, 1)      # machine yellow
    grey = (0.35, 0.36, 0.38, 1)
    dark = (0.15, 0.15, 0.16, 1)
    earth = (0.42, 0.3, 0.18, 1)

    # Dumper truck (id 0): six wheels, a dump body "dipper" hinged at its rear edge with a tailgate.
    mass = 12000
    r = 0.65
    body = [
        box("Chassis", (0, 1.05, -0.3), (2.3, 0.5, 7.6), dark),
        cab((0, 2.2, 2.6), (2.4, 1.8, 1.8), (0.85, 0.2, 0.15, 1), 2.3),
        box("Bumper", (0, 0.9, 3.75), (2.5, 0.35, 0.3), dark),
        node("dipper", (0, 1.4, -4.0), children=[
            box("Floor", (0, 0.1, 2.75), (2.5, 0.2, 5.5), (0.8, 0.18, 0.12, 1), collider=True),
            box("WallL", (-1.2, 0.7, 2.75), (0.1, 1.2, 5.5), (0.8, 0.18, 0.12, 1), collider=True),
            box("WallR", (1.2, 0.7, 2.75), (0.1, 1.2, 5.5), (0.8, 0.18, 0.12, 1), collider=True),
            box("WallFront", (0, 0.9, 5.45), (2.5, 1.6, 0.1), (0.8, 0.18, 0.12, 1), collider=True),
            node("dipper_door", (0, 1.3, 0), children=[
                box("Door", (0, -0.6, -0.05), (2.4, 1.2, 0.1), (0.75, 0.16, 0.1, 1), collider=True)]),
            box("pamant", (0, 0, 2.75), (2.3, 0.8, 5.2), earth, active=False),
            box("pamant_vertical", (0, 0.8, 2.75), (2.2, 1.2, 5.0), earth, active=False),
            point("falling_point", (0, 0.3, -0.2)),
        ]),
    ]
    out["dumpertruck"] = build_vehicle(VehicleSpec(
        "dumpertruck", 0, 1, mass, 0.7, truck_wheels(r, 0.55, 1.05, [2.4, -1.9, -3.4], 0.3, mass, grey),
        ["WheelFL", "WheelFR"], ["WheelML", "WheelMR", "WheelRL", "WheelRR"], body, [],
        drivetrain([-5.5, 0, 5.5, 3.4, 2.2, 1.5, 1.1, 0.85], 5.2, 280, 1800, 650, 2500, 2100, 1400, 2100, 1150),
        cameras(2.5, (-0.5, 2.6, 2.7), (0, 7.5, -9), 12, 18, 5, 7.0),
        lamps_set(3.9, -4.05, 1.2, 1.1, 1.0),
        [((0, 1.05, -0.3), (2.3, 0.5, 7.6)), ((0, 2.2, 2.6), (2.4, 1.8, 1.8))], offroad=True))

    # Excavator (id 1): tracks, a turret "base_pivot" turning on y, boom > stick > bucket on x.
    mass = 20000
    boom_len, stick_len = 5.6, 3.2
    ba, sa = 35.0, 55.0   # resting pitch of the boom (up) and of the stick (down), built into the meshes
    boom_tip = (0, boom_len * math.sin(math.radians(ba)), boom_len * math.cos(math.radians(ba)))
    stick_tip = (0, -stick_len * math.sin(math.radians(sa)), stick_len * math.cos(math.radians(sa)))
    bucket = node("bucket", stick_tip, children=[
        box("BucketBack", (0, -0.35, 0.15), (1.3, 0.8, 0.12), dark, collider=True),
        box("BucketFloor", (0, -0.75, 0.55), (1.3, 0.1, 0.8), dark, collider=True),
        box("BucketSideL", (-0.62, -0.45, 0.4), (0.06, 0.7, 0.7), dark),
        box("BucketSideR", (0.62, -0.45, 0.4), (0.06, 0.7, 0.7), dark),
        box("pamant_cupa", (0, -0.45, 0.5), (1.15, 0.5, 0.6), earth, active=False),
        point("follow_point", (0, -0.8, 0.6)),
        point("falling_particles", (0, -0.6, 0.6)),
    ])
    stick = node("stick", boom_tip, children=[
        box("StickMesh", (0, stick_tip[1] / 2, stick_tip[2] / 2), (0.45, 0.55, stick_len + 0.3), Y, rot=(sa, 0, 0)),
        bucket])
    boom = node("boom", (0, 1.2, 0.9), children=[
        box("BoomMesh", (0, boom_tip[1] / 2, boom_tip[2] / 2), (0.55, 0.7, boom_len + 0.3), Y, rot=(-ba, 0, 0)),
        stick])
    base_pivot = node("base_pivot", (0, 1.1, 0), children=[
        box("Turret", (0, 0.5, -0.4), (2.6, 1.0, 3.2), Y, collider=True),
        cab((-0.75, 1.85, 0.55), (1.0, 1.7, 1.3), Y, 1.8),
        box("Counterweight", (0, 0.6, -2.2), (2.6, 1.2, 0.8), dark, collider=True),
        box("EngineCover", (0.6, 1.25, -1.0), (1.3, 0.3, 2.0), Y),
        boom])
    body = tracks(1.1, 4.4, 0.9) + [box("Undercarriage", (0, 0.75, 0), (1.6, 0.5, 3.4), dark), base_pivot]
    ex_cams, ex_comp = cameras(2.5, (-0.95, 2.3, 0.6), (0, 8, -8), 14, 20, 6, 8.0)
    ex_comp["human_mesh"] = "Body/base_pivot/Cab/Driver"
    ex_cams["children"][1]["position"] = vec(-0.95, 3.05, 0.6)
    spec = VehicleSpec(
        "excavator", 1, 1, mass, 0.5, track_wheels(0.35, 1.1, [1.6, 0, -1.6], mass), ["WheelFL", "WheelFR"],
        ["WheelFL", "WheelFR", "WheelML", "WheelMR", "WheelRL", "WheelRR"], body, [],
        drivetrain([-6, 0, 6, 4], 10, 110, 700, 700, 2200, 2000, 1300, 2000, 1200),
        (ex_cams, ex_comp), lamps_set(1.2, -2.65, 1.2, 2.3, 1.5),
        [((0, 0.85, 0), (2.9, 1.3, 4.4)), ((0, 1.6, -0.4), (2.6, 1.0, 3.2))], max_steer=25, offroad=True,
        lights_path="Body/base_pivot/Lights")
    ex = build_vehicle(spec)
    # The lamps ride on the turret.
    lights = [c for c in ex["children"] if c["name"] == "Lights"][0]
    ex["children"].remove(lights)
    lights["position"] = vec(0, -1.1, 0)   # keeps the lamps at their heights above the ground
    find_child(ex, "Body/base_pivot")["children"].append(lights)
    for c in ex["components"]:
        if c["type"] == "MeshDamage":
            c["meshNames"] = ["Body/base_pivot/Cab"]
    out["excavator"] = ex

    # Bulldozer (id 3): tracks, push arm "brat" on x with the blade "bucket" on its end.
    mass = 18000
    blade = node("bucket", (0, -0.1, 1.6), children=[
        box("Blade", (0, 0.2, 0.2), (3.6, 1.4, 0.25), Y, collider=True),
        box("BladeEdge", (0, -0.5, 0.35), (3.6, 0.15, 0.2), dark, collider=True)])
    brat = node("brat", (0, 1.0, 1.2), children=[
        box("ArmL", (-1.3, 0, 0.8), (0.25, 0.3, 1.8), Y), box("ArmR", (1.3, 0, 0.8), (0.25, 0.3, 1.8), Y), blade])
    body = tracks(1.15, 3.8, 1.0) + [
        box("Hull", (0, 1.4, -0.2), (2.2, 1.0, 3.4), Y),
        cab((0, 2.6, -0.8), (1.6, 1.5, 1.5), Y, 2.5),
        box("Exhaust", (0.6, 2.3, 0.8), (0.15, 0.8, 0.15), dark),
        box("Ripper", (0, 0.8, -2.3), (1.6, 0.3, 0.4), dark), brat]
    out["bulldozer"] = build_vehicle(VehicleSpec(
        "bulldozer", 3, 1, mass, 0.55, track_wheels(0.38, 1.15, [1.4, 0, -1.4], mass), ["WheelFL", "WheelFR"],
        ["WheelFL", "WheelFR", "WheelML", "WheelMR", "WheelRL", "WheelRR"], body, [],
        drivetrain([-6, 0, 6, 4.2, 3], 9, 150, 900, 700, 2200, 2000, 1300, 2000, 1200),
        cameras(2.2, (-0.3, 2.8, -0.7), (0, 8, -8), 12, 20, 5, 7.0),
        lamps_set(-0.05, -1.95, 1.0, 2.3, 1.6),
        [((0, 1.0, -0.2), (2.9, 1.6, 3.8)), ((0, 2.6, -0.8), (1.6, 1.5, 1.5))], max_steer=25, offroad=True))

    # Cat-haul (id 2): articulated hauler look, six big wheels, dump body "dipper" with the load box.
    mass = 24000
    r = 0.85
    dipper = node("dipper", (0, 1.9, -5.0), children=[
        box("Floor", (0, 0.1, 2.9), (3.0, 0.2, 5.8), Y, collider=True),
        box("WallL", (-1.45, 0.8, 2.9), (0.1, 1.4, 5.8), Y, collider=True),
        box("WallR", (1.45, 0.8, 2.9), (0.1, 1.4, 5.8), Y, collider=True),
        box("WallFront", (0, 1.0, 5.75), (3.0, 1.8, 0.1), Y, collider=True),
        node("trigger_incarcatura", (0, 0.9, 2.9), comps=[
            {"type": "BoxCollider", "isTrigger": True, "size": [2.8, 1.6, 5.6]}]),
        point("rocks_spawn_mp", (0, 1.2, 2.9)),
    ])
    body = [
        box("FrontFrame", (0, 1.4, 2.6), (2.2, 0.8, 2.6), Y),
        box("Hitch", (0, 1.3, 0.9), (0.8, 0.6, 1.0), dark),
        box("RearFrame", (0, 1.3, -2.4), (2.2, 0.5, 5.0), dark),
        cab((0, 2.7, 2.9), (2.0, 1.6, 1.6), Y, 2.7), dipper]
    out["cathaul"] = build_vehicle(VehicleSpec(
        "cathaul", 2, 1, mass, 0.8, truck_wheels(r, 0.75, 1.25, [2.8, -1.8, -3.7], 0.35, mass, grey),
        ["WheelFL", "WheelFR"], ["WheelFL", "WheelFR", "WheelML", "WheelMR", "WheelRL", "WheelRR"], body, [],
        drivetrain([-5, 0, 5, 3.2, 2.1, 1.45, 1.05], 6.5, 300, 2000, 650, 2300, 2000, 1400, 1950, 1100),
        cameras(3.0, (-0.4, 3.1, 3.0), (0, 9, -11), 14, 18, 6, 8.0),
        lamps_set(3.95, -5.05, 1.3, 1.5, 1.2),
        [((0, 1.4, 2.6), (2.2, 0.8, 2.6)), ((0, 1.3, -2.4), (2.2, 0.5, 5.0)), ((0, 2.7, 2.9), (2.0, 1.6, 1.6))],
        offroad=True))

    # Log truck (id 4): timber crane behind the cab: "brat_baza" (y) > "brat_2" (x, arm along its +y)
    # > "brat_extensibil" (slides along y) > claws "claw1", "claw2" (x); "clamp_hook" hangs from the
    # extension; the bed carries the log count point "inside_trailer_trigger".
    mass = 14000
    r = 0.55
    claws = node("ClawHead", (0, 3.2, 0), children=[
        node("clamp_hook", (0, 0, 0), children=[
            box("Rotator", (0, -0.25, 0), (0.3, 0.5, 0.3), dark),
            node("claw1", (0, -0.5, 0.1), children=[box("Claw1Mesh", (0, -0.5, 0.3), (1.0, 1.0, 0.12), dark)]),
            node("claw2", (0, -0.5, -0.1), children=[box("Claw2Mesh", (0, -0.5, -0.3), (1.0, 1.0, 0.12), dark)]),
            point("log_pos_in_claws", (0, -1.0, 0))])])
    ext = node("brat_extensibil", (0, 2.0, 0), children=[
        box("ExtensionMesh", (0, 1.6, 0), (0.22, 3.2, 0.22), grey), claws])
    brat2 = node("brat_2", (0, 2.6, 0), (70, 0, 0), children=[
        box("Arm2Mesh", (0, 1.8, 0), (0.3, 3.6, 0.3), (0.25, 0.45, 0.25, 1)), ext])
    crane = node("brat_baza", (0, 1.4, 0.9), (0, 180, 0), children=[
        cyl("Column", (0, 1.2, 0), 0.5, 2.6, (0.25, 0.45, 0.25, 1)), brat2])
    body = [
        box("Chassis", (0, 1.0, -1.0), (2.1, 0.4, 8.6), dark),
        cab((0, 2.1, 2.4), (2.4, 1.8, 1.9), (0.15, 0.4, 0.2, 1), 2.2),
        box("Bed", (0, 1.35, -3.0), (2.4, 0.3, 5.2), (0.35, 0.25, 0.15, 1), collider=True),
        box("StakeFL", (-1.15, 2.1, -0.8), (0.12, 1.4, 0.12), dark), box("StakeFR", (1.15, 2.1, -0.8), (0.12, 1.4, 0.12), dark),
        box("StakeRL", (-1.15, 2.1, -5.2), (0.12, 1.4, 0.12), dark), box("StakeRR", (1.15, 2.1, -5.2), (0.12, 1.4, 0.12), dark),
        node("inside_trailer_trigger", (0, 1.9, -3.0), comps=[
            {"type": "BoxCollider", "isTrigger": True, "size": [2.2, 0.8, 5.0]}]),
        point("logs_spawn_mp", (0, 2.2, -3.0)),
        crane]
    out["logtruck"] = build_vehicle(VehicleSpec(
        "logtruck", 4, 1, mass, 0.75, truck_wheels(r, 0.5, 1.0, [2.5, -3.0, -4.4], 0.3, mass, grey),
        ["WheelFL", "WheelFR"], ["WheelML", "WheelMR", "WheelRL", "WheelRR"], body, [],
        drivetrain([-5.5, 0, 5.5, 3.5, 2.3, 1.6, 1.15, 0.85], 5.0, 300, 1900, 650, 2500, 2100, 1400, 2100, 1150),
        cameras(2.6, (-0.5, 2.7, 2.5), (0, 8, -10), 13, 18, 5, 8.0),
        lamps_set(3.4, -5.7, 1.2, 1.1, 1.0),
        [((0, 1.0, -1.0), (2.1, 0.4, 8.6)), ((0, 2.1, 2.4), (2.4, 1.8, 1.9))], offroad=True))

    # Forklift (id 5): mast "brat" (tilts on x) with the forks "furca" sliding up its local y.
    mass = 4500
    furca = node("furca", (0, 0.15, 0.25), children=[
        box("Carriage", (0, 0.4, 0), (1.2, 0.8, 0.08), dark),
        box("ForkL", (-0.35, 0.02, 0.6), (0.12, 0.05, 1.2), dark, collider=True),
        box("ForkR", (0.35, 0.02, 0.6), (0.12, 0.05, 1.2), dark, collider=True)])
    mast = node("brat", (0, 0.25, 1.15), children=[
        box("MastL", (-0.5, 1.3, 0), (0.1, 2.6, 0.12), dark), box("MastR", (0.5, 1.3, 0), (0.1, 2.6, 0.12), dark),
        furca])
    body = [
        box("Chassis", (0, 0.65, 0), (1.2, 0.7, 2.2), (0.95, 0.5, 0.05, 1)),
        box("Counterweight", (0, 0.9, -1.0), (1.2, 0.9, 0.5), dark),
        node("Cab", (0, 1.6, -0.1), comps=mesh("box", (1.1, 0.08, 1.2), dark), children=[
            box("PostFL", (-0.5, -0.55, 0.55), (0.06, 1.1, 0.06), dark), box("PostFR", (0.5, -0.55, 0.55), (0.06, 1.1, 0.06), dark),
            box("PostRL", (-0.5, -0.55, -0.55), (0.06, 1.1, 0.06), dark), box("PostRR", (0.5, -0.55, -0.55), (0.06, 1.1, 0.06), dark),
            node("Driver", (0, -0.6, -0.1), comps=mesh("capsule", (0.5, 1.2, 0.5), (0.9, 0.55, 0.2, 1)))]),
        mast]
    out["forklift"] = build_vehicle(VehicleSpec(
        "forklift", 5, 0, mass, 0.35, truck_wheels(0.35, 0.3, 0.55, [0.7, -0.75], 0.08, mass, grey),
        ["WheelRL", "WheelRR"], ["WheelFL", "WheelFR"], body, [],
        drivetrain([-4, 0, 4, 2.4], 8, 45, 220, 800, 3000, 2600, 1600, 2600, 1400),
        cameras(1.5, (0, 1.55, -0.2), (0, 5, -5), 7, 20, 3.8, 4.0),
        lamps_set(0.15, -1.28, 0.55, 1.55, 0.9),
        [((0, 0.65, 0), (1.2, 0.7, 2.2)), ((0, 0.9, -1.0), (1.2, 0.9, 0.5))], max_steer=45))

    # Crane "macara" (id 7): tracks, slewing base "baza" (y) > luffing arm "brat_rotibil" (x) >
    # telescopic "brat_extensibil" (slides along z) > hook chain "lant_extensibil" (scales along y)
    # > "hook_pos"; the "hook" with its "container_pos" follows hook_pos.
    mass = 22000
    chain = node("lant_extensibil", (0, 0, 5.5), children=[
        cyl("ChainMesh", (0, -0.5, 0), 0.06, 1.0, dark), point("hook_pos", (0, -1.0, 0))])
    ext = node("brat_extensibil", (0, 0, 3.666), children=[
        box("ExtensionMesh", (0, 0, 2.7), (0.45, 0.45, 5.6), Y), chain])
    luff = node("brat_rotibil", (0, 1.2, -0.6), (-30, 0, 0), children=[
        box("ArmMesh", (0, 0, 2.8), (0.6, 0.6, 6.2), Y), ext])
    baza = node("baza", (0, 1.1, 0), children=[
        box("Deck", (0, 0.4, -0.6), (2.6, 0.8, 3.4), Y, collider=True),
        cab((-0.85, 1.5, 0.7), (0.9, 1.4, 1.2), Y, 1.5),
        box("Counterweight", (0, 0.7, -2.4), (2.6, 1.2, 0.8), dark), luff])
    hook = node("hook", (0, 4, 6), children=[
        box("HookBlock", (0, 0, 0), (0.4, 0.5, 0.3), (0.8, 0.1, 0.1, 1)),
        cyl("HookCurve", (0, -0.35, 0), 0.25, 0.15, dark),
        point("container_pos", (0, -1.2, 0))])
    hook_trigger = {"type": "BoxCollider", "isTrigger": True, "size": [0.8, 0.6, 0.8], "center": [0, -0.6, 0]}
    hook["components"] = [hook_trigger]
    body = tracks(1.15, 4.2, 0.9) + [box("Undercarriage", (0, 0.75, 0), (1.6, 0.5, 3.2), dark), baza]
    mc_cams, mc_comp = cameras(2.5, (-0.85, 3.0, 0.7), (0, 9, -9), 15, 22, 6, 8.0)
    mc_comp["human_mesh"] = "Body/baza/Cab/Driver"
    spec = VehicleSpec(
        "macara", 7, 1, mass, 0.5, track_wheels(0.35, 1.15, [1.5, 0, -1.5], mass), ["WheelFL", "WheelFR"],
        ["WheelFL", "WheelFR", "WheelML", "WheelMR", "WheelRL", "WheelRR"], body, [hook],
        drivetrain([-6, 0, 6, 4], 10, 120, 750, 700, 2200, 2000, 1300, 2000, 1200),
        (mc_cams, mc_comp), lamps_set(1.3, -2.65, 1.2, 2.2, 1.5),
        [((0, 0.85, 0), (2.9, 1.3, 4.2)), ((0, 1.5, -0.6), (2.6, 0.8, 3.4))], max_steer=25, offroad=True)
    mc = build_vehicle(spec)
    for c in mc["components"]:
        if c["type"] == "MeshDamage":
            c["meshNames"] = ["Body/baza/Cab"]
    out["macara"] = mc

    # Flatbed truck (id 6): a tractor unit with the hitch "trailer_attach" for the flatbed trailer.
    mass = 9000
    r = 0.55
    body = [
        box("Chassis", (0, 1.0, -0.6), (2.1, 0.4, 6.2), dark),
        cab((0, 2.15, 1.8), (2.45, 2.0, 2.0), (0.15, 0.3, 0.75, 1), 2.2),
        box("FifthWheel", (0, 1.3, -2.2), (1.2, 0.2, 1.2), (0.3, 0.3, 0.3, 1)),
        box("FuelTank", (-1.1, 0.9, -0.4), (0.4, 0.5, 1.2), grey)]
    fb = build_vehicle(VehicleSpec(
        "flatbed", 6, 1, mass, 0.7, truck_wheels(r, 0.5, 1.0, [1.8, -2.3, -3.6], 0.3, mass, grey),
        ["WheelFL", "WheelFR"], ["WheelML", "WheelMR", "WheelRL", "WheelRR"], body,
        [set_layer(point("trailer_attach", (0, 0, -2.2)), LAYER_PLAYER_VEHICLE)],
        drivetrain([-5.5, 0, 5.5, 3.5, 2.3, 1.6, 1.15, 0.85], 4.8, 320, 2000, 650, 2500, 2100, 1400, 2100, 1150),
        cameras(2.6, (-0.5, 2.8, 1.9), (0, 8, -10), 12, 18, 5, 8.0),
        lamps_set(2.85, -3.75, 1.2, 1.1, 1.0),
        [((0, 1.0, -0.6), (2.1, 0.4, 6.2)), ((0, 2.15, 1.8), (2.45, 2.0, 2.0))],
        vehicle_extra={"trailer_attach": "trailer_attach"}))
    out["flatbed"] = fb

    # Garbage truck (id 8): a rear lifter "brat_baza" > "brat_2" turning on their z axes (their mount
    # faces sideways, so z runs across the truck); the bin sits at "garbage_pos_in".
    mass = 13000
    r = 0.55
    green = (0.2, 0.55, 0.25, 1)
    arm2 = node("brat_2", (0, -0.9, 0), children=[
        box("Arm2Mesh", (0, -0.3, 0), (0.2, 0.6, 1.4), grey),
        box("BinCradle", (0.25, -0.6, 0), (0.1, 0.4, 1.2), dark),
        point("garbage_pos_in", (0.65, -0.6, 0))])
    lifter = node("LifterMount", (0, 2.6, -4.3), (0, 90, 0), children=[
        node("brat_baza", (0, 0, 0), children=[box("ArmMesh", (0, -0.45, 0), (0.2, 0.9, 1.6), grey), arm2])])
    body = [
        box("Chassis", (0, 1.0, -0.8), (2.1, 0.4, 7.4), dark),
        cab((0, 2.1, 2.3), (2.45, 1.9, 1.8), (0.95, 0.95, 0.95, 1), 2.2),
        box("Hopper", (0, 2.3, -1.6), (2.5, 2.6, 5.0), green, collider=True),
        box("Tailgate", (0, 2.1, -4.15), (2.5, 2.2, 0.3), green),
        point("garbage_fall_particles", (0, 3.2, -3.8)), lifter]
    out["garbagetruck"] = build_vehicle(VehicleSpec(
        "garbagetruck", 8, 1, mass, 0.8, truck_wheels(r, 0.5, 1.0, [2.3, -2.4, -3.7], 0.3, mass, grey),
        ["WheelFL", "WheelFR"], ["WheelML", "WheelMR", "WheelRL", "WheelRR"], body, [],
        drivetrain([-5.5, 0, 5.5, 3.5, 2.3, 1.6, 1.15], 5.0, 260, 1600, 650, 2500, 2100, 1400, 2100, 1150),
        cameras(2.8, (-0.5, 2.7, 2.4), (0, 8, -10), 12, 18, 5, 8.0),
        lamps_set(3.25, -4.35, 1.2, 1.1, 1.0),
        [((0, 1.0, -0.8), (2.1, 0.4, 7.4)), ((0, 2.1, 2.3), (2.45, 1.9, 1.8))]))

    # Cement mixer (id 9): the drum "cifa_rotibila" turns on its z axis; "ciment_cifa" is the load.
    mass = 14000
    r = 0.55
    drum = node("cifa_rotibila", (0, 2.6, -1.8), (-12, 0, 0), children=[
        cyl("DrumMesh", (0, 0, 0), 2.2, 4.4, (0.9, 0.9, 0.88, 1), rot=(90, 0, 0)),
        box("Fin", (0, 1.05, 0), (0.2, 0.2, 4.0), (0.6, 0.1, 0.1, 1)),
        cyl("ciment_cifa", (0, 0, 0), 1.9, 3.8, (0.55, 0.55, 0.55, 1), rot=(90, 0, 0), active=False)])
    body = [
        box("Chassis", (0, 1.0, -0.9), (2.1, 0.4, 7.2), dark),
        cab((0, 2.1, 2.2), (2.45, 1.9, 1.8), (0.95, 0.55, 0.1, 1), 2.2),
        box("Chute", (0, 1.9, -4.4), (0.5, 0.2, 1.2), grey, rot=(20, 0, 0)),
        point("refill_particles", (0, 4.2, -3.6)), point("fall_particles", (0, 1.6, -5.0)), drum]
    out["cementtruck"] = build_vehicle(VehicleSpec(
        "cementtruck", 9, 1, mass, 0.8, truck_wheels(r, 0.5, 1.0, [2.2, -2.4, -3.7], 0.3, mass, grey),
        ["WheelFL", "WheelFR"], ["WheelML", "WheelMR", "WheelRL", "WheelRR"], body, [],
        drivetrain([-5.5, 0, 5.5, 3.5, 2.3, 1.6, 1.15], 5.0, 260, 1600, 650, 2500, 2100, 1400, 2100, 1150),
        cameras(2.8, (-0.5, 2.7, 2.3), (0, 8, -10), 12, 18, 5, 8.0),
        lamps_set(3.15, -4.55, 1.2, 1.1, 1.0),
        [((0, 1.0, -0.9), (2.1, 0.4, 7.2)), ((0, 2.1, 2.2), (2.45, 1.9, 1.8)), ((0, 2.6, -1.8), (2.2, 2.2, 4.4))]))

    # Tow truck (id 10): the boom "base_pivot" (written as (0, -90, z)) with the tow chain
    # "extending_chain" (scales along y) ending in "hook_pos"; the "hook" follows it; two beacons.
    mass = 7000
    r = 0.5
    amber = (1.0, 0.55, 0.05, 1)
    chain = node("extending_chain", (-2.6, 0.9, 0), children=[
        cyl("ChainMesh", (0, -0.05, 0), 0.05, 0.1, dark), point("hook_pos", (0, -0.1, 0))])
    boomtow = node("base_pivot", (0, 1.9, -2.2), (0, -90, 0), children=[
        box("BoomMesh", (-1.3, 0.45, 0), (2.8, 0.3, 0.3), (0.85, 0.85, 0.2, 1), rot=(0, 0, -20)), chain])
    hook = node("hook", (0, 1.5, -4.9), children=[
        box("HookMesh", (0, 0, 0), (0.25, 0.3, 0.15), dark), point("car_pos", (0, -0.4, -1.5))],
        comps=[{"type": "BoxCollider", "isTrigger": True, "size": [1.0, 1.0, 1.0]}])
    body = [
        box("Chassis", (0, 0.95, -0.8), (2.0, 0.4, 6.0), dark),
        cab((0, 2.0, 1.5), (2.3, 1.8, 1.8), (0.9, 0.9, 0.2, 1), 2.1),
        box("Deck", (0, 1.3, -2.2), (2.2, 0.3, 3.0), grey),
        lamp("Siren_L", (-0.7, 3.0, 1.6), amber, 1, 8, size=(0.3, 0.2, 0.3)),
        lamp("Siren_R", (0.7, 3.0, 1.6), amber, 1, 8, size=(0.3, 0.2, 0.3)), boomtow]
    out["towtruck"] = build_vehicle(VehicleSpec(
        "towtruck", 10, 1, mass, 0.7, truck_wheels(r, 0.45, 0.95, [1.9, -2.5], 0.3, mass, grey),
        ["WheelFL", "WheelFR"], ["WheelRL", "WheelRR"], body, [hook],
        drivetrain([-5, 0, 5, 3.2, 2.1, 1.5, 1.1, 0.85], 4.6, 220, 1100, 700, 2800, 2400, 1500, 2400, 1250),
        cameras(2.4, (-0.5, 2.6, 1.6), (0, 7, -9), 11, 18, 5, 7.0),
        lamps_set(2.4, -3.75, 1.15, 1.0, 1.0),
        [((0, 0.95, -0.8), (2.0, 0.4, 6.0)), ((0, 2.0, 1.5), (2.3, 1.8, 1.8))]))

    # Snow plough (id 11): a truck with the plough blade in front and the spreader behind.
    mass = 11000
    r = 0.6
    plough = node("plough", (0, 0.7, 4.3), (0, 0, 0), children=[
        box("Blade", (0, 0, 0), (3.4, 1.1, 0.2), (0.95, 0.45, 0.05, 1), rot=(0, 25, 0), collider=True)])
    body = [
        box("Chassis", (0, 1.0, -0.5), (2.1, 0.4, 7.0), dark),
        cab((0, 2.2, 2.4), (2.45, 1.9, 1.9), (0.95, 0.45, 0.05, 1), 2.3),
        box("Spreader", (0, 2.2, -2.0), (2.3, 1.8, 3.4), grey, collider=True),
        point("snow_particles", (1.6, 0.8, 4.3)), plough,
        lamp("Beacon", (0, 3.2, 2.4), (1.0, 0.55, 0.05, 1), 1, 8, size=(0.3, 0.2, 0.3))]
    out["snowtruck"] = build_vehicle(VehicleSpec(
        "snowtruck", 11, 1, mass, 0.75, truck_wheels(r, 0.5, 1.0, [2.3, -2.2, -3.5], 0.3, mass, grey),
        ["WheelFL", "WheelFR"], ["WheelFL", "WheelFR", "WheelML", "WheelMR", "WheelRL", "WheelRR"], body, [],
        drivetrain([-5.5, 0, 5.5, 3.5, 2.3, 1.6, 1.15, 0.85], 5.0, 280, 1800, 650, 2500, 2100, 1400, 2100, 1150),
        cameras(2.7, (-0.5, 2.8, 2.5), (0, 8, -10), 12, 18, 5, 8.0),
        lamps_set(3.35, -4.05, 1.2, 1.1, 1.0),
        [((0, 1.0, -0.5), (2.1, 0.4, 7.0)), ((0, 2.2, 2.4), (2.45, 1.9, 1.9))], offroad=True))

    for name in EFFECTS:
        add_effects(out[name], name)
    out["flatbed_trailer"] = flatbed_trailer()
    return out


def flatbed_trailer():
    """The flatbed's trailer: a bed with three walls that swing on their local z axes (left closed
    at 1 and open at 179 degrees, right -1 and -179, back -179 and -1); it starts open for loading."""
    mass = 5000
    r = 0.5
    grey = (0.35, 0.36, 0.38, 1)
    bed_color = (0.55, 0.35, 0.18, 1)
    wall_color = (0.2, 0.35, 0.7, 1)
    L, Wd = 9.0, 2.5
    zc = -L / 2 - 1.8  # bed centre: the bed starts behind the truck's chassis, the neck reaches the hitch
    walls = [
        node("wall_left", (-Wd / 2, 1.4, zc), (0, 0, 179), children=[
            box("WallMesh", (0, 0.5, 0), (0.08, 1.0, L), wall_color)]),
        node("wall_right", (Wd / 2, 1.4, zc), (0, 0, -179), children=[
            box("WallMesh", (0, 0.5, 0), (0.08, 1.0, L), wall_color)]),
        node("wall_back", (0, 1.4, zc - L / 2), (0, 0, -1), children=[
            box("WallMesh", (0, -0.5, 0), (Wd, 1.0, 0.08), wall_color)]),
    ]
    children = [
        node("Body", children=[
            box("Bed", (0, 1.25, zc), (Wd, 0.3, L), bed_color),
            box("Frame", (0, 0.95, zc), (1.2, 0.3, L), grey),
            box("Neck", (0, 1.45, -0.9), (1.2, 0.2, 1.8), grey),
            box("LandingGear", (0, 0.55, -2.4), (1.6, 0.5, 0.15), grey)] + walls),
        node("Wheels", children=[
            wheel("WheelML", (-0.95, zc - 2.4), r, 0.45, 0.25, mass / 4, grey),
            wheel("WheelMR", (0.95, zc - 2.4), r, 0.45, 0.25, mass / 4, grey),
            wheel("WheelRL", (-0.95, zc - 3.6), r, 0.45, 0.25, mass / 4, grey),
            wheel("WheelRR", (0.95, zc - 3.6), r, 0.45, 0.25, mass / 4, grey)]),
        node("inside_trigger_col", (0, 2.0, zc), comps=[
            {"type": "BoxCollider", "isTrigger": True, "size": [Wd, 1.2, L]}]),
        point("load_spawn_mp", (0, 1.8, zc)),
        point("hitch", (0, 1.3, 0)),
        node("Lights", children=[
            lamp("StopL", (-1.0, 1.0, zc - L / 2 - 0.05), (0.95, 0.05, 0.05, 1), 1, 5, size=(0.2, 0.12, 0.05)),
            lamp("StopR", (1.0, 1.0, zc - L / 2 - 0.05), (0.95, 0.05, 0.05, 1), 1, 5, size=(0.2, 0.12, 0.05)),
            lamp("BlinkerL", (-1.2, 1.15, zc - L / 2 - 0.05), (1.0, 0.55, 0.05, 1), 1, 4, size=(0.12, 0.1, 0.05)),
            lamp("BlinkerR", (1.2, 1.15, zc - L / 2 - 0.05), (1.0, 0.55, 0.05, 1), 1, 4, size=(0.12, 0.1, 0.05)),
            lamp("PositionL", (-0.75, 1.0, zc - L / 2 - 0.05), (0.8, 0.05, 0.05, 1), 1, 3, size=(0.12, 0.08, 0.05)),
            lamp("PositionR", (0.75, 1.0, zc - L / 2 - 0.05), (0.8, 0.05, 0.05, 1), 1, 3, size=(0.12, 0.08, 0.05)),
            lamp("Reverse", (0, 1.0, zc - L / 2 - 0.05), (1.0, 0.97, 0.88, 1), 1, 6, size=(0.12, 0.1, 0.05)),
        ]),
    ]
    comps = [
        {"type": "Rigidbody", "mass": mass, "drag": 0.05, "angularDrag": 0.8, "centerOfMass": vec(0, 0.8, zc),
         "useCenterOfMass": True},
        {"type": "BoxCollider", "center": vec(0, 1.1, zc), "size": vec(Wd, 0.6, L)},
        {"type": "BoxCollider", "center": vec(0, 1.45, -0.9), "size": vec(1.2, 0.2, 1.8)},
        # The landing gear holds the nose up when no truck does.
        {"type": "BoxCollider", "center": vec(0, 0.55, -2.4), "size": vec(1.6, 0.5, 0.15)},
        {"type": "VehicleSoundController", "playsounds": False},
        dict({"type": "Trailer", "rigidbody": ".#Rigidbody"}, **({
            "stops": ["Lights/StopL", "Lights/StopR"], "blinkers_left": ["Lights/BlinkerL"],
            "blinkers_right": ["Lights/BlinkerR"], "pozitii_spate": ["Lights/PositionL", "Lights/PositionR"],
            "rear_lights": ["Lights/Reverse"]} if LIGHTS_WIRED else {})),
        {"type": "FlatBedTrailer", "wall_left": "Body/wall_left", "wall_right": "Body/wall_right",
         "wall_back": "Body/wall_back", "load_spawn_mp": "load_spawn_mp"},
    ]
    return set_layer(node("flatbed_trailer", comps=comps, children=children), LAYER_PLAYER_VEHICLE)


def find_child(n, path):
    for part in path.split("/"):
        n = [c for c in n.get("children", []) if c["name"] == part][0]
    return n


# ---- vehicle sounds and effects ------------------------------------------------------------------

def audio(name, clip, loop=False, volume=1.0, spatial=1.0, min_distance=8.0, pitch=1.0):
    """A child with an AudioSource that waits to be played."""
    src = {"type": "AudioSource", "clip": clip, "volume": num(volume), "loop": loop, "playOnAwake": False,
           "spatialBlend": num(spatial), "minDistance": num(min_distance), "maxDistance": 300}
    if pitch != 1.0:
        src["pitch"] = num(pitch)
    return node(name, comps=[src])


def exhaust_smoke(pos):
    """Grey puffs rising from the pipe; the Vehicle plays them and sets their rate by the revolutions."""
    return node("ExhaustSmoke", pos, (-90, 0, 0), comps=[{
        "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1,
        "startLifetime": 1.5, "startLifetimeMax": 2.5, "startSpeed": 1.0, "startSpeedMax": 1.8,
        "startSize": 0.25, "startSizeMax": 0.4, "startColor": [0.3, 0.3, 0.31, 0.55],
        "colorOverLifetime": True, "endColor": [0.6, 0.6, 0.62, 0], "endSize": 4, "gravityModifier": -0.04,
        "simulationSpace": 1, "maxParticles": 60, "rateOverTime": 10, "shape": 0, "shapeAngle": 12,
        "shapeRadius": 0.05}])


def tyre_spray(name, pos, color):
    """Dust or snow thrown up backwards behind a rear wheel."""
    end = list(color[:3]) + [0]
    return node(name, pos, (-30, 180, 0), comps=[{
        "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1,
        "startLifetime": 0.8, "startLifetimeMax": 1.4, "startSpeed": 2.0, "startSpeedMax": 4.0,
        "startSize": 0.4, "startSizeMax": 0.8, "startColor": vec(*color), "colorOverLifetime": True,
        "endColor": vec(*end), "endSize": 3, "gravityModifier": 0.3, "simulationSpace": 1, "maxParticles": 80,
        "rateOverTime": 30, "shape": 0, "shapeAngle": 20, "shapeRadius": 0.3}])


DUST = (0.55, 0.47, 0.36, 0.6)
SNOW = (0.95, 0.96, 1.0, 0.8)

# Per vehicle: engine class, and the exhaust pipe as (parent path, x, z, bottom y, top y) in that
# parent's space, beside the cab's rear corner or on the engine deck; the bulldozer has its pipe already.
EFFECTS = {
    "dumpertruck": ("engine_diesel", ("", -1.05, 1.6, 1.3, 3.5)),
    "excavator": ("engine_diesel", ("Body/base_pivot", 0.9, -1.4, 1.3, 2.1)),
    "cathaul": ("engine_diesel", ("", 0.85, 1.95, 1.8, 3.9)),
    "bulldozer": ("engine_diesel", ("", 0.6, 0.8, None, 2.7)),
    "logtruck": ("engine_diesel", ("", -1.05, 1.3, 1.2, 3.4)),
    "forklift": ("engine_small", ("", 0.45, -1.1, 1.3, 1.7)),
    "flatbed": ("engine_diesel", ("", -1.05, 0.7, 1.2, 3.6)),
    "macara": ("engine_diesel", ("Body/baza", 0.9, -1.5, 0.8, 1.9)),
    "garbagetruck": ("engine_diesel", ("", -1.05, 1.15, 1.2, 3.5)),
    "cementtruck": ("engine_diesel", ("", -1.05, 1.1, 1.2, 3.5)),
    "towtruck": ("engine_diesel", ("", -1.0, 0.45, 1.15, 3.3)),
    "snowtruck": ("engine_diesel", ("", -1.05, 1.3, 1.2, 3.5)),
}


def component(n, kind):
    return [c for c in n["components"] if c["type"] == kind][0]


def add_effects(v, name):
    """Sound sources, exhaust, tyre spray, the steering animation and the crash effect of a drivable
    template, wired into its Vehicle and engine-sound components."""
    engine_clip, (parent, ex, ez, bottom, top) = EFFECTS[name]
    light = component(v, "Vehicle")["category"] == 0
    dt = component(v, "Drivetrain")
    # The loop is recorded at idle, so idle plays it as it is; the rev limit raises it by the rpm
    # ratio, held to a range that still sounds like an engine.
    max_pitch = min(3.0, dt["maxRpm"] / dt["idleRpm"])
    sounds = [
        audio("Engine", engine_clip, loop=True, volume=0.35, min_distance=10),
        audio("EngineStart", "engine_start", volume=0.9, min_distance=10),
        audio("EngineStop", "engine_stop", volume=0.8, min_distance=10),
        audio("Horn", "horn", loop=True, volume=0.9, min_distance=15, pitch=1.5 if light else 1.0),
        # The relay ticks in the cab, heard the same from every view.
        audio("Blinker", "blinker", loop=True, volume=0.5, spatial=0),
        audio("Reverse", "reverse_beep", loop=True, min_distance=10),
        audio("HandbrakeOn", "handbrake_on", volume=0.7, spatial=0),
        audio("HandbrakeOff", "handbrake_off", volume=0.7, spatial=0),
        audio("SpeedBump", "speed_bump", volume=0.9, min_distance=10),
    ]
    air = []
    if not light:
        sounds += [audio("AirHiss1", "air_hiss", volume=0.7, min_distance=10),
                   audio("AirHiss2", "air_hiss_long", volume=0.7, min_distance=10)]
        air = ["Sounds/AirHiss1", "Sounds/AirHiss2"]
    v["children"].append(node("Sounds", children=sounds))

    # Exhaust pipe and its smoke.
    host = find_child(v, parent) if parent else v
    fx = []
    if bottom is not None:
        fx.append(cyl("ExhaustPipe", (ex, (bottom + top) / 2, ez), 0.14, top - bottom, (0.2, 0.2, 0.21, 1)))
    fx.append(exhaust_smoke((ex, top + 0.05, ez)))
    host["children"].append(node("Exhaust", children=fx))
    smoke_path = (parent + "/" if parent else "") + "Exhaust/ExhaustSmoke"

    # Tyre spray behind the two rearmost wheels.
    wheels = find_child(v, "Wheels")["children"]
    rear_z = min(w["position"][2] for w in wheels)
    rear = [w for w in wheels if w["position"][2] == rear_z]
    color = SNOW if name == "snowtruck" else DUST
    sprays = []
    for w in sorted(rear, key=lambda w: w["position"][0]):
        r = component(w, "WheelCollider")["radius"]
        side = "L" if w["position"][0] < 0 else "R"
        sprays.append(tyre_spray("Spray" + side, (w["position"][0], 0.15, rear_z - r * 0.9), color))
    v["children"].append(node("TyreSpray", children=sprays))

    # The steering wheel turns with the steering (the Animation sits on the interior, shown in the
    # cab view only).
    inside = find_child(v, "Interior")
    inside["components"] = [{"type": "Animation", "clips": ["steering"], "playAutomatically": False}]

    component(v, "VehicleSoundController").update({
        "engineSound": "Sounds/Engine", "startSound": "Sounds/EngineStart", "stopSound": "Sounds/EngineStop",
        "idlePitch": 1, "maxPitch": num(max_pitch)})
    component(v, "Vehicle").update({
        "driver_anim": "Interior#Animation", "smoke_system": smoke_path,
        "wheels_smoke": ["TyreSpray/" + s["name"] for s in sprays],
        "sound_blink": "Sounds/Blinker", "sound_reverse": "Sounds/Reverse", "sounds_air": air,
        "sound_horn": "Sounds/Horn", "start_engine": "Sounds/EngineStart", "stop_engine": "Sounds/EngineStop",
        "sound_handbrake_on": "Sounds/HandbrakeOn", "sound_handbrake_off": "Sounds/HandbrakeOff",
        "sound_speed_bump": "Sounds/SpeedBump", "crash_particles": "FX/crash"})
    return set_layer(v, LAYER_PLAYER_VEHICLE)


def steering_clip():
    """The steering wheel from full right (-90 degrees, steering 1) at the start to full left at the
    end; the Vehicle scrubs it to 0.5 - 0.5 x steering."""
    return {"name": "steering", "length": 1, "wrap": "clamp",
            "tracks": [{"path": "SteeringColumn/SteeringWheel", "rotation": [[0, 0, -90, 0], [1, 0, 90, 0]]}]}


def crash_fx():
    """Made at each collision contact: one burst of sparks and dust with a thud; it ends by itself."""
    sparks = node("Sparks", rot=(-90, 0, 0), comps=[{
        "type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.3,
        "startLifetime": 0.3, "startLifetimeMax": 0.7, "startSpeed": 4, "startSpeedMax": 9,
        "startSize": 0.05, "startSizeMax": 0.12, "startColor": [1, 0.8, 0.35, 1], "colorOverLifetime": True,
        "endColor": [1, 0.35, 0.05, 0], "endSize": 0.5, "gravityModifier": 1, "simulationSpace": 1,
        "maxParticles": 60, "rateOverTime": 0, "bursts": [{"time": 0, "count": 40}], "shape": 2,
        "shapeRadius": 0.1, "additive": True}])
    dust = node("Dust", rot=(-90, 0, 0), comps=[{
        "type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.3,
        "startLifetime": 0.8, "startLifetimeMax": 1.4, "startSpeed": 0.8, "startSpeedMax": 2,
        "startSize": 0.4, "startSizeMax": 0.8, "startColor": [0.5, 0.46, 0.4, 0.6], "colorOverLifetime": True,
        "endColor": [0.62, 0.6, 0.56, 0], "endSize": 3, "gravityModifier": -0.02, "simulationSpace": 1,
        "maxParticles": 20, "rateOverTime": 0, "bursts": [{"time": 0, "count": 12}], "shape": 2,
        "shapeRadius": 0.3}])
    return node("crash", comps=[{"type": "AudioSource", "clip": "crash", "volume": 0.5, "playOnAwake": True,
                                 "spatialBlend": 1, "minDistance": 8, "maxDistance": 300}],
                children=[sparks, dust])


# ---- maps ----------------------------------------------------------------------------------------

def rect(cx, cz, hx, hz):
    """Corners of a rectangle, clockwise seen from above (x right, z up): NW, NE, SE, SW."""
    return [(cx - hx, cz + hz), (cx + hx, cz + hz), (cx + hx, cz - hz), (cx - hx, cz - hz)]


def map_specs():
    specs = {}

    # map0: the career map. Outer ring, inner town ring, four connectors, a job site in each quadrant
    # between the rings and a construction site in the middle of the town.
    sites0 = [Site("Site_Quarry", (-270, 270), (100, 100)), Site("Site_Dump", (-270, -270), (100, 100)),
              Site("Site_Depot", (270, 270), (100, 100)), Site("Site_Forest", (270, -270), (100, 100)),
              Site("Site_Town", (0, 0), (110, 110))]
    roads0 = [Road("Ring", rect(0, 0, 380, 380), 45, 10, True, 0.05),
              Road("Town", rect(0, 0, 160, 160), 25, 10, True, 0.05),
              Road("North", [(0, 160), (0, 380)], 0, 9, False, 0.03),
              Road("South", [(0, -160), (0, -380)], 0, 9, False, 0.03),
              Road("East", [(160, 0), (380, 0)], 0, 9, False, 0.03),
              Road("West", [(-160, 0), (-380, 0)], 0, 9, False, 0.03)]
    for s in sites0[:4]:
        zs = 1 if s.centre[1] > 0 else -1
        roads0.append(Road("Drive_" + s.name[5:], [(s.centre[0], zs * 310), (s.centre[0], zs * 380)], 0, 8,
                           False, 0.02))
    roads0.append(Road("Drive_Town", [(0, 55), (0, 160)], 0, 8, False, 0.02))
    specs[0] = {
        "seed": 100, "hills": 9.0, "roads": roads0, "sites": sites0,
        "loops": [Loop("Loop_Ring", rect(0, 0, 380, 380), 45, max_cars=4, trucks=True),
                  Loop("Loop_Town", list(reversed(rect(0, 0, 160, 160))), 25, max_cars=3),
                  Loop("Loop_NorthEast", [(0, 160), (0, 380), (380, 380), (380, 0), (160, 0), (160, 160)],
                       [0, 0, 45, 0, 0, 25], max_cars=2, trucks=True)],
        "bikes": [Loop("Bike_Town", rect(0, 0, 160, 160), 25, lane=4.2, max_cars=2, spacing=25.0)],
        "town": (0, 0, 140, 58),   # buildings between the town ring and the construction site
        "free": ((-255, -275, 0), (-285, -275, 0)),
        "pause": (0, 0), "cam": 520, "highway": False,
    }

    # map1: forest and industry (multiplayer log truck, forklift and crane).
    poly1 = [(-350, -300), (300, -350), (390, 0), (300, 330), (-200, 360), (-390, 100)]
    sites1 = [Site("Site_Sawmill", (-150, -150), (120, 80)), Site("Site_Yard", (150, 150), (100, 100)),
              Site("Site_Forest", (170, -180), (90, 90))]
    specs[1] = {
        "seed": 101, "hills": 12.0, "sites": sites1,
        "roads": [Road("Loop", poly1, 40, 10, True, 0.05),
                  Road("Cross", [(-20, -330), (-20, 350)], 0, 9, False, 0.03),
                  Road("Drive_Sawmill", [(-90, -150), (-20, -150)], 0, 8, False, 0.02),
                  Road("Drive_Yard", [(-20, 150), (100, 150)], 0, 8, False, 0.02),
                  Road("Drive_Forest", [(-20, -180), (125, -180)], 0, 8, False, 0.02)],
        "loops": [Loop("Loop_Main", poly1, 40, max_cars=4, trucks=True)],
        "bikes": [Loop("Bike_Main", poly1, 40, lane=4.2, max_cars=2, spacing=25.0)],
        "forest": 60, "free": ((-20, -60, 0), (-20, -80, 0)), "pause": (0, 0), "cam": 520, "highway": False,
    }

    # map2: quarry (multiplayer bulldozer and cat-haul).
    sites2 = [Site("Site_Quarry", (0, 0), (220, 150)), Site("Site_Crusher", (-300, 0), (90, 90))]
    specs[2] = {
        "seed": 102, "hills": 14.0, "rim": 18.0, "sites": sites2,
        "roads": [Road("Loop", rect(0, 0, 380, 250), 60, 10, True, 0.05),
                  Road("Drive_North", [(0, 75), (0, 250)], 0, 9, False, 0.03),
                  Road("Drive_South", [(0, -75), (0, -250)], 0, 9, False, 0.03),
                  Road("Drive_Crusher", [(-345, 0), (-380, 0)], 0, 8, False, 0.02)],
        "loops": [Loop("Loop_Main", rect(0, 0, 380, 250), 60, max_cars=3, trucks=True)],
        "bikes": [Loop("Bike_Main", rect(0, 0, 380, 250), 60, lane=4.2, max_cars=1, spacing=25.0)],
        "rockpiles": 14, "free": ((40, -40, 0), (10, -40, 0)), "pause": (0, 0), "cam": 520, "highway": False,
    }

    # map3: town (multiplayer garbage truck): outer ring and a cross of streets, four blocks.
    sites3 = [Site("Site_Depot", (-380, -380), (70, 70))]
    specs[3] = {
        "seed": 103, "hills": 6.0, "sites": sites3,
        "roads": [Road("Ring", rect(0, 0, 300, 300), 30, 10, True, 0.05),
                  Road("MainStreet", [(-300, 0), (300, 0)], 0, 10, False, 0.03),
                  Road("HighStreet", [(0, -300), (0, 300)], 0, 10, False, 0.035),
                  Road("Drive_Depot", [(-380, -345), (-380, -300), (-300, -300)], 0, 8, False, 0.02)],
        "loops": [Loop("Loop_Ring", rect(0, 0, 300, 300), 30, max_cars=4, trucks=True),
                  Loop("Loop_NorthWest", [(-300, 300), (0, 300), (0, 0), (-300, 0)], [30, 0, 0, 0], max_cars=2),
                  Loop("Loop_SouthEast", [(300, -300), (0, -300), (0, 0), (300, 0)], [30, 0, 0, 0], max_cars=2)],
        "bikes": [Loop("Bike_Ring", rect(0, 0, 300, 300), 30, lane=4.2, max_cars=2, spacing=25.0)],
        "blocks": [(-150, 150), (150, 150), (-150, -150), (150, -150)],
        "free": ((-380, -365, 0), (-380, -395, 0)), "pause": (0, 0), "cam": 520, "highway": False,
    }

    # map4: highway (multiplayer tow truck): a long two-lane-each-way oval and a service area.
    hw = rect(0, 0, 430, 260)
    sites4 = [Site("Site_Service", (0, 0), (220, 110)), Site("Site_TowYard", (-250, 0), (90, 90))]
    specs[4] = {
        "seed": 104, "hills": 10.0, "sites": sites4,
        "roads": [Road("Highway", hw, 140, 16, True, 0.05),
                  Road("Ramp", [(0, 55), (0, 260)], 0, 9, False, 0.03),
                  Road("Service", [(-205, 0), (-110, 0)], 0, 8, False, 0.02)],
        "loops": [Loop("Loop_Highway", hw, 140, lane=4.5, max_cars=6, highway=True, trucks=True, spacing=40.0),
                  Loop("Loop_HighwayReverse", list(reversed(hw)), 140, lane=4.5, max_cars=4, highway=True,
                       spacing=40.0)],
        "bikes": [Loop("Bike_Service", rect(0, 0, 115, 60), 15, lane=1.5, max_cars=1, spacing=20.0)],
        "extra_roads_for_bikes": [Road("ServiceRing", rect(0, 0, 115, 60), 15, 6, True, 0.04)],
        "forest": 30, "free": ((-240, -20, 0), (-260, -20, 0)), "pause": (0, 0), "cam": 520, "highway": True,
    }
    specs[4]["roads"] += specs[4].pop("extra_roads_for_bikes")

    # map5: snowy hills (multiplayer snow plough): a winding mountain loop.
    poly5 = [(-380, -200), (-150, -380), (150, -300), (380, -350), (360, 50), (180, 120), (300, 360),
             (-100, 330), (-300, 380), (-380, 120)]
    sites5 = [Site("Site_Depot", (0, 0), (120, 90))]
    specs[5] = {
        "seed": 105, "hills": 16.0, "rim": 20.0, "sites": sites5,
        "roads": [Road("Loop", poly5, 45, 10, True, 0.05),
                  Road("Drive_Depot", [(0, -45), (0, -340)], 0, 9, False, 0.03)],
        "loops": [Loop("Loop_Main", poly5, 45, max_cars=3, trucks=True)],
        "bikes": [Loop("Bike_Main", poly5, 45, lane=4.2, max_cars=1, spacing=25.0)],
        "forest": 50, "free": ((-30, 0, 0), (30, 0, 0)), "pause": (0, 0), "cam": 520, "highway": False,
    }
    return specs


def free_space(spec, x, z, margin):
    """True when (x, z) is at least `margin` metres from every road and outside every site."""
    for road in spec["roads"]:
        for a, b in road.segs():
            if seg_dist(x, z, a, b) < road.width / 2 + margin:
                return False
    for s in spec["sites"]:
        if s.dist(x, z) < margin:
            return False
    return True


def road_strips(spec):
    out = []
    for road in spec["roads"]:
        strips = []
        for k, (a, b) in enumerate(road.segs()):
            dx, dz = b[0] - a[0], b[1] - a[1]
            L = math.hypot(dx, dz)
            if L < 0.05:
                continue
            thick = 0.1
            strips.append(node("strip%d" % k, ((a[0] + b[0]) / 2, road.top - thick / 2, (a[1] + b[1]) / 2),
                               (0, yaw_of(dx, dz), 0),
                               comps=mesh("box", (road.width, thick, L + road.width * 0.06), ROAD_COLOR)))
        out.append(node(road.name, children=strips))
    return node("Roads", children=out)


def loop_node(loop, tg, bike=False):
    wps = []
    pts = loop.points
    n = len(pts)
    for i, (x, z) in enumerate(pts):
        nx, nz = pts[(i + 1) % n] if (loop.closed or i + 1 < n) else pts[i]
        px, pz = pts[i - 1] if i > 0 else pts[i]
        dx, dz = (nx - x, nz - z) if (nx, nz) != (x, z) else (x - px, z - pz)
        wps.append(point("wp%d" % i, (x, tg.height_at(x, z) + 0.05, z), yaw_of(dx, dz)))
    comp = {"type": "Waypoints", "closed": loop.closed, "max_cars": loop.max_cars, "Highway": loop.highway,
            "AllowTrucks": loop.trucks}
    return node(loop.name, comps=[comp], children=wps)


def building(name, x, z, w, d, h, color, tg):
    y = tg.height_at(x, z)
    return node(name, (x, y, z), children=[
        box("Walls", (0, h / 2, 0), (w, h, d), color, collider=True),
        box("Roof", (0, h + 0.25, 0), (w + 0.6, 0.5, d + 0.6), (0.3, 0.22, 0.2, 1)),
        box("Door", (0, 1.2, -d / 2 - 0.03), (1.6, 2.4, 0.06), (0.25, 0.18, 0.12, 1))])


def tree(name, x, z, h, tg, snowy=False):
    y = tg.height_at(x, z) - 0.3
    crown = (0.92, 0.94, 0.96, 1) if snowy else (0.18, 0.42, 0.16, 1)
    return node(name, (x, y, z), children=[
        node("Trunk", (0, h * 0.3, 0), comps=mesh("cylinder", (0.5, h * 0.6, 0.5), (0.35, 0.24, 0.14, 1)) + [
            {"type": "BoxCollider", "size": [0.5, num(h * 0.6), 0.5]}]),
        node("Crown", (0, h * 0.7, 0), comps=mesh("sphere", (h * 0.45, h * 0.45, h * 0.45), crown))])


def props(spec, tg, rng, index):
    """Buildings, trees and rock piles, placed away from roads and sites."""
    items = []
    palette = [(0.75, 0.7, 0.62, 1), (0.6, 0.62, 0.66, 1), (0.72, 0.5, 0.38, 1), (0.85, 0.82, 0.72, 1),
               (0.5, 0.55, 0.6, 1)]
    k = 0
    if "town" in spec:
        cx, cz, outer, inner = spec["town"]
        for bx in (-110, -40, 40, 110):
            for bz in (-110, -40, 40, 110):
                if abs(bx) < inner + 20 and abs(bz) < inner + 20:
                    continue
                w, d = rng.uniform(18, 30), rng.uniform(18, 30)
                items.append(building("Building%d" % k, cx + bx, cz + bz, w, d, rng.uniform(8, 28),
                                      palette[k % len(palette)], tg))
                k += 1
    for bx, bz in spec.get("blocks", []):
        for ox in (-70, 0, 70):
            for oz in (-70, 0, 70):
                if ox == 0 and oz == 0:
                    continue   # a square in the middle of each block
                w, d = rng.uniform(25, 40), rng.uniform(25, 40)
                items.append(building("Building%d" % k, bx + ox, bz + oz, w, d, rng.uniform(10, 35),
                                      palette[k % len(palette)], tg))
                k += 1
    # Sheds at the job sites, on their far edge.
    for s in spec["sites"]:
        cx, cz = s.centre
        sx, sz = s.size
        if s.name == "Site_Town":
            continue
        items.append(building("Shed_" + s.name[5:], cx + sx / 2 - 10, cz + sz / 2 - 9, 14, 10, 6,
                              (0.55, 0.58, 0.6, 1), tg))
    trees = spec.get("forest", 25)
    placed = 0
    tries = 0
    while placed < trees and tries < trees * 40:
        tries += 1
        x, z = rng.uniform(-440, 440), rng.uniform(-440, 440)
        if not free_space(spec, x, z, 12) or tg.height_at(x, z) > 22:
            continue
        items.append(tree("Tree%d" % placed, x, z, rng.uniform(6, 12), tg, snowy=index == 5))
        placed += 1
    for i in range(spec.get("rockpiles", 0)):
        s = spec["sites"][0]
        x = s.centre[0] + rng.uniform(-s.size[0] / 2 + 10, s.size[0] / 2 - 10)
        z = s.centre[1] + rng.uniform(-s.size[1] / 2 + 10, s.size[1] / 2 - 10)
        if abs(x - s.centre[0]) < 35 and abs(z - s.centre[1]) < 35:
            continue   # the working area in the middle stays clear
        sz = rng.uniform(3, 7)
        items.append(box("RockPile%d" % i, (x, tg.height_at(x, z) + sz * 0.3, z), (sz, sz * 0.6, sz),
                         (0.48, 0.46, 0.44, 1), rot=(0, rng.uniform(0, 90), 0), collider=True))
    return node("Props", children=items)


def variants(spec, tg, rng):
    """Two map variants (switched on by the level button's choice): road works or a market."""
    s = spec["sites"][0]
    cx, cz = s.centre
    v0 = []
    for i in range(6):
        x, z = cx - 30 + i * 12, cz - s.size[1] / 2 - 8
        v0.append(node("Cone%d" % i, (x, tg.height_at(x, z) + 0.35, z),
                       comps=mesh("cylinder", (0.4, 0.7, 0.4), (1.0, 0.45, 0.05, 1))))
    x, z = cx + 20, cz
    v0.append(box("Container", (x, tg.height_at(x, z) + 1.3, z), (6, 2.6, 2.4), (0.2, 0.45, 0.7, 1), collider=True))
    v1 = []
    for i in range(4):
        x, z = cx - 25 + i * 14, cz + 15
        v1.append(box("Stall%d" % i, (x, tg.height_at(x, z) + 1.2, z), (4, 2.4, 3), (0.85, 0.25 + 0.15 * i, 0.2, 1),
                      collider=True))
    x, z = cx - 20, cz - 20
    v1.append(box("Fence", (x, tg.height_at(x, z) + 1.0, z), (20, 2.0, 0.2), (0.7, 0.7, 0.7, 1), collider=True))
    return node("Variants", children=[node("variant0", active=False, children=v0),
                                      node("variant1", active=False, children=v1)])


def bounds():
    """Unseen walls along the terrain's edges. The rising rim is no barrier (the ring road's shoulders
    flatten it and the hills can cancel it), so without them a vehicle driven straight on leaves the
    heightmap and falls for ever, its speed read-out climbing with the fall."""
    t = BOUND_THICKNESS
    half = MAP_SIZE / 2 + t / 2
    y = TERRAIN_ORIGIN[1] + HEIGHT_RANGE / 2
    h = HEIGHT_RANGE + 40.0          # from below the terrain's base to well above its top
    span = MAP_SIZE + 2 * t
    walls = [("WallW", (-half, y, 0), (t, h, span)), ("WallE", (half, y, 0), (t, h, span)),
             ("WallS", (0, y, -half), (span, h, t)), ("WallN", (0, y, half), (span, h, t))]
    return node("Bounds", layer=LAYER_DEFAULT,
                children=[node(n, pos, comps=[{"type": "BoxCollider", "size": vec(*size)}]) for n, pos, size in walls])


def build_map(index, spec):
    rng = random.Random(spec["seed"])
    tg = TerrainGen(spec, rng)
    terrain = node("Terrain", TERRAIN_ORIGIN, layer=LAYER_DEFAULT, comps=[
        {"type": "Terrain", "heightmapResolution": HEIGHT_RES, "alphamapResolution": ALPHA_RES,
         "alphamapLayers": LAYERS, "size": vec(MAP_SIZE, HEIGHT_RANGE, MAP_SIZE)},
        {"type": "TerrainCollider"}])
    if TERRAIN_FILES:
        terrain["components"][0]["heightmapFile"] = "terrain/map%d_height.r16" % index
        terrain["components"][0]["alphamapFile"] = "terrain/map%d_splat.raw" % index
    loops = [loop_node(l, tg) for l in spec["loops"]]
    bikes = [loop_node(l, tg, True) for l in spec["bikes"]]
    (fx, fz, fy), (gx, gz, gy) = spec["free"]
    free1 = point("FreeRideSpawn", (fx, tg.height_at(fx, fz) + 0.5, fz), fy)
    free2 = point("FreeRideSpawn2", (gx, tg.height_at(gx, gz) + 0.5, gz), gy)
    px, pz = spec["pause"]
    pause = point("PauseView", (px, tg.height_at(px, pz), pz))
    site_nodes = [point(s.name, (s.centre[0], tg.height_at(*s.centre), s.centre[1])) for s in spec["sites"]]
    children = [terrain, road_strips(spec), node("Traffic", children=loops), node("Bikes", children=bikes),
                node("Sites", children=site_nodes), props(spec, tg, rng, index), variants(spec, tg, rng),
                free1, free2, pause, bounds()]
    record = {"type": "Map", "waypoints": ["Traffic/" + l.name for l in spec["loops"]],
              "bike_waypoints": ["Bikes/" + l.name for l in spec["bikes"]], "humans_waypoints": [],
              "top_pause_minimap_pos": "PauseView", "top_pause_cam_size": spec["cam"], "isHighway": spec["highway"],
              "free_ride_spawn": "FreeRideSpawn", "free_ride_spawn2": "FreeRideSpawn2",
              "mapIndex": ["Variants/variant0", "Variants/variant1"]}
    root = node("map%d" % index, comps=[record], children=children)
    return {"objects": [root]}, tg


# ---- levels --------------------------------------------------------------------------------------

def marker(i, x, z, tg, last, finish):
    y = tg.height_at(x, z)
    kids = [node("marker", (0, 0.06, 0), comps=mesh("cylinder", (7, 0.06, 7), (0.2, 0.85, 0.3, 0.6))),
            node("pole", (0, 3, 0), comps=mesh("cylinder", (0.3, 6, 0.3), (1.0, 0.85, 0.1, 1)))]
    if last and finish:
        kids.append(trigger("finish_point", (0, 0, 0), (8, 4, 8), "finish_point", center_y=2))
    return node("Destination%d" % i, (x, y, z), active=False, children=kids)


# Points on map0 used by the career jobs (all on flat ground).
P0 = {
    "quarry": (-270, 270), "quarry_n": (-270, 300), "quarry_w": (-300, 270), "quarry_e": (-240, 250),
    "dump": (-270, -270), "dump_n": (-270, -240), "dump_e": (-240, -280), "dump_w": (-300, -290),
    "depot": (270, 270), "depot_w": (240, 280), "depot_s": (270, 240), "depot_e": (300, 290),
    "forest": (270, -270), "forest_n": (270, -240), "forest_w": (240, -290), "forest_e": (300, -290),
    "town": (0, 20), "town_w": (-25, -15), "town_e": (25, -15), "town_s": (0, -35),
}


def ring_points(half, inset, count, start):
    """Points on the inner shoulder of a square ring road, walking clockwise from a start index."""
    pts = []
    edge = half - inset
    per_side = [(-edge + 40 + k * (2 * edge - 80) / 2, edge) for k in range(3)]
    sides = []
    for k in range(4):
        for (x, z) in per_side:
            for _ in range(k):
                x, z = z, -x     # turn a quarter clockwise
            sides.append((x, z))
    for i in range(count):
        pts.append(sides[(start + i) % len(sides)])
    return pts


def career_level(mode, lvl, tg):
    """The level record of career level `lvl` of `mode` on map 0: spawn points, destinations in
    visiting order, hour, star times and the job's target, all growing with the level index."""
    P = P0
    far = ["town", "dump", "depot", "forest", "town_s", "dump_e", "depot_w", "forest_n", "dump_w", "forest_e"]
    rec = {"rocks_to_transport": 3, "logs_to_load": 5, "garbages_to_collect": 3, "cements_to_transport": 1,
           "cars_to_transport": 1}
    hours = [9, 11, 13, 15, 8, 17, 10, 14, 18, 19.5]
    hour = hours[lvl]
    s0 = s1 = None
    dests = []
    base = 300
    if mode == 0:      # dumper at the quarry beside the excavator; the dumper carries to a dump point
        s0, s1 = (P["quarry_e"], 270), (P["quarry_w"], 90)
        dests = [P["quarry"], P[["dump", "town_w", "dump_e", "forest_w", "dump_n", "town_s", "dump_w",
                                 "forest", "depot_s", "forest_e"][lvl]]]
        base = 420
    elif mode == 1:    # bulldozer and cat-haul at the quarry; the rocks go to a checkpoint
        s0, s1 = (P["quarry_n"], 180), (P["quarry_e"], 270)
        rec["rocks_to_transport"] = 3 + lvl // 2
        dests = [P["quarry"], P[far[lvl]]]
        base = 480
    elif mode == 2:    # log truck from the forest to the sawmill spots
        s0 = (P["forest_n"], 180)
        rec["logs_to_load"] = 3 + lvl // 2
        dests = [P["forest"], P[["depot", "town", "dump", "quarry", "depot_w", "town_s", "dump_n", "quarry_n",
                                 "depot_e", "dump_w"][lvl]]]
        base = 480
    elif mode in (3, 4):  # forklift or crane with the flatbed at the depot
        s0, s1 = (P["depot_e"], 180), (P["depot_w"], 180)
        rec["logs_to_load"] = 2 + lvl // 3
        dests = [P["depot"], P[["town", "forest", "dump", "quarry", "town_e", "forest_w", "dump_e", "quarry_e",
                                "town_w", "forest_e"][lvl]]]
        base = 540 if mode == 3 else 600
    elif mode == 5:    # garbage truck from the depot round the town's bins
        s0 = (P["depot_s"], 180)
        n = 3 + lvl // 2
        rec["garbages_to_collect"] = n
        dests = ring_points(160, 9, n, lvl)
        base = 360
    elif mode == 6:    # cement: fill at the depot, pour at a site, one round per load
        s0 = (P["depot_w"], 180)
        n = 1 + lvl // 4
        rec["cements_to_transport"] = n
        pours = ["town", "dump", "quarry", "forest", "town_s", "dump_n", "quarry_e", "forest_w", "town_e", "dump_w"]
        for k in range(n):
            dests += [P["depot"], P[pours[(lvl + 3 * k) % len(pours)]]]
        base = 360
    elif mode == 7:    # tow: a car to fetch, then the drop point at the forest yard, per car
        s0 = (P["forest_n"], 180)
        n = 1 + lvl // 3
        rec["cars_to_transport"] = n
        cars = ["town_w", "quarry", "dump", "depot", "town_e", "quarry_e", "dump_e", "depot_w", "town_s", "dump_n"]
        for k in range(n):
            dests += [P[cars[(lvl + 2 * k) % len(cars)]], P["forest"]]
        base = 360
    elif mode == 8:    # snow plough: patches along the ring road, the route ends at a site
        s0 = (P["depot_s"], 180)
        rec["rocks_to_transport"] = 4 + lvl
        route = [(380, 200), (380, -200), (200, -380), (-200, -380), (-380, -200), (-380, 200), (-200, 380),
                 (200, 380)]
        k = 2 + lvl // 3
        dests = route[:k] + [P["dump"] if k > 4 else P["forest"]]
        hour = 16
        base = 420
    t3 = base + 45 * lvl
    rec.update({"time_3_stars": t3, "time_2_stars": int(t3 * 1.5), "time_1_stars": t3 * 2})

    kids = []

    def spawn(name, pt):
        (x, z), yaw = pt
        return point(name, (x, tg.height_at(x, z) + 0.5, z), yaw)

    kids.append(spawn("SpawnPoint0", s0))
    # Single-vehicle modes still name a second point (beside the first) so the record is complete.
    kids.append(spawn("SpawnPoint1", s1 if s1 else ((s0[0][0] + 12, s0[0][1]), s0[1])))
    kids.append(node("Destinations", children=[
        marker(i, x, z, tg, i == len(dests) - 1, True) for i, (x, z) in enumerate(dests)]))
    mp = mp_row(P0["dump"], tg)
    kids.append(node("MultiplayerSpawns", children=mp))
    record = {"type": "MapLevel", "SpawnPoint0": "SpawnPoint0", "SpawnPoint1": "SpawnPoint1",
              "DestinationPoints": ["Destinations/Destination%d" % i for i in range(len(dests))],
              "hour": num(hour),
              "multiplayer_spawnpoints": ["MultiplayerSpawns/" + c["name"] for c in mp]}
    record.update(rec)
    return {"objects": [node("level%d" % lvl, comps=[record], children=kids)]}


def mp_row(centre, tg, count=4, yaw=0.0, gap=8.0):
    cx, cz = centre
    out = []
    for i in range(count):
        x = cx + (i - (count - 1) / 2) * gap
        out.append(point("MPSpawn%d" % i, (x, tg.height_at(x, cz) + 0.5, cz), yaw))
    return out


MP_MAP = [0, 2, 1, 1, 1, 3, 0, 4, 5]
LOAD_TAGS = {1: "load_rocks", 2: "load_logs", 3: "load_load", 4: "load_load"}


def mp_level(mode, spec, tg):
    """The multiplayer level of `mode` on its map: spawn points for four players, five destinations
    (0 the loading point, 1 to 4 the deliveries), and the loading trigger where the mode has one."""
    sites = spec["sites"]
    home = sites[0]
    cx, cz = home.centre
    spawns = mp_row((cx, cz - home.size[1] / 2 + 15), tg)
    if mode == 0:
        spawns[0] = point("MPSpawn0", (cx - 25, tg.height_at(cx - 25, cz) + 0.5, cz), 90)
    # Destinations: the home site, then the other sites and points on the main loop.
    loop = spec["loops"][0].points
    spots = [(cx, cz)] + [s.centre for s in sites[1:]]
    k = 0
    while len(spots) < 5:
        p = loop[(k * len(loop)) // 4 + len(loop) // 8]
        # Step off the lane onto the road's centre line side of the shoulder: the loop points already
        # lie on the road.
        spots.append(p)
        k += 1
    spots = spots[:5]
    kids = [point("SpawnPoint0", spawns[0]["position"], 0), point("SpawnPoint1", spawns[1]["position"], 0)]
    kids[0]["position"] = spawns[0]["position"]
    kids[1]["position"] = spawns[1]["position"]
    kids.append(node("Destinations", children=[marker(i, x, z, tg, False, False) for i, (x, z) in enumerate(spots)]))
    kids.append(node("MultiplayerSpawns", children=spawns))
    if mode in LOAD_TAGS:
        x, z = spots[0]
        kids.append(trigger("LoadPoint", (x, tg.height_at(x, z), z), (10, 4, 10), LOAD_TAGS[mode], center_y=2))
    record = {"type": "MapLevel", "SpawnPoint0": "SpawnPoint0", "SpawnPoint1": "SpawnPoint1",
              "DestinationPoints": ["Destinations/Destination%d" % i for i in range(len(spots))],
              "hour": 16 if mode == 8 else 12,
              "multiplayer_spawnpoints": ["MultiplayerSpawns/" + c["name"] for c in spawns]}
    return {"objects": [node("level_mp", comps=[record], children=kids)]}


def skidmarks():
    return node("Skidmarks", comps=[{"type": "SkidMarks", "capacity": 1024, "minDistance": 0.1,
                                     "color": [0.08, 0.08, 0.08, 0.85]}])


# ---- sounds --------------------------------------------------------------------------------------
#
# Every clip is synthesised here: 16-bit PCM mono at 22050 Hz, noise from generators seeded per clip.
# Loops hold a whole number of cycles of every partial (and their noise is filtered circularly), so
# they repeat without a click at the seam. The engine loops are recorded at idle: the engine-sound
# component raises their pitch with the revolutions.

RATE = 22050
TWO_PI = 2.0 * math.pi


def samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * samples(seconds)


def white(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(xs, cutoff, circular=False):
    """One-pole low-pass; circular runs the filter round the buffer once first so a loop's seam matches."""
    a = 1.0 - math.exp(-TWO_PI * cutoff / RATE)
    y = 0.0
    if circular:
        for x in xs:
            y += a * (x - y)
    out = []
    for x in xs:
        y += a * (x - y)
        out.append(y)
    return out


def highpass(xs, cutoff, circular=False):
    return [x - l for x, l in zip(xs, lowpass(xs, cutoff, circular))]


def bandpass(xs, lo, hi, circular=False):
    return lowpass(highpass(xs, lo, circular), hi, circular)


def add_at(dst, src, start, gain=1.0):
    """Mixes src into dst from sample `start` on, growing dst as needed."""
    end = start + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    for i, x in enumerate(src):
        dst[start + i] += gain * x
    return dst


def fade(xs, fade_in=0.003, fade_out=0.01):
    """Short ramps at both ends of a one-shot clip, so it neither starts nor stops with a click."""
    n = len(xs)
    a, b = min(samples(fade_in), n), min(samples(fade_out), n)
    for i in range(a):
        xs[i] *= i / a
    for i in range(b):
        xs[n - 1 - i] *= i / b
    return xs


def normalise(xs, peak):
    top = max(1e-9, max(abs(x) for x in xs))
    return [x * peak / top for x in xs]


def soft_clip(xs, drive):
    k = math.tanh(drive)
    return [math.tanh(drive * x) / k for x in xs]


def decay(seconds, tau, attack=0.002):
    """An envelope: a linear attack, then exponential decay with time constant tau."""
    n = samples(seconds)
    na = max(1, samples(attack))
    return [(i / na if i < na else 1.0) * math.exp(-i / RATE / tau) for i in range(n)]


def tone(seconds, partials, env=None, phase_rng=None):
    """Fixed partials [(frequency, amplitude)], optionally under an envelope; sine phases start at 0
    unless phase_rng is given."""
    n = samples(seconds)
    phases = [phase_rng.uniform(0, TWO_PI) if phase_rng else 0.0 for _ in partials]
    out = [0.0] * n
    for (f, amp), ph in zip(partials, phases):
        w = TWO_PI * f / RATE
        for i in range(n):
            out[i] += amp * math.sin(w * i + ph)
    if env is not None:
        out = [x * e for x, e in zip(out, env)]
    return out


def sweep(freqs, harmonics, phases=None):
    """Harmonics [(h, amplitude)] of a base frequency that changes per sample (freqs, Hz)."""
    out = []
    base = 0.0
    phases = phases or [0.0] * len(harmonics)
    for f in freqs:
        base += TWO_PI * f / RATE
        out.append(sum(a * math.sin(h * base + p) for (h, a), p in zip(harmonics, phases)))
    return out


def engine_loop(f0, harmonics, rolloff, noise_gain, noise_cut, clatter, sub, seed):
    """One second of an idling engine: harmonics of the firing frequency f0 (a whole number of Hz),
    each firing a little stronger or weaker than the last, over filtered combustion noise."""
    rng = random.Random(seed)
    n = RATE
    cycles = int(f0)
    strength = [1.0 + rng.uniform(-0.18, 0.18) for _ in range(cycles)]
    # Firing pulses: a sharp rise and an exponential fall in each cycle, smoothed round the loop.
    pulse = []
    for i in range(n):
        c = i * cycles / n
        k = int(c)
        pulse.append(strength[k] * math.exp(-clatter * (c - k)))
    pulse = lowpass(pulse, f0 * 6, circular=True)
    parts = [(f0 * h, 1.0 / h ** rolloff) for h in range(1, harmonics + 1)]
    if sub > 0:
        parts.append((f0 / 2.0, sub))
    bed = tone(1.0, parts, phase_rng=rng)
    hiss = lowpass(highpass(white(n, rng), 60, True), noise_cut, True)
    out = [b * (0.7 + 0.3 * p) + noise_gain * h * p for b, p, h in zip(bed, pulse, hiss)]
    out = lowpass(out, 2600, circular=True)
    return normalise(out, 0.7)


def engine_start():
    """The starter cranking against the compression strokes, then the engine catching and settling."""
    rng = random.Random(101)
    crank = samples(0.75)
    freqs, loads = [], []
    ph = 0.0
    for i in range(crank):
        t = i / RATE
        strokes = 5.5 + 3.0 * t               # compression strokes per second, quickening
        ph += TWO_PI * strokes / RATE
        load = 0.55 + 0.45 * math.sin(ph)     # the starter slows on each stroke
        loads.append(load)
        freqs.append(140.0 * (0.9 + 0.1 * load))
    motor = sweep(freqs, [(1, 1.0), (3, 0.45), (5, 0.25), (7, 0.12)])
    whirr = [m * (0.35 + 0.4 * l) for m, l in zip(motor, loads)]
    whirr = add_at(whirr, [0.25 * x for x in bandpass(white(crank, rng), 400, 3000)], 0)
    fade(whirr, 0.01, 0.05)
    # The catch: a rev flare from cranking speed up past idle, settling back, and fading under the loop.
    run = samples(0.95)
    freqs = []
    for i in range(run):
        t = i / RATE
        flare = math.exp(-((t - 0.22) / 0.12) ** 2)
        freqs.append(32.0 + 22.0 * flare if t > 0.08 else 14.0 + 18.0 * t / 0.08 + 22.0 * flare)
    harm = [(h, 1.0 / h ** 0.8) for h in range(1, 15)]
    body = sweep(freqs, harm, [rng.uniform(0, TWO_PI) for _ in harm])
    env = [min(1.0, i / samples(0.04)) * (1.0 if i < samples(0.5) else math.exp(-(i - samples(0.5)) / RATE / 0.18))
           for i in range(run)]
    rumble = lowpass([b * e for b, e in zip(body, env)], 2400)
    fade(rumble, 0.004, 0.05)
    out = add_at(whirr, rumble, samples(0.62), 0.9)
    return normalise(out, 0.8)


def engine_stop():
    """The engine running down from idle with a last shudder."""
    rng = random.Random(102)
    n = samples(1.1)
    freqs = [32.0 * math.exp(-1.4 * i / RATE) for i in range(n)]
    harm = [(h, 1.0 / h ** 0.8) for h in range(1, 15)]
    harm.append((0.5, 0.35))
    body = sweep(freqs, harm, [rng.uniform(0, TWO_PI) for _ in harm])
    env = [math.exp(-2.6 * i / RATE) * (1.0 + 0.5 * math.sin(TWO_PI * 3.0 * (i / RATE) ** 1.5)) for i in range(n)]
    out = lowpass([b * e for b, e in zip(body, env)], 1800)
    return normalise(fade(out, 0.003, 0.1), 0.7)


def horn():
    """A two-tone air horn, looped while the horn is held: both tones whole-numbered in Hz over 1 s."""
    parts = []
    for f in (311, 370):
        parts += [(f * h, 1.0 / h) for h in range(1, 9) if f * h < RATE / 2]
    out = soft_clip(tone(1.0, parts), 1.6)
    return normalise(lowpass(out, 4000, circular=True), 0.75)


def click(rng, ring, ring_tau, noise_tau, seconds=0.06):
    n = samples(seconds)
    ping = tone(seconds, [(ring, 1.0), (ring * 2.76, 0.3)], decay(seconds, ring_tau, 0.0005))
    burst = [x * e for x, e in zip(highpass(white(n, rng), 1000), decay(seconds, noise_tau, 0.0002))]
    return [0.6 * p + 0.8 * b for p, b in zip(ping, burst)]


def blinker():
    """The relay's tick and tock, once each per 1 s loop."""
    rng = random.Random(103)
    out = silence(1.0)
    add_at(out, click(rng, 2400, 0.01, 0.003), 0)
    add_at(out, click(rng, 1700, 0.012, 0.003), samples(0.5), 0.8)
    return normalise(out[:RATE], 0.8)


def reverse_beep():
    """Half a second of beep and half of silence per loop."""
    on = samples(0.5)
    ramp = samples(0.008)
    env = [min(1.0, i / ramp, (on - i) / ramp) for i in range(on)]
    out = tone(0.5, [(1000, 1.0), (3000, 0.15)], env) + silence(0.5)
    return normalise(out, 0.9)


def air_hiss(seconds, tau, bright_from, bright_to, pop, seed):
    """Compressed air let out of the brakes: bright noise under a fast attack and a slow fall."""
    rng = random.Random(seed)
    n = samples(seconds)
    noise = highpass(white(n, rng), 1800)
    out = []
    y = 0.0
    for i, x in enumerate(noise):
        t = i / RATE
        cut = bright_to + (bright_from - bright_to) * math.exp(-t / (tau * 1.5))
        a = 1.0 - math.exp(-TWO_PI * cut / RATE)
        y += a * (x - y)
        out.append(y * min(1.0, t / 0.012) * math.exp(-t / tau))
    if pop:
        thump = tone(0.08, [(70, 1.0), (140, 0.4)], decay(0.08, 0.02))
        add_at(out, thump, 0, pop)
    return normalise(fade(out, 0.001, 0.05), 0.8)


def handbrake_on():
    """The lever's ratchet, then the spring brakes' air let out."""
    rng = random.Random(104)
    out = silence(0.8)
    for k in range(5):
        add_at(out, click(rng, 3100 - 120 * k, 0.006, 0.002, 0.03), samples(0.04 * k), 0.7)
    hiss = air_hiss(0.5, 0.14, 9000, 3500, 0.0, 105)
    add_at(out, hiss, samples(0.24), 0.8)
    return normalise(fade(out[:samples(0.8)], 0.001, 0.05), 0.8)


def handbrake_off():
    """A clunk as the lever drops, then a short rising hiss as the brakes fill again."""
    rng = random.Random(106)
    out = [0.0] * samples(0.6)
    clunk = tone(0.12, [(150, 1.0), (310, 0.5)], decay(0.12, 0.025))
    add_at(out, clunk, 0, 0.9)
    add_at(out, click(rng, 900, 0.01, 0.004, 0.05), 0, 0.6)
    n = samples(0.35)
    hiss = lowpass(highpass(white(n, rng), 2000), 6000)
    env = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    add_at(out, [h * e for h, e in zip(hiss, env)], samples(0.12), 0.7)
    return normalise(fade(out, 0.001, 0.03), 0.8)


def thump(rng, seconds, f_from, f_to, tau):
    n = samples(seconds)
    freqs = [f_to + (f_from - f_to) * math.exp(-i / RATE / 0.04) for i in range(n)]
    body = sweep(freqs, [(1, 1.0), (2, 0.3)])
    env = decay(seconds, tau, 0.001)
    noise = lowpass(white(n, rng), 300)
    return [(b + 0.8 * x) * e for b, x, e in zip(body, noise, env)]


def speed_bump():
    """Front axle, then rear axle over the bump, with the body's rattle."""
    rng = random.Random(107)
    out = silence(0.9)
    for k, start in enumerate((0.0, 0.38)):
        add_at(out, thump(rng, 0.3, 95, 45, 0.07), samples(start), 1.0 - 0.2 * k)
        n = samples(0.15)
        rattle = [x * e for x, e in zip(bandpass(white(n, rng), 500, 1500), decay(0.15, 0.04))]
        add_at(out, rattle, samples(start + 0.01), 0.35)
    return normalise(fade(out[:samples(0.9)], 0.001, 0.05), 0.85)


def crash():
    """A heavy thud with a metal clang and falling debris."""
    rng = random.Random(108)
    seconds = 1.4
    out = silence(seconds)
    add_at(out, thump(rng, 0.6, 70, 35, 0.2), 0, 1.0)
    clang = [(437, 0.5, 0.45), (1093, 0.4, 0.3), (1717, 0.3, 0.22), (2589, 0.25, 0.15), (3301, 0.2, 0.1)]
    for f, a, tau in clang:
        add_at(out, tone(seconds, [(f, a)], decay(seconds, tau, 0.001), phase_rng=rng), 0, 0.6)
    n = samples(0.3)
    add_at(out, [x * e for x, e in zip(white(n, rng), decay(0.3, 0.05, 0.0005))], 0, 0.7)
    for _ in range(14):
        start = rng.uniform(0.08, 0.9)
        bit = click(rng, rng.uniform(1200, 3500), 0.015, 0.004, 0.05)
        add_at(out, bit, samples(start), 0.25 * math.exp(-start * 2.0))
    out = soft_clip(out[:samples(seconds)], 1.3)
    return normalise(fade(out, 0.0005, 0.1), 0.9)


def bell(freq, seconds, tau, harm=((1, 1.0), (2, 0.3), (3, 0.1))):
    return tone(seconds, [(freq * h, a) for h, a in harm], decay(seconds, tau, 0.005))


def level_complete():
    """A rising major arpeggio that rings out on the octave."""
    out = silence(1.7)
    notes = [(523.25, 0.0), (659.25, 0.12), (783.99, 0.24)]
    for f, t in notes:
        add_at(out, bell(f, 0.5, 0.18), samples(t), 0.8)
    for f in (1046.5, 783.99, 659.25):
        add_at(out, bell(f, 1.3, 0.45), samples(0.36), 0.55)
    return normalise(fade(out[:samples(1.7)], 0.002, 0.1), 0.75)


def level_failed():
    """Four falling notes of a muted brass, the last one wobbling."""
    out = silence(1.9)
    notes = [(392.0, 0.0, 0.33), (369.99, 0.35, 0.33), (349.23, 0.7, 0.33), (329.63, 1.05, 0.8)]
    for k, (f, t, length) in enumerate(notes):
        n = samples(length)
        vib = 4.0 if k == 3 else 0.0
        freqs = [f * (1.0 + 0.012 * vib / 4.0 * math.sin(TWO_PI * 5.0 * i / RATE)) for i in range(n)]
        body = sweep(freqs, [(h, 1.0 / h) for h in range(1, 7)])
        a, r = samples(0.02), samples(0.08)
        env = [min(1.0, i / a, (n - i) / r) for i in range(n)]
        add_at(out, lowpass([b * e for b, e in zip(body, env)], 1400), samples(t), 0.8)
    return normalise(fade(out[:samples(1.9)], 0.002, 0.05), 0.7)


def star():
    """A quick sparkle for each star won."""
    out = silence(0.75)
    for f, t in ((1318.5, 0.0), (1661.2, 0.06), (1975.5, 0.12), (2637.0, 0.18)):
        add_at(out, bell(f, 0.5, 0.15, ((1, 1.0), (2.01, 0.2))), samples(t), 0.6)
    shimmer = [1.0 - 0.25 * (0.5 + 0.5 * math.sin(TWO_PI * 18 * i / RATE)) for i in range(len(out))]
    out = [x * s for x, s in zip(out, shimmer)]
    return normalise(fade(out[:samples(0.75)], 0.002, 0.05), 0.7)


def sounds():
    """Every clip by file name (without ".wav")."""
    return {
        # Diesel truck: a six-cylinder at about 650 rpm fires about 32 times a second.
        "engine_diesel": engine_loop(32, 16, 0.85, 0.45, 900, 7.0, 0.3, 201),
        # Small engine (the forklift): a four-cylinder, smoother and higher.
        "engine_small": engine_loop(40, 10, 1.3, 0.2, 1400, 4.0, 0.1, 202),
        "engine_start": engine_start(),
        "engine_stop": engine_stop(),
        "horn": horn(),
        "blinker": blinker(),
        "reverse_beep": reverse_beep(),
        "air_hiss": air_hiss(0.9, 0.22, 9000, 4500, 0.0, 109),
        "air_hiss_long": air_hiss(1.5, 0.42, 10000, 3000, 0.5, 110),
        "handbrake_on": handbrake_on(),
        "handbrake_off": handbrake_off(),
        "speed_bump": speed_bump(),
        "crash": crash(),
        "level_complete": level_complete(),
        "level_failed": level_failed(),
        "star": star(),
    }


def wav_bytes(xs):
    """16-bit PCM mono WAV."""
    pcm = array.array("h", [max(-32767, min(32767, int(round(x * 32767)))) for x in xs])
    if sys.byteorder == "big":
        pcm.byteswap()
    data = pcm.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    return header + b"data" + struct.pack("<I", len(data)) + data


# ---- output --------------------------------------------------------------------------------------

# The lamp component (VehicleLight), the Vehicle's lamp lists and isOffroad are wired.
LIGHTS_WIRED = True
TERRAIN_FILES = True   # the terrain component reads heightmapFile and alphamapFile


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(data, (bytes, bytearray)):
        with open(path, "wb") as f:
            f.write(data)
    else:
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(dumps(clean(data)) + "\n")


def map_job(args):
    i, out = args
    scene, tg = build_map(i, map_specs()[i])
    write(os.path.join(out, "scenes", "map%d.json" % i), scene)
    write(os.path.join(out, "terrain", "map%d_height.r16" % i), tg.height_bytes())
    write(os.path.join(out, "terrain", "map%d_splat.raw" % i), tg.splat_bytes())
    return tg.heights


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "content"), help="content folder to write into")
    args = ap.parse_args()
    out = args.out

    specs = map_specs()
    # The maps are independent: build them side by side (the same bytes as one after the other).
    try:
        from concurrent.futures import ProcessPoolExecutor
        with ProcessPoolExecutor(max_workers=6) as pool:
            heights = list(pool.map(map_job, [(i, out) for i in range(6)]))
    except (ImportError, OSError, NotImplementedError):
        heights = [map_job((i, out)) for i in range(6)]
    terrains = {}
    for i in range(6):
        tg = TerrainGen.__new__(TerrainGen)
        tg.heights = heights[i]
        terrains[i] = tg
    for mode in range(9):
        for lvl in range(10):
            write(os.path.join(out, "scenes", "%d_level%d.json" % (mode, lvl)), career_level(mode, lvl, terrains[0]))
        m = MP_MAP[mode]
        write(os.path.join(out, "scenes", "%d_level_mp.json" % mode), mp_level(mode, specs[m], terrains[m]))
    for name, tpl in vehicles().items():
        write(os.path.join(out, "resources", "Vehicles", name + ".json"), tpl)
    write(os.path.join(out, "resources", "Skidmarks.json"), skidmarks())
    write(os.path.join(out, "resources", "FX", "crash.json"), crash_fx())
    write(os.path.join(out, "anim", "steering.json"), steering_clip())
    for name, clip in sounds().items():
        write(os.path.join(out, "sounds", name + ".wav"), wav_bytes(clip))


if __name__ == "__main__":
    main()
