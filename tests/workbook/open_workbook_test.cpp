// The open workbook without a window: its start values, and the two guards of its save
// road (a workbook another program changed is not overwritten without asking; no second
// save while one is running), read back with openpyxl.
#include <QFile>
#include <array>
#include <cerrno>
#include <type_traits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/errno_text.h"
#include "platform/xlsx/workbook.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "workbook/open_workbook.h"

// A writer of the workbook cannot leave out whom it tells what it wrote.
static_assert(!std::is_default_constructible_v<SavedInto>);
static_assert(!std::is_convertible_v<std::nullptr_t, SavedInto>);

namespace {

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Another program writes the workbook: openpyxl puts the text into 대기열!A1.
void write_outside(const QString& path, const QString& text) {
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열']['A1']=sys.argv[2]\nwb.save(sys.argv[1])",
        {path, text});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

QString cell_outside(const QString& path, const QString& cell) {
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1])['대기열'][sys.argv[2]].value)", {path, cell});
    return QString::fromUtf8(r.out).trimmed();
}

// The fixture's workbook: 대기열 alone, P1 and "passage one" in its first row.
void write_one_passage(const QString& path) {
    auto wb = xlsx::Workbook::create("대기열");
    wb->sheet("대기열").set_text(1, 1, "P1");
    wb->sheet("대기열").set_text(1, 2, "passage one");
    wb->save_as(path);
}

class OpenWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = home.path() + "/수업.xlsx";
        write_one_passage(path);
        doc.set_prompts({[this](MessageKind, const QString& t, const QString& x) { messages << t + "|" + x; },
                         [this](const QString& t, const QString& x) {
                             asked << t + "|" + x;
                             if (while_asking) while_asking();
                             return answer;
                         },
                         [this](const QString& t, const QString& x) {
                             asked << t + "|" + x;
                             return reply;
                         }});
        ASSERT_TRUE(doc.open_prepared(path, QString(), {}));
    }
    SaveResult save(OpenWorkbook::SaveBy by = OpenWorkbook::SaveBy::Teacher) {
        return doc.save_sheet(doc.path(), doc.get_sheetname(), by);
    }

    testing_support::TempHome home;
    QString path;
    OpenWorkbook doc;
    QStringList messages, asked;
    bool answer = false;                                   // to a yes/no question
    OpenWorkbook::Reply reply = OpenWorkbook::Reply::Cancel;  // to a yes/no/cancel question
    std::function<void()> while_asking;
};

}  // namespace

TEST(OpenWorkbook, StartsWithNoWorkbookAndThirtyEmptyRowsOfTheQueue) {
    testing_support::TempHome home;
    OpenWorkbook doc;
    EXPECT_FALSE(doc.is_open());
    EXPECT_TRUE(doc.get_current_file_saved());
    EXPECT_EQ(doc.get_sheetname(), "대기열");
    EXPECT_TRUE(doc.sheet_selector_values().isEmpty());
    EXPECT_EQ(doc.table().row_count(), 30);
}

TEST_F(OpenWorkbookTest, AWorkbookChangedByAnotherProgramIsNotOverwrittenWithoutAsking) {
    EXPECT_EQ(doc.treeview_loaded_sheet(), "대기열");
    doc.table().set_cell(0, 1, "edited once");
    EXPECT_EQ(save().outcome, SaveOutcome::Wrote);  // nothing changed on disk: no question
    EXPECT_TRUE(asked.isEmpty());

    // changed outside, then "아니오": nothing written
    write_outside(path, "outside");
    const QByteArray outside = bytes_of(path);
    doc.table().set_cell(0, 1, "edited twice");
    testing_support::LogCapture log;
    const SaveResult kept = save();
    EXPECT_EQ(kept.outcome, SaveOutcome::ChangedOnDisk);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("파일 변경 확인|엑셀 파일이 불러온 뒤에 다른 프로그램에서 변경되었습니다.\n(파일 경로: " + path));
    EXPECT_EQ(bytes_of(path), outside);
    EXPECT_TRUE(log.messages().contains(kept.message));
    // the next save asks again; "예" overwrites the sheet with the table
    answer = true;
    EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(cell_outside(path, "A1"), "P1");
    EXPECT_EQ(cell_outside(path, "B1"), "edited twice");

    // this program's own writes (a tool, a run's result), told to the document, are not
    // asked about
    asked.clear();
    {
        auto wb = xlsx::Workbook::open(path);
        wb->append_sheet("주제_Normal").set_text(1, 1, "P1");
        doc.note_saved(path, wb->save());
    }
    EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

// A run's start and "Make Questions" write the table only when it holds an edit the file
// lacks (a save that was declined) and ask before writing it over another program's change,
// saying what each answer does to the run or the window. "아니오" writes nothing and the
// road stops, the log saying why and how to go on; "예" writes the sheet, the road goes on
// and one line names the sheet written over. A failed write stops the road too.
TEST_F(OpenWorkbookTest, ARunsStartAndMakeQuestionsWriteOnlyUnsavedEditsAndSayWhatTheAnswersDo) {
    using By = OpenWorkbook::SaveBy;
    struct Road {
        By by;
        QString yes, no, kept, failed;
    };
    const QString same = "수정한 내용은 창에만 남아 있습니다.";
    const QString again = " 두 변경을 모두 남기려면 시트 목록에서 '대기열' 시트를 다시 골라 파일에 있는 내용을 불러온 "
                          "뒤(창의 수정은 사라집니다) 같은 수정을 다시 ";
    const std::vector<Road> roads = {
        {By::Run, "바꾸고 출제를 시작합니다",
         "아무것도 저장하지 않고 출제도 시작하지 않습니다. 수정한 내용은 창에 그대로 남습니다.",
         "다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았고 출제를 시작하지 않았습니다. (파일 경로: " +
             path + ")\n" + same + again +
             "하고 출제를 시작하세요. 다른 프로그램의 변경 대신 표의 내용으로 출제하려면 출제를 다시 시작하고 '예'를 "
             "누르세요.",
         "수정한 내용을 저장하지 못해 출제를 시작하지 않았습니다. " + same},
        {By::MakeQuestions, "바꾸고 문제 유형 선택 창을 엽니다",
         "아무것도 저장하지 않고 문제 유형 선택 창도 열지 않습니다. 수정한 내용은 창에 그대로 남습니다.",
         "다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았고 문제 유형 선택 창을 열지 않았습니다. (파일 "
         "경로: " +
             path + ")\n" + same + again +
             "하세요. 다른 프로그램의 변경 대신 표의 내용을 남기려면 'Make Questions'를 다시 누르고 '예'를 누르세요.",
         "수정한 내용을 저장하지 못해 문제 유형 선택 창을 열지 않았습니다. " + same},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.yes.toStdString());
        const QString edit = road.yes + " 수정";
        asked.clear();
        answer = false;
        // another program's change alone: nothing written, nothing asked
        write_outside(path, "outside");
        const QByteArray outside = bytes_of(path);
        SaveResult r = save(road.by);
        EXPECT_EQ(r.outcome, SaveOutcome::NothingToSave);
        EXPECT_TRUE(OpenWorkbook::goes_on(r));
        EXPECT_EQ(bytes_of(path), outside);
        EXPECT_TRUE(asked.isEmpty());

        // an edit whose save the teacher declined: asked; "아니오" writes nothing and stops
        doc.table().set_cell(0, 1, edit);
        EXPECT_EQ(save().outcome, SaveOutcome::ChangedOnDisk);
        EXPECT_TRUE(doc.has_held_edit());
        {
            testing_support::LogCapture log;
            r = save(road.by);
            EXPECT_EQ(r.outcome, SaveOutcome::ChangedOnDisk);
            EXPECT_FALSE(OpenWorkbook::goes_on(r));
            ASSERT_EQ(asked.size(), 2);
            EXPECT_EQ(asked[1], "파일 변경 확인|엑셀 파일이 불러온 뒤에 다른 프로그램에서 변경되었습니다.\n(파일 경로: " +
                                    path + ")\n\n'예'를 누르면 '대기열' 시트를 지금 표의 내용으로 " + road.yes +
                                    ". 다른 프로그램이 이 시트에 한 변경은 사라지고, 다른 시트는 지금 파일에 있는 그대로 "
                                    "남습니다.\n'아니오'를 누르면 " + road.no);
            EXPECT_EQ(log.messages(logging::Level::Warning), QStringList{road.kept});
            EXPECT_EQ(bytes_of(path), outside);
            EXPECT_EQ(doc.table().rows()[0][1], edit);
        }
        // "예": written, one line names the sheet written over, then nothing more to save
        answer = true;
        {
            testing_support::LogCapture log;
            r = save(road.by);
            EXPECT_EQ(r.outcome, SaveOutcome::Wrote);
            EXPECT_TRUE(OpenWorkbook::goes_on(r));
            EXPECT_EQ(log.messages(),
                      QStringList{"'대기열' 시트를 표의 내용으로 바꾸어 저장했습니다. 다른 프로그램이 이 시트에 한 변경은 "
                                  "사라졌고, 다른 시트는 파일에 있던 그대로입니다. (파일 경로: " +
                                  path + ")"});
        }
        EXPECT_EQ(cell_outside(path, "A1"), "P1");
        EXPECT_EQ(cell_outside(path, "B1"), edit);
        EXPECT_EQ(save(road.by).outcome, SaveOutcome::NothingToSave);
        EXPECT_EQ(asked.size(), 3);

        // an edit that cannot be written (a text longer than a cell holds) stops the road
        doc.table().set_cell(0, 1, QString(40000, u'x'));
        EXPECT_EQ(save().outcome, SaveOutcome::Failed);
        {
            testing_support::LogCapture log;
            r = save(road.by);
            EXPECT_EQ(r.outcome, SaveOutcome::Failed);
            EXPECT_FALSE(OpenWorkbook::goes_on(r));
            EXPECT_EQ(log.messages(logging::Level::Warning), QStringList{road.failed});
        }
        doc.table().set_cell(0, 1, edit);
        EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
    }
}

