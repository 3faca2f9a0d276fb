// The preset manager, its preset editor and import/export, offscreen over a temporary home.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "samples/edit_preset_dialog.h"
#include "samples/import_choice_dialog.h"
#include "samples/preset_manager_dialog.h"
#include "samples/styled_input_dialog.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "core/prompts_dialog.h"

using namespace samples;

namespace {

// One record per message box prompt, holding its kind name, title and text.
struct Box {
    QString kind, title, text;
};

// Each test runs over its own TempHome. path is declared after home, so it is computed inside that
// temporary home. m is deleted only in TearDown (or explicitly in a test).
struct ManagerTest : ::testing::Test {
    testing_support::TempHome home;
    QString path = copyquestion_presets_path();
    prompts::TestAnswerer answerer;
    std::vector<Box> boxes;
    PresetManagerDialog* m = nullptr;

    void SetUp() override {
        answerer.on_asked = [this](const prompts::Prompt& p) {
            if (p.is_box()) boxes.push_back({p.kind_name(), p.title, p.text});
        };
    }
    void TearDown() override {
        if (m) delete m;
    }
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed write still lets the
    // test body continue.
    void put(const char* text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(atomic_file::write(path, QByteArray(text)));
    }
    // Re-reads the file from disk on every call, so checks see what the manager last wrote rather
    // than its memory.
    ojson file() const { return ojson::parse(atomic_file::read(path).toStdString()); }
    void open() {
        m = new PresetManagerDialog(nullptr, nullptr, "Arial", {}, nullptr);
        // Turning off delete-on-close keeps the dialog alive after close, so TearDown's delete is
        // the only one.
        m->setAttribute(Qt::WA_DeleteOnClose, false);
        m->show();
        QApplication::processEvents();
    }
    // the preset editor that pressing ✏ on `name` opens
    EditPresetDialog* opened_editor(const QString& name) {
        const QList<EditPresetDialog*> earlier = m->findChildren<EditPresetDialog*>();
        m->edit_preset(name);
        QApplication::processEvents();
        for (EditPresetDialog* d : m->findChildren<EditPresetDialog*>())
            if (!earlier.contains(d)) return d;
        return nullptr;
    }
    // Both helpers return global positions, as the press, motion and release calls take.
    // upper_half sits 2 pixels below a row's top, so a drop there lands before that row.
    QPoint centre_of(QWidget* w, int dy = 0) { return w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2 + dy)); }
    QPoint upper_half(QWidget* w) { return w->mapToGlobal(QPoint(w->width() / 2, 2)); }
};

// Category A holds five presets with no _order, and B already holds a "4", so moving "4" into B
// clashes by name.
const char* kFive = R"({"categories": {"미분류": {}, "A": {"1": {"문제": "q1"}, "2": {}, "3": {}, "4": {}, "5": {}}, "B": {"4": {}}},
    "last_selected_category": "A"})";

}  // namespace

