#!/usr/bin/env python3
"""Fails when the committed content differs from what the generators write: regenerates it with
tools/gen_content.py (which runs tools/gen_scenes.py) over a temporary copy of content/ (the generators read the
hand-made files too) and compares the copy with the committed folder, so that a hand edit and a generator never
drift apart.
Usage: check_generated.py [repository root]"""
import filecmp
import pathlib
import shutil
import subprocess
import sys
import tempfile


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    content = root / "content"
    with tempfile.TemporaryDirectory() as temp:
        out = pathlib.Path(temp) / "content"
        shutil.copytree(content, out)
        subprocess.run([sys.executable, str(root / "tools" / "gen_content.py"), str(out)], check=True)
        generated = sorted(p for p in out.rglob("*") if p.is_file())
        faults = []
        for path in generated:
            rel = path.relative_to(out)
            committed = content / rel
            if not committed.exists():
                faults.append(f"content/{rel}: generated but not committed")
            elif not filecmp.cmp(path, committed, shallow=False):
                faults.append(f"content/{rel}: differs from what the generators write")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} of {len(generated)} content files out of step: run python3 tools/gen_content.py, "
              "or change the generator rather than its output")
        return 1
    print(f"the generators leave all {len(generated)} content files as committed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
