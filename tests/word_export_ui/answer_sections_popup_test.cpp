// The converter's prompts as windows: the nothing-to-export window and the error box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "support_ui/desktop_screen.h"
#include "word_export/answer_sections_popup.h"

namespace {

// Saves a PNG of the widget only when TOLVEX_SHOTS_DIR is set and the widget is non-null, creating
// the directory first, so runs without the variable write no files.
void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR");
    if (dir.isEmpty() || !w) return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace

// show_nothing_to_export must return while the window stays open, so the checks below run on a
// visible window and the callback fires only on the OK click.
TEST(ExportPromptsPopup, NothingToExportWindowDoesNotWaitAndOkCloses) {
    QWidget owner;
    owner.setGeometry(200, 200, 900, 600);
    owner.show();
    word_export::ExportPromptsPopup prompts(&owner);
    bool pressed = false;
    const QString text = word_export::answer_texts::kNothingToExportSections;
    prompts.show_nothing_to_export(text, [&] { pressed = true; });
    QDialog* w = prompts.last_window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("오류"));
    EXPECT_EQ(w->size(), QSize(500, 150));
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    const auto labels = w->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), text);
    // A label shorter than its size hint would cut off part of the text.
    EXPECT_LE(labels[0]->sizeHint().height(), labels[0]->height());  // not clipped
    EXPECT_TRUE(owner.frameGeometry().contains(w->frameGeometry().center()));
    shot(w, QStringLiteral("nothing_to_export"));
    const auto buttons = w->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
    EXPECT_FALSE(pressed);
    buttons[0]->click();
    EXPECT_TRUE(pressed);
    // Deletions queued with deleteLater are not run by processEvents alone, so DeferredDelete is
    // sent explicitly; without it the window would still exist when last_window is checked.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(prompts.last_window(), nullptr);
}

// The prompts' owner may be a part of a window (the main frame): the window stands over the
// whole window, inside the free area of the screen.
TEST(ExportPromptsPopup, NothingToExportWindowStandsOverTheOwnersWindow) {
    // The owner's window spans 600..1500 by 300..900. Its centre, (1050, 600), lies well inside
    // the 1920x1040 free area, so a window centred over it fits that area.
    const QRect free(0, 0, 1920, 1040);
    testing_support::DesktopScreen desktop(free);
    QWidget top;
    top.setGeometry(600, 300, 900, 600);
    // The owner is a 100x50 child at the window's corner, so the checks below hold only when
    // placement uses the whole top-level window.
    auto* part = new QWidget(&top);
    part->setGeometry(0, 0, 100, 50);
    top.show();
    word_export::ExportPromptsPopup prompts(part);
    prompts.show_nothing_to_export(word_export::answer_texts::kNothingToExportSections, {});
    QDialog* w = prompts.last_window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(top.frameGeometry().contains(w->frameGeometry().center()));
    EXPECT_TRUE(free.contains(w->frameGeometry()));
    w->close();
}

TEST(ExportPromptsPopup, ErrorBoxIsModalWithTitleAndText) {
    QWidget owner;
    owner.show();
    word_export::ExportPromptsPopup prompts(&owner);
    QString seen_title, seen_text, seen_button;
    // A zero timer runs only once show_error's modal box is processing events. The lambda reads
    // the box and accepts it so show_error can return; a failed ASSERT here only leaves the
    // lambda.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        seen_title = box->windowTitle();
        seen_text = box->text();
        seen_button = box->button(QMessageBox::Ok)->text();
        shot(box, QStringLiteral("answer_error_box"));
        box->accept();
    });
    prompts.show_error(QStringLiteral("오류"), word_export::answer_texts::empty_explanation_error(
                                                   QStringLiteral("주제_Hard"), QStringLiteral("P2")));
    // These values were captured inside the timer before show_error returned.
    EXPECT_EQ(seen_title, QStringLiteral("오류"));
    EXPECT_TRUE(seen_text.startsWith(QStringLiteral("오류: '주제_Hard' 유형의 'P2' 지문")));
    EXPECT_EQ(seen_button, QStringLiteral("확인"));
}
