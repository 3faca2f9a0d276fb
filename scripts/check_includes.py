#!/usr/bin/env python3
"""Checks every #include "<folder>/..." under src/ against the subsystem graph.

The graph comes from CMake (build/subsystem_graph.txt, one line per subsystem:
"<name>:<DEPENDS>|<UI_DEPENDS>"). Each subsystem has a logic half and a window half; a
window file's name ends in _window, _dialog, _popup, _widget or _frame.

- A logic file of folder F may include F and every subsystem F reaches through DEPENDS,
  never a window header (ours or a Qt Widgets / Qt Gui header).
- A window file of F may include what F's logic may, plus the folders reached through
  UI_DEPENDS; a window header of another folder only when that folder's window half is
  reached through UI_DEPENDS.
- The graph of the halves must be acyclic.
- Every declared edge must be used: "X DEPENDS Y" by a file of X that includes a header of
  Y; "X UI_DEPENDS Y" by a window file of X that includes a window header of Y, or a
  header of Y that X does not reach through DEPENDS. An edge nothing uses is reported.

Every violation is printed as "file:line: message"; the exit status is 1 when there is one.

  check_includes.py --graph GRAPH --src SRC_DIR [--qt-include dir,dir]
  check_includes.py --graph GRAPH --self-test [--qt-include ...]
"""
import argparse
import os
import re
import sys
import tempfile

UI_RE = re.compile(r"_(window|dialog|popup|widget|frame)\.(cpp|h)$")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_EXT = (".cpp", ".h", ".hpp", ".cc")
# the program's entry: a window file that may use the assembly and all below it
ENTRY = {"app": ("", "assembly")}


def read_graph(path):
    graph = {}
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            name, _, rest = line.partition(":")
            deps, _, ui_deps = rest.partition("|")
            graph[name.strip()] = (deps.split(), ui_deps.split())
    graph.setdefault("platform", ([], []))
    return graph


def edges(graph):
    """Node -> successors. Nodes: "<sub>" (logic) and "<sub>_ui" (windows)."""
    out = {}
    for sub, (deps, ui_deps) in graph.items():
        out[sub] = [d for d in deps] + ([] if sub == "platform" else ["platform"])
        out[sub + "_ui"] = [sub] + [d + "_ui" for d in ui_deps]
    return out


def find_cycle(succ):
    state = {}
    stack = []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in succ.get(n, []):
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                c = visit(m)
                if c:
                    return c
        stack.pop()
        state[n] = 2
        return None

    for n in succ:
        if n not in state:
            c = visit(n)
            if c:
                return c
    return None


def reach(succ, start):
    seen = set()
    todo = [start]
    while todo:
        n = todo.pop()
        if n in seen:
            continue
        seen.add(n)
        todo.extend(succ.get(n, []))
    return seen


def qt_gui_headers(dirs):
    names = set()
    for d in dirs:
        if not d:
            continue
        base = os.path.basename(os.path.normpath(d))
        if base not in ("QtWidgets", "QtGui") or not os.path.isdir(d):
            continue
        for n in os.listdir(d):
            names.add(n)
            names.add(base + "/" + n)
        names.add(base)
    return names


def unused_edges(graph, used):
    """The declared edges no include uses, as problems."""
    problems = []
    for sub, (deps, ui_deps) in graph.items():
        for d in deps:
            if (sub, d, "DEPENDS") not in used:
                problems.append(f"CMakeLists.txt: {sub} DEPENDS {d}: no file of {sub} includes \"{d}/...\"; "
                                f"remove the edge")
        for d in ui_deps:
            if (sub, d, "UI_DEPENDS") not in used:
                problems.append(f"CMakeLists.txt: {sub} UI_DEPENDS {d}: no window file of {sub} needs {d}'s windows; "
                                f"remove the edge")
    return problems


