// The checks before the make-questions window: the 대기열 table check with its exact
// messages, word counting, and the order of the opening steps over a fake main frame.
#include <gtest/gtest.h>

#include <QStringList>

#include "make_questions/pre_open_check.h"
#include "platform/xlsx/workbook.h"

using namespace make_questions;

namespace {

QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("word%1").arg(i);
    return w.join(QStringLiteral(" \n\t "));
}

std::vector<QueueRow> rows_of(std::initializer_list<std::pair<const char*, QString>> rows) {
    std::vector<QueueRow> out;
    for (const auto& [id, text] : rows) out.push_back({QString::fromUtf8(id), text});
    return out;
}

}  // namespace

TEST(PreOpenQueueCheck, CountsWordsAtRunsOfWhiteSpace) {
    EXPECT_EQ(count_words(QString()), 0);
    EXPECT_EQ(count_words(QStringLiteral("   \n\t ")), 0);
    EXPECT_EQ(count_words(QStringLiteral("  one  two\u3000three\n\nfour ")), 4);
    EXPECT_EQ(count_words(words(801)), 801);
}

TEST(PreOpenQueueCheck, FirstFailingRowAndItsMessage) {
    const QString ok = words(60);
    struct Case {
        const char* name;
        std::vector<QueueRow> rows;
        bool limits;
        int row;  // -1: passes
        QString message;
    };
    const std::vector<Case> cases = {
        {"49 words too short", rows_of({{"A1", words(49)}}), true, 0,
         QStringLiteral("오류: 1행 (지문번호: A1)\n지문이 너무 짧습니다 (현재 49단어, 50단어 이상 필요)")},
        {"50 words pass", rows_of({{"A1", words(50)}}), true, -1, {}},
        {"800 words pass", rows_of({{"A1", words(800)}}), true, -1, {}},
        {"801 words too long", rows_of({{"", QString()}, {" B2 ", words(801)}}), true, 1,
         QStringLiteral("오류: 2행 (지문번호: B2)\n지문이 너무 깁니다 (현재 801단어, 800단어 미만 필요)")},
        {"id without passage in row 4", rows_of({{"1", ok}, {"", QString()}, {"3", ok}, {"4", QStringLiteral("  ")}}),
         true, 3, QStringLiteral("오류: 4행\n 반드시 '지문번호'와 '지문' 모두가 입력되어 있어야 합니다.")},
        {"passage without id", rows_of({{" ", ok}}), true, 0,
         QStringLiteral("오류: 1행\n 반드시 '지문번호'와 '지문' 모두가 입력되어 있어야 합니다.")},
        {"duplicate ids in rows 2 and 5 (blanks around)",
         rows_of({{"1", ok}, {"dup", ok}, {"3", ok}, {"4", ok}, {" dup ", ok}}), true, 4,
         QStringLiteral("오류: 2, 5행 (지문번호: dup)\n지문번호가 동일한 지문이 있습니다. 지문번호는 모두 달라야 합니다.")},
        {"exempt account skips word limits", rows_of({{"1", words(3)}, {"2", words(900)}}), false, -1, {}},
        {"exempt account still checks duplicates", rows_of({{"1", words(3)}, {"1", words(3)}}), false, 1,
         QStringLiteral("오류: 1, 2행 (지문번호: 1)\n지문번호가 동일한 지문이 있습니다. 지문번호는 모두 달라야 합니다.")},
        {"short text reported before the duplicate", rows_of({{"1", ok}, {"1", words(10)}}), true, 1,
         QStringLiteral("오류: 2행 (지문번호: 1)\n지문이 너무 짧습니다 (현재 10단어, 50단어 이상 필요)")},
        {"all rows empty pass", rows_of({{"", QString()}, {" ", QStringLiteral("\n")}}), true, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fault = check_queue_rows(c.rows, c.limits);
        if (c.row < 0) {
            EXPECT_FALSE(fault.has_value());
            continue;
        }
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->row, c.row);
        EXPECT_EQ(fault->message, c.message);
    }
}

namespace {

class FakeFrame : public PreOpenHost {
public:
    bool edit = false, busy = false, exempt = false;
    QString path = QStringLiteral("/tmp/book.xlsx");
    QString save_as_answer;  // what the save-as step gives
    QString sheet = kQueueSheet;
    std::vector<QueueRow> rows;
    QStringList events;

