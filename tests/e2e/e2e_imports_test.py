#!/usr/bin/env python3
"""No Python file of the repository imports a test (a module named *_test).

Usage: e2e_imports_test.py

What the end-to-end tests share lives in modules named after what they hold
(tests/e2e/README.md), so that changing one test cannot break another and a
test's cases stay its own. The sources are read with ast, nothing is imported
or run. Exits 1 naming each import of a test, else 0.
"""

import ast
import os
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SKIPPED_FOLDERS = {"build", "node_modules", "__pycache__"}


def imported_modules(source, filename="<source>"):
    """(line, name) of each module the source imports, at any depth: by an
    import statement, or by importlib.import_module / __import__ with a
    constant name."""
    for node in ast.walk(ast.parse(source, filename)):
        if isinstance(node, ast.Import):
            for alias in node.names:
                yield node.lineno, alias.name
        elif isinstance(node, ast.ImportFrom) and node.module:
            yield node.lineno, node.module
        elif isinstance(node, ast.Call) and node.args and \
                isinstance(node.args[0], ast.Constant) and isinstance(node.args[0].value, str):
            called = node.func
            name = called.attr if isinstance(called, ast.Attribute) else getattr(called, "id", "")
            if name in ("import_module", "__import__"):
                yield node.lineno, node.args[0].value


def imports_of_tests(source, filename="<source>"):
    return [(line, name) for line, name in imported_modules(source, filename)
            if name.split(".")[-1].endswith("_test")]


# Each form of import, so that a check that no longer sees one fails here
# rather than passing over the tree.
FORMS = [
    ("import linux_widget_test", ["linux_widget_test"]),
    ("import faces, win32_widget_test as w", ["win32_widget_test"]),
    ("from linux_widget_test import Failure, wait_for", ["linux_widget_test"]),
    ("def case():\n    import soak_linux_test\n", ["soak_linux_test"]),
    ("import importlib\nimportlib.import_module('linux_outputs_test')", ["linux_outputs_test"]),
    ("__import__('win32_dpi_test')", ["win32_dpi_test"]),
    ("import linux_widget\nfrom faces import art\nimport e2e_env", []),
]


def python_files(root):
    """The sources' Python files. Skipped folders are never entered: tests that
    run meanwhile make and remove whole trees under build/."""
    found = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [f for f in subfolders if f not in SKIPPED_FOLDERS and not f.startswith(".")]
        found += [Path(folder) / name for name in files if name.endswith(".py")]
    return sorted(found)


def main():
    problems = []
    for source, expected in FORMS:
        seen = [name for _, name in imports_of_tests(source)]
        if seen != expected:
            problems.append(f"the check sees {seen} in {source!r}, not {expected}")
    for path in python_files(ROOT):
        for line, name in imports_of_tests(path.read_text(encoding="utf-8"), str(path)):
            problems.append(f"{path.relative_to(ROOT)}:{line}: imports the test {name}; "
                            "move what it needs into a module of its own")
    for problem in problems:
        print(f"FAIL: {problem}")
    if not problems:
        print("PASS")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
