#!/usr/bin/env python3
"""Holds the build graph to the code: fails when they drift apart.

Every library of src/ is one `sinkhole_module(<name> <folder> DEPS ...)` line in
src/CMakeLists.txt. Its DEPS must name exactly the modules and libraries whose
headers the folder's files include: nothing included goes undeclared (it would
only build by luck, through some other module's dependencies), and nothing
declared goes unincluded (the graph would say more than the code does).

The layers point one way, app -> game subsystems -> core -> engine:
  * src/engine/ includes no game folder (the engine knows nothing of the game);
  * src/core includes only the engine and itself;
  * the game subsystems include the engine, core and each other, never app;
and the declared graph has no cycle.

    tools/check_deps.py [REPOSITORY]

Prints one line per finding (file, include, what to change) and exits 1 when
there is any; prints nothing and exits 0 otherwise.
"""
import re
import sys
from pathlib import Path

# Libraries the modules may declare, by the headers that give them away. A
# header matching none of these is the standard library's or the system's.
LIBRARIES = [
    (r"spdlog/", "spdlog::spdlog"),
    (r"fmt/", "fmt::fmt"),
    (r"glm/", "glm::glm"),
    (r"nlohmann/", "nlohmann_json::nlohmann_json"),
    (r"CLI/", "CLI11::CLI11"),
    (r"SDL2?/|SDL[A-Za-z0-9_]*\.h$", "SDL2::SDL2"),
    (r"bt[A-Za-z0-9_]*\.h$|BulletCollision/|BulletDynamics/|LinearMath/", "Bullet::Bullet"),
    (r"GL/|GLES[23]?/|KHR/", "OpenGL::GL"),
    (r"EGL/", "OpenGL::EGL"),
    (r"imgui|backends/imgui", "imgui"),
    (r"stb_|stb/", "Stb::Stb"),
    (r"tweeny/", "Tweeny::Tweeny"),
    (r"^sodium(\.h$|/)", "Sodium::Sodium"),
    (r"ft2build\.h$|freetype/", "Freetype::Freetype"),
]
LIBRARY_NAMES = {name for _, name in LIBRARIES}
GAME_SUBSYSTEMS = {"flow", "mining", "economy", "world", "ui", "services", "devtools"}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".inl"}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)
MODULE_CALL = re.compile(r"\bsinkhole_module\s*\(([^)]*)\)")


def layer(folder):
    """The layer of a folder of src/ ("engine/ui", "core", "mining", ...)."""
    top = folder.split("/")[0]
    if top == "engine":
        return "engine"
    if top in ("core", "app"):
        return top
    return "subsystem"


def allowed(from_layer, to_layer):
    if from_layer == "engine":
        return to_layer == "engine"
    if from_layer == "core":
        return to_layer in ("engine", "core")
    if from_layer == "subsystem":
        return to_layer != "app"
    return True


def read_modules(root, cmake_file, problems):
    """name -> (folder, declared deps, line of the call) from sinkhole_module calls."""
    text = (root / cmake_file).read_text()
    # Comments out, line breaks kept, so positions still give line numbers.
    code = re.sub(r"#[^\n]*", "", text)
    modules = {}
    for call in MODULE_CALL.finditer(code):
        line = code.count("\n", 0, call.start()) + 1
        words = call.group(1).split()
        where = f"{cmake_file}:{line}"
        if len(words) < 2 or (len(words) > 2 and words[2] != "DEPS"):
            problems.append(f"{where}: write sinkhole_module(<name> <folder> DEPS <dep>...)")
            continue
        name, folder, deps = words[0], words[1].rstrip("/"), words[3:]
        for dep in deps:
            if dep.startswith("$"):
                problems.append(f"{where}: {name}: write each dependency out instead of {dep}, "
                                "so that this check can read it")
        modules[name] = (folder, [d for d in deps if not d.startswith("$")], line)
    return modules


def library_of(header):
    for pattern, name in LIBRARIES:
        if re.match(pattern, header):
            return name
    return None


def main(root):
    src = root / "src"
    cmake_file = Path("src/CMakeLists.txt")
    problems = []
    modules = read_modules(root, cmake_file, problems)
    by_folder = {folder: name for name, (folder, _, _) in modules.items()}

    def module_of(path):
        """The module whose folder holds `path` (relative to src/): the longest match."""
        best = None
        for folder in by_folder:
            if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
                best = folder
        return by_folder.get(best)

    for name, (folder, deps, line) in modules.items():
        for dep in deps:
            if dep not in modules and dep not in LIBRARY_NAMES:
                problems.append(f"{cmake_file}:{line}: {name} declares {dep}, which is neither a module nor a "
                                f"library this check knows (add its headers to LIBRARIES in {Path(__file__).name})")
        if not (src / folder).is_dir():
            problems.append(f"{cmake_file}:{line}: {name}'s folder src/{folder} does not exist")

    # What each module's files include: dependency -> first place it is included.
    used = {name: {} for name in modules}
    for path in sorted(src.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        rel = path.relative_to(src).as_posix()
        owner = module_of(rel)
        if owner is None:
            problems.append(f"src/{rel}: belongs to no module; add a sinkhole_module line for its folder "
                            f"to src/CMakeLists.txt")
            continue
        owner_layer = layer(modules[owner][0])
        text = path.read_text(errors="replace")
        for match in INCLUDE.finditer(text):
            kind, header = match.groups()
            where = f"src/{rel}:{text.count(chr(10), 0, match.start()) + 1}"
            if kind == '"':
                target_layer = layer(header)
                if not allowed(owner_layer, target_layer):
                    why = {
                        "engine": "the engine knows nothing of the game",
                        "core": "core is built on the engine alone, below the game subsystems",
                        "subsystem": "the game subsystems sit below app",
                    }[owner_layer]
                    problems.append(f'{where}: includes "{header}": {why} (layers: app -> game subsystems '
                                    f"-> core -> engine)")
                    continue
                dep = module_of(header)
                if dep is None:
                    problems.append(f'{where}: includes "{header}", which is in no module (quote only '
                                    f"headers under src/, by their path from src/)")
                    continue
            else:
                dep = library_of(header)
                if dep is None:
                    continue
            if dep != owner:
                used[owner].setdefault(dep, f'{where}: includes {kind}{header}{">" if kind == "<" else kind}')

    for name, (folder, deps, line) in modules.items():
        for dep, first in sorted(used[name].items()):
            if dep not in deps:
                problems.append(f"{first}: {name} should declare {dep} in its DEPS ({cmake_file}:{line})")
        for dep in deps:
            if dep in modules or dep in LIBRARY_NAMES:
                if dep not in used[name]:
                    problems.append(f"{cmake_file}:{line}: {name} declares {dep}, but nothing in src/{folder} "
                                    f"includes it: drop it from its DEPS")

    # A cycle among modules, if any (static libraries would link it, the layers would not hold).
    state = {}

    def visit(name, trail):
        state[name] = "open"
        for dep in modules[name][1]:
            if dep not in modules:
                continue
            if state.get(dep) == "open":
                cycle = trail[trail.index(dep):] + [dep]
                problems.append(f"{cmake_file}: the modules depend on each other in a cycle: {' -> '.join(cycle)}")
            elif dep not in state:
                visit(dep, trail + [dep])
        state[name] = "done"

    for name in modules:
        if name not in state:
            visit(name, [name])

    for problem in problems:
        print(problem)
    if problems:
        print(f"check_deps: {len(problems)} problem(s): the build graph in src/CMakeLists.txt and the "
              "includes disagree")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)))
