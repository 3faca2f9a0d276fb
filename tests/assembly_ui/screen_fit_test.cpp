// Every window and dialog of the program on a 1366x768 laptop screen at 125 % (1093x614
// logical pixels, less the task bar), and again on a 1024x768 screen at 150 % (683x512, less
// the task bar). The table `windows()` starts the program against the stand-in, signs in, opens
// a workbook and then opens each window the way the teacher opens it: the main window's buttons
// and menus, the windows opened from those (make-questions, export, option dialogs, mock exam,
// samples and presets, the passage editor and its tools, the imports, the workbook tools) and
// the small dialogs they ask with. Each must stand within the screen's free area with every
// button and label inside the window (in a scroll area inside the area's contents, and brought
// into sight by a scroll bar the window shows; the action buttons in sight, also with the scroll
// areas scrolled to their ends), every label, button, check box and radio button shows its whole
// text by its font's metrics, and no layout may be squeezed below the room its items need, so
// no panel lies over another. A window whose place is given stands there: centred over the
// window it was opened from, or in the middle of the screen; a box raised over a dialog stands
// over it. Under a window manager (scripts/under_window_manager.sh) the screen is the real one
// and the frame counted is the one the window manager reports, title bar included; the start-up
// dialogs are shown where they stand and never stand anywhere else (their place asked of the X
// server every half millisecond), and a box's buttons show on the screen over the dialog under
// it. With TOLVEX_SHOTS_DIR set each window is also saved there as a PNG, for a look by eye;
// TOLVEX_FIT_ONLY ("layout_window,passage_editor") picks cases by name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QScreen>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "assembly/program_assembly_frame.h"
#include "core/font_handler.h"
#include "export_window/export_layout_state.h"
#include "export_window/export_selection_window.h"
#include "export_window/export_warnings_dialog.h"
#include "export_window/thumbnail_popup_window.h"
#include "generation/file_exists_dialog.h"
#include "library/import_duplicate_dialog.h"
#include "library/library_chooser_popup.h"
#include "library/passage_delete_window.h"
#include "library/past_exam_import_dialog.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/options_dashboard_window.h"
#include "make_questions/submit_selections_dialog.h"
#include "make_questions/voice_options_window.h"
#include "mocktest/manual_mocktest_popup.h"
#include "mocktest/question_count_popup.h"
#include "passage_editor/classify_tab_widget.h"
#include "passage_editor/editor_window.h"
#include "question_options/manual_placement_popup.h"
#include "question_options/manual_question_popup.h"
#include "question_options/option_dialog_specs.h"
#include "road_helpers.h"
#include "samples/category_selection_dialog.h"
#include "samples/copy_question_popup.h"
#include "samples/edit_preset_dialog.h"
#include "samples/import_choice_dialog.h"
#include "samples/preset_manager_dialog.h"
#include "samples/styled_input_dialog.h"
#include "shell/email_inquiry_dialog.h"
#include "shell/main_frame.h"
#include "shell/startup_dialog.h"
#include "support_ui/desktop_screen.h"
#include "support_ui/editor_parts.h"
#include "support_ui/frame_parts.h"
#include "support_ui/login_fixture_helpers.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/past_exam_dialog_parts.h"
#include "support_ui/review_frame_fixture.h"
#include "widgets/notice_window_widget.h"
#include "widgets/window_placement_widget.h"
#include "word_export/answer_sections_popup.h"
#include "workbook/daegiyeol_delete_warning_dialog.h"
#include "workbook/unsaved_rows_copy.h"
#include "workbook/rename_file_dialog.h"
#include "workbook/table_editing.h"

#ifdef TOLVEX_TEST_XCB
#include <xcb/xcb.h>
#include <atomic>
#include <cstdlib>
#include <thread>
#endif

namespace {

// 1366x768 at 125 %: 1093x614 logical pixels, less a 40-pixel task bar.
const QRect kLaptop(0, 0, 1093, 574);
// 1024x768 at 150 %: 683x512 logical pixels, less a 40-pixel task bar (60 pixels of the screen).
const QRect kSmallScaled(0, 0, 683, 472);
// 1920x1080 at 100 %, less a 40-pixel task bar.
const QRect kLarge(0, 0, 1920, 1040);
// The screen the offscreen run stands in for the real one.
QRect& stand_in() {
    static QRect area = kLaptop;
    return area;
}
// The title of the file dialog "Open File" opens: the toolkit's own, in Korean where its
// translations are installed.
QString open_dialog_title() { return QCoreApplication::translate("QFileDialog", "Open"); }

bool under_window_manager() { return QGuiApplication::platformName() != QStringLiteral("offscreen"); }

// The screen's free area: the real one under a window manager (the script's laptop, or another
// size it is asked for), the laptop's stood in offscreen.
QRect free_area() { return under_window_manager() ? QGuiApplication::primaryScreen()->availableGeometry() : stand_in(); }
// The whole screen.
QRect whole_screen() { return under_window_manager() ? QGuiApplication::primaryScreen()->geometry() : stand_in(); }

// The program as the teacher has it: started, signed in, a workbook open.
struct Program {
    road::ProgramRoad road;
    std::unique_ptr<MainApp> app;
    MainFrame* frame = nullptr;
    QString workbook;
    std::unique_ptr<MainApp> started_again;

    // The program started once more as the teacher starts it (built, then shown as main() shows
    // it), the stand-in answering its version check with `reply`: its start-up dialog opens
    // while the window is built.
    void start_again(const testing_support::StandinReply& reply) {
        road.f.server.script("/check_version", reply);
        // its dialog shows once the window system shows the window; the case may look at it and
        // close it (and the dialog go) at once: its showing is what is waited for
        struct DialogShown : QObject {
            const QWidget* main = nullptr;
            bool seen = false;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show)
                    if (auto* w = qobject_cast<QWidget*>(watched); w && main && w->isWindow() && w->parentWidget() == main)
                        seen = true;
                return false;
            }
        } shown;
        qApp->installEventFilter(&shown);
        started_again = road.f.start();
        shown.main = started_again.get();
        started_again->show();
        wait_until([&shown] { return shown.seen; });
        qApp->removeEventFilter(&shown);
    }

    template <class W>
    W* top_level() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<W*>(w); t && t->isVisible()) return t;
        return nullptr;
    }
    testing_support::FrameParts parts() const { return testing_support::parts(frame); }
    void choose(const char* entry) const { parts().choose(QString::fromUtf8(entry)); }
    void show_sheet(const QString& sheet) const {
        frame->document().set_sheet_selector(sheet);
        parts().choose_sheet(sheet);
    }
    make_questions::MakeQuestionsWindow* make_questions() const {
        testing_support::press(parts().출제유형_button);
        return qobject_cast<make_questions::MakeQuestionsWindow*>(
            make_questions::questions_selection(*frame).popup.data());
    }
    passage_editor::EditorApp* passage_editor() const {
        testing_support::press(parts().editor_button);
        return top_level<passage_editor::EditorApp>();
    }
    ExportSelectionWindow* export_window() const {
        show_sheet(QStringLiteral("대기열"));
        testing_support::press(parts().추출유형_button);
        return top_level<ExportSelectionWindow>();
    }
    ThumbnailPopupWindow* layout_window() const {
        ExportSelectionWindow* e = export_window();
        if (!e) return nullptr;
        e->create_edit_popup();
        return top_level<ThumbnailPopupWindow>();
    }
    library::LoadTextOrQuestionPopup* library_chooser() const {
        testing_support::press(parts().loadfrom_button);
        return top_level<library::LoadTextOrQuestionPopup>();
    }
    mocktest::QuestionCountPopup* mock_launcher() const {
        make_questions::MakeQuestionsWindow* w = make_questions();
        if (!w) return nullptr;
        w->open_question_count_popup();
        QApplication::processEvents();
        return top_level<mocktest::QuestionCountPopup>();
    }
    mocktest::ManualMocktestPopup* mock_composer() const {
        mocktest::QuestionCountPopup* launcher = mock_launcher();
        if (!launcher || !launcher->on_confirm_question_count(QStringLiteral("3"))) return nullptr;
        QApplication::processEvents();
        return top_level<mocktest::ManualMocktestPopup>();
    }
    CopyQuestionPopup* sample_editor() const {
        make_questions::questions_host(*frame).openers().동형문제_option();
        QApplication::processEvents();
        return top_level<CopyQuestionPopup>();
    }
    samples::PresetManagerDialog* preset_manager() const {
        choose("동형문제 프리셋 관리");
        return top_level<samples::PresetManagerDialog>();
    }
    void review(const QString& sheet) const {  // a double click on the sheet's first row
        show_sheet(sheet);
        frame->review().last_click_time = 0;
        frame->select_rows({0}, 0);
        frame->edit_cell_main();
    }
    QString font() const { return font_handler().default_font(); }
};

// Another program changes the open workbook while the table holds an edit of 대기열 the
// file lacks (its save declined); `ask` then meets the real question "파일 변경 확인"
// (rejected: nothing is written), and the file's version is shown again after it.
void ask_over_a_kept_change(Program& p, const std::function<void()>& ask) {
    static int changes = 0;  // each change another, so that the file differs each time
    p.show_sheet(QStringLiteral("대기열"));
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열']['F1']=sys.argv[2]\nwb.save(sys.argv[1])",
        {p.workbook, QStringLiteral("다른 프로그램 %1").arg(++changes)});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    p.frame->document().table().set_cell(0, 4, QStringLiteral("고친 해설"));
    p.road.seams.box_answer = false;
    ASSERT_EQ(p.frame->document().save_sheet(p.workbook, QStringLiteral("대기열")).outcome, SaveOutcome::ChangedOnDisk);
    p.road.seams.answers.active = false;  // the real question
    ask();
    p.road.seams.answers.active = true;
    // the way the log names: the shown sheet chosen again, "예" to its question, shows the file's version
    p.road.seams.box_answer = true;
    p.parts().choose_sheet(QStringLiteral("대기열"));
    p.road.seams.box_answer = false;
    ASSERT_FALSE(p.frame->document().has_held_edit());
}

