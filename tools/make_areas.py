#!/usr/bin/env python3
"""Writes the ground areas Levels/0 ... Levels/12 from their descriptions in
tools/areas.toml: each area's template (data/Levels/<k>.json), its ground mesh
(data/Grounds/<k>.json) and the skirt round its edge (data/Grounds/<k>Skirt.json).

    tools/make_areas.py           write the files (and print what each area holds)
    tools/make_areas.py --check   exit 1 when the files differ from what would be written

The ground is a flat island with a round opening. The rim (the first RIM vertices
of the mesh, a circle of RIM_RADIUS) is joined by one strip of triangles to a
window round the play rectangle; rings outside the window carry a low rounded
kerb to the island's edge. No other vertex lies inside the window, and every rim
chord is joined to window vertices facing its own way, so wherever the player
takes the hole inside the play rectangle (widened up to WIDENINGS times) no
triangle turns over: the opening stays a true hole, as round as its rim.

The templates keep what the hole and the area chain rely on: authored at z = 0,
the next-area point at x = 0, the hole centre's parent in the mesh's coordinates,
every vertex but the rim farther than the hole's reach from the centre.
"""
import json
import math
import pathlib
import sys
import tomllib

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "data"
DESCRIPTIONS = ROOT / "tools" / "areas.toml"

AREAS = 13
RIM_RADIUS = 1.2
REACH = 1.4  # HoleMovement.radius: takes the rim, nothing else
WIDENINGS = 3  # hole-size steps the play rectangle must still hold
WINDOW_REACH = RIM_RADIUS * 1.2 ** WIDENINGS + 0.2  # how far the strip reaches past the play rectangle
EDGE_STEP = 0.08  # spacing of the vertices round the corners of the rings outside the window
WINDOW_STEP = 0.8  # spacing of the window's vertices, and along the straight sides of every ring
RIM = 96
KERB_START, KERB_HEIGHT = 0.25, 0.2  # flat apron past the window, then a kerb this high
KERB_RINGS = 11
SKIRT_DEPTH = PIT_DEPTH = 2.6  # the island's edge drops past the pit, which is seen through the opening only
GAP = 0.6  # between one island and the next
# Dead blocks meet the Destroyer just below the opening, so the reward text that
# rises from where they are comes up out of the hole.
PIT_Y, DESTROYER_Y = -2.5, -1.6
PIT_REACH = RIM_RADIUS * 1.2 ** WIDENINGS + 0.03  # past the play rectangle: under the widest opening
START_Z = -4.0  # the start point of every area, where the level template's character stands
# No block this close to the pad, or to the start point: the hole opens there
# (widened by every step bought so far) and nothing may fall in before the
# area's blocks are counted.
PAD_CLEAR, START_CLEAR = 1.5, RIM_RADIUS * 1.2 ** WIDENINGS + 0.5
PROP_DARK, PROP_BRIGHT = [0.22, 0.22, 0.26, 1], [0.92, 0.30, 0.26, 1]
BLOCK_GAP = 0.06  # between neighbouring stacks of a pile
STACK_OVERHANG = 1.0  # how far past the play rectangle a stack may stand: the hole still takes it
SWING_ARM, SLIDER = 1.85, 0.8  # the hammer's reach below its pivot; the slider's edge
COIN_RADIUS, COIN_PITCH = 0.3, 0.8


class DescriptionError(Exception):
    pass


def fail(where, message):
    raise DescriptionError(f"{DESCRIPTIONS.relative_to(ROOT)}: {where}: {message}")


# ---------------------------------------------------------------------------
# Descriptions

