#!/usr/bin/env python3
"""Leaves out of scene and template files the members that only restate a default.

The loader fills in every key a file leaves out (docs/scene-files.md, "Defaults"). Which
members restate a default is answered by the game itself: the scene-defaults tool, built from
this tree, reads each value through the field's own codec, compares it with the type's default
and builds every file with and without those members before naming them. This script only
edits the text: it deletes exactly those members and leaves every other byte where it was, so
layout, indentation and key order stay as the author wrote them. Running it again changes
nothing. A file the tool cannot answer for (it does not load) is left untouched and reported.

    scripts/strip-scene-defaults.py               # content/scenes/*.json, content/templates/**
    scripts/strip-scene-defaults.py --check       # only say which files would change
    scripts/strip-scene-defaults.py scenes/Yard.json

Options: --build DIR (default: build; the tool is built there first unless --no-build),
--tool PATH (use this scene-defaults program), --content DIR (default: content).
"""

import argparse
import json
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent


class Node:
    """A JSON value with where its text starts and ends."""

    def __init__(self, start, end, value, members=None, elements=None):
        self.start, self.end, self.value = start, end, value
        # Objects: [(key, key_start, value_node)]; arrays: [value_node].
        self.members, self.elements = members, elements


class JsonText:
    """Parses JSON text keeping the span of every value (the json module keeps none)."""

    def __init__(self, text, name):
        self.text, self.name, self.pos = text, name, 0

    def fail(self, why):
        line = self.text.count("\n", 0, self.pos) + 1
        raise ValueError(f"{self.name}:{line}: {why}")

    def skip_space(self):
        while self.pos < len(self.text) and self.text[self.pos] in " \t\r\n":
            self.pos += 1

    def parse(self):
        self.skip_space()
        root = self.value()
        self.skip_space()
        if self.pos != len(self.text):
            self.fail("text after the document")
        return root

    def value(self):
        self.skip_space()
        if self.pos >= len(self.text):
            self.fail("unexpected end")
        ch = self.text[self.pos]
        if ch == "{":
            return self.object()
        if ch == "[":
            return self.array()
        start = self.pos
        decoder = json.JSONDecoder()
        try:
            value, end = decoder.raw_decode(self.text, start)
        except json.JSONDecodeError as e:
            self.pos = e.pos
            self.fail(e.msg)
        self.pos = end
        return Node(start, end, value)

    def object(self):
        start = self.pos
        self.pos += 1
        members, value = [], {}
        self.skip_space()
        if self.text.startswith("}", self.pos):
            self.pos += 1
            return Node(start, self.pos, value, members=members)
        while True:
            self.skip_space()
            key_start = self.pos
            key = self.value()
            if not isinstance(key.value, str):
                self.fail("expected a key")
            if key.value in value:
                self.fail(f"key '{key.value}' appears twice")
            self.skip_space()
            if not self.text.startswith(":", self.pos):
                self.fail("expected ':'")
            self.pos += 1
            member = self.value()
            members.append((key.value, key_start, member))
            value[key.value] = member.value
            self.skip_space()
            if self.text.startswith(",", self.pos):
                self.pos += 1
            elif self.text.startswith("}", self.pos):
                self.pos += 1
                return Node(start, self.pos, value, members=members)
            else:
                self.fail("expected ',' or '}'")

    def array(self):
        start = self.pos
        self.pos += 1
        elements = []
        self.skip_space()
        if self.text.startswith("]", self.pos):
            self.pos += 1
            return Node(start, self.pos, [], elements=elements)
        while True:
            elements.append(self.value())
            self.skip_space()
            if self.text.startswith(",", self.pos):
                self.pos += 1
            elif self.text.startswith("]", self.pos):
                self.pos += 1
                return Node(start, self.pos, [e.value for e in elements], elements=elements)
            else:
                self.fail("expected ',' or ']'")


def token(key):
    return key.replace("~", "~0").replace("/", "~1")


