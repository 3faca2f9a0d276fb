// The layout window "편집 옵션" and its font pickers (offscreen), over a temporary covers
// folder and per-user folder, with the boxes and the colour chooser answered by the test.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "support_ui/desktop_screen.h"
#include "export_window/export_layout_state.h"
#include "export_window/scrollable_image_frame.h"
#include "export_window/searchable_font_combo_box_widget.h"
#include "export_window/thumbnail_popup_window.h"
#include "platform/log.h"
#include "core/prompts_dialog.h"
#include "support/test_support.h"
#include "support_ui/layout_window_parts.h"

// PrintTo is placed in Qt's namespace so that googletest finds it by argument-dependent lookup and
// prints QString values as text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using testing_support::parts;

namespace {

// A file that cannot be opened reads as an empty string, so callers cannot tell a missing file
// from an empty one.
QString read_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ASSERT_TRUE needs a void function; when it fails, it returns from this helper only, and the
// calling test goes on.
void write_text(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class LayoutWindowTest : public ::testing::Test {
protected:
    // The prompt answerer keeps only boxes, each as "title|text", so tests compare whole lists of
    // messages in the order they were shown.
    void SetUp() override {
        covers = dir.filePath("bookcovers");
        data = dir.filePath("data");
        QDir().mkpath(covers);
        QDir().mkpath(data);
        answers.on_asked = [this](const prompts::Prompt& p) {
            if (p.is_box()) boxes << p.title + "|" + p.text;
        };
        logging::get("app").set_level(logging::Level::Info);
        // The sink collects log messages into log and is removed in TearDown so no later test
        // calls back into a destroyed fixture.
        sink = logging::get("app").add_sink([this](const logging::Record& r) { log << r.message; });
    }
    void TearDown() override {
        // window may already be null, because a successful select closes and deletes it.
        if (window) delete window.data();
        logging::get("app").remove_sink(sink);
    }

    // The .docx holds only the byte "x", and the picture is a plain white 60 by 80 PNG; the save
    // must succeed, or the gallery would have no picture for it.
    void add_cover(const QString& stem) {
        write_text(QDir(covers).filePath(stem + ".docx"), "x");
        QImage img(60, 80, QImage::Format_RGB32);
        img.fill(Qt::white);
        ASSERT_TRUE(img.save(QDir(covers).filePath(stem + ".png"), "PNG"));
    }
    // canonicalFilePath resolves links and relative parts and is empty for a missing file, so the
    // expected value can be compared with last_clicked_button.
    QString cover(const QString& stem) const { return QFileInfo(QDir(covers).filePath(stem + ".docx")).canonicalFilePath(); }

    // Leaving folder empty opens over the covers folder; the callbacks store every handed record
    // and the applyoption value. The return is null when the window cannot open.
    ThumbnailPopupWindow* open(const QString& folder = QString()) {
        ThumbnailPopupWindow::Args a;
        a.margins = &layout;
        a.on_submit_callback = [this](const ojson& rec) { handed.push_back(rec); };
        a.set_applyoption = [this](const QString& v) { applyoption = v; };
        a.docx_folder = folder.isEmpty() ? covers : folder;
        a.data_dir = data;
        window = layout_window::open_layout_window(a);
        return window;
    }
    QString state_file() const { return QDir(data).filePath("export_options_presets_last_state.json"); }
    QString presets_file() const { return QDir(data).filePath("edit_presets.json"); }
    // state() and presets() parse the whole file each time, so they must only be called after the
    // file has been written.
    ojson state() const { return ojson::parse(read_text(state_file()).toStdString()); }
    ojson presets() const { return ojson::parse(read_text(presets_file()).toStdString()); }
    // Clearing and then inserting sets the text as typing would, without calling setText on the
    // entry.
    static void retype(QLineEdit* e, const QString& text) {
        e->clear();
        e->insert(text);
    }

    QTemporaryDir dir;
    QString covers, data;
    ExportLayoutState layout;
    QPointer<ThumbnailPopupWindow> window;
    std::vector<ojson> handed;
    // applyoption starts at "0", so a test can tell whether the apply callback ran; a successful
    // select sets it to "1".
    QString applyoption = "0";
    prompts::TestAnswerer answers;
    QStringList boxes, log;
    int sink = 0;
};

// The covers are added in reverse order, yet 001_a is selected first, so the choice follows the
// file names rather than the order of creation.
TEST_F(LayoutWindowTest, NewWindowThenSelectHandsTheRecordAndStoresTheLastState) {
    testing_support::DesktopScreen desktop;  // the size it is drawn with
    add_cover("002_b");
    add_cover("001_a");
    ThumbnailPopupWindow* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "편집 옵션");
    EXPECT_EQ(w->size(), QSize(1000, 680));
    EXPECT_EQ(QApplication::activeModalWidget(), w);
    // With no state file the half-line font size starts at "6"; a reset, or a state file without
    // that key, gives "8" instead.
    EXPECT_EQ(w->option_vars().hanjul_haesuk_font_size_var.get(), "6");
    EXPECT_EQ(w->option_vars().hanjul_haesuk_line_spacing_var.get(), "1");
    EXPECT_EQ(parts(w).size_entries[0]->text(), "12");
    EXPECT_EQ(parts(w).line_entries[1]->text(), "1.1");
    EXPECT_EQ(w->presets_combobox_text(), "저장된 서식 없음");
    EXPECT_EQ(QFileInfo(w->last_clicked_button()).fileName(), "001_a.docx");
    EXPECT_EQ(parts(w).gallery->thumbnails().front()->fg_color(), "#BB6C25");

    retype(parts(w).school_grade_entry, "2026 고1");
    layout.margin_top = "2.0";
    parts(w).select_button->click();
    ASSERT_EQ(handed.size(), 1u);
    const ojson& rec = handed[0];
    // The record has 49 keys, and book_cover_path comes directly after last_clicked_button, which
    // shows the object keeps insertion order.
    EXPECT_EQ(rec.size(), 49u);
    auto it = rec.find("last_clicked_button");
    ASSERT_NE(it, rec.end());
    EXPECT_EQ((++it).key(), "book_cover_path");
    EXPECT_EQ(QFileInfo(QString::fromStdString(rec["book_cover_path"])).fileName(), "001_a.docx");
    EXPECT_EQ(rec["school_grade"], "2026 고1");
    EXPECT_EQ(rec["margin_top"], "2.0");
    EXPECT_EQ(applyoption, "1");
    QApplication::processEvents();
    EXPECT_FALSE(window);  // closed
    const QString text = read_text(state_file());
    // Sizes are written as floating-point numbers, so 12 appears as 12.0.
    EXPECT_TRUE(text.contains("\"size_heading\": 12.0")) << text.toStdString();
    EXPECT_TRUE(text.contains("2026 고1"));  // non-ASCII kept
    const ojson st = state();
    // The stored state has one key fewer than the record because book_cover_path is not kept.
    EXPECT_EQ(st.size(), 48u);
    EXPECT_EQ(st.begin().key(), "selected_font_for_title");
    EXPECT_FALSE(st.contains("book_cover_path"));
}

// One bad size stops both select and save: nothing is handed, no file is written, the window stays
// open and focus goes back to the bad entry.
TEST_F(LayoutWindowTest, ANonNumericSizeStopsSelectAndSave) {
    add_cover("a");
    ThumbnailPopupWindow* w = open();
    w->activateWindow();
    retype(parts(w).size_entries[2], "abc");
    parts(w).select_button->click();
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(applyoption, "0");
    EXPECT_FALSE(QFile::exists(state_file()));
    EXPECT_TRUE(window && w->isVisible());
    EXPECT_EQ(boxes, QStringList{"입력 오류|폰트 크기와 줄간격에는 0보다 큰 숫자를 입력하세요."});
    EXPECT_EQ(w->focusWidget(), parts(w).size_entries[2]);
    retype(parts(w).preset_name_entry, "mine");
    parts(w).save_button->click();
    EXPECT_FALSE(QFile::exists(presets_file()));
}

// With no covers the record still goes out, with the marker text and a null cover path.
TEST_F(LayoutWindowTest, EmptyGalleryHandsNoCover) {
    open()->submit_edit();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]["last_clicked_button"], "No button clicked");
    EXPECT_TRUE(handed[0]["book_cover_path"].is_null());
}