def load_descriptions(text):
    """The checked descriptions: a list of areas, each with its own rectangle,
    theme colours and block stacks laid out."""
    try:
        doc = tomllib.loads(text)
    except tomllib.TOMLDecodeError as e:
        fail("syntax", str(e))
    margin = doc.get("margin")
    if not isinstance(margin, (int, float)) or margin < WINDOW_REACH + KERB_START + 0.2:
        fail("margin", f"must be a number of at least {WINDOW_REACH + KERB_START + 0.2:.2f}: the hole's widest "
                       "reach and the kerb")
    themes, kinds, areas = doc.get("theme", {}), doc.get("kind", {}), doc.get("area", [])
    if len(areas) != AREAS:
        fail("area", f"{AREAS} areas are needed (Levels/0 ... Levels/{AREAS - 1}), found {len(areas)}")
    for name, kind in kinds.items():
        for key in ("colour", "size", "reward"):
            if key not in kind:
                fail(f"kind.{name}", f"needs '{key}'")
        if not 0.2 <= kind["size"] < RIM_RADIUS * 2 - 0.4:
            fail(f"kind.{name}.size", "must be at least 0.2 and fit through the opening")
    out = []
    for k, a in enumerate(areas):
        where = f"area {k} (Levels/{k})"
        size = a.get("size")
        if not (isinstance(size, list) and len(size) == 2 and all(isinstance(v, (int, float)) for v in size)):
            fail(where, "'size' must be [width, length]")
        width, length = size
        half_x, half_z = width / 2 - margin, length / 2 - margin
        if half_x < 1 or half_z < 2:
            fail(where, f"a ground of {width} x {length} leaves no room to play inside the margin")
        theme = a.get("theme")
        if theme not in themes:
            fail(where, f"unknown theme '{theme}' (known: {', '.join(themes)})")
        area = {"index": k, "margin": margin, "width": width, "length": length, "clampX": (-half_x, half_x),
                "clampZ": (-half_z, half_z), "theme": themes[theme], "stacks": []}
        area["start"] = (0.0, -half_z)
        area["pad"] = (0.0, half_z - 0.8)
        for s, stack in enumerate(a.get("stacks", [])):
            area["stacks"] += lay_out(f"{where}, stack {s}", stack, kinds, area)
        if not area["stacks"]:
            fail(where, "an area needs blocks, or its pad never shows")
        check_overlaps(where, area["stacks"])
        area["obstacles"] = [obstacle(f"{where}, obstacle {o}", entry, area)
                             for o, entry in enumerate(a.get("obstacles", []))]
        area["pickups"] = [coin for c, entry in enumerate(a.get("pickups", []))
                           for coin in pickups(f"{where}, pickup {c}", entry, area)]
        out.append(area)
    return out


def lay_out(where, stack, kinds, area):
    """The columns of one pile: position, block kind, height and reward of each."""
    kind_name = stack.get("kind")
    if kind_name not in kinds:
        fail(where, f"unknown block kind '{kind_name}' (known: {', '.join(kinds)})")
    kind = kinds[kind_name]
    at = stack.get("at")
    if not (isinstance(at, list) and len(at) == 2):
        fail(where, "'at' must be [x, z]")
    columns, rows = stack.get("grid", [1, 1])
    height = stack.get("height")
    if not (isinstance(height, int) and 1 <= height <= 12):
        fail(where, "'height' must be a whole number of blocks from 1 to 12")
    if columns < 1 or rows < 1:
        fail(where, "'grid' needs at least one column and one row")
    reward = stack.get("reward", kind["reward"])
    pitch = kind["size"] + BLOCK_GAP
    out = []
    for r in range(rows):
        for c in range(columns):
            x = at[0] + (c - (columns - 1) / 2) * pitch
            z = at[1] + (r - (rows - 1) / 2) * pitch
            reach = kind["size"] / 2 - STACK_OVERHANG
            (x0, x1), (z0, z1) = area["clampX"], area["clampZ"]
            if not (x0 + reach <= x <= x1 - reach and z0 + reach <= z <= z1 - reach):
                fail(where, f"the stack at ({x:.2f}, {z:.2f}) is outside the play rectangle "
                            f"x {x0:.2f}..{x1:.2f}, z {z0:.2f}..{z1:.2f}")
            for name, point, clear in (("pad", area["pad"], PAD_CLEAR), ("start", area["start"], START_CLEAR)):
                if math.dist((x, z), point) < clear + kind["size"] / 2:
                    fail(where, f"the stack at ({x:.2f}, {z:.2f}) stands on the {name}")
            out.append({"x": x, "z": z, "kind": kind_name, "colour": kind["colour"], "size": kind["size"],
                        "height": height, "reward": reward, "where": where})
    return out


