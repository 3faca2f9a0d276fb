// The workbook I/O path as whole processes, for bench/compare.sh and the kill test:
//
//   xlsx_io_tool make-inline PATH [SHEETS ROWS]   a project workbook written by us (inline strings)
//   xlsx_io_tool make-shared PATH [SHEETS ROWS]   the same texts as Excel writes them (shared strings)
//   xlsx_io_tool read PATH INDEX                  open read-only, read one sheet's rows
//   xlsx_io_tool save-one PATH INDEX              open, change one row, save
//   xlsx_io_tool save-loop PATH INDEX N           keep it open; N times change a row and save, and
//                                                 N in-kernel copies of the file beside it (30 ms
//                                                 apart, as results come in a run): over an
//                                                 existing copy (what a save that replaces the
//                                                 file costs at least) and into a fresh name;
//                                                 prints "save_ms <median> copy_ms <median>
//                                                 fresh_copy_ms <median>"
//   xlsx_io_tool inflate-part PATH PART           open the package, inflate that one part
//   xlsx_io_tool save-forever PATH                change A1 of every sheet to v<k> and save, k = 1, 2 …
//
// Every command prints "peak_kb <n>" (the process's peak resident memory) last.
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"

namespace {

// Builds one cell text of 300 to 1,000 characters from random words, each followed by a space,
// then cuts it to exactly the target length, so it can end mid-word; e.g. target 305 with 309
// characters built keeps 305.
QString make_text(std::mt19937& rng) {
    // Korean and English words, so each text has both multi-byte and single-byte UTF-8 characters.
    static const QStringList words = {QStringLiteral("학생들은"), QStringLiteral("지문을"), QStringLiteral("읽고"),
                                      QStringLiteral("문제를"), QStringLiteral("풉니다"), QStringLiteral("the"),
                                      QStringLiteral("passage"), QStringLiteral("explains"), QStringLiteral("why"),
                                      QStringLiteral("language"), QStringLiteral("learners"), QStringLiteral("remember")};
    // Everything is drawn from the rng passed in, so the same seed and call order give the same
    // texts.
    std::uniform_int_distribution<int> len(300, 1000), pick(0, static_cast<int>(words.size()) - 1);
    const int target = len(rng);
    QString s;
    while (s.size() < target) s += words[pick(rng)] + u' ';
    s.truncate(target);
    return s;
}

// Sheet 0 is the queue sheet; sheet 3 is "유형3_Normal".
QString sheet_name(int s) { return s == 0 ? QStringLiteral("대기열") : QStringLiteral("유형%1_Normal").arg(s); }

// row r of sheet s: the id in A, four texts in B-E
std::vector<QString> row_texts(int s, int r, std::mt19937& rng) {
    // The id is unique per sheet and row; e.g. sheet 2, row 7 gives "23-2-고2-7".
    std::vector<QString> out{QStringLiteral("23-%1-고2-%2").arg(s).arg(r)};
    // Index 0 is column A, indices 1 to 4 columns B to E.
    for (int c = 2; c <= 5; ++c) out.push_back(make_text(rng));
    return out;
}

// Seeded with the sheet count and drawing rows in the same sheet-then-row order as make_shared, so
// both commands with the same SHEETS write the same texts and differ only in how they store them.
void make_inline(const QString& path, int sheets, int rows) {
    std::mt19937 rng(sheets);
    // The workbook starts with the first sheet already made, so the loop fetches it for s 0 and
    // appends the others.
    auto wb = xlsx::Workbook::create(sheet_name(0));
    for (int s = 0; s < sheets; ++s) {
        xlsx::Sheet& sheet = s == 0 ? wb->sheet(sheet_name(0)) : wb->append_sheet(sheet_name(s));
        for (int r = 1; r <= rows; ++r) {
            auto texts = row_texts(s, r, rng);
            for (int c = 1; c <= 5; ++c) sheet.set_text(r, c, texts[static_cast<size_t>(c - 1)]);
        }
    }
    // Writes the workbook once, after every cell is set.
    wb->save_as(path);
}

// Converts to UTF-8 first, then escapes only &, < and >; bytes of multi-byte characters are all
// 0x80 or above and pass unchanged.
std::string xml_escape(const QString& s) {
    std::string out;
    for (char c : s.toStdString()) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The package Excel writes: every text in xl/sharedStrings.xml in the order of first use,
// cells of type "s" pointing into it.
void make_shared(const QString& path, int sheets, int rows) {
    // Same seed as make_inline, so the texts match.
    std::mt19937 rng(sheets);
    auto pkg = ooxml::Package::create();
    // The main namespace is shared by the workbook, worksheets, styles and shared strings.
    const std::string ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    // Fixed overrides come first; one worksheet override is appended per sheet in the loop and the
    // list is closed when the part is stored.
    std::string ct = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)";
    // Opened here; one sheet element per sheet is appended in the loop and the part is closed when
    // stored.
    std::string wb = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook )" + ns + R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView activeTab="0"/></bookViews><sheets>)";
    // The sheets get rId1 to rIdN, then sharedStrings rIdN+1 and styles rIdN+2.
    std::string rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    std::string sst_items;
    // The running index of the next shared string; every cell adds a new entry with no reuse, so
    // 43 sheets of 300 rows end at 64,500.
    int sst_count = 0;
    for (int s = 0; s < sheets; ++s) {
        const std::string n = std::to_string(s + 1);
        // The dimension states the A1:E<rows> range up front.
        std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet )" + ns + R"(><dimension ref="A1:E)" + std::to_string(rows) + R"("/><sheetData>)";
        for (int r = 1; r <= rows; ++r) {
            xml += "<row r=\"" + std::to_string(r) + "\">";
            auto texts = row_texts(s, r, rng);
            for (int c = 1; c <= 5; ++c) {
                sst_items += "<si><t>" + xml_escape(texts[static_cast<size_t>(c - 1)]) + "</t></si>";
                // The cell points at the index it just added and the counter moves on, so the
                // first cell of the first sheet is 0.
                xml += "<c r=\"" + xlsx::column_letter(c).toStdString() + std::to_string(r) + "\" t=\"s\"><v>" +
                       std::to_string(sst_count++) + "</v></c>";
            }
            xml += "</row>";
        }
        xml += "</sheetData></worksheet>";
        // sheet<n>.xml with n = s + 1, matching the relationship target and content-type override
        // added below.
        pkg->set("xl/worksheets/sheet" + n + ".xml", std::move(xml));
        ct += R"(<Override PartName="/xl/worksheets/sheet)" + n +
              R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
        // sheetId and r:id both use n, so sheet n resolves to rId n.
        wb += "<sheet name=\"" + sheet_name(s).toStdString() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += R"(<Relationship Id="rId)" + n +
                R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)" +
                n + R"(.xml"/>)";
    }
    // These follow the last sheet's rId, so ids never collide.
    const std::string k = std::to_string(sheets + 1), k2 = std::to_string(sheets + 2);
    rels += R"(<Relationship Id="rId)" + k +
            R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    rels += R"(<Relationship Id="rId)" + k2 +
            R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
    pkg->set("[Content_Types].xml", ct + "</Types>");
    pkg->set("_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    pkg->set("xl/workbook.xml", wb + "</sheets></workbook>");
    pkg->set("xl/_rels/workbook.xml.rels", rels);
    // The smallest style part: one font, the two standard fills, one border and one cell format.
    pkg->set("xl/styles.xml", R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet )" + ns + R"(><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs></styleSheet>)");
    // count and uniqueCount both equal sst_count, since no string repeats in the table.
    pkg->set("xl/sharedStrings.xml", R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst )" + ns + " count=\"" + std::to_string(sst_count) + "\" uniqueCount=\"" + std::to_string(sst_count) + "\">" +
                                         sst_items + "</sst>");
    pkg->save_as(path);
}

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Taken by value so sorting leaves the caller's vector alone; for an even count it takes the upper
// middle, e.g. 1, 2, 3, 4 gives 3; empty gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The anchor: the whole file copied in the kernel.
void kernel_copy(const QString& from, const QString& to) {
    int in = ::open(QFile::encodeName(from).constData(), O_RDONLY);
    // The target is truncated, so copying over an earlier copy rewrites it from the start.
    int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    struct stat st {};
    // The source size decides how many bytes are copied.
    fstat(in, &st);
    off_t left = st.st_size;
    while (left > 0) {
        // Null offsets use and move the file positions; the loop repeats because one call can copy
        // less than asked, and stops on 0 or an error.
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
        if (n <= 0) break;
        left -= n;
    }
    ::close(in);
    ::close(out);
}

