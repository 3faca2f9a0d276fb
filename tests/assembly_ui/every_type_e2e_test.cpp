// Every sheet type, whole, against the stand-in server over HTTP (offscreen). The README's
// example workbook is opened; in the make-questions window every box of the 문제출제,
// 자료제작 and 교재제작 tabs is ticked and a mock exam of one question of every mock type is
// planned; one "출제 시작" makes them all. Every made sheet is then exported through the
// export window's "편집본 추출" (the launch's own road; one document per tab) and to HWPX
// (`export_hwpx_beta`), and the documents are read back by independent readers: python-docx
// (tests/fixtures/e2e_docx_oracle.py: each ticked row's question and passage printed under
// its id, the passage in the question's box, its answer in the answer part, no error text, A4 pages, the line setting,
// every table within the printable paper, a zoom setting the schema takes),
// LibreOffice (a PDF of A4 pages) and hwpxjs (the HWPX text).
//
// The table `kTypes` drives it and names every type the window offers. A type that cannot be
// printed fails the test by its name, with every reason found. With TOLVEX_SHOTS_DIR set, the documents and their PDFs
// are kept there for a look by eye.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <map>

#include "assembly/program_assembly_frame.h"
#include "core/app_state.h"
#include "core/type_tables.h"
#include "docx_helpers.h"
#include "package_oracle_helpers.h"
#include "export_window/export_selection_window.h"
#include "export_window/hwpx_export_action.h"
#include "make_questions/custom_prompt.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/passage_checkbox_list_widget.h"
#include "make_questions/submit_selections_dialog.h"
#include "core/prompts_dialog.h"
#include "platform/xlsx/workbook.h"
#include "road_helpers.h"
#include "shell/main_frame.h"
#include "support_ui/export_selection_parts.h"
#include "support_ui/frame_parts.h"
#include "support/test_support.h"
#include "support_ui/login_fixture_helpers.h"
#include "support_ui/main_frame_fixture.h"