def number(where, entry, key, low, high):
    value = entry.get(key)
    if not isinstance(value, (int, float)) or not low <= value <= high:
        fail(where, f"'{key}' must be a number from {low} to {high}")
    return value


def point(where, value, name):
    if not (isinstance(value, list) and len(value) == 2 and all(isinstance(v, (int, float)) for v in value)):
        fail(where, f"'{name}' must be [x, z]")
    return value


def clear_of(where, area, samples, reach, what, reach_z=None):
    """Fails when the box of half-widths `reach` (x) and `reach_z` (z, default
    the same) round any sample point meets a stack, comes near the pad or the
    start point, or leaves the play rectangle by more than a stack may."""
    reach_z = reach if reach_z is None else reach_z
    (x0, x1), (z0, z1) = area["clampX"], area["clampZ"]
    for x, z in samples:
        if not (x0 - STACK_OVERHANG <= x <= x1 + STACK_OVERHANG and z0 - STACK_OVERHANG <= z <= z1 + STACK_OVERHANG):
            fail(where, f"the {what} at ({x:.2f}, {z:.2f}) is outside the play rectangle")
        for name, spot in (("pad", area["pad"]), ("start", area["start"])):
            if math.dist((x, z), spot) < max(reach, reach_z) + PAD_CLEAR:
                fail(where, f"the {what} at ({x:.2f}, {z:.2f}) is in the way of the {name}")
        for stack in area["stacks"]:
            if abs(stack["x"] - x) < reach + stack["size"] / 2 and abs(stack["z"] - z) < reach_z + stack["size"] / 2:
                fail(where, f"the {what} at ({x:.2f}, {z:.2f}) runs into {stack['where']}")


def obstacle(where, entry, area):
    kind = entry.get("kind")
    at = point(where, entry.get("at"), "at")
    out = {"kind": kind, "x": at[0], "z": at[1], "speed": number(where, entry, "speed", 0.1, 60)}
    if kind == "spin":
        out["length"] = number(where, entry, "length", 0.5, 6)
        clear_of(where, area, [at], out["length"] / 2 + 0.2, "spinning bar")
    elif kind == "swing":
        angles = entry.get("angles")
        if not (isinstance(angles, list) and len(angles) == 2 and all(-80 <= v <= 80 for v in angles)):
            fail(where, "'angles' must be [first, last], each from -80 to 80 degrees")
        out["angles"] = angles
        reach = SWING_ARM * math.sin(math.radians(max(abs(v) for v in angles))) + 0.3
        clear_of(where, area, [at], reach, "swinging hammer", reach_z=0.7)
    elif kind == "patrol":
        path = entry.get("path")
        if not (isinstance(path, list) and path):
            fail(where, "'path' must list at least one [dx, dz]")
        path = [point(where, leg, "path") for leg in path]
        stops = [(at[0], at[1])] + [(at[0] + dx, at[1] + dz) for dx, dz in path]
        samples = [(a[0] + (b[0] - a[0]) * t / 8, a[1] + (b[1] - a[1]) * t / 8)
                   for a, b in zip(stops, stops[1:] + stops[1:2]) for t in range(9)]
        out["path"] = path
        clear_of(where, area, samples, SLIDER / 2 + 0.15, "slider")
    else:
        fail(where, f"unknown obstacle kind '{kind}' (known: spin, swing, patrol)")
    return out


def pickups(where, entry, area):
    at = point(where, entry.get("at"), "at")
    columns, rows = entry.get("grid", [1, 1])
    value = entry.get("value", 1)
    if not (isinstance(value, int) and value > 0):
        fail(where, "'value' must be a whole number above 0")
    coins = [(at[0] + (c - (columns - 1) / 2) * COIN_PITCH, at[1] + (r - (rows - 1) / 2) * COIN_PITCH)
             for r in range(rows) for c in range(columns)]
    clear_of(where, area, coins, COIN_RADIUS, "coin")
    return [{"x": x, "z": z, "value": value} for x, z in coins]


