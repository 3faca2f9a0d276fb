// The exam-library imports on a real main frame against the stand-in server: the chooser,
// the menus, the fetches and their names, the right list, the imports into the open
// workbook, a new one and no workbook (read back with openpyxl), and the refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "library/exam_import_dialog.h"
#include "library/excel_cache.h"
#include "library/import_duplicate_dialog.h"
#include "library/import_list_widget.h"
#include "library/library_chooser_popup.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support_ui/desktop_screen.h"
#include "support_ui/frame_parts.h"
#include "widgets/tooltip_widget.h"
#include "library/openpyxl_dump.h"
#include "support/log_capture.h"
#include "support/standin.h"
#include "support_ui/login_fixture_helpers.h"
#include "support_ui/import_frame_fixture.h"
#include "support_ui/main_frame_fixture.h"
#include "support/test_support.h"
#include "support_ui/exam_import_dialog_parts.h"
#include "support_ui/library_chooser_parts.h"
#include "support_ui/tooltip_parts.h"

using namespace library;
using testing_support::parts;
using testing_support::StandinReply;
using testing_support::StandinServer;
using library_test::openpyxl_dump;

namespace {

class ImportTest : public testing_support::ImportFrameTest {
protected:
    void TearDown() override {
        ImportFrameTest::TearDown();
        ExamImportDialog::set_listing_timeout_for_tests(30);
    }

    ExamImportDialog* open(bool variant) {
        auto* d = variant ? static_cast<ExamImportDialog*>(new LoadQuestions_변형문제(*frame, workbook, server.base_url()))
                          : new LoadQuestionsPopup(*frame, workbook, server.base_url());
        d->show();
        EXPECT_TRUE(wait_until([d] { return !d->busy(); }));
        return d;
    }
    static bool idle(ExamImportDialog* d) { return wait_until([d] { return !d->busy(); }); }
    static QStringList ids(QTreeWidget* t, int c) { return column(t, c); }
    QStringList fetched() const {
        QStringList out;
        for (const auto& r : server.requests("/get_excel_file_tolvex/"))
            out << QString::fromStdString(r["path"].get<std::string>()).section('/', -1);
        return out;
    }
};

}  // namespace

TEST_F(ImportTest, ChooserOpensTheDialogsAndGivesBackTheTooltips) {
    testing_support::LogCapture log;
    testing_support::press(testing_support::parts(frame).loadfrom_button);
    auto* chooser = window->findChild<LoadTextOrQuestionPopup*>();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowTitle(), "지문/문제 불러오기");
    EXPECT_FALSE(testing_support::parts(frame).menubutton_tooltip(2)->is_bound());
    EXPECT_EQ(parts(chooser).passages_button->accessibleName(), "지문만 불러오기");
    EXPECT_EQ(parts(*parts(chooser).tooltips[1]).tip_text.left(20), QString("역대 수능/평가원/교육청 모의고사의 '원본문제'").left(20));
    EXPECT_FALSE(log.messages().contains("'Load from'은(는) 아직 사용할 수 없습니다."));
    // Escape closes it and the tooltips come back
    QTest::keyClick(chooser, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->findChild<LoadTextOrQuestionPopup*>());
    EXPECT_TRUE(testing_support::parts(frame).menubutton_tooltip(2)->is_bound());

    // a dialog opened from it: the chooser hides, and goes when the dialog goes
    testing_support::press(testing_support::parts(frame).loadfrom_button);
    chooser = window->findChild<LoadTextOrQuestionPopup*>();
    ASSERT_TRUE(chooser);
    parts(chooser).variants_button->click();
    auto* d = window->findChild<ExamImportDialog*>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "모의고사 변형문제 불러오기");
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(idle(d));
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->findChild<LoadTextOrQuestionPopup*>());
    EXPECT_TRUE(testing_support::parts(frame).menubutton_tooltip(2)->is_bound());
}

