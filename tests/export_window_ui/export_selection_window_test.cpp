// The export selection window "추출 유형 선택" on a real main frame (offscreen): opening and
// its refusals, the strips and counts, the toggles, presets, "옵션 적용", the submit with its
// checks and failures, closing with the passage memory, and a drag by a row's handle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QTest>

#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "export_window/drag_reorder_frame.h"
#include "export_window/export_launch.h"
#include "export_window/export_launch_frame.h"
#include "export_window/export_layout_state.h"
#include "export_window/export_selection_store.h"
#include "export_window/export_selection_window.h"
#include "export_window/thumbnail_popup_window.h"
#include "make_questions/passage_checkbox_list_widget.h"
#include "platform/log.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support_ui/export_selection_parts.h"
#include "support_ui/frame_parts.h"
#include "widgets/tooltip_widget.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "core/prompts_dialog.h"

using export_window::ExportSelectionStore;
using testing_support::parts;
using export_window::ExportCheckboxState;
using export_window::StoreError;
using word_export::ExportWarning;

namespace {

// A file that cannot be opened gives a default ojson, and the parse runs without exceptions, so a
// missing or malformed store file makes the following EXPECTs fail instead of aborting the test.
ojson read_json(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return ojson();
    return ojson::parse(f.readAll().toStdString(), nullptr, false);
}

// MainFrameFixture builds the main frame, installs the export openers before show and collects
// every message box line into boxes. The document writer is replaced by a recorder that keeps the
// last tick state, row order and passage text it was given.
class ExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<testing_support::MainFrameFixture>(testing_support::MainFrameOptions{
            .box_lines = &boxes,
            .size = {1200, 800},
            .username = QString(),
            .before_show = [](MainFrame& f) { export_window::install_frame_openers(f); }});
        window = fx->window.get();
        frame = fx->frame;
        // writer_saves decides both close_export_popup and the return value. When true, the
        // recorder reports a written document with no warnings, which closes the selection window;
        // when false, it returns nullopt, an abandoned export that leaves the window open.
        export_window::document_writer() = [this](word_export::ExcelToWordConverter& c, const QString&,
                                                  const QString&, const QString&, const ExportCheckboxState& s,
                                                  const QStringList& r) -> std::optional<std::vector<ExportWarning>> {
            ++written;
            exported_state = s;
            exported_rows = r;
            // The passage text is read through the converter's global_text_input_to_extract when
            // it is set, and is empty otherwise.
            exported_passages = c.global_text_input_to_extract ? c.global_text_input_to_extract->get() : QString();
            c.close_export_popup = writer_saves;
            if (!writer_saves) return std::nullopt;
            return std::vector<ExportWarning>{};
        };
    }
    // A window still open at the end is finalized and given a few milliseconds to store and delete
    // itself. This must happen before the writer, the write gate and the fixture are torn down
    // beneath it.
    void TearDown() override {
        if (auto* w = popup()) {
            w->finalize_popup();
            QTest::qWait(5);
        }
        export_window::reset_document_writer();
        ExportSelectionStore::set_write_gate_for_tests({});
        fx.reset();
        frame = nullptr;
    }

    // The default sheets cover every kind of row: a Normal/Hard pair, single rows, numbered sets
    // and a custom type. The first sheet is created with the workbook and the rest are appended.
    QString workbook(const QStringList& sheets = {"대기열", "빈칸추론_Normal", "빈칸추론_Hard", "지문분석", "동형문제 2회",
                                                  "실전모의고사 1회", "기출문제세트1", "커스텀_Normal"}) {
        const QString path = QDir(home.path()).filePath("수업.xlsx");
        auto wb = xlsx::Workbook::create(sheets.first());
        for (int i = 1; i < sheets.size(); ++i) wb->append_sheet(sheets[i]);
        for (const QString& s : sheets) {
            // The 실전모의고사 sheet gets no passages; every other sheet gets passages 1, 2 and 3 in
            // column A.
            if (s.startsWith("실전모의고사")) continue;
            wb->sheet(s).set_text(1, 1, "1");
            wb->sheet(s).set_text(2, 1, "2");
            wb->sheet(s).set_text(3, 1, "3");
        }
        wb->save_as(path);
        frame->document().adopt_path(path);
        frame->document().update_sheet_selector(path);
        return path;
    }
    // The window is found through the shared state::export_popup. qobject_cast yields nullptr when
    // that holds nothing or holds a different widget type.
    ExportSelectionWindow* popup() const { return qobject_cast<ExportSelectionWindow*>(state::export_popup.data()); }
    // The window is opened the way a user would open it, by pressing the frame's 추출유형 button; the
    // result is whatever that press registered as the popup (nullptr on a refusal).
    ExportSelectionWindow* open() {
        testing_support::press(testing_support::parts(frame).추출유형_button);
        return popup();
    }
    // Keys are full sheet names for paired rows (such as "빈칸추론_Hard") and row names for single
    // rows (such as "지문분석"). An unknown key gives nullptr.
    QCheckBox* box(const QString& key) {
        auto it = parts(popup()).checkbox_vars.find(key);
        return it == parts(popup()).checkbox_vars.end() ? nullptr : it->second.data();
    }
    // A fresh store is used only to build the path of a named file in its data directory.
    QString data(const QString& name) const { return ExportSelectionStore().file(name); }
    // Tests use this to check that opening the window unbinds the frame's menu-button tooltip at
    // index 5 and that every way of closing binds it again.
    bool tooltips_bound() const { return testing_support::parts(frame).menubutton_tooltip(5) && testing_support::parts(frame).menubutton_tooltip(5)->is_bound(); }

    testing_support::TempHome home;
    std::unique_ptr<testing_support::MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
    QStringList boxes;
    int written = 0;
    bool writer_saves = true;
    ExportCheckboxState exported_state;
    QStringList exported_rows;
    QString exported_passages;
};

