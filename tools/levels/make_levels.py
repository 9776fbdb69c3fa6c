#!/usr/bin/env python3
"""Writes the shipped levels from one table.

Every level takes the parts of scenes/level_01.json that are not the
building or the board's floors (system object, camera, light, interface, board, camera rig) and
gets its own building: sections side by side along +x, floors from the bottom
up with a door or a window each, enemies, citizens and money bags, its own
colours. The board keeps one floor container per floor of the building.

    tools/levels/make_levels.py [CONTENT_DIR]    (default: content/)

then `./run.sh validate`. Edit LEVELS below to change a level; a level may
also be written by hand (leave it out of LEVELS so this script keeps off it).
"""
import copy
import json
import os
import sys

# One entry per level, build index 1 up. A section is a list of floors from
# the bottom: "D" door or "W" window, then the enemies as "m2" (melee, level
# 2) or "s1" (shooting, level 1), "m1-" one with half the health of its
# level; "c" adds a citizen. bags: money bags.
LEVELS = [
    # 1: the buy and merge tutorial: one floor, one room, a fighter waiting on the board
    dict(sections=[["D m1-"]], bags=0, wall="#eddfc6", slab="#d2c9ba", roof="#adadb6", ground="#8abb6e"),
    # 2: the merge tutorial again
    dict(sections=[["D m1"]], bags=0, wall="#e9dcc2", slab="#cfc6b8", roof="#a9a9b3", ground="#86b96b"),
    # 3: a second floor and a first window
    dict(sections=[["D m1-", "W s1-"], ["W m1-", "D m1- c"]], bags=1,
         wall="#e4d4c0", slab="#cbbfae", roof="#9fa3ad", ground="#82b46a"),
    # 4 on: three floors (the random choice after the last level picks from
    # here). Each floor of the board storms its own floor of the building, so a
    # level is as hard as its hardest floor for the team sent there: the floors
    # are graded, one for the strongest fighter, the others lighter.
    dict(sections=[["D m1-", "W s1-", "D s1-"], ["W m1", "D m1-", "W"], ["D m2-", "W s1- c", "D s1-"]], bags=1,
         wall="#e8d8b8", slab="#c9bda6", roof="#a3a0a8", ground="#7fb36c"),
    dict(sections=[["D m2-", "W s1-", "D m1-"], ["W m1-", "D m1-", "W s1-"], ["D m1- s1-", "W s1- c", "D"]], bags=2,
         wall="#dcd3c4", slab="#c2baa9", roof="#9a9eaa", ground="#88b866"),
    dict(sections=[["D m2", "W m1-", "D s1-"], ["W m2", "D m1-", "W m1-"], ["D m2- s1", "W s1 c", "D s1-"]], bags=2,
         wall="#e6cfc0", slab="#c8b3a5", roof="#a59b9f", ground="#80ad6e"),
    dict(sections=[["W m2 s1", "D m2-", "W s1-"], ["D m2", "W m1 s1-", "D"], ["W m1 s1", "D m1-", "W s1-"],
                   ["W m2- s1", "D m2- c", "W"]],
         bags=2, wall="#d9d6c8", slab="#bdbaa9", roof="#989ca3", ground="#8ab56f"),
    dict(sections=[["D m3-", "W m2-", "D m1-"], ["W m2 s1 s1", "D m1 s1-", "W s1-"], ["D m2-", "W m2-", "D m1-"],
                   ["W m2 s1", "D m1 c", "D s1-"]],
         bags=3, wall="#eadbc9", slab="#cdbfae", roof="#a8a2a1", ground="#7eb06a"),
    dict(sections=[["D m3-", "W m2-", "D m1-"], ["W m2 s1 s1", "D m2- s1", "W s1-"], ["D m3- s1", "W m1", "D m1-"],
                   ["W m2 s2", "D m1 s1 c", "W s1"]],
         bags=3, wall="#ded0bf", slab="#c3b5a4", roof="#9d9aa6", ground="#85b269"),
    dict(sections=[["W m3-", "D m2-", "W m1-"], ["D m3- s1", "W m2- s1", "D s1-"], ["W m2 s1", "D m2-", "W m1-"],
                   ["D m2 s1", "W m1 s1", "D s1"], ["W m2", "D m2- c", "W m1-"]],
         bags=3, wall="#e3d6cf", slab="#c7b9b1", roof="#a09ba2", ground="#81ae70"),
    dict(sections=[["D m3- s1", "W m2 s1", "D m1-"], ["W m3- s1", "D m2-", "W s1"], ["D m3- s1", "W m2- s1", "D m1-"],
                   ["W m2 s1 s1", "D m2-", "W s1-"], ["D m3-", "W m2- c", "D s1"]],
         bags=4, wall="#d6cfc1", slab="#bbb3a4", roof="#9599a1", ground="#87b46b"),
]