namespace {

using nlohmann::json;
using testing_support::parts;

// How the answer part shows a row's answer.
enum class Answer {
    Stored,    // the row's answer (column D) in the section's answer table
    Made,      // an answer the export makes (the shuffled two-choice boxes of 어휘1·2단계, 어법1단계)
    Writing,   // 영작: the explanation's model answer in the second column
    Passages,  // 빈칸암기: the answer passages, each under its id
    None,      // no answer part by design: the word tables, 요약문, 커스텀, the textbook material
};

struct SheetType {
    const char* key;  // as the make-questions window names it ("실전모의고사": the mock exam)
    Answer answer;
    // What the printed question shows besides its words, where its form has a sure sign
    // (a regular expression over the item's text): the blank of 빈칸추론, the shuffled
    // two-choice boxes, the underlined expression in the stem of 함축의미, ...
    const char* mark = "";
    bool hwpx = true;  // false: the HWPX export refuses it by design (textbook rows are never exported)
    // The question's first box holds the whole passage; false where it holds one part by
    // design (순서: the opening, 삽입: the sentence to insert). Questions only.
    bool whole_passage_boxed = true;
};

constexpr const char* kBoxes = "ⓐ[^❯\\n]*ⓑ";                 // shuffled two-choice boxes
constexpr const char* kUnderlined = "①[\\s\\S]*⑤";           // five numbered spans in the passage
constexpr const char* kExpression = "밑줄 친 .+가 다음 글에서";  // the underlined expression in the stem
constexpr const char* kLetters = "ⓐ[\\s\\S]*ⓔ";             // the lettered spans ⓐ-ⓔ
constexpr const char* kBlank = "_{4,}";
constexpr const char* kAnswerLine = "→";

// Every type the make-questions window offers (문제출제, 자료제작, 교재제작 with 동형문제), and
// a mock exam of every mock type (whose items take the marks of their types).
const SheetType kTypes[] = {
    // 문제출제
    {"어휘1단계_Normal", Answer::Made, kBoxes},
    {"어휘1단계_Hard", Answer::Made, kBoxes},
    {"어휘2단계_Normal", Answer::Made, kBoxes},
    {"어휘2단계_Hard", Answer::Made, kBoxes},
    {"어휘3단계_Normal", Answer::Stored, kUnderlined},
    {"어휘3단계_Hard", Answer::Stored, kUnderlined},
    {"내용일치(한)_Normal", Answer::Stored},
    {"내용일치(한)_Hard", Answer::Stored},
    {"내용일치_Normal", Answer::Stored},
    {"내용일치_Hard", Answer::Stored},
    {"밑줄의미_Normal", Answer::Stored, kLetters},
    {"함축의미_Normal", Answer::Stored, kExpression},
    {"무관한문장_Normal", Answer::Stored, "관계 없는 문장"},
    {"무관한문장_Hard", Answer::Stored, "관계 없는 문장"},
    {"빈칸추론_Normal", Answer::Stored, kBlank},
    {"빈칸추론_Hard", Answer::Stored, kBlank},
    {"추론_Normal", Answer::Stored},
    {"추론_Hard", Answer::Stored},
    {"추론불가_Normal", Answer::Stored},
    {"추론불가_Hard", Answer::Stored},
    {"순서_Normal", Answer::Stored, "", true, false},
    {"순서_Hard", Answer::Stored, "", true, false},
    {"삽입_Normal", Answer::Stored, "", true, false},
    {"주제_Normal", Answer::Stored},
    {"제목_Normal", Answer::Stored},
    {"요지_Normal", Answer::Stored},
    {"연결어_Normal", Answer::Stored, "_{6}"},
    {"연결어_Hard", Answer::Stored, "_{6}"},
    {"요약_Normal", Answer::Stored, "⇩"},
    {"어법1단계_Normal", Answer::Made, kBoxes},
    {"어법2단계_Normal", Answer::Stored, kUnderlined},
    {"어법2단계_Hard", Answer::Stored, kUnderlined},
    {"빈칸암기_Normal", Answer::Passages, ""},
    {"빈칸암기_Hard", Answer::Passages, ""},
    {"어휘종합_Normal", Answer::Stored},
    {"내용종합_Normal", Answer::Stored},
    {"영작1_Normal", Answer::Writing, kAnswerLine},
    {"영작1_Hard", Answer::Writing, kAnswerLine},
    {"영작2_Normal", Answer::Writing, kAnswerLine},
    {"영작2_Hard", Answer::Writing, kAnswerLine},
    {"주제영작_Normal", Answer::Writing, kAnswerLine},
    {"주제영작_Hard", Answer::Writing, kAnswerLine},
    {"동형문제", Answer::Stored, ""},
    // 자료제작. 동반의어문제1/2 leave C empty by design when the word table holds no word with
    // three synonyms and three antonyms (the row then counts as not done); the stand-in's
    // tables always hold one.
    {"동반의어_Normal", Answer::None},
    {"동반의어문제1_Normal", Answer::Stored, "①[\\s\\S]*④"},
    {"동반의어문제2_Normal", Answer::Stored, "①[\\s\\S]*④"},
    {"영영정의_Normal", Answer::None},
    {"영영정의문제_Normal", Answer::Stored, "\\[보기\\]"},
    {"요약문_Normal", Answer::None},
    {"커스텀_Normal", Answer::None},
    {"음성파일_Normal", Answer::None},  // audio files, no sheet
    // 교재제작: one "본문정리" block
    {"지문분석_선택", Answer::None, "", false},
    {"한글해석_선택", Answer::None, "", false},
    {"직독직해_선택", Answer::None, "", false},
    {"단어정리_선택", Answer::None, "", false},
    {"한줄해석연습_선택", Answer::None, "", false},
    {"한줄영작연습_선택", Answer::None, "", false},
    // 실전모의: one question of every mock type
    {"실전모의고사", Answer::Stored, ""},
};

constexpr const char* kMock = "실전모의고사";
constexpr const char* kMockSheet = "실전모의고사 1회";

enum class Tab { 문제출제, 자료제작, 교재제작, 실전모의 };

Tab tab_of(const QString& key) {
    if (key == QString::fromUtf8(kMock)) return Tab::실전모의;
    if (key.endsWith(QStringLiteral("_선택"))) return Tab::교재제작;
    for (const QString& t : tables::자료rows)
        if (key == t + QStringLiteral("_Normal")) return Tab::자료제작;
    return Tab::문제출제;
}

QString tab_name(Tab t) {
    switch (t) {
        case Tab::문제출제: return QStringLiteral("문제출제");
        case Tab::자료제작: return QStringLiteral("자료제작");
        case Tab::교재제작: return QStringLiteral("교재제작");
        case Tab::실전모의: return QStringLiteral("실전모의");
    }
    return {};
}

// The sheet a key's rows go to (the export window's row key too); empty for the audio files.
QString sheet_of(const QString& key) {
    if (key == QString::fromUtf8(kMock)) return QString::fromUtf8(kMockSheet);
    if (key == QStringLiteral("음성파일_Normal")) return {};
    QString s = key;
    if (s.endsWith(QStringLiteral("_선택"))) s.chop(3);
    return s;  // 동형문제: the first numbered sheet of a workbook without one is "동형문제"
}

// Words of a text (Latin of three letters or more, lower-cased; Hangul of two syllables or
// more), for telling whether a text was printed.
QSet<QString> words_of(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}|[가-힣]{2,}"));
    QSet<QString> out;
    for (auto it = word.globalMatch(text); it.hasNext();) out.insert(it.next().captured().toLower());
    return out;
}