// A load that could not read its sheet leaves the table empty and of no sheet: that is no
// edit of the teacher's, a run's start does not write it over the sheet, and a row added to
// it goes into no sheet, the one it was loaded from before nor the one chosen.
TEST_F(OpenWorkbookTest, ATableEmptiedByAFailedLoadIsNoEditToSave) {
    write_outside(path, "outside");
    doc.table().set_cell(0, 1, "edited");
    EXPECT_EQ(save().outcome, SaveOutcome::ChangedOnDisk);
    EXPECT_FALSE(doc.load_sheet(path, "없는 시트"));
    EXPECT_EQ(doc.treeview_loaded_sheet(), QString());
    EXPECT_FALSE(doc.has_held_edit());
    answer = true;
    EXPECT_EQ(save(OpenWorkbook::SaveBy::Run).outcome, SaveOutcome::NothingToSave);
    EXPECT_EQ(cell_outside(path, "B1"), "passage one");

    doc.table().insert_row(0);
    const QByteArray before = bytes_of(path);
    messages.clear();
    // a listed sheet: choosing it again reads it; a sheet the file lacks: one the list offers
    const QStringList refusals = {
        "오류|표가 시트를 불러오지 못한 채로 있어 '대기열' 시트에 저장하지 않았습니다. 시트 목록에서 시트를 다시 골라 "
        "불러온 뒤 다시 하세요.",
        "오류|'없는 시트' 시트가 이제 엑셀 파일에 없습니다(다른 프로그램에서 지웠거나 이름을 바꾸었을 수 있습니다). 표는 "
        "그 시트를 불러오지 못한 채로 있어 어느 시트에도 저장하지 않았습니다. 시트 목록에서 '대기열' 시트처럼 목록에 있는 "
        "시트를 골라 불러온 뒤 다시 하세요."};
    for (const QString& sheet : {QStringLiteral("대기열"), QStringLiteral("없는 시트")}) {
        const SaveResult r = doc.save_sheet(path, sheet);
        EXPECT_EQ(r.outcome, SaveOutcome::Refused);
        EXPECT_EQ(messages.back(), "오류|" + r.message);
    }
    EXPECT_EQ(messages, refusals);
    EXPECT_FALSE(doc.has_held_edit());
    EXPECT_EQ(doc.settle_unsaved_rows(OpenWorkbook::SaveBy::NewFile), Settled::None);
    EXPECT_EQ(bytes_of(path), before);
}