// The rename of the open workbook as the teacher does it: the real dialog "파일명 변경", `name`
// confirmed in it once it shows; what that raises is the case's to look at. The dialog is
// closed after, when the confirm left it open.
void rename_to(Program& p, const QString& name) {
    p.road.seams.answers.active = false;  // the real dialog and what it raises
    QTimer::singleShot(0, [name] {
        QPointer<RenameFileDialog> d;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<RenameFileDialog*>(w); r && r->isVisible()) d = r;
        if (!d) return;
        wait_until([&] { return !d || (d->windowHandle() && d->windowHandle()->isExposed()); });
        if (!d) return;
        d->entry()->setText(name);
        d->confirm();
        if (d && d->isVisible()) d->reject();
    });
    p.choose("파일명 변경");
    p.road.seams.answers.active = true;
}

// A window the program asks with through the prompts seam, or opens on a road the table does
// not take: shown as the program shows it, gone once closed.
void show_built(QWidget* w) {
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

enum class Place {
    over_owner,  // centred over the window it was opened from (a window without one anywhere)
    on_screen,   // its frame's top-left at the screen's middle less half the window's size
    anywhere,
};

struct WindowCase {
    QString name;   // the screenshot's name
    QString title;  // the window the case looks at (the ones opened on the way do not count)
    std::function<void(Program&)> open;  // what the teacher does to open it
    // the buttons in sight as the window opens and however far its scroll areas are scrolled
    // (the window's action row)
    QStringList actions = {};
    bool keep_open = false;  // the program's own window, kept for the cases after it
    Place place = Place::over_owner;
    std::function<void(QWidget*)> also = {};  // what else the case looks at in the window
    // the window it stands over (its title): a box or dialog raised while that one is open
    QString over = {};
    bool dialog_of_it = false;  // raised from it: its dialog (else a dialog of the same window)
    bool shown_in_place = false;  // under a window manager: first shown where it stands (not moved after)
    bool looked_at = true;        // false: only opened (a case that starts the program, not asked for)
    std::function<void(Program&)> then = {};  // what undoes the opener's changes, once its windows are closed
};

QString describe(const QWidget* w) {
    QString text = w->property("text").toString();
    if (text.isEmpty()) text = w->property("title").toString();
    if (text.isEmpty()) text = w->objectName();
    return QStringLiteral("%1 '%2'").arg(QString::fromLatin1(w->metaObject()->className()), text.left(30));
}

bool is_viewport(const QWidget* w) {
    auto* area = w ? qobject_cast<QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}

// Whether `w` stands whole inside `viewport`.
bool inside(const QWidget* w, const QWidget* viewport) {
    return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
}

// `w` in sight as the window opens: inside every scroll area's viewport that holds it.
bool in_sight(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (is_viewport(p) && !inside(w, p)) return false;
    return true;
}

// `w` whole: no parent between it and its window cuts it (up to a scroll area's viewport,
// whose contents scroll; the area is checked by itself).
void expect_whole(const QWidget* w, const QString& window) {
    QRect r = w->rect();
    for (const QWidget* c = w; !c->isWindow() && c->parentWidget(); c = c->parentWidget()) {
        const QWidget* p = c->parentWidget();
        r.translate(c->pos());
        if (is_viewport(p)) return;
        if (!p->rect().contains(r)) {
            ADD_FAILURE() << window.toStdString() << ": " << describe(w).toStdString() << " cut by "
                          << describe(p).toStdString() << " (" << r.x() << "," << r.y() << " " << r.width() << "x"
                          << r.height() << " in " << p->width() << "x" << p->height() << ")";
            return;
        }
    }
}

// The width `text` takes in `font`: its widest line.
int text_width(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    int need = 0;
    for (const QString& line : QString(text).remove(u'&').split(u'\n')) need = std::max(need, fm.horizontalAdvance(line));
    return need;
}

// A text whole by its font's metrics: a push button's label (each line, and its icon) inside the
// button, a check box's or radio button's text beside its mark as wide as it asks, and a label's
// text, when it is plain and not wrapped, inside the label; a control fixed too narrow, or
// squeezed, cuts it.
void expect_text_whole(const QWidget* w, const QString& window) {
    int need = 0;
    int got = w->width();
    if (auto* b = qobject_cast<const QPushButton*>(w)) {
        if (b->text().isEmpty()) return;
        need = text_width(b->font(), b->text());
        if (!b->icon().isNull()) need += b->iconSize().width() + 4;
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        if (static_cast<const QAbstractButton*>(w)->text().isEmpty()) return;
        need = w->sizeHint().width();
    } else if (auto* l = qobject_cast<const QLabel*>(w)) {
        const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        if (l->text().isEmpty() || l->wordWrap() || rich) return;
        need = text_width(l->font(), l->text());
        got = l->contentsRect().width() - 2 * l->margin() - std::max(l->indent(), 0);
    } else if (auto* e = qobject_cast<const QLineEdit*>(w); e && e->isReadOnly()) {
        // a line the teacher only reads (one she types in scrolls with her cursor): its text scrolled
        // to its end, the start cut, is read wrong
        if (e->text().isEmpty()) return;
        need = text_width(e->font(), e->displayText());
        QStyleOptionFrame frame;
        frame.initFrom(e);
        frame.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, e) : 0;
        const QMargins margins = e->textMargins();
        got = e->style()->subElementRect(QStyle::SE_LineEditContents, &frame, e).width() - margins.left() - margins.right() -
              2 * 2;  // the line's own margin beside its text
    } else {
        return;
    }
    if (need > got)
        ADD_FAILURE() << window.toStdString() << ": " << describe(w).toStdString() << " cuts its text (" << got
                      << " wide, the text needs " << need << ")";
}

// A text read from its start: where a scroll area's view shows part of `w` as the window opens, it
// shows its start, its left edge and its top (a label or button whose first words stand left of
// the view reads as another text: "erator:" for "Generator:").
void expect_start_in_sight(const QWidget* w, const QWidget* window, const QString& name) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (!is_viewport(p)) continue;
        const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
        if (r.intersects(p->rect()) && (r.left() < 0 || r.top() < 0))
            ADD_FAILURE() << name.toStdString() << ": " << describe(w).toStdString() << " opens with its start cut ("
                          << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in a view of "
                          << p->width() << "x" << p->height() << ")";
    }
}

// A check box's or radio button's mark and text whole down as the window opens: where a scroll
// area's view shows part of one, the foot of its mark or of its text is not past the view's foot
// (a choice cut at the bottom reads as a line of half letters beside half a mark; one wholly past
// the foot is reached by scrolling, expect_reachable). False when cut.
bool expect_mark_and_text_whole_down(const QAbstractButton* b, const QWidget* window, const QString& name) {
    const bool radio = qobject_cast<const QRadioButton*>(b);
    if (!radio && !qobject_cast<const QCheckBox*>(b)) return true;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    const QStyle* style = b->style();
    const QRect mark = style->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, b);
    const QRect contents = style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
    const QRect text = b->text().isEmpty() ? QRect()
                                           : style->itemTextRect(b->fontMetrics(), contents, Qt::AlignLeft | Qt::AlignVCenter,
                                                                 b->isEnabled(), b->text());
    const QRect shown = mark.united(text);
    for (const QWidget* p = b->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (!is_viewport(p)) continue;
        const QRect r(b->mapTo(p, shown.topLeft()), shown.size());
        if (r.top() <= p->rect().bottom() && r.bottom() > p->rect().bottom()) {
            ADD_FAILURE() << name.toStdString() << ": " << describe(b).toStdString() << " opens with its mark or text cut at the foot ("
                          << r.y() << " to " << r.bottom() << " in a view " << p->height() << " high)";
            return false;
        }
    }
    return true;
}

// A label's text read whole sideways: where a scroll area's view shows part of the text of a label
// (plain, one line each) as the window opens, from its start, it shows its end too (a heading cut
// at its right reads as another text: "3. 선택된 문제 (총 3" for "(총 31개)"). A text wholly past
// the view's edge is reached by scrolling (expect_reachable).
void expect_text_end_in_sight(const QLabel* l, const QWidget* window, const QString& name) {
    const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (l->text().isEmpty() || l->wordWrap() || rich) return;
    const int need = text_width(l->font(), l->text());
    const QRect room = l->contentsRect();
    const Qt::Alignment across = l->alignment() & Qt::AlignHorizontal_Mask;
    const int left = across & Qt::AlignRight    ? room.right() + 1 - need
                     : across & Qt::AlignHCenter ? room.left() + (room.width() - need) / 2
                                                 : room.left() + std::max(l->indent(), 0) + l->margin();
    for (const QWidget* p = l->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (!is_viewport(p)) continue;
        const QRect text(l->mapTo(p, QPoint(left, room.top())), QSize(need, room.height()));
        if (text.left() >= 0 && text.left() <= p->rect().right() && text.right() > p->rect().right())
            ADD_FAILURE() << name.toStdString() << ": " << describe(l).toStdString() << " opens with its end cut ("
                          << text.x() << " to " << text.right() << " in a view " << p->width() << " wide)";
    }
}