TEST_F(ManagerTest, OpeningSelectsLastOrUnclassifiedAndWritesOnEveryPress) {
    // "gone" is not a category, so opening falls back to 미분류, which cannot be renamed.
    put(R"({"categories": {"미분류": {}, "A": {}}, "last_selected_category": "gone"})");
    open();
    EXPECT_EQ(m->windowTitle(), "동형문제 프리셋 관리");
    ASSERT_TRUE(m->current_category());
    EXPECT_EQ(*m->current_category(), "미분류");
    EXPECT_FALSE(m->rename_button()->isEnabled());
    EXPECT_EQ(m->empty_label()->text(), "(프리셋이 없습니다)");
    // a press on the current row writes again
    QFile::remove(path);
    QTest::mousePress(m->category_row("미분류"), Qt::LeftButton);
    QTest::mouseRelease(m->category_row("미분류"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(path));
    QTest::mouseClick(m->category_row("A"), Qt::LeftButton);
    EXPECT_EQ(file()["last_selected_category"], "A");
    EXPECT_TRUE(m->rename_button()->isEnabled());
    EXPECT_EQ(m->preset_title()->text(), "프리셋 - A");
}

// With 미분류 alone the preset list is drawn twice as the window opens (미분류 made current by
// drawing the categories, then as the last category): its label is in sight once, before the
// event loop has deleted the one replaced, as a window drawn at once shows it.
TEST_F(ManagerTest, OpeningWithUnclassifiedAloneShowsItsEmptyLabelOnce) {
    put(R"({"categories": {"미분류": {}}})");
    m = new PresetManagerDialog(nullptr, nullptr, "Arial", {}, nullptr);
    m->setAttribute(Qt::WA_DeleteOnClose, false);
    m->show();
    int shown = 0;
    for (const QLabel* l : m->findChildren<QLabel*>()) shown += l->isVisible() && l->text() == "(프리셋이 없습니다)";
    EXPECT_EQ(shown, 1);
}

TEST_F(ManagerTest, NoUnclassifiedAndNoValidLastOpensWithoutCategory) {
    put(R"({"categories": {"X": {}, "Y": {}}})");
    open();
    // With no current category, the title asks for a selection and both category buttons are
    // disabled.
    EXPECT_FALSE(m->current_category());
    EXPECT_EQ(m->preset_title()->text(), "프리셋 (카테고리를 선택하세요)");
    EXPECT_FALSE(m->rename_button()->isEnabled());
    EXPECT_FALSE(m->delete_button()->isEnabled());
}

TEST_F(ManagerTest, TicksLongNamesAndDeleteWithOrder) {
    put(R"({"categories": {"미분류": {}, "A": {"abcdefghijklmnopqrstuvwxy": {}, "b": {}, "c": {}, "_order": ["b", "abcdefghijklmnopqrstuvwxy"]}},
            "last_selected_category": "A"})");
    open();
    // The 25-character name is cut to its first 20 characters followed by "...".
    EXPECT_EQ(m->preset_label("abcdefghijklmnopqrstuvwxy")->text(), "📄 abcdefghijklmnopqrst...");
    // The list shows b, then the long name (from _order), then the unlisted c. The flagged press
    // on c ticks the run from b to c, which is how the long name is ticked and the count reaches
    // 3.
    m->press_tick("b", false);
    m->press_tick("c", true);
    EXPECT_EQ(m->count_label()->text(), "선택: 3개");
    EXPECT_EQ(m->toggle_button()->text(), "전체 해제");
    EXPECT_TRUE(m->tick_box("abcdefghijklmnopqrstuvwxy")->isChecked());
    // Deleting asks first, then reports. The deleted name leaves _order, and c is stored after b.
    m->delete_preset("abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(boxes.front().text, "프리셋 'abcdefghijklmnopqrstuvwxy'을(를) 삭제하시겠습니까?");
    EXPECT_EQ(boxes.back().title, "Deleted");
    EXPECT_EQ(file()["categories"]["A"], ojson::parse(R"({"b": {}, "c": {}, "_order": ["b", "c"]})"));

    put(R"({"categories": {"미분류": {}}})");
    delete m;
    open();
    // With no presets at all, toggle_all ticks nothing, and the button keeps its select-all text.
    m->toggle_all();
    EXPECT_EQ(m->count_label()->text(), "선택: 0개");
    EXPECT_EQ(m->toggle_button()->text(), "전체 선택");
}

TEST_F(ManagerTest, DeletingCategoriesLeavesTheRightOneCurrent) {
    put(R"({"categories": {"미분류": {}, "A": {}, "B": {}}, "last_selected_category": "A"})");
    open();
    // Deleting the current category A leaves none selected. Deleting B while it is current falls
    // back to 미분류.
    m->delete_category();
    EXPECT_FALSE(m->current_category());
    EXPECT_EQ(m->shown_categories(), (QStringList{"미분류", "B"}));
    m->select_category("B");
    m->delete_category();
    ASSERT_TRUE(m->current_category());
    EXPECT_EQ(*m->current_category(), "미분류");
}

TEST_F(ManagerTest, AddAndRenameCategoryThroughTheInputDialog) {
    put(R"({"categories": {"미분류": {}, "A": {}}, "last_selected_category": "A"})");
    open();
    // One queued answer is consumed per input dialog: N for the add, an empty one for the first
    // rename, Z for the second.
    for (const QString input : {"N", "", "Z"}) answerer.queue_value(input);
    m->add_category();  // stored after "미분류"; the list then places the unlisted A before it
    EXPECT_EQ(m->shown_categories(), (QStringList{"미분류", "A", "N"}));
    EXPECT_EQ(*m->current_category(), "A");
    m->rename_category();  // an empty answer does nothing
    EXPECT_TRUE(boxes.empty());
    m->rename_category();
    EXPECT_EQ(*m->current_category(), "Z");
    // The rename keeps A's place in the stored order under its new name Z.
    EXPECT_EQ(file()["_category_order"], ojson::parse(R"(["미분류", "Z", "N"])"));
}

TEST_F(ManagerTest, DraggingTickedPresetsReorders) {
    put(kFive);
    open();
    // Ticks 2, 4 and 5. Pressing on ticked 4 drags all three, which the ghost counts as "3개 항목".
    for (const char* n : {"2", "4", "5"}) m->press_tick(n, false);
    QWidget* label4 = m->preset_label("4");
    m->preset_press("4", centre_of(label4));
    ASSERT_TRUE(m->ghost());
    EXPECT_EQ(m->ghost()->text(), "📄 3개 항목");
    m->preset_motion(upper_half(m->preset_row("1")));
    EXPECT_TRUE(m->preset_indicator());
    // Dropping on the top of row 1 inserts the ticked block before it in shown order, giving
    // 2,4,5,1,3. The drop clears the ticks and the ghost.
    m->preset_release(upper_half(m->preset_row("1")));
    QApplication::processEvents();  // the new rows are laid out
    EXPECT_EQ(file()["categories"]["A"]["_order"], ojson::parse(R"(["2", "4", "5", "1", "3"])"));
    EXPECT_EQ(m->ticks().count(), 0);
    EXPECT_FALSE(m->ghost());

    // a press and release on one label changes nothing
    const QByteArray before = atomic_file::read(path);
    // A press and release on one label is not a drag, so the file bytes stay identical.
    QTest::mousePress(m->preset_label("3"), Qt::LeftButton);
    QTest::mouseRelease(m->preset_label("3"), Qt::LeftButton);
    EXPECT_EQ(atomic_file::read(path), before);

    // below the last row: last
    m->press_tick("2", false);
    m->preset_press("2", centre_of(m->preset_label("2")));
    QWidget* last = m->preset_row("3");
    // Releasing 40 pixels below the last row appends the dragged preset, so 2 moves from first to
    // last.
    m->preset_release(last->mapToGlobal(QPoint(10, last->height() + 40)));
    EXPECT_EQ(file()["categories"]["A"]["_order"], ojson::parse(R"(["4", "5", "1", "3", "2"])"));
}

TEST_F(ManagerTest, DroppingOnAnotherCategoryMovesFreeNames) {
    put(kFive);
    open();
    m->press_tick("4", false);
    m->press_tick("5", false);
    m->preset_press("4", centre_of(m->preset_label("4")));
    // Presets move into B only when their name is free there. 4 stays in A, 5 moves, and a warning
    // box reports the clash.
    m->preset_motion(centre_of(m->category_row("B")));
    m->preset_release(centre_of(m->category_row("B")));
    const ojson f = file();
    EXPECT_TRUE(f["categories"]["A"].contains("4"));  // "4" is taken in B
    EXPECT_FALSE(f["categories"]["A"].contains("5"));
    EXPECT_TRUE(f["categories"]["B"].contains("5"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "경고");
}

TEST_F(ManagerTest, CategoryDragRules) {
    put(R"({"categories": {"미분류": {}, "A": {}, "B": {}}})");
    open();
    // "미분류" never starts a drag
    QWidget* u = m->category_row("미분류");
    // 미분류 never starts a drag, even after moving 40 pixels.
    m->category_press("미분류", centre_of(u));
    m->category_motion(centre_of(u, 40));
    EXPECT_FALSE(m->ghost());
    m->category_release(centre_of(u, 40));
    // a release within 5 pixels only selects
    QWidget* b = m->category_row("B");
    // A 4-pixel move is under the 5-pixel threshold, so the release only selects B and no
    // _category_order is written.
    m->category_press("B", centre_of(b));
    m->category_motion(centre_of(b, 4));
    m->category_release(centre_of(b, 4));
    EXPECT_FALSE(file().contains("_category_order"));
    EXPECT_EQ(*m->current_category(), "B");
    // B dropped on the upper half of "미분류" ends up second
    m->category_press("B", centre_of(b));
    m->category_motion(upper_half(u));
    ASSERT_TRUE(m->ghost());
    EXPECT_EQ(m->ghost()->text(), "📁 B");
    m->category_motion(upper_half(u));
    m->category_release(upper_half(u));
    EXPECT_EQ(file()["_category_order"], ojson::parse(R"(["미분류", "B", "A"])"));
    EXPECT_EQ(m->shown_categories(), (QStringList{"미분류", "B", "A"}));
}

TEST_F(ManagerTest, PresetEditorNumberingRenameNewAndKeys) {
    put(R"({"categories": {"미분류": {}, "A": {"p": {"지문": "x", "문제": "y", "정답": "z", "transform_enabled": true, "difficulty_level": 3},
            "o": {}, "q": {}}}, "last_selected_category": "A"})");
    open();
    // Box indices are 0 for 지문, 1 for 문제, 2 for 정답 and 3 for 해설.
    m->edit_preset("p");
    auto* ed = m->findChild<EditPresetDialog*>();
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->windowTitle(), "프리셋 편집: p");
    // Three numbered questions with an empty answer make the save refuse with the fill-in warning.
    // It also fills the answer box with a matching numbered template.
    ed->box(1)->setPlainText("문제1) a\n문제2) b\n문제3) c");
    ed->box(2)->setPlainText("");
    ed->save_changes();
    EXPECT_EQ(ed->box(2)->toPlainText(), "정답1)\n정답2)\n정답3)");
    EXPECT_EQ(boxes.back().text, "'지문', '문제', '정답'란을 모두 채워주세요.");
    // Saving under the name of another preset in the category is refused.
    ed->name_entry()->setText("o");
    ed->save_changes();
    EXPECT_EQ(boxes.back().text, "'o' 프리셋이 이미 존재합니다.");
    ed->name_entry()->setText("r");
    // Saving under the new name r keeps p's transform fields, stores the numbered answer template
    // and the several-question default 해설, and removes p.
    ed->save_changes();  // the template passes the numbering check
    QApplication::processEvents();
    const ojson r = file()["categories"]["A"]["r"];
    EXPECT_EQ(r["transform_enabled"], true);
    EXPECT_EQ(r["difficulty_level"], 3);
    EXPECT_EQ(r["정답"], "정답1)\n정답2)\n정답3)");
    EXPECT_TRUE(r["해설"].get<std::string>().rfind("(Write your own explanations in Korean.", 0) == 0);
    EXPECT_FALSE(file()["categories"]["A"].contains("p"));
    EXPECT_TRUE(m->preset_row("r"));

    // a new preset in a category without _order: _order holds only its name, listed first
    m->add_preset();
    QApplication::processEvents();
    EditPresetDialog* fresh = nullptr;
    for (auto* d : m->findChildren<EditPresetDialog*>())
        if (d->windowTitle() == "프리셋 편집: 새 프리셋") fresh = d;
    ASSERT_TRUE(fresh);
    fresh->name_entry()->setText("new");
    fresh->set_texts({"p", "q", "a", ""});
    // Return without Control never saves
    QTest::keyClick(fresh->box(1), Qt::Key_Return);
    EXPECT_FALSE(file()["categories"]["A"].contains("new"));
    fresh->save_changes();
    QApplication::processEvents();
    // the editor stored ["new"]; the manager's list then stores the others after it by name
    EXPECT_EQ(file()["categories"]["A"]["_order"], ojson::parse(R"(["new", "o", "q", "r"])"));
    // A single-question preset gets the one-line default 해설, which differs from the
    // several-question wording stored for r.
    EXPECT_EQ(file()["categories"]["A"]["new"]["해설"], "(Write your own explanation in Korean.)");
    EXPECT_EQ(m->ticks().shown().first(), "new");
    // the stored default is not the teacher's text: the editor shows the 해설 box empty again,
    // for the one-question and the several-question default alike
    for (const char* name : {"new", "r"}) {
        EditPresetDialog* again = opened_editor(name);
        ASSERT_TRUE(again) << name;
        EXPECT_EQ(again->box(3)->toPlainText(), "") << name;
        again->close();
    }
}

