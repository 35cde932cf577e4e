#!/usr/bin/env python3
"""Writes the stand-in ground areas data/Levels/0 ... data/Levels/12.

Each area is a flat ground of WIDTH x LENGTH around the origin with a round
opening at its centre: the rim (the first RIM vertices of the mesh, a circle of
RIM_RADIUS) is joined by one strip of triangles to a window round the play
rectangle, and a fixed frame fills the rest. No other vertex lies inside the
window, and every rim chord is joined to window vertices facing its own way, so
wherever the player takes the hole inside the play rectangle (widened up to
WIDENINGS times) no triangle turns over: the opening stays a true hole. Beside the ground: the hole (HoleCenter and
HoleMovement), a dark pit under the ground, the start and next-area points, the
pad, and a few loose blocks for the demo to drop through the hole.

    tools/make_areas.py           write the files
    tools/make_areas.py --check   exit 1 when the files differ from what would be written

The areas are placeholders until the authored ones arrive; the shapes keep the
rules the hole relies on (authored at z = 0, instantiatePoint at x = 0, the hole
centre's parent in the mesh's coordinates).
"""
import json
import math
import pathlib
import sys

DATA = pathlib.Path(__file__).resolve().parent.parent / "data"

AREAS = 13
WIDTH, LENGTH = 14.0, 18.0  # x and z extent of every area
CLAMP_X, CLAMP_Z = (-4.5, 4.5), (-6.5, 6.5)
RIM, RIM_RADIUS = 96, 1.2
REACH = 1.4  # HoleMovement.radius: takes the rim, nothing else
EDGE_STEP = 1.0  # spacing of the vertices along straight edges
WIDENINGS = 3  # hole-size steps the play rectangle must still hold
WINDOW_REACH = RIM_RADIUS * 1.2 ** WIDENINGS + 0.2  # how far the strip reaches past the play rectangle
ARC = 8  # segments of each round corner of the window
PAD_Z, START_Z = 7.0, -6.0

COLOURS = [
    [0.36, 0.62, 0.35], [0.78, 0.68, 0.44], [0.45, 0.55, 0.70], [0.68, 0.45, 0.40], [0.50, 0.66, 0.52],
    [0.72, 0.60, 0.36], [0.42, 0.50, 0.62], [0.62, 0.50, 0.62], [0.40, 0.60, 0.45], [0.75, 0.55, 0.42],
    [0.46, 0.62, 0.66], [0.66, 0.62, 0.46], [0.55, 0.48, 0.44],
]


def rim():
    return [(RIM_RADIUS * math.cos(2 * math.pi * i / RIM), 0.0, RIM_RADIUS * math.sin(2 * math.pi * i / RIM))
            for i in range(RIM)]


def window():
    """The loop the rim is joined to: the play rectangle grown by WINDOW_REACH, with
    round corners, counter-clockwise from the bottom of its right side. Each vertex
    comes with the angle of its outward normal; a rim chord is joined to vertices
    of about its own normal, so it stays short of them wherever the hole goes."""
    (x0, x1), (z0, z1) = CLAMP_X, CLAMP_Z
    r = WINDOW_REACH
    loop = []

    def side(a, b, normal):
        steps = max(1, round(math.dist(a, b) / EDGE_STEP))
        for k in range(steps + 1):
            t = k / steps
            loop.append(((a[0] + (b[0] - a[0]) * t, 0.0, a[1] + (b[1] - a[1]) * t), normal))

    def corner(cx, cz, start):
        for k in range(1, ARC):
            a = start + math.pi / 2 * k / ARC
            loop.append(((cx + r * math.cos(a), 0.0, cz + r * math.sin(a)), a))

    side((x1 + r, z0), (x1 + r, z1), 0.0)
    corner(x1, z1, 0.0)
    side((x1, z1 + r), (x0, z1 + r), math.pi / 2)
    corner(x0, z1, math.pi / 2)
    side((x0 - r, z1), (x0 - r, z0), math.pi)
    corner(x0, z0, math.pi)
    side((x0, z0 - r), (x1, z0 - r), 3 * math.pi / 2)
    corner(x1, z0, 3 * math.pi / 2)
    return loop


def edge():
    """The area's outer rectangle, counter-clockwise from angle 0."""
    hx, hz = WIDTH / 2, LENGTH / 2
    points = set()
    nx, nz = round(WIDTH / EDGE_STEP), round(LENGTH / EDGE_STEP)
    for i in range(nx + 1):
        x = round(-hx + WIDTH * i / nx, 6)
        points.update({(x, -hz), (x, hz)})
    for j in range(nz + 1):
        z = round(-hz + LENGTH * j / nz, 6)
        points.update({(-hx, z), (hx, z)})
    ordered = sorted(points, key=lambda p: math.atan2(p[1], p[0]) % (2 * math.pi))
    return [((x, 0.0, z), math.atan2(z, x) % (2 * math.pi)) for x, z in ordered]


def up(a, b, c):
    """y of (b - a) x (c - a): positive for a triangle facing +y as the engine winds it."""
    return (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2])


def zip_loops(vertices, inner, outer):
    """Triangles joining two closed loops (lists of (vertex index, angle), both
    counter-clockwise and starting at angle 0) in order of angle; on a tie the
    inner loop goes first."""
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
        if up(*(vertices[k] for k in tri)) < 0:
            tri[1], tri[2] = tri[2], tri[1]
        triangles.append(tri)
    return triangles