TEST_F(ImportTest, EditModeRefusesTheChooser) {
    auto edit_window = std::make_unique<QMainWindow>();
    auto* edit_frame = new MainFrame(edit_window.get(), true);
    install_import_openers(*edit_frame);
    testing_support::press(testing_support::parts(edit_frame).loadfrom_button);
    EXPECT_TRUE(has_box("편집모드", "편집모드에서는 서버에서 문제를 불러올 수 없습니다.\n정상 로그인 후 사용하세요."));
    EXPECT_FALSE(edit_window->findChild<LoadTextOrQuestionPopup*>());
}

TEST_F(ImportTest, MenusFetchNamesAndTheAuthorisedDownload) {
    frame->account().set_user_token(QStringLiteral("tok"));
    frame->account().set_username_value(QStringLiteral("kim"));
    frame->account().set_user_role_value({"a", "b"});
    ExamImportDialog* d = open(false);
    EXPECT_EQ(items(parts(d).year_menu), (QStringList{"2024", "2023"}));
    EXPECT_EQ(items(parts(d).month_menu), (QStringList{"3월", "11월"}));
    EXPECT_TRUE(fetched().isEmpty());  // opening fetches nothing
    EXPECT_EQ(parts(d).count_label->text(), "3. 선택된 지문 (총 0개)");
    EXPECT_TRUE(parts(d).existing_radio->isChecked());
    EXPECT_EQ(parts(d).action_button->text(), "Tolvex으로 가져오기");
    EXPECT_EQ(parts(d).current_file_line->text(), "※현재 파일: 없음");
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    EXPECT_EQ(fetched(), (QStringList{"24-03-g1.xlsx"}));
    EXPECT_EQ(ids(parts(d).left_list, 0), (QStringList{"24-03-고1-18", "24-03-고1-19", "24-03-고1-20"}));
    EXPECT_TRUE(d->preview_for("24-03-g1.xlsx", "24-03-고1-18").startsWith("Passage 24-03-고1-18."));
    auto seen = server.requests("/get_excel_file_tolvex/");
    EXPECT_EQ(seen[0]["headers"]["authorization"], "Bearer tok");
    EXPECT_EQ(seen[0]["params"]["user_role"], "a, b");
    EXPECT_EQ(seen[0]["params"]["username"], "kim");
    // the month changes: fetched at once; the year 2023 keeps no 11월 and takes its earliest
    parts(d).month_menu->setCurrentText("11월");
    ASSERT_TRUE(idle(d));
    parts(d).year_menu->setCurrentText("2023");
    ASSERT_TRUE(idle(d));
    EXPECT_EQ(items(parts(d).month_menu), (QStringList{"6월"}));
    EXPECT_EQ(fetched(), (QStringList{"24-03-g1.xlsx", "24-11-g1.xlsx", "23-06-g1.xlsx"}));
    // a grade without exams: empty menus, the left list emptied
    parts(d).grade_menu->setCurrentText("3학년");
    ASSERT_TRUE(idle(d));
    EXPECT_EQ(items(parts(d).year_menu), (QStringList{""}));
    EXPECT_EQ(parts(d).left_list->topLevelItemCount(), 0);
    // the previews of every fetched exam stay
    EXPECT_FALSE(d->preview_for("24-03-g1.xlsx", "24-03-고1-18").isEmpty());
    // a second fetch of the first exam within 60 s asks nothing
    parts(d).grade_menu->setCurrentText("1학년");
    ASSERT_TRUE(idle(d));
    parts(d).year_menu->setCurrentText("2024");
    ASSERT_TRUE(idle(d));
    parts(d).month_menu->setCurrentText("3월");
    ASSERT_TRUE(idle(d));
    EXPECT_EQ(fetched().count("24-03-g1.xlsx"), 1);
    d->close();

    // the variant import asks for YY-M-gN and keeps only the last exam's previews
    ExamImportDialog* v = open(true);
    EXPECT_TRUE(parts(v).new_radio->isChecked());
    parts(v).fetch_button->click();
    ASSERT_TRUE(idle(v));
    EXPECT_EQ(fetched().last(), "24-3-g1.xlsx");
    EXPECT_FALSE(v->preview_for("", "24-03-고1-18").isEmpty());
    parts(v).month_menu->setCurrentText("11월");
    ASSERT_TRUE(idle(v));
    EXPECT_TRUE(v->preview_for("", "24-03-고1-18").isEmpty());
    // a missing file
    parts(v).grade_menu->setCurrentText("3학년");
    ASSERT_TRUE(idle(v));
    EXPECT_EQ(parts(v).month_menu->count(), 0);
    parts(v).fetch_button->click();
    ASSERT_TRUE(idle(v));
    EXPECT_TRUE(has_box("오류", "서버에서 --g3.xlsx 파일을 찾을 수 없습니다."));
    v->close();
}

