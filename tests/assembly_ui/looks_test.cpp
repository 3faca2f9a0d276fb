// Looks of the windows a teacher meets first: nothing clipped, windows over the window they
// were opened from, a tool window back in front after its run, a disabled STOP that looks
// disabled, the sign-in logo. With TOLVEX_SHOTS_DIR set, each window is also saved there as
// a PNG, for a look by eye (run under xvfb-run with QT_QPA_PLATFORM=xcb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "support_ui/login_fixture_helpers.h"
#include "workbook/find_replace_window.h"
#include "shell/log_pane_widget.h"
#include "shell/main_frame.h"
#include "shell/main_table_host_frame.h"
#include "support_ui/frame_parts.h"
#include "widgets/notice_window_widget.h"
#include "workbook/daegiyeol_delete_warning_dialog.h"
#include "workbook/passage_id_tool_window.h"
#include "workbook/rename_file_dialog.h"
#include "shell/startup_dialog.h"
#include "assembly/program_assembly_frame.h"
#include "samples/preset_manager_dialog.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"
#include "core/prompts_dialog.h"
#include "support_ui/desktop_screen.h"

namespace {

void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR");
    if (dir.isEmpty() || !w) return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The main frame in a window where the teacher has it: away from the screen's corner.
struct FrameWindow {
    testing_support::TempHome home;
    QMainWindow window;
    MainFrame* frame = nullptr;
    FrameWindow() {
        frame = new MainFrame(&window, false);
        window.setCentralWidget(frame);
        const QRect free = QApplication::primaryScreen()->availableGeometry();  // 800 x 600 offscreen
        window.resize(std::min(1100, free.width() - 60), std::min(700, free.height() - 40));
        window.move(free.topLeft() + QPoint(40, 20));
        window.show();
        QApplication::processEvents();
    }
    template <class W>
    W* opened() {
        QApplication::processEvents();
        const auto all = window.findChildren<W*>();
        return all.isEmpty() ? nullptr : all.last();
    }
};

void expect_over_owner(QWidget* window, QWidget* owner) {
    const QPoint d = window->frameGeometry().center() - owner->frameGeometry().center();
    EXPECT_LE(std::abs(d.x()), 30) << window->windowTitle().toStdString();
    EXPECT_LE(std::abs(d.y()), 30) << window->windowTitle().toStdString();
}

// Every radio button of the window gets the width its text needs inside its group.
void expect_no_clipped_radio(QWidget* window) {
    for (QRadioButton* b : window->findChildren<QRadioButton*>()) {
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        auto* group = qobject_cast<QGroupBox*>(b->parentWidget());
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->contentsRect().contains(b->geometry())) << b->text().toStdString();
        EXPECT_LE(group->geometry().right(), window->width()) << group->title().toStdString();
    }
}

QColor centre_colour(QWidget* w) {
    const QImage img = w->grab().toImage();
    return img.pixelColor(6, img.height() / 2);  // left of the text
}

}  // namespace

TEST(Looks, PassageIdToolShowsItsChoicesWholeOverTheMainWindow) {
    FrameWindow w;
    // also with a font a point larger than the desktop's (the window's size is fixed)
    const QFont desktop = QApplication::font();
    for (const int extra : {0, 1}) {
        QFont f = desktop;
        f.setPointSizeF(desktop.pointSizeF() + extra);
        QApplication::setFont(f);
        MainTableHost::of(*w.frame).open_number_edit_window();
        auto* tool = w.opened<PassageIdToolWindow>();
        ASSERT_NE(tool, nullptr);
        expect_no_clipped_radio(tool);
        expect_over_owner(tool, &w.window);
        shot(tool, QStringLiteral("passage_id_tool_%1").arg(extra));
        delete tool;
    }
    QApplication::setFont(desktop);
}

TEST(Looks, FindReplaceOpensOverTheMainWindowAndComesBackInFrontAfterItsRun) {
    FrameWindow w;
    // the run's "경고" box belongs to the main window, which takes the focus with it
    prompts::TestAnswerer answers;
    answers.on_asked = [&](const prompts::Prompt&) { w.window.activateWindow(); };
    MainTableHost::of(*w.frame).open_find_replace_window();
    auto* tool = w.opened<FindReplaceWindow>();
    ASSERT_NE(tool, nullptr);
    expect_no_clipped_radio(tool);
    expect_over_owner(tool, &w.window);
    tool->activateWindow();
    QApplication::processEvents();
    tool->run_button()->click();  // empty find text: the warning box
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), tool);
    shot(tool, QStringLiteral("find_replace"));
    delete tool;
}