// A missing folder gives a single error box with its absolute path, no window and no modal widget
// left behind.
TEST_F(LayoutWindowTest, MissingCoversFolderShowsTheErrorAndNoWindow) {
    EXPECT_EQ(open(dir.filePath("nowhere")), nullptr);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "오류|Bookcovers folder not found: " + QFileInfo(dir.filePath("nowhere")).absoluteFilePath());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LayoutWindowTest, ResetColourAndSubDialogs) {
    add_cover("001_a");
    add_cover("002_b");
    ThumbnailPopupWindow* w = open();
    // Choosing 002_b first shows that the reset puts the selection back on the first cover.
    parts(w).gallery->button_command(cover("002_b"), parts(w).gallery->thumbnails()[1]);
    retype(parts(w).size_entries[0], "20");
    retype(parts(w).week_entry, "x");
    parts(w).tagremoval_check->setChecked(true);
    w->option_vars().hanjul_haesuk_font_size_var = "11";
    w->option_vars().border_flag_var = 0;
    layout.margin_left = "4";
    layout.mirror_margins = true;
    // default_edit resets the entries, the option variables and the shared margin state, as the
    // checks that follow show.
    w->default_edit();
    EXPECT_EQ(parts(w).size_entries[0]->text(), "12");
    EXPECT_EQ(parts(w).week_entry->text(), "1주차 숙제");
    EXPECT_FALSE(parts(w).tagremoval_check->isChecked());
    EXPECT_EQ(w->option_vars().hanjul_haesuk_font_size_var.get(), "8");
    EXPECT_EQ(w->option_vars().hanjul_haesuk_line_spacing_var.get(), "1.2");
    EXPECT_EQ(w->option_vars().border_flag_var.get(), 1);
    EXPECT_EQ(layout.margin_left.get(), "1.9");
    EXPECT_FALSE(layout.mirror_margins.get());
    EXPECT_EQ(w->last_clicked_button(), cover("001_a"));
    // The selected thumbnail carries the marked foreground colour and the others are transparent.
    EXPECT_EQ(parts(w).gallery->thumbnails()[0]->fg_color(), "#BB6C25");
    EXPECT_EQ(parts(w).gallery->thumbnails()[1]->fg_color(), "transparent");

    std::optional<QString>& answer = answers.color;
    // With an answer set, the colour chooser returns "#123456"; after reset() the chooser gives no
    // colour, and color_text stays at "#000000".
    answer = "#123456";
    parts(w).color_buttons[1]->click();
    answer.reset();
    parts(w).color_buttons[2]->click();
    QDialog* d1 = w->open_gyojae_options_dialog();
    // Clicking the button while the dialog is open does not create a second one: opening again
    // returns the same dialog.
    parts(w).dialog_buttons[1]->click();
    EXPECT_EQ(w->open_gyojae_options_dialog(), d1);
    d1->close();
    w->submit_edit();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]["color_num"], "#123456");
    EXPECT_EQ(handed[0]["color_text"], "#000000");
    EXPECT_EQ(state()["color_num"], "#123456");
}