// The held edit is the table's rows differing from its sheet's as last read or written,
// whichever road changed them: what differs is written by a run's start (and by the gate),
// what does not (an empty row added, an edit undone by hand, the padding rows gone) is
// never written, asked about or said.
TEST_F(OpenWorkbookTest, HeldIsTheTableDifferingFromItsSheet) {
    struct Case {
        const char* name;
        std::function<void(SheetTable&)> change;
        bool held;
        QString b1 = "passage one";  // the file's B1 once a run's start has saved
    };
    const std::vector<Case> cases = {
        {"행 추가: an empty row at the end", [](SheetTable& t) { t.append_row(); }, false},
        {"the empty rows at the end removed", [](SheetTable& t) { while (t.row_count() > 1) t.remove_row(1); }, false},
        {"an edit put back by hand",
         [](SheetTable& t) {
             t.set_cell(0, 1, "edited");
             t.set_cell(0, 1, "passage one");
         },
         false},
        {"an edit whose save wrote",
         [this](SheetTable& t) {
             t.set_cell(0, 1, "saved");
             ASSERT_EQ(save().outcome, SaveOutcome::Wrote);
         },
         false, "saved"},
        // the rows as a save writes them, texts trimmed: the one rule of both cases (below)
        {"blanks typed into an empty row at the end", [](SheetTable& t) { t.set_cell(3, 2, " \n "); }, false},
        {"blanks put around a text", [](SheetTable& t) { t.set_cell(0, 1, "  passage one\n"); }, false},
        {"an edit no save was asked for", [](SheetTable& t) { t.set_cell(0, 1, "edited"); }, true, "edited"},
        {"a text typed between blanks", [](SheetTable& t) { t.set_cell(2, 0, " P3 "); }, true},
        {"an empty row put above", [](SheetTable& t) { t.insert_row(0); }, true, QString("None")},
        {"a column past E", [](SheetTable& t) { t.set_cell(0, 7, "note"); }, true},
        {"an edit whose save failed",
         [this](SheetTable& t) {
             t.set_cell(0, 1, QString(40000, u'x'));
             ASSERT_EQ(save().outcome, SaveOutcome::Failed);
             t.set_cell(0, 1, "failed once");
         },
         true, "failed once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_one_passage(path);
        ASSERT_TRUE(doc.load_sheet(path, "대기열"));
        c.change(doc.table());
        EXPECT_EQ(doc.has_held_edit(), c.held);
        const QByteArray before = bytes_of(path);
        testing_support::LogCapture log;
        EXPECT_EQ(save(OpenWorkbook::SaveBy::Run).outcome, c.held ? SaveOutcome::Wrote : SaveOutcome::NothingToSave);
        EXPECT_EQ(cell_outside(path, "B1"), c.b1);
        EXPECT_FALSE(doc.has_held_edit());
        if (!c.held) {
            EXPECT_EQ(doc.settle_unsaved_rows(OpenWorkbook::SaveBy::NewFile), Settled::None);
            EXPECT_EQ(bytes_of(path), before);
            EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join("\n").toStdString();
        }
        EXPECT_TRUE(asked.isEmpty());
    }
}

// The table of no workbook holds unsaved rows by the held edit's own rule, its sheet the empty
// 대기열 the save-as of a new workbook would make: text typed or pasted is one, blanks (what a
// save writes nothing of) are none; a table of no sheet holds none, with a workbook open or not.
TEST_F(OpenWorkbookTest, TheTableOfNoWorkbookHoldsUnsavedRowsByTheSameRule) {
    struct Case {
        const char* name;
        std::function<void(SheetTable&)> change;
        OpenWorkbook::Unsaved unsaved;
    };
    const std::vector<Case> cases = {
        {"nothing typed", [](SheetTable&) {}, OpenWorkbook::Unsaved::None},
        {"blanks and an empty row added",
         [](SheetTable& t) {
             t.set_cell(4, 1, "   ");
             t.append_row();
         },
         OpenWorkbook::Unsaved::None},
        {"a text typed far down", [](SheetTable& t) { t.set_cell(29, 7, " note "); }, OpenWorkbook::Unsaved::TableOfNoWorkbook},
        {"rows pasted", [](SheetTable& t) { t.set_rows({TableRow{"1-1", "a passage"}}); },
         OpenWorkbook::Unsaved::TableOfNoWorkbook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.start_new_file({});
        c.change(doc.table());
        EXPECT_EQ(doc.unsaved_rows(), c.unsaved);
        EXPECT_FALSE(doc.has_held_edit());
        // the same table of no sheet (as a failed load leaves it) holds none
        if (c.unsaved == OpenWorkbook::Unsaved::None) continue;
        doc.table().set_loaded_sheet(QString());
        EXPECT_EQ(doc.unsaved_rows(), OpenWorkbook::Unsaved::None);
    }
}

// A save asked into no sheet while a workbook is open is refused in a box, never a silent
// "no file", and the edit stays held: the gate writes it into the sheet the table came
// from. The selector never shows an empty name while a workbook is open.
TEST_F(OpenWorkbookTest, ASaveIntoNoSheetIsRefusedInABoxAndTheEditHeld) {
    doc.on_sheet_select(QString());
    doc.show_sheet_name(QString());
    doc.set_sheet_names({"대기열"}, QString());
    EXPECT_EQ(doc.get_sheetname(), "대기열");

    doc.table().set_cell(0, 1, "edited");
    const SaveResult r = doc.save_sheet(path, QString());
    EXPECT_EQ(r.outcome, SaveOutcome::Refused);
    EXPECT_FALSE(OpenWorkbook::goes_on(r));
    EXPECT_EQ(messages, QStringList{"오류|저장할 시트가 정해지지 않아 표를 저장하지 않았습니다. 수정한 내용은 창에만 남아 "
                                    "있고, 다른 시트나 다른 파일로 넘어갈 때 표를 불러온 '대기열' 시트에 저장합니다."});
    EXPECT_TRUE(doc.has_held_edit());
    EXPECT_EQ(cell_outside(path, "B1"), "passage one");
    EXPECT_EQ(doc.settle_unsaved_rows(OpenWorkbook::SaveBy::Closing), Settled::Written);
    EXPECT_EQ(cell_outside(path, "B1"), "edited");
}

// A load that finds its sheet removed by another program reads the list of sheets again:
// the removed sheet is not offered, the table stays of no sheet and the selector shows the
// name chosen, outside the list.
TEST_F(OpenWorkbookTest, ASheetAnotherProgramRemovedIsNotOfferedAgain) {
    {
        auto wb = xlsx::Workbook::open(path);
        wb->append_sheet("주제_Normal").set_text(1, 1, "P1");
        wb->append_sheet("제목_Normal").set_text(1, 1, "P1");
        doc.note_saved(path, wb->save());
    }
    doc.set_sheet_names({"대기열", "주제_Normal", "제목_Normal"}, "대기열");
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\ndel wb['주제_Normal']\nwb.save(sys.argv[1])", {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    testing_support::LogCapture log;
    doc.on_sheet_select("주제_Normal");
    EXPECT_EQ(doc.sheet_selector_values(), (QStringList{"대기열", "제목_Normal"}));
    EXPECT_EQ(doc.get_sheetname(), "주제_Normal");
    EXPECT_EQ(doc.treeview_loaded_sheet(), QString());
    EXPECT_EQ(doc.table().row_count(), 0);
    // said in Korean beside the reader's English line, with a sheet the list offers
    const QString gone = "'주제_Normal' 시트가 이제 엑셀 파일에 없습니다(다른 프로그램에서 지웠거나 이름을 바꾸었을 수 "
                         "있습니다).";
    const QString choose = "시트 목록에서 '대기열' 시트처럼 목록에 있는 시트를 골라 불러온 뒤 다시 하세요.";
    EXPECT_EQ(log.messages(logging::Level::Error),
              (QStringList{"Sheet 주제_Normal not found in the workbook.",
                           gone + " 표는 비어 있고 어느 시트에도 저장되지 않습니다. " + choose}));

    // a row operation's save on the emptied table: an "오류" box that says so and advises 대기열
    doc.table().insert_row(0);
    messages.clear();
    EXPECT_EQ(doc.save_sheet(path, doc.get_sheetname()).outcome, SaveOutcome::Refused);
    EXPECT_EQ(messages, QStringList{"오류|" + gone + " 표는 그 시트를 불러오지 못한 채로 있어 어느 시트에도 저장하지 "
                                                   "않았습니다. " + choose});
    // a save of one sheet from a table that holds another is refused by the guard between two
    // sheets, with that guard's own box (not the emptied table's)
    ASSERT_TRUE(doc.load_sheet(path, "제목_Normal"));
    messages.clear();
    EXPECT_EQ(doc.save_sheet(path, "대기열").outcome, SaveOutcome::Refused);
    EXPECT_EQ(messages, QStringList{"Error|WARNING: Attempting to save sheet '대기열' but treeview contains data from "
                                    "'제목_Normal'"});
}

// Every failed write of the teacher's own save is told alike: an "오류" box the first time
// for its cause, saying the edit stays only in the window and the next save writes it, then
// its log line alone, until a save writes; the teacher reads no step of the save.
TEST_F(OpenWorkbookTest, AFailedWriteOfHerOwnSaveIsToldInABoxOnceACause) {
    const QString tail = "\n\n수정한 내용은 창에만 남아 있습니다. 원인이 해결되면 다음에 저장할 때 함께 저장됩니다.";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        messages.clear();
        std::vector<SaveResult> failed;
        {
            const testing_support::FullDisk disk(2048);
            for (const int size : {3000, 30000, 300}) {
                testing_support::LogCapture log;
                doc.table().set_cell(0, 1, QString(size, u'가'));
                failed.push_back(save());
                EXPECT_EQ(log.messages(logging::Level::Error), QStringList{failed.back().message});
            }
        }
        for (const SaveResult& r : failed) {
            EXPECT_EQ(r.outcome, SaveOutcome::Failed);
            EXPECT_TRUE(r.told);
            for (const char* step : {"(복사)", "(쓰기)", "(위치 이동)", "(이름 바꾸기)", "(임시 파일)", "(닫기)"})
                EXPECT_FALSE(r.message.contains(step)) << r.message.toStdString();
        }
        ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
        EXPECT_EQ(messages[0], "오류|" + failed[0].message + tail);
        EXPECT_TRUE(failed[0].message.contains("파일이 너무 큽니다")) << failed[0].message.toStdString();
        // another cause is a box of its own
        doc.table().set_cell(0, 1, QString(40000, u'x'));
        const SaveResult overlong = save();
        EXPECT_EQ(overlong.outcome, SaveOutcome::Failed);
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[1], "오류|" + overlong.message + tail);
        // once a save writes, a failure is told anew
        doc.table().set_cell(0, 1, "written");
        EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
        EXPECT_EQ(cell_outside(path, "B1"), "written");
    }
}

// The workbook moved away while open: each save of the teacher's says so in the log pane,
// the first in a box too, and the edit is held; once the file is back the next save writes
// it, and a new absence is told in a box again. Choosing the sheet again, as the box of a
// road that stops advises, drops the edit and the log says it is gone.
TEST_F(OpenWorkbookTest, AWorkbookMovedAwayIsToldAtTheTeachersSave) {
    const QString moved = home.path() + "/옮긴 파일.xlsx";
    const QString failed = "'대기열' 시트를 저장하지 못했습니다: 파일을 찾을 수 없습니다: " + path;
    const QString box = "오류|" + failed +
                        "\n\n수정한 내용은 창에만 남아 있습니다. 엑셀 파일을 원래 자리에 되돌려 놓으면 다음에 저장할 때 "
                        "함께 저장됩니다.";
    for (int away = 1; away <= 2; ++away) {
        SCOPED_TRACE(away);
        ASSERT_TRUE(QFile::rename(path, moved));
        messages.clear();
        for (int edit = 1; edit <= 2; ++edit) {
            testing_support::LogCapture log;
            doc.table().insert_row(0, TableRow{QStringLiteral("new %1-%2").arg(away).arg(edit)});
            const SaveResult r = save();
            EXPECT_EQ(r.outcome, SaveOutcome::Failed);
            EXPECT_EQ(log.messages(logging::Level::Error), QStringList{failed});
            EXPECT_TRUE(doc.has_held_edit());
        }
        EXPECT_EQ(messages, QStringList{box});
        ASSERT_TRUE(QFile::rename(moved, path));
        EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
        EXPECT_EQ(cell_outside(path, "A1"), QStringLiteral("new %1-2").arg(away));
        EXPECT_EQ(cell_outside(path, "A2"), QStringLiteral("new %1-1").arg(away));
        EXPECT_FALSE(doc.has_held_edit());
    }

    ASSERT_TRUE(QFile::rename(path, moved));
    doc.table().set_cell(0, 1, "edited");
    ASSERT_EQ(save().outcome, SaveOutcome::Failed);
    testing_support::LogCapture log;
    answer = true;  // "예" to reading the file over the edit
    doc.on_sheet_select("대기열");
    EXPECT_TRUE(log.messages().contains("'대기열' 시트를 파일에서 다시 불러오지 못했습니다. 창에만 남아 있던 수정은 "
                                        "사라졌습니다. (파일 경로: " + path + ")"))
        << log.messages().join("\n").toStdString();
    EXPECT_FALSE(doc.has_held_edit());
}

