# Makes the seed corpora from the tests' own fixtures (tests/fixtures/xlsx_make_fixture.py
# and the parser tests' reply texts). Run by hand after a fixture changes:
#   /usr/bin/python3 tests/fuzz/make_corpus.py
# Inputs that once made a target fail are kept beside the seeds (named crash-* or
# regress-*) and are never regenerated.
import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
FIXTURE = ROOT / "tests" / "fixtures" / "xlsx_make_fixture.py"
XML_PARTS = ["xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml", "xl/styles.xml",
             "xl/_rels/workbook.xml.rels", "[Content_Types].xml", "xl/worksheets/sheet2.xml"]


def put(target, data):
    d = HERE / "corpus" / target
    d.mkdir(parents=True, exist_ok=True)
    (d / ("seed-" + hashlib.sha1(data).hexdigest()[:16])).write_bytes(data)


def fixture(*args):
    subprocess.run([sys.executable, str(FIXTURE), *args], check=True, stdout=subprocess.DEVNULL)


def main():
    for target in ["fuzz_xlsx_bytes", "fuzz_xlsx_xml", "fuzz_result_parsers", "fuzz_json_store"]:
        d = HERE / "corpus" / target
        if d.exists():
            for f in d.glob("seed-*"):
                f.unlink()
    (HERE / "corpus").mkdir(exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        t = pathlib.Path(tmp)
        fixture("make", str(t / "make.xlsx"))
        fixture("queue", str(t / "queue.xlsx"), "4", "대기열", "빈칸추론_Normal")
        fixture("broken_sheet", str(t / "broken.xlsx"))
        fixture("not_workbook", str(t / "other.zip"))
        shutil.copy(t / "make.xlsx", HERE / "corpus" / "template.xlsx")
        for name in ["make.xlsx", "queue.xlsx", "broken.xlsx", "other.zip"]:
            put("fuzz_xlsx_bytes", (t / name).read_bytes())
        for name in ["make.xlsx", "queue.xlsx", "broken.xlsx"]:
            with zipfile.ZipFile(t / name) as z:
                names = z.namelist()
                for i, part in enumerate(XML_PARTS):
                    if part in names:
                        put("fuzz_xlsx_xml", bytes([i]) + z.read(part))

    # reply texts of the parser tests: every string literal of them that looks like a reply
    sources = (ROOT / "tests" / "generation" / "parsers_result_test.cpp").read_text(encoding="utf-8")
    sources += (ROOT / "tests" / "generation" / "parsers_writing_test.cpp").read_text(encoding="utf-8")
    replies = set()
    for m in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', sources):
        text = m.group(1)
        if "\\n" in text and len(text) > 20:
            replies.add(text.replace("\\n", "\n").replace('\\"', '"').replace("\\\\", "\\"))
    for i, text in enumerate(sorted(replies)):
        for selector in (i % 256, (i * 7 + 3) % 256):
            put("fuzz_result_parsers", bytes([selector]) + text.encode("utf-8") + b"\0The passage text.")

    for text in ['{}', '{"a": 1, "b": [true, null, 1.5e3], "가": "나"}', '[1, 2, 3]', '{ broken',
                 '{"make_questions_options": {"빈칸추론": {"blank": 2}}}', '"text"', '1e999', '']:
        put("fuzz_json_store", text.encode("utf-8"))
    # state files nested past the cap: refused as unreadable, never walked level by level
    # (100,000 levels once ended the program); brackets inside strings do not count
    for text in ['[' * 65 + ']' * 65, '{"a": ' + '[' * 64 + ']' * 64 + '}',
                 '{"a":' * 20000 + '1' + '}' * 20000, '[' * 100000 + ']' * 100000,
                 '{"a": "' + '[' * 200 + '", "b": ["\\\\", "\\"[[["]}']:
        put("fuzz_json_store", text.encode("utf-8"))


if __name__ == "__main__":
    main()
