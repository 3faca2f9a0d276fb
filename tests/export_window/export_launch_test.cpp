// The export launch: refusals, the save dialog, the stored or reset layout options handed to
// the converter, the remembered folder, closing the export window and the warnings. The
// document writer is the launch's seam: here it writes a real document with the converter's
// page setup, which python-docx reads back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/app_state.h"
#include "export_window/export_launch.h"
#include "export_window/export_layout_state.h"
#include "export_window/export_selection_store.h"
#include "platform/docx/document.h"
#include "platform/log.h"
#include "support/log_capture.h"
#include "export_files.h"
#include "support/test_support.h"
#include "workbook/recent_files.h"

using namespace export_window;
using word_export::ExcelToWordConverter;
using word_export::ExportWarning;

namespace {

using export_files::J;
using export_files::read_file;
using export_files::write_file;

// Hands the launch a fixed passage-id text. The writers split it on newlines, one passage per
// line.
class Passages : public word_export::PassageIdSource {
public:
    QString text;
    QString get() const override { return text; }
};

// Every value the test writer reads from the converter. The -1 start values show a field the
// writer never reached, and calls counts how often the writer ran.
struct Captured {
    double page_break = -1;
    bool mirror = false;
    int tagremoval = -1;
    double size_heading = 0;
    QString cover, margin_top, col_spacing;
    int two_column = -1, hanjul_scramble = -1, new_page = -1;
    ExportCheckboxState last_state;
    QStringList rows_order;
    QString output;
    int calls = 0;
};

// Writes one paragraph per passage with the converter's styles, mirror margins and a page
// break after every `page_break_after_passages` passages, as the document writer does.
DocumentWriter recording_writer(Captured& c, std::optional<std::vector<ExportWarning>> result = std::vector<ExportWarning>{},
                                bool saved = true) {
    // c is captured by reference, so the Captured must outlive every call of the returned writer.
    return [&c, result, saved](ExcelToWordConverter& conv, const QString&, const QString&, const QString& out,
                               const ExportCheckboxState& state, const QStringList& rows) {
        ++c.calls;
        c.page_break = conv.page_break_after_passages();
        c.mirror = conv.enable_mirror_margins;
        c.tagremoval = conv.tagremoval_flag;
        c.size_heading = conv.size_heading;
        c.cover = conv.book_cover_path;
        c.margin_top = QString::number(conv.margin_top);
        c.col_spacing = QString::number(conv.col_spacing);
        c.two_column = conv.two_column;
        c.hanjul_scramble = conv.hanjul_writing_word_scramble;
        c.new_page = conv.new_page_per_section;
        c.last_state = state;
        c.rows_order = rows;
        c.output = out;
        if (saved) {
            auto doc = docx::Document::create();
            conv.define_styles(*doc);
            conv._apply_mirror_margins(*doc);
            const QStringList ids = conv.global_text_input_to_extract->get().split('\n', Qt::SkipEmptyParts);
            for (int i = 0; i < ids.size(); ++i) {
                conv.add_paragraph_without_formatting(*doc, ids[i]);
                // A break goes after every page_break-th passage but never after the last. With 9
                // passages and 4 per page, breaks follow passages 4 and 8, which is 2, or (9-1)/4.
                if (conv.page_break_after_passages() > 0 && (i + 1) % conv.page_break_after_passages() == 0 &&
                    i + 1 < ids.size())
                    ExcelToWordConverter::add_page_break(*doc);
            }
            doc->save(out);
            conv.close_export_popup = true;
        }
        return result;
    };
}

// (mirrorMargins elements, page breaks) as python-docx reads them.
std::pair<int, int> read_docx(const QString& path) {
    // The script prints two numbers: the mirrorMargins elements in the settings part, and the w:br
    // elements in the body whose type is page.
    const auto r = testing_support::run_python(QStringLiteral(R"PY(
import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
mirror = len(d.settings.element.findall(qn("w:mirrorMargins")))
breaks = sum(1 for br in d.element.body.iter(qn("w:br")) if br.get(qn("w:type")) == "page")
print(mirror, breaks)
)PY"),
                                               {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    const auto parts = QString::fromUtf8(r.out).trimmed().split(' ');
    // Any other output gives (-1, -1), so a broken script fails the comparisons visibly instead of
    // reading as zero.
    if (parts.size() != 2) return {-1, -1};
    return {parts[0].toInt(), parts[1].toInt()};
}

struct Fixture {
    // TempHome gives each fixture its own home folder. Stored options, recent-file memory and the
    // answer path therefore do not leak between cases.
    testing_support::TempHome home;
    ExportState state;
    ExportSelectionStore store;
    Passages passages;
    LaunchRequest request;
    QStringList errors;
    QStringList dialog;  // dir, name, filter, pattern, suffix of the last dialog
    QString answer;      // the dialog's answer
    int closed = 0;
    std::vector<ExportWarning> shown;
    testing_support::LogCapture log;

    Fixture() {
        // Nine passages, so that a break count per n passages is (9-1)/n.
        passages.text = "1\n2\n3\n4\n5\n6\n7\n8\n9";
        request.excel_file = home.path() + "/book.xlsx";
        request.sheet_name = "대기열";
        request.logged_in = true;
        request.passages = &passages;
        request.base_path = state::base_path();
        // The default answer lies in a folder that exists, so the writer can save to it.
        answer = home.path() + "/out/문제.docx";
        QDir().mkpath(home.path() + "/out");
    }
    QStringList logs() const { return log.with_levels(); }

    LaunchUi ui() {
        LaunchUi u;
        u.show_error = [this](const QString& t, const QString& x) { errors << t + "|" + x; };
        u.ask_save_path = [this](const QString& d, const QString& n, const QString& f, const QString& p, const QString& s) {
            dialog = {d, n, f, p, s};
            return answer;
        };
        u.close_export_popup = [this] { ++closed; };
        u.show_warnings = [this](const std::vector<ExportWarning>& w) { shown = w; };
        return u;
    }
    QString options_file() const { return store.file("export_options_presets_last_state.json"); }
    // Each run rebuilds the UI callbacks, which record errors, the dialog's arguments, closings
    // and shown warnings on this fixture.
    LaunchOutcome run(const DocumentWriter& writer) { return save_document_as(state, store, request, ui(), writer); }
};

}  // namespace

TEST(ExportLaunch, StoredOptionsReachTheDocument) {
    struct Case {
        const char* stored;
        int page_break;
        bool mirror;
    };
    // A count written as "4.0" still means 4, and "Yes" or true turns mirroring on. A count of "0"
    // or "abc" falls back to 4. When the break option is disabled, the count is ignored and gives
    // 0.
    const Case cases[] = {
        {R"({"page_break_after_passages_enabled": 1, "page_break_after_passages_count": "4.0", "mirror_margins": "Yes"})", 4, true},
        {R"({"page_break_after_passages_enabled": 1, "page_break_after_passages_count": "3", "mirror_margins": true})", 3, true},
        {R"({"page_break_after_passages_enabled": 1, "page_break_after_passages_count": "0", "mirror_margins": "no"})", 4, false},
        {R"({"page_break_after_passages_enabled": 1, "page_break_after_passages_count": "abc", "mirror_margins": 0})", 4, false},
        {R"({"page_break_after_passages_enabled": 0, "page_break_after_passages_count": "3"})", 0, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        write_file(f.options_file(), c.stored);
        // With applyoption_var "1", the launch loads the stored options file before writing.
        f.state.export_layout.applyoption_var = "1";
        Captured cap;
        EXPECT_EQ(f.run(recording_writer(cap)), LaunchOutcome::Written) << c.stored;
        EXPECT_EQ(cap.page_break, c.page_break) << c.stored;
        EXPECT_EQ(cap.mirror, c.mirror) << c.stored;
        const auto [mirror, breaks] = read_docx(f.answer);
        EXPECT_EQ(mirror, c.mirror ? 1 : 0) << c.stored;
        // For 3 per page, breaks follow passages 3 and 6 but not 9, giving (9-1)/3 = 2.
        EXPECT_EQ(breaks, c.page_break ? (9 - 1) / c.page_break : 0) << c.stored;
    }
}

TEST(ExportLaunch, OlderFileDeletedCoverAndBrokenFiles) {
    {
        Fixture f;
        // The stored cover points into a folder that does not exist. The launch then uses
        // book_cover_path_default, not the path in memory, and shows no error.
        write_file(f.options_file(), QStringLiteral(R"({"size_heading": 12, "tagremoval_flag": false, "last_clicked_button": "%1"})")
                                         .arg(f.home.path() + "/gone/001_내 표지.docx")
                                         .toUtf8());
        f.state.export_layout.applyoption_var = "1";
        f.state.export_layout.layout.book_cover_path = "/somewhere/else.docx";
        Captured cap;
        EXPECT_EQ(f.run(recording_writer(cap)), LaunchOutcome::Written);
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join("\n").toStdString();
        EXPECT_EQ(cap.size_heading, 12);
        EXPECT_EQ(cap.tagremoval, 0);
        EXPECT_EQ(cap.cover, f.state.export_layout.book_cover_path_default);
    }
    {
        Fixture f;
        f.state.export_layout.applyoption_var = "1";
        Captured cap;
        EXPECT_EQ(f.run(recording_writer(cap)), LaunchOutcome::Written);
        // A missing options file is only a logged warning, and the export still goes ahead.
        EXPECT_TRUE(f.logs().contains("WARNING Preset last state file " + f.options_file() + " does not exist."))
            << f.logs().join("\n").toStdString();
    }
    {
        Fixture f;
        write_file(f.options_file(), "{broken");
        f.state.export_layout.applyoption_var = "1";
        Captured cap;
        EXPECT_EQ(f.run(recording_writer(cap)), LaunchOutcome::Written);
        // Unreadable JSON gives exactly one error log line, and the document is still written.
        EXPECT_EQ(f.logs().filter("Error decoding JSON from " + f.options_file() + ": ").size(), 1)
            << f.logs().join("\n").toStdString();
    }
}

TEST(ExportLaunch, NonFiniteMarginsGiveStartValues) {
    // Each value either does not parse or is not finite. margin_top then falls back to 1.5 and
    // col_spacing to 1.27, with one log line each, while the valid margin_left of 2.5 is kept.
    for (const char* bad : {"nan", "inf", "1e999", "-Infinity"}) {
        Fixture f;
        write_file(f.options_file(), QStringLiteral(R"({"margin_top": "%1", "col_spacing": "%1", "margin_left": "2.5"})")
                                         .arg(bad)
                                         .toUtf8());
        f.state.export_layout.applyoption_var = "1";
        Captured cap;
        EXPECT_EQ(f.run(recording_writer(cap)), LaunchOutcome::Written) << bad;
        EXPECT_EQ(f.state.export_layout.margin_top.get(), "1.5") << bad;
        EXPECT_EQ(f.state.export_layout.col_spacing.get(), "1.27") << bad;
        EXPECT_EQ(f.state.export_layout.margin_left.get(), "2.5") << bad;
        EXPECT_EQ(cap.margin_top, "1.5");
        EXPECT_EQ(f.logs().filter("margin_top").size(), 1) << f.logs().join("\n").toStdString();
        EXPECT_EQ(f.logs().filter("col_spacing").size(), 1);
    }
    // the start seeding takes the same rule
    const ExportLayoutState seeded(J(R"({"margin_bottom": "nan", "margin_right": "3"})"));
    EXPECT_EQ(seeded.margin_bottom.get(), "1.6");
    EXPECT_EQ(seeded.margin_right.get(), "3");
    EXPECT_EQ(seeded.layout.margin_bottom, 1.6);
    EXPECT_EQ(seeded.layout.margin_right, 3);
}

TEST(ExportLaunch, WithoutApplyTheResetKeepsNineSwitchesAndTheFile) {
    Fixture f;
    const QByteArray stored = R"({"page_break_after_passages_enabled": 1, "mirror_margins": true, "margin_top": "3"})";
    write_file(f.options_file(), stored);
    ExportLayoutState& l = f.state.export_layout;
    // Puts non-default values into every switch that follows, so the checks show which of them the
    // reset keeps and which it puts back.
    export_layout::on_popup_submit(
        l, J(R"({"two_column": 1, "border_flag": 0, "passage_number_numeric": 1, "separate_answer_key": 1,
                 "hanjul_writing_word_scramble": 0, "new_page_per_section": 0, "size_heading": 20.0,
                 "tagremoval_flag": 1, "margin_top": "2.2", "mirror_margins": true,
                 "page_break_after_passages_enabled": 1, "page_break_after_passages_count": "5"})"));
    EXPECT_EQ(l.layout.page_break_after_passages(), 5);
    EXPECT_EQ(l.margin_top.get(), "2.2");
    // With applyoption_var "0", the stored file is neither read nor changed, and the layout is
    // reset before writing.
    l.applyoption_var = "0";
    Captured cap;
    EXPECT_EQ(f.run(recording_writer(cap)), LaunchOutcome::Written);
    // kept
    EXPECT_EQ(cap.two_column, 1);
    EXPECT_FALSE(l.layout.border_flag);
    EXPECT_TRUE(l.layout.passage_number_numeric);
    EXPECT_TRUE(l.layout.separate_answer_key);
    EXPECT_EQ(cap.hanjul_scramble, 0);
    // reset
    EXPECT_EQ(cap.new_page, 1);
    EXPECT_EQ(cap.size_heading, 12);
    EXPECT_EQ(cap.tagremoval, 0);
    EXPECT_EQ(cap.page_break, 0);
    EXPECT_FALSE(cap.mirror);
    EXPECT_EQ(l.margin_top.get(), "1.5");
    EXPECT_EQ(cap.cover, l.book_cover_path_default);
    EXPECT_EQ(l.layout.margin_top, 1.5);
    EXPECT_EQ(read_file(f.options_file()), stored);
}

TEST(ExportLaunch, RefusalsDialogCancelAndTheRememberedFolder) {
    {
        Fixture f;
        Captured cap;
        // Each case clears one precondition. All three share one Captured, so a calls count of 0
        // at the end shows no refusal reached the writer. An empty dialog list shows no refusal
        // opened the dialog.
        for (auto [mutate, text] : std::vector<std::pair<std::function<void(LaunchRequest&)>, QString>>{
                 {[](LaunchRequest& r) { r.excel_file.clear(); }, "Excel file is not loaded"},
                 {[](LaunchRequest& r) { r.sheet_name.clear(); }, "No sheet selected"},
                 {[](LaunchRequest& r) { r.logged_in = false; }, "User is not logged in"}}) {
            Fixture g;
            mutate(g.request);
            EXPECT_EQ(g.run(recording_writer(cap)), LaunchOutcome::Refused);
            EXPECT_EQ(g.errors, QStringList{"Error|" + text});
            EXPECT_TRUE(g.dialog.isEmpty());
        }
        EXPECT_EQ(cap.calls, 0);
    }
    {
        Fixture f;
        QDir().mkpath(f.home.path() + "/exports");
        recent_files::set_most_recent_folder_and_file(f.home.path() + "/exports", "지난번.docx");
        // An empty answer means the dialog was cancelled. Nothing is written, no window is closed
        // and no error is shown.
        f.answer.clear();  // cancelled
        Captured cap;
        EXPECT_EQ(f.run(recording_writer(cap)), LaunchOutcome::Cancelled);
        // The dialog opens in the remembered folder with the remembered name, and offers the Word
        // filter, pattern and suffix.
        EXPECT_EQ(f.dialog, (QStringList{f.home.path() + "/exports", "지난번.docx", "Word Documents", "*.docx", "docx"}));
        EXPECT_EQ(cap.calls, 0);
        EXPECT_EQ(f.closed, 0);
        EXPECT_TRUE(f.errors.isEmpty());
    }
    {
        // no remembered folder: the home folder and output.docx
        Fixture f;
        f.answer.clear();
        Captured unused;
        f.run(recording_writer(unused));
        // Without a remembered folder, the dialog starts in the user's home folder with
        // output.docx.
        EXPECT_EQ(f.dialog.mid(0, 2), (QStringList{QDir::homePath(), "output.docx"}));
    }
    {
        // a name typed with another extension is refused before anything is written: the
        // open workbook chosen by mistake stays a workbook; the extension's case does not matter
        for (const QString name : {"book.xlsx", "문제", "문제.docx.bak", "문제.DOCX"}) {
            Fixture f;
            f.answer = f.home.path() + "/out/" + name;
            write_file(f.answer, "workbook bytes");
            Captured cap;
            const bool docx = name.endsWith(".DOCX");
            EXPECT_EQ(f.run(recording_writer(cap)), docx ? LaunchOutcome::Written : LaunchOutcome::Refused) << name.toStdString();
            EXPECT_EQ(cap.calls, docx ? 1 : 0);
            if (!docx) {
                EXPECT_EQ(read_file(f.answer), "workbook bytes");
                EXPECT_EQ(f.errors, QStringList{"오류|편집본은 Word 문서(.docx)로만 저장할 수 있습니다.\n선택한 파일: " + f.answer});
            }
        }
    }
}

TEST(ExportLaunch, WrittenAbandonedAndFailedExports) {
    {
        Fixture f;
        // The stored checkbox state and row order are passed to the writer as they are.
        f.store.EXPORT_QUESTIONS_save_last_checkbox_state({{"주제_Normal", true}}, QStringList{"주제"});
        const std::vector<ExportWarning> warnings{{"주제_Normal", "3", "문제 없음"}};
        Captured cap;
        EXPECT_EQ(f.run(recording_writer(cap, warnings)), LaunchOutcome::Written);
        EXPECT_TRUE(QFile::exists(f.answer));
        EXPECT_EQ(cap.last_state, (ExportCheckboxState{{"주제_Normal", true}}));
        EXPECT_EQ(cap.rows_order, QStringList{"주제"});
        EXPECT_EQ(f.closed, 1);
        EXPECT_EQ(f.shown, warnings);
        // After a written export, the folder and file name are remembered for the next dialog.
        EXPECT_EQ(recent_files::get_most_recent_folder_and_file(),
                  std::make_pair(f.home.path() + "/out", QStringLiteral("문제.docx")));
    }
    {
        // abandoned: the folder is remembered, the window stays
        Fixture f;
        Captured cap;
        // An abandoned export shows no warnings and keeps the window open, but still remembers the
        // chosen folder and name.
        EXPECT_EQ(f.run(recording_writer(cap, std::nullopt, false)), LaunchOutcome::Abandoned);
        EXPECT_EQ(f.closed, 0);
        EXPECT_TRUE(f.shown.empty());
        EXPECT_EQ(recent_files::get_most_recent_folder_and_file().second, "문제.docx");
    }
    {
        Fixture f;
        const DocumentWriter failing = [](ExcelToWordConverter&, const QString&, const QString&, const QString&,
                                          const ExportCheckboxState&,
                                          const QStringList&) -> std::optional<std::vector<ExportWarning>> {
            // An exception from the writer ends as Failed. Its message is shown in the error box
            // and logged, and the window stays open.
            throw std::runtime_error("디스크가 가득 찼습니다");
        };
        EXPECT_EQ(f.run(failing), LaunchOutcome::Failed);
        EXPECT_EQ(f.errors, QStringList{"Error|An unexpected error occurred: 디스크가 가득 찼습니다"});
        EXPECT_TRUE(f.logs().contains("ERROR save_document_as error: 디스크가 가득 찼습니다"));
        EXPECT_EQ(f.closed, 0);
    }
    {
        // a stored size or colour that cannot be used leaves the field, with a warning
        Fixture f;
        // Three values cannot be used: the text "abc", the size 0 and the colour "red". Each keeps
        // its field's current value with one warning. The in-range size_exp of 9 is taken.
        write_file(f.options_file(), R"({"size_heading": "abc", "size_num": 0, "color_text": "red", "size_exp": 9})");
        f.state.export_layout.applyoption_var = "1";
        Captured cap;
        EXPECT_EQ(f.run(recording_writer(cap)), LaunchOutcome::Written);
        EXPECT_TRUE(f.errors.isEmpty());
        EXPECT_EQ(cap.size_heading, 12);
        const word_export::LayoutOptions& l = f.state.export_layout.layout;
        EXPECT_EQ(l.size_num, 10);
        EXPECT_EQ(l.color_text.hex(), "#000000");
        EXPECT_EQ(l.size_exp, 9);
        EXPECT_TRUE(f.logs().contains("WARNING 저장된 편집 옵션 값 abc(size_heading)은(는) 쓸 수 없어 12을(를) 그대로 씁니다."))
            << f.logs().join("\n").toStdString();
        EXPECT_EQ(f.logs().filter("쓸 수 없어").size(), 3);
    }
    {
        // no writer yet: the last step logs its line
        Fixture f;
        // An empty DocumentWriter means no writer is available. The launch logs that and returns
        // NotAvailable.
        EXPECT_EQ(f.run(DocumentWriter()), LaunchOutcome::NotAvailable);
        EXPECT_TRUE(f.logs().contains("INFO '편집본 추출'은(는) 아직 사용할 수 없습니다."));
    }
}

TEST(ExportLaunch, WarningsGroupedBySheetInFirstSeenOrder) {
    const std::vector<ExportWarning> w{{"주제_Normal", "3", "a"}, {"제목_Hard", "1", "b"}, {"주제_Normal", "5", "c"}};
    // Groups keep the order in which each sheet first appears, so 주제_Normal comes first with both
    // of its entries.
    const auto groups = group_warnings(w);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].sheet, "주제_Normal");
    EXPECT_EQ(groups[0].entries.size(), 2u);
    EXPECT_EQ(groups[0].entries[1].passage_id, "5");
    EXPECT_EQ(groups[1].sheet, "제목_Hard");
    // The heading counts warnings, three here, not the two sheet groups.
    EXPECT_EQ(warnings_heading(3),
              "⚠️ 편집본 추출 중 3개의 지문에 문제가 있었습니다.\n다음 지문들이 편집본에 포함되지 않았습니다:");
}

// The launch with the converter's own writer on a fixture workbook: the stored options reach
// the document (mirror margins, a page break after every 4 passages).
TEST(ExportLaunch, RealConverterWritesTheDocument) {
    auto export_once = [](const QByteArray& stored) -> std::pair<int, int> {
        Fixture f;
        const QString book = f.home.path() + "/book.xlsx";
        // Builds a workbook whose queue sheet lists nine passages P1 to P9 and whose 빈칸추론_Normal
        // sheet holds one question row for each.
        const auto r = testing_support::run_python(QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(); q = wb.active; q.title = '대기열'
ws = wb.create_sheet('빈칸추론_Normal')
for i in range(1, 10):
    q.append(['P%d' % i, 'The passage %d.' % i])
    ws.append(['P%d' % i, 'The passage %d.' % i, 'The passage ____.\n① a ② b ③ c', '②', '풀이'])
wb.save(sys.argv[1])
)PY"),
                                                   {book});
        EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
        f.request.excel_file = book;
        // The source folder is the base path, so the converter finds the real cover and assets.
        f.request.base_path = testing_support::source_dir();
        f.passages.text = "P1\nP2\nP3\nP4\nP5\nP6\nP7\nP8\nP9";
        f.state.export_layout.book_cover_path_default = testing_support::source_dir() + "/assets/bookcovers/default_bookcover01.docx";
        f.store.EXPORT_QUESTIONS_save_last_checkbox_state({{"빈칸추론_Normal", true}}, QStringList{"빈칸추론"});
        write_file(f.options_file(), stored);
        f.state.export_layout.applyoption_var = "1";
        EXPECT_EQ(f.run(document_writer()), LaunchOutcome::Written) << f.errors.join("\n").toStdString()
                                                                     << f.logs().join("\n").toStdString();
        EXPECT_EQ(f.closed, 1);
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join("\n").toStdString();
        return read_docx(f.answer);
    };
    const auto [mirror, breaks] = export_once(
        R"({"page_break_after_passages_enabled": 1, "page_break_after_passages_count": "4.0", "mirror_margins": "Yes"})");
    const auto [plain_mirror, plain_breaks] =
        export_once(R"({"page_break_after_passages_enabled": 0, "mirror_margins": "no"})");
    EXPECT_EQ(mirror, 1);
    EXPECT_EQ(plain_mirror, 0);
    // Any other page breaks the converter writes appear in both runs. The difference isolates the
    // passage breaks, 2 for nine passages at 4 per page.
    EXPECT_EQ(breaks - plain_breaks, 2);  // after passages 4 and 8
}
