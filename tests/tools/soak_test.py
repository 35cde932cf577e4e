#!/usr/bin/env python3
"""tools/soak's judgement of the heap figures the pilot logs at each area change:
the warm-up rounds are not judged, then a round may add little to an area and an
area may not keep growing slowly."""
import importlib.machinery
import importlib.util
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep tools/ free of a bytecode cache
_loader = importlib.machinery.SourceFileLoader("soak", str(Path(__file__).resolve().parents[2] / "tools" / "soak"))
_spec = importlib.util.spec_from_loader("soak", _loader)
soak = importlib.util.module_from_spec(_spec)
_loader.exec_module(soak)

ROUND = soak.AREAS_PER_ROUND


def figures(rounds, per_round, warm_up_growth=0.0, first=1):
    """Heap at each area change: areas differ in size, each round adds
    `per_round` MiB to every area, and the warm-up rounds add `warm_up_growth`
    MiB each on top (what fills caches and pools)."""
    heap = {}
    for r in range(rounds):
        for a in range(ROUND):
            warm = warm_up_growth * min(r, soak.WARM_UP_ROUNDS)
            heap[first + r * ROUND + a] = 40.0 + 0.3 * a + warm + per_round * r
    return heap


# (name, heap figures, part of the fault, or None when they pass)
CASES = [
    ("flat after the warm-up", figures(9, 0.0, warm_up_growth=2.5), None),
    ("the warm-up alone grows", figures(4, 0.0, warm_up_growth=2.5), None),
    ("a round adds too much", {**figures(6, 0.0), 1 + 5 * ROUND + 4: 40.0 + 1.2 + 1.5},
     "the heap grew by 1.50 MiB in a round of areas, more than 1"),
    ("a slow leak", figures(9, 0.4), "the heap grew by 0.400 MiB a round on average, more than 0.25"),
    ("too short to judge", figures(3, 5.0), None),
]


class MeasureHeapTest(unittest.TestCase):
    def test_cases(self):
        for name, heap, fault in CASES:
            with self.subTest(name):
                said, faults = soak.measure_heap(heap, max_growth=1.0, max_trend=0.25)
                if fault is None:
                    self.assertEqual(faults, [], said)
                else:
                    self.assertTrue(any(fault in f for f in faults), (faults, said))

    def test_too_short_a_run_says_so(self):
        said, faults = soak.measure_heap(figures(3, 5.0), max_growth=1.0, max_trend=0.25)
        self.assertIn("heap growth not measured", said[-1])
        self.assertEqual(faults, [])


if __name__ == "__main__":
    unittest.main()
