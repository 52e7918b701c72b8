#!/usr/bin/env python3
"""Hostile content on purpose: seeded mutations of the real levels and templates, each played by the game.

  tools/mutate_scenes.py write SEED OUT_DIR        write case SEED (a scene, maybe a content folder) and say
                                                   what was changed
  tools/mutate_scenes.py run --binary B [--count N] [--first S] [--jobs J] [--seconds T] [--limit L]
                                                   play cases S..S+N-1, J at a time, each headless with the bot
                                                   for T s of game time and at most L s of wall time

Every case must end as a clean error (exit 1 or 2, no sanitizer report) or a normal run (exit 0): a signal,
a sanitizer report or a run past its time limit is a failure, listed with the command that repeats it. A
case changes one to three places of one level (a number made extreme, a value of another type, a string or
template name swapped for another from the same file, a list emptied or cut, an entry deleted or repeated),
and one case in three changes a template the level uses instead, in a copy of content/ that links everything
else. The same seed always makes the same case.
"""

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")

EXTREME_NUMBERS = [0, -1, 1, 1e30, -1e30, 1e-30, 2147483647, -2147483648, 4294967296, 1e300, -0.0, 123456789]


def levels():
    with open(os.path.join(CONTENT, "build.json")) as f:
        build = json.load(f)
    scenes = build["scenes"] if isinstance(build, dict) else build
    names = []
    for entry in scenes:
        name = entry if isinstance(entry, str) else entry.get("name") or entry.get("path")
        names.append(os.path.splitext(os.path.basename(name))[0])
    return names


def places(node, path=""):
    """Every (container, key, path) inside node, depth first."""
    if isinstance(node, dict):
        for key, value in node.items():
            yield node, key, f"{path}.{key}"
            yield from places(value, f"{path}.{key}")
    elif isinstance(node, list):
        for i, value in enumerate(node):
            yield node, i, f"{path}[{i}]"
            yield from places(value, f"{path}[{i}]")


def strings(node):
    return sorted({c[k] for c, k, _ in places(node) if isinstance(c[k], str)})


def mutate_once(doc, rng, template_names):
    spots = list(places(doc))
    container, key, where = rng.choice(spots)
    value = container[key]
    # Mostly changes of the same type, which the loader takes and the game then has to live with.
    kind = rng.choice([0, 0, 0, 8, 8, 2, 2, 3, 3, 3, 1, 4, 5, 6, 7])
    if kind == 0 and isinstance(value, (int, float)) and not isinstance(value, bool):
        container[key] = rng.choice(EXTREME_NUMBERS)
        return f"{where}: {value!r} -> {container[key]!r}"
    if kind == 1:
        container[key] = rng.choice([None, True, "text", 7, [], {}, [1, 2], {"a": 1}])
        return f"{where}: replaced by {container[key]!r}"
    if kind == 2 and isinstance(value, str):
        container[key] = rng.choice(strings(doc) + ["", "/Nope", "#nope", "Nope:Nope"])
        return f"{where}: {value!r} -> {container[key]!r}"
    if kind == 3 and isinstance(value, str) and value in template_names:
        # A template where another was meant (a whole character as an effect, a prop as a bomb).
        container[key] = rng.choice(template_names)
        return f"{where}: template {value!r} -> {container[key]!r}"
    if kind == 4 and isinstance(value, list) and value:
        del value[rng.randrange(len(value)):]
        return f"{where}: list cut to {len(value)}"
    if kind == 5 and isinstance(value, list) and value:
        i = rng.randrange(len(value))
        value.insert(i, json.loads(json.dumps(value[i])))
        return f"{where}: entry {i} repeated"
    if kind == 6:
        if isinstance(container, dict):
            del container[key]
        else:
            container.pop(key)
        return f"{where}: deleted"
    if kind == 7 and isinstance(value, list) and all(isinstance(v, (int, float)) for v in value):
        container[key] = value[: rng.randrange(len(value) + 1)] + [rng.choice(EXTREME_NUMBERS)] * rng.randrange(3)
        return f"{where}: vector {value!r} -> {container[key]!r}"
    if kind == 8 and isinstance(value, (int, float)) and not isinstance(value, bool):
        container[key] = value * rng.choice([-1, 10, 1000, 0.001])
        return f"{where}: {value!r} scaled to {container[key]!r}"
    return None


def template_names():
    return sorted(os.path.splitext(n)[0] for n in os.listdir(os.path.join(CONTENT, "templates")) if n.endswith(".json"))