// The share of a text's words that the printed text holds (1 for a text without words).
double printed_share(const QString& text, const QSet<QString>& printed) {
    const QSet<QString> w = words_of(text);
    if (w.isEmpty()) return 1.0;
    int found = 0;
    for (const QString& x : w) found += printed.contains(x) ? 1 : 0;
    return double(found) / double(w.size());
}

QString squeeze(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s+"))); }

QString q(const json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

// "3. 빈칸추론_Normal" → "빈칸추론_Normal"
QString without_number(const QString& title) {
    static const QRegularExpression n(QStringLiteral("^\\d+\\. "));
    return QString(title).remove(n);
}

struct Row {
    QString id, passage, question, answer, explanation;
    QString type_level;  // mock rows: the part of A after " // "
};

std::vector<Row> read_rows(xlsx::Workbook& wb, const QString& sheet) {
    std::vector<Row> rows;
    if (!wb.has_sheet(sheet)) return rows;
    const xlsx::Sheet& s = wb.sheet(sheet);
    for (int r = 1; r <= s.max_row(); ++r) {
        Row row{s.text(r, 1).trimmed(), s.text(r, 2), s.text(r, 3), s.text(r, 4), s.text(r, 5), {}};
        if (row.id.isEmpty()) continue;
        if (const qsizetype at = row.id.indexOf(QStringLiteral(" // ")); at >= 0) {
            row.type_level = row.id.mid(at + 4).trimmed();
            row.id = row.id.left(at).trimmed();
        }
        rows.push_back(row);
    }
    return rows;
}

QString hwpxjs() { return testing_support::source_dir() + QStringLiteral("/.cache/test-tools/node_modules/.bin/hwpxjs"); }

}  // namespace

TEST(EveryTypeEndToEnd, EveryTypeIsMadePrintedToWordAndHwpxAndReadsBack) {
    road::ProgramRoad program(false);
    StartupFixture& f = program.f;
    QStringList& boxes = program.boxes;
    testing_support::MainFrameSeams& seams = program.seams;
    // the questions of the submission (the 동형문제 sample, the custom prompt) are answered
    // "예"; the audio files' folder dialog gets this folder
    const QString audio_dir = QDir(f.home.path()).filePath(QStringLiteral("음성"));
    seams.answers.queue(prompts::Answer{prompts::Reply::Yes, {audio_dir}}, prompts::Kind::Folder);
    const QString out_dir = qEnvironmentVariableIsEmpty("TOLVEX_SHOTS_DIR") ? QDir(f.home.path()).filePath("out")
                                                                            : qEnvironmentVariable("TOLVEX_SHOTS_DIR");
    QDir().mkpath(out_dir);

    // What 동형문제 and 커스텀 send: a saved same-form sample and a custom prompt.
    QDir().mkpath(f.home.app_data());
    {
        QFile sample(state::app_file(QStringLiteral("last_copy_question.txt")));
        ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
        sample.write(
            "[Passage]\nMany people think that success comes from talent alone. In fact, steady practice matters "
            "more, because skills grow a little every day.\n[Question]\n다음 글의 주제로 가장 적절한 것은?\n"
            "① the limits of talent\n② the value of steady practice\n③ the cost of success\n④ the history of skills\n"
            "⑤ the pleasure of rest\n[Answer]\n②\n[Explanation]\n꾸준한 연습의 가치를 말하는 글이다.");
        QFile prompt(make_questions::custom_prompt_file());
        ASSERT_TRUE(prompt.open(QIODevice::WriteOnly));
        prompt.write(QStringLiteral("지문의 핵심 어휘 다섯 개를 뜻과 함께 정리하세요.").toUtf8());
    }

    QElapsedTimer clock;  // each phase's time goes to the output, for a slow CI to show where
    clock.start();
    auto phase = [&](const char* name) { std::printf("[%6.1f s] %s\n", clock.elapsed() / 1000.0, name); };
    auto app = f.start();
    MainFrame* frame = road::sign_in(*app);
    ASSERT_NE(frame, nullptr);
    const QString path = QDir(f.home.path()).filePath(QStringLiteral("예문.xlsx"));
    ASSERT_TRUE(QFile::copy(testing_support::source_dir() + QStringLiteral("/examples/sample_passages.xlsx"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);
    QStringList ids;
    for (const Row& r : read_rows(*xlsx::Workbook::open(path, {.read_only = true}), QStringLiteral("대기열"))) ids << r.id;
    ASSERT_EQ(ids.size(), 4);

    // ---- the run -------------------------------------------------------------------------
    testing_support::press(testing_support::parts(frame).출제유형_button);
    make_questions::MakeQuestionsSelection& sel = make_questions::questions_selection(*frame);
    auto* w = qobject_cast<make_questions::MakeQuestionsWindow*>(sel.popup.data());
    ASSERT_NE(w, nullptr) << boxes.join("\n").toStdString();
    {
        // the table names exactly the types the window offers
        QStringList offered = sel.문제checkbox_vars.keys() + sel.자료checkbox_vars.keys() + sel.교재checkbox_vars.keys();
        QStringList named;
        for (const SheetType& t : kTypes)
            if (t.key != QString::fromUtf8(kMock)) named << QString::fromUtf8(t.key);
        offered.sort();
        named.sort();
        EXPECT_EQ(named.join(u' ').toStdString(), offered.join(u' ').toStdString());
    }
    for (const QString& tab : {QStringLiteral("문제출제"), QStringLiteral("자료제작"), QStringLiteral("교재제작"),
                               QStringLiteral("실전모의")}) {
        if (w->list(tab)->model()->get().split(u'\n', Qt::SkipEmptyParts) != ids) w->list_select_all_button(tab)->click();
        ASSERT_EQ(w->list(tab)->model()->get().split(u'\n', Qt::SkipEmptyParts), ids) << tab.toStdString();
        for (const QString& other : {QStringLiteral("문제"), QStringLiteral("자료"), QStringLiteral("교재"), QStringLiteral("실모")})
            if (QCheckBox* c = w->category_box(tab, other); c && c->isEnabled()) c->setChecked(true);
    }
    for (const SheetType& t : kTypes) {
        if (tab_of(t.key) == Tab::실전모의) continue;
        QCheckBox* box = w->type_box(QString::fromUtf8(t.key));
        ASSERT_NE(box, nullptr) << t.key;
        box->setChecked(true);
    }
    for (const QString& type : tables::실모rows) {
        ASSERT_NE(w->count_field(type), nullptr) << type.toStdString();
        w->count_field(type)->setText(QStringLiteral("1"));
    }
    ASSERT_EQ(w->total_field()->text(), QString::number(tables::실모rows.size()));
    w->tabs()->setCurrentIndex(0);
    road::shot(w, QStringLiteral("every_type_1_make_questions"));
    QPushButton* start = road::start_button(*w);
    ASSERT_NE(start, nullptr);
    start->click();
    auto done = [&] { return seams.log.messages().contains("★★★작업 완료!★★★") && !state::processing_flag; };
    ASSERT_TRUE(wait_until(done, 240000)) << seams.log.messages().join("\n").toStdString() << boxes.join("\n").toStdString();
    phase("run");

    // per type, what went wrong
    std::map<QString, QStringList> failures;
    auto fail = [&](const QString& key, const QString& why) { failures[key] << why; };
    auto key_of_sheet = [&](const QString& sheet) -> QString {
        for (const SheetType& t : kTypes)
            if (sheet_of(t.key) == sheet) return QString::fromUtf8(t.key);
        return sheet;
    };
    for (const QString& line : seams.log.messages_from(logging::Level::Warning))
        if (line.startsWith(QStringLiteral("✗ ")))
            for (const SheetType& t : kTypes)
                if (line.contains(QStringLiteral("(%1)").arg(sheet_of(t.key)))) fail(t.key, QStringLiteral("run: ") + line);

    auto wb = xlsx::Workbook::open(path, {.read_only = true});
    std::map<QString, std::vector<Row>> made;
    for (const SheetType& t : kTypes) {
        const QString sheet = sheet_of(t.key);
        if (sheet.isEmpty()) continue;
        if (!wb->has_sheet(sheet)) {
            fail(t.key, QStringLiteral("run: no sheet ") + sheet);
            continue;
        }
        made[t.key] = read_rows(*wb, sheet);
        const std::vector<Row>& rows = made[t.key];
        if (tab_of(t.key) == Tab::실전모의) {
            if (static_cast<int>(rows.size()) != tables::실모rows.size())
                fail(t.key, QStringLiteral("run: %1 rows").arg(rows.size()));
        } else {
            for (const QString& id : ids) {
                auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == id; });
                if (it == rows.end()) fail(t.key, QStringLiteral("run: no row for ") + id);
            }
        }
        for (const Row& r : rows)
            if (r.question.trimmed().isEmpty() || r.question.startsWith(QStringLiteral("Error")))
                fail(t.key, QStringLiteral("run: %1 has no question (%2)").arg(r.id, r.question.left(40)));
    }
    {
        const QStringList mp3 = QDir(audio_dir).entryList({QStringLiteral("*.mp3")}, QDir::Files);
        if (mp3.size() != ids.size()) fail(QStringLiteral("음성파일_Normal"), QStringLiteral("audio files: ") + mp3.join(", "));
    }

    // ---- the exports, one document per tab -------------------------------------------------
    struct Export {
        Tab tab;
        QStringList keys;  // the table's keys whose sheets go into it
        QString docx, hwpx;
        bool written = false;
    };
    std::vector<Export> exports;
    for (Tab tab : {Tab::문제출제, Tab::자료제작, Tab::교재제작, Tab::실전모의}) {
        Export e{tab, {}, QDir(out_dir).filePath(tab_name(tab) + QStringLiteral(".docx")),
                 QDir(out_dir).filePath(tab_name(tab) + QStringLiteral(".hwpx"))};
        for (const SheetType& t : kTypes)
            if (tab_of(t.key) == tab && made.count(t.key)) e.keys << QString::fromUtf8(t.key);
        exports.push_back(e);
    }
    QStringList hwpx_messages;
    for (Export& e : exports) {
        SCOPED_TRACE(tab_name(e.tab).toStdString());
        // The first document starts from the factory cover ("옵션 적용"), the others blank.
        for (int attempt = 0; attempt < 12 && !e.written && !e.keys.isEmpty(); ++attempt) {
            testing_support::press(testing_support::parts(frame).추출유형_button);
            auto* window = qobject_cast<ExportSelectionWindow*>(state::export_popup.data());
            ASSERT_NE(window, nullptr) << boxes.join("\n").toStdString();
            for (auto& [row_key, box] : parts(window).checkbox_vars)
                if (box) box->setChecked(false);
            for (const QString& key : e.keys) {
                auto it = parts(window).checkbox_vars.find(sheet_of(key));
                if (it == parts(window).checkbox_vars.end() || !it->second)
                    fail(key, QStringLiteral("export: the export window offers no row ") + sheet_of(key));
                else
                    it->second->setChecked(true);
            }
            if (parts(window).passage_list->model()->get().split(u'\n', Qt::SkipEmptyParts).size() != ids.size())
                parts(window).select_all_button->click();
            ASSERT_EQ(parts(window).passage_list->model()->get().split(u'\n', Qt::SkipEmptyParts), ids);
            parts(window).applyoption_check->setChecked(e.tab == Tab::문제출제);
            if (attempt == 0) road::shot(window, QStringLiteral("every_type_2_export_") + tab_name(e.tab));

            // HWPX from the same selection
            export_window::HwpxExportHost host;
            host.workbook_path = path;
            host.passage_list_text = parts(window).passage_list->model()->get();
            host.checkbox_state = window->ticks();
            host.rows_order = parts(window).rows;
            host.base_path = state::base_path();
            host.store_selection = [](const export_window::ExportCheckboxState&, const QStringList&) {};
            host.ask_save_path = [&](const QString&) { return e.hwpx; };
            host.show_message = [&](const QString& title, const QString& text) { hwpx_messages << title + ": " + text; };

            const size_t seen_before = seams.boxes.size();
            seams.file_answer = e.docx;
            QFile::remove(e.docx);
            parts(window).submit_button->click();
            QApplication::processEvents();
            e.written = QFile::exists(e.docx);
            if (e.written) {
                const int before = hwpx_messages.size();
                const auto written = export_window::export_hwpx_beta(host);
                bool refused_by_design = true;
                for (const QString& key : e.keys)
                    for (const SheetType& t : kTypes)
                        if (key == QString::fromUtf8(t.key) && t.hwpx) refused_by_design = false;
                if (refused_by_design) {
                    EXPECT_FALSE(written.has_value());
                    EXPECT_TRUE(hwpx_messages.mid(before).join("\n").contains(
                        QStringLiteral("No questions matched the current selection for HWPX export.")))
                        << hwpx_messages.join("\n").toStdString();
                    e.hwpx.clear();
                } else if (!written) {
                    for (const QString& key : e.keys)
                        fail(key, QStringLiteral("hwpx: not written: ") + hwpx_messages.mid(before).join(" / "));
                    e.hwpx.clear();
                }
                break;
            }
            // abandoned: the box names the type; the others go on without it
            QStringList said;
            for (size_t i = seen_before; i < seams.boxes.size(); ++i) said << seams.boxes[i].title + ": " + seams.boxes[i].text;
            static const QRegularExpression named(QStringLiteral("'([^']+)' 유형의 '([^']+)' 지문"));
            QString culprit;
            for (const QString& s : said)
                if (auto m = named.match(s); m.hasMatch()) culprit = key_of_sheet(m.captured(1));
            if (auto* open = qobject_cast<QWidget*>(state::export_popup.data())) open->close();
            QApplication::processEvents();
            if (culprit.isEmpty() || !e.keys.contains(culprit)) {
                for (const QString& key : e.keys) fail(key, QStringLiteral("export: no document: ") + said.join(" / "));
                break;
            }
            fail(culprit, QStringLiteral("export: refused: ") + said.join(" / "));
            e.keys.removeAll(culprit);
        }
    }

    phase("exports");
    // ---- python-docx -------------------------------------------------------------------------
    QStringList docs;
    for (const Export& e : exports)
        if (e.written) docs << e.docx;
    ASSERT_FALSE(docs.isEmpty());
    const auto read = testing_support::run_process(
        QStringLiteral("/usr/bin/python3"),
        QStringList{testing_support::fixtures_dir() + QStringLiteral("/e2e_docx_oracle.py")} + docs);
    ASSERT_EQ(read.exit_code, 0) << read.err.toStdString();
    const json oracle = json::parse(read.out.toStdString());
    phase("python-docx");
    // LibreOffice: every document in one run
    const bool converted = package_oracle::soffice_convert(docs, out_dir, QStringLiteral("pdf"));
    phase("libreoffice");

    for (const Export& e : exports) {
        if (!e.written) continue;
        const json& doc = oracle[e.docx.toStdString()];
        for (const json& size : doc["pages"])
            if (std::abs(size[0].get<int>() - 11906) > 1 || std::abs(size[1].get<int>() - 16838) > 1)
                for (const QString& key : e.keys) fail(key, QStringLiteral("word: a page is not A4: ") + QString::fromStdString(size.dump()));
        if (doc["compat"].dump().find("doNotExpandShiftReturn") == std::string::npos)
            for (const QString& key : e.keys) fail(key, QStringLiteral("word: no doNotExpandShiftReturn"));
        // the schema requires a zoom's percent (a whole number, or one with "%")
        if (const json& zoom = doc["zoom"]; !zoom.is_null() &&
            !QRegularExpression(QStringLiteral("^\\d+%?$")).match(q(zoom.value("percent", json()))).hasMatch())
            for (const QString& key : e.keys) fail(key, QStringLiteral("word: an invalid w:zoom: ") + QString::fromStdString(zoom.dump()));
        // every table ends within the printable paper: a quarter inch from the paper's right edge
        for (const json& t : doc["tables"]) {
            if (t["right"].get<int>() <= t["page"].get<int>() - 360) continue;
            const QString where = without_number(q(t["where"])).remove(QStringLiteral("_정답"));
            const QString why = QStringLiteral("word: a table under \"%1\" ends %2 inch past the printable paper (%3 inch wide, text width %4)")
                                    .arg(q(t["where"]))
                                    .arg((t["right"].get<int>() - (t["page"].get<int>() - 360)) / 1440.0, 0, 'f', 2)
                                    .arg(t["width"].get<int>() / 1440.0, 0, 'f', 2)
                                    .arg(t["text"].get<int>() / 1440.0, 0, 'f', 2);
            const QString key = key_of_sheet(where);
            if (e.keys.contains(key))
                fail(key, why);
            else
                for (const QString& k : e.keys) fail(k, why);
        }
        for (const json& err : doc["errors"]) {
            const QString where = without_number(q(err["section"])).remove(QStringLiteral("_정답"));
            fail(where.isEmpty() ? tab_name(e.tab) : key_of_sheet(where), QStringLiteral("word: error text: ") + q(err["text"]).left(80));
        }
        auto section = [&](const QString& sheet) -> const json* {
            for (const json& s : doc["sections"])
                if (without_number(q(s["title"])) == sheet) return &s;
            return nullptr;
        };
        auto answers = [&](const QString& sheet) -> const json* {
            for (const json& s : doc["answers"])
                if (without_number(q(s["title"])) == sheet + QStringLiteral("_정답")) return &s;
            return nullptr;
        };
        // the cell after the one that holds `title`
        auto answer_cell = [&](const json& answer_section, const QString& title) -> std::optional<QString> {
            for (const json& row : answer_section["rows"])
                for (size_t i = 0; i + 1 < row.size(); ++i)
                    if (q(row[i]).trimmed() == title) return q(row[i + 1]);
            return std::nullopt;
        };
        for (const QString& key : e.keys) {
            const SheetType& t = *std::find_if(std::begin(kTypes), std::end(kTypes),
                                               [&](const SheetType& x) { return key == QString::fromUtf8(x.key); });
            const QString sheet = sheet_of(key);
            const std::vector<Row>& rows = made[key];
            const bool textbook = e.tab == Tab::교재제작;
            const json* s = textbook ? section(QStringLiteral("본문정리")) : section(sheet);
            if (!s) {
                fail(key, QStringLiteral("word: no section"));
                continue;
            }
            for (size_t k = 0; k < rows.size(); ++k) {
                const Row& r = rows[k];
                // the printed item: under its id, or on the mock exam's pages under its number
                const json* item = nullptr;
                for (const json& it : (*s)["items"]) {
                    const QString head = q(it["head"]);
                    if (e.tab == Tab::실전모의 ? head == QStringLiteral("%1.").arg(k + 1) ||
                                                     head.startsWith(QStringLiteral("%1. ").arg(k + 1))
                                               : head == r.id)
                        item = &it;
                }
                const QString where = e.tab == Tab::실전모의 ? QStringLiteral("%1 (%2)").arg(k + 1).arg(r.type_level) : r.id;
                if (!item) {
                    fail(key, QStringLiteral("word: %1 not printed").arg(where));
                    continue;
                }
                QString printed;
                for (const json& p : (*item)["paras"]) printed += q(p) + u'\n';
                const QSet<QString> printed_words = words_of(printed);
                if (printed_share(r.question, printed_words) < 0.5)
                    fail(key, QStringLiteral("word: %1: the question is not printed (%2 of its words)")
                                  .arg(where).arg(printed_share(r.question, printed_words), 0, 'f', 2));
                // the passage stands in every question and every textbook block
                if (e.tab != Tab::자료제작 && printed_share(r.passage, printed_words) < 0.5)
                    fail(key, QStringLiteral("word: %1: the passage is not printed (%2 of its words)")
                                  .arg(where).arg(printed_share(r.passage, printed_words), 0, 'f', 2));
                // the type's mark and box (a mock item takes those of its own type)
                const SheetType* own = &t;
                if (e.tab == Tab::실전모의)
                    for (const SheetType& x : kTypes)
                        if (r.type_level == QString::fromUtf8(x.key)) own = &x;
                // a question's passage stands in its box: the first box is passage text, not a
                // heading or an instruction, and holds the whole passage where the type boxes it whole
                if (e.tab == Tab::문제출제 || e.tab == Tab::실전모의) {
                    const QString box = (*item)["boxed"].empty() ? QString() : q((*item)["boxed"][0]);
                    const QSet<QString> passage_words = words_of(r.passage);
                    const QSet<QString> boxed_words = words_of(box);
                    if (box.trimmed().isEmpty())
                        fail(key, QStringLiteral("word: %1: no box").arg(where));
                    else if (printed_share(box, passage_words) < 0.8)
                        fail(key, QStringLiteral("word: %1: the box holds more than the passage: %2").arg(where, box.left(60)));
                    else if (own->whole_passage_boxed && printed_share(r.passage, boxed_words) < 0.8)
                        fail(key, QStringLiteral("word: %1: the box holds %2 of the passage's words")
                                      .arg(where).arg(printed_share(r.passage, boxed_words), 0, 'f', 2));
                }
                if (*own->mark && !QRegularExpression(QString::fromUtf8(own->mark))
                                        .match(q((*item)["head"]) + u'\n' + printed)
                                        .hasMatch())
                    fail(key, QStringLiteral("word: %1: the question lacks its mark %2").arg(where, QString::fromUtf8(own->mark)));
                if (textbook) {
                    const QString heading = QStringLiteral("► ") + sheet;
                    if (!printed.contains(heading)) fail(key, QStringLiteral("word: %1: no block %2").arg(where, heading));
                } else {
                    // one instruction per question: a mock item shows the exam's own line only,
                    // and no item shows the same line twice
                    QStringList stems;
                    for (const json& l : (*item)["stems"]) stems << q(l);
                    if (e.tab == Tab::실전모의 && stems.size() > 1)
                        fail(key, QStringLiteral("word: %1: two instructions: %2").arg(where, stems.join(" / ")));
                    if (stems.removeDuplicates() > 0)
                        fail(key, QStringLiteral("word: %1: an instruction printed twice: %2").arg(where, stems.join(" / ")));
                }
                // the answer part
                const json* a = answers(e.tab == Tab::실전모의 ? QString::fromUtf8(kMockSheet) : sheet);
                // a mock exam's answer rows show the item's number (the passage id stands in the explanation)
                const QString title = e.tab == Tab::실전모의 ? QStringLiteral("%1.").arg(k + 1) : r.id;
                const bool mock_made = e.tab == Tab::실전모의 && r.type_level.startsWith(QStringLiteral("내용일치"));
                switch (t.answer) {
                    case Answer::None:
                        if (a) fail(key, QStringLiteral("word: an answer section by design without one"));
                        break;
                    case Answer::Passages:
                        if (!a || (*a)["paras"].dump().find(r.id.toStdString()) == std::string::npos)
                            fail(key, QStringLiteral("word: %1: no answer passage").arg(where));
                        break;
                    case Answer::Stored:
                    case Answer::Made:
                    case Answer::Writing: {
                        const std::optional<QString> cell = a ? answer_cell(*a, title) : std::nullopt;
                        if (!cell || cell->trimmed().isEmpty())
                            fail(key, QStringLiteral("word: %1: no answer in the answer part").arg(where));
                        else if (t.answer == Answer::Stored && !mock_made && !squeeze(*cell).contains(squeeze(r.answer)))
                            fail(key, QStringLiteral("word: %1: the answer part shows %2, the row holds %3")
                                          .arg(where, cell->left(40), r.answer.left(40)));
                        break;
                    }
                }
            }
        }

        // LibreOffice: a PDF of A4 pages
        const QString pdf = QDir(out_dir).filePath(QFileInfo(e.docx).completeBaseName() + QStringLiteral(".pdf"));
        if (!converted || !QFileInfo::exists(pdf)) {
            for (const QString& key : e.keys) fail(key, QStringLiteral("libreoffice: no PDF"));
            continue;
        }
        const auto pages = docx_test::read_pdf(pdf);
        if (pages.empty())
            for (const QString& key : e.keys) fail(key, QStringLiteral("libreoffice: no page"));
        for (const auto& page : pages)
            if (std::abs(page.width - 595.3) > 1.0 || std::abs(page.height - 841.9) > 1.0) {
                for (const QString& key : e.keys)
                    fail(key, QStringLiteral("libreoffice: a page of %1 × %2 pt").arg(page.width).arg(page.height));
                break;
            }
    }

    // ---- hwpxjs ---------------------------------------------------------------------------------
    ASSERT_TRUE(QFile::exists(hwpxjs())) << "hwpxjs missing: run scripts/setup-debian.sh";
    for (const Export& e : exports) {
        if (!e.written || e.hwpx.isEmpty()) continue;
        const auto txt = testing_support::run_process(hwpxjs(), {QStringLiteral("txt"), e.hwpx});
        const QString text = QString::fromUtf8(txt.out);
        for (const QString& key : e.keys) {
            if (txt.exit_code != 0) {
                fail(key, QStringLiteral("hwpx: hwpxjs cannot read it: ") + QString::fromUtf8(txt.err).left(200));
                continue;
            }
            const QString sheet = sheet_of(key);
            if (!QRegularExpression(QStringLiteral("(^|\\n)\\d+\\. ") + QRegularExpression::escape(sheet) + QStringLiteral("\\s*(\\n|$)"))
                     .match(text)
                     .hasMatch())
                fail(key, QStringLiteral("hwpx: no section heading"));
            for (const Row& r : made[key])
                if (e.tab != Tab::실전모의 && !text.contains(r.id)) fail(key, QStringLiteral("hwpx: %1 not printed").arg(r.id));
        }
    }

    phase("hwpxjs");
    // ---- the verdict, by type ---------------------------------------------------------------------
    for (const SheetType& t : kTypes) {
        const QStringList& why = failures[QString::fromUtf8(t.key)];
        EXPECT_TRUE(why.isEmpty()) << t.key << " cannot be printed:\n  " << why.join("\n  ").toStdString();
    }
    for (const auto& [key, why] : failures)
        if (std::none_of(std::begin(kTypes), std::end(kTypes), [&name = key](const SheetType& t) { return name == QString::fromUtf8(t.key); }))
            ADD_FAILURE() << key.toStdString() << ":\n  " << why.join("\n  ").toStdString();

}