def ground():
    """Vertices (the rim first) and triangles: the strip that moves with the hole,
    then the fixed frame between the window and the area's edge."""
    inner, win, outer = rim(), window(), edge()
    vertices = inner + [p for p, _ in win] + [p for p, _ in outer]
    n, w = len(inner), len(win)
    inner_loop = [(i, 2 * math.pi * i / RIM) for i in range(n)]
    win_loop = [(n + k, a) for k, (_, a) in enumerate(win)]
    # The frame is zipped by the angle of each point round the centre instead.
    win_polar = sorted(((n + k, math.atan2(p[2], p[0]) % (2 * math.pi)) for k, (p, _) in enumerate(win)),
                       key=lambda e: e[1])
    outer_loop = [(n + w + k, a) for k, (_, a) in enumerate(outer)]
    strip = zip_loops(vertices, inner_loop, win_loop)
    frame = zip_loops(vertices, win_polar, outer_loop)
    return vertices, strip, frame


def check_hole_stays_true(vertices, strip, frame):
    """With the hole anywhere in the play rectangle (its corners, its middle),
    widened WIDENINGS times, no triangle turns over: the ground is covered once
    and the opening stays open."""
    scale = 1.2 ** WIDENINGS
    for t in frame:
        if up(*(vertices[k] for k in t)) <= 0:
            sys.exit(f"make_areas: frame triangle {t} faces down")
    for cx in CLAMP_X + (0.0,):
        for cz in CLAMP_Z + (0.0,):
            moved = [(cx + v[0] * scale, v[1], cz + v[2] * scale) if k < RIM else v for k, v in enumerate(vertices)]
            for t in strip:
                if up(*(moved[k] for k in t)) <= 0:
                    sys.exit(f"make_areas: strip triangle {t} turns over with the hole at ({cx}, {cz})")


def rounded(v):
    return [round(c, 5) + 0.0 for c in v]


def blocks(k):
    """A few loose blocks in a zig-zag that changes with the area."""
    out = []
    count = 4 + k % 4
    for b in range(count):
        z = -3.5 + 9.0 * b / max(1, count - 1)
        x = (2.8 if (b + k) % 2 else -2.8) * (0.6 + 0.4 * ((b * 7 + k * 3) % 5) / 4)
        out.append({
            "name": f"Block{b}", "position": [round(x, 3), 0.4, round(z, 3)], "scale": 0.8,
            "components": [
                {"type": "MeshRenderer", "primitive": "Cube", "material": "Materials/Block",
                 "colour": [1.0, 0.85 - 0.05 * (b % 3), 0.55, 1]},
                {"type": "BoxCollider"},
                {"type": "Rigidbody", "mass": 1},
                {"type": "DemoBlock", "relatedGround": "."},
            ],
        })
    return out


def area(k):
    return {"template": {
        "name": f"Area{k}",
        "components": [{
            "type": "Ground", "holeMovemment": "Hole", "instantiatePoint": "NextArea", "startPoint": "Start",
            "nextLevelPoint": "Pad", "clampX": list(CLAMP_X), "clampZ": list(CLAMP_Z),
        }],
        "children": [
            {"name": "Surface", "components": [
                {"type": "MeshRenderer", "mesh": f"Grounds/{k}", "material": "Materials/Ground",
                 "colour": COLOURS[k] + [1]},
                {"type": "MeshCollider"},
            ]},
            {"name": "Pit", "position": [0, -2.5, 0], "scale": [WIDTH / 10, 1, LENGTH / 10], "components": [
                {"type": "MeshRenderer", "primitive": "Plane", "material": "Materials/Pit"},
            ]},
            {"name": "Hole", "components": [
                {"type": "HoleCenter"},
                {"type": "HoleMovement", "meshFilter": "Surface", "meshCollider": "Surface", "radius": REACH,
                 "holeCenter": "Hole"},
                # The hole-size track raises this event at each new step.
                {"type": "GameEventListener", "gameEvent": "Events/HoleSizeAmount",
                 "eventResponse": [{"target": "Hole", "method": "HoleMovement.OnExtendHole"}]},
            ]},
            {"name": "Start", "position": [0, 0, START_Z]},
            {"name": "NextArea", "position": [0, 0, LENGTH]},
            {"name": "Pad", "position": [0, 0, PAD_Z], "components": [
                {"type": "NextLevelPoint", "fillImage": "Pad/Fill"},
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [2, 2, 2]},
            ], "children": [
                {"name": "Disc", "position": [0, 0.03, 0], "scale": [2, 0.02, 2], "components": [
                    {"type": "MeshRenderer", "primitive": "Cylinder", "material": "Materials/Pad"},
                ]},
                {"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "Radial"}]},
            ]},
        ] + blocks(k),
    }}


def mesh_file(vertices, triangles):
    return {"type": "Mesh", "vertices": [rounded(v) for v in vertices], "triangles": [i for t in triangles for i in t]}


def dump(value):
    return json.dumps(value, separators=(", ", ": ")) + "\n"


def files():
    vertices, strip, frame = ground()
    check_hole_stays_true(vertices, strip, frame)
    triangles = strip + frame
    out = {}
    for k in range(AREAS):
        out[DATA / "Grounds" / f"{k}.json"] = dump(mesh_file(vertices, triangles))
        out[DATA / "Levels" / f"{k}.json"] = json.dumps(area(k), indent=1) + "\n"
    return out


def main():
    wanted = files()
    if "--check" in sys.argv[1:]:
        stale = [str(p.relative_to(DATA)) for p, text in wanted.items()
                 if not p.exists() or p.read_text() != text]
        if stale:
            sys.exit("make_areas: out of date (run tools/make_areas.py): " + ", ".join(stale))
        return
    for path, text in wanted.items():
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


if __name__ == "__main__":
    main()