TEST_F(ManagerTest, PresetEditorCancelsWithItsButtonAndEscapeWritingNothing) {
    put(R"({"categories": {"미분류": {}, "A": {"p": {"지문": "old", "문제": "q", "정답": "a"}}},
            "last_selected_category": "A"})");
    open();
    const ojson before = file();
    // The loop runs twice: first with the 취소 button, then with Escape in a text box. Both must
    // close the editor and leave the file unchanged.
    for (const bool by_escape : {false, true}) {
        QPointer<EditPresetDialog> ed = opened_editor("p");
        ASSERT_TRUE(ed);
        ed->box(0)->setPlainText("changed");
        ed->activateWindow();
        QApplication::processEvents();
        // The screenshot is taken only on the button pass, and only when the shots directory is
        // set.
        if (const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR"); !dir.isEmpty() && !by_escape)
            ed->grab().save(dir + "/preset_editor.png");
        if (by_escape) {
            ed->box(0)->setFocus();
            QTest::keyClick(ed->box(0), Qt::Key_Escape);
        } else {
            QPushButton* cancel = nullptr;
            for (QPushButton* b : ed->findChildren<QPushButton*>())
                if (b->text() == "취소") cancel = b;
            ASSERT_TRUE(cancel);
            cancel->click();
        }
        QApplication::processEvents();
        EXPECT_TRUE(!ed || !ed->isVisible()) << (by_escape ? "Escape" : "취소");
        EXPECT_EQ(file(), before);
    }
}