def render(text, node, pointer, removed):
    """The text of `node` without the members whose pointers are in `removed`.

    Kept members keep their own text and the separator that led to them (so a member that
    started a line still does); the object keeps the space after its '{' and before its '}'.
    An object left with no member becomes '{}'.
    """
    if node.elements is not None:
        out, at = [], node.start
        for i, element in enumerate(node.elements):
            out.append(text[at:element.start])
            out.append(render(text, element, f"{pointer}/{i}", removed))
            at = element.end
        out.append(text[at:node.end])
        return "".join(out)
    if node.members is None or not node.members:
        return text[node.start:node.end]
    kept = [i for i, (key, _, _) in enumerate(node.members) if f"{pointer}/{token(key)}" not in removed]
    if not kept:
        return "{}"
    if len(kept) == len(node.members) and not any(
            p.startswith(pointer + "/") for p in removed):
        return text[node.start:node.end]
    members = node.members
    out = [text[node.start:members[0][1]]]
    for n, i in enumerate(kept):
        key, key_start, value = members[i]
        if n > 0:
            # The separator written before this member: from the end of the one before it.
            out.append(text[members[i - 1][2].end:key_start])
        out.append(text[key_start:value.start])
        out.append(render(text, value, f"{pointer}/{token(key)}", removed))
    out.append(text[members[-1][2].end:node.end])
    return "".join(out)


def without(value, pointer_tokens):
    """A plain copy of `value` with the member at `pointer_tokens` removed, when it is there."""
    *parents, last = pointer_tokens
    at = value
    for t in parents:
        if isinstance(at, list):
            at = at[int(t)]
        elif isinstance(at, dict) and t in at:
            at = at[t]
        else:
            return
    if isinstance(at, dict):
        at.pop(last, None)


def unescape(pointer):
    return [t.replace("~1", "/").replace("~0", "~") for t in pointer.split("/")[1:]]


def strip_text(text, name, pointers):
    """The text without the members at `pointers`; checked against the same edit on the data."""
    root = JsonText(text, name).parse()
    removed = set(pointers)
    stripped = text[:root.start] + render(text, root, "", removed) + text[root.end:]
    expected = json.loads(text)
    for p in pointers:
        without(expected, unescape(p))
    if json.loads(stripped) != expected:
        raise ValueError(f"{name}: the edited text does not hold what was meant (not changed)")
    return stripped


def default_files(content):
    files = sorted(p.relative_to(content).as_posix() for p in (content / "scenes").glob("*.json"))
    files += sorted(p.relative_to(content).as_posix() for p in (content / "templates").rglob("*.json"))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="*", help="paths inside the content folder (scenes/Yard.json)")
    parser.add_argument("--build", default=str(REPO / "build"), help="build folder (default: build)")
    parser.add_argument("--tool", help="the scene-defaults program (default: BUILD/app/scene-defaults)")
    parser.add_argument("--no-build", action="store_true", help="do not build the tool first")
    parser.add_argument("--content", default=str(REPO / "content"), help="content folder (default: content)")
    parser.add_argument("--check", action="store_true", help="change nothing; exit 1 when a file would change")
    args = parser.parse_args()

    content = Path(args.content).resolve()
    tool = Path(args.tool) if args.tool else Path(args.build) / "app" / "scene-defaults"
    if not args.tool and not args.no_build:
        # The defaults are the code's: a tool older than the sources would answer for old ones.
        built = subprocess.run(["cmake", "--build", args.build, "--target", "scene-defaults", "-j6"],
                               stdout=subprocess.DEVNULL)
        if built.returncode != 0:
            sys.exit(f"could not build scene-defaults in {args.build} (configure it first)")
    if not tool.is_file():
        sys.exit(f"no scene-defaults program at {tool}")

    files = args.files or default_files(content)
    answer = subprocess.run([str(tool), "--content", str(content), *files], capture_output=True, text=True)
    if answer.returncode not in (0, 1):
        sys.exit(f"scene-defaults failed: {answer.stderr.strip()}")

    status, changed = 0, []
    for line in answer.stdout.splitlines():
        reply = json.loads(line)
        name = reply["file"]
        if "error" in reply:
            print(f"left as it is: {reply['error']}", file=sys.stderr)
            status = 1
            continue
        if not reply["members"]:
            continue
        path = content / name
        # newline="": line endings are part of the layout, kept as they are.
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        try:
            stripped = strip_text(text, name, reply["members"])
        except ValueError as e:
            print(f"left as it is: {e}", file=sys.stderr)
            status = 1
            continue
        if stripped == text:
            continue
        changed.append(f"{name}: {len(reply['members'])} default members")
        if not args.check:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(stripped)

    for c in changed:
        print(("would strip " if args.check else "stripped ") + c)
    if args.check and changed:
        status = 1
    sys.exit(status)


if __name__ == "__main__":
    main()