// The colour is read from the "strip_color" property of the handle's parent QFrame; the result is
// empty when the parent is not a QFrame.
QString strip_color_of(QPushButton* handle) {
    auto* strip = qobject_cast<QFrame*>(handle->parentWidget());
    return strip ? strip->property("strip_color").toString() : QString();
}

}  // namespace

// Refusals are checked in this order: no path gives "파일이 없습니다.", a missing file gives an access
// error, content that is not a workbook gives a read error, and a workbook without 대기열 gives no
// window and no box. After each refusal the tooltip stays bound.
TEST_F(ExportWindowTest, OpeningRefusalsAndOneWindow) {
    // no workbook
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(boxes, QStringList{"error|Error|파일이 없습니다."});
    EXPECT_TRUE(tooltips_bound());
    // a path that cannot be reached: the opener's access message
    boxes.clear();
    frame->document().adopt_path(QDir(home.path()).filePath("없는파일.xlsx"));
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("error|파일 접근 오류|파일 접근 오류:")) << boxes[0].toStdString();
    // a damaged file: "파일 읽기 오류: "
    boxes.clear();
    const QString broken = QDir(home.path()).filePath("깨진.xlsx");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    frame->document().adopt_path(broken);
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("error|Error|파일 읽기 오류: ")) << boxes[0].toStdString();
    // without 대기열: nothing at all
    boxes.clear();
    workbook({"빈칸추론_Normal"});
    EXPECT_EQ(open(), nullptr);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(tooltips_bound());

    workbook();
    ExportSelectionWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "추출 유형 선택");
    EXPECT_EQ(w->size(), QSize(700, 600));
    EXPECT_EQ(w->minimumSize(), QSize(700, 600));
    // While the window is open, the tooltip is unbound and the global passage input points at the
    // window's own passage list.
    EXPECT_FALSE(tooltips_bound());
    EXPECT_EQ(state::global_text_input_to_extract.data(), parts(w).passage_list);
    // A second press does not open a second window: the same popup is returned, and it appears
    // exactly once among the top-level widgets.
    testing_support::press(testing_support::parts(frame).추출유형_button);
    EXPECT_EQ(popup(), w);
    EXPECT_EQ(QApplication::topLevelWidgets().count(w), 1);
}