// The review window's step and its closing save the table as the teacher's own save does,
// and their question says that after "아니오" the step or the closing does not happen.
TEST_F(OpenWorkbookTest, TheReviewWindowsQuestionSaysTheStepOrTheClosingWaits) {
    struct Road {
        OpenWorkbook::SaveBy by;
        QString goes, no, stayed;
    };
    const std::vector<Road> roads = {
        {OpenWorkbook::SaveBy::ReviewStep, "다른 행으로 넘어갑니다", "다른 행으로 넘어가지도 않습니다",
         "다른 행으로 넘어가지 않았습니다"},
        {OpenWorkbook::SaveBy::ReviewTypeStep, "다른 유형의 시트로 넘어갑니다", "다른 유형의 시트로 넘어가지도 않습니다",
         "다른 유형의 시트로 넘어가지 않았습니다"},
        {OpenWorkbook::SaveBy::ReviewClose, "검토창을 닫습니다", "검토창도 닫지 않습니다", "검토창을 닫지 않았습니다"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.goes.toStdString());
        write_outside(path, "outside");
        asked.clear();
        answer = false;
        testing_support::LogCapture log;
        EXPECT_EQ(save(road.by).outcome, SaveOutcome::ChangedOnDisk);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].endsWith("'예'를 누르면 '대기열' 시트를 지금 표의 내용으로 바꾸고 " + road.goes +
                                      ". 다른 프로그램이 이 시트에 한 변경은 사라지고, 다른 시트는 지금 파일에 있는 그대로 "
                                      "남습니다.\n'아니오'를 누르면 아무것도 저장하지 않고 " + road.no +
                                      ". 수정한 내용은 창에 그대로 남습니다."))
            << asked[0].toStdString();
        EXPECT_TRUE(log.messages(logging::Level::Warning)
                        .value(0)
                        .startsWith("다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았고 " + road.stayed + "."));
        answer = true;
        EXPECT_EQ(save(road.by).outcome, SaveOutcome::Wrote);
        EXPECT_EQ(cell_outside(path, "A1"), "P1");
    }
}

// Renaming whose write of a held edit fails hands the failure to its dialog, which says it
// in its own box and stays open: the document shows no box of its own.
TEST_F(OpenWorkbookTest, RenamingWhoseWriteFailsHandsItsDialogTheFailure) {
    doc.table().set_cell(0, 1, QString(40000, u'x'));
    ASSERT_EQ(save().outcome, SaveOutcome::Failed);
    messages.clear();
    const OpenWorkbook::RenameResult r = doc.rename_to(home.path() + "/새 이름.xlsx");
    EXPECT_FALSE(r.renamed);
    EXPECT_TRUE(r.failure.endsWith("'대기열' 시트를 저장하지 않았습니다.")) << r.failure.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(doc.path(), path);
}

// A disk with no room for the save is told in Korean, not in the system's English.
TEST_F(OpenWorkbookTest, AFullDiskIsToldInKorean) {
    doc.table().set_cell(0, 1, QString(3000, u'가'));
    SaveResult r;
    {
        const testing_support::FullDisk disk(2048);
        r = save();
    }
    EXPECT_EQ(r.outcome, SaveOutcome::Failed);
    EXPECT_TRUE(r.message.contains("파일이 너무 큽니다")) << r.message.toStdString();
    EXPECT_FALSE(r.message.contains("File too large"));
    EXPECT_EQ(errno_text(ENOSPC), "디스크 공간이 부족합니다");
    EXPECT_EQ(cell_outside(path, "B1"), "passage one");
}

// Cleaning the passage ids before the make-questions window keeps an edit the file lacks:
// the table's ids are cleaned where they stand instead of the sheet being read over it.
TEST_F(OpenWorkbookTest, CleaningTheIdsKeepsAnEditTheFileLacks) {
    write_outside(path, " P1\n");
    ASSERT_TRUE(doc.load_sheet(path, "대기열"));
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열']['C1']='outside'\nwb.save(sys.argv[1])",
        {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    doc.table().set_cell(0, 1, "edited");
    EXPECT_EQ(save().outcome, SaveOutcome::ChangedOnDisk);

    doc.normalize_passage_ids_in_excel(path);
    EXPECT_EQ(cell_outside(path, "A1"), "P1");
    EXPECT_EQ(doc.table().cell(0, 0), "P1");
    EXPECT_EQ(doc.table().cell(0, 1), "edited");
    EXPECT_TRUE(doc.has_held_edit());
    answer = true;
    EXPECT_EQ(save(OpenWorkbook::SaveBy::Run).outcome, SaveOutcome::Wrote);
    EXPECT_EQ(cell_outside(path, "B1"), "edited");
}

// Another program's change stays a change after this program read it again and saved over
// it (a run's re-read): the table, loaded before it, is not written over it unasked. Saves
// of ours made from the version the table knows are not asked about.
TEST_F(OpenWorkbookTest, AChangeStaysAChangeAfterARunReadItAgainAndSavedOverIt) {
    auto our_save = [&](int row) {
        auto wb = xlsx::Workbook::open(path);
        wb->sheet("대기열").set_text(row, 1, "run");
        doc.note_saved(path, wb->save());
    };
    our_save(5);
    our_save(6);
    doc.table().set_cell(0, 1, "edited");
    EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
    EXPECT_TRUE(asked.isEmpty());

    write_outside(path, "outside");
    our_save(7);
    doc.table().set_cell(0, 1, "edited again");
    EXPECT_EQ(save().outcome, SaveOutcome::ChangedOnDisk);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(cell_outside(path, "A1"), "outside");
}

TEST_F(OpenWorkbookTest, ASaveAskedForWhileOneIsRunningWritesNothing) {
    write_outside(path, "outside");
    const QByteArray outside = bytes_of(path);
    // while the question is open, something asks for another save
    std::optional<SaveResult> inner;
    while_asking = [&] {
        doc.table().set_cell(0, 1, "from inside the question");
        inner = save();
    };
    testing_support::LogCapture log;
    EXPECT_EQ(save().outcome, SaveOutcome::ChangedOnDisk);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->outcome, SaveOutcome::Busy);
    EXPECT_TRUE(log.messages().contains(inner->message));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(bytes_of(path), outside);

    // a save started by a listener of `saved` is a second save too
    answer = true;
    while_asking = {};
    std::optional<SaveResult> from_listener;
    QObject::connect(&doc, &OpenWorkbook::saved, &doc, [&] {
        if (!from_listener) from_listener = save();
    });
    EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
    ASSERT_TRUE(from_listener);
    EXPECT_EQ(from_listener->outcome, SaveOutcome::Busy);
    EXPECT_EQ(cell_outside(path, "B1"), "from inside the question");
    // once the first has ended, the next save goes on
    EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
}

