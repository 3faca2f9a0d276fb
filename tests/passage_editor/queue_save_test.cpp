// The save of the preview rows into 대기열 through a fake main window, read back with
// openpyxl.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "editor_fakes.h"
#include "passage_editor/queue_save.h"
#include "core/app_state.h"
#include "support/log_capture.h"
#include "support/test_support.h"

using namespace passage_editor;
using editor_test::Box;
using editor_test::FakeHost;
using editor_test::words;

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A workbook written by openpyxl: 대기열 with these rows (None for an empty cell) and a
// second sheet.
QString make_workbook(const QString& path, const QString& rows_python) {
    const auto r = testing_support::run_python(
        QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\nws.title = '대기열'\n"
                       "for row in %1:\n    ws.append(row)\nwb.create_sheet('빈칸추론_Normal')\nwb.save(sys.argv[1])\n")
            .arg(rows_python),
        {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.constData();
    return path;
}

// 대기열 as openpyxl reads it: the values of columns A and B of every row.
QJsonArray queue_rows(const QString& path) {
    const auto r = testing_support::run_python(
        QStringLiteral("import sys, json, openpyxl\nws = openpyxl.load_workbook(sys.argv[1])['대기열']\n"
                       "print(json.dumps([[c.value for c in row[:2]] for row in ws.iter_rows(max_col=2)]))"),
        {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).array();
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(QueueSave, CheckLinesRefuseAndWriteNothing) {
    testing_support::TempHome home;
    const QString path = make_workbook(home.path() + "/book.xlsx", "[['E1', 'old'], [None, None], ['E2', 'older']]");
    const QByteArray before = bytes(path);
    FakeHost host;
    QString workbook = path;
    const std::vector<PreviewRow> preview{{"A1", words(49)}, {"A2", words(701)}, {"A3", ""}, {"", words(60)}};
    EXPECT_EQ(append_content_to_main_treeview(host, workbook, preview), QueueSaveOutcome::CheckFailed);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].kind, "error");
    EXPECT_EQ(host.boxes[0].title, "오류");
    EXPECT_EQ(host.boxes[0].text,
              "다음 오류를 수정해주세요:\n\n"
              "• 행 1: 지문번호 'A1'의 지문이 너무 짧습니다 (현재 49단어, 50단어 이상 필요)\n"
              "• 행 2: 지문번호 'A2'의 지문이 너무 깁니다 (현재 701단어, 700단어 이하 필요)\n"
              "• 행 3: 지문번호 'A3'에 지문 내용이 없습니다.\n"
              "• 행 4: 지문 내용은 있지만 지문번호가 없습니다.");
    EXPECT_EQ(bytes(path), before);
    EXPECT_FALSE(host.calls.contains("save 대기열"));
    // the main table shows 대기열 freshly loaded, as the file holds it: the empty rows are
    // left out only with the rows a save writes
    ASSERT_EQ(host.table.size(), 30u);
    EXPECT_EQ(host.table[1].value(0), "");
    EXPECT_EQ(host.table[2].value(0), "E2");
    EXPECT_EQ(host.path_label_updates, 0);
}

TEST(QueueSave, AppendsAfterTheEarlierRowsLogsAndSetsTheLabel) {
    testing_support::TempHome home;
    // the folder's name in decomposed form: the label, log and recent files get NFC
    const QString folder = home.path() + u'/' + QStringLiteral("학교").normalized(QString::NormalizationForm_D);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = make_workbook(folder + "/book.xlsx",
                                       "[['E1', 'old'], [None, None], ['E2', 'older'], [None, None]]");
    FakeHost host;
    QString workbook = path;
    testing_support::LogCapture log(QStringLiteral("app"), logging::Level::Info);
    const std::vector<PreviewRow> preview{{"P1", words(50)}, {"P2", words(700)}};
    EXPECT_EQ(append_content_to_main_treeview(host, workbook, preview), QueueSaveOutcome::Saved);
    EXPECT_TRUE(host.boxes.empty());
    const QJsonArray rows = queue_rows(path);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toArray()[0].toString(), "E1");
    EXPECT_EQ(rows[1].toArray()[0].toString(), "E2");
    EXPECT_EQ(rows[2].toArray()[0].toString(), "P1");
    EXPECT_EQ(rows[2].toArray()[1].toString(), words(50));
    EXPECT_EQ(rows[3].toArray()[1].toString(), words(700));
    const QString nfc = path.normalized(QString::NormalizationForm_C);
    ASSERT_NE(nfc, path);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("★[알림] 저장 성공\n(파일 경로: %1)\n삭제/덮어쓰기 주의!\n"
                                                     "★Make Questions를 클릭하여 출제를 시작하세요.\n")
                                          .arg(nfc)));
    EXPECT_EQ(host.path_label_updates, 1);  // with its row count, made where the count is made
    EXPECT_EQ(host.recent.value(0), nfc);
    EXPECT_EQ(host.calls, (QStringList{"selector " + path, "load 대기열", "save 대기열"}));
    EXPECT_GE(host.restripes, 1);
    EXPECT_EQ(host.run_button_refreshes, 2);
}