TEST_F(ManagerTest, PresetEditorStaysOpenWhenTheWriteFails) {
    put(R"({"categories": {"미분류": {}, "A": {"p": {"지문": "old"}}}, "last_selected_category": "A"})");
    open();
    m->edit_preset("p");
    auto* ed = m->findChild<EditPresetDialog*>();
    ASSERT_TRUE(ed);
    ed->set_texts({"x", "y", "z", ""});
    QFile::remove(path);
    // A directory now sits where the presets file was, so writing the file fails.
    QDir().mkpath(path + "/blocked");  // every write now fails
    bool called = false;
    ed->show();
    ed->save_changes();
    QApplication::processEvents();
    // On a failed write the editor stays open with the user's text and shows an Error box. The
    // manager's in-memory library is rolled back to the old preset.
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(boxes.back().title, "Error");
    EXPECT_EQ(ed->box(0)->toPlainText(), "x");
    EXPECT_FALSE(called);
    EXPECT_EQ(m->library().root["categories"]["A"]["p"], ojson::parse(R"({"지문": "old"})"));  // taken back for the next try
}

TEST_F(ManagerTest, PresetEditorTextSizeIsSharedAndBounded) {
    put(R"({"categories": {"미분류": {"p": {"지문": "x"}}}})");
    open();
    m->edit_preset("p");
    auto* ed = m->findChild<EditPresetDialog*>();
    ASSERT_TRUE(ed);
    // The editor shares copyquestion_font_size.json with the popup: 12 by default, and one
    // increase writes 13.
    EXPECT_EQ(ed->text_size(), 12);
    ed->increase_font_size();
    EXPECT_EQ(ojson::parse(atomic_file::read(state::app_file("copyquestion_font_size.json")).toStdString()),
              ojson::parse(R"({"font_size": 13})"));
    EXPECT_EQ(ed->box(0)->font().pointSize(), 13);
    // Twenty decreases from 13 stop at the lower bound 1.
    for (int i = 0; i < 20; ++i) ed->decrease_font_size();
    EXPECT_EQ(ed->text_size(), 1);
    ed->close();
}

