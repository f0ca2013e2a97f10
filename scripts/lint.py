#!/usr/bin/env python3
"""Runs clang-tidy over the project's own sources listed in compile_commands.json."""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--tidy", default="clang-tidy")
    parser.add_argument("-j", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    root = os.getcwd()
    with open(os.path.join(args.build, "compile_commands.json")) as f:
        entries = json.load(f)
    files = sorted({e["file"] for e in entries
                    if os.path.relpath(e["file"], root).split(os.sep)[0] in ("src", "apps")})

    def run(path):
        r = subprocess.run([args.tidy, "-p", args.build, "--quiet", path],
                           capture_output=True, text=True)
        return path, r.returncode, r.stdout

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        for path, code, out in pool.map(run, files):
            if code != 0:
                failed += 1
                sys.stdout.write(out)
    print(f"lint: {len(files)} files, {failed} with findings")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
