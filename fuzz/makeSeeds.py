#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target from the repository's JSON files.

usage: makeSeeds.py REPO_ROOT OUT_DIR

paramTreeFuzzer gets every parameter node found in any document (an object with a
"ValueType"), nodeTreeBuilderFuzzer every document and every such node, explanationFuzzer every document, settingsDocumentFuzzer and stagedReaderFuzzer every document, userConfigFuzzer every document behind
each of its selector bytes ("0" as it is, "1" as Copper, "2" as Paper). The inputs kept from
earlier findings (tests/data/fuzz/TARGET) join their target's seeds as they are.
"""
import hashlib
import json
import pathlib
import shutil
import sys

MAX_NODES = 2000


def documents(root):
    for folder in (root / "examples", root / "tests" / "data"):
        for path in sorted(folder.rglob("*.json")):
            if (root / "tests" / "data" / "fuzz") in path.parents:
                continue
            yield path.read_bytes()


def parameter_nodes(value, found):
    if len(found) >= MAX_NODES:
        return
    if isinstance(value, dict):
        if any(key.lower() == "valuetype" for key in value):
            found.append(json.dumps(value, indent=4).encode())
        for item in value.values():
            parameter_nodes(item, found)
    elif isinstance(value, list):
        for item in value:
            parameter_nodes(item, found)


def write(folder, content):
    name = hashlib.sha1(content).hexdigest()
    (folder / name).write_bytes(content)


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    out = pathlib.Path(sys.argv[2])
    seeds = {name: out / name for name in
             ("explanationFuzzer", "nodeTreeBuilderFuzzer", "paramTreeFuzzer", "settingsDocumentFuzzer", "stagedReaderFuzzer",
              "userConfigFuzzer")}
    for folder in seeds.values():
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)

    nodes = []
    for content in documents(root):
        write(seeds["settingsDocumentFuzzer"], content)
        write(seeds["stagedReaderFuzzer"], content)
        write(seeds["explanationFuzzer"], content)
        write(seeds["nodeTreeBuilderFuzzer"], content)
        for selector in (b"0", b"1", b"2"):
            write(seeds["userConfigFuzzer"], selector + content)
        try:
            parameter_nodes(json.loads(content), nodes)
        except ValueError:
            pass
    for node in nodes:
        write(seeds["paramTreeFuzzer"], node)
        write(seeds["nodeTreeBuilderFuzzer"], node)

    kept = root / "tests" / "data" / "fuzz"
    for target, folder in (("explanation", "explanationFuzzer"),
                           ("nodeTreeBuilder", "nodeTreeBuilderFuzzer"),
                           ("paramTree", "paramTreeFuzzer"),
                           ("settingsDocument", "settingsDocumentFuzzer"),
                           ("stagedReader", "stagedReaderFuzzer"),
                           ("userConfig", "userConfigFuzzer")):
        for path in sorted((kept / target).glob("*")) if (kept / target).is_dir() else []:
            write(seeds[folder], path.read_bytes())
    for name, folder in seeds.items():
        print(f"{name}: {sum(1 for _ in folder.iterdir())} seeds")


if __name__ == "__main__":
    main()