    bool edit_mode() const override { return edit; }
    void reset_completion_count() override { events << QStringLiteral("reset"); }
    QString workbook_path() const override { return path; }
    void box(const QString& kind, const QString& title, const QString& text) override {
        events << kind + QStringLiteral("|") + title + QStringLiteral("|") + text;
    }
    QString save_new_workbook() override {
        events << QStringLiteral("save-as");
        return save_as_answer;
    }
    void adopt_new_workbook(const QString& p) override {
        path = p;
        events << QStringLiteral("adopt ") + p;
    }
    void log(const QString& line) override { events << QStringLiteral("log ") + line; }
    bool processing() const override { return busy; }
    QString shown_sheet() const override { return sheet; }
    std::vector<QueueRow> table_rows() const override { return rows; }
    bool word_limits_apply() const override { return !exempt; }
    void open_review_window_for_row(int row) override { events << QStringLiteral("review %1").arg(row); }
    QString unreadable;   // what the refresh of 대기열 answers: the failure's text, or empty
    bool saved = true;    // what the save of 대기열 answers
    QString refresh_queue_sheet(const QString& p) override {
        events << QStringLiteral("refresh ") + p;
        return unreadable;
    }
    bool save_queue_sheet(const QString& p) override {
        events << QStringLiteral("save ") + p;
        return saved;
    }
    // What the id cleaning and the read after it find: column A of 대기열 holding the name
    // of the step that read it, or, when the step's failure is set, nothing and that failure.
    QString cleaning_failure, reading_failure;
    ColumnARead normalize_passage_ids(const QString& p) override {
        events << QStringLiteral("normalize ") + p;
        return read_by(QStringLiteral("cleaning"), p, cleaning_failure);
    }
    ColumnARead read_column_a(const QString& p) override {
        events << QStringLiteral("read ") + p;
        return read_by(QStringLiteral("reading"), p, reading_failure);
    }
    // the window, with the read its lists are filled from
    void open_question_checkbox(WorkbookColumnA column_a) override {
        events << QStringLiteral("open ") + column_a.path + u' ' + column_a.sheets.at(0).cells.join(u',');
    }

private:
    static ColumnARead read_by(const QString& step, const QString& p, const QString& failure) {
        if (!failure.isEmpty()) return {std::nullopt, failure};
        return {WorkbookColumnA{p, {{kQueueSheet, {step}}}}, QString()};
    }
};

}  // namespace

TEST(PreOpenSteps, RefusalsComeInOrder) {
    {
        FakeFrame f;
        f.edit = true;
        EXPECT_FALSE(pre_open_question_checkbox(f));
        EXPECT_EQ(f.events, QStringList{QStringLiteral(
                                "info|편집모드|편집모드에서는 문제 출제를 할 수 없습니다.\n정상 로그인 후 사용하세요.")});
    }
    {  // busy: refused before any row is checked (the bad row is never reported)
        FakeFrame f;
        f.busy = true;
        f.rows = rows_of({{"1", QString()}});
        EXPECT_FALSE(pre_open_question_checkbox(f));
        EXPECT_EQ(f.events, (QStringList{QStringLiteral("reset"),
                                          QStringLiteral("error|Error|진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' "
                                                         "버튼을 눌러 기존 작업을 중단하세요.")}));
    }
    {  // a faulty row: its box, then the review window on it; nothing saved or opened
        FakeFrame f;
        f.rows = rows_of({{"1", words(60)}, {"2", words(49)}});
        EXPECT_FALSE(pre_open_question_checkbox(f));
        ASSERT_EQ(f.events.size(), 4);
        EXPECT_EQ(f.events[1], QStringLiteral("refresh /tmp/book.xlsx"));
        EXPECT_TRUE(f.events[2].startsWith(QStringLiteral("error|오류|오류: 2행 (지문번호: 2)")));
        EXPECT_EQ(f.events[3], QStringLiteral("review 1"));
    }
}

TEST(PreOpenSteps, QueueIsSavedNormalisedAndTheWindowOpens) {
    FakeFrame f;
    f.rows = rows_of({{"1", words(60)}, {"", QString()}});
    EXPECT_TRUE(pre_open_question_checkbox(f));
    EXPECT_EQ(f.events, (QStringList{QStringLiteral("reset"), QStringLiteral("refresh /tmp/book.xlsx"),
                                      QStringLiteral("save /tmp/book.xlsx"), QStringLiteral("normalize /tmp/book.xlsx"),
                                      QStringLiteral("open /tmp/book.xlsx cleaning")}));
}

