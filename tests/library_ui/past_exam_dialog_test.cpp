// "모의고사 원본문제 불러오기" on a real main frame against the stand-in's banks: the menus,
// both listings, the import list, sorting, the set menu, the imports (read back with
// openpyxl), the no-workbook road and the refusals.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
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
#include "library/excel_cache.h"
#include "library/import_list_widget.h"
#include "library/library_chooser_popup.h"
#include "library/past_exam_import_dialog.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support_ui/frame_parts.h"
#include "library/openpyxl_dump.h"
#include "support/standin.h"
#include "support_ui/login_fixture_helpers.h"
#include "support_ui/desktop_screen.h"
#include "support_ui/import_frame_fixture.h"
#include "support_ui/library_chooser_parts.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/past_exam_dialog_parts.h"
#include "support/test_support.h"

using namespace library;
using testing_support::parts;
using testing_support::StandinReply;
using testing_support::StandinServer;

namespace {

class PastExamTest : public testing_support::ImportFrameTest {
protected:
    void TearDown() override {
        ImportFrameTest::TearDown();
        DragDropDialogTK::set_years_timeout_for_tests(30);
    }
    DragDropDialogTK* open() {
        auto* d = new DragDropDialogTK(*frame, workbook, server.base_url());
        d->show();
        EXPECT_TRUE(idle(d));
        return d;
    }
    static bool idle(DragDropDialogTK* d) { return wait_until([d] { return !d->busy(); }); }
    int bank_requests(const std::string& year) const {
        int n = 0;
        for (const auto& r : server.requests("/get_excel_file/")) n += r["path"] == "/get_excel_file/" + year + ".xlsx";
        return n;
    }
    static void select(QTreeWidget* t, std::initializer_list<int> rows) {
        t->clearSelection();
        for (int r : rows) t->topLevelItem(r)->setSelected(true);
    }
    static QString dump(const QString& path, const QString& sheet) { return library_test::openpyxl_dump(path, sheet, true); }
};

}  // namespace

TEST_F(PastExamTest, ChooserOpensItAndTheListingsFollowTheMenus) {
    frame->account().set_user_token(QStringLiteral("tok"));
    frame->account().set_user_role_value({"a", "b"});
    testing_support::press(testing_support::parts(frame).loadfrom_button);
    auto* chooser = window->findChild<LoadTextOrQuestionPopup*>();
    ASSERT_TRUE(chooser);
    parts(chooser).past_exam_button->click();
    auto* d = window->findChild<DragDropDialogTK*>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "모의고사 원본문제 불러오기");
    ASSERT_TRUE(idle(d));
    EXPECT_EQ(items(parts(d).left_year), (QStringList{"2024", "2023"}));
    EXPECT_EQ(items(parts(d).right_year), (QStringList{"2024", "2023"}));
    EXPECT_EQ(items(parts(d).month_menu), (QStringList{"3월", "11월"}));
    EXPECT_EQ(items(parts(d).type_menu).size(), 19);
    EXPECT_EQ(parts(d).type_menu->currentText(), "목적");
    EXPECT_FALSE(parts(d).type_menu->isEnabled());
    EXPECT_EQ(parts(d).count_label->text(), "3. 선택된 문제 (총 0개)");
    EXPECT_EQ(items(parts(d).set_menu), (QStringList{"기존 세트 없음"}));

    // the whole exam: one download within 60 s, only 24-03-고1 ids, the repeated id noted
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    EXPECT_EQ(column(parts(d).left_tree, 0), (QStringList{"24-03-고1-18", "24-03-고1-2", "24-03-고1-41~42"}));
    EXPECT_EQ(column(parts(d).left_tree, 2), (QStringList{"65%", "12%", ""}));
    EXPECT_TRUE(has_box("중복 알림", "24-03-고1-18는 이미 존재하여 추가되지 않았습니다."));
    EXPECT_EQ(bank_requests("2024"), 1);
    const auto seen = server.requests("/get_excel_file/");
    EXPECT_EQ(seen[0]["headers"]["authorization"], "Bearer tok");
    EXPECT_EQ(seen[0]["params"]["user_role"], "a, b");
    EXPECT_TRUE(d->preview_for("24-03-고1-2").startsWith("Question of 24-03-고1-2\n\n정답: ②\n정답률: 12%"));

    // changing the left grade fills its months and lists the first month at once
    fx->boxes.clear();
    parts(d).left_grade->setCurrentText("2학년");
    ASSERT_TRUE(wait_until([&] { return !d->busy() && parts(d).left_tree->topLevelItemCount() == 1; }));
    EXPECT_EQ(items(parts(d).month_menu), (QStringList{"3월"}));
    EXPECT_EQ(column(parts(d).left_tree, 0), (QStringList{"24-03-고2-18"}));

    // by type: every month of the year for that grade and type, with the range ids
    parts(d).type_radio->click();
    EXPECT_FALSE(parts(d).month_menu->isEnabled());
    EXPECT_TRUE(parts(d).type_menu->isEnabled());
    parts(d).type_menu->setCurrentText("장문독해1");
    ASSERT_TRUE(idle(d));
    EXPECT_EQ(column(parts(d).left_tree, 0), (QStringList{"24-03-고1-41~42"}));
    parts(d).type_menu->setCurrentText("빈칸추론");
    ASSERT_TRUE(idle(d));
    EXPECT_EQ(column(parts(d).left_tree, 0), (QStringList{"24-03-고1-18", "24-11-고1-20"}));
    EXPECT_EQ(column(parts(d).left_tree, 2), (QStringList{"65%", "n/a"}));
    EXPECT_EQ(bank_requests("2024"), 1);  // still one download
    parts(d).type_menu->setCurrentText("어법");
    ASSERT_TRUE(idle(d));
    EXPECT_TRUE(has_box("오류", "서버에 데이터가 없습니다."));
    d->close();
}