// `w` in sight, or reached by a scroll bar the window shows: where a scroll area's viewport cuts it,
// across or down, one of the window's scroll bars in sight (the area's own, or one the area scrolls
// with) moves it whole into that viewport that way (a control longer than the viewport: as far as
// it can).
void expect_reachable(const QWidget* w, QWidget* window, const QString& name) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (!is_viewport(p)) continue;
        for (const Qt::Orientation way : {Qt::Horizontal, Qt::Vertical}) {
            auto whole = [&] {
                const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
                if (way == Qt::Horizontal)
                    return r.width() > p->width() || (r.left() >= 0 && r.right() <= p->rect().right());
                return r.height() > p->height() || (r.top() >= 0 && r.bottom() <= p->rect().bottom());
            };
            bool reached = whole();
            for (QScrollBar* bar : window->findChildren<QScrollBar*>()) {
                if (reached || !bar->isVisibleTo(window) || bar->maximum() <= bar->minimum()) continue;
                const int was = bar->value();
                for (int v = bar->minimum(); !reached; v = std::min(v + std::max(bar->pageStep() / 8, 1), bar->maximum())) {
                    bar->setValue(v);
                    reached = whole();
                    if (v == bar->maximum()) break;
                }
                bar->setValue(was);
            }
            if (!reached)
                ADD_FAILURE() << name.toStdString() << ": " << describe(w).toStdString() << " stands past the "
                              << (way == Qt::Horizontal ? "side" : "bottom")
                              << " of a scroll area, and no scroll bar the window shows moves it into sight";
        }
    }
}

// On a screen the windows were drawn for (a laptop's and larger), a scroll bar shows where the
// content needs the room: none whose whole range is a scroll bar's width or less (a window that
// fitted, narrowed by the scroll bar beside a content that scrolls up and down, scrolls sideways by
// a few pixels, and the bar hides the content's last row). Bars counted in pixels only (an item
// view's rows and a plain text box's lines are counted in their own steps).
void expect_no_needless_scroll_bar(const QWidget* w, const QString& window) {
    for (const QAbstractScrollArea* a : w->findChildren<QAbstractScrollArea*>()) {
        if (!a->isVisibleTo(w) || a->window() != w) continue;
        const auto* view = qobject_cast<const QAbstractItemView*>(a);
        for (const Qt::Orientation way : {Qt::Horizontal, Qt::Vertical}) {
            const bool sideways = way == Qt::Horizontal;
            const QScrollBar* bar = sideways ? a->horizontalScrollBar() : a->verticalScrollBar();
            if (!bar->isVisibleTo(w)) continue;
            const bool in_pixels =
                view ? (sideways ? view->horizontalScrollMode() : view->verticalScrollMode()) == QAbstractItemView::ScrollPerPixel
                     : !(qobject_cast<const QPlainTextEdit*>(a) && !sideways);
            const int range = bar->maximum() - bar->minimum();
            const int thickness = a->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, a);
            if (in_pixels && range > 0 && range <= thickness)
                ADD_FAILURE() << window.toStdString() << ": " << describe(a).toStdString() << " shows a "
                              << (sideways ? "sideways" : "vertical") << " scroll bar for " << range
                              << " pixels of its content (its view " << a->viewport()->width() << "x"
                              << a->viewport()->height() << ")";
        }
    }
}

// Whether the frame `frame` of `w` stands where the case's place puts it, kept inside the free
// area (a window too large for its place is only kept inside); why not, when it does not.
QString misplaced(const WindowCase& c, const QWidget* w, const QRect& frame) {
    const QRect free = free_area();
    auto inside = [&](QPoint at) {
        at.setX(qBound(free.left(), at.x(), std::max(free.left(), free.right() - frame.width() + 1)));
        at.setY(qBound(free.top(), at.y(), std::max(free.top(), free.bottom() - frame.height() + 1)));
        return at;
    };
    QPoint want;
    if (c.place == Place::on_screen) {
        const QRect screen = whole_screen();
        want = inside({screen.x() + screen.width() / 2 - w->width() / 2, screen.y() + screen.height() / 2 - w->height() / 2});
    } else if (c.place == Place::over_owner && w->parentWidget()) {
        const QWidget* owner_window = w->parentWidget()->window();
        const QRect owner = under_window_manager() ? owner_window->windowHandle()->frameGeometry()
                                                   : QRect(owner_window->pos(), owner_window->size() + window_placement::kFrameExtra);
        want = inside(owner.center() - QPoint(frame.width() / 2, frame.height() / 2));
    } else {
        return {};
    }
    const QPoint off = frame.topLeft() - want;
    if (std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2) return {};  // a scaled screen rounds
    return QStringLiteral("its frame stands at %1,%2 %3x%4, not at %5,%6")
        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()).arg(want.x()).arg(want.y());
}

bool counts_as_window(const QWidget* w) {
    if (!w->isVisible() || !w->isWindow() || qobject_cast<const QMenu*>(w)) return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::ToolTip && type != Qt::Popup && type != Qt::Desktop && type != Qt::SplashScreen;
}

// Where `window`'s client area stands on the screen as the X server has it (Qt's own reckoning
// lags behind while the window manager frames a window); none where that cannot be asked.
std::optional<QPoint> x_server_position(const QWindow* window) {
#ifdef TOLVEX_TEST_XCB
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !window->handle()) return std::nullopt;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* r =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), root, 0, 0), nullptr);
    if (!r) return std::nullopt;
    const QPointF at = QPointF(r->dst_x, r->dst_y) / window->devicePixelRatio();
    std::free(r);
    return at.toPoint();
#else
    (void)window;
    return std::nullopt;
#endif
}

// Whether the X server shows `window`: it and its frame mapped (the window manager maps the
// frame after it has framed the window); true where that cannot be asked.
bool x_server_shows(const QWindow* window) {
#ifdef TOLVEX_TEST_XCB
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !window->handle()) return true;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return shown;
#else
    (void)window;
    return true;
#endif
}

// Every place each window's client area stood at on the screen while the window system showed it,
// as the X server has it: asked every half millisecond on a connection and a thread of its own, so
// that a window moved away and back a moment later is seen, whatever the program's own thread is
// busy with. On a busy machine the thread may ask later than the window shows: what it has seen of
// a window is read once it has seen it shown (seen_shown).
class WherePlaced : public QObject {
public:
    WherePlaced() {
#ifdef TOLVEX_TEST_XCB
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) return;
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        qApp->installEventFilter(this);
        for (QWindow* w : QGuiApplication::topLevelWindows()) follow(w);
        watcher_ = std::thread([this] { watch(); });
#endif
    }
    ~WherePlaced() override {
#ifdef TOLVEX_TEST_XCB
        qApp->removeEventFilter(this);
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        if (connection_) xcb_disconnect(connection_);
#endif
    }
    // Waits until the thread has seen `w` shown (mapped, its frame too); whether it did within
    // the patience.
    bool seen_shown(const QWidget* w) const {
        const QWindow* handle = w->windowHandle();
        if (!handle || !handle->handle()) return false;
        const WId id = handle->winId();
        std::unique_lock lock(mutex_);
        return seen_.wait_for(lock, std::chrono::milliseconds(testing_support::kPatienceMs),
                              [&] { return !places_.value(id).isEmpty(); });
    }
    // the places in the order it stood at them (in logical pixels), the first one first; none for
    // a window not seen shown
    QList<QPoint> places_of(const QWidget* w) const {
        const std::lock_guard lock(mutex_);
        QList<QPoint> places;
        if (const QWindow* handle = w->windowHandle(); handle && handle->handle())
            for (const QPoint& at : places_.value(handle->winId())) places.append((QPointF(at) / handle->devicePixelRatio()).toPoint());
        return places;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface)
            if (auto* window = qobject_cast<QWindow*>(watched)) follow(window);
        return false;
    }

private:
    void follow(QWindow* window) {
        if (!window->handle()) return;
        const std::lock_guard lock(mutex_);
        if (!windows_.contains(window->winId())) windows_.append(window->winId());
    }
#ifdef TOLVEX_TEST_XCB
    void watch() {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        while (!stop_) {
            QList<WId> windows;
            {
                const std::lock_guard lock(mutex_);
                windows = windows_;
            }
            for (const WId id : windows) {
                const auto window = xcb_window_t(id);
                xcb_get_window_attributes_reply_t* a =
                    xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
                const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(a);
                if (!shown) continue;
                xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
                    connection_, xcb_translate_coordinates(connection_, window, root, 0, 0), nullptr);
                if (!r) continue;
                const QPoint at(r->dst_x, r->dst_y);
                std::free(r);
                {
                    const std::lock_guard lock(mutex_);
                    QList<QPoint>& seen = places_[id];
                    if (seen.isEmpty() || seen.last() != at) seen.append(at);
                }
                seen_.notify_all();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    xcb_connection_t* connection_ = nullptr;
    std::thread watcher_;
    std::atomic<bool> stop_ = false;
#endif
    mutable std::mutex mutex_;
    mutable std::condition_variable seen_;
    QList<WId> windows_;
    QHash<WId, QList<QPoint>> places_;  // in the screen's pixels
};

// The share of `w`'s rectangle `r` (its own coordinates) that the screen does not show as `w`
// draws it: its pixels that no pixel of the screen at or next to their place matches (a scaled
// screen rounds positions). A few hundredths where nothing covers it (the rounding), a quarter and
// more where a window stands over it.
double hidden_share(QWidget* w, const QRect& r) {
    const QImage own = w->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = w->mapToGlobal(r.topLeft());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, at.x(), at.y(), r.width(), r.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const int width = std::min(own.width(), shown.width());
    const int height = std::min(own.height(), shown.height());
    if (width <= 0 || height <= 0) return 1;
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 48;
    };
    int differ = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    found = sx >= 0 && sy >= 0 && sx < width && sy < height && near(own.pixel(x, y), shown.pixel(sx, sy));
                }
            differ += !found;
        }
    return double(differ) / (width * height);
}