def check_overlaps(where, stacks):
    for i, a in enumerate(stacks):
        for b in stacks[:i]:
            apart = (a["size"] + b["size"]) / 2
            if abs(a["x"] - b["x"]) < apart - 1e-6 and abs(a["z"] - b["z"]) < apart - 1e-6:
                fail(where, f"{a['where']} and {b['where']} overlap at ({a['x']:.2f}, {a['z']:.2f})")


# ---------------------------------------------------------------------------
# Ground meshes

def rim(centre):
    """The opening where the hole starts: round the start point, where the
    character stands when the area becomes current."""
    return [(centre[0] + RIM_RADIUS * math.cos(2 * math.pi * i / RIM), 0.0,
             centre[1] + RIM_RADIUS * math.sin(2 * math.pi * i / RIM)) for i in range(RIM)]


def window(area, grow=0.0, step=EDGE_STEP):
    """The play rectangle grown by WINDOW_REACH + grow, with round corners,
    counter-clockwise from the bottom of its right side: (x, z, outward normal
    angle, place) per vertex, about `step` apart round the corners and
    WINDOW_STEP apart along the sides. A side is straight, so finer steps there
    would give the same surface in more triangles, each of which a software
    renderer sets up and the ground's collider tests. The place runs from 0 to 2 pi
    round the loop, each side and each corner an eighth of it, so that loops of
    different spacing zip together by it. Every grow with the same step gives the
    same number of vertices, each `grow` out along the normal of the same vertex
    at 0, so such rings zip index to index."""
    (x0, x1), (z0, z1) = area["clampX"], area["clampZ"]
    r = WINDOW_REACH + grow
    arc = max(2, round(math.pi / 2 * WINDOW_REACH / step))
    loop = []
    sx, sz = max(1, round((x1 - x0) / WINDOW_STEP)), max(1, round((z1 - z0) / WINDOW_STEP))
    sides = [((x1 + r, z0), (x1 + r, z1), 0.0, sz), ((x1, z1 + r), (x0, z1 + r), math.pi / 2, sx),
             ((x0 - r, z1), (x0 - r, z0), math.pi, sz), ((x0, z0 - r), (x1, z0 - r), 3 * math.pi / 2, sx)]
    centres = [(x1, z1, 0.0), (x0, z1, math.pi / 2), (x0, z0, math.pi), (x1, z0, 3 * math.pi / 2)]
    for k in range(4):
        a, b, normal, steps = sides[k]
        for i in range(steps):
            t = i / steps
            loop.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, normal, (2 * k + t) * math.pi / 4))
        cx, cz, start = centres[k]
        for i in range(arc):
            t = i / arc
            angle = start + math.pi / 2 * t
            loop.append((cx + r * math.cos(angle), cz + r * math.sin(angle), angle, (2 * k + 1 + t) * math.pi / 4))
    return loop


def facing(a, b, c, normal):
    """How much the triangle a, b, c faces `normal` as the engine winds it
    (positive: its front)."""
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    cross = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    return sum(cross[i] * normal[i] for i in range(3))


UP = (0.0, 1.0, 0.0)


def zip_loops(vertices, inner, outer):
    """Triangles joining two closed loops (lists of (vertex index, angle), both
    counter-clockwise and starting at angle 0) in order of angle; on a tie the
    inner loop goes first. Each faces up."""
    n, m = len(inner), len(outer)
    triangles = []
    i = j = 0
    while i < n or j < m:
        next_inner = inner[(i + 1) % n][1] + (2 * math.pi if i + 1 == n else 0) if i < n else math.inf
        next_outer = outer[(j + 1) % m][1] + (2 * math.pi if j + 1 == m else 0) if j < m else math.inf
        a, b = inner[i % n][0], outer[j % m][0]
        if next_inner <= next_outer:
            tri = [a, b, inner[(i + 1) % n][0]]
            i += 1
        else:
            tri = [a, b, outer[(j + 1) % m][0]]
            j += 1
        if facing(*(vertices[k] for k in tri), UP) < 0:
            tri[1], tri[2] = tri[2], tri[1]
        triangles.append(tri)
    return triangles


