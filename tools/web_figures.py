#!/usr/bin/env python3
"""Prints the web build's figures as "figure NAME VALUE" lines (scripts/web --figures runs it):
  web_wasm_mb           the .wasm a browser fetches, in MB (10^6 bytes)
  web_download_mb       everything a first load fetches (index.html, .js, .wasm, .data) as served, uncompressed
  web_download_gzip_mb  the same through a server that compresses (gzip -9)
  web_match_speed_x     game seconds per wall second of a headless bot match under node, beside
  native_match_speed_x  the same match (same seed) of the native build, and web_vs_native the ratio.
Both sides' game seconds and frames are printed too: the two builds run different libm and Bullet builds, so
the matches differ a little. Each side runs three times; the fastest run counts (a shared machine is noisy).
Usage: web_figures.py WEB_DIR NODE_DIR NATIVE_BLASTYARD [--seed N]"""
import argparse
import gzip
import json
import pathlib
import subprocess
import sys
import time

MB = 1e6


def report(command, env=None):
    """The exit report (the last JSON line on stdout) and the wall time of one run."""
    start = time.monotonic()
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    wall = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"web_figures: {' '.join(command)} ended with {done.returncode}:\n{done.stderr[-2000:]}")
    for line in reversed(done.stdout.splitlines()):
        if line.startswith("{"):
            return json.loads(line), wall
    sys.exit(f"web_figures: no exit report from {' '.join(command)}")


def best_of(command, runs=3):
    results = [report(command) for _ in range(runs)]
    return min(results, key=lambda r: r[0]["wall_seconds"] or r[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("web")
    parser.add_argument("node")
    parser.add_argument("native")
    parser.add_argument("--seed", default="3")
    args = parser.parse_args()
    web = pathlib.Path(args.web)
    served = [web / n for n in ("index.html", "index.js", "index.wasm", "index.data")]
    for f in served:
        if not f.is_file():
            sys.exit(f"web_figures: no {f}: build with scripts/web first")
    print(f"figure web_wasm_mb {(web / 'index.wasm').stat().st_size / MB:.2f}")
    print(f"figure web_download_mb {sum(f.stat().st_size for f in served) / MB:.2f}")
    gz = sum(len(gzip.compress(f.read_bytes(), 9)) for f in served)
    print(f"figure web_download_gzip_mb {gz / MB:.2f}")

    game = ["--headless", "--bot", "--prefs", ":memory:", "--seed", args.seed]
    node_js = pathlib.Path(args.node) / "blastyard.js"
    web_run, web_wall = best_of(["node", "--no-experimental-fetch", str(node_js)] + game)
    native_run, native_wall = best_of([args.native] + game)
    speeds = {}
    for side, (run, wall) in (("web", (web_run, web_wall)), ("native", (native_run, native_wall))):
        seconds = run["wall_seconds"] or wall
        speeds[side] = run["game_seconds"] / seconds
        print(f"figure {side}_match_game_seconds {run['game_seconds']:.2f}")
        print(f"figure {side}_match_frames {run['frames']}")
        print(f"figure {side}_match_wall_seconds {seconds:.3f}")
        print(f"figure {side}_match_outcome {run['outcome'] or 'none'}")
        print(f"figure {side}_match_speed_x {speeds[side]:.1f}")
    print(f"figure web_vs_native {speeds['web'] / speeds['native']:.2f}")


if __name__ == "__main__":
    main()