TEST_F(PastExamTest, ImportListAddsSortsAndRemoves) {
    DragDropDialogTK* d = open();
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    parts(d).copy_selected_button->click();
    EXPECT_TRUE(has_box("정보", "위 목록에서 선택된 항목이 없습니다."));
    // Shift+Down adds the row below the last selected one; Control+A selects the whole list
    select(parts(d).left_tree, {0});
    QTest::keyClick(parts(d).left_tree, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(parts(d).left_tree->selectedItems().size(), 2);
    QTest::keyClick(parts(d).left_tree, Qt::Key_Up, Qt::ShiftModifier);  // nothing above the first
    EXPECT_EQ(parts(d).left_tree->selectedItems().size(), 2);
    QTest::keyClick(parts(d).left_tree, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(parts(d).left_tree->selectedItems().size(), 3);
    select(parts(d).left_tree, {1});
    parts(d).copy_selected_button->click();
    parts(d).copy_all_button->click();
    EXPECT_TRUE(has_box("중복 알림", "이미 존재하여 추가되지 않은 항목: 24-03-고1-2"));
    EXPECT_EQ(column(parts(d).right_tree, 1), (QStringList{"24-03-고1-2", "24-03-고1-18", "24-03-고1-41~42"}));
    EXPECT_EQ(parts(d).count_label->text(), "3. 선택된 문제 (총 3개)");
    parts(d).right_id_up->click();
    EXPECT_EQ(column(parts(d).right_tree, 1), (QStringList{"24-03-고1-18", "24-03-고1-2", "24-03-고1-41~42"}));
    parts(d).right_rate_down->click();
    EXPECT_EQ(column(parts(d).right_tree, 3), (QStringList{"65%", "12%", ""}));
    parts(d).right_rate_up->click();
    EXPECT_EQ(column(parts(d).right_tree, 3), (QStringList{"12%", "65%", ""}));
    parts(d).left_rate_up->click();
    EXPECT_EQ(column(parts(d).left_tree, 2), (QStringList{"12%", "65%", ""}));
    // Delete until empty
    parts(d).right_tree->setFocus();
    parts(d).right_tree->select_indices({0, 1, 2});
    QTest::keyClick(parts(d).right_tree, Qt::Key_Delete);
    EXPECT_EQ(parts(d).count_label->text(), "3. 선택된 문제 (총 0개)");
    // the existing-set mode without a set
    parts(d).left_tree->selectAll();
    parts(d).copy_selected_button->click();
    parts(d).existing_set_radio->click();
    parts(d).generate_button->click();
    EXPECT_TRUE(has_box("경고", "기존 세트가 없습니다. '새로운 세트 생성' 옵션을 선택하세요."));
    d->close();
}

TEST_F(PastExamTest, NewSetTakesTheFreeNumberAndASecondImportAddsNothing) {
    workbook = make_workbook({}, {"기출문제세트1", "기출문제세트3", "기출문제세트"});
    frame->document().load_file_from_server(workbook, {});
    DragDropDialogTK* d = open();
    EXPECT_EQ(items(parts(d).set_menu), (QStringList{"기출문제세트1", "기출문제세트3", "기출문제세트"}));
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    // a list mixing years: 2023 from the type listing, then 2024's whole exam
    parts(d).type_radio->click();
    parts(d).right_year->setCurrentText("2023");
    ASSERT_TRUE(idle(d));
    parts(d).type_menu->setCurrentText("빈칸추론");
    ASSERT_TRUE(idle(d));
    parts(d).copy_all_button->click();
    parts(d).whole_radio->click();
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    select(parts(d).left_tree, {0, 1});
    parts(d).copy_selected_button->click();
    parts(d).right_tree->append_texts({"24-03", "", ""});  // fewer than four parts: skipped silently
    EXPECT_EQ(column(parts(d).right_tree, 1), (QStringList{"23-06-고1-18", "24-03-고1-18", "24-03-고1-2", "24-03"}));

    // refused while a run is busy: the list stays
    state::processing_flag = true;
    parts(d).generate_button->click();
    EXPECT_TRUE(has_box("Error", "출제중엔 내용을 수정할 수 없습니다."));
    EXPECT_EQ(parts(d).right_tree->topLevelItemCount(), 4);
    state::processing_flag = false;

    const int before_2024 = bank_requests("2024"), before_2023 = bank_requests("2023");
    QPointer<DragDropDialogTK> guard(d);
    fx->boxes.clear();
    parts(d).generate_button->click();
    ASSERT_TRUE(wait_until([&] { return !guard; }));
    EXPECT_TRUE(fx->boxes.empty());
    EXPECT_LE(bank_requests("2024") - before_2024, 1);
    EXPECT_LE(bank_requests("2023") - before_2023, 1);
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), "기출문제세트2");
    const QString out = dump(workbook, "기출문제세트2");
    const QStringList lines = out.split('\n');
    ASSERT_EQ(lines.size(), 4) << out.toStdString();
    EXPECT_EQ(lines[0], "['대기열', '기출문제세트1', '기출문제세트3', '기출문제세트', '기출문제세트2']");
    EXPECT_TRUE(lines[1].startsWith("23-06-고1-18 // 빈칸추론_Normal|Passage of 23-06-고1-18|Question of 23-06-고1-18|②|[해설] 해설 23¶[해석] 해석¶"));
    EXPECT_TRUE(lines[2].startsWith("24-03-고1-18 // 빈칸추론_Normal|Passage of 24-03-고1-18|Question of 24-03-고1-18|②|[해석] 해석¶[어휘] word 단어 / term 용어¶[정답률] 0.65¶"));
    EXPECT_TRUE(lines[3].endsWith("|목적|extra 24-03-고1-2"));

    // the same questions into that set again: nothing added, every id named
    DragDropDialogTK* again = open();
    parts(again).fetch_button->click();
    ASSERT_TRUE(idle(again));
    select(parts(again).left_tree, {0, 1});
    parts(again).copy_selected_button->click();
    parts(again).existing_set_radio->click();
    parts(again).set_menu->setCurrentText("기출문제세트2");
    QPointer<DragDropDialogTK> guard2(again);
    parts(again).generate_button->click();
    ASSERT_TRUE(wait_until([&] { return !guard2; }));
    EXPECT_TRUE(has_box("중복 알림", "이미 존재하는 데이터가 있어 추가되지 않았습니다: 24-03-고1-18, 24-03-고1-2"));
    EXPECT_EQ(dump(workbook, "기출문제세트2").split('\n').size(), 4);
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), "기출문제세트2");
}