def kerb_height(d, outer):
    """Height of the ground at distance d outside the window (the island's edge
    at `outer`): flat, then a low rounded kerb that comes down again at the edge."""
    if d <= KERB_START:
        return 0.0
    t = min(1.0, (d - KERB_START) / (outer - KERB_START))
    return KERB_HEIGHT * math.sin(math.pi * t) ** 0.7


def ground(area):
    """Vertices (the rim first) and triangles of the ground, and the skirt's."""
    outer_grow = area["margin"] - WINDOW_REACH
    inner = rim(area["start"])
    vertices = list(inner)
    rim_loop = [(i, 2 * math.pi * i / RIM) for i in range(RIM)]
    grows = [0.0, KERB_START / 2] + [KERB_START + (outer_grow - KERB_START) * k / KERB_RINGS
                                     for k in range(KERB_RINGS + 1)]
    rings = []
    for n, grow in enumerate(grows):
        # The window is coarse: its triangles to the rim are long and each one
        # costs every body lying on the ground a test; the rings outside it are
        # fine round the corners, where the kerb turns.
        loop = window(area, grow, WINDOW_STEP if n == 0 else EDGE_STEP)
        start = len(vertices)
        y = kerb_height(grow, outer_grow)
        vertices += [(x, y, z) for x, z, _, _ in loop]
        rings.append((list(range(start, start + len(loop))), loop))
    win_ring, win = rings[0]
    strip = zip_loops(vertices, rim_loop, [(v, a) for v, (_, _, a, _) in zip(win_ring, win)])
    fine_ring, fine = rings[1]
    frame = zip_loops(vertices, [(v, t) for v, (_, _, _, t) in zip(win_ring, win)],
                      [(v, t) for v, (_, _, _, t) in zip(fine_ring, fine)])
    for (first, _), (second, _) in zip(rings[1:], rings[2:]):
        n = len(first)
        for i in range(n):
            a, b, a2, b2 = first[i], second[i], first[(i + 1) % n], second[(i + 1) % n]
            for tri in ([a, b, a2], [a2, b, b2]):
                if facing(*(vertices[v] for v in tri), UP) < 0:
                    tri[1], tri[2] = tri[2], tri[1]
                frame.append(tri)
    # The skirt: straight down from the edge, facing out.
    edge, base = rings[-1]
    skirt_vertices = [vertices[v] for v in edge] + [(vertices[v][0], -SKIRT_DEPTH, vertices[v][2]) for v in edge]
    n = len(edge)
    skirt = []
    for k, (_, _, angle, _) in enumerate(base):
        out = (math.cos(angle), 0.0, math.sin(angle))
        for tri in ([k, n + k, (k + 1) % n], [(k + 1) % n, n + k, n + (k + 1) % n]):
            if facing(*(skirt_vertices[v] for v in tri), out) < 0:
                tri[1], tri[2] = tri[2], tri[1]
            skirt.append(tri)
    return vertices, strip, frame, skirt_vertices, skirt


def check_hole_stays_true(area, vertices, strip, frame):
    """With the hole anywhere in the play rectangle (its corners, its middle),
    widened WIDENINGS times, no triangle turns over: the ground is covered once
    and the opening stays open. Nothing but the rim lies within the hole's reach."""
    k = area["index"]
    scale = 1.2 ** WIDENINGS
    for t in frame:
        if facing(*(vertices[v] for v in t), UP) <= 0:
            sys.exit(f"make_areas: area {k}: frame triangle {t} faces down")
    for v in vertices[RIM:]:
        if math.hypot(v[0] - area["start"][0], v[1], v[2] - area["start"][1]) < REACH + 0.05:
            sys.exit(f"make_areas: area {k}: vertex {v} is within the hole's reach")
    for cx in area["clampX"] + (0.0,):
        for cz in area["clampZ"] + (0.0,):
            sx, sz = area["start"]
            moved = [(cx + (v[0] - sx) * scale, v[1], cz + (v[2] - sz) * scale) if i < RIM else v
                     for i, v in enumerate(vertices)]
            for t in strip:
                if facing(*(moved[v] for v in t), UP) <= 0:
                    sys.exit(f"make_areas: area {k}: strip triangle {t} turns over with the hole at ({cx}, {cz})")


