// The HWPX export read back by independent readers: Python's zipfile and ElementTree, and
// the npm package hwpxjs installed by the setup script.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>


#include "export_window/hwpx_export_action.h"
#include "export_window/hwpx_exporter.h"
#include "platform/log.h"
#include "platform/hwpx/package.h"
#include "support/test_support.h"

using export_window::ExcelToHwpxExporter;
using export_window::HwpxExportError;
using testing_support::run_python;

namespace {

// The template is read from the build tree's generated_assets folder, so every exporter built in
// these tests needs that generated file next to the test binary.
QString template_path() { return testing_support::binary_dir() + QStringLiteral("/generated_assets/hwp/questions.hwpx"); }

// Reads a package: entries with their compression, each XML part parsed, the container's
// and content.hpf's parts, the section's texts, headings, tables and the shape ids it uses
// that header.xml does not define.
const char* kOracle = R"PY(
import json, sys, zipfile, xml.etree.ElementTree as ET
HP = '{http://www.hancom.co.kr/hwpml/2011/paragraph}'
HH = '{http://www.hancom.co.kr/hwpml/2011/head}'
z = zipfile.ZipFile(sys.argv[1])
out = {'entries': [[i.filename, i.compress_type] for i in z.infolist()], 'mimetype': z.read('mimetype').decode()}
bad = []
for n in z.namelist():
    if n.endswith('.xml') or n.endswith('.hpf'):
        try: ET.fromstring(z.read(n))
        except Exception as e: bad.append(n)
out['bad_xml'] = bad
c = ET.fromstring(z.read('META-INF/container.xml'))
named = [r.get('full-path') for r in c.iter() if r.tag.endswith('rootfile')]
hpf = ET.fromstring(z.read('Contents/content.hpf'))
named += [i.get('href') for i in hpf.iter() if i.tag.endswith('}item')]
out['missing_parts'] = [n for n in named if n not in z.namelist()]
head = ET.fromstring(z.read('Contents/header.xml'))
defined = {}
for tag, attr in [('charPr', 'charPrIDRef'), ('paraPr', 'paraPrIDRef'), ('style', 'styleIDRef'), ('borderFill', 'borderFillIDRef')]:
    defined[attr] = {e.get('id') for e in head.iter(HH + tag)}
sec = ET.fromstring(z.read('Contents/section0.xml'))
undefined = []
for e in sec.iter():
    for attr, ids in defined.items():
        v = e.get(attr)
        if v is not None and v not in ids: undefined.append(attr + '=' + v)
out['undefined_ids'] = sorted(set(undefined))
out['texts'] = [t.text or '' for t in sec.iter(HP + 't')]
out['page_breaks'] = [''.join(t.text or '' for t in p.iter(HP + 't')) for p in sec.findall(HP + 'p') if p.get('pageBreak') == '1']
out['tables'] = [[t.get('id'), t.get('rowCnt'), t.get('colCnt')] for t in sec.iter(HP + 'tbl')]
out['top_level'] = len(sec.findall(HP + 'p'))
tbls = list(sec.iter(HP + 'tbl'))
out['grid'] = [[''.join(t.text or '' for t in tc.iter(HP + 't')) for tc in tr.findall(HP + 'tc')] for tr in tbls[-1].findall(HP + 'tr')] if tbls else []
print(json.dumps(out, ensure_ascii=False))
)PY";

