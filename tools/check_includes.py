#!/usr/bin/env python3
"""Fails when a folder includes one above it. Each chain below lists folders from the bottom up; folders on one
line are peers and may not include each other either. A file belongs to the longest folder of a chain that
prefixes its path; an include is checked against every chain that places both the file and the included header.
Usage: check_includes.py [repository root]"""
import pathlib
import re
import sys

CHAINS = [
    """
    engine/base
    engine/sequence engine/prefs
    engine/core
    engine/scene
    engine/input engine/physics engine/camera engine/audio engine/anim
    engine/ui engine/fx
    engine/tween engine/ads engine/render
    engine/platform
    engine
    game
    app
    tests bench
    """,
    # The game's folders. The stored keys lie under everything. What fighters share lives in combat (the
    # character and referee interfaces among it): bombs and blasts never name the player, the enemies or the
    # match; the enemies know the player, whose power they take as damage. The match tells the screens
    # through MatchScreens and the screens reach the rewards through the interfaces in
    # game/ui/end_panel_rewards.h; the rewards (progression) then use the screens directly.
    """
    game/base
    game/audio
    game/combat
    game/player
    game/enemy
    game/hazards game/training
    game/match
    game/ui
    game/progression
    """,
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def levels(chain):
    return {folder: level for level, line in enumerate(chain.split("\n")) for folder in line.split()}


def place(path, chain):
    """The folder of `chain` holding `path` and its level, or None."""
    best = None
    for folder, level in chain.items():
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best[0])):
            best = (folder, level)
    return best


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    chains = [levels(c) for c in CHAINS]
    faults = []
    sources = [s for top in ("engine", "game", "app", "tests", "bench") for s in sorted((root / top).rglob("*"))]
    for source in sources:
        if source.suffix not in (".h", ".cpp"):
            continue
        rel = source.relative_to(root).as_posix()
        for included in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
            for chain in chains:
                here, there = place(rel, chain), place(included, chain)
                if here is None or there is None or here[0] == there[0]:
                    continue
                if there[1] >= here[1]:
                    kind = "a peer" if there[1] == here[1] else "a folder above it"
                    faults.append(f"{rel}: includes {included}, in {kind} ({there[0]} from {here[0]})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the folder order in tools/check_includes.py")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
