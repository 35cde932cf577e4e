#!/usr/bin/env python3
"""tools/make_areas.py over descriptions broken one way each: the fault is named
with the area, the entry and what is wrong; the shipped descriptions pass."""
import sys
import unittest
from pathlib import Path

TOOLS = Path(__file__).resolve().parents[2] / "tools"
sys.dont_write_bytecode = True  # keep tools/ free of a bytecode cache
sys.path.insert(0, str(TOOLS))
import make_areas  # noqa: E402  (found through the line above)

SHIPPED = (TOOLS / "areas.toml").read_text()
FIRST_STACK = '{ at = [-1.8, -0.5], grid = [2, 2], height = 2, kind = "hay" }'

# (name, text replaced in the shipped descriptions, its replacement, part of the message)
BROKEN = [
    ("unknown kind", FIRST_STACK, FIRST_STACK.replace('"hay"', '"straw"'),
     "area 0 (Levels/0), stack 0: unknown block kind 'straw'"),
    ("unknown theme", 'theme = "dunes"', 'theme = "moon"', "area 1 (Levels/1): unknown theme 'moon'"),
    ("outside the rectangle", FIRST_STACK, FIRST_STACK.replace("-1.8, -0.5", "-9.0, -0.5"),
     "area 0 (Levels/0), stack 0: the stack at (-9.38, -0.88) is outside the play rectangle"),
    ("on the start", FIRST_STACK, FIRST_STACK.replace("-1.8, -0.5", "0.0, -4.0"), "stands on the start"),
    ("on the pad", FIRST_STACK, FIRST_STACK.replace("-1.8, -0.5", "0.0, 3.7"), "stands on the pad"),
    ("overlapping", FIRST_STACK, FIRST_STACK.replace("-1.8, -0.5", "1.8, 0.5"), "overlap at"),
    ("too high", FIRST_STACK, FIRST_STACK.replace("height = 2", "height = 40"),
     "'height' must be a whole number of blocks from 1 to 12"),
    ("no room", "size = [11, 15]", "size = [6, 15]", "leaves no room to play inside the margin"),
    ("thin margin", "margin = 3.0", "margin = 1.0", "margin: must be a number of at least"),
    ("obstacle on a pile", '{ kind = "spin", at = [0.0, -2.6]', '{ kind = "spin", at = [2.4, -2.6]',
     "area 2 (Levels/2), obstacle 0: the spinning bar at (2.40, -2.60) runs into area 2 (Levels/2), stack"),
    ("unknown obstacle", 'kind = "swing", at = [0.0, 0.9]', 'kind = "wobble", at = [0.0, 0.9]',
     "area 4 (Levels/4), obstacle 0: unknown obstacle kind 'wobble'"),
    ("coin in a pile", "pickups = [{ at = [0.0, 2.5], grid = [3, 1], value = 2 }]",
     "pickups = [{ at = [3.0, 2.5], grid = [3, 1], value = 2 }]", "area 8 (Levels/8), pickup 0: the coin at"),
    ("an area short", SHIPPED[SHIPPED.index("# 12:"):], "", "13 areas are needed"),
    ("bad syntax", "margin = 3.0", "margin = = 3.0", "tools/areas.toml: syntax"),
]


class MakeAreasTest(unittest.TestCase):
    def test_the_shipped_descriptions_pass(self):
        self.assertEqual(len(make_areas.load_descriptions(SHIPPED)), make_areas.AREAS)

    def test_a_broken_description_is_named_with_its_place(self):
        for name, old, new, expected in BROKEN:
            with self.subTest(name):
                self.assertIn(old, SHIPPED)
                with self.assertRaises(make_areas.DescriptionError) as raised:
                    make_areas.load_descriptions(SHIPPED.replace(old, new, 1))
                self.assertIn(expected, str(raised.exception))

    def test_only_the_rim_lies_within_the_hole_s_reach(self):
        # The hole takes every vertex closer than its reach as rim: any other
        # vertex there would be dragged along and fold the ground.
        area = make_areas.load_descriptions(SHIPPED)[0]
        vertices, *_ = make_areas.ground(area)
        sx, sz = area["start"]
        near = [i for i, v in enumerate(vertices) if ((v[0] - sx) ** 2 + v[1] ** 2 + (v[2] - sz) ** 2) ** 0.5 <
                make_areas.REACH]
        self.assertEqual(near, list(range(make_areas.RIM)))


if __name__ == "__main__":
    unittest.main()
