#!/usr/bin/env python3
"""Checks that every function-local static of a class type under src/ is never destroyed.

exit() destroys every static made after the program's end was armed before the end runs
from its exit handler (docs/architecture.md, "Nothing read destroyed"). So a static inside a
function body whose type has a destructor is spelled in the one way that never destroys it:

    static auto& x = *new T(...);          static const auto& x = *new T(...);

Reported, as "file:line: message": a function-local static (thread_local ones aside) of a
Qt class, a std:: type, any other class or a deduced type made from more than a literal, and
`static auto* x = new T` (the pointer spelling). Not reported: constexpr, scalars, pointers
(a pointer to a function, one made null), std::atomic, std::once_flag, the spelling above,
and a type the file proves to have nothing to destroy:
`static_assert(std::is_trivially_destructible_v<T>);`.

  check_statics.py --src SRC_DIR [--exclude PATH_UNDER_SRC ...]
  check_statics.py --self-test
"""
import argparse
import os
import re
import sys
import tempfile

SOURCE_EXT = (".cpp", ".h", ".hpp", ".cc")

NEVER_DESTROYED_RE = re.compile(r"^static\s+(const\s+)?[\w:<>,\s]*&\s*\w+\s*=\s*\*\s*new\b")
POINTER_TO_NEW_RE = re.compile(r"^static\s+(const\s+)?[\w:<>,\s]*\*\s*(const\s+)?\w+\s*=\s*new\b")
# types with nothing to destroy (after `static`, `const`, `volatile`, `inline`)
SCALAR_RE = re.compile(
    r"^(?:(?:const|volatile|unsigned|signed|short|long)\s+)*"
    r"(?:bool|char|char8_t|char16_t|char32_t|wchar_t|int|short|long|float|double|unsigned|signed|size_t|"
    r"std::size_t|ptrdiff_t|std::ptrdiff_t|u?int(?:8|16|32|64|ptr|max)_t|std::u?int(?:8|16|32|64|ptr|max)_t|"
    r"qint\d+|quint\d+|qsizetype|qreal|uchar|ushort|uint|ulong|qlonglong|qulonglong|"
    r"std::atomic(?:_\w+)?\b.*|std::atomic<.*>|std::once_flag|std::chrono::\w+::time_point|"
    r"std::chrono::\w+)\b")
POINTER_DECL_RE = re.compile(r"\*\s*(const\s+)?\w+\s*(=|\[|;|$)|\(\s*\*\s*\w+\s*\)\s*\(")
# a type kept as it is because the file proves it has nothing to destroy
TRIVIAL_ASSERT_RE = re.compile(r"static_assert\s*\(\s*std::is_trivially_destructible_v\s*<\s*([\w:<>,\s]+?)\s*>\s*\)")
SCALAR_INIT_RE = re.compile(r"^(?:[-+]?[\d.]+[uUlLfF]*|true|false|nullptr|'[^']*'|\"[^\"]*\")$")


def strip_code(text):
    """The text with comments, string and character literals and preprocessor lines blanked
    (newlines kept, so offsets keep their line)."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            # a preprocessor line, with its continuations
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        if c == "\n":
            out.append(c)
            at_line_start = True
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 40])
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + m.group(1) + '"'
            end = text.find(close, i + m.end())
            end = n if end < 0 else end + len(close)
            out.append('"' + "".join(ch if ch == "\n" else " " for ch in text[i + 1:end - 1]) + '"')
            i = end
            continue
        if c in "\"'":
            word = re.search(r"[\w.]*$", text[max(0, i - 40):i]).group(0)
            if c == "'" and word[:1].isdigit():  # a digit separator: 1'000
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            closed = j < n and text[j] == c
            out.append(c + " " * (min(j, n) - i - 1) + (c if closed else ""))
            i = j + 1 if closed else j
            continue
        out.append(c)
        i += 1
    return "".join(out)


def brace_kind(segment, in_function):
    """What a `{` opens, from the text before it since the statement's start."""
    if in_function:
        return "block"
    s = " ".join(segment.split())
    if re.search(r"\bnamespace\b[\w:\s]*$", s) or re.search(r'\bextern\s*"\s*"\s*$', s):
        return "namespace"
    if re.search(r"\b(class|struct|union|enum)\b[^(=]*$", s):
        return "class"
    # a function's body: after its parameters and qualifiers, or after a constructor's
    # initialisers; a lambda's too
    if re.search(r"\)\s*(const|noexcept(\s*\([^)]*\))?|override|final|mutable|volatile|&|&&|"
                 r"->\s*[\w:<>,\s*&]+|\s)*$", s):
        return "function"
    if s.endswith("}") and re.search(r"\)\s*:(?!:)", s):
        return "function"
    if re.search(r"\[[^\]]*\]\s*$", s) and "=" not in s[-3:]:  # a lambda without parameters: [&] {
        return "function"
    return "init"