SECTION_WIDTH = 6.0
SPAWN_POINTS_PER_FLOOR = 4
FLOOR_HEIGHT = 3.0
SLAB_TOP = 0.2  # the top of a floor's slab above the floor's origin
ENEMY_PREFABS = {"m": "prefabs/enemy_melee.json", "s": "prefabs/enemy_shooting.json"}
CITIZEN_PREFAB = "prefabs/citizen.json"
BAG_PREFAB = "prefabs/money_bag.json"


def box(name, pos, scale, color, collider=True):
    comps = [{"type": "MeshRenderer", "primitive": "Cube", "material": {"color": color}}]
    if collider:
        comps.append({"type": "BoxCollider"})
    return {"name": name, "transform": {"position": pos, "scale": scale}, "components": comps}


def lane(x, width):
    """An unseen wall in front of the fighters' line: a living fighter knocked
    sideways is kept on its floor, while the dead (and held weapons) pass it
    and fall out of the line. Rays pass it: a tap on the board reaches the
    fighters behind it."""
    return {"name": "Lane", "layer": "Ignore Raycast", "transform": {"position": [x, 0.9, -0.75], "scale": [width, 1.4, 0.1]},
            "components": [{"type": "BoxCollider"}]}


def prefab_has(content, prefab, component):
    with open(os.path.join(content, prefab)) as f:
        root = json.load(f)
    return any(c.get("type") == component for c in root.get("components", []))


LEVEL_CONFIGS = {"m": "configs/unit_levels_melee.json", "s": "configs/unit_levels_shooting.json"}


def level_entry(content, kind, level):
    with open(os.path.join(content, LEVEL_CONFIGS[kind])) as f:
        return json.load(f)["unitCharacteristics"][level - 1]


def feet_offset(content, prefab):
    """How far above its feet a fighter's origin lies: the bottom of its root
    box, which stands on the floor."""
    with open(os.path.join(content, prefab)) as f:
        root = json.load(f)
    for c in root.get("components", []):
        if c.get("type") == "BoxCollider":
            centre = c.get("center", [0, 0, 0])[1]
            size = c.get("size", [1, 1, 1])[1]
            return round(size / 2 - centre, 3)
    return 0.0


def floor_object(content, level, s, f, layout, notes):
    words = layout.split()
    entrance, rest = words[0], words[1:]
    prefab = "prefabs/floor_door.json" if entrance == "D" else "prefabs/floor_window.json"
    children = []
    enemies = [w for w in rest if w[0] in ENEMY_PREFABS]
    for i, w in enumerate(enemies):
        path = ENEMY_PREFABS[w[0]]
        if not os.path.exists(os.path.join(content, path)):
            notes.add("no %s: enemies left out" % path)
            continue
        # Deeper into the room the more there are, a little apart in z.
        x = 3.6 + 1.6 * i / max(1, len(enemies) - 1) if len(enemies) > 1 else 4.2
        level_text = w[1:].rstrip("-")
        weak = w.endswith("-")
        unit = {"unitLevel": int(level_text)}
        if weak:
            # Half the health of its level: the tutorial's first fight is the player's.
            entry = level_entry(content, w[0], int(level_text))
            unit.update(blockConfig=True, hp=entry["hp"] // 2, armor=entry["armor"], damage=entry["damage"],
                        attackRange=entry["attackRange"], attackSpeed=entry["attackSpeed"],
                        moneyReward=entry["moneyReward"])
        children.append({"prefab": path, "name": "Enemy %d" % i,
                         "transform": {"position": [round(x, 2), round(SLAB_TOP + feet_offset(content, path), 3),
                                                    0.0]},
                         "overrides": {"": {"components": {"Unit": unit}}}})
    if "c" in rest:
        if os.path.exists(os.path.join(content, CITIZEN_PREFAB)):
            children.append({"prefab": CITIZEN_PREFAB, "name": "Citizen",
                             "transform": {"position": [5.3, SLAB_TOP, 0.45]}})
        else:
            notes.add("no %s: citizens left out" % CITIZEN_PREFAB)
    obj = {"prefab": prefab, "name": "Floor %d" % f, "transform": {"position": [0, FLOOR_HEIGHT * f, 0]},
           "components": [] if prefab_has(content, prefab, "UnitContainer") else
           [{"type": "UnitContainer", "isEnemyContainer": True, "sectionOfFloor": s, "floorID": f}],
           "overrides": {"BackWall": {"components": {"MeshRenderer": {"material": {"color": level["wall"]}}}},
                         "Slab": {"components": {"MeshRenderer": {"material": {"color": level["slab"]}}}}}}
    children.append(lane(3.1, 5.8))
    obj["children"] = children
    return obj