// What the question says "예" and "아니오" do is what they do: "예" writes the table into the
// shown sheet alone (the other program's rows there are gone, its other sheets stay as it
// left them); "아니오" writes nothing, keeps the edit in the table, and its line in the log
// pane says how to keep both.
TEST_F(OpenWorkbookTest, TheChangedFileQuestionSaysWhatYesAndNoDo) {
    doc.table().set_cell(0, 1, "edited");
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열']['A3']='outside row'\n"
        "wb.create_sheet('주제_Normal')['A1']='outside sheet'\nwb.save(sys.argv[1])",
        {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QByteArray outside = bytes_of(path);

    testing_support::LogCapture log;
    const SaveResult kept = save();
    EXPECT_EQ(kept.outcome, SaveOutcome::ChangedOnDisk);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "파일 변경 확인|엑셀 파일이 불러온 뒤에 다른 프로그램에서 변경되었습니다.\n(파일 경로: " + path +
                            ")\n\n'예'를 누르면 '대기열' 시트를 지금 표의 내용으로 바꿉니다. 다른 프로그램이 이 시트에 한 "
                            "변경은 사라지고, 다른 시트는 지금 파일에 있는 그대로 남습니다.\n"
                            "'아니오'를 누르면 저장하지 않습니다. 수정한 내용은 창에 그대로 남습니다.");
    EXPECT_EQ(log.messages(logging::Level::Warning),
              QStringList{"다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았습니다. (파일 경로: " + path +
                          ")\n수정한 내용은 창에만 남아 있습니다. 두 변경을 모두 남기려면 시트 목록에서 '대기열' 시트를 "
                          "다시 골라 파일에 있는 내용을 불러온 뒤(창의 수정은 사라집니다) 같은 수정을 다시 하세요."});
    EXPECT_EQ(bytes_of(path), outside);
    EXPECT_EQ(doc.table().rows()[0][1], "edited");  // the edit stays in the window

    answer = true;
    {
        testing_support::LogCapture yes_log;
        EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
        EXPECT_EQ(yes_log.messages(),
                  QStringList{"'대기열' 시트를 표의 내용으로 바꾸어 저장했습니다. 다른 프로그램이 이 시트에 한 변경은 "
                              "사라졌고, 다른 시트는 파일에 있던 그대로입니다. (파일 경로: " +
                              path + ")"});
    }
    const auto back = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\n"
        "print(wb.sheetnames, wb['대기열']['A1'].value, wb['대기열']['B1'].value, wb['대기열']['A3'].value,"
        " wb['주제_Normal']['A1'].value)",
        {path});
    EXPECT_EQ(QString::fromUtf8(back.out).trimmed(), "['대기열', '주제_Normal'] P1 edited None outside sheet");
}

// The way the log names after "아니오": the shown sheet chosen again in the sheet list reads
// the file's version over the edit, and the edit made again is saved beside the other
// program's change without a question.
TEST_F(OpenWorkbookTest, ChoosingTheShownSheetAgainReadsTheFilesVersionSoBothChangesStay) {
    write_outside(path, "outside");
    doc.table().set_cell(0, 1, "edited");
    EXPECT_EQ(save().outcome, SaveOutcome::ChangedOnDisk);
    answer = true;  // "예" to reading the file over the edit
    doc.on_sheet_select("대기열");
    EXPECT_EQ(doc.table().cell(0, 0), "outside");
    EXPECT_EQ(doc.table().cell(0, 1), "passage one");
    EXPECT_FALSE(doc.has_held_edit());

    doc.table().set_cell(0, 1, "edited");
    EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].startsWith("다시 불러오기 확인|")) << asked[1].toStdString();
    EXPECT_EQ(cell_outside(path, "A1"), "outside");
    EXPECT_EQ(cell_outside(path, "B1"), "edited");
}

// The sheet list's activation fires also for a click on the shown sheet that only closes the
// list. With an edit held there (her save failed: a full disk, the workbook moved away) the
// click asks before it reads the file over the edit: "아니오", the default, keeps the edit,
// which the next save writes once the cause is gone; "예" reads the file's version (an empty
// table of no sheet when the file is not there) and the log says the edit is gone. With
// nothing held the click asks and reads nothing.
TEST_F(OpenWorkbookTest, TheShownSheetChosenAgainAsksBeforeItDropsAHeldEdit) {
    const QString moved = home.path() + "/옮긴 파일.xlsx";
    auto write_three = [this] {
        auto wb = xlsx::Workbook::create("대기열");
        for (int r = 1; r <= 3; ++r) wb->sheet("대기열").set_text(r, 1, QStringLiteral("P%1").arg(r));
        wb->save_as(path);
    };
    write_three();
    ASSERT_TRUE(doc.load_sheet(path, "대기열"));
    const QByteArray untouched = bytes_of(path);
    doc.on_sheet_select("대기열");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(bytes_of(path), untouched);
    EXPECT_EQ(doc.table().cell(0, 0), "P1");

    const QString yes_no =
        "'예'를 누르면 '대기열' 시트를 파일에서 다시 불러옵니다. 창에만 남아 있던 수정은 사라지고, %1\n'아니오'를 누르면 "
        "아무것도 불러오지 않습니다. 수정한 내용은 창에 그대로 남고, %2";
    struct Cause {
        const char* name;
        bool gone;
        QString question;
    };
    const std::vector<Cause> causes = {
        {"a full disk", false,
         yes_no.arg(QString("표에는 파일에 있는 내용이 보입니다."), QString("다음에 저장할 때 다시 저장을 시도합니다."))},
        {"the workbook moved away", true,
         yes_no.arg(QString("엑셀 파일이 그 자리에 없어 표는 빈 채로 남습니다."),
                    QString("엑셀 파일을 원래 자리에 되돌려 놓으면 다음에 저장할 때 함께 저장됩니다."))},
    };
    for (const Cause& cause : causes) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(cause.name) + (yes ? ", 예" : ", 아니오"));
            write_three();
            ASSERT_TRUE(doc.load_sheet(path, "대기열"));
            // her first deletion, whose save fails
            {
                testing_support::FullDisk disk;
                if (cause.gone)
                    ASSERT_TRUE(QFile::rename(path, moved));
                else
                    disk.fill(2048);
                doc.table().remove_row(0);
                ASSERT_EQ(save().outcome, SaveOutcome::Failed);
                ASSERT_TRUE(doc.has_held_edit());

                asked.clear();
                answer = yes;
                testing_support::LogCapture log;
                doc.on_sheet_select("대기열");
                ASSERT_EQ(asked.size(), 1);
                EXPECT_EQ(asked[0], "다시 불러오기 확인|'대기열' 시트에 파일에 저장되지 않은 수정이 창에만 남아 있습니다.\n"
                                    "(파일 경로: " + path + ")\n\n" + cause.question);
                if (!yes) {
                    EXPECT_EQ(doc.table().cell(0, 0), "P2");
                    EXPECT_TRUE(doc.has_held_edit());
                    EXPECT_EQ(doc.treeview_loaded_sheet(), "대기열");
                } else {
                    EXPECT_TRUE(log.messages().contains(
                        "'대기열' 시트를 " +
                        QString(cause.gone ? "파일에서 다시 불러오지 못했습니다" : "파일에 있는 내용으로 다시 불러왔습니다") +
                        ". 창에만 남아 있던 수정은 사라졌습니다. (파일 경로: " + path + ")"))
                        << log.messages().join("\n").toStdString();
                    EXPECT_FALSE(doc.has_held_edit());
                    EXPECT_EQ(doc.table().cell(0, 0), cause.gone ? QString() : QStringLiteral("P1"));
                }
                EXPECT_EQ(doc.get_sheetname(), "대기열");
                // room made, the file back
                if (cause.gone) {
                    ASSERT_TRUE(QFile::rename(moved, path));
                }
            }
            if (yes && cause.gone) {
                // a table of no sheet: nothing of it goes anywhere, and the file keeps P1
                EXPECT_EQ(doc.treeview_loaded_sheet(), QString());
                EXPECT_EQ(cell_outside(path, "A1"), "P1");
                continue;
            }
            // the next save, of a second edit, writes what the table holds
            doc.table().set_cell(0, 1, "second edit");
            ASSERT_EQ(save().outcome, SaveOutcome::Wrote);
            EXPECT_EQ(cell_outside(path, "A1"), yes ? "P1" : "P2");  // the first deletion kept on "아니오"
            EXPECT_EQ(cell_outside(path, "B1"), "second edit");
        }
    }
}

// Renaming the workbook saves the table first; with no edit of the teacher's there is
// nothing to save: nothing is asked and another program's change stays.
TEST_F(OpenWorkbookTest, RenamingWritesNoTableWithoutAnEditOverAnotherProgramsChange) {
    write_outside(path, "from another program");
    const QString renamed = home.path() + "/수업2.xlsx";
    const OpenWorkbook::RenameResult r = doc.rename_to(renamed);
    EXPECT_TRUE(r.renamed);
    EXPECT_EQ(r.failure, QString());
    EXPECT_TRUE(asked.isEmpty()) << asked.join("\n").toStdString();
    EXPECT_EQ(cell_outside(renamed, "A1"), "from another program");
}