def statics_in(text):
    """(line, declaration) of every function-local static in the stripped text."""
    found = []
    stack = []  # brace kinds
    segment_start = 0
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "{":
            in_function = any(k in ("function", "block") for k in stack)
            kind = brace_kind(text[segment_start:i], in_function)
            stack.append(kind)
            if kind != "init":
                segment_start = i + 1
            i += 1
            continue
        if c == "}":
            kind = stack.pop() if stack else "namespace"
            if kind != "init":
                segment_start = i + 1
            i += 1
            continue
        if c == ";":
            segment_start = i + 1
            i += 1
            continue
        if (c == "s" and text.startswith("static", i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_"))
                and not (text[i + 6:i + 7].isalnum() or text[i + 6:i + 7] == "_")
                and any(k in ("function", "block") for k in stack)
                and text[segment_start:i].strip() in ("", "thread_local")
                and not text.startswith("static_", i)):
            # the declaration, to its `;` outside brackets
            depth = 0
            j = i
            while j < n:
                ch = text[j]
                if ch in "([{":
                    depth += 1
                elif ch in ")]}":
                    depth -= 1
                elif ch == ";" and depth <= 0:
                    break
                j += 1
            decl = text[segment_start:j]
            found.append((text.count("\n", 0, i) + 1, " ".join(decl.split())))
            # inner braces (a lambda's body) are walked as usual
        i += 1
    return found


def problem_of(decl, trivial=frozenset()):
    """Why a function-local static declaration breaks the rule, or None. `trivial`: the types
    the file asserts trivially destructible."""
    if re.search(r"\b(constexpr|thread_local)\b", decl):
        return None
    if NEVER_DESTROYED_RE.match(decl):
        return None
    if POINTER_TO_NEW_RE.match(decl):
        return "a static pointer to new: spell it `static auto& x = *new T(...)`"
    body = re.sub(r"^static\s+", "", decl)
    body = re.sub(r"^(inline|const|volatile)\s+", "", body)
    head, eq, init = body.partition("=")
    head = re.split(r"[({]", head, 1)[0].strip()
    if POINTER_DECL_RE.search(head + (";" if not eq else "=")):
        return None
    if head.endswith("&") or re.search(r"&\s*\w+$", head):
        return None  # a reference (to something that lives elsewhere)
    if SCALAR_RE.match(head):
        return None
    if re.match(r"^(const\s+)?auto\s+\w+$", head) and SCALAR_INIT_RE.match(init.strip()):
        return None
    if init.strip() == "nullptr":
        return None  # a pointer under another name (a pointer to a function)
    if re.sub(r"\s*\w+$", "", head) in trivial:
        return None
    return "a function-local static destroyed at exit(): spell it `static auto& x = *new T(...)`"


def check(src, excluded=()):
    problems = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for fn in sorted(files):
            if not fn.endswith(SOURCE_EXT):
                continue
            path = os.path.join(root, fn)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            if any(rel.startswith(e) for e in excluded):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = strip_code(f.read())
            trivial = frozenset(" ".join(t.split()) for t in TRIVIAL_ASSERT_RE.findall(text))
            for line, decl in statics_in(text):
                why = problem_of(decl, trivial)
                if why:
                    problems.append(f"{path}:{line}: {why}: {decl[:100]}")
    return problems


def self_test():
    """A small file with each kind of static: the check must name exactly the wrong ones."""
    code = r'''#include <QString>
namespace {
const QString kAtNamespace = QStringLiteral("fine");   // made before main
struct Holder { static QString name; int f() { static int calls = 0; return ++calls; } };
struct Api { int (*open)(int) = nullptr; };
static_assert(std::is_trivially_destructible_v<Api>);
}
const QRegularExpression& pattern() {
    static const QRegularExpression re(QStringLiteral("a{2}"));  // line 9
    return re;
}
QStringList& names() {
    static auto& names = *new QStringList{QStringLiteral("x")};
    static const auto& more = *new QStringList;
    static constexpr int kMax = 3;
    static std::atomic<bool> busy{false};
    static const char* const kName = "name";
    static int (*hook)(int) = nullptr;
    static thread_local std::string scratch;
    static auto* old = new std::mutex;   // line 20
    static Api api;
    static const auto kText = "text";
    return names;
}
Foo::Foo(int a) : a_(a), b_{a} {
    auto f = [] {
        static std::map<int, QString> table;   // line 27
    };
    static const auto kLimit = 10;
    static const auto joined = kAtNamespace + kAtNamespace;   // line 30
}
void g() { static QHash<QString, int> h; if (h.isEmpty()) { static std::mutex m; } }   // line 32 twice
const QString& two() { static const QString a = QStringLiteral("a"), b = QStringLiteral("b"); return a; }  // 33
'''
    expected = [(9, "destroyed at exit"), (20, "pointer to new"), (27, "destroyed at exit"),
                (30, "destroyed at exit"), (32, "QHash"), (32, "std::mutex"), (33, "QString")]
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "src", "core"))
        path = os.path.join(tmp, "src", "core", "statics.cpp")
        with open(path, "w", encoding="utf-8") as f:
            f.write(code)
        os.makedirs(os.path.join(tmp, "src", "skipped"))
        with open(os.path.join(tmp, "src", "skipped", "s.cpp"), "w", encoding="utf-8") as f:
            f.write("void f() { static QString s; }\n")
        found = check(os.path.join(tmp, "src"), excluded=("skipped/",))
        ok = True
        for line, what in expected:
            if not any(f"statics.cpp:{line}:" in p and what in p for p in found):
                print(f"self-test: the check did not report line {line} ({what})")
                ok = False
        if len(found) != len(expected):
            print("self-test: unexpected reports:\n  " + "\n  ".join(found))
            ok = False
        for p in found:
            print("caught: " + p.replace(tmp + os.sep, ""))
        return 0 if ok else 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src")
    ap.add_argument("--exclude", action="append", default=[],
                    help="a path under SRC_DIR (a file or a folder/ prefix) not checked")
    ap.add_argument("--self-test", action="store_true")
    a = ap.parse_args()
    if a.self_test:
        return self_test()
    problems = check(a.src, tuple(a.exclude))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} function-local static(s) destroyed at exit (see docs/architecture.md)")
        return 1
    print("every function-local static of a class type is never destroyed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