TEST_F(ExportWindowTest, StripsBoxesCountsAndTheNote) {
    workbook();
    {
        ExportSelectionStore store;
        // The store object is scoped so that it is finished with its file before the window is
        // opened; the window must then tick 빈칸추론_Hard from that stored state.
        store.EXPORT_QUESTIONS_save_last_checkbox_state({{"빈칸추론_Hard", true}});
    }
    ExportSelectionWindow* w = open();
    ASSERT_NE(w, nullptr);
    // The two 빈칸추론 sheets merge into one row and 대기열 is not a row. The rows do not follow the
    // workbook's sheet order: 지문분석 comes first and 커스텀 third.
    EXPECT_EQ(parts(w).rows, (QStringList{"지문분석", "빈칸추론", "커스텀", "동형문제 2회", "실전모의고사 1회", "기출문제세트1"}));
    const std::map<QString, QString> colors{{"지문분석", "#D4C5B9"},     {"빈칸추론", "#B6C2B7"},
                                            {"커스텀", "#CBCBCB"},       {"동형문제 2회", "#B6C2B7"},
                                            {"실전모의고사 1회", "#9AB09F"}, {"기출문제세트1", "#A8C1AC"}};
    for (const auto& [row, color] : colors) {
        ASSERT_TRUE(parts(w).handles.count(row)) << row.toStdString();
        EXPECT_EQ(parts(w).handles[row]->text(), "≡");
        EXPECT_EQ(strip_color_of(parts(w).handles[row]), color) << row.toStdString();
    }
    // A paired row gets separate Normal and Hard boxes, while a single row gets one "선택" box keyed
    // by the row name.
    EXPECT_EQ(box("빈칸추론_Normal")->text(), "Normal");
    EXPECT_EQ(box("빈칸추론_Hard")->text(), "Hard");
    EXPECT_EQ(box("지문분석")->text(), "선택");
    EXPECT_EQ(box("실전모의고사 1회")->text(), "선택");
    EXPECT_TRUE(box("빈칸추론_Hard")->isChecked());
    EXPECT_FALSE(box("빈칸추론_Normal")->isChecked());

    // R = 6 rows, H = 1 (빈칸추론), T = 7
    auto counts = [&] { return parts(w).counts_label->text(); };
    EXPECT_TRUE(counts().startsWith("선택된 추출 유형 수:")) << counts().toStdString();
    // A zero numerator is drawn in a grey span and a non-zero one in bold; the only tick is
    // 빈칸추론_Hard, so Normal shows 0 of 6 while Hard and the total show 1.
    EXPECT_TRUE(counts().contains("Normal <span style=\"color:#999999\">0</span>/6")) << counts().toStdString();
    EXPECT_TRUE(counts().contains("Hard <b style=\"color:#CA7900\">1</b>/1"));
    EXPECT_TRUE(counts().contains("전체 <b style=\"color:#CA7900\">1</b>/7"));
    EXPECT_TRUE(parts(w).note_label->isHidden());
    // The note is shown only while the 실전모의고사 row is ticked, and hides again when that tick is
    // cleared.
    box("실전모의고사 1회")->setChecked(true);
    EXPECT_FALSE(parts(w).note_label->isHidden());
    EXPECT_EQ(parts(w).note_label->text(), "실전모의고사/기출문제세트는 좌측의 '추출할 지문번호 선택'과는 무관하게\n"
                                     "해당 유형 내의 모든 문제들이 다 추출됩니다.");
    box("실전모의고사 1회")->setChecked(false);
    EXPECT_TRUE(parts(w).note_label->isHidden());

    // the denominators of the opening survive "순서 초기화"
    parts(w).reset_order_button->click();
    EXPECT_TRUE(counts().contains("/6")) << counts().toStdString();
    EXPECT_TRUE(counts().contains("/7"));
    EXPECT_TRUE(box("빈칸추론_Hard")->isChecked());
    // Resetting the order also clears the order combo's selection, leaving its "순서 불러오기"
    // placeholder.
    EXPECT_EQ(parts(w).order_combo->currentIndex(), -1);
    EXPECT_EQ(parts(w).order_combo->placeholderText(), "순서 불러오기");

    const QString shot = QDir(testing_support::binary_dir()).filePath("screenshots/export_selection_window.png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    box("지문분석")->setChecked(true);
    box("실전모의고사 1회")->setChecked(true);
    // Pending events are processed so that the new ticks and the note are painted before the grab.
    QApplication::processEvents();
    w->grab().save(shot);
    if (QGuiApplication::platformName() == "xcb") {
        // under Xvfb: the whole screen, the window over its owner
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(testing_support::binary_dir()).filePath("screenshots/export_selection_screen.png"));
    }
}

