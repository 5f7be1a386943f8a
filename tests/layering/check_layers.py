#!/usr/bin/python3
"""Checks the source tree against the program's layer order.

Each folder of src/ is one library on one level of the list below; a folder may include
and link only folders on lower levels (folders on one level know nothing of each other).
Every source file must be named in its folder's CMakeLists.txt, so that a file the build
does not compile cannot hide there; the same holds for the tests and the benchmarks.

    check_layers.py ROOT       check the tree at ROOT; exit status 1 and one line per fault
    check_layers.py --self-test
                               build small trees with one fault each and check that every
                               fault is found (and that a sound tree passes)
"""
import pathlib
import re
import sys
import tempfile

# From the bottom up.
LAYERS = [
    ["util"],
    ["platform"],
    ["db", "lg"],
    # The suite's own stored procedures for the embedded engine: schema code that the
    # program installs on the database layer, beside the data access library.
    ["suite", "ld"],
    ["dialogs"],
    ["app"],
    ["security", "diag", "admin"],
    # The main window asks the login layer for the user's permissions and the audit.
    ["obligations"],
    # The assembly of the program: may use any folder.
    ["startup"],
]
LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/', re.MULTILINE)
DEPENDS = re.compile(r"\bkalmor_([a-z0-9_]+)\b")
SOURCE_SUFFIXES = {".cpp", ".h"}


def named_in(cmake_text, relative):
    # A file is named when its path relative to the CMakeLists.txt appears as a word.
    return re.search(r"(^|[\s(])" + re.escape(relative) + r"($|[\s)])", cmake_text, re.MULTILINE)


def check(root):
    root = pathlib.Path(root)
    faults = []
    src = root / "src"
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    for folder in folders:
        if folder not in LEVEL:
            faults.append(f"src/{folder}: folder has no place in the layer order")
    for folder in LEVEL:
        if folder not in folders:
            faults.append(f"src/{folder}: listed in the layer order but missing")

    for folder in folders:
        if folder not in LEVEL:
            continue
        level = LEVEL[folder]
        base = src / folder
        cmake = (base / "CMakeLists.txt").read_text(encoding="utf-8")
        for file in sorted(base.rglob("*")):
            if file.suffix not in SOURCE_SUFFIXES:
                continue
            relative = file.relative_to(base).as_posix()
            if not named_in(cmake, relative):
                faults.append(f"src/{folder}/{relative}: not named in src/{folder}/CMakeLists.txt")
            text = file.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                used = match.group(1)
                if used == folder or used not in LEVEL:
                    continue
                if LEVEL[used] >= level:
                    line = text.count("\n", 0, match.start()) + 1
                    faults.append(f"src/{folder}/{relative}:{line}: includes {used}/, "
                                  f"which is not below {folder} in the layer order")
        # Only the library call's DEPENDS list is a dependency; other kalmor_ names in the
        # file (targets it creates, properties) are not.
        for call in re.finditer(r"kalmor_library\((.*?)\)", cmake, re.DOTALL):
            depends = call.group(1).split("DEPENDS", 1)
            for used in DEPENDS.findall(depends[1] if len(depends) > 1 else ""):
                if used in LEVEL and LEVEL[used] >= level:
                    faults.append(f"src/{folder}/CMakeLists.txt: links kalmor_{used}, "
                                  f"which is not below {folder} in the layer order")

    main = src / "main.cpp"
    if main.exists() and not named_in((src / "CMakeLists.txt").read_text(encoding="utf-8"), "main.cpp"):
        faults.append("src/main.cpp: not named in src/CMakeLists.txt")

    for tree, pattern in (("tests", "tst_*.cpp"), ("bench", "*.cpp")):
        top = root / tree
        if not top.is_dir():
            continue
        for folder in sorted(p for p in top.iterdir() if p.is_dir()):
            cmake_file = folder / "CMakeLists.txt"
            cmake = cmake_file.read_text(encoding="utf-8") if cmake_file.exists() else ""
            for file in sorted(folder.glob(pattern)):
                if not (named_in(cmake, file.name) or named_in(cmake, file.stem)):
                    faults.append(f"{tree}/{folder.name}/{file.name}: not named in "
                                  f"{tree}/{folder.name}/CMakeLists.txt")
    return faults


def write_tree(root, files):
    for path, text in files.items():
        target = pathlib.Path(root) / path
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(text, encoding="utf-8")


def self_test():
    sound = {f"src/{folder}/CMakeLists.txt": f"kalmor_library({folder}\n  SOURCES A.h A.cpp\n  DEPENDS Qt6::Core)\n"
             for folder in LEVEL}
    sound.update({f"src/{folder}/A.h": "#pragma once\n#include \"util/A.h\"\n" for folder in LEVEL})
    sound.update({f"src/{folder}/A.cpp": f"#include \"{folder}/A.h\"\n" for folder in LEVEL})
    sound["src/util/A.h"] = "#pragma once\n#include <QString>\n"
    sound["src/CMakeLists.txt"] = "add_executable(kalmor main.cpp)\n"
    sound["src/main.cpp"] = "#include \"startup/A.h\"\n"
    sound["tests/db/CMakeLists.txt"] = "kalmor_tests(db LIBS kalmor_db\n  TESTS tst_a)\n"
    sound["tests/db/tst_a.cpp"] = "#include \"startup/A.h\"\n"

    cases = {
        "sound tree": ({}, None),
        "include from a higher layer": ({"src/db/A.cpp": "#include \"ld/A.h\"\n"}, "src/db/A.cpp:1: includes ld/"),
        "include from the same level": ({"src/lg/A.h": "#pragma once\n#include \"db/A.h\"\n"}, "src/lg/A.h:2: includes db/"),
        "link to a higher layer": ({"src/ld/CMakeLists.txt": "kalmor_library(ld\n  SOURCES A.h A.cpp\n  DEPENDS kalmor_db kalmor_app)\n"},
                                   "links kalmor_app"),
        "file the build does not name": ({"src/app/B.cpp": "\n"}, "src/app/B.cpp: not named"),
        "folder outside the order": ({"src/extra/A.h": "\n", "src/extra/CMakeLists.txt": ""}, "src/extra: folder has no place"),
        "test the build does not name": ({"tests/db/tst_b.cpp": "\n"}, "tests/db/tst_b.cpp: not named"),
    }
    failed = False
    for name, (changes, expected) in cases.items():
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {**sound, **changes})
            faults = check(root)
        ok = (not faults) if expected is None else any(expected in f for f in faults) and len(faults) == 1
        print(("PASS" if ok else "FAIL") + f": {name}" + ("" if ok else f" -> {faults}"))
        failed |= not ok
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = check(sys.argv[1])
    for fault in found:
        print(fault)
    print(f"{len(found)} fault(s) in the layering of {sys.argv[1]}")
    sys.exit(1 if found else 0)