TEST(Looks, StopLooksDisabledWhenNoRunIsGoing) {
    testing_support::TempHome home;
    QMainWindow window;
    auto* frame = new MainFrame(&window, false);
    window.setCentralWidget(frame);
    auto* runtime = new FrameRuntime(frame, nullptr, frame->owners().run);
    window.resize(1100, 700);
    window.show();
    QApplication::processEvents();
    const QColor at_start = centre_colour(testing_support::parts(frame).abort_button);
    runtime->set_stop_button(StopButtonState::Running);
    const QColor running = centre_colour(testing_support::parts(frame).abort_button);
    runtime->set_stop_button(StopButtonState::Idle);  // the run has ended
    EXPECT_FALSE(testing_support::parts(frame).abort_button->isEnabled());
    const QColor after_run = centre_colour(testing_support::parts(frame).abort_button);
    EXPECT_EQ(after_run, at_start);
    const int diff = std::abs(running.red() - after_run.red()) + std::abs(running.green() - after_run.green()) +
                     std::abs(running.blue() - after_run.blue());
    EXPECT_GT(diff, 60) << running.name().toStdString() << " vs " << after_run.name().toStdString();
    testing_support::parts(frame).log_pane->update_text_widget(QStringLiteral("🔄 재시도 중... (1/3)"), logging::Level::Info);
    testing_support::parts(frame).log_pane->update_text_widget(QStringLiteral("★★★작업 완료!★★★"), logging::Level::Info);
    QApplication::processEvents();
    shot(&window, QStringLiteral("main_frame_after_run"));
}

TEST(Looks, SignInLogoIsOursAndSquare) {
    const QImage logo(QStringLiteral(TOLVEX_SOURCE_DIR "/assets/images/orlenlogo1.png"));
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.width(), logo.height());
    EXPECT_GE(logo.width(), 100);  // shown at 100 by 100
    EXPECT_TRUE(logo.hasAlphaChannel());
    EXPECT_EQ(logo.pixelColor(0, 0).alpha(), 0);  // round: the corners let the white band through
}

// The sign-in frame's texts are placed by position: each gets the room its text needs, stays
// inside its half of the frame and overlaps no other (they were cut at 100 px).
TEST(Looks, SignInFrameTextsAreWholeAndApart) {
    StartupFixture f;
    f.policy(go_on_policy());
    auto app = f.start();
    wait_until([] { return false; }, 200);
    LoginWindowApp* login = app->login_frame();
    ASSERT_NE(login, nullptr);
    QList<QWidget*> placed;
    for (QLabel* l : login->findChildren<QLabel*>()) placed << l;
    for (QCheckBox* b : login->findChildren<QCheckBox*>()) placed << b;
    for (QPushButton* b : login->findChildren<QPushButton*>())
        if (!b->text().isEmpty()) placed << b;
    const qsizetype texts = placed.size();
    for (QLineEdit* e : login->findChildren<QLineEdit*>()) placed << e;  // the entries under their labels
    for (qsizetype i = 0; i < placed.size(); ++i) {
        QWidget* w = placed[i];
        const QString name = w->property("text").toString().left(30);
        if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap())
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << name.toStdString();
        else if (i < texts)
            EXPECT_GE(w->width(), w->sizeHint().width()) << name.toStdString();
        else
            EXPECT_GE(w->height(), w->sizeHint().height()) << "entry " << i - texts;
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name.toStdString();
    }
    for (qsizetype i = 0; i < placed.size(); ++i)
        for (qsizetype j = i + 1; j < placed.size(); ++j)
            if (placed[i]->parentWidget() == placed[j]->parentWidget()) {
                EXPECT_FALSE(placed[i]->geometry().intersects(placed[j]->geometry()))
                    << placed[i]->property("text").toString().left(20).toStdString() << " / "
                    << placed[j]->property("text").toString().left(20).toStdString();
            }
    shot(app.get(), QStringLiteral("signin"));
}