TEST_F(ExportWindowTest, TogglesPresetsAndTheApplyFlag) {
    workbook();
    ExportSelectionWindow* w = open();
    ASSERT_NE(w, nullptr);
    // "All": one unticked → all ticked; all ticked → none
    parts(w).all_button->click();
    for (const auto& [key, on] : w->ticks()) EXPECT_TRUE(on) << key.toStdString();
    EXPECT_EQ(export_window::checkbox_state_from_json(
                  read_json(data("export_questions_last_checkbox_state.json"))["checkbox_states"]),
              w->ticks());
    // With every box ticked, the same button unticks them all.
    parts(w).all_button->click();
    for (const auto& [key, on] : w->ticks()) EXPECT_FALSE(on) << key.toStdString();
    // "All H" leaves keys without "Hard"
    box("지문분석")->setChecked(true);
    // "All H" touches only keys containing "Hard": its first click ticks 빈칸추론_Hard alone, its
    // second unticks it again, and 지문분석 keeps the tick it was given by hand.
    parts(w).all_h_button->click();
    EXPECT_TRUE(box("빈칸추론_Hard")->isChecked());
    EXPECT_FALSE(box("빈칸추론_Normal")->isChecked());
    parts(w).all_h_button->click();
    EXPECT_FALSE(box("빈칸추론_Hard")->isChecked());
    EXPECT_TRUE(box("지문분석")->isChecked());

    // passages: "전체선택" at opening whatever the ticks
    EXPECT_EQ(parts(w).select_all_button->text(), "전체선택");
    parts(w).select_all_button->click();  // all ticked at opening (memory off): all unticked
    // Unticking every passage leaves the passage text empty, and the button label stays "전체선택"
    // until a select-all turns it to "전체해제".
    EXPECT_EQ(frame->export_state().export_passages.get(), "");
    EXPECT_EQ(parts(w).select_all_button->text(), "전체선택");
    parts(w).select_all_button->click();
    EXPECT_EQ(parts(w).select_all_button->text(), "전체해제");

    // selection presets: an empty name saves nothing; applying leaves keys the preset lacks
    w->save_preset();
    EXPECT_EQ(parts(w).preset_combo->count(), 0);
    parts(w).preset_entry->setText("내 조합");
    parts(w).preset_save_button->click();
    EXPECT_EQ(parts(w).preset_combo->currentText(), "내 조합");
    EXPECT_EQ(parts(w).preset_entry->text(), "내 조합");
    // A preset is written straight into the frame's export state. Loading it sets only the two
    // keys it names, so 빈칸추론_Normal keeps its hand tick, and the note appears because the preset
    // ticks the 실전모의고사 row.
    frame->export_state().EXPORT_QUESTIONS_presets["실모만"] = ojson::parse(R"({"실전모의고사 1회": true, "지문분석": false})");
    box("빈칸추론_Normal")->setChecked(true);
    w->EXPORT_QUESTIONS_load_preset_추출창("실모만");
    EXPECT_TRUE(box("실전모의고사 1회")->isChecked());
    EXPECT_FALSE(box("지문분석")->isChecked());
    EXPECT_TRUE(box("빈칸추론_Normal")->isChecked());
    EXPECT_FALSE(parts(w).note_label->isHidden());
    parts(w).preset_combo->setCurrentText("내 조합");
    parts(w).preset_delete_button->click();
    // Deleting the selected preset also removes it from the presets JSON file.
    EXPECT_FALSE(read_json(data("checkbox_presets_export_questions.json")).contains("내 조합"));

    // order presets: the entry is emptied; applying redraws in the preset's order
    parts(w).order_entry->setText("거꾸로");
    // The rows are reversed directly in the window before saving, so "거꾸로" holds the reversed
    // order. reset_order brings 지문분석 back to the top, and loading the preset reverses the rows
    // again and selects its name in the combo.
    parts(w).rows = {"기출문제세트1", "실전모의고사 1회", "동형문제 2회", "커스텀", "빈칸추론", "지문분석"};
    w->save_row_order_preset();
    EXPECT_TRUE(parts(w).order_entry->text().isEmpty());
    w->reset_order();
    EXPECT_EQ(parts(w).rows.first(), "지문분석");
    w->load_row_order_preset_추출창("거꾸로");
    EXPECT_EQ(parts(w).rows.first(), "기출문제세트1");
    EXPECT_EQ(parts(w).order_combo->currentText(), "거꾸로");
    parts(w).order_delete_button->click();
    // Deleting the loaded order preset leaves the combo with no selection.
    EXPECT_EQ(parts(w).order_combo->currentIndex(), -1);

    // "옵션 적용" writes its file at once
    parts(w).applyoption_check->click();
    // The flag is stored and held as the string "1", not as a JSON boolean.
    EXPECT_EQ(read_json(data("applyoption_state.json")), ojson::parse(R"({"applyoption": "1"})"));
    EXPECT_EQ(frame->export_state().export_layout.applyoption_var.get(), "1");
}