// A box or dialog raised while the case's `over` window is open stands over it: that window
// does not stay above every window, the box is its dialog (or a dialog of the window it was
// opened from, like it), and under a window manager the box's frame overlaps that window's and
// its buttons show on the screen as the box draws them.
void expect_stands_over(const WindowCase& c, QWidget* w) {
    const std::string name = c.name.toStdString();
    QWidget* under = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t != w && counts_as_window(t) && t->windowTitle() == c.over) under = t;
    ASSERT_NE(under, nullptr) << name << ": no \"" << c.over.toStdString() << "\" open under it";
    EXPECT_FALSE(under->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        << name << ": \"" << c.over.toStdString() << "\" stays above every window, the box too";
    const QWindow* owner = w->windowHandle()->transientParent();
    if (c.dialog_of_it)
        EXPECT_EQ(owner, under->windowHandle()) << name << " is no dialog of \"" << c.over.toStdString() << "\"";
    else
        EXPECT_EQ(owner, under->windowHandle()->transientParent()) << name << " is no dialog of the window under it";
    if (!under_window_manager()) return;
    EXPECT_TRUE(w->windowHandle()->frameGeometry().intersects(under->windowHandle()->frameGeometry()))
        << name << " does not stand over \"" << c.over.toStdString() << "\"";
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->window() == w) buttons.push_back(b);
    auto hidden = [&](QAbstractButton* b) { return hidden_share(b, b->rect()); };
    // drawn on the screen: the box's own drawing reaches the X server a moment after it is shown
    wait_until([&] { return std::all_of(buttons.begin(), buttons.end(), [&](QAbstractButton* b) { return hidden(b) < 0.1; }); });
    for (QAbstractButton* b : buttons) {
        const double share = hidden(b);
        EXPECT_LT(share, 0.1) << name << ": " << describe(b).toStdString() << " is covered (" << int(share * 100)
                               << " % of it)";
    }
}

// Lets every layout that a step of the case changed take its room. A change deep in the window
// (a list's least width after rows were added) reaches the window's content one nesting level per
// pass of the event loop, each layout posting its request to the one around it as it is handled.
void settle_layouts() {
    for (int pass = 0; pass < 16; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

void check_window(const WindowCase& c, QWidget* w, const WherePlaced& placed) {
    // the window's layouts as they settle once shown (the poll may find it before its nested
    // layouts have passed their requests up): judged settled, not half-way
    settle_layouts();
    const std::string name = c.name.toStdString();
    const QRect free = free_area();
    const QSize room = free.size() - window_placement::kFrameExtra;
    EXPECT_LE(w->width(), room.width()) << name << " is " << w->width() << "x" << w->height();
    EXPECT_LE(w->height(), room.height()) << name << " is " << w->width() << "x" << w->height();
    // The frame, title bar included, inside the free area and at its place. Under a window
    // manager that draws frames it is the frame the window manager reports (a window whose
    // position was taken for its client area's has its title bar above the screen; one placed
    // with a frame guessed before the real one was known stands off its place), once the window
    // manager has framed the window and it stands still; the offscreen platform draws none, and
    // the allowance for one stands in.
    if (under_window_manager()) {
        const QWindow* handle = w->windowHandle();  // asks the window system, where the widget may not yet
        const QWindow* owner = w->parentWidget() ? w->parentWidget()->window()->windowHandle() : nullptr;
        // a frame with a title bar among its sides (one the window manager is still building has
        // a side below zero)
        auto framed = [handle] {
            const QMargins m = handle->frameMargins();
            return m.top() > 0 && m.left() >= 0 && m.right() >= 0 && m.bottom() >= 0;
        };
        // where Qt reckons the window the X server has it: a move the program asks for Qt takes at
        // once, and the window manager carries it out a moment later
        auto still = [](const QWindow* window) {
            const std::optional<QPoint> x = x_server_position(window);
            return !x || (*x - window->geometry().topLeft()).manhattanLength() <= 2;  // a scaled screen rounds
        };
        // the window framed, shown and standing still, it and the window it stands over, at its
        // place: a busy machine frames, shows and moves windows later; one that never stands there fails
        wait_until([&] {
            return framed() && x_server_shows(handle) && still(handle) && (!owner || still(owner)) &&
                   free.contains(handle->frameGeometry()) && misplaced(c, w, handle->frameGeometry()).isEmpty();
        });
        const QRect frame = handle->frameGeometry();
        EXPECT_TRUE(framed()) << name << " has no title bar";
        EXPECT_TRUE(x_server_shows(handle)) << name << " is not shown on the screen";
        EXPECT_TRUE(still(handle)) << name << " is still moving";
        EXPECT_TRUE(free.contains(frame)) << name << "'s frame stands at " << frame.x() << "," << frame.y() << " "
                                          << frame.width() << "x" << frame.height();
        EXPECT_EQ(misplaced(c, w, frame).toStdString(), "") << name;
        // shown where it stands from the first, neither moved there once shown nor away and back
        const std::optional<QPoint> stands = x_server_position(handle);
        if (c.shown_in_place && stands) {
            placed.seen_shown(w);  // the thread that asks may come later than the window shows
            const QList<QPoint> places = placed.places_of(w);
            ASSERT_FALSE(places.isEmpty()) << name << " was never seen shown (or was shown before the case looked)";
            QString path;
            for (const QPoint& at : places) path += QStringLiteral(" %1,%2").arg(at.x()).arg(at.y());
            std::cout << name << ": stood at" << path.toStdString() << "\n";
            for (const QPoint& at : places)
                EXPECT_LE((at - *stands).manhattanLength(), 2)
                    << name << " stands at " << stands->x() << "," << stands->y() << " and stood at" << path.toStdString();
        }
    } else {
        const QRect framed(w->pos(), w->size() + window_placement::kFrameExtra);
        EXPECT_TRUE(free.contains(framed)) << name << " stands at " << w->x() << "," << w->y() << " "
                                           << w->width() << "x" << w->height();
        EXPECT_EQ(misplaced(c, w, framed).toStdString(), "") << name;
    }
    if (c.also) {
        c.also(w);
        settle_layouts();
    }
    if (!c.over.isEmpty()) expect_stands_over(c, w);
    if (free.width() >= kLaptop.width()) expect_no_needless_scroll_bar(w, c.name);

    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(w) || b->window() != w || qobject_cast<QTabBar*>(b->parentWidget())) continue;
        expect_whole(b, c.name);
        expect_reachable(b, w, c.name);
        if (c.actions.contains(b->text())) {
            EXPECT_TRUE(in_sight(b, w)) << name << ": " << describe(b).toStdString() << " out of sight";
        }
    }
    // every label, button, check box, radio button and read-only line shows its whole text, and as
    // the window opens the start of the texts it shows in part (a label's text its end too)
    for (const QWidget* t : w->findChildren<QWidget*>()) {
        if (!t->isVisibleTo(w) || t->window() != w || qobject_cast<QTabBar*>(t->parentWidget())) continue;
        if (auto* l = qobject_cast<const QLabel*>(t)) {
            expect_whole(t, c.name);
            expect_reachable(t, w, c.name);
            expect_text_end_in_sight(l, w, c.name);
        }
        expect_text_whole(t, c.name);
        if (qobject_cast<const QLabel*>(t) || qobject_cast<const QAbstractButton*>(t) || qobject_cast<const QLineEdit*>(t))
            expect_start_in_sight(t, w, c.name);
    }
    // and still in sight with every scroll area of the window scrolled to its end
    if (!c.actions.isEmpty()) {
        std::vector<std::pair<QScrollBar*, int>> scrolled;
        for (QAbstractScrollArea* a : w->findChildren<QAbstractScrollArea*>())
            if (a->isVisibleTo(w) && a->window() == w)
                for (QScrollBar* bar : {a->verticalScrollBar(), a->horizontalScrollBar()}) {
                    scrolled.emplace_back(bar, bar->value());
                    bar->setValue(bar->maximum());
                }
        QApplication::processEvents();
        for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (c.actions.contains(b->text()) && b->isVisibleTo(w) && b->window() == w) {
                EXPECT_TRUE(in_sight(b, w)) << name << ": " << describe(b).toStdString() << " scrolls out of sight";
            }
        if (!scrolled.empty()) road::shot(w, QStringLiteral("fit_%1_scrolled").arg(c.name));
        for (auto it = scrolled.rbegin(); it != scrolled.rend(); ++it) it->first->setValue(it->second);
    }
    for (const QString& text : c.actions) {
        bool found = false;
        for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) found |= b->text() == text && b->isVisibleTo(w);
        EXPECT_TRUE(found) << name << ": no button " << text.toStdString();
    }
    for (const QAbstractScrollArea* a : w->findChildren<QAbstractScrollArea*>()) {
        if (a->isVisibleTo(w) && a->window() == w) expect_whole(a, c.name);
    }

    // every layout has at least the room its items need: nothing lies over anything else (a window
    // manager's screen scaled by a fraction rounds a window's size to its pixels, a pixel either way)
    const qreal ratio = w->devicePixelRatio();
    const int rounding = under_window_manager() && ratio != std::round(ratio) ? 1 : 0;
    for (const QLayout* l : w->findChildren<QLayout*>()) {
        const QWidget* owner = l->parentWidget();
        if (!owner || !owner->isVisibleTo(w) || owner->window() != w || !l->isEnabled()) continue;
        const QSize need = l->minimumSize();
        const QSize got = l->geometry().size();
        if (got.isEmpty()) continue;
        EXPECT_TRUE(got.width() + rounding >= need.width() && got.height() + rounding >= need.height())
            << name << ": the layout of " << describe(owner).toStdString() << " has " << got.width() << "x"
            << got.height() << ", needs " << need.width() << "x" << need.height();
    }
    road::shot(w, QStringLiteral("fit_") + c.name);
}