// Escape, Ctrl+Return and Return go to the picker while its list is open, so none of them reaches
// the window; the key is printed if the window is gone.
TEST_F(LayoutWindowTest, EscapeAndReturnInAPickerNeitherCloseNorSubmit) {
    ThumbnailPopupWindow* w = open();
    w->activateWindow();
    SearchableFontComboBox* p = parts(w).font_pickers[0];
    p->entry()->setFocus();
    QTest::keyClick(p->entry(), Qt::Key_Down);
    EXPECT_TRUE(p->is_open());
    for (auto [key, mods] : {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_Return, Qt::ControlModifier},
                             std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Escape, Qt::NoModifier}}) {
        QTest::keyClick(p->entry(), key, mods);
        QApplication::processEvents();
        ASSERT_TRUE(window) << int(key);
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_TRUE(handed.empty());
    // the same keys outside a picker do close and submit
    parts(w).size_entries[0]->setFocus();
    // In a plain entry, Ctrl+Return submits the window.
    QTest::keyClick(parts(w).size_entries[0], Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(handed.size(), 1u);
}

// ---- last state and named formats ----------------------------------------------------------

TEST_F(LayoutWindowTest, LastStateOfTheExportPathIsRead) {
    add_cover("a");
    // The values have mixed types: an integer 4 becomes "4", "Yes" turns mirroring on, 12 and 12.0
    // keep their written form, and keys that are absent fall back to defaults.
    write_text(state_file(), R"({"page_break_after_passages_count": 4, "tagremoval_flag": false,
        "mirror_margins": "Yes", "size_heading": 12, "size_num": 12.0, "last_clicked_button": "No button clicked"})");
    ThumbnailPopupWindow* w = open();
    EXPECT_EQ(w->option_vars().page_break_after_passages_count_var.get(), "4");
    EXPECT_FALSE(parts(w).tagremoval_check->isChecked());
    EXPECT_TRUE(layout.mirror_margins.get());
    EXPECT_EQ(parts(w).size_entries[0]->text(), "12");
    EXPECT_EQ(parts(w).size_entries[1]->text(), "12.0");
    EXPECT_EQ(w->option_vars().hanjul_haesuk_font_size_var.get(), "8");
    EXPECT_EQ(parts(w).font_pickers[0]->get(), "나눔고딕");
    // The marker text "No button clicked" selects the first cover.
    EXPECT_EQ(w->last_clicked_button(), cover("a"));
}