def check(src, graph, qt_headers):
    problems = []
    used = set()  # (subsystem, dependency, "DEPENDS" or "UI_DEPENDS") that an include uses
    succ = edges(graph)
    for sub, (deps, ui_deps) in graph.items():
        for d in deps + ui_deps:
            if d not in graph:
                problems.append(f"{sub}: depends on '{d}', which is no subsystem")
    cycle = find_cycle(succ)
    if cycle:
        problems.append("the subsystem graph has a cycle: " + " -> ".join(cycle))
    entry = dict(ENTRY)
    for name, (deps, ui) in entry.items():
        succ[name + "_ui"] = [name] + [d + "_ui" for d in ui.split()]
        succ[name] = deps.split()

    for root, _, files in os.walk(src):
        for fn in sorted(files):
            if not fn.endswith(SOURCE_EXT):
                continue
            path = os.path.join(root, fn)
            rel = os.path.relpath(path, src)
            folder = rel.split(os.sep)[0]
            if folder not in graph and folder not in entry:
                problems.append(f"{path}:1: folder '{folder}' is not a subsystem declared in CMakeLists.txt")
                continue
            is_ui = bool(UI_RE.search(fn)) or folder in entry
            nodes = reach(succ, folder + "_ui" if is_ui else folder)
            logic_ok = {n for n in nodes if not n.endswith("_ui")} | {folder}
            windows_ok = {n[:-3] for n in nodes if n.endswith("_ui")}
            with open(path, encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    kind, target = m.group(1), m.group(2)
                    if kind == "<":
                        if not is_ui and target in qt_headers:
                            problems.append(f"{path}:{lineno}: logic file includes the widget header <{target}>")
                        continue
                    if "/" not in target:
                        continue
                    tfolder = target.split("/")[0]
                    if tfolder not in graph:
                        continue
                    twindow = bool(UI_RE.search(os.path.basename(target)))
                    if folder in graph and tfolder != folder:
                        deps, ui_deps = graph[folder]
                        if twindow or (is_ui and tfolder not in deps):
                            used.add((folder, tfolder, "UI_DEPENDS"))
                        else:
                            used.add((folder, tfolder, "DEPENDS"))
                    where = "windows" if is_ui else "logic"
                    if twindow and not is_ui:
                        problems.append(f"{path}:{lineno}: logic file includes the window header \"{target}\"")
                    elif tfolder not in logic_ok and tfolder not in windows_ok:
                        problems.append(f"{path}:{lineno}: \"{target}\": {folder} ({where}) does not depend on {tfolder}")
                    elif twindow and tfolder not in windows_ok:
                        problems.append(f"{path}:{lineno}: \"{target}\": {folder}'s windows do not depend on {tfolder}'s windows (UI_DEPENDS)")
    return problems + unused_edges(graph, used)


def self_test(qt_headers):
    """A small tree with one fault of each kind: the check must name every file and line."""
    graph_text = ("platform:|\ncore:|\ngen:core|\nmq:core gen|shell\nshell:core gen mq|\n"
                  "assembly:core gen mq shell|mq shell\nextra:core|\n")
    files = {
        "core/a.h": "#pragma once\n",
        "gen/ok.cpp": '#include "core/a.h"\n#include "platform/log.h"\n',
        "gen/up.cpp": '#include "core/a.h"\n\n#include "mq/b.h"\n',                # line 3: gen -> mq
        "gen/widget.cpp": "#include <QString>\n#include <QWidget>\n",               # line 2: widget in logic
        "mq/b.h": '#pragma once\n#include "core/a.h"\n#include "gen/g.h"\n',
        "mq/logic.cpp": '#include "shell/main_frame.h"\n',                          # line 1: window header
        "mq/mq_window.cpp": '#include "shell/main_frame.h"\n#include "mq/b.h"\n',  # fine
        "shell/main_frame.cpp": '#include "mq/mq_window.h"\n',                       # line 1: window up
        "shell/state.h": '#include "core/a.h"\n#include "gen/g.h"\n#include "mq/b.h"\n',
        "assembly/app_frame.cpp": '#include "core/a.h"\n#include "gen/g.h"\n#include "mq/b.h"\n'
                                  '#include "shell/state.h"\n#include "mq/mq_window.h"\n#include "shell/main_frame.h"\n',
        "extra/e.cpp": '#include "extra/e.h"\n',                                     # extra DEPENDS core: unused
    }
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
            with open(os.path.join(src, rel), "w", encoding="utf-8") as f:
                f.write(text)
        gpath = os.path.join(tmp, "graph.txt")
        with open(gpath, "w") as f:
            f.write(graph_text)
        found = check(src, read_graph(gpath), qt_headers | {"QWidget"})
        expected = [
            ("gen/up.cpp:3:", "does not depend on mq"),
            ("gen/widget.cpp:2:", "widget header <QWidget>"),
            ("mq/logic.cpp:1:", "window header \"shell/main_frame.h\""),
            ("shell/main_frame.cpp:1:", "do not depend on mq's windows"),
            ("CMakeLists.txt: extra DEPENDS core:", "remove the edge"),
        ]
        ok = True
        for where, what in expected:
            if not any(where in p and what in p for p in found):
                print(f"self-test: the check did not report {where} {what}")
                ok = False
        if len(found) != len(expected):
            print("self-test: unexpected reports:\n  " + "\n  ".join(found))
            ok = False
        # a cycle through the window halves
        with open(gpath, "w") as f:
            f.write("platform:|\na:|b\nb:a|a\n")
        os.makedirs(os.path.join(tmp, "empty"), exist_ok=True)
        cyc = check(os.path.join(tmp, "empty"), read_graph(gpath), qt_headers)
        if not any("cycle" in p for p in cyc):
            print("self-test: the cycle a_ui -> b_ui -> a_ui was not reported")
            ok = False
        for p in found + cyc:
            print("caught: " + p.replace(tmp + os.sep, ""))
        return 0 if ok else 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--graph", required=True)
    ap.add_argument("--src")
    ap.add_argument("--qt-include", default="")
    ap.add_argument("--self-test", action="store_true")
    a = ap.parse_args()
    qt = qt_gui_headers(re.split(r"[;,]", a.qt_include))
    if a.self_test:
        return self_test(qt)
    problems = check(a.src, read_graph(a.graph), qt)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) cross the subsystem graph (see docs/architecture.md)")
        return 1
    print("includes follow the subsystem graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