TEST_F(ImportTest, RightListCopiesDeletesAndClears) {
    ExamImportDialog* d = open(false);
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    parts(d).copy_selected_button->click();
    EXPECT_TRUE(has_box("정보", "위 목록에서 선택된 항목이 없습니다."));
    parts(d).left_list->topLevelItem(1)->setSelected(true);
    parts(d).copy_selected_button->click();
    parts(d).left_list->clearSelection();
    for (int i : {0, 1, 2}) parts(d).left_list->topLevelItem(i)->setSelected(true);
    parts(d).copy_selected_button->click();
    EXPECT_TRUE(has_box("중복 알림", "24-03-고1-19는 이미 존재하여 추가되지 않았습니다."));
    EXPECT_EQ(ids(parts(d).right_list, 1), (QStringList{"24-03-고1-19", "24-03-고1-18", "24-03-고1-20"}));
    EXPECT_EQ(parts(d).count_label->text(), "3. 선택된 지문 (총 3개)");
    parts(d).copy_all_button->click();
    EXPECT_TRUE(has_box("중복 경고", "이미 존재하는 항목: 24-03-고1-18, 24-03-고1-19, 24-03-고1-20"));
    // Delete on the last row selects the new last row
    parts(d).right_list->select_indices({2});
    QTest::keyClick(parts(d).right_list, Qt::Key_Delete);
    EXPECT_EQ(parts(d).right_list->selected_indices(), (std::vector<int>{1}));
    EXPECT_EQ(parts(d).count_label->text(), "3. 선택된 지문 (총 2개)");
    parts(d).clear_button->click();
    EXPECT_EQ(parts(d).count_label->text(), "3. 선택된 지문 (총 0개)");
    parts(d).action_button->click();
    EXPECT_TRUE(has_box("오류", "위 '3. 선택된 문제'에 항목이 없습니다."));
    // the target radios rename the action button
    parts(d).new_radio->click();
    EXPECT_EQ(parts(d).action_button->text(), "새로운 파일로 저장");
    parts(d).existing_radio->click();
    EXPECT_EQ(parts(d).action_button->text(), "현재 파일 대기열에 추가");
    d->close();
}

