#!/usr/bin/python3
"""Starts Debian 12's Ren'Py 8.0.3 under Debian's Python 3.11 without changing any of its files.

As packaged it stops at its first start with "ValueError: AST node line range ... is not valid":
3.11's compile() checks the positions of AST nodes, and some of the nodes it builds end before
they begin. Only on that error the end positions are clamped and the tree compiled again; then
Ren'Py's start file runs as Debian installs it.

usage: /usr/bin/python3 renpy_py311_shim.py GAME_FOLDER [ARGS...]
"""
import ast
import builtins
import runpy
import sys

_compile = builtins.compile


def _clamp(tree):
    for node in ast.walk(tree):
        line, end_line = getattr(node, "lineno", None), getattr(node, "end_lineno", None)
        if line is None or end_line is None:
            continue
        if end_line < line:
            node.end_lineno = end_line = line
        col, end_col = getattr(node, "col_offset", None), getattr(node, "end_col_offset", None)
        if end_line == line and col is not None and end_col is not None and end_col < col:
            node.end_col_offset = col


def _compile_clamped(source, *args, **kwargs):
    try:
        return _compile(source, *args, **kwargs)
    except ValueError:
        if isinstance(source, ast.AST):
            _clamp(source)
            return _compile(source, *args, **kwargs)
        raise


builtins.compile = _compile_clamped
sys.argv = ["/usr/games/renpy"] + sys.argv[1:]
runpy.run_path("/usr/share/games/renpy/renpy.py", run_name="__main__")