TEST(QueueSave, EmptyPreviewAndNoWorkbook) {
    testing_support::TempHome home;
    FakeHost host;
    QString workbook;
    EXPECT_EQ(append_content_to_main_treeview(host, workbook, {}), QueueSaveOutcome::EmptyPreview);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Information");
    EXPECT_EQ(host.boxes[0].text, "'대기열 미리보기'가 비어 있습니다.");
    EXPECT_TRUE(host.calls.isEmpty());

    // the prompt cancelled: the error box, nothing else
    host.boxes.clear();
    host.file_saved = false;
    EXPECT_EQ(append_content_to_main_treeview(host, workbook, {{"P1", words(60)}}), QueueSaveOutcome::NoWorkbook);
    EXPECT_EQ(host.calls, QStringList{"prompt"});
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Error");
    EXPECT_EQ(host.boxes[0].text, "파일이 선택되지 않았습니다. 파일을 먼저 생성하거나 열어주세요.");
    EXPECT_TRUE(workbook.isEmpty());

    // the prompt makes a workbook: the save goes on into it
    host.boxes.clear();
    host.calls.clear();
    const QString made = home.path() + "/new.xlsx";
    host.prompt = [&] {
        auto wb = xlsx::Workbook::create(kQueueSheet);
        wb->save_as(made);
        host.current_file = made;
        host.file_saved = true;
    };
    EXPECT_EQ(append_content_to_main_treeview(host, workbook, {{"P1", words(60)}}), QueueSaveOutcome::Saved);
    EXPECT_EQ(workbook, made);
    const QJsonArray rows = queue_rows(made);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toArray()[0].toString(), "P1");
}

TEST(QueueSave, AFailedOwnWriteIsReportedAndStopsTheSave) {
    testing_support::TempHome home;
    const QString path = make_workbook(home.path() + "/book.xlsx", "[['E1', 'old']]");
    FakeHost host;
    host.after_main_save = [&] {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    };
    QString workbook = path;
    testing_support::LogCapture log(QStringLiteral("app"), logging::Level::Info);
    EXPECT_EQ(append_content_to_main_treeview(host, workbook, {{"P1", words(60)}}), QueueSaveOutcome::WriteFailed);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Error");
    EXPECT_TRUE(host.boxes[0].text.startsWith("'대기열' 저장 중 오류가 발생했습니다: ")) << host.boxes[0].text.toStdString();
    EXPECT_GT(host.boxes[0].text.size(), QStringLiteral("'대기열' 저장 중 오류가 발생했습니다: ").size());
    EXPECT_EQ(host.path_label_updates, 0);
    EXPECT_TRUE(host.recent.isEmpty());
    for (const QString& m : log.messages()) EXPECT_FALSE(m.contains("저장 성공"));
    // the appended rows stand in the main table
    EXPECT_EQ(host.table.back().value(0), "P1");
}

// The main window's save of the rows did not write them (kept out of another program's
// change, or failed): the editor writes nothing of its own over the file, the main table
// shows 대기열 from the file again (no rows of the editor's held there), and the passages
// stay in the editor; a failure the save has not told yet is a box.
TEST(QueueSave, RowsTheMainSaveDidNotWriteAreNotWrittenOverTheFile) {
    testing_support::TempHome home;
    const QString path = make_workbook(home.path() + "/book.xlsx", "[['E1', 'old']]");
    struct Case {
        const char* name;
        SaveResult answer;
        bool box;
    };
    const std::vector<Case> cases = {
        {"kept out of another program's change", {SaveOutcome::ChangedOnDisk, QStringLiteral("kept")}, false},
        {"a failure told in its box", {SaveOutcome::Failed, QStringLiteral("disk full"), std::nullopt, true}, false},
        {"a failure not told yet", {SaveOutcome::Failed, QStringLiteral("disk full")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = bytes(path);
        FakeHost host;
        host.main_save = c.answer;
        QString workbook = path;
        EXPECT_EQ(append_content_to_main_treeview(host, workbook, {{"P1", words(60)}}), QueueSaveOutcome::WriteFailed);
        EXPECT_EQ(bytes(path), before);
        EXPECT_EQ(host.notes, 0);
        EXPECT_EQ(host.calls.filter("load 대기열").size(), 2);  // read again after the save
        EXPECT_EQ(host.table.front().value(0), "E1");
        EXPECT_EQ(host.table.at(1).value(0), "");  // no P1 left in the main table
        ASSERT_EQ(host.boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(host.boxes[0].text, "'대기열' 저장 중 오류가 발생했습니다: disk full");
        }
    }
    // written: the editor's own write of the same rows is told to the main window
    FakeHost host;
    QString workbook = path;
    EXPECT_EQ(append_content_to_main_treeview(host, workbook, {{"P1", words(60)}}), QueueSaveOutcome::Saved);
    EXPECT_EQ(host.notes, 1);
}