// Runs the case's opener and checks the window with the case's title that it shows, also
// while a modal one runs its own event loop (rejected once checked). The windows the case
// opened are closed after, the last opened first.
void run_case(Program& p, const WindowCase& c) {
    SCOPED_TRACE(c.name.toStdString());
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (counts_as_window(w)) before.insert(w);
    bool checked = false;
    bool opened = false;  // the opener has returned: a window open before is looked at as it now is
    const WherePlaced placed;
    auto look = [&] {
        if (checked) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (counts_as_window(w) && (!before.contains(w) || (c.keep_open && opened)) && w->windowTitle() == c.title) {
                checked = true;
                if (c.looked_at) check_window(c, w, placed);
                if (auto* d = qobject_cast<QDialog*>(w); d && QApplication::activeModalWidget() == d)
                    QTimer::singleShot(0, d, [d] { d->reject(); });
                return;
            }
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, look);
    poll.start(20);
    c.open(p);
    opened = true;
    QApplication::processEvents();
    look();
    poll.stop();
    EXPECT_TRUE(checked) << c.name.toStdString() << ": no window \"" << c.title.toStdString() << "\" opened";
    if (c.keep_open) return;
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (counts_as_window(*it) && !before.contains(*it)) (*it)->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    p.started_again.reset();  // a second start ends with its case
    if (c.then) c.then(p);
}