TEST_F(PastExamTest, NoWorkbookAsksForAPathFirst) {
    DragDropDialogTK* d = open();
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    select(parts(d).left_tree, {0});
    parts(d).copy_selected_button->click();
    parts(d).generate_button->click();
    ASSERT_TRUE(idle(d));
    EXPECT_TRUE(has_box("Info"));
    EXPECT_TRUE(has_box("오류", "파일이 저장되지 않았습니다. 현재 파일을 먼저 저장해야 합니다."));
    EXPECT_EQ(parts(d).right_tree->topLevelItemCount(), 1);
    fx->file_answer = home.path() + "/새 파일.xlsx";
    QPointer<DragDropDialogTK> guard(d);
    parts(d).generate_button->click();
    ASSERT_TRUE(wait_until([&] { return !guard; }));
    EXPECT_EQ(frame->document().path(), fx->file_answer);
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), "기출문제세트1");
    EXPECT_TRUE(dump(fx->file_answer, "기출문제세트1").startsWith("['대기열', '기출문제세트1']\n24-03-고1-18 // 빈칸추론_Normal|"));
}

TEST_F(PastExamTest, ServerDownGivesTheFallbackYearsAndAnEmptyMonth) {
    DragDropDialogTK::set_years_timeout_for_tests(0.5);
    server.script("/list_excel_files", StandinReply::json(200, {{"years", {"2030"}}}).until_released().repeat(2));
    server.script("/get_excel_file/", StandinReply::json(500, {{"error", "down"}}).repeat(-1));
    DragDropDialogTK* d = open();
    EXPECT_EQ(items(parts(d).left_year), (QStringList{"2024", "2023"}));
    EXPECT_EQ(items(parts(d).right_year), (QStringList{"2024", "2023"}));
    EXPECT_EQ(items(parts(d).month_menu), (QStringList{""}));
    parts(d).fetch_button->click();
    EXPECT_TRUE(has_box("오류", "유효한 월을 선택하세요."));
    parts(d).type_radio->click();
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    EXPECT_TRUE(has_box("오류", "서버에 접근할 수 없습니다."));
    d->close();
}

