#!/usr/bin/env python3
"""Checks that the code's arrows point down the layers.

Reads the target graph CMake itself sees (a throw-away configure of the
source tree with --graphviz) and every quoted #include under src/, then fails
when
  - a target links a target of a higher layer, or a driver (GL, SDL) from
    below the app;
  - a file includes a header of a target its own target neither is nor links
    directly;
  - anything but the drivers links SDL2 or OpenGL;
  - a target or a folder is missing from the table below.

Usage: check_layers.py SOURCE_DIR WORK_DIR [--cmake CMAKE] [--cxx COMPILER]
                       [--extra-include FILE:HEADER ...]
--extra-include pretends FILE (relative to SOURCE_DIR) also includes HEADER,
so the checker's own test can show that a wrong arrow is caught.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

# Layers from the bottom. Inside the engine, core sits below every other
# folder and the drivers above them: only the app may link a driver.
LAYERS = {"engine": 0, "persistence": 1, "framework": 2, "util": 2, "analytics": 3, "game": 4, "app": 5}
ENGINE_CORE, ENGINE_FOLDER, ENGINE_DRIVER = 0, 1, 2

# target: (folder under src/, layer, rank inside the engine)
TARGETS = {
    "engine_core": ("engine/core", "engine", ENGINE_CORE),
    "engine_platform": ("engine/platform", "engine", ENGINE_FOLDER),
    "engine_physics": ("engine/physics", "engine", ENGINE_FOLDER),
    "engine_animation": ("engine/animation", "engine", ENGINE_FOLDER),
    "engine_tween": ("engine/tween", "engine", ENGINE_FOLDER),
    "engine_camera": ("engine/camera", "engine", ENGINE_FOLDER),
    "engine_input": ("engine/input", "engine", ENGINE_FOLDER),
    "engine_audio": ("engine/audio", "engine", ENGINE_FOLDER),
    "engine_ui": ("engine/ui", "engine", ENGINE_FOLDER),
    "engine_effects": ("engine/effects", "engine", ENGINE_FOLDER),
    "engine_assets": ("engine/assets", "engine", ENGINE_FOLDER),
    "engine_render": ("engine/render", "engine", ENGINE_FOLDER),
    "engine_gl": ("engine/gl", "engine", ENGINE_DRIVER),
    "engine_audio_sdl": ("engine/audio_sdl", "engine", ENGINE_DRIVER),
    "persistence": ("persistence", "persistence", 0),
    "framework_signals": ("framework/signals", "framework", 0),
    "framework_injection": ("framework/injection", "framework", 0),
    "framework_time": ("framework/time", "framework", 0),
    "util": ("util", "util", 0),
    "analytics": ("analytics", "analytics", 0),
    "game": ("game", "game", 0),
    "breachline_app": ("app", "app", 0),
    "breachline": ("app", "app", 0),
}
# Targets without sources of their own that stand for a group.
GROUPS = {"framework": ("framework", 0)}
# The only targets that may link these outside libraries.
DRIVER_LIBS = re.compile(r"^(SDL2::|OpenGL::|SDL2$|GL$|EGL$)")
DRIVERS = {"engine_gl", "engine_audio_sdl"}
# Executables that are not part of the layers (tools, tests, benchmarks).
OUTSIDE = re.compile(r"^(render_demo|savetool|building_shots|.*_tests|.*_bench)$")


def layer_of(target):
    if target in TARGETS:
        _, layer, rank = TARGETS[target]
        return LAYERS[layer], rank
    layer, rank = GROUPS[target]
    return LAYERS[layer], rank


def name_of(target):
    if target in TARGETS:
        return f"{target} ({TARGETS[target][1]})"
    return f"{target} ({GROUPS[target][0]})"


def read_graph(source, work, cmake, cxx):
    build = os.path.join(work, "layers-configure")
    shutil.rmtree(build, ignore_errors=True)
    dot = os.path.join(build, "targets.dot")
    cmd = [cmake, "-S", source, "-B", build, "-G", "Ninja", "-DBREACHLINE_TESTS=OFF",
           "-DBREACHLINE_BENCH=OFF", f"--graphviz={dot}"]
    if cxx:
        cmd.append(f"-DCMAKE_CXX_COMPILER={cxx}")
    run = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        sys.exit("layers: cannot configure the source tree:\n" + run.stdout)
    names, edges = {}, {}
    with open(dot) as f:
        for line in f:
            m = re.match(r'\s*"(node\d+)" \[ label = "([^"]+)"', line)
            if m:
                names[m.group(1)] = m.group(2)
                continue
            m = re.match(r'\s*"(node\d+)" -> "(node\d+)"', line)
            if m:
                edges.setdefault(m.group(1), []).append(m.group(2))
    links = {names[a]: sorted({names[b] for b in bs}) for a, bs in edges.items()}
    for n in names.values():
        links.setdefault(n, [])
    shutil.rmtree(build, ignore_errors=True)
    return links


def owner_of(rel):
    """The target whose folder holds src/<rel>; the deepest folder wins."""
    best = None
    for target, (folder, _, _) in TARGETS.items():
        if target == "breachline":
            continue
        if rel.startswith(folder + "/") and (best is None or len(folder) > len(TARGETS[best][0])):
            best = target
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("work")
    ap.add_argument("--cmake", default="cmake")
    ap.add_argument("--cxx", default="")
    ap.add_argument("--extra-include", action="append", default=[])
    args = ap.parse_args()
    source = os.path.abspath(args.source)
    src = os.path.join(source, "src")
    problems = []

    links = read_graph(source, os.path.abspath(args.work), args.cmake, args.cxx)
    project = {t for t in links if t in TARGETS or t in GROUPS}

    # Every target of the build is in the table, or plainly outside the layers.
    for t in sorted(links):
        if t in project or OUTSIDE.match(t) or "::" in t or "/" in t or t in ("dl", "pthread"):
            continue
        if any(t in deps for deps in links.values()):
            continue  # an outside library named by its bare name
        problems.append(f"target {t} is in no layer: add it to the table in {os.path.relpath(__file__, source)}")

    # Link arrows.
    def expand(t):
        return links.get(t, []) if t in GROUPS else [t]

    direct = {}
    for t in sorted(project):
        own = set()
        for d in links.get(t, []):
            own.update(expand(d) if d in GROUPS else [d])
            if d in GROUPS:
                own.add(d)
        direct[t] = own
        for d in sorted(own):
            if d in project:
                (lt, rt), (ld, rd) = layer_of(t), layer_of(d)
                if ld > lt or (ld == lt and lt == LAYERS["engine"] and rd > rt):
                    problems.append(f"link upward: {name_of(t)} links {name_of(d)}")
                elif d in DRIVERS and lt != LAYERS["app"] and t not in DRIVERS:
                    problems.append(f"link to a driver: {name_of(t)} links {name_of(d)}; only the app may")
            elif DRIVER_LIBS.match(d) and t not in DRIVERS:
                problems.append(f"{name_of(t)} links {d}: only {', '.join(sorted(DRIVERS))} touch SDL or GL")

    # Every target's folder exists, and every folder under src/ has a target.
    for t, (folder, _, _) in TARGETS.items():
        if not os.path.isdir(os.path.join(src, folder)):
            problems.append(f"target {t}: no folder src/{folder}")
        elif t not in links:
            problems.append(f"target {t} (src/{folder}) is not defined by the build")

    # Include arrows.
    extra = {}
    for e in args.extra_include:
        f, _, h = e.partition(":")
        extra.setdefault(os.path.normpath(f), []).append(h)
    include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
    for root, _, files in os.walk(src):
        for fn in sorted(files):
            if not fn.endswith((".h", ".hpp", ".cpp", ".cc", ".tcc")):
                continue
            path = os.path.join(root, fn)
            rel = os.path.relpath(path, src)
            t = owner_of(rel)
            if t is None:
                problems.append(f"src/{rel} lies in no target's folder")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = list(enumerate(f, 1))
            lines += [(0, f'#include "{h}"') for h in extra.get(os.path.relpath(path, source), [])]
            for n, line in lines:
                m = include.match(line)
                if not m:
                    continue
                inc = m.group(1)
                if os.path.exists(os.path.join(root, inc)) and not os.path.exists(os.path.join(src, inc)):
                    continue  # beside the file
                if not os.path.exists(os.path.join(src, inc)):
                    if "/" in inc and inc.split("/")[0] in {"engine", "framework", "persistence", "util",
                                                              "analytics", "game", "app"}:
                        problems.append(f"src/{rel}:{n}: includes {inc}, which does not exist")
                    continue  # an outside library's header
                d = owner_of(inc)
                if d is None or d == t or d in direct.get(t, set()):
                    continue
                why = "which it does not link"
                if layer_of(d) > layer_of(t):
                    why += f", and {d} lies above {t}"
                problems.append(f"include: {name_of(t)} includes {inc} of {name_of(d)}, {why} (src/{rel}:{n})")

    if problems:
        print(f"layers: {len(problems)} wrong arrow(s):")
        for p in problems:
            print("  " + p)
        return 1
    print(f"layers: {len(project)} targets, links and includes point down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