TEST_F(ImportTest, ImportIntoTheOpenWorkbookInListOrder) {
    std::vector<QStringList> queue;
    for (int i = 1; i <= 12; ++i) queue.push_back({QStringLiteral("t-%1").arg(i), "x"});
    queue[2] = {"24-11-고1-18", "mine"};
    workbook = make_workbook(queue);
    frame->document().load_file_from_server(workbook, {});
    testing_support::LogCapture log;
    ExamImportDialog* d = open(false);
    EXPECT_EQ(parts(d).current_file_line->text(), "※현재 파일: 현재.xlsx");
    // passages of two exams chosen alternately
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    parts(d).left_list->topLevelItem(0)->setSelected(true);
    parts(d).copy_selected_button->click();
    parts(d).month_menu->setCurrentText("11월");
    ASSERT_TRUE(idle(d));
    parts(d).left_list->topLevelItem(0)->setSelected(true);
    parts(d).copy_selected_button->click();
    parts(d).month_menu->setCurrentText("3월");
    ASSERT_TRUE(idle(d));
    parts(d).left_list->topLevelItem(1)->setSelected(true);
    parts(d).copy_selected_button->click();
    parts(d).month_menu->setCurrentText("11월");
    ASSERT_TRUE(idle(d));
    parts(d).left_list->topLevelItem(2)->setSelected(true);
    parts(d).copy_selected_button->click();
    EXPECT_EQ(ids(parts(d).right_list, 1), (QStringList{"24-03-고1-18", "24-11-고1-18", "24-03-고1-19", "24-11-고1-20"}));

    // refused while a run is busy: the lists stay
    state::processing_flag = true;
    parts(d).action_button->click();
    EXPECT_TRUE(has_box("Error", "출제중엔 내용을 수정할 수 없습니다."));
    EXPECT_EQ(parts(d).right_list->topLevelItemCount(), 4);
    state::processing_flag = false;

    QPointer<ExamImportDialog> guard(d);
    parts(d).action_button->click();
    ASSERT_TRUE(wait_until([&] { return !guard; }));
    EXPECT_TRUE(log.messages().contains("지문 불러오기를 완료했습니다."));
    EXPECT_TRUE(has_box("중복 알림", duplicate_report_text({{"대기열", {"24-11-고1-18"}}})));
    QStringList expected{"#대기열"};
    for (int i = 1; i <= 12; ++i) expected << (i == 3 ? "24-11-고1-18|mine" : QStringLiteral("t-%1|x").arg(i));
    expected << QStringLiteral("24-03-고1-18|Passage 24-03-고1-18. Students who read widely learn to think clearly about the world.")
             << QStringLiteral("24-03-고1-19|Passage 24-03-고1-19. Students who read widely learn to think clearly about the world.")
             << QStringLiteral("24-11-고1-20|Passage 24-11-고1-20. Students who read widely learn to think clearly about the world.")
             << "#빈칸추론"
             << "24-03-고1-18|빈칸 문제 24-03-고1-18|②|해설 24-03-고1-18"
             << "24-11-고1-18|빈칸 문제 24-11-고1-18|②|해설 24-11-고1-18"
             << "24-03-고1-19|빈칸 문제 24-03-고1-19|②|해설 24-03-고1-19"
             << "#순서배열"
             << "24-11-고1-18|순서 문제 24-11-고1-18|③|해설 24-11-고1-18"
             << "24-11-고1-20|순서 문제 24-11-고1-20|③|해설 24-11-고1-20";
    EXPECT_EQ(openpyxl_dump(workbook), expected.join("\n"));
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), "대기열");
}

TEST_F(ImportTest, VariantImportIntoANewWorkbook) {
    testing_support::LogCapture log;
    ExamImportDialog* d = open(true);
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    parts(d).left_list->topLevelItem(2)->setSelected(true);
    parts(d).left_list->topLevelItem(0)->setSelected(true);
    parts(d).copy_selected_button->click();
    // cancelling the save dialog leaves everything as it was
    parts(d).action_button->click();
    EXPECT_EQ(fx->file_dialogs_asked, 1);
    EXPECT_EQ(parts(d).right_list->topLevelItemCount(), 2);
    fx->file_answer = home.path() + "/새 세트.xlsx";
    QPointer<ExamImportDialog> guard(d);
    parts(d).action_button->click();
    ASSERT_TRUE(wait_until([&] { return !guard; }));
    EXPECT_TRUE(has_box("완료", "새 파일이 저장되었습니다: " + fx->file_answer));
    EXPECT_TRUE(log.messages().contains("문제 불러오기를 완료했습니다."));
    const QString dump = openpyxl_dump(fx->file_answer);
    EXPECT_EQ(dump.section('\n', 0, 2), QStringLiteral("#대기열\n24-03-고1-18|Passage 24-03-고1-18. Students who read widely learn to "
                                                      "think clearly about the world.\n24-03-고1-20|Passage 24-03-고1-20. Students who "
                                                      "read widely learn to think clearly about the world."));
    // each chosen id's rows of every type sheet, the formula kept a formula
    EXPECT_TRUE(dump.contains("#빈칸추론\n24-03-고1-18|빈칸 문제 24-03-고1-18|②|해설 24-03-고1-18||3|=F1*2\n#순서배열\n"
                              "24-03-고1-18|순서 문제 24-03-고1-18|③|해설 24-03-고1-18|||\n"
                              "24-03-고1-20|순서 문제 24-03-고1-20|③|해설 24-03-고1-20||3|=F1*2"))
        << dump.toStdString();
    EXPECT_EQ(frame->document().path(), fx->file_answer);
}