// The 지문번호 column shows library ids whole, and every heading is whole: in the program window's
// least size 지문 and 문제 keep their starting room; in the window a 1024x768 screen at 150 %
// leaves (667x464, the workbook opened in it) they give the ids what they need and keep eight
// characters of their text.
TEST(Looks, PassageIdColumnShowsLibraryIdsWhole) {
    const QStringList ids = {"24-03-고1-18", "24-03-고1-41~42", "23-06-고2-43~45"};
    const struct {
        QSize window;
        int passage_keeps_chars;  // what 지문 and 문제 keep at least, in characters (0: 200 pixels)
    } sizes[] = {{{1100, 700}, 0}, {{667, 464}, 8}};
    for (const auto& [size, keeps_chars] : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        FrameWindow w;
        w.window.setMinimumSize(size);
        w.window.resize(size);
        QApplication::processEvents();
        const QString path = w.home.path() + QStringLiteral("/ids.xlsx");
        {
            auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
            for (int i = 0; i < ids.size(); ++i) {
                wb->sheet(QStringLiteral("대기열")).set_text(i + 1, 1, ids[i]);
                wb->sheet(QStringLiteral("대기열")).set_text(i + 1, 2, QStringLiteral("A passage of the exam."));
            }
            wb->save_as(path);
        }
        w.frame->load_file(path);
        QApplication::processEvents();
        QTreeWidget* t = testing_support::parts(w.frame).treeview;
        const QFontMetrics fm(t->font());
        const int margins = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
        const QHeaderView* head = t->header();
        int total = 0;
        for (int c = 0; c < 5; ++c) {  // every heading whole, the columns within the table
            const QString text = t->headerItem()->text(c);
            EXPECT_GE(t->columnWidth(c), head->sectionSizeHint(c)) << text.toStdString();
            total += t->columnWidth(c);
        }
        EXPECT_LE(total, t->viewport()->width());
        for (const QString& id : ids) EXPECT_GE(t->columnWidth(0), fm.horizontalAdvance(id) + margins) << id.toStdString();
        const int keeps = keeps_chars ? keeps_chars * fm.averageCharWidth() : 200;
        EXPECT_GE(t->columnWidth(1), keeps);
        EXPECT_GE(t->columnWidth(2), keeps);
        shot(&w.window, QStringLiteral("main_table_ids_%1").arg(size.width()));
    }
}

// The notice's "다시 보지 않기" shows its box on the dark bar: drawn in the accent colour,
// unticked and ticked.
TEST(Looks, NoticeCheckBoxShowsOnTheDarkBar) {
    testing_support::TempHome home;
    NoticeWindow notice(nullptr, NoticeWindow::Kind::Notice, QStringLiteral("공지 내용"), true, false);
    notice.show();
    QApplication::processEvents();
    QCheckBox* box = notice.checkbox();
    ASSERT_NE(box, nullptr);
    auto accent_pixels = [box] {
        const QImage img = box->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < std::min(img.width(), 30); ++x) {  // the box, left of the text
                const QColor c = img.pixelColor(x, y);
                if (std::abs(c.red() - 0xDD) + std::abs(c.green() - 0xA1) + std::abs(c.blue() - 0x5C) < 40) ++n;
            }
        return n;
    };
    EXPECT_GT(accent_pixels(), 20);
    shot(&notice, QStringLiteral("notice"));
    box->setChecked(true);
    EXPECT_GT(accent_pixels(), 100);
    shot(&notice, QStringLiteral("notice_ticked"));
    // the 대기열 delete warning's box on its dark bar looks the same
    WarningWindowDialog warning(nullptr, QStringLiteral("[주의사항 (필독))]"), QStringLiteral("삭제"));
    warning.show();
    QApplication::processEvents();
    shot(&warning, QStringLiteral("queue_delete_warning"));
}

TEST(Looks, PresetManagerOpensFromTheMenuModalAndOnce) {
    testing_support::DesktopScreen desktop;
    FrameWindow fw;
    samples::install_frame_openers(*fw.frame);
    testing_support::parts(fw.frame).choose("동형문제 프리셋 관리");
    auto* m = fw.opened<samples::PresetManagerDialog>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("동형문제 프리셋 관리"));
    EXPECT_EQ(m->windowModality(), Qt::ApplicationModal);
    EXPECT_GE(m->width(), 850);
    shot(m, QStringLiteral("preset_manager"));
    testing_support::parts(fw.frame).choose("동형문제 프리셋 관리");  // raised, not opened twice
    EXPECT_EQ(fw.window.findChildren<samples::PresetManagerDialog*>().size(), 1);
    m->close_dialog();
}

// "파일명 변경" and the social sign-in's wait stand in the middle of the screen (left = half the
// screen's width less half the dialog's, top likewise), wherever the window they were opened
// from stands; they stood over that window.
TEST(Looks, RenameAndSocialWaitStandInTheMiddleOfTheScreen) {
    const QRect screen(0, 0, 1920, 1040);
    testing_support::DesktopScreen desktop(screen);
    QWidget owner;
    owner.setGeometry(1000, 520, 800, 450);
    owner.show();
    QApplication::processEvents();
    const std::function<QDialog*()> dialogs[] = {
        [&] { return new RenameFileDialog(&owner, QStringLiteral("수업"), [](const QString&) { return QString(); }); },
        [&] { return new SocialWaitingDialog(&owner, QStringLiteral("google")); },
    };
    for (const auto& open : dialogs) {
        std::unique_ptr<QDialog> d(open());
        d->show();
        QApplication::processEvents();
        EXPECT_EQ(d->pos(), QPoint(960 - d->width() / 2, 520 - d->height() / 2)) << d->windowTitle().toStdString();
    }
}