# ---------------------------------------------------------------------------
# Templates

def r3(v):
    return round(v, 3) + 0.0


def shade(colour, k):
    """A block's colour, a little lighter or darker by its place, so a pile does
    not read as one flat lump."""
    f = 0.92 + 0.16 * ((k * 37) % 11) / 10
    return [round(min(1.0, c * f), 3) for c in colour] + [1]


def stack_nodes(area, shift):
    """One object per stack, its blocks as children, lowest first: the stack
    orders them and lets the upper ones settle when one dies. A living block is
    a trigger (its death makes it solid and gives it a body)."""
    nodes = []
    serial = 0
    for s, stack in enumerate(area["stacks"]):
        size = stack["size"]
        blocks = []
        for level in range(stack["height"]):
            blocks.append({
                "name": f"Block{level}", "position": [0, r3(size / 2 + level * size), 0], "scale": size,
                "components": [
                    {"type": "MeshRenderer", "primitive": "Cube", "material": "Materials/Block",
                     "colour": shade(stack["colour"], serial)},
                    {"type": "BoxCollider", "isTrigger": True},
                    {"type": "Blocks", "relatedGround": ".", "moneyAmount": stack["reward"]},
                ],
            })
            serial += 1
        nodes.append({"name": f"Stack{s}", "position": [r3(stack["x"]), 0, r3(stack["z"] + shift)],
                      "components": [{"type": "StackParent"}], "children": blocks})
    return nodes


def spin_node(o, name, shift):
    return {"name": name, "position": [r3(o["x"]), 0, r3(o["z"] + shift)], "components": [
        {"component": "Obstacle", "type": "Rotating", "easeType": "Linear", "speed": o["speed"],
         "model": f"{name}/Bar", "rotating": {"angles": "Y"}}],
        "children": [
            {"name": "Post", "position": [0, 0.3, 0], "scale": [0.3, 0.3, 0.3], "components": [
                {"type": "MeshRenderer", "primitive": "Cylinder", "material": "Materials/Block", "colour": PROP_DARK}]},
            # A body of its own, so the bar pushes the dead blocks it meets.
            {"name": "Bar", "position": [0, 0.5, 0], "components": [
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False}], "children": [
                {"name": "Beam", "scale": [r3(o["length"]), 0.18, 0.24], "components": [
                    {"type": "MeshRenderer", "primitive": "Cube", "material": "Materials/Block", "colour": PROP_BRIGHT},
                    {"type": "BoxCollider"}]}]}]}