// "New File", rows typed into its table, then an import into a new set, which opens over the
// table: "새 파일 저장 확인" asks first, as before every opening, and before the set's own save
// dialog, naming her choice as the dialog does ("새로운 파일로 저장"). "취소" imports nothing
// (nothing written, the dialog open with its choices); "예" saves the table as a new workbook
// first (the save-as of a new workbook), then imports; "아니오" imports without the rows. The
// variants' import takes the same road.
TEST_F(ImportTest, AnImportIntoANewSetAsksAboutTheTableOfNoWorkbookFirst) {
    const QString question =
        "표에 입력한 내용이 아직 어느 엑셀 파일에도 저장되지 않았습니다.\n\n'예'를 누르면 저장할 곳을 골라 새 엑셀 파일로 "
        "저장하고 '새로운 파일로 저장'을 계속합니다.\n'아니오'를 누르면 아무것도 저장하지 않고 '새로운 파일로 저장'을 "
        "계속합니다. 표에 입력한 내용은 사라집니다.\n'취소'를 누르면 '새로운 파일로 저장'을 하지 않습니다. 입력한 내용은 "
        "표에 그대로 남습니다.";
    const QString table_workbook = home.path() + "/표.xlsx", set = home.path() + "/새 세트.xlsx";
    for (const prompts::Reply reply : {prompts::Reply::Cancel, prompts::Reply::Yes, prompts::Reply::No}) {
        SCOPED_TRACE(static_cast<int>(reply));
        fx->answers.yes_no_cancel = prompts::Reply::No;  // what the last round left in the table goes
        testing_support::press(testing_support::parts(frame).newfile_button);
        frame->document().table().set_rows({TableRow{"내 지문-1", "my passage"}});
        ExamImportDialog* d = open(reply == prompts::Reply::No);
        if (reply != prompts::Reply::No) parts(d).new_radio->click();
        parts(d).fetch_button->click();
        ASSERT_TRUE(idle(d));
        parts(d).left_list->topLevelItem(0)->setSelected(true);
        parts(d).copy_selected_button->click();
        fx->answers.asked.clear();
        fx->answers.yes_no_cancel = reply;
        if (reply == prompts::Reply::Yes) fx->answers.queue({prompts::Reply::Yes, {table_workbook}}, prompts::Kind::SaveFile);
        if (reply != prompts::Reply::Cancel) fx->answers.queue({prompts::Reply::Yes, {set}}, prompts::Kind::SaveFile);
        QPointer<ExamImportDialog> guard(d);
        parts(d).action_button->click();
        ASSERT_FALSE(fx->answers.asked.empty());
        EXPECT_EQ(fx->answers.asked[0].line(), "question3|새 파일 저장 확인|" + question);
        if (reply == prompts::Reply::Cancel) {
            EXPECT_EQ(fx->answers.count(prompts::Kind::SaveFile), 0);
            EXPECT_FALSE(QFile::exists(set));
            ASSERT_TRUE(guard);
            EXPECT_EQ(parts(d).right_list->topLevelItemCount(), 1);
            EXPECT_TRUE(parts(d).new_radio->isChecked());
            EXPECT_TRUE(frame->document().path().isEmpty());
            EXPECT_EQ(frame->document().table().cell(0, 1), "my passage");
            d->close();
            continue;
        }
        ASSERT_TRUE(wait_until([&] { return !guard; }));
        EXPECT_EQ(frame->document().path(), set);
        EXPECT_TRUE(openpyxl_dump(set).startsWith("#대기열\n24-03-고1-18|Passage 24-03-고1-18.")) << openpyxl_dump(set).toStdString();
        if (reply == prompts::Reply::Yes)
            EXPECT_EQ(openpyxl_dump(table_workbook), "#대기열\n내 지문-1|my passage");
        else
            EXPECT_FALSE(QFile::exists(table_workbook));
        QFile::remove(set);
        QFile::remove(table_workbook);
    }
}

