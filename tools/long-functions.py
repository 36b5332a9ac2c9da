#!/usr/bin/env python3
"""Lists the function definitions longer than a limit (80 lines unless told), with clang's parse.

usage: tools/long-functions.py [--limit N] [--build DIR] FILE...

Each FILE is parsed by libclang as its own translation unit, with the include directories of its
entry in DIR/compile_commands.json (build/ by default) or, without one, the project's source
directories. A function's length runs from the first line of its declaration (a template head
included) to the line of its closing brace; a lambda counts within the function around it. One
line per long function, "file:line: name: N lines", longest first; the status is 1 when any is
found.

The packaged clang may be older than the C++ the code is written in (clang 14 lacks the concepts
that libstdc++ 12 asks of std::expected): its errors are not shown, since only the extents of the
definitions are read and those come from the syntax alone.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import shlex
import sys

LIBCLANG_NAMES = ["libclang.so.1", "libclang-14.so.1", "libclang.so"]


class Cursor(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("xdata", ctypes.c_int), ("data", ctypes.c_void_p * 3)]


class Location(ctypes.Structure):
    _fields_ = [("ptr_data", ctypes.c_void_p * 2), ("int_data", ctypes.c_uint)]


class Range(ctypes.Structure):
    _fields_ = [
        ("ptr_data", ctypes.c_void_p * 2),
        ("begin_int_data", ctypes.c_uint),
        ("end_int_data", ctypes.c_uint),
    ]


class String(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("private_flags", ctypes.c_uint)]


VISITOR = ctypes.CFUNCTYPE(ctypes.c_int, Cursor, Cursor, ctypes.c_void_p)

# CXCursorKind values (clang-c/Index.h) of the definitions measured and the scopes entered.
FUNCTION_KINDS = {8, 21, 24, 25, 26, 30}  # function, method, constructor, destructor,
# conversion, function template
SCOPE_KINDS = {2, 3, 4, 22, 23, 31, 32}  # struct, union, class, namespace, linkage spec,
# class template, partial specialisation
CHILD_CONTINUE, CHILD_RECURSE = 1, 2
SKIP_FUNCTION_BODIES = 0  # the bodies are needed: their closing brace ends the extent
KEEP_GOING = 0x200  # CXTranslationUnit_KeepGoing: parse on past errors


def load_libclang():
    for name in LIBCLANG_NAMES + [ctypes.util.find_library("clang") or ""]:
        if not name:
            continue
        for folder in ["", "/usr/lib/llvm-14/lib/", "/usr/lib/x86_64-linux-gnu/"]:
            try:
                lib = ctypes.CDLL(folder + name)
                break
            except OSError:
                continue
        else:
            continue
        break
    else:
        sys.exit("long-functions: libclang not found")
    sig = {
        "clang_createIndex": ([ctypes.c_int, ctypes.c_int], ctypes.c_void_p),
        "clang_parseTranslationUnit": (
            [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p), ctypes.c_int,
             ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint],
            ctypes.c_void_p,
        ),
        "clang_disposeTranslationUnit": ([ctypes.c_void_p], None),
        "clang_getTranslationUnitCursor": ([ctypes.c_void_p], Cursor),
        "clang_visitChildren": ([Cursor, VISITOR, ctypes.c_void_p], ctypes.c_uint),
        "clang_getCursorLocation": ([Cursor], Location),
        "clang_Location_isFromMainFile": ([Location], ctypes.c_int),
        "clang_isCursorDefinition": ([Cursor], ctypes.c_uint),
        "clang_getCursorExtent": ([Cursor], Range),
        "clang_getRangeStart": ([Range], Location),
        "clang_getRangeEnd": ([Range], Location),
        "clang_getSpellingLocation": (
            [Location, ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_uint),
             ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)],
            None,
        ),
        "clang_getCursorSpelling": ([Cursor], String),
        "clang_getCursorSemanticParent": ([Cursor], Cursor),
        "clang_getCString": ([String], ctypes.c_char_p),
        "clang_disposeString": ([String], None),
    }
    for name, (args, res) in sig.items():
        fn = getattr(lib, name)
        fn.argtypes = args
        fn.restype = res
    return lib


def line_of(lib, location):
    line = ctypes.c_uint()
    lib.clang_getSpellingLocation(location, None, ctypes.byref(line), None, None)
    return line.value


def spelling(lib, cursor):
    s = lib.clang_getCursorSpelling(cursor)
    text = (lib.clang_getCString(s) or b"").decode("utf-8", "replace")
    lib.clang_disposeString(s)
    return text


def qualified_name(lib, cursor):
    """The name with its enclosing classes (not namespaces): "Parser::type"."""
    name = spelling(lib, cursor)
    parent = lib.clang_getCursorSemanticParent(cursor)
    while parent.kind in {2, 3, 4, 31, 32}:
        name = spelling(lib, parent) + "::" + name
        parent = lib.clang_getCursorSemanticParent(parent)
    return name


def include_flags(path, commands):
    """The -I, -isystem, -D and -std flags of `path`'s compile command."""
    entry = commands.get(os.path.realpath(path))
    if entry is None:
        root = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
        return ["-I" + os.path.join(root, d) for d in ("core/src", "rust/src", "cli/src")]
    args = entry.get("arguments") or shlex.split(entry["command"])
    flags, i = [], 0
    while i < len(args):
        a = args[i]
        if a in ("-I", "-isystem", "-D") and i + 1 < len(args):
            value = args[i + 1]
            if a != "-D" and not os.path.isabs(value):
                value = os.path.join(entry["directory"], value)
            flags += [a, value]
            i += 2
            continue
        if a.startswith("-I") and not os.path.isabs(a[2:]):
            a = "-I" + os.path.join(entry["directory"], a[2:])
        if a.startswith(("-I", "-isystem", "-D")):
            flags.append(a)
        i += 1
    return flags