// other is a second temporary directory that serves as the import source and export target.
// Backups are listed sorted by name.
struct ImportExportTest : ManagerTest {
    QTemporaryDir other;
    QString backups() const { return state::backup_data_dir(); }
    QStringList backup_files() const {
        return QDir(backups()).entryList({"copyquestion_presets_backup_*.json"}, QDir::Files, QDir::Name);
    }
    QString source(const QString& name, const char* text) {
        const QString p = QDir(other.path()).filePath(name);
        EXPECT_TRUE(atomic_file::write(p, QByteArray(text)));
        return p;
    }
};

TEST_F(ImportExportTest, RefusalsAndCancelLeaveNoBackup) {
    put(R"({"categories": {"미분류": {}}})");
    open();
    QString& chosen = answerer.path;  // the file dialog
    // Only a file named exactly copyquestion_presets.json is accepted. A top level without
    // "categories" is rejected as an invalid format.
    chosen = source("copyquestion_presets (1).json", R"({"categories": {}})");
    m->import_presets();
    EXPECT_EQ(boxes.back().text, "copyquestion_presets.json 파일만 가져올 수 있습니다.");
    chosen = source("copyquestion_presets.json", R"({"P": {}})");
    m->import_presets();
    EXPECT_EQ(boxes.back().text, "유효하지 않은 프리셋 파일 형식입니다.");
    chosen = source("copyquestion_presets.json", R"({"categories": {"N": {}}})");
    // Resetting the answer text cancels the import-mode choice, so no backup is written and N is
    // not added.
    answerer.text.reset();  // "가져오기 방식 선택": cancel
    m->import_presets();
    EXPECT_TRUE(backup_files().isEmpty());
    EXPECT_FALSE(m->library().has_category("N"));
}