TEST_F(LayoutWindowTest, AGoneCoverIsFoundUnderANewPrefixOrLeftAsIs) {
    add_cover("001_x");
    add_cover("005_a");
    // 003_a.docx no longer exists; 005_a has the same name after the prefix, so it is chosen,
    // marked, and written back to the state file.
    write_text(state_file(), ("{\"last_clicked_button\": \"" + QDir(covers).filePath("003_a.docx") + "\"}").toUtf8());
    ThumbnailPopupWindow* w = open();
    EXPECT_EQ(w->last_clicked_button(), cover("005_a"));
    EXPECT_EQ(parts(w).gallery->thumbnails()[1]->fg_color(), "#BB6C25");
    EXPECT_EQ(QString::fromStdString(state()["last_clicked_button"]), cover("005_a"));
    delete w;

    // No cover ends in "_zz", so the first cover is selected, but the state file is left byte for
    // byte as it was.
    const QByteArray gone = ("{\"last_clicked_button\": \"" + QDir(covers).filePath("003_zz.docx") + "\"}").toUtf8();
    write_text(state_file(), gone);
    w = open();
    EXPECT_EQ(w->last_clicked_button(), cover("001_x"));
    EXPECT_EQ(read_text(state_file()).toUtf8(), gone);
}

TEST_F(LayoutWindowTest, NamedFormatsSaveLoadAndDelete) {
    add_cover("001_x");
    add_cover("003_a");
    ThumbnailPopupWindow* w = open();
    parts(w).gallery->button_command(cover("003_a"), parts(w).gallery->thumbnails()[1]);
    retype(parts(w).size_entries[0], "14");
    // The name is trimmed, so this save and the third one both write "first".
    retype(parts(w).preset_name_entry, "  first  ");
    parts(w).save_button->click();
    retype(parts(w).preset_name_entry, "second");
    parts(w).save_button->click();
    retype(parts(w).size_entries[0], "16");
    retype(parts(w).preset_name_entry, "first");
    parts(w).save_button->click();
    EXPECT_EQ(boxes, (QStringList{"Success|Preset 'first' has been saved.", "Success|Preset 'second' has been saved.",
                                  "Success|Preset 'first' has been saved."}));
    const ojson p = presets();
    // Saving an existing name again replaces it in place: "first" keeps its first position, its
    // size becomes 16, and only two presets remain.
    EXPECT_EQ(p.begin().key(), "first");  // in place
    EXPECT_EQ(p["first"]["size_heading"], 16.0);
    EXPECT_EQ(p.size(), 2u);
    EXPECT_EQ(w->presets_combobox_text(), "first");
    // A successful save clears the name entry and selects the saved name in the combo box.
    EXPECT_TRUE(parts(w).preset_name_entry->text().isEmpty());

    // the covers were reordered: 003_a is now 005_a
    ASSERT_TRUE(QFile::rename(QDir(covers).filePath("003_a.docx"), QDir(covers).filePath("005_a.docx")));
    retype(parts(w).size_entries[0], "9");
    parts(w).gallery->button_command(cover("001_x"), parts(w).gallery->thumbnails()[0]);
    parts(w).presets_combobox->setCurrentIndex(parts(w).presets_combobox->findText("first"));
    w->load_ui_from_preset();
    // The size stored as the number 16.0 comes back as the text "16.0".
    EXPECT_EQ(parts(w).size_entries[0]->text(), "16.0");
    EXPECT_EQ(w->last_clicked_button(), cover("005_a"));

    boxes.clear();
    w->update_presets_combobox();
    // Refreshing shows the prompt entry, which is no preset, so the first delete reports "Preset
    // not found."; once the list is empty, delete reports no selection, and a blank name cannot be
    // saved.
    EXPECT_EQ(w->presets_combobox_text(), "불러올 설정 선택");
    parts(w).delete_button->click();
    parts(w).presets_combobox->setCurrentIndex(parts(w).presets_combobox->findText("second"));
    parts(w).delete_button->click();
    parts(w).presets_combobox->setCurrentIndex(parts(w).presets_combobox->findText("first"));
    parts(w).delete_button->click();
    EXPECT_EQ(w->presets_combobox_text(), "저장된 서식 없음");
    parts(w).delete_button->click();
    retype(parts(w).preset_name_entry, "   ");
    parts(w).save_button->click();
    EXPECT_EQ(boxes, (QStringList{"Error|Preset not found.", "Success|Preset 'second' has been deleted.",
                                  "Success|Preset 'first' has been deleted.", "Error|No preset selected to delete.",
                                  "Error|Please enter a name for the preset."}));
}