// The table. The program is started by its first two cases.
std::vector<WindowCase> windows() {
    std::vector<WindowCase> t = {
        {"sign_in", QStringLiteral("Tolvex v3.1.1"),
         [](Program& p) {
             p.app = p.road.f.start();
             p.app->show();
         },
         {QStringLiteral("login"), QStringLiteral("Sign up"), QStringLiteral("Forgot ID/Password?")}, true, Place::over_owner,
         // the form shows from its first text, not under the band above it, and its check boxes
         // whole beside the login button
         [](QWidget* w) {
             const QLabel* form_top = nullptr;
             for (const QLabel* l : w->findChildren<QLabel*>())
                 if (l->isVisible() && l->text() == QStringLiteral("login")) form_top = l;
             ASSERT_NE(form_top, nullptr);
             EXPECT_TRUE(in_sight(form_top, w)) << "the form's \"login\" is out of sight";
             const QList<QCheckBox*> boxes = w->findChildren<QCheckBox*>();
             ASSERT_EQ(boxes.size(), 2);
             for (const QCheckBox* b : boxes) EXPECT_TRUE(in_sight(b, w)) << b->text().toStdString() << " is out of sight";
         }},
        {"main_window", QStringLiteral("Tolvex v3.1.1"),
         [](Program& p) {
             p.frame = road::sign_in(*p.app);
             ASSERT_NE(p.frame, nullptr);
             // the windows of the sign-in open with it (the basic-usage window), and those of the
             // start, if any, once the window stands framed: shown by now
             const QWindow* main = p.app->windowHandle();
             ASSERT_TRUE(wait_until([main] {
                 return main && main->isExposed() && (!under_window_manager() || main->frameMargins().top() > 0);
             }));
             QApplication::processEvents();
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w != p.app.get() && w->isVisible()) w->close();
             p.workbook = QDir(p.road.f.home.path()).filePath(QStringLiteral("수업.xlsx"));
             testing_support::SheetRows rows;
             for (int r = 1; r <= 4; ++r)
                 rows.row(QStringLiteral("대기열"), r, {QStringLiteral("23-0%1").arg(r), road::readings(80, r)});
             // an id as the exam library writes them
             rows.row(QStringLiteral("대기열"), 5, {QStringLiteral("24-03-고1-41~42"), road::readings(80, 5)});
             rows.row(QStringLiteral("주제_Normal"), 1, {"23-01", road::readings(80, 1), "What is the main idea?", "②", "해설"})
                 .row(QStringLiteral("실전모의고사 1회"), 1, {"23-01 // 빈칸추론_Hard", road::readings(80, 1), "Q", "①", "E"})
                 .save_as(p.workbook);
             p.frame->load_file(p.workbook);
             ASSERT_EQ(p.frame->document().path(), p.workbook);
         },
         {}, true, Place::over_owner,
         // the ids, how the teacher finds a passage, show whole, and every heading
         [](QWidget* w) {
             QTreeWidget* table = nullptr;
             for (QTreeWidget* t : w->findChildren<QTreeWidget*>())
                 if (t->isVisible() && t->headerItem()->text(0) == QStringLiteral("지문번호")) table = t;
             ASSERT_NE(table, nullptr);
             ASSERT_GT(table->topLevelItemCount(), 0);
             const QHeaderView* head = table->header();
             for (int c = 0; c < table->columnCount(); ++c) {
                 const QString text = table->headerItem()->text(c);
                 EXPECT_GE(table->columnWidth(c), head->sectionSizeHint(c)) << "the heading " << text.toStdString() << " is cut";
             }
             const QFontMetrics fm(table->font());
             for (int r = 0; r < table->topLevelItemCount(); ++r) {
                 const QString id = table->topLevelItem(r)->text(0);
                 EXPECT_GE(table->columnWidth(0), fm.horizontalAdvance(id)) << id.toStdString() << " is cut";
             }
         }},

        // ---- the main window's menus
        {"find_replace", QStringLiteral("찾아 바꾸기"), [](Program& p) { p.choose("찾아 바꾸기"); },
         {QStringLiteral("실행")}},
        {"passage_id_tool", QStringLiteral("지문번호 일괄수정 툴"), [](Program& p) { p.choose("지문번호 일괄수정 툴"); }},
        {"rename_file", QStringLiteral("파일명 변경"),
         [](Program& p) {
             // asked through the prompts seam in the program: built as the question builds it
             show_built(new RenameFileDialog(p.frame->window(), QStringLiteral("수업"), [](const QString&) { return QString(); }));
         },
         {QStringLiteral("확인"), QStringLiteral("취소")}, false, Place::on_screen},
        // what the rename dialog raises stands over it: the warnings, and the question of the save
        // the rename starts with
        {"rename_empty", QStringLiteral("경고"), [](Program& p) { rename_to(p, QStringLiteral("  ")); },
         {QStringLiteral("확인")}, false, Place::anywhere, {}, QStringLiteral("파일명 변경"), true},
        {"rename_exists", QStringLiteral("경고"),
         [](Program& p) {
             const QString taken = QDir(p.road.f.home.path()).filePath(QStringLiteral("다른 수업.xlsx"));
             ASSERT_TRUE(QFile::exists(taken) || QFile::copy(p.workbook, taken));
             rename_to(p, QStringLiteral("다른 수업"));
         },
         {QStringLiteral("확인")}, false, Place::anywhere, {}, QStringLiteral("파일명 변경"), true},
        {"rename_refused", QStringLiteral("오류"), [](Program& p) { rename_to(p, QString(90, u'가')); },
         {QStringLiteral("확인")}, false, Place::anywhere, {}, QStringLiteral("파일명 변경"), true},
        {"rename_changed_file", QStringLiteral("파일 변경 확인"),
         [](Program& p) { ask_over_a_kept_change(p, [&] { rename_to(p, QStringLiteral("새 수업")); }); },
         {QStringLiteral("예"), QStringLiteral("아니오"), QStringLiteral("취소")}, false, Place::anywhere, {},
         QStringLiteral("파일명 변경"), true},
        {"excel_merger", QStringLiteral("Excel Merger Tool"), [](Program& p) { p.choose("엑셀파일 합치기"); }},
        {"sheet_delete", QStringLiteral("현재 유형 전체 삭제 툴"),
         [](Program& p) {
             p.show_sheet(QStringLiteral("주제_Normal"));
             p.choose("현재 유형(시트) 삭제 툴");
         }},
        {"sheet_create", QStringLiteral("새 시트 생성 툴"), [](Program& p) { p.choose("새로운 시트 생성 툴"); }},
        {"sheet_rename", QStringLiteral("현재 시트 이름 변경 툴"), [](Program& p) { p.choose("시트 이름 변경 툴"); }},
        {"passage_delete", QStringLiteral("현재 파일에서 지문 전체 삭제 툴"), [](Program& p) { p.choose("특정 지문 전체 삭제 툴"); }},
        {"passage_delete_confirm", QStringLiteral("경고"),
         [](Program& p) {
             p.choose("특정 지문 전체 삭제 툴");
             auto* tool = p.top_level<workbook_tools::ExcelDeleteAppCurrent>();
             ASSERT_NE(tool, nullptr);
             ASSERT_FALSE(tool->boxes().empty());
             tool->boxes().front()->setChecked(true);
             p.road.seams.answers.active = false;  // the real question this time
             tool->execute_delete();
             p.road.seams.answers.active = true;
         }},
        // the changed-file question, with "취소" (opening a workbook) and without (Make Questions)
        {"changed_file_opening", QStringLiteral("파일 변경 확인"),
         [](Program& p) { ask_over_a_kept_change(p, [&] { p.frame->load_file(p.workbook); }); },
         {QStringLiteral("예"), QStringLiteral("아니오"), QStringLiteral("취소")}},
        {"changed_file_make_questions", QStringLiteral("파일 변경 확인"),
         [](Program& p) { ask_over_a_kept_change(p, [&] { p.make_questions(); }); },
         {QStringLiteral("예"), QStringLiteral("아니오")}},
        // the shown sheet chosen again in the sheet list over an edit held in the window
        {"reread_sheet", QStringLiteral("다시 불러오기 확인"),
         [](Program& p) { ask_over_a_kept_change(p, [&] { p.parts().choose_sheet(QStringLiteral("대기열")); }); },
         {QStringLiteral("예"), QStringLiteral("아니오")}},
        // rows typed after "New File", which no workbook holds yet, and a workbook opened (the file
        // "Open File" chose); "아니오" after the case lets the rows go and opens it again
        {"save_new_file", QStringLiteral("새 파일 저장 확인"),
         [](Program& p) {
             testing_support::press(p.parts().newfile_button);
             ASSERT_TRUE(p.frame->document().path().isEmpty());
             p.frame->document().table().set_cell(0, 0, QStringLiteral("23-09"));
             p.frame->document().table().set_cell(0, 1, road::readings(80, 9));
             p.road.seams.answers.active = false;  // the real question
             p.frame->load_file(p.workbook);
             p.road.seams.answers.active = true;
             ASSERT_TRUE(p.frame->document().path().isEmpty()) << "the question answered, not cancelled";
             p.road.seams.answers.queue_reply(prompts::Reply::No);
             p.frame->load_file(p.workbook);
             ASSERT_EQ(p.frame->document().path(), p.workbook);
         },
         {QStringLiteral("예"), QStringLiteral("아니오"), QStringLiteral("취소")}},
        // "Make Questions" over a workbook one of whose sheets another program cut half-way
        {"sheets_unreadable", QStringLiteral("오류"),
         [](Program& p) {
             const QString cut = QDir(p.road.f.home.path()).filePath(QStringLiteral("동기화 중인 수업.xlsx"));
             QFile::remove(cut);
             ASSERT_TRUE(QFile::copy(p.workbook, cut));
             p.frame->load_file(cut);
             ASSERT_EQ(p.frame->document().path(), cut);
             const auto r = testing_support::run_python(
                 "import sys, zipfile\nz=zipfile.ZipFile(sys.argv[1])\nparts={n: z.read(n) for n in z.namelist()}\nz.close()\n"
                 "x=parts['xl/worksheets/sheet2.xml']\nparts['xl/worksheets/sheet2.xml']=x[:len(x)//2]\n"
                 "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as out:\n    [out.writestr(n, b) for n, b in parts.items()]",
                 {cut});
             ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
             p.road.seams.answers.active = false;  // the real box
             p.make_questions();
             p.road.seams.answers.active = true;
             p.frame->load_file(p.workbook);
         },
         {QStringLiteral("확인")}, false, Place::over_owner,
         [](QWidget* w) {  // the box of the sheets that cannot be read, in the teacher's words
             bool told = false;
             for (const QLabel* l : w->findChildren<QLabel*>())
                 told |= l->text().startsWith(QStringLiteral("'동기화 중인 수업.xlsx' 파일을 읽지 못해 문제 유형 선택 창을 열지 않았습니다.")) &&
                         l->text().contains(QStringLiteral("시트를 읽지 못했습니다. 파일이 손상되었거나")) &&
                         !l->text().contains(QStringLiteral("xl/"));
             EXPECT_TRUE(told) << "another box";
         }},
        {"queue_unreadable", QStringLiteral("오류"),
         [](Program& p) {
             const QString gone = QDir(p.road.f.home.path()).filePath(QStringLiteral("지워질 파일.xlsx"));
             ASSERT_TRUE(QFile::copy(p.workbook, gone));
             p.frame->load_file(gone);
             ASSERT_TRUE(QFile::remove(gone));
             p.road.seams.answers.active = false;  // the real box
             p.make_questions();
             p.road.seams.answers.active = true;
             p.frame->load_file(p.workbook);
         },
         {QStringLiteral("확인")}},
        // a failed write of the teacher's own save (the workbook moved away), told in a box
        {"own_save_failed", QStringLiteral("오류"),
         [](Program& p) {
             const QString away = p.workbook + QStringLiteral(".away");
             ASSERT_TRUE(QFile::rename(p.workbook, away));
             p.frame->select_rows({0}, 0);
             p.road.seams.answers.active = false;  // the real box
             p.parts().table().insert_row_above();
             p.road.seams.answers.active = true;
             ASSERT_TRUE(QFile::rename(away, p.workbook));
             p.parts().table().undo();  // the table as the file holds it again
         },
         {QStringLiteral("확인")}},
        {"combined_sorting", QStringLiteral("지문번호 정렬 툴"), [](Program& p) { p.choose("지문번호 정렬 툴"); }},
        {"sheet_sorting", QStringLiteral("유형순서 정렬 및 빈 시트 삭제 툴"), [](Program& p) { p.choose("유형순서 정렬 툴"); }},
        {"type_order_settings", QStringLiteral("유형별 정렬 세팅"),
         [](Program& p) {
             p.show_sheet(QStringLiteral("실전모의고사 1회"));
             p.parts().choose_row_entry(QStringLiteral("유형별 정렬 세팅"));
         }},
        {"notice", QStringLiteral("알림"), [](Program& p) { p.choose("공지사항 보기"); }},
        // beside the main window's left panel, whose buttons its text names: "Open File" and the
        // rest of the panel stay in sight
        {"basic_usage", QStringLiteral("알림"), [](Program& p) { p.choose("기본 사용법 보기"); }, {}, false, Place::anywhere,
         [](QWidget* w) {
             QPushButton* open_file = nullptr;
             for (QPushButton* b : w->parentWidget()->window()->findChildren<QPushButton*>())
                 if (b->isVisible() && b->text() == QStringLiteral("Open File")) open_file = b;
             ASSERT_NE(open_file, nullptr);
             const QWidget* panel = open_file->parentWidget();
             const QRect frame = under_window_manager() ? w->windowHandle()->frameGeometry()
                                                        : QRect(w->pos(), w->size() + window_placement::kFrameExtra);
             const QRect left_panel(panel->mapToGlobal(QPoint(0, 0)), panel->size());
             EXPECT_FALSE(frame.intersects(left_panel))
                 << "the window, its frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                 << frame.height() << ", stands over the main window's left panel, at " << left_panel.x() << ","
                 << left_panel.y() << " " << left_panel.width() << "x" << left_panel.height();
             if (under_window_manager()) {
                 EXPECT_LT(hidden_share(open_file, open_file->rect()), 0.1) << "Open File is covered";
             }
         }},
        // the file dialog of "Open File" stands over the basic-usage window, open beside the
        // main window as after a sign-in
        {"open_file_over_basic_usage", open_dialog_title(),
         [](Program& p) {
             p.choose("기본 사용법 보기");
             QWidget* usage = p.top_level<NoticeWindow>();
             ASSERT_NE(usage, nullptr);
             wait_until([&] { return usage->windowHandle() && usage->windowHandle()->isExposed(); });
             p.road.seams.answers.active = false;  // the real file dialog
             testing_support::press(p.parts().openfile_button);
             p.road.seams.answers.active = true;
         },
         {}, false, Place::anywhere, {}, QStringLiteral("알림")},
        {"mail_inquiry", QStringLiteral("문의하기"), [](Program& p) { p.choose("관리자에게 현재 파일 보내기"); },
         {QStringLiteral("보내기"), QStringLiteral("취소")}, false, Place::on_screen},
        {"queue_delete_warning", QStringLiteral("알림"),
         [](Program& p) {
             show_built(new WarningWindowDialog(p.frame->window(), table_editing::queue_delete_warning_text(),
                                               QStringLiteral("삭제")));
         }},

        // ---- the start and the sign-in: the dialogs over the window of a fresh start
        {"version_outdated", QStringLiteral("Version Outdated"),
         [](Program& p) {
             nlohmann::json outdated = go_on_policy();
             outdated["min_allowed_version"] = "3.2";
             outdated["latest_version"] = "3.2";
             p.start_again(testing_support::StandinReply::json(200, outdated));
         },
         {QStringLiteral("OK"), QStringLiteral("Cancel")}},
        {"connection_error", QStringLiteral("연결 오류"),
         [](Program& p) { p.start_again(testing_support::StandinReply::json(503, {{"error", "busy"}})); },
         {QStringLiteral("재시도"), QStringLiteral("편집모드 실행"), QStringLiteral("종료")}},
        {"startup_notice", QStringLiteral("알림"),
         [](Program& p) {
             nlohmann::json notice = go_on_policy();
             notice["notice_message"] = "점검 안내: 오늘 밤 10시부터 30분간 서버를 점검합니다. https://example.invalid/notice";
             p.start_again(testing_support::StandinReply::json(200, notice));
         },
         {QStringLiteral("확인")}},
        // what an earlier end kept (an edit beside a workbook deep in long folders, the rows of
        // "New File" in the hidden backups folder), told once the start's notice is closed: its
        // long paths wrapped within the screen, the box over the window
        {"recovery_note", QStringLiteral("복구 파일 알림"),
         [](Program& p) {
             const QString deep = QDir::home().filePath(
                 QStringLiteral("2024학년도_2학기_고등부_모의고사_변형문제_작업폴더/"
                                "ThirdSemesterMockExamVariantsFinalVersionWithoutAnyBreaksInItsName"));
             ASSERT_TRUE(QDir().mkpath(deep) && QDir().mkpath(state::backup_data_dir()));
             const QString edit = QDir(deep).filePath(
                 QStringLiteral("수업자료_3학기_고2_모의고사_변형문제_최종본_수정내용_복구본_20250301_093000.xlsx"));
             const QString rows = QDir(state::backup_data_dir()).filePath(QStringLiteral("새파일_수정내용_복구본_20250301_093000.xlsx"));
             for (const QString& copy : {edit, rows}) ASSERT_TRUE(QFile::copy(p.workbook, copy));
             QFile note(unsaved_rows_copy::note_file());
             ASSERT_TRUE(note.open(QIODevice::WriteOnly));
             note.write(QByteArray::fromStdString(nlohmann::json{
                 {"copies",
                  {{{"state", "kept"}, {"copy", edit.toStdString()}, {"sheet", "대기열"},
                    {"workbook", QDir(deep).filePath(QStringLiteral("수업자료_3학기_고2_모의고사_변형문제_최종본.xlsx")).toStdString()}},
                   {{"state", "kept"}, {"copy", rows.toStdString()}, {"sheet", "대기열"}, {"workbook", ""}}}}}.dump()));
             note.close();
             nlohmann::json notice = go_on_policy();
             notice["notice_message"] = "점검 안내: 오늘 밤 10시부터 30분간 서버를 점검합니다.";
             p.road.seams.answers.active = false;  // the real box
             p.start_again(testing_support::StandinReply::json(200, notice));
             p.road.seams.answers.active = true;
             QWidget* start_notice = nullptr;
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w->isVisible() && w->windowTitle() == QStringLiteral("알림")) start_notice = w;
             ASSERT_NE(start_notice, nullptr);
             for (const QWidget* w : QApplication::topLevelWidgets())
                 EXPECT_FALSE(w->isVisible() && w->windowTitle() == QStringLiteral("복구 파일 알림"))
                     << "the box stands beside the start's notice";
             start_notice->close();
         },
         {QStringLiteral("확인")}},
        {"social_waiting", QStringLiteral("소셜 로그인"),
         [](Program& p) {
             show_built(new SocialWaitingDialog(p.app.get(), QStringLiteral("google")));
         },
         {QStringLiteral("취소")}, false, Place::on_screen},

        // ---- settings
        {"options_dashboard", QStringLiteral("문제 옵션 관리"), [](Program& p) { p.choose("문제 옵션 관리"); }},
        {"bulk_paraphrase", QStringLiteral("지문변형 일괄 적용"),
         [](Program& p) {
             p.choose("문제 옵션 관리");
             auto* d = p.top_level<make_questions::OptionsDashboard>();
             ASSERT_NE(d, nullptr);
             d->header_checkbox()->click();
             d->open_bulk_paraphrase_settings();
         }},
        // the preset row whole, beside no scroll bar, and 확인
        {"custom_options", QStringLiteral("커스텀 프롬프트 편집"), [](Program& p) { p.choose("커스텀 프롬프트 편집"); },
         {QStringLiteral("저장"), QStringLiteral("삭제"), QStringLiteral("확인")}},
        {"preset_manager", QStringLiteral("동형문제 프리셋 관리"), [](Program& p) { p.preset_manager(); }},
        {"edit_preset", QStringLiteral("프리셋 편집: 새 프리셋"),
         [](Program& p) {
             samples::PresetManagerDialog* m = p.preset_manager();
             ASSERT_NE(m, nullptr);
             m->add_preset();
         }},
        {"preset_help", QStringLiteral("동형문제 프리셋 도움말"),
         [](Program& p) {
             samples::PresetManagerDialog* m = p.preset_manager();
             ASSERT_NE(m, nullptr);
             m->add_preset();
             auto* e = p.top_level<samples::EditPresetDialog>();
             ASSERT_NE(e, nullptr);
             e->show_help();
         }},
        {"category_name", QStringLiteral("카테고리 추가"),
         [](Program& p) {
             show_built(new samples::StyledInputDialog(p.frame->window(), QStringLiteral("카테고리 추가"),
                                             QStringLiteral("새 카테고리 이름을 입력하세요:")));
         }},
        {"import_choice", QStringLiteral("가져오기 방식 선택"),
         [](Program& p) {
             show_built(new samples::ImportChoiceDialog(p.frame->window()));
         }},
        {"category_choice", QStringLiteral("카테고리 선택"),
         [](Program& p) {
             static const samples::CopyQuestionPresets presets = samples::CopyQuestionPresets::defaults();
             show_built(new samples::CategorySelectionDialog(p.frame->window(), presets, p.font(), 12, std::nullopt));
         }},

        // ---- the imports
        {"library_chooser", QStringLiteral("지문/문제 불러오기"), [](Program& p) { p.library_chooser(); }},
        {"import_duplicates", QStringLiteral("중복 알림"),
         [](Program& p) {
             library::DuplicateReport report;
             for (int i = 1; i <= 30; ++i) library::add_duplicate(report, QStringLiteral("대기열"), QStringLiteral("23-%1").arg(i));
             show_built(library::build_duplicate_dialog(p.frame->window(), report, p.font()));
         }},

        // ---- make questions
        {"make_questions", QStringLiteral("문제 유형 선택"), [](Program& p) { p.make_questions(); },
         {QStringLiteral("출제 시작")}},
        {"random_select", QStringLiteral("유형 랜덤선택"),
         [](Program& p) {
             auto* w = p.make_questions();
             ASSERT_NE(w, nullptr);
             w->random_select_function();
         },
         {QStringLiteral("확인")}, false, Place::on_screen},
        {"prompt_editor", QStringLiteral("커스텀 프롬프트 편집"),
         [](Program& p) { make_questions::open_prompt_editor(*p.frame); }},
        {"voice_options", QStringLiteral("음성 옵션"),
         [](Program& p) { make_questions::questions_host(*p.frame).open_voice_options(); }},
        {"voice_alternating_info", QStringLiteral("남녀 교차 음성 안내"),
         [](Program& p) {
             auto* w = new make_questions::VoiceOptionsWindow(p.frame->window());
             show_built(w);
             w->show_alternating_info();
         }},
        {"file_exists", QStringLiteral("파일 이름 중복"),
         [](Program& p) { tts::custom_file_exists_dialog(p.frame->window(), QStringLiteral("23_03_고2_18.mp3")); }},
        {"sample_editor", QStringLiteral("동형문제 복사기"), [](Program& p) { p.sample_editor(); }},
        {"sample_transform", QStringLiteral("지문 변형 옵션"),
         [](Program& p) {
             CopyQuestionPopup* s = p.sample_editor();
             ASSERT_NE(s, nullptr);
             s->open_transform_options();
         }},
        {"manual_placement", QStringLiteral("수동출제할 지문 수정"),
         [](Program& p) {
             auto* d = new question_options::ManualPlacementPopup(
                 p.frame->window(), p.font(), p.workbook, 0, QStringLiteral("23-01"), QStringLiteral("요약"),
                 QStringLiteral("Normal"), {}, nullptr, QStringLiteral("일반"));
             d->show();
         }},
        {"manual_questions", QStringLiteral("수동으로 출제할 문제 선택"),
         [](Program& p) {
             auto* d = new question_options::ManualQuestionPopup문제선택(p.frame->window(), p.frame, p.workbook, p.font(),
                                                    QStringList{"23-01", "23-02", "23-03", "23-04"},
                                                    QStringLiteral("빈칸추론"), QStringLiteral("Normal"));
             d->show();
         }},

        // ---- the mock exam
        {"mock_launcher", QStringLiteral("출제 문항 수 설정"), [](Program& p) { p.mock_launcher(); }},
        {"mock_composer", QStringLiteral("실전모의고사 수동출제"), [](Program& p) { p.mock_composer(); },
         {QStringLiteral("취소"), QStringLiteral("출제시작")}},
        {"mock_passage_edit", QStringLiteral("지문 수정: 23-01"),
         [](Program& p) {
             auto* c = p.mock_composer();
             ASSERT_NE(c, nullptr);
             c->on_waiting_type_change(1, QStringLiteral("23-01"));
             c->_open_passage_editor(1, QStringLiteral("23-01"));
         }},

        // ---- the passage editor
        {"passage_editor", QStringLiteral("지문 편집기"), [](Program& p) { p.passage_editor(); },
         {QStringLiteral("분류 실행"), QStringLiteral("저장")}},
        {"passage_editor_advanced", QStringLiteral("지문 편집기"),
         [](Program& p) {
             passage_editor::EditorApp* e = p.passage_editor();
             ASSERT_NE(e, nullptr);
             testing_support::parts(e).tabs->setCurrentIndex(1);
         },
         {QStringLiteral("삭제 실행"), QStringLiteral("편집 실행")}},
        {"edit_cell", QStringLiteral("Edit Cell"),
         [](Program& p) {
             passage_editor::EditorApp* e = p.passage_editor();
             ASSERT_NE(e, nullptr);
             testing_support::parts(e).edit_box->setPlainText(QStringLiteral("P1\n") + road::readings(60, 3));
             testing_support::parts(e).classify().run_button->click();
             e->select_rows({0});
             e->edit_cell(1, 1e9);
         }},

        // ---- the review window
        {"review", QStringLiteral("문제 검토창"), [](Program& p) { p.review(QStringLiteral("주제_Normal")); },
         {QStringLiteral("저장 후 닫기")}},
        {"review_mock", QStringLiteral("문제 검토창"), [](Program& p) { p.review(QStringLiteral("실전모의고사 1회")); },
         {QStringLiteral("저장 후 닫기")}},

        // ---- the export
        {"export_selection", QStringLiteral("추출 유형 선택"), [](Program& p) { p.export_window(); },
         {QStringLiteral("편집 옵션"), QStringLiteral("편집본 추출")}},
        {"layout_window", QStringLiteral("편집 옵션"), [](Program& p) { p.layout_window(); },
         {QStringLiteral("취소"), QStringLiteral("선택")}},
        {"nothing_to_export", QStringLiteral("오류"),
         [](Program& p) {
             word_export::ExportPromptsPopup(p.frame->window())
                 .show_nothing_to_export(QStringLiteral("선택된 유형에 추출할 문제가 없습니다."), {});
         }},
        {"export_warnings", QStringLiteral("편집본 추출 경고"),
         [](Program& p) {
             std::vector<word_export::ExportWarning> warnings;
             for (int i = 1; i <= 40; ++i)
                 warnings.push_back({QStringLiteral("빈칸추론_Normal"), QStringLiteral("23-%1").arg(i),
                                     QStringLiteral("문제 칸이 비어 있습니다")});
             show_built(new ExportWarningsDialog(warnings, p.font(), p.frame->window()));
         }},
    };
    // the chooser's three imports, each column's action button in sight; opened over a workbook
    // whose name is longer than the line "※현재 파일: …" of the two mock-exam imports
    const std::tuple<const char*, const char*, void (library::LoadTextOrQuestionPopup::*)()> imports[] = {
        {"passages_import", "모의고사 지문 불러오기", &library::LoadTextOrQuestionPopup::open_passages},
        {"variants_import", "모의고사 변형문제 불러오기", &library::LoadTextOrQuestionPopup::open_variants},
        {"past_exam_import", "모의고사 원본문제 불러오기", &library::LoadTextOrQuestionPopup::open_past_exam},
    };
    for (const auto& [name, title, open] : imports) {
        t.push_back({QString::fromUtf8(name), QString::fromUtf8(title),
                     [open = open](Program& p) {
                         const QString long_name = QDir(p.road.f.home.path()).filePath(
                             QStringLiteral("수업자료_3학기_고2_모의고사_변형문제_최종본.xlsx"));
                         ASSERT_TRUE(QFile::exists(long_name) || QFile::copy(p.workbook, long_name));
                         p.frame->load_file(long_name);
                         library::LoadTextOrQuestionPopup* c = p.library_chooser();
                         ASSERT_NE(c, nullptr);
                         (c->*open)();
                     },
                     {QStringLiteral("불러오기"), QStringLiteral("선택 항목 추가"), QStringLiteral("전체 추가"),
                      QStringLiteral("Tolvex으로 가져오기")}});
        t.back().then = [](Program& p) { p.frame->load_file(p.workbook); };
    }
    // the past-exam import's lists at the window's size, with the questions of an exam listed
    // and added: every column and heading whole, no sideways scroll bar
    t.back().also = [](QWidget* w) {
        auto* d = qobject_cast<library::DragDropDialogTK*>(w);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(wait_until([d] { return !d->busy(); }));
        // what stands under the lists ("지문 미리보기", the set choice) whole as the window opens, none
        // cut at the view's foot: at the window's height and, offscreen (where a window takes any
        // height), at each height up to the one its columns fit in
        auto feet_whole = [w](int height) {
            bool whole = true;
            for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->isVisibleTo(w))
                    whole &= expect_mark_and_text_whole_down(b, w, QStringLiteral("past_exam_import %1 high").arg(height));
            return whole;
        };
        feet_whole(w->height());
        if (!under_window_manager()) {
            QScrollArea* area = nullptr;
            for (QScrollArea* a : w->findChildren<QScrollArea*>())
                if (a->widget() && a->widget()->isAncestorOf(testing_support::parts(d).count_label)) area = a;
            ASSERT_NE(area, nullptr);
            const int opened = w->height();
            const int fits = opened + area->widget()->minimumSizeHint().height() - area->viewport()->height();
            for (int height = opened + 1; height <= fits; ++height) {
                w->resize(w->width(), height);
                settle_layouts();
                if (!feet_whole(height)) break;  // told at the first height that cuts one
            }
            w->resize(w->width(), opened);
            settle_layouts();
        }
        testing_support::parts(d).fetch_button->click();
        ASSERT_TRUE(wait_until([d] { return !d->busy() && testing_support::parts(d).left_tree->topLevelItemCount() > 0; }));
        testing_support::parts(d).copy_all_button->click();
        settle_layouts();  // the lists' columns laid out for the questions added
        for (const QTreeView* list : w->findChildren<QTreeView*>()) {
            if (!list->isVisibleTo(w)) continue;
            const QHeaderView* head = list->header();
            EXPECT_LE(head->length(), list->viewport()->width()) << "a list's columns stand past its edge";
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "a list scrolls sideways";
            for (int c = 0; c < head->count(); ++c)
                if (!head->isSectionHidden(c) && head->sectionResizeMode(c) != QHeaderView::Fixed) {
                    EXPECT_GE(head->sectionSize(c), head->sectionSizeHint(c))
                        << list->model()->headerData(c, Qt::Horizontal).toString().toStdString() << " cut";
                }
        }
    };
    // the layout window's four dialogs
    const std::pair<const char*, QDialog* (ThumbnailPopupWindow::*)()> layout_dialogs[] = {
        {"교재제작 옵션", &ThumbnailPopupWindow::open_gyojae_options_dialog},
        {"문제 옵션", &ThumbnailPopupWindow::open_munje_options_dialog},
        {"내지 서식 옵션", &ThumbnailPopupWindow::open_naeji_seosik_options_dialog},
        {"여백설정", &ThumbnailPopupWindow::open_margin_options_dialog},
    };
    for (const auto& [title, open] : layout_dialogs)
        t.push_back({QStringLiteral("layout_") + QString::fromUtf8(title), QString::fromUtf8(title),
                     [open = open](Program& p) {
                         ThumbnailPopupWindow* w = p.layout_window();
                         ASSERT_NE(w, nullptr);
                         (w->*open)();
                     }});
    // the passage editor's tool options
    for (int i = 0; i < 8; ++i)
        t.push_back({QStringLiteral("editor_tool_%1").arg(i),
                     i == 3 ? QStringLiteral("특정 문자열 옵션") : QStringLiteral("Options"), [i](Program& p) {
                         passage_editor::EditorApp* e = p.passage_editor();
                         ASSERT_NE(e, nullptr);
                         e->open_options_popup(i, false);
                     }});
    // the make-questions window's other tabs
    for (int tab = 1; tab < 4; ++tab)
        t.push_back({QStringLiteral("make_questions_tab%1").arg(tab), QStringLiteral("문제 유형 선택"),
                     [tab](Program& p) {
                         auto* w = p.make_questions();
                         ASSERT_NE(w, nullptr);
                         w->tabs()->setCurrentIndex(tab);
                     },
                     {QStringLiteral("출제 시작")}});
    // every type's option dialog, from the make-questions window's "옵션"
    for (const question_options::DialogSpec& s : question_options::all_specs())
        t.push_back({QStringLiteral("options_") + s.type, s.title(), [type = s.type](Program& p) {
                         make_questions::questions_host(*p.frame).openers().open(type);
                     }});
    // the windows the toolkit places itself, over their owner by its own reckoning
    const QStringList placed_by_the_toolkit = {
        "passage_delete_confirm", "changed_file_opening", "changed_file_make_questions", "reread_sheet", "save_new_file",
        "sheets_unreadable", "queue_unreadable", "own_save_failed",
        "queue_delete_warning", "custom_options", "preset_manager", "edit_preset", "preset_help", "category_name", "import_choice",
        "category_choice", "prompt_editor", "manual_placement", "manual_questions", "review", "review_mock",
        "export_warnings"};
    for (WindowCase& c : t)
        if (placed_by_the_toolkit.contains(c.name)) c.place = Place::anywhere;
    // the start-up dialogs wait for the window of the start, and are then shown over it at once
    for (WindowCase& c : t)
        c.shown_in_place |= QStringList{"version_outdated", "connection_error", "startup_notice", "recovery_note"}.contains(c.name);
    return t;
}