TEST_F(ImportExportTest, MergeBacksUpAndReports) {
    put(R"({"categories": {"A": {"p": {"v": "P1"}, "_order": ["p"]}}, "last_selected_category": "A"})");
    open();
    const QByteArray old = atomic_file::read(path);
    const QString src = source("copyquestion_presets.json",
                               R"({"categories": {"A": {"p": {"v": "P2"}, "q": {"v": "Q"}, "_order": ["q", "p"]}}})");
    answerer.path = src;
    answerer.text = "merge";
    // Merge keeps the existing p (P1) and adds q. The existing _order is kept and q is appended
    // after it.
    m->import_presets();
    const ojson a = file()["categories"]["A"];
    EXPECT_EQ(a["p"]["v"], "P1");
    EXPECT_EQ(a["q"]["v"], "Q");
    EXPECT_EQ(a["_order"], ojson::parse(R"(["p", "q"])"));
    ASSERT_EQ(backup_files().size(), 1);
    // The backup holds the file's bytes from before the import, and the completion message names
    // that backup.
    EXPECT_EQ(atomic_file::read(QDir(backups()).filePath(backup_files().first())), old);
    EXPECT_EQ(boxes.back().title, "완료");
    EXPECT_EQ(boxes.back().text, "프리셋 가져오기가 완료되었습니다. (합치기)\n백업 파일: " + backup_files().first());
    // a second import in the same second keeps both backups
    m->import_presets();
    EXPECT_EQ(backup_files().size(), 2);
}

TEST_F(ImportExportTest, OverwriteSelectsTheImportedFirstCategoryAndLaterEditsWriteIt) {
    put(R"({"categories": {"미분류": {}, "A": {}}, "last_selected_category": "A"})");
    open();
    const QString src = source("copyquestion_presets.json", R"({"categories": {"K": {"k": {}}, "L": {}}})");
    answerer.path = src;
    answerer.text = "overwrite";
    // Overwrite replaces all categories. The first imported category, K, becomes current, and A is
    // gone.
    m->import_presets();
    ASSERT_TRUE(m->current_category());
    EXPECT_EQ(*m->current_category(), "K");
    EXPECT_TRUE(boxes.back().text.startsWith("프리셋 가져오기가 완료되었습니다. (덮어쓰기)"));
    // A later sort writes into the imported data, giving K an _order of ["k"].
    m->sort_presets_by_name(true);
    const ojson f = file();
    EXPECT_FALSE(f["categories"].contains("A"));
    EXPECT_EQ(f["categories"]["K"]["_order"], ojson::parse(R"(["k"])"));
}

TEST_F(ImportExportTest, ExportAsksBeforeReplacing) {
    put(R"({"categories": {"미분류": {}}})");
    open();
    answerer.path = other.path();  // the folder dialog
    const QString dest = QDir(other.path()).filePath("copyquestion_presets.json");
    ASSERT_TRUE(atomic_file::write(dest, "old"));
    // The first export gets "No" to the replace question, so the existing file keeps its bytes.
    answerer.queue_reply(prompts::Reply::No);
    m->export_presets();
    EXPECT_EQ(boxes.back().title, "확인");
    EXPECT_EQ(atomic_file::read(dest), QByteArray("old"));
    // With the default "yes" the export copies the bytes and the modification time of the presets
    // file.
    m->export_presets();  // yes
    EXPECT_EQ(atomic_file::read(dest), atomic_file::read(path));
    EXPECT_EQ(QFileInfo(dest).lastModified(), QFileInfo(path).lastModified());
    EXPECT_EQ(boxes.back().title, "완료");
}
