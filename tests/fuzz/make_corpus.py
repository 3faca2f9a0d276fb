# Makes the seed corpora from the tests' own fixtures (tests/fixtures/xlsx_make_fixture.py
# and the parser tests' reply texts). Run by hand after a fixture changes:
#   /usr/bin/python3 tests/fuzz/make_corpus.py
# Inputs that once made a target fail are kept beside the seeds (named crash-* or
# regress-*) and are never regenerated.
import hashlib
import json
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


TARGETS = ["fuzz_xlsx_bytes", "fuzz_xlsx_xml", "fuzz_xlsx_rewrite", "fuzz_result_parsers", "fuzz_json_store", "fuzz_docx_cover",
           "fuzz_preset_library", "fuzz_options_file", "fuzz_hwpx_export"]


def put(target, data):
    d = HERE / "corpus" / target
    d.mkdir(parents=True, exist_ok=True)
    (d / ("seed-" + hashlib.sha1(data).hexdigest()[:16])).write_bytes(data)


def fixture(*args):
    subprocess.run([sys.executable, str(FIXTURE), *args], check=True, stdout=subprocess.DEVNULL)


def main():
    for target in TARGETS:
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

    rewrite_seeds()
    docx_seeds()
    preset_seeds()
    options_seeds()
    hwpx_seeds(replies)


def rewrite_seeds():
    """The unusual workbooks of the tests whole, and their sheet and shared-strings parts
    with the byte that picks the part of the template they replace."""
    parts = ["xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet2.xml"]
    for f in sorted((ROOT / "tests" / "fixtures" / "unusual_xlsx").glob("*.xlsx")):
        put("fuzz_xlsx_rewrite", f.read_bytes())
        with zipfile.ZipFile(f) as z:
            for i, part in enumerate(parts):
                if part in z.namelist():
                    put("fuzz_xlsx_rewrite", bytes([i]) + z.read(part))


def docx_seeds():
    """The program's book covers and a document with what a teacher's cover may hold."""
    for folder in ["bookcovers", "bookcovers_default"]:
        for f in sorted((ROOT / "assets" / folder).glob("*.docx")):
            put("fuzz_docx_cover", f.read_bytes())
    import docx
    from docx.enum.section import WD_SECTION
    from docx.shared import Pt
    d = docx.Document()
    d.add_heading("2025 학교이름 ㅇ학년 ㅇ학기", 1)
    p = d.add_paragraph("ㅇㅇ고사 내신대비 ")
    p.add_run("굵게").bold = True
    p.add_run(" 12pt").font.size = Pt(12)
    t = d.add_table(rows=2, cols=3)
    t.cell(0, 0).text = "표 안"
    t.cell(1, 2).add_table(rows=1, cols=1).cell(0, 0).text = "표 안의 표"
    d.add_page_break()
    d.add_section(WD_SECTION.NEW_PAGE)
    d.sections[-1].footer.paragraphs[0].text = "쪽"
    d.add_paragraph("")
    with tempfile.TemporaryDirectory() as tmp:
        path = pathlib.Path(tmp) / "cover.docx"
        d.save(path)
        put("fuzz_docx_cover", path.read_bytes())


def preset_seeds():
    """copyquestion_presets.json as the program writes it, a flat one, and broken ones."""
    preset = {"지문": "The passage.", "문제": "다음 글의 주제로 가장 적절한 것은?\n① a\n② b",
              "정답": "②", "해설": "해설입니다.", "transform_enabled": True, "difficulty_level": 3, "length_level": 1}
    lib = {"categories": {"미분류": {"첫 샘플": preset, "_order": ["첫 샘플"]},
                          "고1": {"둘": preset, "셋": dict(preset, transform_enabled=False), "_order": ["셋", "둘", "없는 이름"]}},
           "_category_order": ["미분류", "고1", "없는 분류"], "last_selected_category": "고1"}
    for value in [lib, {"categories": {}}, {"flat": preset, "두번째": preset},
                  {"categories": {"미분류": [], "고1": {"_order": "not a list", "x": 3}}, "_category_order": [1, None]},
                  {"categories": []}, [preset], "text"]:
        put("fuzz_preset_library", json.dumps(value, ensure_ascii=False, indent=4).encode("utf-8"))
    put("fuzz_preset_library", b'{"categories": {"\xed\xa0\x80": {}}}')
    put("fuzz_preset_library", b'{ broken')


def options_seeds():
    """make_questions_options.json: defaults, a teacher's changes, odd values, broken."""
    defaults = {}
    for k, (a, b, c, e, mode) in {"빈칸추론": ("1", "4", "5", "10", 1), "추론": ("10", "15", "17", "22", 1),
                                  "내용일치": ("10", "20", "15", "25", 0), "내용일치한": ("10", "20", "15", "25", 0)}.items():
        defaults.update({k + "normal_min_val": a, k + "normal_max_val": b, k + "hard_min_val": c,
                         k + "hard_max_val": e, k + "mode": mode})
    defaults.update({"요지mode": 1, "주제영작mode": 1, "주제영작number_of_words": "10", "영작1_blank_mode": 0,
                     "영작1_questions_per_passage": 1, "단어정리vocab_level": 1, "어법2단계mode": 1,
                     "_migration_naeyongilchi_mode_v244_done": False})
    changed = dict(defaults, **{"빈칸추론paraphrase_enabled": True, "빈칸추론difficulty_level": 3,
                                "빈칸추론length_level": "1", "빈칸추론content_change_mode": None,
                                "내용일치mode": 1, "내용일치(한)mode": 1, "순서paraphrase_enabled": 1,
                                "normal_min_val": "7", "_extra": {"kept": [1, 2]}})
    odd = {"빈칸추론normal_min_val": " 12 ", "빈칸추론mode": 1.9, "추론mode": True, "요지mode": "x",
           "영작1_blank_mode": -1, "단어정리vocab_level": 1e300, "주제영작number_of_words": 12,
           "빈칸추론difficulty_level": 99, "동형문제paraphrase_enabled": "yes"}
    for value in [{}, defaults, changed, odd, [], "text"]:
        put("fuzz_options_file", json.dumps(value, ensure_ascii=False, indent=4).encode("utf-8"))
    put("fuzz_options_file", b'{ broken')


def hwpx_seeds(replies):
    """A selector byte, then passage id, passage, question, answer and explanation at NULs."""
    rows = [["P1", "The passage.\n\nIts second paragraph.", "다음 빈칸에 들어갈 말로 가장 적절한 것은?\n① one\n② two",
             "②", "해설: <밑줄> [[굵게]] {기울임} ❮맞는|틀린❯"],
            ["24-03-고1-18", "A & B < C > D \"quoted\"", "", "", ""],
            ["", "", "\n\n\n", "①②③", "\t탭\t"]]
    for i, row in enumerate(rows):
        for selector in (i, 40 + i, 70 + i, 255 - i):
            put("fuzz_hwpx_export", bytes([selector]) + "\0".join(row).encode("utf-8"))
    for i, text in enumerate(sorted(replies)[:12]):
        put("fuzz_hwpx_export", bytes([i * 5 % 256]) + "\0".join(["P9", "passage", text, "③", text]).encode("utf-8"))


if __name__ == "__main__":
    main()