def linked_content(out_dir, changed_template, text):
    """A content folder in out_dir whose files link to content/ but for one template."""
    root = os.path.join(out_dir, "content")
    os.makedirs(root)
    for entry in os.listdir(CONTENT):
        if entry != "templates":
            os.symlink(os.path.join(CONTENT, entry), os.path.join(root, entry))
    os.makedirs(os.path.join(root, "templates"))
    for name in os.listdir(os.path.join(CONTENT, "templates")):
        target = os.path.join(root, "templates", name)
        if name == changed_template + ".json":
            with open(target, "w") as f:
                f.write(text)
        else:
            os.symlink(os.path.join(CONTENT, "templates", name), target)
    return root


def write_case(seed, out_dir):
    """Writes case `seed` into out_dir; returns (scene file, content folder or None, description)."""
    rng = random.Random(seed)
    level = rng.choice(levels())
    with open(os.path.join(CONTENT, "scenes", level + ".json")) as f:
        scene = json.load(f)
    names = template_names()
    content_dir = None
    what = [f"level {level}"]
    if rng.randrange(3) == 0:
        used = [s for s in strings(scene) if s in names]
        template = rng.choice(used or names)
        with open(os.path.join(CONTENT, "templates", template + ".json")) as f:
            doc = json.load(f)
        what.append(f"template {template}")
        target = doc
    else:
        target = scene
    for _ in range(rng.randint(1, 3)):
        for _attempt in range(50):
            change = mutate_once(target, rng, names)
            if change:
                what.append(change)
                break
    scene_path = os.path.join(out_dir, f"case{seed}.json")
    with open(scene_path, "w") as f:
        json.dump(scene, f)
    if target is not scene:
        content_dir = linked_content(out_dir, what[1].split(" ", 1)[1], json.dumps(target))
    return scene_path, content_dir, "; ".join(what)


def run_case(binary, seed, seconds, limit):
    out_dir = tempfile.mkdtemp(prefix=f"blastyard_mutation_{seed}_")
    try:
        scene_path, content_dir, what = write_case(seed, out_dir)
        env = dict(os.environ)
        if content_dir:
            env["BLASTYARD_CONTENT"] = content_dir
        # Distinct exit codes for the sanitizers, so a report is never taken for the game's own exit 1.
        env["ASAN_OPTIONS"] = "exitcode=86:detect_leaks=1:" + env.get("ASAN_OPTIONS", "")
        env["UBSAN_OPTIONS"] = "exitcode=87:halt_on_error=1:print_stacktrace=1:" + env.get("UBSAN_OPTIONS", "")
        command = [binary, "--headless", "--bot", "--prefs", ":memory:", "--seed", str(seed), "--seconds",
                   str(seconds), "--scene-file", scene_path]
        try:
            done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  timeout=limit)
        except subprocess.TimeoutExpired:
            return seed, f"ran past {limit} s", what
        err = done.stderr.decode("utf-8", "replace")
        report = "AddressSanitizer" in err or "LeakSanitizer" in err or "runtime error:" in err
        if done.returncode in (0, 1, 2) and not report:
            return seed, None, "played" if done.returncode == 0 else "refused"
        lines = [line for line in err.splitlines() if "Sanitizer" in line or "runtime error" in line or
                 line.startswith("    #")][:12]
        return seed, f"exit {done.returncode}\n      " + "\n      ".join(lines), what
    finally:
        shutil.rmtree(out_dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    w = sub.add_parser("write")
    w.add_argument("seed", type=int)
    w.add_argument("out_dir")
    r = sub.add_parser("run")
    r.add_argument("--binary", required=True)
    r.add_argument("--count", type=int, default=200)
    r.add_argument("--first", type=int, default=1)
    r.add_argument("--jobs", type=int, default=8)
    r.add_argument("--seconds", type=float, default=4)
    r.add_argument("--limit", type=float, default=120)
    args = parser.parse_args()

    if args.command == "write":
        os.makedirs(args.out_dir, exist_ok=True)
        scene, content, what = write_case(args.seed, args.out_dir)
        print(what)
        print(f"{'BLASTYARD_CONTENT=' + content + ' ' if content else ''}blastyard --headless --bot --prefs :memory: "
              f"--seed {args.seed} --seconds 4 --scene-file {scene}")
        return 0

    seeds = range(args.first, args.first + args.count)
    failures = []
    ended = {"played": 0, "refused": 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for seed, failure, what in pool.map(lambda s: run_case(args.binary, s, args.seconds, args.limit), seeds):
            if failure:
                failures.append((seed, failure, what))
            else:
                ended[what] += 1
    for seed, failure, what in failures:
        print(f"case {seed} ({what}): {failure}\n  repeat: tools/mutate_scenes.py write {seed} /tmp/case{seed}",
              file=sys.stderr)
    print(f"mutations: {args.count - len(failures)} of {args.count} cases ended cleanly "
          f"({ended['played']} played {args.seconds:g} s, {ended['refused']} refused with an error)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