TEST_F(LayoutWindowTest, AnUndecodableFileIsToldReadAsEmptyAndKeptAside) {
    write_text(presets_file(), "{not json");
    // Both files are undecodable (the state is an array, not an object), and each gives the same
    // box, so it is counted twice.
    write_text(state_file(), "[1, 2]");
    ThumbnailPopupWindow* w = open();
    EXPECT_EQ(boxes.count("Error|Failed to decode presets file. Please check the file format."), 2);
    EXPECT_EQ(w->presets_combobox_text(), "저장된 서식 없음");
    retype(parts(w).preset_name_entry, "n");
    parts(w).save_button->click();
    // Saving after the failure starts a fresh file with one preset and keeps the bad bytes in a
    // .bak copy.
    EXPECT_EQ(presets().size(), 1u);
    EXPECT_EQ(read_text(presets_file() + ".bak"), "{not json");
}

// ---- the picker ----------------------------------------------------------------------------

class FontPickerTest : public LayoutWindowTest {
protected:
    // The second picker of a fresh window gets its own families, and its command records each
    // family with whether the list was still open when the command ran.
    SearchableFontComboBox* picker(const QStringList& families) {
        ThumbnailPopupWindow* w = open();
        w->activateWindow();
        SearchableFontComboBox* p = parts(w).font_pickers[1];
        p->configure_values(families);
        p->configure_command([this](const QString& f) { commands << f + (picker_open() ? " open" : " closed"); });
        current = p;
        return p;
    }
    bool picker_open() const { return current && current->is_open(); }
    void type(const QString& text) {
        current->entry()->setFocus();
        QTest::keyClicks(current->entry(), text);
    }
    QPointer<SearchableFontComboBox> current;
    QStringList commands;
};

TEST_F(FontPickerTest, FilteringHeightsAndReturn) {
    SearchableFontComboBox* p = picker({"Arial", "Arial Black", "DejaVu Sans"});
    // set changes the value without running the command.
    p->set("Arial");
    EXPECT_TRUE(commands.isEmpty());  // set never calls the command
    p->open_dropdown();
    // Three rows give a list 106 pixels high, placed exactly at the picker's lower edge in global
    // coordinates.
    EXPECT_EQ(p->dropdown_window()->height(), 106);
    EXPECT_GE(p->dropdown_window()->width(), 280);
    EXPECT_EQ(p->dropdown_window()->geometry().top(), p->mapToGlobal(QPoint(0, p->height())).y());
    p->close_dropdown();

    p->entry()->clear();
    // Typing opens the list; " zz" matches nothing, the list shrinks to 50 pixels, and Return then
    // keeps "Arial" and leaves the list open.
    type(" zz");
    EXPECT_TRUE(p->is_open());
    EXPECT_TRUE(p->filtered_values().isEmpty());
    EXPECT_EQ(p->dropdown_window()->height(), 50);
    QTest::keyClick(p->entry(), Qt::Key_Return);
    EXPECT_EQ(p->get(), "Arial");
    EXPECT_TRUE(p->is_open());

    p->entry()->clear();
    // The filter ignores case and surrounding spaces, so "ARIAL " matches both Arial names.
    type("ARIAL ");
    EXPECT_EQ(p->filtered_values(), (QStringList{"Arial", "Arial Black"}));
    QTest::keyClick(p->entry(), Qt::Key_Down);
    // The second Down stays on index 1, the last filtered row.
    QTest::keyClick(p->entry(), Qt::Key_Down);  // not past the last
    EXPECT_EQ(p->selected_index(), 1);
    EXPECT_TRUE(p->row_highlighted("Arial Black"));
    EXPECT_FALSE(p->row_highlighted("Arial"));
    QTest::keyClick(p->entry(), Qt::Key_Return);
    EXPECT_EQ(p->get(), "Arial Black");
    EXPECT_EQ(p->entry()->text(), "Arial Black");
    // The choice closes the list before the command runs, so the command is called once and sees
    // the list closed.
    EXPECT_EQ(commands, QStringList{"Arial Black closed"});
}