// "아니오" to "새 파일 저장 확인" before an import into a new set lets the table's rows go only
// once the set is made: where the import stops after it (the set's own save dialog "새로운
// 세트 저장" cancelled, every download failing, the set not written) nothing is imported, the
// table keeps her rows, the dialog stays open, and the log says the import did not happen,
// never that the rows went; the set made, the rows go and the log says so.
TEST_F(ImportTest, NoToTheTableOfNoWorkbookLetsItGoOnlyOnceTheSetIsMade) {
    const QString dropped = "표에 입력한 내용을 저장하지 않고 '새로운 파일로 저장'을 계속합니다.";
    const QString stayed = "'새로운 파일로 저장'을 하지 않았습니다. 입력한 내용은 표에 그대로 남아 있습니다.";
    const QString set = home.path() + "/새 세트.xlsx";
    enum class Then { SaveDialogCancelled, EveryDownloadFails, TheSetNotWritten, TheSetMade };
    const std::vector<std::pair<const char*, Then>> cases = {
        {"the set's save dialog cancelled", Then::SaveDialogCancelled},
        {"every download failing", Then::EveryDownloadFails},
        {"the set not written", Then::TheSetNotWritten},
        {"the set made", Then::TheSetMade},
    };
    for (const auto& [name, then] : cases) {
        SCOPED_TRACE(name);
        fx->answers.yes_no_cancel = prompts::Reply::No;  // what the last round left in the table goes
        testing_support::press(testing_support::parts(frame).newfile_button);
        frame->document().table().set_rows({TableRow{"내 지문-1", "my passage"}});
        ExamImportDialog* d = open(false);
        parts(d).new_radio->click();
        parts(d).fetch_button->click();
        ASSERT_TRUE(idle(d));
        parts(d).left_list->topLevelItem(0)->setSelected(true);
        parts(d).copy_selected_button->click();
        switch (then) {
        case Then::SaveDialogCancelled: fx->answers.queue({prompts::Reply::Yes, {}}, prompts::Kind::SaveFile); break;
        case Then::EveryDownloadFails:
            library::clear_cache();  // (the fetch's copy)
            server.script("/get_excel_file_tolvex/", StandinReply::json(404, {{"error", "File not found"}}));
            fx->answers.queue({prompts::Reply::Yes, {set}}, prompts::Kind::SaveFile);
            break;
        case Then::TheSetNotWritten:
            fx->answers.queue({prompts::Reply::Yes, {home.path() + "/없는 폴더/새 세트.xlsx"}}, prompts::Kind::SaveFile);
            break;
        case Then::TheSetMade: fx->answers.queue({prompts::Reply::Yes, {set}}, prompts::Kind::SaveFile); break;
        }
        testing_support::LogCapture log;
        QPointer<ExamImportDialog> guard(d);
        parts(d).action_button->click();
        ASSERT_TRUE(wait_until([&] { return !guard || !d->busy(); }));
        EXPECT_EQ(fx->answers.queued(), 0u);
        const QStringList lines = log.messages();
        if (then == Then::TheSetMade) {
            ASSERT_TRUE(wait_until([&] { return !guard; }));
            EXPECT_EQ(frame->document().path(), set);
            EXPECT_EQ(frame->document().table().cell(0, 0), "24-03-고1-18");
            EXPECT_TRUE(lines.contains(dropped)) << lines.join("\n").toStdString();
            EXPECT_FALSE(lines.contains(stayed)) << lines.join("\n").toStdString();
            continue;
        }
        if (then == Then::EveryDownloadFails) {
            EXPECT_TRUE(has_box("오류", "24-03-g1.xlsx 다운로드 실패."));
        }
        ASSERT_TRUE(guard);
        EXPECT_EQ(parts(d).right_list->topLevelItemCount(), 1);
        EXPECT_FALSE(QFile::exists(set));
        EXPECT_TRUE(frame->document().path().isEmpty());
        EXPECT_EQ(frame->document().unsaved_rows(), OpenWorkbook::Unsaved::TableOfNoWorkbook);
        EXPECT_EQ(frame->document().table().cell(0, 1), "my passage");
        EXPECT_TRUE(lines.contains(stayed)) << lines.join("\n").toStdString();
        EXPECT_FALSE(lines.contains(dropped)) << lines.join("\n").toStdString();
        d->close();
    }
}