def swing_node(o, name, shift):
    top = SWING_ARM + 0.55
    return {"name": name, "position": [r3(o["x"]), 0, r3(o["z"] + shift)], "components": [
        {"component": "Obstacle", "type": "Oscillation", "speed": o["speed"], "model": f"{name}/Pivot",
         "oscillation": {"firstAngle": o["angles"][0], "lastAngle": o["angles"][1]}}],
        "children": [
            # The frame stands out of the swing's plane (x-y), one post before and one behind.
            {"name": "PostNear", "position": [0, r3(top / 2), -0.55], "scale": [0.18, r3(top / 2), 0.18], "components": [
                {"type": "MeshRenderer", "primitive": "Cylinder", "material": "Materials/Block", "colour": PROP_DARK}]},
            {"name": "PostFar", "position": [0, r3(top / 2), 0.55], "scale": [0.18, r3(top / 2), 0.18], "components": [
                {"type": "MeshRenderer", "primitive": "Cylinder", "material": "Materials/Block", "colour": PROP_DARK}]},
            {"name": "Beam", "position": [0, r3(top), 0], "scale": [0.16, 0.16, 1.3], "components": [
                {"type": "MeshRenderer", "primitive": "Cube", "material": "Materials/Block", "colour": PROP_DARK}]},
            {"name": "Pivot", "position": [0, r3(top - 0.05), 0], "components": [
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False}], "children": [
                {"name": "Rod", "position": [0, r3(-SWING_ARM / 2), 0], "scale": [0.08, r3(SWING_ARM / 2), 0.08],
                 "components": [{"type": "MeshRenderer", "primitive": "Cylinder", "material": "Materials/Block",
                                 "colour": PROP_DARK}]},
                {"name": "Head", "position": [0, r3(-SWING_ARM), 0], "scale": [0.7, 0.5, 0.5], "components": [
                    {"type": "MeshRenderer", "primitive": "Cube", "material": "Materials/Block", "colour": PROP_BRIGHT},
                    {"type": "BoxCollider"}]}]}]}


def patrol_node(o, name, shift):
    # The slider rides at its own height: the obstacle's first leg goes to its parent's origin.
    return {"name": name, "position": [r3(o["x"]), r3(SLIDER / 2), r3(o["z"] + shift)], "components": [
        {"component": "Obstacle", "type": "Moving", "easeType": "InOutSine", "speed": o["speed"],
         "model": f"{name}/Slider", "moving": {"waypoints": [[r3(dx), 0, r3(dz)] for dx, dz in o["path"]]}}],
        "children": [
            {"name": "Slider", "scale": SLIDER, "components": [
                {"type": "MeshRenderer", "primitive": "Cube", "material": "Materials/Block", "colour": PROP_BRIGHT},
                {"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": True, "useGravity": False}]}]}


def obstacle_nodes(area, shift):
    make = {"spin": spin_node, "swing": swing_node, "patrol": patrol_node}
    return [make[o["kind"]](o, f"Obstacle{i}", shift) for i, o in enumerate(area["obstacles"])]


def coin_nodes(area, shift):
    """Coins of the first currency (Pickups/Coin: a trigger the character walks
    into, and a disc that keeps turning), each with its value."""
    return [{"instance": "Pickups/Coin", "name": f"Coin{i}", "position": [r3(c["x"]), 0.55, r3(c["z"] + shift)],
             "set": {"Collectible.valueOfCollectible": c["value"]}} for i, c in enumerate(area["pickups"])]