// Runs the oracle script with the package path as its argument and parses its stdout. A non-zero
// exit is reported without stopping the test, and output that does not parse yields an empty
// object, so the later checks fail one by one.
QJsonObject read_back(const QString& path) {
    auto r = run_python(QString::fromUtf8(kOracle), {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// Turns a JSON array into strings; an element that is not a string becomes an empty string.
QStringList strings(const QJsonValue& v) {
    QStringList out;
    for (const auto& x : v.toArray()) out << x.toString();
    return out;
}

// Writes a workbook with openpyxl: {sheet: [[A, B, C, D, E], ...]}; numbers stay numbers.
void make_workbook(const QString& path, const QJsonObject& sheets) {
    // The sheet map reaches the script on stdin as JSON. The default sheet is renamed 대기열, so each
    // workbook also holds that sheet besides the given ones. Numeric JSON values are appended as
    // numeric cells.
    auto r = run_python(QStringLiteral(R"PY(
import json, sys, openpyxl
wb = openpyxl.Workbook(); wb.active.title = '대기열'
for name, rows in json.loads(sys.stdin.read()).items():
    ws = wb.create_sheet(name)
    for row in rows: ws.append(row)
wb.save(sys.argv[1])
)PY"),
                        {path}, QJsonDocument(sheets).toJson());
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

// A sheet of one row is QJsonArray{QJsonValue(row(...))}: clang reads QJsonArray{row(...)} as a
// copy of the row itself, gcc as a list holding it.
QJsonArray row(const QString& a, const QString& b, const QString& c, const QString& d, const QString& e) {
    // The tests fill the five columns as passage id, passage, question, answer and explanation.
    return QJsonArray{a, b, c, d, e};
}

// hwpxjs is expected under the source tree's test-tools cache; the selection test checks that it
// exists before running it.
QString hwpxjs() { return testing_support::source_dir() + QStringLiteral("/.cache/test-tools/node_modules/.bin/hwpxjs"); }

}  // namespace

// _determine_function_name drops the level suffix, strips parentheses and spaces, and appends _편집,
// so 내용일치(한)_Hard becomes 내용일치한_편집. 실전모의고사 1회 keeps its space, 동형문제 without a level just gains
// _편집, and a name already ending in _편집 comes back as is.
TEST(HwpxExporter, FunctionNamesAndLines) {
    const std::vector<std::pair<QString, QString>> keys = {
        {"어휘1단계_Normal", "어휘1단계_편집"},     {"동형문제", "동형문제_편집"},
        {"내용일치(한)_Hard", "내용일치한_편집"},   {"무관한 문장_Normal", "무관한문장_편집"},
        {"실전모의고사 1회", "실전모의고사 1회_편집"}, {"빈칸암기_편집", "빈칸암기_편집"},
    };
    for (const auto& [sheet, key] : keys) EXPECT_EQ(ExcelToHwpxExporter::_determine_function_name(sheet), key) << sheet.toStdString();
    // _split_keep_blanks treats \r\n as a line break, trims trailing spaces and tabs on each line
    // and keeps empty lines. A final newline therefore yields a trailing empty string, while an
    // empty text yields no lines at all.
    const std::vector<std::pair<QString, QStringList>> splits = {
        {"", {}},
        {"a", {"a"}},
        {"a  \r\n\r\nb\t", {"a", "", "b"}},
        {"x\n", {"x", ""}},
    };
    for (const auto& [text, lines] : splits) EXPECT_EQ(ExcelToHwpxExporter::_split_keep_blanks(text), lines);
}

// The constructor checks that the template file exists and throws at once, naming the path.
TEST(HwpxExporter, MissingTemplateIsNamed) {
    try {
        ExcelToHwpxExporter e(QStringLiteral("/nonexistent/q.hwpx"));
        FAIL();
    } catch (const HwpxExportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("HWPX template not found at /nonexistent/q.hwpx. Place questions.hwpx at "
                                              "assets/hwp/ or pass template_path."));
    }
}

TEST(HwpxExporter, SelectionSectionsAnswersAndGrid) {
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("w.xlsx");
    QJsonArray many;
    // Eighteen mock rows plus the five other entries make 23, enough to push the quick-answer grid
    // into a third pair of rows.
    for (int i = 1; i <= 18; ++i) {  // the answer a number cell: it reads as "1", "2", ...
        many.append(QJsonArray{QStringLiteral("M%1").arg(i), "p", "q", i, ""});
    }
    // In 빈칸추론_Normal, P1 appears twice and the later row is the one exported; P9 is not in the
    // passage list and is left out. 주제_Normal is checked but has no sheet.
    make_workbook(xlsx, QJsonObject{
        {"빈칸추론_Normal", QJsonArray{row("P1", "old", "old q", "1", ""), row("P2", "two", "q2", "2", ""),
                                       row("P9", "nine", "q9", "9", ""), row("P1", "first\nsecond", "new q", "3", "e1\n\ne3")}},
        {"빈칸추론_Hard", QJsonArray{QJsonValue(row("P2", "", "hard q", "4", ""))}},
        {"연결어_Normal", QJsonArray{QJsonValue(row("P1", "ignored", "intro text (1) first\n(2) second", "①", ""))}},
        {"빈칸암기_Normal", QJsonArray{QJsonValue(row("P2", "passage", "blank words", "", ""))}},
        {"실전모의고사 1회", many},
    });
    ExcelToHwpxExporter exporter(template_path());
    const QString out = dir.filePath("sub/out.hwpx");
    export_window::ExportCheckboxState state{{"주제_Normal", true}, {"빈칸추론_Normal", true}, {"빈칸추론_Hard", true},
                                             {"연결어_Normal", true}, {"빈칸암기_Normal", true}, {"실전모의고사 1회", true}};
    // The passage list is trimmed and its blank entries skipped, and P5 has no rows anywhere. The
    // output goes into a sub directory that does not exist yet, and export_to returns the output
    // path on success.
    EXPECT_EQ(exporter.export_to(xlsx, out, {" P2 ", "", "P1", "P5"}, {"주제", "빈칸추론", "연결어", "빈칸암기", "실전모의고사 1회"},
                                 state, {.copyquestion_rows = {}, .mock_test_rows = {"실전모의고사 1회"}, .past_test_rows = {}}),
              out);
    const QJsonObject o = read_back(out);
    EXPECT_EQ(o["mimetype"].toString(), "application/hwp+zip");
    const QJsonArray entries = o["entries"].toArray();
    ASSERT_FALSE(entries.isEmpty());
    // The mimetype entry must come first in the archive.
    EXPECT_EQ(entries[0].toArray()[0].toString(), "mimetype");
    EXPECT_EQ(entries[0].toArray()[1].toInt(), 0);  // stored
    QStringList names;
    for (const auto& e : entries) names << e.toArray()[0].toString();
    EXPECT_EQ(names, (QStringList{"mimetype", "version.xml", "Contents/header.xml", "Contents/section0.xml",
                                  "settings.xml", "META-INF/container.xml", "META-INF/manifest.xml", "Contents/content.hpf"}));
    // Every entry after mimetype is deflate-compressed (zip method 8).
    for (int i = 1; i < entries.size(); ++i) EXPECT_EQ(entries[i].toArray()[1].toInt(), 8) << names[i].toStdString();
    // Every .xml and .hpf part parses, and every part named by container.xml or content.hpf
    // exists. Every style, paragraph, character or border-fill id used in section0.xml is defined
    // in header.xml.
    EXPECT_TRUE(o["bad_xml"].toArray().isEmpty());
    EXPECT_TRUE(o["missing_parts"].toArray().isEmpty());
    EXPECT_TRUE(o["undefined_ids"].toArray().isEmpty()) << QJsonDocument(o["undefined_ids"].toArray()).toJson().toStdString();

    const QStringList texts = strings(o["texts"]);
    // pos searches the text nodes from a start index, so chained calls check relative order within
    // one section.
    auto pos = [&](const QString& t, int from = 0) { return texts.indexOf(t, from); };
    // sections numbered in order; the checked level without a sheet takes no number
    const int s1 = pos("1. 빈칸추론_Normal"), s2 = pos("2. 빈칸추론_Hard"), s3 = pos("3. 연결어_Normal"),
              s4 = pos("4. 빈칸암기_Normal"), s5 = pos("5. 실전모의고사 1회");
    ASSERT_TRUE(s1 >= 0 && s1 < s2 && s2 < s3 && s3 < s4 && s4 < s5) << texts.join("|").toStdString();
    // passage-list order, the later duplicate row, the skipped id
    EXPECT_LT(pos("P2", s1), pos("P1", s1));
    EXPECT_GT(pos("first", s1), pos("P1", s1));
    // The two-line passage becomes two consecutive text nodes.
    EXPECT_EQ(pos("second"), pos("first") + 1);
    EXPECT_EQ(pos("old"), -1);
    EXPECT_EQ(pos("P9"), -1);
    // 연결어: the text before "(1) " is the passage, the numbered lines the questions
    const int intro = pos("intro text", s3);
    EXPECT_EQ(texts.mid(intro, 4), (QStringList{"intro text", "(1) first", "(2) second", ""}));
    EXPECT_EQ(pos("ignored"), -1);
    // 빈칸암기: the question repeated as the answer
    EXPECT_EQ(pos("blank words", s4 + 1) >= 0, true);
    // the mock sheet headed "k. " with its own question text (no editing applies to it)
    EXPECT_EQ(texts.mid(pos("1. M1", s5), 3), (QStringList{"1. M1", "p", "q"}));
    EXPECT_GE(pos("18. M18", s5), 0);
    // the empty passage box of 빈칸추론_Hard: an empty paragraph right after its id
    EXPECT_EQ(texts.mid(pos("P2", s2), 3), (QStringList{"P2", "", "hard q"}));
    // answers: an explanation's empty lines dropped; 빈칸암기's blank explanation empty
    const int answers = pos("정답 및 해설");
    ASSERT_GT(answers, s5);
    // Blank lines in an explanation are dropped, but the remaining lines stay in one text node
    // joined by a newline: e1\n\ne3 becomes e1\ne3.
    EXPECT_GE(pos("e1\ne3", answers), 0);
    // An answer row reads id, answer, explanation; for 빈칸암기 the answer slot holds the question
    // text.
    EXPECT_EQ(texts.mid(pos("P2", pos("4. 빈칸암기_Normal", answers)), 3), (QStringList{"P2", "blank words", ""}));
    // page breaks: the later headings only
    EXPECT_EQ(strings(o["page_breaks"]), (QStringList{"2. 빈칸추론_Hard", "3. 연결어_Normal", "4. 빈칸암기_Normal",
                                                      "5. 실전모의고사 1회", "정답 및 해설", "빠른 정답 찾기"}));
    // tables: 2 + 1 + 1 + 1 + 18 passage boxes, 5 answer tables, then the grid of 23 entries
    const QJsonArray tables = o["tables"].toArray();
    ASSERT_EQ(tables.size(), 23 + 5 + 1);
    // Table ids run tbl1, tbl2 and onward in document order across all tables.
    for (int i = 0; i < tables.size(); ++i) EXPECT_EQ(tables[i].toArray()[0].toString(), QStringLiteral("tbl%1").arg(i + 1));
    // tables[23] is the first answer table, for 빈칸추론_Normal: a header row plus one row each for P2
    // and P1, in three columns.
    EXPECT_EQ(tables[23].toArray()[1].toString(), "3");  // header + 2 rows
    EXPECT_EQ(tables[23].toArray()[2].toString(), "3");
    // The grid holds ten entries per pair of rows, a label row above an answer row. 23 entries
    // need three pairs, so the grid has six rows of ten columns.
    EXPECT_EQ(tables[28].toArray()[1].toString(), "6");  // 23 entries: three pairs of rows
    EXPECT_EQ(tables[28].toArray()[2].toString(), "10");
    const QJsonArray grid = o["grid"].toArray();
    ASSERT_EQ(grid.size(), 6);
    // Label row 0 lists entries 1 to 10. These are P2 and P1 of 빈칸추론_Normal, P2 of Hard, P1 of 연결어
    // and P2 of 빈칸암기, then the mock entries under their headings. Row 1 holds the matching
    // answers.
    EXPECT_EQ(strings(grid[0]).mid(0, 6), (QStringList{"P2", "P1", "P2", "P1", "P2", "1. M1"}));
    EXPECT_EQ(strings(grid[1]).mid(0, 6), (QStringList{"2", "3", "4", "①", "blank words", "1"}));
    // The last pair holds entries 21 to 23 (mock 16 to 18) and leaves the other seven cells empty.
    EXPECT_EQ(strings(grid[4]), (QStringList{"16. M16", "17. M17", "18. M18", "", "", "", "", "", "", ""}));
    EXPECT_EQ(strings(grid[5]), (QStringList{"16", "17", "18", "", "", "", "", "", "", ""}));

    // the independent reader
    ASSERT_TRUE(QFile::exists(hwpxjs())) << "hwpxjs missing: run scripts/setup-debian.sh";
    // inspect must accept the package and txt must extract its text; both run the setup script's
    // copy of hwpxjs.
    auto inspect = testing_support::run_process(hwpxjs(), {"inspect", out});
    EXPECT_EQ(inspect.exit_code, 0) << inspect.err.toStdString();
    auto txt = testing_support::run_process(hwpxjs(), {"txt", out});
    ASSERT_EQ(txt.exit_code, 0) << txt.err.toStdString();
    const QString plain = QString::fromUtf8(txt.out);
    // Each expected text is searched from the previous hit, so the loop checks order as well as
    // presence; after a miss the search position stays where it was.
    qsizetype at = 0;
    // it reads the paragraphs of the section, not the table cells
    for (const char* t : {"P2", "P1", "2. 빈칸추론_Hard", "(1) first", "(2) second", "1. M1", "18. M18", "정답 및 해설",
                          "빠른 정답 찾기"}) {
        qsizetype next = plain.indexOf(QString::fromUtf8(t), at);
        EXPECT_GE(next, 0) << t << "\n" << plain.toStdString();
        if (next >= 0) at = next;
    }
}

TEST(HwpxExporter, NoQuestionsAndFailedWritesLeaveFilesAlone) {
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("w.xlsx");
    make_workbook(xlsx, QJsonObject{{"주제_Normal", QJsonArray{QJsonValue(row("P1", "p", "q", "1", ""))}}});
    ExcelToHwpxExporter exporter(template_path());
    const QString none = dir.filePath("none.hwpx");
    try {
        exporter.export_to(xlsx, none, {"P7"}, {"주제"}, {{"주제_Normal", true}});
        FAIL();
    } catch (const HwpxExportError& e) {
        EXPECT_EQ(e.message(), "No questions matched the current selection for HWPX export.");
    }
    // With no matching passage, the export throws without creating the output file.
    EXPECT_FALSE(QFile::exists(none));
    try {
        // A missing workbook is named in the error message.
        exporter.export_to(dir.filePath("missing.xlsx"), none, {"P1"}, {"주제"}, {{"주제_Normal", true}});
        FAIL();
    } catch (const HwpxExportError& e) {
        EXPECT_EQ(e.message(), "Excel file not found: " + dir.filePath("missing.xlsx"));
    }
    // a full disk (no file of ours may grow past a kilobyte): the write fails
    const QString kept = dir.filePath("kept.hwpx");
    {
        // The kept file holds earlier bytes that a failed export must leave as they are.
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old bytes");
    }
    {
        // While disk is in scope, the test's files cannot grow past 1024 bytes, so the export has
        // to throw.
        const testing_support::FullDisk disk(1024);
        EXPECT_ANY_THROW(exporter.export_to(xlsx, kept, {"P1"}, {"주제"}, {{"주제_Normal", true}}));
    }
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old bytes"));
    // Counting hidden files too shows that no temporary file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // the workbook and the kept file
}

// Each case writes a damaged copy of the real template and expects export_to to reject it with a
// named message, leaving no output file.
TEST(HwpxExporter, BrokenTemplatesAreNamed) {
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("w.xlsx");
    make_workbook(xlsx, QJsonObject{{"주제_Normal", QJsonArray{QJsonValue(row("P1", "p", "q", "1", ""))}}});
    const std::vector<hwpx::Entry> good = hwpx::read_entries(template_path());
    std::string section;
    for (const auto& e : good)
        if (e.name == "Contents/section0.xml") section = e.data;
    auto with_section = [&](std::string s) {
        std::vector<hwpx::Entry> v = good;
        for (auto& e : v)
            if (e.name == "Contents/section0.xml") e.data = s;
        return v;
    };
    auto without = [&](const std::string& name) {
        std::vector<hwpx::Entry> v;
        for (const auto& e : good)
            if (e.name != name) v.push_back(e);
        return v;
    };
    // Removes, n times, everything from the last table paragraph with this exact opening up to the
    // section's closing tag, which takes away the quick-answer table. It depends on the template
    // writing its table paragraphs with exactly this prefix.
    auto drop_last_paragraphs = [&](int n) {
        std::string s = section;
        for (int i = 0; i < n; ++i) {
            size_t end = s.rfind("</hs:sec>");
            size_t start = s.rfind("<hp:p id=\"0\" paraPrIDRef=\"0\" styleIDRef=\"0\" pageBreak=\"0\" columnBreak=\"0\" merged=\"0\"><hp:run charPrIDRef=\"0\"><hp:tbl");
            s.erase(start, end - start);
        }
        return s;
    };
    // With keep equal to 1, deletes everything from the second hp:tr of the last table up to that
    // table's end, leaving a single row; any other value returns the section unchanged.
    auto strip_rows_of_last_table = [&](int keep) {
        std::string s = section;
        size_t tbl = s.rfind("<hp:tbl");
        size_t first = s.find("<hp:tr>", tbl);
        size_t second = s.find("<hp:tr>", first + 1);
        size_t end = s.rfind("</hp:tbl>");
        if (keep == 1) s.erase(second, end - second);
        return s;
    };
    // a section of six small prototypes, three of them given
    auto small = [&](const std::string& passage, const std::string& answers, const std::string& quick) {
        // Keeps the template's hs:sec opening tag and builds six prototypes in order: title,
        // passage id, passage table, question text, answer table and quick-answer table. Plain x
        // paragraphs fill the three slots not under test.
        const std::string open = section.substr(0, section.find('>', section.find("<hs:sec")) + 1);
        const std::string p = "<hp:p><hp:run><hp:t>x</hp:t></hp:run></hp:p>";
        return with_section(open + p + p + passage + p + answers + quick + "</hs:sec>");
    };
    // A one-cell row whose cell holds a subList with an empty paragraph; table2 has two such rows
    // and table1 one. no_p has a cell without any hp:p, and no_tbl a run holding a paragraph
    // instead of a table.
    const std::string cell_row = "<hp:tr><hp:tc><hp:subList><hp:p/></hp:subList></hp:tc></hp:tr>";
    const std::string table2 = "<hp:p><hp:run><hp:tbl>" + cell_row + cell_row + "</hp:tbl></hp:run></hp:p>";
    const std::string table1 = "<hp:p><hp:run><hp:tbl>" + cell_row + "</hp:tbl></hp:run></hp:p>";
    const std::string no_p = "<hp:p><hp:run><hp:tbl><hp:tr><hp:tc/></hp:tr></hp:tbl></hp:run></hp:p>";
    const std::string no_tbl = "<hp:p><hp:run><hp:p/></hp:run></hp:p>";
    struct Case {
        std::vector<hwpx::Entry> entries;
        QString message;
    };
    const std::vector<Case> cases = {
        {without("Contents/section0.xml"), "Template missing Contents/section0.xml"},
        {without("mimetype"), "Template missing mimetype entry"},
        {with_section(drop_last_paragraphs(1)),
         "Template must include section title, passage ID, passage table, question text, answer table, and "
         "quick-answer table."},
        {with_section(strip_rows_of_last_table(1)), "Quick answer table prototype must contain two rows."},
        {small(no_p, table2, table2), "Template passage table missing hp:p element."},
        {small(table2, no_p, table2), "Answer table prototype missing hp:p element."},
        {small(table2, table2, no_p), "Quick answer table prototype missing hp:p element."},
        {small(table2, no_tbl, table2), "Answer table prototype missing hp:tbl element."},
        {small(table2, table1, table2), "Answer table prototype must contain a header and data row."},
        {small(table2, table2, no_tbl), "Quick answer table prototype missing hp:tbl element."},
    };
    // The template is removed before each write so no case reads the previous one, and the
    // exporter is rebuilt because each case has its own template.
    for (const Case& c : cases) {
        const QString t = dir.filePath("t.hwpx");
        QFile::remove(t);
        hwpx::write_package(t, c.entries);
        // Construction succeeds for these damaged templates; the damage is found during export_to.
        ExcelToHwpxExporter exporter(t);
        try {
            exporter.export_to(xlsx, dir.filePath("o.hwpx"), {"P1"}, {"주제"}, {{"주제_Normal", true}});
            ADD_FAILURE() << c.message.toStdString();
        } catch (const HwpxExportError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_FALSE(QFile::exists(dir.filePath("o.hwpx")));
    }
}

// export_hwpx_beta works on a host of plain values and callbacks. It refuses a missing workbook, a
// blank passage list, or no checked type, each with an 오류 message. On success it asks for a save
// path, exports, logs the result and stores the selection once.
TEST(HwpxExportAction, RefusalsDialogSuccessAndErrorBox) {
    testing_support::TempHome home;
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("수업.xlsx");
    make_workbook(xlsx, QJsonObject{{"주제_Normal", QJsonArray{QJsonValue(row("P1", "p", "q", "1", ""))}},
                                    {"실전모의고사 1회", QJsonArray{QJsonValue(row("P1 // 주제_Normal", "p", "mq", "2", ""))}}});
    // the program's assets folder: only the template
    QDir(dir.path()).mkpath("base/assets/hwp");
    // The base folder holds only the template under assets/hwp, where the action looks for it.
    ASSERT_TRUE(QFile::copy(template_path(), dir.filePath("base/assets/hwp/questions.hwpx")));

    QStringList messages, app_lines;
    QString proposed;
    int stored = 0;
    // The sink collects app log messages; it captures locals by reference, so it is removed at the
    // end of the test.
    const int sink = logging::get("app").add_sink([&](const logging::Record& r) { app_lines << r.message; });
    export_window::HwpxExportHost host;
    host.workbook_path = xlsx;
    // Surrounding spaces and blank lines in the passage text are ignored.
    host.passage_list_text = " P1 \n\n";
    host.checkbox_state = {{"주제_Normal", true}, {"실전모의고사 1회", true}};
    host.rows_order = {"주제", "실전모의고사 1회"};
    host.recent_file = xlsx;
    host.base_path = dir.filePath("base");
    // Counting calls lets the test see that no refusal stores the selection.
    host.store_selection = [&](const auto&, const QStringList&) { ++stored; };
    // The proposed path is recorded, and the dialog answers with a fixed output path.
    host.ask_save_path = [&](const QString& p) {
        proposed = p;
        return dir.filePath("out.hwpx");
    };
    host.show_message = [&](const QString& title, const QString& text) { messages << title + ":" + text; };

    struct Refusal {
        std::function<void(export_window::HwpxExportHost&)> spoil;
        QString message;
    };
    const std::vector<Refusal> refusals = {
        {[](auto& h) { h.workbook_path.clear(); }, "오류:엑셀 파일이 없습니다."},
        {[](auto& h) { h.passage_list_text = "  \n"; }, "오류:왼쪽 창에서 추출할 지문을 선택하세요."},
        {[](auto& h) { h.checkbox_state = {{"주제_Normal", false}}; }, "오류:추출할 유형을 1개 이상 선택하세요."},
    };
    for (const Refusal& r : refusals) {
        // Each refusal spoils a copy, so the shared host stays intact for the success run.
        export_window::HwpxExportHost h = host;
        r.spoil(h);
        messages.clear();
        EXPECT_FALSE(export_window::export_hwpx_beta(h));
        EXPECT_EQ(messages, QStringList{r.message});
    }
    EXPECT_EQ(stored, 0);

    messages.clear();
    EXPECT_EQ(export_window::export_hwpx_beta(host), dir.filePath("out.hwpx"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // The proposed name is the workbook's base name with .hwpx, in the workbook's folder.
    EXPECT_EQ(proposed, QDir(dir.path()).filePath("수업.hwpx"));
    EXPECT_TRUE(app_lines.contains("HWPX 파일 저장 완료: " + dir.filePath("out.hwpx")));
    EXPECT_EQ(stored, 1);
    EXPECT_GE(strings(read_back(dir.filePath("out.hwpx"))["texts"]).indexOf("mq"), 0);  // the mock sheet, unedited
    // With no recent file, the proposal is exported_questions.hwpx in the home directory.
    EXPECT_EQ(export_window::proposed_hwpx_path({}), QDir::home().filePath("exported_questions.hwpx"));

    // a failure: logged and shown in the box
    export_window::HwpxExportHost broken = host;
    // A base path without the template makes the exporter throw. The action returns false, shows
    // the message in an HWPX 오류 box and logs the same text.
    broken.base_path = dir.filePath("nowhere");
    messages.clear();
    EXPECT_FALSE(export_window::export_hwpx_beta(broken));
    const QString text = "HWPX 추출 중 오류가 발생했습니다: HWPX template not found at " +
                         dir.filePath("nowhere/assets/hwp/questions.hwpx") +
                         ". Place questions.hwpx at assets/hwp/ or pass template_path.";
    EXPECT_EQ(messages, QStringList{"HWPX 오류:" + text});
    EXPECT_TRUE(app_lines.contains(text));
    logging::get("app").remove_sink(sink);
}

// Type rows do not follow sheet order: 지문분석 comes first although its sheet is last. The mock tests
// come out as 1회 then 2회 although their sheets are reversed, and 기출문제세트1 becomes the only
// past-test row.
TEST(HwpxExportSelection, DynamicRowsAndLevels) {
    const auto rows = export_window::get_dynamic_rows_and_levels(
        {"대기열", "빈칸추론_Hard", "어휘1단계_Normal", "빈칸추론_Normal", "동형문제 2회", "동형문제", "실전모의고사 2회",
         "실전모의고사 1회", "기출문제세트1", "지문분석"});
    EXPECT_EQ(rows.type_rows, (QStringList{"지문분석", "어휘1단계", "빈칸추론"}));
    EXPECT_EQ(rows.levels.at("빈칸추론"), (QStringList{"Hard", "Normal"}));  // sheet order
    EXPECT_EQ(rows.copyquestion_rows, (QStringList{"동형문제", "동형문제 2회"}));
    EXPECT_EQ(rows.mock_test_rows, (QStringList{"실전모의고사 1회", "실전모의고사 2회"}));
    EXPECT_EQ(rows.past_test_rows, (QStringList{"기출문제세트1"}));
}