TEST_F(ImportTest, NoWorkbookAsksForAPathFirst) {
    testing_support::LogCapture log;
    ExamImportDialog* d = open(false);
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    parts(d).left_list->topLevelItem(0)->setSelected(true);
    parts(d).copy_selected_button->click();
    parts(d).action_button->click();
    EXPECT_TRUE(has_box("Info"));
    EXPECT_TRUE(log.messages().contains("저장이 취소되었습니다.\n"));
    EXPECT_TRUE(has_box("오류", "파일이 저장되지 않았습니다. 현재 파일을 먼저 저장해야 합니다."));
    EXPECT_EQ(parts(d).right_list->topLevelItemCount(), 1);

    // the table's rows first, then the passages
    frame->document().table().set_rows({TableRow{"내 지문-1", "my passage"}});
    fx->file_answer = home.path() + "/처음.xlsx";
    QPointer<ExamImportDialog> guard(d);
    parts(d).action_button->click();
    ASSERT_TRUE(wait_until([&] { return !guard; }));
    EXPECT_TRUE(log.messages().contains("★[알림] 저장 성공"));
    EXPECT_EQ(frame->document().path(), fx->file_answer);
    const QString dump = openpyxl_dump(fx->file_answer);
    EXPECT_TRUE(dump.startsWith("#대기열\n내 지문-1|my passage\n24-03-고1-18|Passage 24-03-고1-18.")) << dump.toStdString();
}

TEST_F(ImportTest, UnsafeNamesAndAListingThatNeverAnswers) {
    server.configure({{"library_files", {{{"grade", "1학년"}, {"year", "20/4"}, {"month", "3"}}}}});
    ExamImportDialog* d = open(false);
    EXPECT_EQ(items(parts(d).year_menu), (QStringList{"20/4"}));
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    EXPECT_TRUE(has_box("오류", "서버에서 /4-03-g1.xlsx 파일을 찾을 수 없습니다."));
    EXPECT_TRUE(fetched().isEmpty());
    d->close();

    ExamImportDialog::set_listing_timeout_for_tests(0.5);
    server.script("/list_excel_files_tolvex", StandinReply::json(200, {{"files", nlohmann::json::array()}}).until_released());
    auto* slow = new LoadQuestionsPopup(*frame, QString(), server.base_url());
    slow->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(slow->busy());
    EXPECT_FALSE(parts(slow).fetch_button->isEnabled());
    EXPECT_EQ(parts(slow).year_menu->currentText(), "Loading...");
    ASSERT_TRUE(idle(slow));
    EXPECT_EQ(items(parts(slow).year_menu), (QStringList{""}));
    EXPECT_EQ(items(parts(slow).month_menu), (QStringList{""}));
    EXPECT_TRUE(parts(slow).fetch_button->isEnabled());
    parts(slow).fetch_button->click();
    EXPECT_TRUE(fetched().isEmpty());
    slow->close();
}