// Renaming over an edit kept out of a file another program changed follows the rule of
// opening a workbook, said in the question: "예" writes the edit and renames, "아니오"
// renames without writing (the edit stays in the window), "취소" renames nothing. The lines
// of "예" and "아니오" name no path that is gone a moment later.
TEST_F(OpenWorkbookTest, RenamingOverAnotherProgramsChangeDoesWhatTheAnswerSays) {
    using Reply = OpenWorkbook::Reply;
    const QString both = "수정한 내용은 창에만 남아 있습니다. 두 변경을 모두 남기려면 시트 목록에서 '대기열' 시트를 다시 "
                         "골라 파일에 있는 내용을 불러온 뒤(창의 수정은 사라집니다) 같은 수정을 다시 하세요.";
    struct Case {
        Reply reply;
        bool renamed;
        std::function<QString(const QString& from)> log;
    };
    const std::vector<Case> cases = {
        {Reply::Yes, true,
         [](const QString&) {
             // no path: the file is renamed a moment later
             return QStringLiteral("'대기열' 시트를 표의 내용으로 바꾸어 저장했습니다. 다른 프로그램이 이 시트에 한 변경은 "
                                   "사라졌고, 다른 시트는 파일에 있던 그대로입니다.");
         }},
        {Reply::No, true,
         [&](const QString&) { return "다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았습니다.\n" + both; }},
        {Reply::Cancel, false,
         [&](const QString& from) {
             return "다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았고 파일명을 변경하지 않았습니다. (파일 "
                    "경로: " +
                    from + ")\n" + both;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const QString from = doc.path();
        const QString to = home.path() + QStringLiteral("/수업-%1.xlsx").arg(++n);
        const QString outside = QStringLiteral("outside %1").arg(n);  // a change each time
        write_outside(from, outside);
        const QString edit = QStringLiteral("edited %1").arg(n), before = cell_outside(from, "B1");
        doc.table().set_cell(0, 1, edit);
        answer = false;  // held in the window: the teacher's own save declined
        ASSERT_EQ(save().outcome, SaveOutcome::ChangedOnDisk);
        asked.clear();
        reply = c.reply;
        testing_support::LogCapture log;
        const OpenWorkbook::RenameResult r = doc.rename_to(to);
        EXPECT_EQ(r.renamed, c.renamed);
        EXPECT_EQ(r.failure, QString());
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], "파일 변경 확인|엑셀 파일이 불러온 뒤에 다른 프로그램에서 변경되었습니다.\n(파일 경로: " + from +
                                ")\n\n'예'를 누르면 '대기열' 시트를 지금 표의 내용으로 바꾸고 파일명을 변경합니다. 다른 "
                                "프로그램이 이 시트에 한 변경은 사라지고, 다른 시트는 지금 파일에 있는 그대로 남습니다.\n"
                                "'아니오'를 누르면 아무것도 저장하지 않고 파일명을 변경합니다. 수정한 내용은 창에 그대로 "
                                "남습니다.\n'취소'를 누르면 파일명을 변경하지 않습니다. 수정한 내용은 창에 그대로 남습니다.");
        EXPECT_EQ(log.messages(logging::Level::Warning), QStringList{c.log(from)});
        const QString now = c.renamed ? to : from;
        EXPECT_EQ(doc.path(), now);
        EXPECT_EQ(QFile::exists(from), !c.renamed);
        const bool yes = c.reply == Reply::Yes;
        EXPECT_EQ(cell_outside(now, "A1"), yes ? doc.table().cell(0, 0) : outside);
        EXPECT_EQ(cell_outside(now, "B1"), yes ? edit : before);
        EXPECT_EQ(doc.table().cell(0, 1), edit);
        EXPECT_EQ(doc.has_held_edit(), !yes);
        answer = true;  // "예" to reading the file over the edit
        doc.on_sheet_select("대기열");  // the file's version, for the next case
    }
}