def template(area, next_area):
    k = area["index"]
    width, length = area["width"], area["length"]
    # Laid out round the ground's centre; shifted so that the start point is at
    # START_Z in every area, where the level's character first stands.
    shift = START_Z - area["start"][1]
    ahead = shift + length / 2 + GAP + next_area["length"] / 2 - (START_Z - next_area["start"][1])
    pit_x = 2 * (area["clampX"][1] + PIT_REACH)
    pit_z = 2 * (area["clampZ"][1] + PIT_REACH)
    return {"template": {
        "name": f"Area{k}",
        "components": [{
            "type": "Ground", "holeMovemment": "Hole", "instantiatePoint": "NextArea", "startPoint": "Start",
            "nextLevelPoint": "Pad", "clampX": [r3(v) for v in area["clampX"]],
            "clampZ": [r3(v + shift) for v in area["clampZ"]],
        }],
        "children": [
            {"name": "Surface", "components": [
                {"type": "MeshRenderer", "mesh": f"Grounds/{k}", "material": "Materials/Ground",
                 "colour": area["theme"]["ground"] + [1]},
                # The rim only slides within the flat floor its strip covers, so
                # dead blocks resting away from the opening may sleep on.
                {"type": "MeshCollider", "keepsSurface": True},
            ]},
            {"name": "Skirt", "components": [
                {"type": "MeshRenderer", "mesh": f"Grounds/{k}Skirt", "material": "Materials/Ground",
                 "colour": area["theme"]["kerb"] + [1]},
            ]},
            # Seen through the opening only: it stays under the island, whose corners are round.
            {"name": "Pit", "position": [0, PIT_Y, r3(shift)], "scale": [r3(pit_x / 10), 1, r3(pit_z / 10)], "components": [
                {"type": "MeshRenderer", "primitive": "Plane", "material": "Materials/Pit"},
            ]},
            # Dead blocks fall into it below the hole.
            {"name": "Destroyer", "tag": "Destroyer", "position": [0, DESTROYER_Y, r3(shift)], "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": [width + 4, 1, length + 4]},
            ]},
            {"name": "Hole", "position": [area["start"][0], 0, r3(area["start"][1] + shift)], "components": [
                {"type": "HoleCenter"},
                {"type": "HoleMovement", "meshFilter": "Surface", "meshCollider": "Surface", "radius": REACH,
                 "holeCenter": "Hole"},
                # The hole-size track raises this event at each new step.
                {"type": "GameEventListener", "gameEvent": "Events/HoleSizeAmount",
                 "eventResponse": [{"target": "Hole", "method": "HoleMovement.OnExtendHole"}]},
            ]},
            {"name": "Start", "position": [area["start"][0], 0, r3(area["start"][1] + shift)]},
            {"name": "NextArea", "position": [0, 0, r3(ahead)]},
            {"name": "Pad", "position": [area["pad"][0], 0, r3(area["pad"][1] + shift)], "components": [
                {"type": "NextLevelPoint", "fillImage": "Pad/Fill"},
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [2, 2, 2]},
            ], "children": [
                {"name": "Disc", "position": [0, 0.03, 0], "scale": [2, 0.02, 2], "components": [
                    {"type": "MeshRenderer", "primitive": "Cylinder", "material": "Materials/Pad"},
                ]},
                {"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "Radial"}]},
            ]},
        ] + stack_nodes(area, shift) + obstacle_nodes(area, shift) + coin_nodes(area, shift),
    }}


def mesh_file(vertices, triangles, shift):
    return {"type": "Mesh", "vertices": [[r3(c) + 0.0 for c in (v[0], v[1], v[2] + shift)] for v in vertices],
            "triangles": [i for t in triangles for i in t]}


def dump(value):
    return json.dumps(value, separators=(",", ":")) + "\n"


def files(text=None):
    areas = load_descriptions(DESCRIPTIONS.read_text() if text is None else text)
    out, summary = {}, []
    for area in areas:
        k = area["index"]
        vertices, strip, frame, skirt_vertices, skirt = ground(area)
        check_hole_stays_true(area, vertices, strip, frame)
        shift = START_Z - area["start"][1]
        out[DATA / "Grounds" / f"{k}.json"] = dump(mesh_file(vertices, strip + frame, shift))
        out[DATA / "Grounds" / f"{k}Skirt.json"] = dump(mesh_file(skirt_vertices, skirt, shift))
        out[DATA / "Levels" / f"{k}.json"] = json.dumps(template(area, areas[(k + 1) % AREAS]), indent=1) + "\n"
        blocks = sum(s["height"] for s in area["stacks"])
        reward = sum(s["height"] * s["reward"] for s in area["stacks"])
        summary.append(f"Levels/{k}: {area['width']:g} x {area['length']:g}, {len(vertices)} ground vertices, "
                       f"{len(area['stacks'])} stacks, {blocks} blocks, {reward} xp, "
                       f"{len(area['obstacles'])} obstacles, {len(area['pickups'])} coins")
    return out, summary


def main():
    try:
        wanted, summary = files()
    except DescriptionError as e:
        sys.exit(f"make_areas: {e}")
    if "--check" in sys.argv[1:]:
        stale = [str(p.relative_to(DATA)) for p, text in wanted.items()
                 if not p.exists() or p.read_text() != text]
        if stale:
            sys.exit("make_areas: out of date with tools/areas.toml (run tools/make_areas.py): " + ", ".join(stale))
        return
    for path, text in wanted.items():
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    print("\n".join(summary))


if __name__ == "__main__":
    main()