// 대기열 is read again before the checks (the table then shows what the file holds), and a
// save that must not go on (the teacher kept another program's change, or the write
// failed) opens nothing; 대기열 that cannot be read is neither checked nor saved, and a box
// says so with the failure.
TEST(PreOpenSteps, NoWindowWhenTheQueueCannotBeReadOrItsEditStaysUnsaved) {
    {
        FakeFrame f;
        f.rows = rows_of({{"1", words(60)}});
        f.saved = false;
        EXPECT_FALSE(pre_open_question_checkbox(f));
        EXPECT_EQ(f.events, (QStringList{QStringLiteral("reset"), QStringLiteral("refresh /tmp/book.xlsx"),
                                          QStringLiteral("save /tmp/book.xlsx")}));
    }
    // 대기열 unreadable: its box names the sheet once, in the failure where that names it
    const QString not_opened = QStringLiteral("문제 유형 선택 창을 열지 않았습니다.\n\n");
    struct Case {
        QString failure, box;
    };
    const Case cases[] = {
        {QStringLiteral("파일에 '대기열' 시트가 없습니다."), not_opened + QStringLiteral("파일에 '대기열' 시트가 없습니다.")},
        {QStringLiteral("'대기열' 시트를 읽지 못했습니다. 파일이 손상되었거나 다른 프로그램이 파일을 쓰는 중입니다."),
         not_opened + QStringLiteral("'대기열' 시트를 읽지 못했습니다. 파일이 손상되었거나 다른 프로그램이 파일을 쓰는 중입니다.")},
        {QStringLiteral("파일 접근 오류:\n\n파일을 찾을 수 없습니다: /tmp/book.xlsx"),
         QStringLiteral("'대기열' 시트를 읽지 못해 ") + not_opened + QStringLiteral("파일 접근 오류:\n\n파일을 찾을 수 없습니다: /tmp/book.xlsx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.toStdString());
        FakeFrame f;
        f.rows = rows_of({{"1", QString()}});  // would fail the check
        f.unreadable = c.failure;
        EXPECT_FALSE(pre_open_question_checkbox(f));
        EXPECT_EQ(f.events, (QStringList{QStringLiteral("reset"), QStringLiteral("refresh /tmp/book.xlsx"),
                                          QStringLiteral("error|오류|") + c.box}));
    }
}

TEST(PreOpenSteps, OtherSheetShownSkipsTheQueue) {
    FakeFrame f;
    f.sheet = QStringLiteral("빈칸추론_Normal");
    f.rows = rows_of({{"1", QString()}});  // would fail the check on 대기열
    EXPECT_TRUE(pre_open_question_checkbox(f));
    EXPECT_EQ(f.events, (QStringList{QStringLiteral("reset"), QStringLiteral("normalize /tmp/book.xlsx"),
                                      QStringLiteral("open /tmp/book.xlsx cleaning")}));
}

// The window's lists are filled from the id cleaning's read. When the cleaning cannot read
// the workbook, a box names the file and why, and the workbook is read once more: the window
// opens on that read, or, when it fails too, a box says so and nothing opens.
TEST(PreOpenSteps, AnUnreadableWorkbookIsToldAndReadOnceMore) {
    const QString cut = QStringLiteral("'유형4_Normal' 시트를 읽지 못했습니다. 파일이 손상되었거나 다른 프로그램이 파일을 쓰는 "
                                       "중입니다.");
    {
        FakeFrame f;
        f.rows = rows_of({{"1", words(60)}});
        f.cleaning_failure = cut;
        EXPECT_TRUE(pre_open_question_checkbox(f));
        EXPECT_EQ(f.events.mid(3), (QStringList{QStringLiteral("normalize /tmp/book.xlsx"), QStringLiteral("read /tmp/book.xlsx"),
                                                QStringLiteral("error|오류|'book.xlsx' 파일의 지문번호를 정리하지 못했습니다.\n\n") +
                                                    cut + QStringLiteral("\n\n파일을 다시 읽어 문제 유형 선택 창을 엽니다."),
                                                QStringLiteral("open /tmp/book.xlsx reading")}));
    }
    {
        FakeFrame f;
        f.sheet = QStringLiteral("빈칸추론_Normal");
        f.cleaning_failure = QStringLiteral("엑셀 파일로 읽을 수 없습니다.");
        f.reading_failure = cut;
        EXPECT_FALSE(pre_open_question_checkbox(f));
        EXPECT_EQ(f.events, (QStringList{QStringLiteral("reset"), QStringLiteral("normalize /tmp/book.xlsx"),
                                          QStringLiteral("read /tmp/book.xlsx"),
                                          QStringLiteral("error|오류|'book.xlsx' 파일을 읽지 못해 문제 유형 선택 창을 열지 "
                                                         "않았습니다.\n\n") +
                                              cut +
                                              QStringLiteral("\n\n다른 프로그램(동기화 프로그램 등)이 파일을 쓰는 "
                                                             "중이었다면, 끝난 뒤에 'Make Questions'를 다시 눌러 주세요.")}));
    }
}

TEST(PreOpenSteps, EmptyQueueStopsAfterTheSave) {
    FakeFrame f;
    f.rows = rows_of({{"", QString()}, {"", QString()}});
    EXPECT_FALSE(pre_open_question_checkbox(f));
    EXPECT_EQ(f.events.last(), QStringLiteral("warning|경고|입력된 지문이 없습니다. 메인화면의 빈 행을 더블클릭한 후 "
                                              "지문을 입력하세요."));
    EXPECT_TRUE(f.events.contains(QStringLiteral("save /tmp/book.xlsx")));
    EXPECT_FALSE(f.events.last().startsWith(QStringLiteral("open")));
}

TEST(PreOpenSteps, NewTableIsSavedFirstOrNothingOpens) {
    {
        FakeFrame f;
        f.path.clear();
        f.save_as_answer = QStringLiteral("/tmp/new.xlsx");
        f.rows = rows_of({{"1", words(55)}});
        EXPECT_TRUE(pre_open_question_checkbox(f));
        EXPECT_EQ(f.events, (QStringList{
                                QStringLiteral("reset"),
                                QStringLiteral("info|Info|문제를 출제하기 전에 현재 파일을 먼저 저장해야 합니다. 'OK'를 "
                                               "클릭하면 파일을 저장합니다."),
                                QStringLiteral("save-as"), QStringLiteral("adopt /tmp/new.xlsx"),
                                QStringLiteral("log ★[알림] 저장 성공"), QStringLiteral("log (파일 경로: /tmp/new.xlsx)"),
                                QStringLiteral("log 삭제/덮어쓰기 주의!"),
                                QStringLiteral("log ★Make Questions를 클릭하여 출제를 시작하세요.\n"),
                                QStringLiteral("refresh /tmp/new.xlsx"), QStringLiteral("save /tmp/new.xlsx"), QStringLiteral("normalize /tmp/new.xlsx"),
                                QStringLiteral("open /tmp/new.xlsx cleaning")}));
    }
    {  // cancelled: the table check still runs, then nothing opens
        FakeFrame f;
        f.path.clear();
        f.rows = rows_of({{"1", words(10)}});
        EXPECT_FALSE(pre_open_question_checkbox(f));
        EXPECT_EQ(f.events.last(), QStringLiteral("review 0"));
        FakeFrame g;
        g.path.clear();
        g.rows = rows_of({{"1", words(60)}});
        EXPECT_FALSE(pre_open_question_checkbox(g));
        EXPECT_EQ(g.events.last(), QStringLiteral("save-as"));
    }
}

// The example workbook the repository ships opens, and its 대기열 passes the checks a run
// makes before the make-questions window opens (word limits included).
TEST(PreOpenQueueCheck, ShippedExampleWorkbookPasses) {
    auto wb = xlsx::Workbook::open(QStringLiteral(TOLVEX_SOURCE_DIR "/examples/sample_passages.xlsx"));
    ASSERT_TRUE(wb);
    ASSERT_EQ(wb->sheet_names().value(0), QStringLiteral("대기열"));
    const xlsx::Sheet& queue = wb->sheet(QStringLiteral("대기열"));
    std::vector<QueueRow> rows;
    for (int r = 1; r <= queue.max_row(); ++r) rows.push_back({queue.text(r, 1), queue.text(r, 2)});
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, QStringLiteral("sample-01"));  // a passage in row 1: no header row
    EXPECT_FALSE(check_queue_rows(rows, true).has_value());
}