// Runs the table's cases on the stand-in screen `area` offscreen, on the real one under a window
// manager: all of them, or those `only` names (the cases that start the program run too, looked
// at when named).
void run_cases(const QRect& area, const QStringList& only) {
    stand_in() = area;
    testing_support::DesktopScreen screen(under_window_manager() ? QRect() : area);
    Program p;
    for (WindowCase c : windows()) {
        const bool named = only.isEmpty() || only.contains(c.name);
        if (!named && !c.keep_open) continue;
        c.looked_at = named;
        run_case(p, c);
        if (!p.frame && c.name == QStringLiteral("main_window")) return;
    }
}

QStringList chosen_cases() {
    const QString only = qEnvironmentVariable("TOLVEX_FIT_ONLY");
    return only.isEmpty() ? QStringList() : only.split(u',');
}

}  // namespace

TEST(ScreenFit, EveryWindowStandsWithinALaptopScreenAt125Percent) { run_cases(kLaptop, chosen_cases()); }

// The same on a 1920x1080 screen at 100 %.
TEST(ScreenFit, EveryWindowStandsWithinA1920x1080Screen) { run_cases(kLarge, chosen_cases()); }

// The same on a 1024x768 screen at 150 %, the smallest a teacher works on: every window whole and
// within reach there too.
TEST(ScreenFit, EveryWindowStandsWithinA1024x768ScreenAt150Percent) { run_cases(kSmallScaled, chosen_cases()); }