// "Make Questions" reads 대기열 again before its checks; when the file or the sheet cannot
// be read, the table keeps what it showed and the failure comes back to be told, in the
// teacher's words (the reader's own in the log).
TEST_F(OpenWorkbookTest, ReadingTheSheetAgainKeepsTheTableWhenItCannotBeRead) {
    struct Case {
        const char* name;
        const char* script;  // what happens to the file (argv[1])
        QString failure;     // how the failure's text begins
    };
    const std::vector<Case> cases = {
        {"the file gone", "import os, sys\nos.remove(sys.argv[1])",
         "파일 접근 오류:\n\n파일을 찾을 수 없습니다: " + path},
        {"no 대기열", "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열'].title='다른 시트'\n"
                     "wb.save(sys.argv[1])",
         "파일에 '대기열' 시트가 없습니다."},
        {"its sheet damaged",
         "import sys, zipfile\nsrc=zipfile.ZipFile(sys.argv[1]).infolist()\nz=zipfile.ZipFile(sys.argv[1])\n"
         "parts={i.filename: z.read(i.filename) for i in src}\nz.close()\n"
         "parts['xl/worksheets/sheet1.xml']=b'<worksheet><sheetData><row r=\"1\"><c r='\n"
         "with zipfile.ZipFile(sys.argv[1], 'w') as out:\n    [out.writestr(n, b) for n, b in parts.items()]",
         QStringLiteral("'대기열' 시트를 읽지 못했습니다. 파일이 손상되었거나")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_one_passage(path);
        ASSERT_TRUE(doc.load_sheet(path, "대기열"));
        doc.table().set_cell(1, 0, "P2");
        doc.table().set_cell(1, 1, "shown, not saved");
        const std::vector<TableRow> shown = doc.table().rows();
        const auto r = testing_support::run_python(c.script, {path});
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();

        testing_support::LogCapture log;
        const QString failure = doc.reread_sheet(path, "대기열");
        EXPECT_FALSE(failure.isEmpty());
        EXPECT_TRUE(failure.startsWith(c.failure)) << c.name << ": " << failure.toStdString();
        EXPECT_EQ(log.messages(logging::Level::Error).size(), 1) << log.messages().join("\n").toStdString();
        EXPECT_FALSE(failure.contains("xl/")) << failure.toStdString();
        EXPECT_TRUE(doc.table().rows() == shown);
        EXPECT_EQ(doc.treeview_loaded_sheet(), "대기열");
    }
    // a file that reads: the table shows it
    auto wb = xlsx::Workbook::create("대기열");
    wb->sheet("대기열").set_text(1, 1, "P9");
    wb->save_as(path);
    EXPECT_EQ(doc.reread_sheet(path, "대기열"), QString());
    EXPECT_EQ(doc.table().cell(0, 0), "P9");
    EXPECT_EQ(doc.table().cell(1, 0), "");
    EXPECT_EQ(doc.table().row_count(), 30);
    EXPECT_FALSE(doc.has_held_edit());
}

// Reading the sheet again fills the table only when the table would look otherwise (other
// rows, another sheet, the stripes an edit left): the usual press of "Make Questions" finds
// what the table shows and repaints nothing.
TEST_F(OpenWorkbookTest, ReadingTheSheetAgainFillsTheTableOnlyWhenItLooksOtherwise) {
    auto write = [&](const QStringList& ids) {
        auto wb = xlsx::Workbook::create("대기열");
        for (int r = 0; r < ids.size(); ++r) {
            wb->sheet("대기열").set_text(r + 1, 1, ids[r]);
            wb->sheet("대기열").set_text(r + 1, 2, "passage " + ids[r]);
        }
        wb->save_as(path);
    };
    write({"P1", "P2"});
    ASSERT_TRUE(doc.load_sheet(path, "대기열"));
    int fills = 0;
    QObject::connect(&doc, &OpenWorkbook::rows_changed, [&] { ++fills; });
    EXPECT_EQ(doc.reread_sheet(path, "대기열"), QString());
    EXPECT_EQ(fills, 0);
    doc.on_treeview_change();  // the stripes of a change
    fills = 0;
    EXPECT_EQ(doc.reread_sheet(path, "대기열"), QString());
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(doc.table().odd_color(), SheetTable::kOddColorAfterLoad);
    write({"P1", "P3"});
    EXPECT_EQ(doc.reread_sheet(path, "대기열"), QString());
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(doc.table().cell(1, 0), "P3");
}

// What moves only the file's times (touched, its mode changed and back, a hard link made and
// removed, an extended attribute as sync clients set) is no change: the teacher's save asks
// nothing and writes, whether another program wrote the file the table was read from or
// this program did. A change of its content asks, also one written into the file at the
// same size with its times put back.
TEST_F(OpenWorkbookTest, OnlyItsTimesMovingIsNoChangeAndAsksNothing) {
    const QByteArray native = QFile::encodeName(path);
    const QByteArray link = native + ".link";
    struct stat st {};
    auto times_of = [&] {
        EXPECT_EQ(::stat(native.constData(), &st), 0);
        return std::array<timespec, 2>{st.st_atim, st.st_mtim};
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool asks;
    };
    const Case cases[] = {
        {"touched",
         [&] {
             auto t = times_of();
             t[1].tv_sec += 10;
             ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), t.data(), 0), 0);
         },
         false},
        {"its mode changed and back",
         [&] {
             times_of();
             ASSERT_EQ(::chmod(native.constData(), 0600), 0);
             ASSERT_EQ(::chmod(native.constData(), st.st_mode & 07777), 0);
         },
         false},
        {"a hard link made and removed",
         [&] {
             ASSERT_EQ(::link(native.constData(), link.constData()), 0);
             ASSERT_EQ(::unlink(link.constData()), 0);
         },
         false},
        {"an extended attribute set",
         [&] { ASSERT_EQ(::setxattr(native.constData(), "user.sync.status", "synced", 6, 0), 0) << std::strerror(errno); },
         false},
        {"written into at the same size, its times put back",
         [&] {
             const auto t = times_of();
             QByteArray bytes = bytes_of(path);
             const qsizetype record = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));  // the last entry's directory record
             ASSERT_GT(record, 0);
             bytes[record + 12] = static_cast<char>(bytes[record + 12] ^ 1);  // its time
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(bytes);
             f.close();
             ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), t.data(), 0), 0);
         },
         true},
        {"another program's save", [&] { write_outside(path, "outside, changed"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // the table read from another program's file, then from our own save of it
        write_outside(path, QStringLiteral("outside"));
        ASSERT_TRUE(doc.load_sheet(path, "대기열"));
        for (const QString& edit : {QString::fromUtf8(c.name), QStringLiteral("again")}) {
            asked.clear();
            doc.table().set_cell(0, 1, edit);
            c.change();
            EXPECT_EQ(save().outcome, c.asks ? SaveOutcome::ChangedOnDisk : SaveOutcome::Wrote) << edit.toStdString();
            EXPECT_EQ(asked.size(), c.asks ? 1 : 0) << edit.toStdString();
            if (c.asks) break;
            EXPECT_EQ(cell_outside(path, "B1"), edit);
        }
    }
}

// The version the document knows is the one the fill's own open read, and a save asks about
// the file it opened to write over: another program's save right after the fill read the
// sheet, as the teacher's save starts, or while its question is open, is asked about and
// never written over unasked.
TEST_F(OpenWorkbookTest, AnotherProgramsSaveAroundTheReadOrTheSaveIsAskedAbout) {
    struct Case {
        const char* name;
        bool after_fill;  // else as the save starts
    };
    int n = 0;
    for (const Case c : {Case{"right after the fill read its sheet", true}, Case{"as the save starts", false}}) {
        SCOPED_TRACE(c.name);
        const QString outside = QStringLiteral("outside %1").arg(++n);
        ASSERT_TRUE(doc.load_sheet(path, "대기열"));
        asked.clear();
        answer = false;
        bool fired = false;
        auto once = [&] {
            if (fired) return;
            fired = true;
            write_outside(path, outside);
        };
        doc.set_seams_for_tests(c.after_fill ? OpenWorkbook::Seams{.after_fill = once} : OpenWorkbook::Seams{.before_save_opens = once});
        if (c.after_fill) {
            ASSERT_TRUE(doc.load_sheet(path, "대기열"));
        }
        doc.table().set_cell(0, 1, QStringLiteral("edited %1").arg(n));
        EXPECT_EQ(save().outcome, SaveOutcome::ChangedOnDisk);
        EXPECT_TRUE(fired);
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(cell_outside(path, "A1"), outside);
        doc.set_seams_for_tests({});
        answer = true;  // "예" to reading the file over the edit
        doc.on_sheet_select("대기열");  // the file's version, for the next case
    }

    // another program's save while the question is open: the package refuses to write over
    // it, and the file it put there is asked about again
    doc.table().set_cell(0, 1, "edited again");
    write_outside(path, "outside, asked");
    asked.clear();
    answer = true;
    while_asking = [&] {
        while_asking = {};
        write_outside(path, "outside, while asked");
    };
    EXPECT_EQ(save().outcome, SaveOutcome::Wrote);
    EXPECT_EQ(asked.size(), 2);  // "예" to the first, then asked about the file written meanwhile
    EXPECT_EQ(cell_outside(path, "A1"), doc.table().cell(0, 0));  // the sheet is the table's
    EXPECT_EQ(cell_outside(path, "B1"), "edited again");
}

// A write that fails after the teacher answered "예" (another program removed the sheet) is
// a box in Korean, as the read road says it, and the edit stays in the window; a road that
// stops on a failed write (here "New File") tells it in a box too.
TEST_F(OpenWorkbookTest, AFailedWriteAfterYesIsABoxInKorean) {
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열'].title='다른 시트'\nwb.save(sys.argv[1])",
        {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    doc.table().set_cell(0, 1, "edited");
    answer = true;
    reply = OpenWorkbook::Reply::Yes;
    const SaveResult failed = save();
    EXPECT_EQ(failed.outcome, SaveOutcome::Failed);
    EXPECT_TRUE(failed.told);
    EXPECT_EQ(asked.size(), 1);
    const QString missing = "'대기열' 시트를 저장하지 못했습니다: 파일에 '대기열' 시트가 없습니다.";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "오류|" + missing + "\n\n수정한 내용은 창에만 남아 있습니다. 원인이 해결되면 다음에 저장할 때 함께 저장됩니다.");
    EXPECT_TRUE(doc.has_held_edit());

    messages.clear();
    EXPECT_EQ(doc.settle_unsaved_rows(OpenWorkbook::SaveBy::NewFile), Settled::Kept);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "오류|" + missing +
                               "\n\n수정한 내용을 저장하지 못해 새 파일을 시작하지 않았습니다. 수정한 내용은 창에만 남아 "
                               "있습니다. 수정한 내용 없이 계속하려면 시트 목록에서 '대기열' 시트를 다시 골라 파일에 "
                               "있는 내용을 불러온 뒤 다시 하세요.");
    EXPECT_FALSE(messages.join("").contains("does not exist"));
    EXPECT_EQ(doc.table().cell(0, 1), "edited");
}