TEST_F(PastExamTest, BankNamesHoldingAPathAreNeverRequested) {
    server.configure({{"past_exam_years", {"20/4"}}});
    DragDropDialogTK* d = open();
    EXPECT_EQ(items(parts(d).left_year), (QStringList{"20/4"}));
    EXPECT_EQ(items(parts(d).month_menu), (QStringList{""}));
    parts(d).type_radio->click();
    parts(d).fetch_button->click();
    ASSERT_TRUE(idle(d));
    EXPECT_TRUE(has_box("오류", "서버에 접근할 수 없습니다."));
    // an import row whose year part would climb out of the path
    parts(d).right_tree->append_texts({"..-03-고1-18", "빈칸추론", "65%"});
    parts(d).generate_button->click();
    ASSERT_TRUE(idle(d));
    EXPECT_TRUE(has_box("오류", "20...xlsx 파일을 서버에서 불러올 수 없습니다."));
    EXPECT_TRUE(has_box("정보", "서버에서 가져올 데이터가 없습니다."));
    EXPECT_TRUE(server.requests("/get_excel_file/").empty());
    d->close();
}

TEST_F(PastExamTest, HeadingsAreWholeAndApart) {
    DragDropDialogTK* d = open();
    QLabel* first = nullptr;
    QLabel* second = nullptr;
    for (QLabel* l : d->findChildren<QLabel*>()) {
        if (l->text() == "1. 가져올 모의고사 선택") first = l;
        if (l->text() == "2. 가져올 문제 선택") second = l;
    }
    ASSERT_TRUE(first && second);
    EXPECT_GE(first->width(), first->sizeHint().width());
    EXPECT_GE(second->width(), second->sizeHint().width());
    // a clear gap between the first heading's text and the second
    EXPECT_GE(second->x() - (first->x() + first->fontMetrics().horizontalAdvance(first->text())), 16);
    if (const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR"); !dir.isEmpty())
        d->grab().save(dir + "/import_past_exam.png");
    d->close();
}

// Both lists show every column whole, the rate too (it was cut to "6…" in the import list, whose
// handle column leaves the least room, and stood past the list's edge, its heading cut, behind
// a sideways scroll bar), and never scroll sideways: a whole exam of the widest ids, types and
// rates, more rows than either list shows, so each scrolls up and down. At the window's default
// size on a desktop and on a 1366x768 laptop screen at 125 % the window's columns stand whole.
// On a 1024x768 screen at 150 % the window is capped to the screen and its columns, too wide for
// it, scroll sideways and up and down instead of being squeezed (the button labels and headings
// were cut): every layout keeps the room it needs, the set menu its text, scrolled to the end the
// import list stands whole in sight, and the import button, in the bar under the columns, always.
TEST_F(PastExamTest, ListsShowEveryColumnWholeAndTheWindowScrollsWhenTheScreenIsSmall) {
    std::vector<QStringList> rows;
    const QStringList types{"무관한 문장", "장문독해1", "빈칸추론", "함축의미"};
    for (int n = 18; n <= 52; ++n) {
        const QString id = n <= 48 ? QStringLiteral("24-03-고1-%1").arg(n) : QStringLiteral("24-03-고1-4%1~4%2").arg(n - 49).arg(n - 48);
        rows.push_back({id, "P", "Q", "②", "E", "T", "V", n % 2 ? "1" : "0.65", "0", "1", "0", "0", "0", types[n % 4]});
    }
    auto bank = xlsx::Workbook::create("대기열");
    bank->sheet("대기열").replace_rows(rows);
    const QString bank_path = home.path() + "/2024.xlsx";
    bank->save_as(bank_path);
    QFile f(bank_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // every bank download brings this bank
    struct BankTransport : http::Transport {
        std::string bytes;
        http::Response perform(const http::Request&) override { return {200, {}, bytes, {}}; }
    };
    auto transport = std::make_shared<BankTransport>();
    transport->bytes = f.readAll().toStdString();
    library::set_excel_cache_for_tests(std::make_unique<library::ExcelCache>([transport] { return transport; }));
    struct CacheBack {
        ~CacheBack() { library::set_excel_cache_for_tests(nullptr); }
    } cache_back;
    struct Screen {
        QRect area;  // the screen's free area
        bool small;  // than the window's columns need
    };
    for (const Screen& screen : {Screen{QRect(0, 0, 1920, 1040), false}, Screen{QRect(0, 0, 1093, 574), false},
                                 Screen{QRect(0, 0, 683, 479), true}}) {
        SCOPED_TRACE(screen.area.width());
        library::clear_cache();
        testing_support::DesktopScreen desktop(screen.area);
        DragDropDialogTK* d = open();
        EXPECT_EQ(d->width(), screen.small ? 683 - 16 : 800);
        parts(d).fetch_button->click();
        ASSERT_TRUE(idle(d));
        parts(d).copy_all_button->click();
        for (QTreeWidget* t : {parts(d).left_tree, static_cast<QTreeWidget*>(parts(d).right_tree)}) {
            ASSERT_EQ(t->topLevelItemCount(), static_cast<int>(rows.size()));
            // the lists have settled: their scroll bars are shown as their rows and columns ask
            wait_until([t] { return t->verticalScrollBar()->isVisible(); });
            QApplication::processEvents();
            EXPECT_TRUE(t->verticalScrollBar()->isVisible());
            const int first = t == parts(d).left_tree ? 0 : 1;
            for (int c = first; c < first + 3; ++c) {
                int need = t->header()->sectionSizeHint(c);
                for (int r = 0; r < t->topLevelItemCount(); ++r)
                    need = std::max(need, t->fontMetrics().horizontalAdvance(t->topLevelItem(r)->text(c)) + 6);
                EXPECT_GE(t->columnWidth(c), need) << t->headerItem()->text(c).toStdString();
            }
            const int past_edge = t->header()->length() - t->viewport()->width();
            EXPECT_LE(past_edge, 0) << "the columns stand " << past_edge << " px past the list's edge";
            EXPECT_FALSE(t->horizontalScrollBar()->isVisible());
        }
        for (const QLayout* l : d->findChildren<QLayout*>()) {
            const QWidget* owner = l->parentWidget();
            if (!owner || !owner->isVisibleTo(d)) continue;
            EXPECT_TRUE(l->geometry().width() >= l->minimumSize().width() && l->geometry().height() >= l->minimumSize().height())
                << owner->metaObject()->className() << " '" << owner->objectName().toStdString() << "' has "
                << l->geometry().width() << "x" << l->geometry().height() << ", needs " << l->minimumSize().width() << "x"
                << l->minimumSize().height();
        }
        // the set menu shows its text whole ("기존 세트 없음": the import column at its least width
        // cut it)
        EXPECT_GE(parts(d).set_menu->width(), parts(d).set_menu->sizeHint().width()) << parts(d).set_menu->currentText().toStdString();
        // the window's columns scroll only when the screen is too small for them
        auto* columns = d->findChild<QScrollArea*>();
        ASSERT_NE(columns, nullptr);
        EXPECT_EQ(columns->horizontalScrollBar()->isVisible(), screen.small);
        EXPECT_EQ(columns->verticalScrollBar()->isVisible(), screen.small);
        for (QScrollBar* bar : {columns->horizontalScrollBar(), columns->verticalScrollBar()}) bar->setValue(bar->maximum());
        QApplication::processEvents();
        // the import button at its column's foot where the columns fit, and on the small screen in the bar
        // under them, whole in sight however far they scroll
        const QWidget* button = parts(d).generate_button;
        EXPECT_EQ(columns->viewport()->isAncestorOf(button), !screen.small);
        if (screen.small) {
            EXPECT_TRUE(d->rect().contains(QRect(button->mapTo(d, QPoint(0, 0)), button->size())));
            EXPECT_TRUE(button->isVisible());
        }
        for (const QWidget* w : {static_cast<const QWidget*>(parts(d).right_tree), button}) {
            if (!columns->viewport()->isAncestorOf(w)) continue;
            const QRect at(w->mapTo(columns->viewport(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(columns->viewport()->rect().contains(at))
                << w->metaObject()->className() << " at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                << " in " << columns->viewport()->width() << "x" << columns->viewport()->height();
        }
        if (const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR"); !dir.isEmpty())
            d->grab().save(dir + QStringLiteral("/import_past_exam_lists_%1.png").arg(screen.area.width()));
        d->close();
    }
}