// Rewrites C to E of row 150; n and c in the text make each round's content differ.
void change_row(xlsx::Sheet& sheet, int n) {
    for (int c = 3; c <= 5; ++c) sheet.set_text(150, c, QStringLiteral("바뀐 문제 %1 changed question %2").arg(n).arg(c));
}

// a[1] is the command and a[2] the path; value() gives empty text for a missing argument.
int run(const QStringList& a) {
    const QString cmd = a.value(1), path = a.value(2);
    if (cmd == "make-inline" || cmd == "make-shared") {
        // Defaults are 43 sheets of 300 rows, as in the benchmarks.
        const int sheets = a.size() > 3 ? a[3].toInt() : 43, rows = a.size() > 4 ? a[4].toInt() : 300;
        if (cmd == "make-inline")
            make_inline(path, sheets, rows);
        else
            make_shared(path, sheets, rows);
    } else if (cmd == "read") {
        auto wb = xlsx::Workbook::open(path, {.read_only = true});
        // A missing or non-numeric INDEX becomes 0, the first sheet.
        xlsx::Sheet& sheet = wb->sheet_at(a.value(3).toInt());
        size_t chars = 0;
        // Every used row is read across five columns, so the whole sheet is inflated and parsed.
        for (int r : sheet.used_rows())
            for (const auto& v : sheet.row(r, 5)) chars += static_cast<size_t>(v.text.size());
        std::printf("chars %zu\n", chars);
    } else if (cmd == "save-one") {
        auto wb = xlsx::Workbook::open(path);
        change_row(wb->sheet_at(a.value(3).toInt()), 1);
        wb->save();
    } else if (cmd == "save-loop") {
        // A missing N becomes 0: no rounds, and every median prints 0.
        const int n = a.value(4).toInt();
        auto wb = xlsx::Workbook::open(path);
        xlsx::Sheet& sheet = wb->sheet_at(a.value(3).toInt());
        const QString copy = path + QStringLiteral(".copy"), fresh = path + QStringLiteral(".fresh");
        // Made once beforehand so each timed copy below replaces an existing file.
        kernel_copy(path, copy);
        std::vector<double> save, cp, fresh_cp;
        for (int i = 0; i < n; ++i) {
            // results come seconds apart in a run: let the last round's clean-up settle
            ::usleep(30000);
            // Only the save is timed, not the cell changes.
            change_row(sheet, i);
            auto t = std::chrono::steady_clock::now();
            wb->save();
            save.push_back(ms_since(t));
            ::usleep(10000);
            t = std::chrono::steady_clock::now();
            // Over the existing copy: the least a save that replaces the file costs.
            kernel_copy(path, copy);
            cp.push_back(ms_since(t));
            ::usleep(10000);
            t = std::chrono::steady_clock::now();
            // Into a new name, removed right after, so every round creates it afresh.
            kernel_copy(path, fresh);
            fresh_cp.push_back(ms_since(t));
            QFile::remove(fresh);
        }
        QFile::remove(copy);
        std::printf("save_ms %.3f copy_ms %.3f fresh_copy_ms %.3f\n", median(save), median(cp), median(fresh_cp));
    } else if (cmd == "inflate-part") {
        // PART names a part inside the package; only that one is inflated, so peak_kb shows what a
        // single part costs.
        auto pkg = ooxml::Package::open(path);
        const ooxml::Bytes part = pkg->read_bytes(a.value(3).toStdString());
        std::printf("bytes %zu\n", part.view().size());
    } else if (cmd == "save-forever") {
        auto wb = xlsx::Workbook::open(path);
        // Never returns; the process is meant to be killed, and "saved k" marks the last completed
        // save.
        for (long k = 1;; ++k) {
            // A1 of every sheet changes each round, so every sheet is rewritten in each save.
            for (int s = 0; s < wb->sheet_count(); ++s) wb->sheet_at(s).set_text(1, 1, QStringLiteral("v%1").arg(k));
            wb->save();
            std::printf("saved %ld\n", k);
            // Flushed so the last saved number is visible even when the process is killed.
            std::fflush(stdout);
        }
    } else {
        std::fprintf(stderr, "usage: xlsx_io_tool make-inline|make-shared|read|save-one|save-loop|save-forever|inflate-part PATH ...\n");
        // Exit code 2 for a bad command, apart from 1 for a thrown error.
        return 2;
    }
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    // On Linux ru_maxrss is already in kilobytes.
    std::printf("peak_kb %ld\n", ru.ru_maxrss);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    // Arguments are decoded with the local 8-bit encoding, so Korean paths survive.
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    try {
        return run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