// The gate before a road that refills the table or leaves the workbook: an edit held only in
// the window is written ("예", or without a question when the file is unchanged), dropped
// ("아니오": the table shows the file's version, as the log says) or kept ("취소", a failed
// write); with none held nothing is asked or written.
TEST_F(OpenWorkbookTest, TheGateWritesDropsOrKeepsAHeldEdit) {
    using Reply = OpenWorkbook::Reply;
    const QByteArray untouched = bytes_of(path);
    EXPECT_EQ(doc.settle_unsaved_rows(OpenWorkbook::SaveBy::Closing), Settled::None);
    EXPECT_EQ(bytes_of(path), untouched);
    EXPECT_TRUE(asked.isEmpty());

    struct Case {
        const char* name;
        std::optional<Reply> reply;  // none: the file unchanged, nothing asked
        Settled fate;
        QString line;
    };
    const std::vector<Case> cases = {
        {"예", Reply::Yes, Settled::Written,
         "'대기열' 시트를 표의 내용으로 바꾸어 저장했습니다. 다른 프로그램이 이 시트에 한 변경은 사라졌고, 다른 시트는 "
         "파일에 있던 그대로입니다. (파일 경로: " + path + ")"},
        {"아니오", Reply::No, Settled::Dropped,
         "다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았습니다. 표에서 수정한 내용 대신 파일에 있는 "
         "내용이 남습니다. (파일 경로: " + path + ")"},
        {"취소", Reply::Cancel, Settled::Kept,
         "다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았고 로그아웃하지 않았습니다. (파일 경로: " + path +
             ")\n수정한 내용은 창에만 남아 있습니다. 두 변경을 모두 남기려면 시트 목록에서 '대기열' 시트를 다시 골라 파일에 "
             "있는 내용을 불러온 뒤(창의 수정은 사라집니다) 같은 수정을 다시 하세요."},
        {"the file unchanged", std::nullopt, Settled::Written,
         "창에만 남아 있던 수정을 '대기열' 시트에 저장했습니다. (파일 경로: " + path + ")"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString edit = QStringLiteral("held %1").arg(++n), outside = QStringLiteral("outside %1").arg(n);
        if (c.reply) {
            // kept out of another program's change by "아니오" to the teacher's own save
            write_outside(path, outside);
            doc.table().set_cell(0, 1, edit);
            answer = false;
            ASSERT_EQ(save().outcome, SaveOutcome::ChangedOnDisk);
        } else {
            // kept by a failed write (a text longer than a cell holds), then made writable
            doc.table().set_cell(0, 1, QString(40000, u'x'));
            ASSERT_EQ(save().outcome, SaveOutcome::Failed);
            doc.table().set_cell(0, 1, edit);
        }
        ASSERT_TRUE(doc.has_held_edit());
        asked.clear();
        reply = c.reply.value_or(Reply::Cancel);
        testing_support::LogCapture log;
        EXPECT_EQ(doc.settle_unsaved_rows(OpenWorkbook::SaveBy::LoggingOut), c.fate);
        EXPECT_EQ(asked.size(), c.reply ? 1 : 0);
        if (c.reply) {
            EXPECT_TRUE(asked[0].endsWith("'아니오'를 누르면 아무것도 저장하지 않고 로그아웃합니다. 표에서 수정한 내용은 "
                                          "사라집니다.\n'취소'를 누르면 로그아웃하지 않습니다. 수정한 내용은 창에 그대로 "
                                          "남습니다."))
                << asked[0].toStdString();
        }
        EXPECT_TRUE(log.messages().contains(c.line)) << log.messages().join("\n").toStdString();
        const bool written = c.fate == Settled::Written;
        EXPECT_EQ(cell_outside(path, "B1"), written ? edit : QStringLiteral("passage one"));
        EXPECT_EQ(doc.table().cell(0, 1), c.fate == Settled::Dropped ? QStringLiteral("passage one") : edit);
        EXPECT_EQ(doc.has_held_edit(), c.fate == Settled::Kept);
        if (c.fate == Settled::Kept) {
            answer = true;  // "예" to reading the file over the edit
            doc.on_sheet_select("대기열");  // the way the log names: the file's version, the edit gone
            EXPECT_EQ(doc.table().cell(0, 1), "passage one");
            EXPECT_FALSE(doc.has_held_edit());
        }
        if (written) {
            doc.table().set_cell(0, 1, "passage one");
            ASSERT_EQ(save().outcome, SaveOutcome::Wrote);
        }
    }
}

// "아니오" at the gate lets the rows go at once where the road goes on as she answers
// (closing: nothing is left for the end), and only once the road goes on where it may yet
// stop after her answer (opening, "New File", an import into a new set): a road that stops
// leaves them as they were, its line saying the road did not happen, never that they went.
// Both cases of unsaved rows: an edit held over another program's change, and a table of no
// workbook.
TEST_F(OpenWorkbookTest, NoLetsTheRowsGoOnlyOnceTheRoadGoesOn) {
    using By = OpenWorkbook::SaveBy;
    struct Road {
        By by;
        bool waits;
        QString goes, stayed;
    };
    const std::vector<Road> roads = {
        {By::Closing, false, "프로그램을 닫습니다", "프로그램을 닫지 않았습니다"},
        {By::Opening, true, "고른 파일을 엽니다", "고른 파일을 열지 않았습니다"},
        {By::NewFile, true, "새 파일을 시작합니다", "새 파일을 시작하지 않았습니다"},
        {By::ImportNewSet, true, "'새로운 파일로 저장'을 계속합니다", "'새로운 파일로 저장'을 하지 않았습니다"},
    };
    int n = 0;
    for (const bool held_edit : {true, false}) {
        for (const Road& road : roads) {
            for (const bool goes_on : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1, road %2, %3")
                                 .arg(held_edit ? "held edit" : "table of no workbook")
                                 .arg(static_cast<int>(road.by))
                                 .arg(goes_on ? "goes on" : "stops")
                                 .toStdString());
                const QString edit = QStringLiteral("typed %1").arg(++n);
                if (held_edit) {
                    ASSERT_TRUE(doc.open_prepared(path, QString(), {}));
                    {
                        // another writer of the file (not this document's saves)
                        auto wb = xlsx::Workbook::open(path);
                        wb->sheet("대기열").set_text(1, 3, QStringLiteral("outside %1").arg(n));
                        wb->save();
                    }
                    doc.table().set_cell(0, 1, edit);
                    answer = false;
                    ASSERT_EQ(save().outcome, SaveOutcome::ChangedOnDisk);
                } else {
                    doc.start_new_file({});
                    doc.table().set_rows({TableRow{"1-1", edit}});
                }
                const OpenWorkbook::Unsaved unsaved = doc.unsaved_rows();
                ASSERT_NE(unsaved, OpenWorkbook::Unsaved::None);
                const QByteArray file = bytes_of(path);
                reply = OpenWorkbook::Reply::No;
                testing_support::LogCapture log;
                {
                    OpenWorkbook::Settlement settled = doc.settle_unsaved_rows_pending(road.by);
                    EXPECT_EQ(settled.settled(), Settled::Dropped);
                    EXPECT_EQ(doc.unsaved_rows(), road.waits ? unsaved : OpenWorkbook::Unsaved::None);
                    if (goes_on) settled.go_on();
                }
                const QString where = " (파일 경로: " + path + ")";
                const QString dropped_line =
                    held_edit ? "다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았습니다. 표에서 수정한 내용 "
                                "대신 파일에 있는 내용이 남습니다." + where
                              : "표에 입력한 내용을 저장하지 않고 " + road.goes + ".";
                const QString stayed_line =
                    held_edit ? "다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았고 " + road.stayed + "." +
                                    where + "\n수정한 내용은 창에만 남아 있습니다."
                              : road.stayed + ". 입력한 내용은 표에 그대로 남아 있습니다.";
                const bool dropped = goes_on || !road.waits;
                const QStringList lines = log.messages();
                EXPECT_EQ(lines.count(dropped_line), dropped ? 1 : 0) << lines.join("\n").toStdString();
                EXPECT_EQ(lines.filter(stayed_line).size(), dropped ? 0 : 1) << lines.join("\n").toStdString();
                EXPECT_EQ(doc.unsaved_rows(), dropped ? OpenWorkbook::Unsaved::None : unsaved);
                EXPECT_EQ(doc.table().cell(0, 1), dropped ? (held_edit ? "passage one" : "") : edit);
                EXPECT_EQ(bytes_of(path), file);  // nothing written
            }
        }
    }
}

// "Make Questions", a run's start and opening another workbook with an edit held in the
// window whose workbook was moved away: no road goes on as if it were written; an "오류" box
// says the file is not there and the edit stays.
TEST_F(OpenWorkbookTest, AHeldEditWhoseFileIsGoneStopsTheRoadInABox) {
    using By = OpenWorkbook::SaveBy;
    doc.table().set_cell(0, 1, QString(40000, u'x'));
    ASSERT_EQ(save().outcome, SaveOutcome::Failed);
    doc.table().set_cell(0, 1, "edited");
    ASSERT_TRUE(QFile::rename(path, home.path() + "/옮긴 파일.xlsx"));
    for (const By by : {By::MakeQuestions, By::Run, By::Opening}) {
        messages.clear();
        const SaveResult r = doc.save_sheet(path, "대기열", by);
        EXPECT_EQ(r.outcome, SaveOutcome::Failed);
        EXPECT_FALSE(OpenWorkbook::goes_on(r));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("오류|'대기열' 시트를 저장하지 못했습니다: 파일을 찾을 수 없습니다: " + path))
            << messages[0].toStdString();
        EXPECT_TRUE(doc.has_held_edit());
    }
}