// The headings over the three columns stand apart: each is as wide as its text needs and the
// next begins after it ends (both dialogs; the past-exam import's are checked beside its own).
TEST_F(ImportTest, HeadingsAreWholeAndApart) {
    for (const bool variant : {false, true}) {
        ExamImportDialog* d = open(variant);
        QLabel* first = nullptr;
        QLabel* second = nullptr;
        for (QLabel* l : d->findChildren<QLabel*>()) {
            if (l->text() == "1. 가져올 모의고사 선택") first = l;
            if (l->text().startsWith("2. 가져올 ")) second = l;
        }
        ASSERT_TRUE(first && second) << variant;
        EXPECT_GE(first->width(), first->sizeHint().width()) << variant;
        EXPECT_GE(second->width(), second->sizeHint().width()) << variant;
        // a clear gap between the first heading's text and the second
        EXPECT_GE(second->x() - (first->x() + first->fontMetrics().horizontalAdvance(first->text())), 16) << variant;
        if (const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR"); !dir.isEmpty())
            d->grab().save(dir + (variant ? "/import_variant.png" : "/import_passages.png"));
        d->close();
    }
}

// On a 1024x768 screen at 150 % the columns' action strips stand side by side in a bar under the
// columns, every button whole in sight, and the columns then fit across (they scrolled sideways,
// the import button cut); in a window large enough again the strips go back to their columns' foot
// and the bar hides, and in a small one again they come back to it. The line "※현재 파일" shows its
// start: a name longer than the line is shortened in its middle (it opened scrolled to the name's
// end, "재 파일: 수업자료_3학기.xl"), the whole path its tooltip.
TEST_F(ImportTest, OnASmallScreenTheStripsStandUnderTheColumnsAndTheFileLineShowsItsStart) {
    const QString long_path = home.path() + "/수업자료_3학기_고2_모의고사_변형문제_최종본.xlsx";
    testing_support::DesktopScreen screen(QRect(0, 0, 683, 472));
    auto* d = new LoadQuestionsPopup(*frame, long_path, server.base_url());
    d->show();
    ASSERT_TRUE(idle(d));
    auto* columns = d->findChild<QScrollArea*>();
    ASSERT_NE(columns, nullptr);
    const std::vector<QPushButton*> buttons = {parts(d).fetch_button, parts(d).copy_selected_button,
                                               parts(d).copy_all_button, parts(d).action_button};
    auto lifted = [&] {
        return std::none_of(buttons.begin(), buttons.end(), [&](QPushButton* b) { return columns->isAncestorOf(b); });
    };
    ASSERT_TRUE(wait_until(lifted));
    QWidget* bar = parts(d).fetch_button->parentWidget()->parentWidget();
    for (QPushButton* b : buttons) {
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        EXPECT_TRUE(d->rect().contains(QRect(b->mapTo(d, QPoint(0, 0)), b->size()))) << b->text().toStdString();
    }
    EXPECT_FALSE(columns->horizontalScrollBar()->isVisible());

    QLineEdit* line = parts(d).current_file_line;
    EXPECT_TRUE(line->text().startsWith("※현재 파일: 수업자료")) << line->text().toStdString();
    EXPECT_TRUE(line->text().contains(QChar(0x2026))) << line->text().toStdString();
    EXPECT_TRUE(line->text().endsWith("xlsx")) << line->text().toStdString();
    EXPECT_LT(line->fontMetrics().horizontalAdvance(line->text()), line->width());
    EXPECT_EQ(line->toolTip(), long_path);

    d->resize(800, 600);
    EXPECT_TRUE(wait_until([&] { return std::all_of(buttons.begin(), buttons.end(), [&](QPushButton* b) {
        return columns->isAncestorOf(b);
    }); }));
    EXPECT_FALSE(bar->isVisible());
    d->resize(667, 424);
    EXPECT_TRUE(wait_until(lifted));
    EXPECT_TRUE(bar->isVisible());
    d->close();
}