def long_functions(lib, index, path, flags, limit):
    args = ["-x", "c++", "-std=c++2b", "-ferror-limit=0", "-Wno-everything",
            # libstdc++ 12 declares std::expected only when the compiler claims C++20 concepts.
            "-D__cpp_concepts=202002L"] + flags
    argv = (ctypes.c_char_p * len(args))(*[a.encode() for a in args])
    tu = lib.clang_parseTranslationUnit(index, path.encode(), argv, len(args), None, 0,
                                        KEEP_GOING)
    if not tu:
        sys.exit(f"long-functions: clang could not parse {path}")
    found = []

    def visit(cursor, _parent, _data):
        if not lib.clang_Location_isFromMainFile(lib.clang_getCursorLocation(cursor)):
            return CHILD_CONTINUE
        if cursor.kind in FUNCTION_KINDS:
            if lib.clang_isCursorDefinition(cursor):
                extent = lib.clang_getCursorExtent(cursor)
                first = line_of(lib, lib.clang_getRangeStart(extent))
                last = line_of(lib, lib.clang_getRangeEnd(extent))
                if last - first + 1 > limit:
                    found.append((last - first + 1, path, first, qualified_name(lib, cursor)))
            return CHILD_CONTINUE  # a lambda or local class counts within its function
        return CHILD_RECURSE if cursor.kind in SCOPE_KINDS else CHILD_CONTINUE

    lib.clang_visitChildren(lib.clang_getTranslationUnitCursor(tu), VISITOR(visit), None)
    lib.clang_disposeTranslationUnit(tu)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--limit", type=int, default=80)
    parser.add_argument("--build", default="build")
    parser.add_argument("files", nargs="+")
    options = parser.parse_args()
    commands = {}
    database = os.path.join(options.build, "compile_commands.json")
    if os.path.exists(database):
        with open(database) as f:
            for entry in json.load(f):
                file = os.path.join(entry["directory"], entry["file"])
                commands[os.path.realpath(file)] = entry
    lib = load_libclang()
    index = lib.clang_createIndex(0, 0)
    found = []
    for path in options.files:
        found += long_functions(lib, index, path, include_flags(path, commands), options.limit)
    found.sort(key=lambda f: (-f[0], f[1], f[2]))
    for length, path, first, name in found:
        print(f"{path}:{first}: {name}: {length} lines")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
