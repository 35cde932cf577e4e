#!/usr/bin/env python3
"""tools/check_deps.py over small made-up trees: each fault is found, named by
file, include and what to change, and a sound tree passes in silence."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "tools" / "check_deps.py"

SOUND_CMAKE = """
sinkhole_module(engine_base  engine/base  DEPS glm::glm)
sinkhole_module(engine_scene engine/scene DEPS engine_base)  # a comment (ignored)
sinkhole_module(sinkhole_core core        DEPS engine_scene)
sinkhole_module(sinkhole_flow flow        DEPS sinkhole_core engine_base)
"""
SOUND_FILES = {
    "engine/base/base.h": "#pragma once\n#include <vector>\n#include <glm/glm.hpp>\n",
    "engine/scene/scene.h": '#pragma once\n#include "engine/base/base.h"\n',
    "engine/scene/scene.cpp": '#include "engine/scene/scene.h"\n',
    "core/events/events.h": '#include "engine/scene/scene.h"\n',
    "flow/level.cpp": '#include "core/events/events.h"\n#include "engine/base/base.h"\n',
}


def run(cmake=SOUND_CMAKE, files=None, drop=()):
    tree = dict(SOUND_FILES)
    tree.update(files or {})
    with tempfile.TemporaryDirectory() as root:
        src = Path(root) / "src"
        src.mkdir()
        (src / "CMakeLists.txt").write_text(cmake)
        for path, text in tree.items():
            if path in drop:
                continue
            (src / path).parent.mkdir(parents=True, exist_ok=True)
            (src / path).write_text(text)
        done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckDepsTest(unittest.TestCase):
    def test_a_sound_tree_passes_in_silence(self):
        self.assertEqual(run(), (0, ""))

    def test_each_fault_is_named_with_what_to_change(self):
        cases = [
            ("an include of a module that is not declared",
             {"files": {"engine/scene/scene.cpp": '#include "engine/scene/scene.h"\n\n#include <glm/glm.hpp>\n'}},
             "src/engine/scene/scene.cpp:3: includes <glm/glm.hpp>: engine_scene should declare glm::glm"),
            ("a declared module that nothing includes",
             {"cmake": SOUND_CMAKE.replace("DEPS sinkhole_core engine_base", "DEPS sinkhole_core engine_base engine_scene")},
             "sinkhole_flow declares engine_scene, but nothing in src/flow includes it"),
            ("an engine file that includes a game folder",
             {"files": {"engine/scene/scene.cpp": '#include "core/events/events.h"\n'}},
             'src/engine/scene/scene.cpp:1: includes "core/events/events.h": the engine knows nothing of the game'),
            ("an engine file that includes a game folder with no module yet",
             {"files": {"engine/base/mine.cpp": '#include "mining/ore.h"\n'}},
             'src/engine/base/mine.cpp:1: includes "mining/ore.h": the engine knows nothing of the game'),
            ("core including a game subsystem",
             {"files": {"core/events/events.cpp": '#include "flow/level.h"\n'}},
             'src/core/events/events.cpp:1: includes "flow/level.h": core is built on the engine alone'),
            ("a source file in no module",
             {"files": {"economy/wallet.cpp": "int x;\n"}},
             "src/economy/wallet.cpp: belongs to no module"),
            ("a quoted include outside every module",
             {"files": {"flow/level.cpp": '#include "core/events/events.h"\n#include "engine/base/base.h"\n'
                                           '#include "level.h"\n'}},
             'src/flow/level.cpp:3: includes "level.h", which is in no module'),
            ("a dependency this check cannot read",
             {"cmake": SOUND_CMAKE.replace("DEPS glm::glm", "DEPS ${GLM}")},
             "engine_base: write each dependency out instead of ${GLM}"),
            ("a dependency that is neither module nor known library",
             {"cmake": SOUND_CMAKE.replace("DEPS glm::glm", "DEPS glm::glm Foo::Foo")},
             "engine_base declares Foo::Foo, which is neither a module nor a library this check knows"),
            ("modules that depend on each other",
             {"cmake": SOUND_CMAKE.replace("DEPS glm::glm", "DEPS glm::glm engine_scene"),
              "files": {"engine/base/base.cpp": '#include "engine/scene/scene.h"\n'}},
             "cycle: engine_base -> engine_scene -> engine_base"),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                code, out = run(**change)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