// When the stored flag is "1", opening the window applies the last options preset to the layout
// state: margin_top becomes "2.7" and mirror_margins reads true from the text "yes".
TEST_F(ExportWindowTest, StoredApplyFlagAppliesTheOptionsAtOpening) {
    workbook();
    QDir().mkpath(ExportSelectionStore().data_dir());
    {
        QFile f(data("applyoption_state.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"applyoption": "1"})");
        QFile g(data("export_options_presets_last_state.json"));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(R"({"margin_top": "2.7", "mirror_margins": "yes"})");
    }
    ExportSelectionWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(parts(w).applyoption_check->isChecked());
    EXPECT_EQ(frame->export_state().export_layout.margin_top.get(), "2.7");
    EXPECT_TRUE(frame->export_state().export_layout.mirror_margins.get());
}

// Submit checks run in this order: passages, then at least one type, then the store write. Each
// failure returns false with exactly one box and never reaches the writer.
TEST_F(ExportWindowTest, SubmitChecksFailuresAndTheExport) {
    workbook();
    ExportSelectionWindow* w = open();
    ASSERT_NE(w, nullptr);
    make_questions::PassageListModel& passages = frame->export_state().export_passages;
    // no passage, only question types
    passages.deselect_all();
    box("빈칸추론_Normal")->setChecked(true);
    EXPECT_FALSE(w->제출_selections_추출창());
    EXPECT_EQ(boxes, QStringList{"error|오류|왼쪽 창에서 추출할 지문을 선택하세요."});
    // The passage check fails before anything is stored, so text_input_data.txt is never created.
    EXPECT_FALSE(QFile::exists(data("text_input_data.txt")));
    // no box ticked
    boxes.clear();
    passages.select_all();
    box("빈칸추론_Normal")->setChecked(false);
    EXPECT_FALSE(w->제출_selections_추출창());
    EXPECT_EQ(boxes, QStringList{"error|오류|추출할 유형을 1개 이상 선택하세요."});
    // a refused write: "파일 접근 오류", the ERROR line, the window stays
    boxes.clear();
    box("빈칸추론_Normal")->setChecked(true);
    // The gate refuses only text_input_data.txt, and only with a Permission error. The resulting
    // box starts with the access guidance and ends with the error detail, a PermissionError line
    // is logged and the window stays registered.
    ExportSelectionStore::set_write_gate_for_tests([](const QString& path) -> std::optional<StoreError> {
        if (path.endsWith("text_input_data.txt")) return StoreError(StoreError::Kind::Permission, "Permission denied");
        return std::nullopt;
    });
    EXPECT_FALSE(w->제출_selections_추출창());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("error|파일 접근 오류|파일 접근 권한 오류가 발생했습니다.\n\nOneDrive 파일의 경우:\n"
                                    "1. OneDrive 동기화가 완료되었는지 확인\n"));
    EXPECT_TRUE(boxes[0].endsWith("\n\n오류 상세: Permission denied"));
    EXPECT_TRUE(fx->log.messages().contains("PermissionError in 제출_selections_추출창: Permission denied"));
    EXPECT_EQ(popup(), w);
    ExportSelectionStore::set_write_gate_for_tests({});

    // an abandoned export: the window stays
    boxes.clear();
    // With the writer returning nullopt, the submit still returns true and the writer runs once,
    // but the window is neither closed nor unregistered.
    fx->file_answer = QDir(home.path()).filePath("시험.docx");
    writer_saves = false;
    EXPECT_TRUE(w->제출_selections_추출창());
    EXPECT_EQ(written, 1);
    EXPECT_EQ(popup(), w);
    // no passage but the mock-exam row: the export runs and a written document closes the window
    writer_saves = true;
    // With no passage ticked, only the 실전모의고사 row may pass the passage check. The writer receives
    // that tick and the window's current row order, and the following written document deletes the
    // window, clears the popup and rebinds the tooltip.
    passages.deselect_all();
    box("빈칸추론_Normal")->setChecked(false);
    box("실전모의고사 1회")->setChecked(true);
    QPointer<ExportSelectionWindow> guard(w);
    EXPECT_TRUE(w->제출_selections_추출창());
    EXPECT_EQ(written, 2);
    EXPECT_TRUE(exported_state["실전모의고사 1회"]);
    EXPECT_EQ(exported_rows, parts(w).rows);
    QTest::qWait(10);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(tooltips_bound());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(ExportWindowTest, ClosingStoresAndThePassageMemory) {
    workbook();
    ExportSelectionWindow* w = open();
    ASSERT_NE(w, nullptr);
    make_questions::PassageListModel& passages = frame->export_state().export_passages;
    EXPECT_EQ(passages.get(), "1\n2\n3");  // memory off: every passage ticked
    // Turning the memory on, ticking passages 3 and 1 and moving the selection down leaves the
    // order 3, 2, 1. Escape then stores the ticked passages, the order, the row ticks and the
    // memory flag in the last-state file.
    parts(w).remember_check->click();
    passages.set_checked_passages(QStringList{"3", "1"});
    passages.move_selected_down();
    box("지문분석")->setChecked(true);
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::qWait(10);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(tooltips_bound());
    const ojson b = read_json(data("export_questions_last_checkbox_state.json"));
    EXPECT_EQ(b["checked_passages"], ojson::parse(R"(["3", "1"])"));
    EXPECT_EQ(b["passage_order"], ojson::parse(R"(["3", "2", "1"])"));
    EXPECT_EQ(b["checkbox_states"]["지문분석"], true);
    EXPECT_EQ(b["remember_passage_selection"], true);

    // On reopening, the stored memory restores both the passage order and the ticked passages, as
    // well as the row tick.
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(parts(w).remember_check->isChecked());
    EXPECT_EQ(passages.passage_ids(), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(passages.get(), "3\n1");
    EXPECT_TRUE(box("지문분석")->isChecked());
    // memory off: closing stores empty lists, the next opening ticks all
    parts(w).remember_check->click();
    // The cancel button closes the window the same way Escape does, storing empty passage lists
    // because the memory is now off.
    parts(w).cancel_button->click();
    QTest::qWait(10);
    const ojson c = read_json(data("export_questions_last_checkbox_state.json"));
    EXPECT_EQ(c["checked_passages"], ojson::array());
    EXPECT_EQ(c["passage_order"], ojson::array());
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(passages.get(), "1\n2\n3");
    // the close box
    w->close();
    QTest::qWait(10);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(ExportWindowTest, DraggingATickedRowByItsHandle) {
    workbook({"대기열", "빈칸추론_Normal", "주제_Normal", "제목_Normal", "어법1단계_Normal"});
    ExportSelectionWindow* w = open();
    ASSERT_NE(w, nullptr);
    // Pending layout events are processed so that the strips have their real geometry before
    // points are mapped onto them.
    QApplication::processEvents();
    const QStringList start = parts(w).rows;  // 빈칸추론, 주제, 제목, 어법1단계 in the table's order
    ASSERT_EQ(start.size(), 4);
    const QString moved = start[0];
    box(moved + "_Normal")->setChecked(true);

    // Builds a mouse event at a global point, mapped into the target's coordinates. Press and move
    // carry LeftButton as the held button and release carries none. Every event goes to the
    // handle, as it would to a widget holding a mouse grab.
    auto send = [](QWidget* target, QEvent::Type type, QPoint global) {
        QMouseEvent e(type, target->mapFromGlobal(QPointF(global)), QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    };
    QPushButton* handle = parts(w).handles[moved];
    const QPoint press = handle->mapToGlobal(handle->rect().center());
    send(handle, QEvent::MouseButtonPress, press);
    // Pressing a handle records its row index as the drag start and gives its strip a colour
    // different from the row colour checked in StripsBoxesCountsAndTheNote.
    EXPECT_EQ(parts(w).drag().start_index, 0);
    EXPECT_EQ(strip_color_of(handle), "#DDA15C");
    // over the lower half of the third strip: the bar below it, drop index 3
    QFrame* third = parts(w).drag_manager->strip(3);
    ASSERT_NE(third, nullptr);
    // The point is 3 px above the third strip's bottom edge, inside its lower half.
    const QPoint lower = third->mapToGlobal(QPoint(10, third->height() - 3));
    send(handle, QEvent::MouseMove, lower);
    EXPECT_EQ(parts(w).drag().drop_index, 3);
    ASSERT_TRUE(parts(w).drag_manager->drop_indicator_visible());
    // The drop indicator bar is 3 px high.
    EXPECT_EQ(parts(w).drag_manager->drop_indicator()->height(), 3);
    // released over the bar itself: it drops where the bar stood
    QFrame* bar = parts(w).drag_manager->drop_indicator();
    send(handle, QEvent::MouseMove, bar->mapToGlobal(QPoint(5, 1)));
    EXPECT_EQ(parts(w).drag().drop_index, 3);
    send(handle, QEvent::MouseButtonRelease, bar->mapToGlobal(QPoint(5, 1)));
    QApplication::processEvents();
    // Drop index 3 counts positions in the list before the move, so [m, a, b, c] with the
    // insertion point before c becomes [a, b, m, c]: the moved row ends third.
    EXPECT_EQ(parts(w).rows, (QStringList{start[1], start[2], moved, start[3]}));
    EXPECT_TRUE(box(moved + "_Normal")->isChecked());
    // Release clears the drag state. The new order is written both to the last-state file (with
    // the moved row's tick still set) and to rows_order.json.
    EXPECT_FALSE(parts(w).drag().start_index.has_value());
    const ojson b = read_json(data("export_questions_last_checkbox_state.json"));
    EXPECT_EQ(b["rows_order"], export_window::list_to_json(parts(w).rows));
    EXPECT_EQ(b["checkbox_states"][(moved + "_Normal").toStdString()], true);
    EXPECT_EQ(read_json(data("rows_order.json")), export_window::list_to_json(parts(w).rows));

    // dropped on its own strip: nothing moves, the order is stored all the same
    QFile::remove(data("rows_order.json"));
    QPushButton* h2 = parts(w).handles[moved];
    const QPoint p2 = h2->mapToGlobal(h2->rect().center());
    send(h2, QEvent::MouseButtonPress, p2);
    send(h2, QEvent::MouseButtonRelease, p2);
    QApplication::processEvents();
    EXPECT_EQ(parts(w).rows, (QStringList{start[1], start[2], moved, start[3]}));
    // Even with no move, rows_order.json is written again after it was removed.
    EXPECT_TRUE(QFile::exists(data("rows_order.json")));
}

TEST_F(ExportWindowTest, LayoutWindowSubmitTicksTheApplyFlag) {
    workbook();
    ExportSelectionWindow* w = open();
    ASSERT_NE(w, nullptr);
    // Only the number of boxes added from here on is counted, since the fixture may have boxes
    // from earlier.
    const size_t boxes_before = fx->boxes.size();
    // a missing cover folder: the layout window's own refusal, no window
    parts(w).covers_folder = QDir(home.path()).filePath("없는폴더");
    // With the covers folder missing, the layout window refuses on its own: exactly one box
    // appears and no layout window is opened.
    parts(w).edit_options_button->click();
    EXPECT_TRUE(parts(w).layout_popup.isNull());
    EXPECT_EQ(fx->boxes.size() - boxes_before, 1u);

    const QString covers = QDir(home.path()).filePath("bookcovers");
    QDir().mkpath(covers);
    {
        // The covers folder gets one .docx and one 60×80 white PNG with the same base name, so the
        // layout window can open.
        QFile f(QDir(covers).filePath("표지.docx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        QImage img(60, 80, QImage::Format_RGB32);
        img.fill(Qt::white);
        ASSERT_TRUE(img.save(QDir(covers).filePath("표지.png"), "PNG"));
    }
    parts(w).covers_folder = covers;
    EXPECT_FALSE(parts(w).applyoption_check->isChecked());
    parts(w).edit_options_button->click();
    auto* layout = qobject_cast<ThumbnailPopupWindow*>(parts(w).layout_popup.data());
    ASSERT_NE(layout, nullptr);
    layout->option_vars().page_break_after_passages_enabled_var = 1;
    layout->option_vars().page_break_after_passages_count_var = QStringLiteral("6");
    // Submitting the layout window ticks the selection window's apply flag, stores "1" in the
    // layout state and carries the page-break count of 6 into the layout.
    layout->submit_edit();
    QTest::qWait(10);
    EXPECT_TRUE(parts(w).applyoption_check->isChecked());
    EXPECT_EQ(frame->export_state().export_layout.applyoption_var.get(), "1");
    EXPECT_EQ(frame->export_state().export_layout.layout.page_break_after_passages(), 6);
}

// Runs the real writer, restored by reset_document_writer, on three passages. Each row of
// 빈칸추론_Normal holds an id, the passage, the question text with its choices, the answer and an
// explanation.
TEST_F(ExportWindowTest, SubmitWritesARealDocument) {
    const QString path = QDir(home.path()).filePath("수업.xlsx");
    {
        auto wb = xlsx::Workbook::create("대기열");
        wb->append_sheet("빈칸추론_Normal");
        for (int i = 1; i <= 3; ++i) {
            const QString id = QStringLiteral("P%1").arg(i);
            wb->sheet("대기열").set_text(i, 1, id);
            wb->sheet("대기열").set_text(i, 2, "The passage.");
            const QStringList cells{id, "The passage.", "The passage ____.\n① a ② b ③ c", "②", "풀이"};
            for (int c = 0; c < cells.size(); ++c) wb->sheet("빈칸추론_Normal").set_text(i, c + 1, cells[c]);
        }
        wb->save_as(path);
    }
    frame->document().adopt_path(path);
    frame->document().update_sheet_selector(path);
    // The base path and the default cover are pointed at the source tree's assets so that the real
    // writer can find its files.
    testing_support::parts(frame).base_path = testing_support::source_dir();
    frame->export_state().export_layout.book_cover_path_default =
        testing_support::source_dir() + "/assets/bookcovers/default_bookcover01.docx";
    export_window::reset_document_writer();
    ExportSelectionWindow* w = open();
    ASSERT_NE(w, nullptr);
    box("빈칸추론_Normal")->setChecked(true);
    fx->file_answer = QDir(home.path()).filePath("시험지.docx");
    QPointer<ExportSelectionWindow> guard(w);
    EXPECT_TRUE(w->제출_selections_추출창());
    QTest::qWait(10);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_TRUE(guard.isNull());
    // A Python script using the docx module counts paragraphs that contain the question line; one
    // per passage gives 3.
    const auto r = testing_support::run_python(
        "import sys, docx\nd = docx.Document(sys.argv[1])\n"
        "print(sum(1 for p in d.paragraphs if 'The passage ____.' in p.text))",
        {fx->file_answer});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "3");
}

TEST_F(ExportWindowTest, ClosingWhenEveryStoreFailsStillCloses) {
    workbook();
    ExportSelectionWindow* w = open();
    ASSERT_NE(w, nullptr);
    // Every store write fails with a non-permission "disk full" error. Escape must still close the
    // window, rebind the tooltip and show no box.
    ExportSelectionStore::set_write_gate_for_tests(
        [](const QString&) -> std::optional<StoreError> { return StoreError(StoreError::Kind::Other, "disk full"); });
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::qWait(10);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(tooltips_bound());
    EXPECT_TRUE(boxes.isEmpty());
    ExportSelectionStore::set_write_gate_for_tests({});
}
