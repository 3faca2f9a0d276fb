/*
 * Tests the make-questions window offscreen against a fake host. Fixture writes a five-row
 * workbook through Python, builds a FakeHost on the shared MakeQuestionsSelection and collects
 * error dialogs as "title: message" strings. FakeHost counts column-A reads, submissions and
 * count-window requests, maps label texts to tooltip texts and keeps every tooltip object alive,
 * while RecordingOpeners logs each option opener asked for. Tests open the window through
 * open_question_checkbox, drive its tabs, boxes, presets and lists, and check both the widgets and
 * the selection state. Deferred deletes are flushed before the selection is destroyed.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <vector>

#include "make_questions/make_questions_window.h"
#include "make_questions/passage_checkbox_list_widget.h"
#include "make_questions/remembered_selections.h"
#include "support/test_support.h"
#include "support_ui/desktop_screen.h"
#include "support_ui/make_questions_parts.h"
#include "support_ui/tooltip_parts.h"
#include "widgets/appearance_widget.h"
#include "widgets/tooltip_widget.h"

using namespace make_questions;
using testing_support::parts;
using testing_support::run_python;
using testing_support::TempHome;

namespace {

// Runs a nested event loop for the given time so that timers, posted events and deferred row
// building get processed; a plain sleep would block all of them.
void wait_ms(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A workbook written by openpyxl: 대기열 with ids 1..5 (numbers), and the given extra sheets.
QString make_workbook(const QString& dir, const QStringList& extra_sheets = {}) {
    // The workbook is always project.xlsx inside dir, and each Fixture passes the path of its own
    // TempHome.
    const QString path = QDir(dir).filePath("project.xlsx");
    // sys.argv[1] is the output path. Every later argument becomes an extra sheet whose only row
    // is '1', 'x'.
    auto r = run_python(
        "import sys, openpyxl\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '대기열'\n"
        "for i in range(1, 6): ws.append([i, 'passage %d' % i])\n"
        "for name in sys.argv[2:]: wb.create_sheet(name).append(['1', 'x'])\n"
        "wb.save(sys.argv[1])\n",
        QStringList{path} + extra_sheets);
    // EXPECT rather than ASSERT, so the path is still returned; on failure Python's stderr is
    // printed with the message.
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return path;
}

// Replaces the real openers. Each open() call appends the type name, adding "/실모" when 자동실모flag is
// set, and returns no window.
class RecordingOpeners : public OptionOpeners {
public:
    using OptionOpeners::OptionOpeners;
    QStringList opened;
    QObject* open(const QString& type, const OpenerArgs& args) override {
        opened << type + (args.자동실모flag ? "/실모" : "");
        return nullptr;
    }
};

// Records what the window asks of its host, so that tests can check reads, submissions and
// requests instead of real dialogs.
class FakeHost : public MakeQuestionsHost {
public:
    explicit FakeHost(MakeQuestionsSelection& sel) : openers_(sel) {}
    QString workbook;
    QStringList sheets;
    QHash<QString, QString> tooltips;  // label text -> tooltip text
    std::vector<std::unique_ptr<ToolTip유형설명>> tips;  // as the main frame attaches them
    int submits = 0;
    int count_seen = -1;
    int reads = 0;  // of column A, through column_reader()
    bool opens_count_window = false;
    QString current_workbook() const override { return workbook; }
    QStringList sheet_names() const override { return sheets; }
    OptionOpeners& openers() override { return openers_; }
    // Wraps the real column-A reader so that every read the window makes bumps reads. The returned
    // lambda captures a const this, hence the const_cast to reach the counter.
    WorkbookColumnReader column_reader() const override {
        return [this](const QString& path) {
            ++const_cast<FakeHost*>(this)->reads;
            return read_workbook_column_a(path);
        };
    }
    // Maps tooltips by label text so that tests can look up a type's description. Each ToolTip유형설명
    // is kept in tips for the fixture's lifetime.
    bool attach_tooltip(QWidget* widget, const QString& text) override {
        if (auto* l = qobject_cast<QLabel*>(widget)) tooltips.insert(l->text(), text);
        tips.push_back(std::make_unique<ToolTip유형설명>(widget, text));
        return true;
    }
    void submit_selections() override { ++submits; }
    // Stores the count it was asked for and returns opens_count_window, which a test sets to true
    // so that the request succeeds.
    bool open_question_count_window(int n) override {
        count_seen = n;
        return opens_count_window;
    }
    // Built from the selection handed to FakeHost's constructor, so opener calls share the
    // fixture's selection.
    RecordingOpeners openers_;
};

struct Fixture {
    TempHome home;
    MakeQuestionsSelection sel;
    FakeHost host{sel};
    QStringList errors;
    // The host's sheet names always start with 대기열, followed by the extra sheets given.
    Fixture(const QStringList& sheets = {}) {
        host.workbook = make_workbook(home.path(), sheets);
        host.sheets = QStringList{"대기열"} + sheets;
    }
    // a closed window is deleted later: while the selection it refers to still lives
    ~Fixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    MakeQuestionsWindow* open() {
        auto* w = open_question_checkbox(sel, host);
        // Errors are appended to errors instead of being shown. A null window is returned
        // unchanged.
        if (w) parts(w).show_error = [this](const QString& t, const QString& m) { errors << t + ": " + m; };
        return w;
    }
};

}  // namespace

TEST(MakeQuestionsWindow, FirstOpeningUsesTheDefaultsAndASecondAskRaisesIt) {
    Fixture f;
    MakeQuestionsWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "문제 유형 선택");
    EXPECT_EQ(w->tabs()->count(), 4);
    EXPECT_EQ(w->tabs()->tabText(3), "실전모의");
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    // On a first opening only the 문제 flag is on and no type box in either flag set is checked.
    EXPECT_TRUE(f.sel.문제checked_var);
    EXPECT_FALSE(f.sel.자료checked_var || f.sel.교재checked_var || f.sel.실모checked_var);
    EXPECT_EQ(f.sel.문제checkbox_vars.count_on() + f.sel.자료checkbox_vars.count_on(), 0);
    for (const QString& tab : tab_names()) {
        // Each of the four tabs' lists starts with every id checked, so its button offers 전체해제.
        EXPECT_EQ(f.sel.list_for(tab)->get(), "1\n2\n3\n4\n5") << tab.toStdString();
        EXPECT_EQ(w->list_select_all_button(tab)->text(), "전체해제");
    }
    EXPECT_EQ(w->passage_count_field()->text(), "5");
    EXPECT_EQ(w->total_field()->text(), "0");
    // A second request while the first window lives returns that same window and keeps it in
    // sel.popup.
    EXPECT_EQ(open_question_checkbox(f.sel, f.host), w);  // raised, nothing built
    EXPECT_EQ(f.sel.popup, w);
    w->cancel_select();
    // processEvents lets the cancel finish, and only then is popup cleared.
    QApplication::processEvents();
    EXPECT_EQ(f.sel.popup, nullptr);
}

// An opening reads the workbook once for its four lists, or not at all when the checks
// before it hand over what they read; a list of a hidden tab gets its rows once the window
// is painted, or as soon as its tab is shown.
TEST(MakeQuestionsWindow, AnOpeningReadsTheWorkbookOnceForEveryList) {
    Fixture f({"빈칸추론_Normal"});
    MakeQuestionsWindow* w = f.open();
    // One call through column_reader() feeds all four lists.
    EXPECT_EQ(f.host.reads, 1);
    for (const QString& tab : tab_names()) EXPECT_EQ(f.sel.list_for(tab)->get(), "1\n2\n3\n4\n5") << tab.toStdString();
    // The current tab's list already has its rows, while the hidden 자료제작 list is still waiting.
    EXPECT_FALSE(w->list(kTab문제출제)->rows_waiting());
    EXPECT_TRUE(w->list(kTab자료제작)->rows_waiting());
    w->tabs()->setCurrentIndex(1);  // shown before the window was painted
    EXPECT_FALSE(w->list(kTab자료제작)->rows_waiting());
    w->close_window();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The passed WorkbookColumnA names the current workbook, so the window uses its ids without
    // reading and reads stays at 1. The "// 주제_Normal" part of the second entry is not part of the
    // id.
    w = open_question_checkbox(f.sel, f.host, nullptr, WorkbookColumnA{f.host.workbook, {{"대기열", {"7", "8 // 주제_Normal"}}}});
    EXPECT_EQ(f.host.reads, 1);
    for (const QString& tab : tab_names()) EXPECT_EQ(f.sel.list_for(tab)->get(), "7\n8") << tab.toStdString();
    w->show();
    const QStringList tabs = tab_names();
    auto all_built = [&] {
        return std::all_of(tabs.begin(), tabs.end(), [&](const QString& t) { return !w->list(t)->rows_waiting(); });
    };
    // Polls up to 100 times at 20 ms, about two seconds, until every list has built its rows.
    for (int i = 0; i < 100 && !all_built(); ++i) wait_ms(20);  // painted, then one list a turn
    for (const QString& tab : tab_names()) {
        EXPECT_FALSE(w->list(tab)->rows_waiting()) << tab.toStdString();
        EXPECT_EQ(w->list(tab)->checkbox_at(1)->text(), "8");
        // Tab goes from "전체선택" through the list and its rows to the remember box, as it did
        // when the rows were made with the list
        QStringList order;
        QWidget* x = w->list_select_all_button(tab);
        // Follows the focus chain from the select-all button and skips widgets that take no focus,
        // stopping at the remember box. Any other stop adds an empty string, which makes the
        // comparison fail.
        do {
            x = x->nextInFocusChain();
            if (x->focusPolicy() == Qt::NoFocus) continue;
            auto* b = qobject_cast<QAbstractButton*>(x);
            order << (x == w->list(tab) ? QStringLiteral("list") : b ? b->text() : QString());
        } while (x != w->remember_box(tab));
        EXPECT_EQ(order, (QStringList{"list", "7", "8", w->remember_box(tab)->text()})) << tab.toStdString();
    }
    w->close_window();
}

TEST(MakeQuestionsWindow, CancelSavesAndTheNextOpeningRestores) {
    Fixture f;
    MakeQuestionsWindow* w = f.open();
    w->type_box("빈칸추론_Hard")->click();
    w->type_box("동형문제")->click();
    w->type_box("한글해석_선택")->click();
    // Remembering is on for 자료제작 only, so on reopening only that list keeps its checked ids.
    w->remember_box("자료제작")->click();  // remember on for 자료제작 only
    f.sel.지문번호입력창in자료제작->set_checked_passages(QStringLiteral("1\n3"));
    f.sel.지문번호입력창in문제제작->set_checked_passages(QStringLiteral("2"));
    w->count_field("주제")->setText("3");
    w->count_field("요지")->setText("2");
    w->hard_box("추론_Hard")->click();
    // 3 + 2 from the two count fields gives 5; the hard box does not add to the total.
    EXPECT_EQ(w->total_field()->text(), "5");
    w->tabs()->setCurrentIndex(1);  // 자료제작: only its flag on
    EXPECT_TRUE(f.sel.자료checked_var);
    EXPECT_FALSE(f.sel.문제checked_var);
    w->category_box("자료제작", "교재")->click();  // ticked under "함께 출제:"
    EXPECT_TRUE(f.sel.교재checked_var);
    const QPointer<MakeQuestionsWindow> first(w);
    // The title bar close goes through cancel, which saves the state read back below.
    w->close();  // the title bar's close button cancels
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.sel.popup, nullptr);
    // gone, not hidden: the next opening builds a new window (which may take the old one's address)
    EXPECT_TRUE(first.isNull());

    MakeQuestionsWindow* again = f.open();
    ASSERT_NE(again, nullptr);
    // The reopened window returns to tab 1, the tab that was current when it was closed, and the
    // restored flags match that tab.
    EXPECT_EQ(again->tabs()->currentIndex(), 1);
    EXPECT_TRUE(f.sel.자료checked_var && f.sel.교재checked_var);
    EXPECT_FALSE(f.sel.문제checked_var || f.sel.실모checked_var);
    EXPECT_TRUE(again->type_box("빈칸추론_Hard")->isChecked());
    EXPECT_TRUE(again->type_box("동형문제")->isChecked());
    EXPECT_TRUE(again->type_box("한글해석_선택")->isChecked());
    EXPECT_EQ(f.sel.문제checkbox_vars.count_on(), 2);
    EXPECT_EQ(f.sel.지문번호입력창in자료제작->get(), "1\n3");          // remembered
    EXPECT_EQ(again->list_select_all_button("자료제작")->text(), "전체선택");
    EXPECT_EQ(f.sel.지문번호입력창in문제제작->get(), "1\n2\n3\n4\n5");  // remember off: all
    EXPECT_EQ(again->count_field("주제")->text(), "3");
    EXPECT_EQ(again->total_field()->text(), "5");
    EXPECT_TRUE(again->hard_box("추론_Hard")->isChecked());
    // The counters follow the restored boxes: one normal, one hard and one 교재.
    EXPECT_EQ(again->counter_text("normal"), "1");
    EXPECT_EQ(again->counter_text("hard"), "1");
    EXPECT_EQ(again->counter_text("교재"), "1");
    EXPECT_EQ(again->counter_color("자료"), "#999999");
    // the ids were stored although the remember flag of 문제출제 is off
    RememberedSelections r(f.sel);
    EXPECT_EQ(r.load_unified_state()["passage_numbers"]["입력된지문번호_문제제작"], "2");
    again->cancel_select();
}

TEST(MakeQuestionsWindow, CountersAndToggles) {
    Fixture f;
    MakeQuestionsWindow* w = f.open();
    // After untoggle_all_checkboxes the counters read 27 normal and 16 hard, 27 + 16 = 43 in
    // total, and the toggle button offers 전체해제.
    w->untoggle_all_checkboxes();
    EXPECT_EQ(w->counter_text("normal"), "27");
    EXPECT_EQ(w->counter_text("hard"), "16");
    EXPECT_EQ(w->counter_text("total"), "43");
    EXPECT_EQ(w->counter_color("total"), "#CA7900");
    EXPECT_EQ(w->toggle_button()->text(), "전체해제");
    w->toggle_all_checkboxes("Normal");  // all 26 on → off; 동형문제 unchanged
    EXPECT_EQ(w->counter_text("normal"), "1");
    EXPECT_TRUE(w->type_box("동형문제")->isChecked());
    EXPECT_EQ(w->toggle_button()->text(), "전체선택");
    w->type_box("주제_Normal")->click();
    w->toggle_all_checkboxes("Normal");  // one on → all on
    EXPECT_EQ(w->counter_text("normal"), "27");
    w->toggle_all_checkboxes("Hard");
    EXPECT_EQ(w->counter_text("hard"), "0");
    // The 자료제작 toggle brings the 자료 counter to 8.
    w->toggle_all_material("자료제작");
    EXPECT_EQ(w->counter_text("자료"), "8");
    w->toggle_passage_selection("문제출제");  // all checked → none
    EXPECT_EQ(f.sel.지문번호입력창in문제제작->get(), "");
    EXPECT_EQ(w->list_select_all_button("문제출제")->text(), "전체선택");
    w->cancel_select();
}

TEST(MakeQuestionsWindow, CurrentSelectionTicksTheKindsWithSheets) {
    Fixture f({"빈칸추론_Hard", "동반의어_Normal", "한글해석", "동형문제 1회"});
    MakeQuestionsWindow* w = f.open();
    w->type_box("주제_Normal")->click();
    w->check_현재선택_checkboxes();
    QStringList on;
    // Collects every key that is on across the three flag sets, in each set's key order.
    for (KeyFlags* flags : {&f.sel.문제checkbox_vars, &f.sel.자료checkbox_vars, &f.sel.교재checkbox_vars})
        for (const QString& k : flags->keys())
            if (flags->get(k)) on << k;
    // Only kinds with a matching sheet end up on. "한글해석" ticks 한글해석_선택, "동형문제 1회" ticks nothing,
    // and the earlier 주제_Normal click is cleared.
    EXPECT_EQ(on, (QStringList{"빈칸추론_Hard", "동반의어_Normal", "한글해석_선택"}));
    EXPECT_TRUE(w->type_box("동반의어_Normal")->isChecked());
    w->cancel_select();
}

TEST(MakeQuestionsWindow, TabChangeMovesTheFlagAndSyncsTheLists) {
    Fixture f;
    MakeQuestionsWindow* w = f.open();
    // Ticking sync on one tab sets the shared flag, and the other tabs' sync boxes follow it.
    w->sync_box("문제출제")->click();
    EXPECT_TRUE(f.sel.지문번호동기화_var);
    EXPECT_TRUE(w->sync_box("교재제작")->isChecked());
    f.sel.지문번호입력창in문제제작->set_checked_passages(QStringLiteral("2\n4"));
    f.sel.지문번호입력창->set_checked_passages(QStringLiteral("5"));
    // Leaving 문제출제 copies its ids into the 자료제작 and 교재제작 lists but leaves the 실전모의 list alone. The
    // category flag moves to 실모 only.
    w->tabs()->setCurrentIndex(3);  // leave 문제출제 for 실전모의
    EXPECT_EQ(f.sel.지문번호입력창in자료제작->get(), "2\n4");
    EXPECT_EQ(f.sel.지문번호입력창in교재제작->get(), "2\n4");
    EXPECT_EQ(f.sel.지문번호입력창->get(), "5");
    EXPECT_TRUE(f.sel.실모checked_var);
    EXPECT_FALSE(f.sel.문제checked_var || f.sel.자료checked_var || f.sel.교재checked_var);
    EXPECT_TRUE(w->category_box("문제출제", "실모")->isChecked());
    f.sel.지문번호입력창->set_checked_passages(QStringLiteral("1"));
    w->tabs()->setCurrentIndex(1);  // leaving 실전모의 copies nothing
    EXPECT_EQ(f.sel.지문번호입력창in자료제작->get(), "2\n4");
    // a remember box turns all four on while sync is on
    w->remember_box("자료제작")->click();
    EXPECT_TRUE(w->remember_box("실전모의")->isChecked());
    EXPECT_TRUE(w->remember_box("문제출제")->isChecked());
    w->cancel_select();
}

TEST(MakeQuestionsWindow, PresetsSaveLoadAndDeleteAcrossTabs) {
    Fixture f;
    // Presets are loaded before opening; under a fresh TempHome they start empty.
    load_presets_into(f.sel);
    MakeQuestionsWindow* w = f.open();
    w->type_box("빈칸추론_Hard")->click();
    w->type_box("커스텀_Normal")->click();
    w->save_preset("문제출제");  // empty name: nothing
    EXPECT_TRUE(f.sel.MAKE_QUESTIONS_presets.empty());
    w->preset_name_entry("문제출제")->setText("내 조합");
    w->save_preset("문제출제");
    w->preset_name_entry("문제출제")->setText("둘째");
    w->save_preset("문제출제");
    // A save on one tab refills the combos of all three tabs and shows the newest name.
    for (const QString& tab : QStringList{"문제출제", "자료제작", "교재제작"}) {
        EXPECT_EQ(w->preset_combobox(tab)->count(), 2);
        EXPECT_EQ(w->preset_combobox(tab)->currentText(), "둘째");
    }
    w->untoggle_all_checkboxes();
    const QStringList before = f.sel.list_for("문제출제")->passage_ids();
    const bool flag = f.sel.문제checked_var;
    // Loading from another tab restores the type boxes and shows the name on every combo. It
    // leaves the tab flag and the passage list as they were.
    w->load_preset("교재제작", "내 조합");
    EXPECT_EQ(f.sel.문제checkbox_vars.count_on(), 1);
    EXPECT_TRUE(w->type_box("커스텀_Normal")->isChecked());
    EXPECT_EQ(w->counter_text("hard"), "1");
    EXPECT_EQ(w->preset_combobox("자료제작")->currentText(), "내 조합");
    EXPECT_EQ(f.sel.문제checked_var, flag);
    // Four newlines mean the five ids are all still listed.
    EXPECT_EQ(f.sel.list_for("문제출제")->get().count('\n'), 4);
    EXPECT_EQ(f.sel.list_for("문제출제")->passage_ids(), before);
    // the file is written whole, one line
    auto r = run_python("import json,sys\nd=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                        "print(list(d), len(d['내 조합']), d['내 조합']['자료_커스텀_Normal'])",
                        {MAKE_QUESTIONS_PRESETS_FILE()});
    // Python's json reads the file back, so it must be valid UTF-8 JSON with the two names in save
    // order.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "['내 조합', '둘째'] 57 True");
    w->delete_preset("자료제작");  // deletes the shown name
    for (const QString& tab : QStringList{"문제출제", "자료제작", "교재제작"}) {
        EXPECT_EQ(w->preset_combobox(tab)->count(), 1);
        EXPECT_EQ(w->preset_combobox(tab)->currentIndex(), -1);
        EXPECT_EQ(w->preset_combobox(tab)->placeholderText(), "불러올 이름 선택");
    }
    w->delete_preset("자료제작");  // resting text: nothing
    EXPECT_EQ(f.sel.MAKE_QUESTIONS_presets.size(), 1u);

    // mock-exam presets
    w->count_field("주제")->setText("3");
    w->count_field("요지")->setText("2");
    w->hard_box("영작1_Hard")->click();
    w->preset_name_entry("실전모의")->setText("모의A");
    w->save_preset실모();
    w->random_select_clear();
    w->toggle_all_hard();
    // Setting the stored 총문항수 to 99 before loading shows that the total comes from the restored
    // counts, 3 + 2 = 5, and not from that field.
    f.sel.실모presets["모의A"]["총문항수"] = 99;
    w->load_preset실모("모의A");
    EXPECT_EQ(w->count_field("주제")->text(), "3");
    // A count field the preset did not set comes back empty.
    EXPECT_EQ(w->count_field("제목")->text(), "");
    EXPECT_EQ(w->total_field()->text(), "5");
    EXPECT_TRUE(w->hard_box("영작1_Hard")->isChecked());
    EXPECT_EQ(w->preset_combobox("실전모의")->currentText(), "모의A");
    // A fresh selection reading the file proves the mock preset reached disk, with its counts
    // stored under entry_vars as strings.
    MakeQuestionsSelection fresh;
    load_presets_into(fresh);
    EXPECT_EQ(fresh.실모presets["모의A"]["entry_vars"]["주제"], "3");
    w->delete_preset실모();
    EXPECT_TRUE(f.sel.실모presets.empty());
    w->cancel_select();
}

TEST(MakeQuestionsWindow, MockTabSpreadCountsAndManualRoad) {
    Fixture f;
    MakeQuestionsWindow* w = f.open();
    w->hard_box("추론_Hard")->click();
    w->count_field("주제")->setText("4");
    QDialog* dlg = w->random_select_function();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "유형 랜덤선택");
    auto* entry = dlg->findChild<QLineEdit*>("spreadEntry");
    auto* ok = dlg->findChild<QPushButton*>("spreadOk");
    // Each bad entry reports through show_error and leaves the dialog open and the counts
    // unchanged. A non-number gets one message, while zero and a negative get the other.
    for (const QString& bad : QStringList{"abc", "0", "-2"}) {
        entry->setText(bad);
        ok->click();
    }
    EXPECT_EQ(f.errors, (QStringList{"오류: 유효한 숫자를 입력하세요.", "오류: 1 이상의 숫자를 입력하세요.",
                                     "오류: 1 이상의 숫자를 입력하세요."}));
    EXPECT_EQ(w->count_field("주제")->text(), "4");
    EXPECT_TRUE(dlg->isVisible());
    // The blanks around the number are ignored. Spreading 12 sets the total to 12 and keeps the
    // checked hard box.
    entry->setText(" 12 ");
    ok->click();
    EXPECT_EQ(w->total_field()->text(), "12");
    EXPECT_EQ(f.sel.mocktest.calculate_total_entries(), 12);
    EXPECT_TRUE(w->hard_box("추론_Hard")->isChecked());

    // digits only at the keystroke
    QLineEdit* count = w->count_field("요약");
    count->clear();
    count->setFocus();
    for (const QString& key : QStringList{"7", "x"}) {
        // The events carry text with key code 0, so only the field's input rule decides, and "x"
        // is refused.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(count, &press);
    }
    EXPECT_EQ(count->text(), "7");

    // "전체선택" under 고난도: 8 of 9 on → all on, again → all off
    for (const QString& k : f.sel.mocktest.checkbox_vars.keys())
        if (k != "영작2_Hard" && !w->hard_box(k)->isChecked()) w->hard_box(k)->click();
    w->toggle_all_hard();
    EXPECT_EQ(f.sel.mocktest.checkbox_vars.count_on(), 9);
    w->toggle_all_hard();
    EXPECT_EQ(f.sel.mocktest.checkbox_vars.count_on(), 0);
    w->random_select_clear();
    EXPECT_EQ(w->total_field()->text(), "0");

    // Shift-click range in the list updates the passage count 10 ms later
    PassageCheckboxList* list = w->list(kTab실전모의);
    list->build_rows();  // a hidden tab's list, before the window was painted
    w->toggle_passage_selection(kTab실전모의);  // all → none
    EXPECT_EQ(w->passage_count_field()->text(), "0");
    // A plain press and release on row 0, then a press on row 3 released with Shift, checks rows 0
    // through 3. The count updates after 10 ms, hence the 40 ms wait.
    list->press_row(0, QPoint(5, 5), false);
    list->release_pointer(Qt::NoModifier);
    list->press_row(3, QPoint(5, 80), false);
    list->release_pointer(Qt::ShiftModifier);
    wait_ms(40);
    EXPECT_EQ(w->passage_count_field()->text(), "4");
    EXPECT_TRUE(list->checkbox_at(2)->isChecked());

    // options: the opener named after the type, with 자동실모flag from this tab
    parts(w).option_buttons.value("빈칸추론")->click();
    EXPECT_EQ(f.host.openers_.opened, QStringList{"빈칸추론/실모"});
    w->submit();
    EXPECT_EQ(f.host.submits, 1);

    // 수동출제: the checks, then the count window; the window closes without saving
    f.host.opens_count_window = true;
    w->open_question_count_popup();
    EXPECT_EQ(f.host.count_seen, 5);
    QApplication::processEvents();
    EXPECT_EQ(f.sel.popup, nullptr);
    // No unified state file appears, so this road ends without the save that cancelling makes.
    EXPECT_FALSE(QFileInfo::exists(UNIFIED_STATE_FILE()));

    // With no workbook path, a window built directly on the stack reports the English error and
    // does not open the count window.
    f.host.workbook.clear();
    MakeQuestionsWindow standalone(f.sel, f.host);
    parts(standalone).show_error = [&](const QString& t, const QString& m) { f.errors << t + ": " + m; };
    standalone.open_question_count_popup();
    EXPECT_EQ(f.errors.last(), "Error: No excel file loaded.");
}

// Draws every tab and checks that no label, box or button is narrower than its text needs.
TEST(MakeQuestionsWindow, EveryTabDrawsWithoutClippedTexts) {
    Fixture f;
    MakeQuestionsWindow* w = f.open();
    // A height of 700 gives each tab room, so clipping reflects widths and not a squeezed layout.
    w->resize(w->width(), 700);
    EXPECT_EQ(w->font().family(), appearance::ui_font_family());
    EXPECT_EQ(appearance::ui_font_family(), "나눔고딕");
    for (int i = 0; i < w->tabs()->count(); ++i) {
        w->tabs()->setCurrentIndex(i);
        QApplication::processEvents();
        const QImage shot = w->grab().toImage();
        // Each tab's screenshot is saved next to the test binary so a failure can be inspected.
        shot.save(QDir(testing_support::binary_dir()).filePath(QStringLiteral("make_questions_tab%1.png").arg(i)));
        for (QWidget* child : w->tabs()->currentWidget()->findChildren<QWidget*>()) {
            if (!child->isVisibleTo(w)) continue;
            if (child->parentWidget() && child->parentWidget()->objectName() == "typeGrid") continue;  // scrolled
            if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child)) {
                // minimumSizeHint's width is the narrowest the widget can be while its text still
                // fits.
                EXPECT_GE(child->width(), child->minimumSizeHint().width())
                    << "tab " << i << ": " << child->metaObject()->className() << " "
                    << (qobject_cast<QLabel*>(child) ? qobject_cast<QLabel*>(child)->text()
                                                     : qobject_cast<QAbstractButton*>(child)->text())
                           .toStdString();
            }
        }
    }
    w->cancel_select();
}

// Every type label gets its description through the main frame's tooltips; the types
// without one read "No description available.".
TEST(MakeQuestionsWindow, TypeLabelsCarryTheirDescriptions) {
    Fixture f;
    MakeQuestionsWindow* w = f.open();
    const QString none = "No description available.";
    // These types have no description, so the host receives the fallback text.
    for (const QString& type : QStringList{"무관한문장", "동형문제", "단어정리"})
        EXPECT_EQ(f.host.tooltips.value(type), none) << type.toStdString();
    EXPECT_EQ(f.host.tooltips.value("빈칸추론"),
              "[Normal] 단어 1~4개 길이의 어구로 출제되는 빈칸추론 문제입니다.\n"
              "[Hard] 단어 5개 이상 길이의 긴 어구로 출제되는 빈칸추론 문제입니다.");
    EXPECT_EQ(f.host.tooltips.value("커스텀"), "커스텀 프롬프트에 입력된 대로 주어진 지문을 처리합니다.");
    w->cancel_select();
}

// A type's description goes when the wheel scrolls the list under the pointer: another type
// stands there then (the description stayed up over it).
TEST(MakeQuestionsWindow, ATypesDescriptionGoesWhenTheWheelScrollsTheList) {
    Fixture f;
    MakeQuestionsWindow* w = f.open();
    w->tabs()->setCurrentIndex(3);  // 실전모의
    QApplication::processEvents();
    ToolTip유형설명* tip = nullptr;
    for (auto& t : f.host.tips) {
        // Each tab has its own type labels, so only the visible 빈칸추론 label is taken, which is the
        // one on the 실전모의 page.
        auto* label = qobject_cast<QLabel*>(parts(*t).widget.data());
        if (label && label->text() == "빈칸추론" && label->isVisible()) tip = t.get();
    }
    ASSERT_NE(tip, nullptr);
    QWidget* label = parts(*tip).widget;
    const QPointF inside(5, 5);
    // Sending the enter event and then calling enter() makes the tip show as though the pointer
    // had rested there.
    QEnterEvent enter(inside, inside, label->mapToGlobal(inside));
    QApplication::sendEvent(label, &enter);
    tip->enter();  // the pointer rested there
    ASSERT_TRUE(tip->is_shown());
    // One notch down (-120) over the label hides the tip and leaves no show pending.
    QWheelEvent wheel(inside, label->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(label, &wheel);
    EXPECT_FALSE(tip->is_shown());
    EXPECT_FALSE(tip->is_pending());
    w->cancel_select();
}

// The window opens over the main window, and on the 실전모의 tab each header stands over its
// column (they were about 40 px off).
TEST(MakeQuestionsWindow, OpensOverItsOwnerWithMockHeadersOverTheirColumns) {
    Fixture f;
    QWidget owner;
    const QRect free = QApplication::primaryScreen()->availableGeometry();  // 800 x 600 offscreen
    // The owner fits inside the available area with margins and is capped at 1100 x 700.
    owner.resize(std::min(1100, free.width() - 60), std::min(700, free.height() - 20));
    owner.move(free.topLeft() + QPoint(40, 10));
    owner.show();
    QApplication::processEvents();
    auto* w = open_question_checkbox(f.sel, f.host, &owner);
    ASSERT_NE(w, nullptr);
    w->tabs()->setCurrentIndex(3);
    QApplication::processEvents();
    // The window's centre must lie within 30 px of the owner's centre on each axis.
    const QPoint d = w->frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(std::abs(d.x()), 30);
    EXPECT_LE(std::abs(d.y()), 30);

    auto centre_x = [](QWidget* x) { return x->mapToGlobal(x->rect().center()).x(); };
    QWidget* page = w->tabs()->currentWidget();
    QHash<QString, QLabel*> heads;
    for (QLabel* l : page->findChildren<QLabel*>()) heads.insert(l->text(), l);
    ASSERT_TRUE(heads.contains("문제수") && heads.contains("고난도") && heads.contains("문제유형"));
    // Each header's centre lies within 3 px of its column widget, and 문제유형's left edge lies within
    // 4 px of the count field's parent.
    EXPECT_LE(std::abs(centre_x(heads["문제수"]) - centre_x(w->count_field("주제"))), 3);
    EXPECT_LE(std::abs(centre_x(heads["고난도"]) - centre_x(w->hard_box("추론_Hard"))), 3);
    const int type_left = w->count_field("주제")->parentWidget()->mapToGlobal(QPoint(0, 0)).x();
    EXPECT_LE(std::abs(heads["문제유형"]->mapToGlobal(QPoint(0, 0)).x() - type_left), 4);
    // Extra screenshots are taken only when the environment variable names a directory.
    if (const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        for (int t = 0; t < w->tabs()->count(); ++t) {
            w->tabs()->setCurrentIndex(t);
            QApplication::processEvents();
            w->grab().save(QDir(dir).filePath(QStringLiteral("make_questions_%1.png").arg(t)));
        }
    }
    w->cancel_select();
    QApplication::processEvents();
}

// "유형 랜덤선택" stands in the middle of the screen (its left edge at half the screen's width
// less 200, its top at half its height less 100), wherever the make-questions window stands.
TEST(MakeQuestionsWindow, RandomSelectStandsInTheMiddleOfTheScreen) {
    // A fake 1920 x 1040 desktop puts the screen's middle at (960, 520).
    testing_support::DesktopScreen desktop(QRect(0, 0, 1920, 1040));
    Fixture f;
    QWidget owner;
    owner.setGeometry(760, 420, 1100, 600);
    owner.show();
    QApplication::processEvents();
    auto* w = open_question_checkbox(f.sel, f.host, &owner);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    QDialog* dlg = w->random_select_function();
    ASSERT_NE(dlg, nullptr);
    QApplication::processEvents();
    // 960 - 200 = 760 and 520 - 100 = 420, whatever the owner's geometry.
    EXPECT_EQ(dlg->pos(), QPoint(960 - 200, 520 - 100));
    dlg->close();
    w->cancel_select();
    QApplication::processEvents();
}