def building(content, level, floors, notes, template_building):
    sections = []
    for s, section_floors in enumerate(level["sections"]):
        kids = [floor_object(content, level, s, f, fs, notes) for f, fs in enumerate(section_floors)]
        height = FLOOR_HEIGHT * floors
        kids.append(box("Roof", [3, height + 0.1, 0], [6, 0.2, 4], level["roof"]))
        if s == len(level["sections"]) - 1:
            kids.append(box("EndWall", [6, height / 2 + 0.1, 0], [0.2, height + 0.2, 4], level["wall"]))
        kids.append({"name": "CameraMovePosition", "transform": {"position": [3, 0, 0]},
                     "components": [{"type": "CameraMovePosition"}]})
        floor_paths = ["/Building/Section %d/Floor %d" % (s, f) for f in range(len(section_floors))]
        sections.append({"name": "Section %d" % s, "transform": {"position": [SECTION_WIDTH * s, 0, 0]},
                         "components": [{"type": "SectionFloorController", "sectionID": s, "floors": floor_paths}],
                         "children": kids})
    # The template's other components of the building stay (the enemy side's closing and the like).
    comps = [copy.deepcopy(c) for c in (template_building or {}).get("components", [])
             if c.get("type") != "SectionManagerEnemy"]
    manager = {"type": "SectionManagerEnemy",
               "sections": ["/Building/Section %d" % s for s in range(len(sections))],
               "unitContainers": ["/Building/Section %d/Floor %d" % (s, f)
                                  for s in range(len(sections)) for f in range(floors)]}
    # It closes a level whose last section is reached without a win.
    if not any(c.get("type") == "EnemyUnitsRespawnManager" for c in comps):
        comps.append({"type": "EnemyUnitsRespawnManager"})
    return {"name": "Building", "components": [manager] + comps, "children": sections}


def bags(content, level, notes):
    if not level["bags"]:
        return None
    if not os.path.exists(os.path.join(content, BAG_PREFAB)):
        notes.add("no %s: money bags left out" % BAG_PREFAB)
        return None
    width = SECTION_WIDTH * len(level["sections"])
    kids = [{"prefab": BAG_PREFAB, "name": "Bag %d" % i,
             "transform": {"position": [round(width * (i + 0.6) / (level["bags"] + 0.2), 2), 0.2, -0.3]}}
            for i in range(level["bags"])]
    return {"name": "Pickups", "components": [{"type": "MoneyBagManager"}], "children": kids}


def board_floors(board, floors):
    """One container per floor of the building, each a copy of the first with
    its own spawn points (numbered on from the floor below) and a rail."""
    first = next(c for c in board["children"] if c.get("name") == "Floor 0")
    out = []
    for f in range(floors):
        floor = copy.deepcopy(first)
        floor["name"] = "Floor %d" % f
        floor["transform"]["position"][1] = round(first["transform"]["position"][1] + FLOOR_HEIGHT * f, 2)
        for comp in floor.get("components", []):
            if comp["type"] == "UnitContainer":
                comp["floorID"] = f
        kids = []
        n = 0
        for c in floor.get("children", []):
            if c.get("name") == "Rail":
                continue
            if c.get("name", "").startswith("SpawnPoint "):
                n += 1
                c["name"] = "SpawnPoint %d" % (SPAWN_POINTS_PER_FLOOR * f + n)
            kids.append(c)
        if f > 0:
            kids.append(box("Rail", [-3.2, 0.35, 1.45], [6.4, 0.7, 0.1], "#a08a60", collider=False))
        kids = [c for c in kids if c.get("name") != "Lane"] + [lane(-3.2, 6.4)]
        floor["children"] = kids
        out.append(floor)
    return out