TEST_F(FontPickerTest, EscapeKeepsTypedTextAndTheVariableWins) {
    SearchableFontComboBox* p = picker({"Arial", "DejaVu Sans"});
    p->set("Arial");
    p->entry()->clear();
    type("De");
    // Escape closes the list but keeps the typed text, and the value stays "Arial"; setting the
    // variable afterwards rewrites the entry.
    QTest::keyClick(p->entry(), Qt::Key_Escape);
    EXPECT_FALSE(p->is_open());
    EXPECT_EQ(p->entry()->text(), "De");
    EXPECT_EQ(p->get(), "Arial");
    p->cget_variable().set("DejaVu Sans");
    EXPECT_EQ(p->entry()->text(), "DejaVu Sans");
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(FontPickerTest, UpClosedDoesNothingDownOpensAndManyRowsScroll) {
    QStringList many;
    for (int i = 0; i < 30; ++i) many << QStringLiteral("Family %1").arg(i, 2, 10, QChar('0'));
    SearchableFontComboBox* p = picker(many);
    p->entry()->setFocus();
    // Up on a closed list does nothing, and Down opens it.
    QTest::keyClick(p->entry(), Qt::Key_Up);
    EXPECT_FALSE(p->is_open());
    QTest::keyClick(p->entry(), Qt::Key_Down);
    EXPECT_TRUE(p->is_open());
    // Thirty rows give a list 330 pixels high.
    EXPECT_EQ(p->dropdown_window()->height(), 330);
    // Starting from index 0, twenty Downs reach index 20, and that row must lie fully inside the
    // viewport, so the list has scrolled.
    for (int i = 0; i < 20; ++i) QTest::keyClick(p->entry(), Qt::Key_Down);
    EXPECT_EQ(p->selected_index(), 20);
    QWidget* row = p->row_for("Family 20");
    ASSERT_TRUE(row);
    QWidget* viewport = row->parentWidget()->parentWidget();
    const QRect in_view(row->mapTo(viewport, QPoint(0, 0)), row->size());
    EXPECT_TRUE(viewport->rect().contains(in_view)) << in_view.y();
    // The made-up family names have no font, so their preview labels show the fallback text.
    EXPECT_EQ(p->preview_label_for("Family 03")->text(), "(미리보기 불가)");
}

TEST_F(FontPickerTest, HoverMovesTheHighlightAndTheWheelScrolls) {
    QStringList many;
    for (int i = 0; i < 30; ++i) many << QStringLiteral("Family %1").arg(i, 2, 10, QChar('0'));
    SearchableFontComboBox* p = picker(many);
    p->set("Family 01");
    p->open_dropdown();
    EXPECT_EQ(p->selected_index(), 1);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    // Entering a row moves the selection to it; leaving it keeps the highlight, because the
    // highlight follows the selection and not the pointer.
    QApplication::sendEvent(p->row_for("Family 04"), &enter);
    EXPECT_EQ(p->selected_index(), 4);
    EXPECT_TRUE(p->row_highlighted("Family 04"));
    EXPECT_FALSE(p->row_highlighted("Family 01"));
    QApplication::sendEvent(p->row_for("Family 04"), &leave);  // the selected row keeps it
    EXPECT_TRUE(p->row_highlighted("Family 04"));

    QWidget* row = p->row_for("Family 02");
    // Three parent steps lead from a row to the scroll area, through its container and the
    // viewport.
    auto* scroll = qobject_cast<QAbstractScrollArea*>(row->parentWidget()->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    const int before = scroll->verticalScrollBar()->value();
    // An angle delta of -120 is one downward wheel notch; sent to a row, it must scroll the area
    // and leave the list open.
    QWheelEvent down(QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(row, &down);
    EXPECT_GT(scroll->verticalScrollBar()->value(), before);
    EXPECT_TRUE(p->is_open());
}

TEST_F(FontPickerTest, EveryWayOfClosingGivesTheModalityBack) {
    SearchableFontComboBox* p = picker({"Arial", "DejaVu Sans"});
    // After each way of closing, the list must be shut and the window must again be the active
    // modal widget.
    const auto check = [&](const char* road) {
        EXPECT_FALSE(p->is_open()) << road;
        EXPECT_EQ(QApplication::activeModalWidget(), window.data()) << road;
    };
    p->open_dropdown();
    // While the list is open, the window owns its grab.
    EXPECT_EQ(p->grab_owner(), window.data());
    QTest::keyClick(p->entry(), Qt::Key_Escape);
    check("escape");
    p->open_dropdown();
    p->choose("DejaVu Sans");
    check("choice");
    p->open_dropdown();
    // A click on another entry counts as outside the list and closes it without closing the
    // window.
    QTest::mouseClick(parts(window).school_grade_entry, Qt::LeftButton, {}, QPoint(3, 3));  // outside
    check("click outside");
    ASSERT_TRUE(window);
    p->open_dropdown();
    p->arrow_button()->click();
    check("arrow");
    p->open_dropdown();
    QTest::mousePress(p->row_for("Arial"), Qt::LeftButton);
    check("row press");
    EXPECT_EQ(p->get(), "Arial");
    p->open_dropdown();
    QPointer<QWidget> list = p->dropdown_window();
    // Deleting the picker while its list is open must delete the list as well and give modality
    // back to the window.
    delete p;
    QApplication::processEvents();
    EXPECT_FALSE(list);
    EXPECT_EQ(QApplication::activeModalWidget(), window.data());
}

}  // namespace

// A last state an earlier version wrote (the fixture, its cover moved into this covers
// folder) comes back byte for byte after "선택", and the record it hands over reads into the
// main frame's typed layout.
TEST_F(LayoutWindowTest, AStoredLastStateComesBackByteForByteAfterSelect) {
    // The cover name holds a space and non-ASCII letters.
    add_cover("003_기말 표지");
    QFile f(testing_support::source_dir() + "/tests/fixtures/export_layout/export_options_presets_last_state.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    // The fixture's cover path is replaced with this cover's canonical path, so the expected bytes
    // match what the window writes back.
    bytes.replace(QByteArray("/covers/003_기말 표지.docx"), cover("003_기말 표지").toUtf8());
    write_text(state_file(), bytes);
    ThumbnailPopupWindow* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(parts(w).size_entries[0]->text(), "12.5");
    EXPECT_EQ(layout.margin_top.get(), "2.0");
    parts(w).select_button->click();
    QApplication::processEvents();
    // After select, the state file must equal the fixture bytes exactly.
    EXPECT_EQ(read_text(state_file()).toUtf8(), bytes);

    ASSERT_EQ(handed.size(), 1u);
    // on_popup_submit reads the handed record into the typed layout options that the checks below
    // use.
    export_layout::on_popup_submit(layout, handed[0]);
    const word_export::LayoutOptions& l = layout.layout;
    EXPECT_EQ(l.book_cover_path, cover("003_기말 표지"));
    EXPECT_EQ(l.size_heading, 12.5);
    EXPECT_EQ(l.color_num.hex(), "#4B76B0");
    EXPECT_EQ(l.jimun_analysis_font_size, 9.5);
    EXPECT_EQ(l.page_break_after_passages(), 6);
    EXPECT_EQ(l.margin_top, 2.0);
    EXPECT_TRUE(l.enable_mirror_margins);
    EXPECT_EQ(l.naeyongilchi_question_type, word_export::NaeyongilchiForm::FiveChoices);
}
