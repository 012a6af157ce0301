#!/usr/bin/env python3
"""Turns the game's fixed texts (game/scripts/GameTexts.cs) into a C++ header.

The data builder names scene objects, tags, resources and settings with the
very texts the scripts look up, so it includes this header instead of
writing any of them a second time. Each constant of the C# class becomes a
constant of the namespace GameTexts of the same name:

  public const string x = "...";           -> inline constexpr const char* x
  public const float x = 5.0f;              -> inline constexpr float x
  public const int x = 3;                   -> inline constexpr int x
  public static readonly string[] x = {..}; -> inline constexpr const char* x[]
                                               and inline constexpr size_t xCount

A value may name another constant of the class (redTag) or a constant of
another class of the game's sources (TweenKey.coordspace), found in the
other files given with --sources. Anything else in the class stops the build
with the line number, so a new kind of constant cannot be skipped quietly.
The header is rewritten only when its text changes.
"""

import argparse
import os
import re
import sys

STRING = r'"(?:[^"\\]|\\.)*"'
REFERENCE = r'[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)?'
SCALAR = re.compile(r'^\s*public\s+const\s+(string|float|int|bool)\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*'
                    r'((?:"(?:[^"\\]|\\.)*"|[^";])+?)\s*;', re.S | re.M)
ARRAY = re.compile(r'^\s*public\s+static\s+readonly\s+string\s*\[\s*\]\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*'
                   r'\{((?:"(?:[^"\\]|\\.)*"|[^"}])*)\}\s*;', re.S | re.M)
CLASS = re.compile(r'\bclass\s+([A-Za-z_][A-Za-z0-9_]*)')


def fail(path, line, message):
    sys.stderr.write("%s:%d: %s\n" % (path, line, message))
    sys.exit(1)


def strip_comments(text):
    """Removes // comments outside strings, keeping the line structure."""
    out = []
    for line in text.split("\n"):
        result = ""
        i = 0
        in_string = False
        while i < len(line):
            c = line[i]
            if in_string:
                result += c
                if c == "\\" and i + 1 < len(line):
                    result += line[i + 1]
                    i += 1
                elif c == '"':
                    in_string = False
            elif c == '"':
                in_string = True
                result += c
            elif line.startswith("//", i):
                break
            else:
                result += c
            i += 1
        out.append(result)
    return "\n".join(out)


def read_class_constants(path):
    """The string constants of every class of a C# file: {Class.name: literal}."""
    constants = {}
    with open(path, encoding="utf-8") as f:
        text = strip_comments(f.read())
    current = None
    for line in text.split("\n"):
        m = CLASS.search(line)
        if m:
            current = m.group(1)
        m = SCALAR.match(line)
        if m and current and m.group(1) == "string" and re.fullmatch(STRING, m.group(3)):
            constants[current + "." + m.group(2)] = m.group(3)
    return constants


def resolve(value, path, line, own, others):
    if re.fullmatch(STRING, value):
        return value
    if re.fullmatch(REFERENCE, value):
        if value in own:
            return own[value]
        if value in others:
            return others[value]
        fail(path, line, "the value %s names no string constant" % value)
    fail(path, line, "unsupported value: %s" % value)


def generate(path, sources):
    others = {}
    for source in sources:
        if os.path.abspath(source) != os.path.abspath(path):
            others.update(read_class_constants(source))
    with open(path, encoding="utf-8") as f:
        text = strip_comments(f.read())

    own = {}
    lines = ["#pragma once",
             "// Generated from game/scripts/GameTexts.cs by tools/generate_game_texts.py; do not edit.",
             "",
             "#include <cstddef>",
             "",
             "namespace GameTexts",
             "{"]
    position = 0
    line_number = 1
    while position < len(text):
        end = text.find("\n", position)
        if end < 0:
            end = len(text)
        line = text[position:end]
        stripped = line.strip()
        if stripped.startswith("public static readonly"):
            m = ARRAY.match(text, position)
            if not m:
                fail(path, line_number, "unsupported array constant")
            name, body = m.group(1), m.group(2)
            items = [item.strip() for item in re.findall(r'"(?:[^"\\\\]|\\\\.)*"|[^",\s][^",]*', body) if item.strip()]
            values = [resolve(item, path, line_number, own, others) for item in items]
            lines.append("inline constexpr const char* %s[] = {%s};" % (name, ", ".join(values)))
            lines.append("inline constexpr size_t %sCount = %d;" % (name, len(values)))
            line_number += text.count("\n", position, m.end())
            position = m.end()
            continue
        if stripped.startswith("public const"):
            m = SCALAR.match(text, position)
            if not m:
                fail(path, line_number, "unsupported constant")
            kind, name, value = m.group(1), m.group(2), " ".join(m.group(3).split())
            end = m.end()
            if kind == "string":
                value = resolve(value, path, line_number, own, others)
                own[name] = value
                lines.append("inline constexpr const char* %s = %s;" % (name, value))
            elif kind == "float":
                if not re.fullmatch(r'-?[0-9]+(\.[0-9]+)?f', value):
                    fail(path, line_number, "unsupported float: %s" % value)
                lines.append("inline constexpr float %s = %s;" % (name, value))
            elif kind == "int":
                if not re.fullmatch(r'-?[0-9]+', value):
                    fail(path, line_number, "unsupported int: %s" % value)
                lines.append("inline constexpr int %s = %s;" % (name, value))
            else:
                if value not in ("true", "false"):
                    fail(path, line_number, "unsupported bool: %s" % value)
                lines.append("inline constexpr bool %s = %s;" % (name, value))
        elif stripped.startswith("public") and "class GameTexts" not in stripped:
            fail(path, line_number, "unsupported member: %s" % stripped)
        line_number += text.count("\n", position, end + 1)
        position = end + 1
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--texts", required=True, help="GameTexts.cs")
    parser.add_argument("--sources", nargs="*", default=[], help="other C# files whose constants it may name")
    parser.add_argument("--output", required=True, help="the header to write")
    args = parser.parse_args()
    header = generate(args.texts, args.sources)
    if os.path.exists(args.output):
        with open(args.output, encoding="utf-8") as f:
            if f.read() == header:
                return
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(header)


if __name__ == "__main__":
    main()