def tutorial(obj, index):
    """Level 1 (the template) carries the first tutorial: the "Tutorial"
    object, the tutorial merge controller, the hand and a fighter waiting on
    the board ("StartUnit"). Level 2 gets the second tutorial instead; the
    others none. Returns the object to keep, or None."""
    name = obj.get("name")
    if index == 1:
        return obj
    if name in ("StartUnit",):
        return None
    if index > 2 and name in ("Tutorial",):
        return None
    if index > 2 and obj.get("prefab", "").endswith("tutorial_hand.json"):
        return None
    for comp in obj.get("components", []):
        if comp["type"] == "MergeControllerTutorial" and index > 2:
            comp["type"] = "MergeController"
        if comp["type"] == "TutorialFirstLevel" and index == 2:
            comp["type"] = "TutorialSecondLevel"
            comp.pop("_buyPosition", None)
            if "shootingButton" in comp:
                comp["shooterButton"] = comp.pop("shootingButton")
    obj["children"] = [c for c in (tutorial(c, index) for c in obj.get("children", [])) if c is not None]
    if not obj["children"]:
        del obj["children"]
    return obj


def make(content, template, index, level, notes):
    floors = len(level["sections"][0])
    assert all(len(s) == floors for s in level["sections"]), "every section has the same floors"
    # The last section is entered by doors only: in the bot's runs a window
    # there was often left standing with its room's enemies alive behind it,
    # and the fight stalled.
    level = dict(level, sections=level["sections"][:-1] + [["D" + f[1:] for f in level["sections"][-1]]])
    # A rescue ends the fight: the hostage camera comes as soon as no floor is
    # fighting, and a level not yet won then starts again. Citizens wait in
    # the last section, where the fight ends anyway.
    for s in level["sections"][:-1]:
        assert not any("c" in f.split()[1:] for f in s), "level %d: a citizen before the last section" % index
    out = []
    for obj in template["objects"]:
        name = obj.get("name")
        if name in ("Building", "Pickups"):
            continue
        obj = tutorial(copy.deepcopy(obj), index)
        if obj is None:
            continue
        if name == "Board":
            obj["children"] = board_floors(obj, floors) + [c for c in obj.get("children", [])
                                                           if not c.get("name", "").startswith("Floor ")]
            for c in obj["children"]:
                if c.get("name", "").startswith("Pillar "):
                    # As tall as the board's floors, standing on the ground.
                    height = FLOOR_HEIGHT * (floors - 1) + 2.8
                    c["transform"]["position"][1] = round(height / 2, 2)
                    c["transform"]["scale"][1] = round(height, 2)
            for comp in obj.get("components", []):
                if comp["type"] == "FloorManagerPlayer":
                    comp["floors"] = ["/Board/Floor %d" % f for f in range(floors)]
                if comp["type"] == "AttackController":
                    for f in range(3):
                        comp["floor%d" % (f + 1)] = f < floors
        if name == "Ground":
            width = SECTION_WIDTH * len(level["sections"])
            obj["transform"]["position"][0] = round(width / 2, 2)
            obj["transform"]["scale"][0] = max(60, width + 40)
            for comp in obj.get("components", []):
                if comp["type"] == "MeshRenderer":
                    comp["material"]["color"] = level["ground"]
        out.append(obj)
        if name == "CameraRig":
            for comp in obj.get("components", []):
                if comp["type"] == "MoveCamera":
                    comp["_cameraMovePositions"] = ["/Building/Section %d/CameraMovePosition" % s
                                                    for s in range(len(level["sections"]))]
        if name == "Ground":
            template_building = next((o for o in template["objects"] if o.get("name") == "Building"), None)
            out.append(building(content, level, floors, notes, template_building))
            pickups = bags(content, level, notes)
            if pickups:
                out.append(pickups)
    return {"objects": out}


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    content = os.path.normpath(content)
    with open(os.path.join(content, "scenes", "level_01.json")) as f:
        template = json.load(f)
    notes = set()
    scenes = ["scenes/first.json"]
    for i, level in enumerate(LEVELS):
        index = i + 1
        path = "scenes/level_%02d.json" % index
        with open(os.path.join(content, path), "w") as f:
            json.dump(make(content, template, index, level, notes), f, indent=1)
            f.write("\n")
        scenes.append(path)
    build_path = os.path.join(content, "build.json")
    with open(build_path) as f:
        build = json.load(f)
    # The level scenes follow the first scene and level 1, in order; anything else stays after them.
    rest = [s for s in build["scenes"] if s not in scenes and not s.startswith("scenes/level_")]
    build["scenes"] = scenes + rest
    with open(build_path, "w") as f:
        json.dump(build, f, indent=2)
        f.write("\n")
    for n in sorted(notes):
        print("make_levels: " + n)
    print("make_levels: wrote %d levels; check them with ./run.sh validate" % len(LEVELS))


if __name__ == "__main__":
    main()
