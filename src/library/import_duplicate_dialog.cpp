/*
 * Shows the ids an import skipped because their target sheets held them already.
 * build_duplicate_dialog makes a modal dialog with a bold heading, a read-only text from
 * duplicate_report_text and an OK button, then sizes it to the screen and places it over its
 * owner. show_duplicate_dialog first offers the report to a test's scripted answerer and otherwise
 * runs the dialog and deletes it.
 */
#include "library/import_duplicate_dialog.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "widgets/window_placement_widget.h"

namespace library {

QDialog* build_duplicate_dialog(QWidget* parent, const DuplicateReport& report, const QString& font_name) {
    auto* dlg = new QDialog(parent);
    dlg->setWindowTitle(QStringLiteral("중복 알림"));
    dlg->resize(500, 500);
    dlg->setModal(true);
    auto* lay = new QVBoxLayout(dlg);
    auto* heading = new QLabel(QStringLiteral("다음 항목들은 이미 존재하여 추가되지 않았습니다:"), dlg);
    QFont hf(font_name, 14);
    hf.setBold(true);
    heading->setFont(hf);
    heading->setWordWrap(true);
    lay->addWidget(heading);
    auto* text = new QPlainTextEdit(dlg);
    text->setObjectName(QStringLiteral("duplicate_text"));
    text->setFont(QFont(font_name, 12));
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setStyleSheet(QStringLiteral("QPlainTextEdit { color: black; background-color: white; }"));
    text->setPlainText(duplicate_report_text(report));
    text->setReadOnly(true);
    // 300 high, and lower (down to a few lines) on a screen too low for the window (a 1024x768
    // screen at 150 %)
    text->setMaximumHeight(300);
    // At least four lines high, so on a low screen the text shrinks to that and no further.
    text->setMinimumHeight(4 * QFontMetrics(text->font()).lineSpacing());
    // Stretch 1 lets the text take the dialog's spare height up to its 300-pixel maximum.
    lay->addWidget(text, 1);
    auto* ok = new QPushButton(QStringLiteral("확인"), dlg);
    QFont bf(font_name, 13);
    bf.setBold(true);
    ok->setFont(bf);
    ok->setStyleSheet(QStringLiteral("QPushButton { background-color: #FEF9E0; color: black; border: none;"
                                     " border-radius: 6px; padding: 6px 24px; }"
                                     "QPushButton:hover { background-color: #DDA15C; }"));
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    lay->addWidget(ok, 0, Qt::AlignHCenter);
    lay->addStretch(0);
    // Fitting comes before placing, so the dialog is placed at its final size.
    window_placement::fit_to_screen(dlg);
    window_placement::place_over_owner(dlg);
    // The caller owns the returned dialog; its parent also deletes it if the caller does not.
    return dlg;
}

void show_duplicate_dialog(QWidget* parent, const DuplicateReport& report, const QString& font_name) {
    // a test's answerer takes the report as an information box of the same title and text
    if (prompts::scripted({prompts::Kind::Info, QStringLiteral("중복 알림"), duplicate_report_text(report), {}, {}}))
        return;
    QDialog* dlg = build_duplicate_dialog(parent, report, font_name);
    // In Qt, changing a window flag hides a shown widget, hence the second show() after the flag
    // is dropped; the dialog stays on top for its first 500 ms.
    dlg->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The timer is tied to dlg, so it never fires on a deleted dialog.
    QTimer::singleShot(500, dlg, [dlg] {
        dlg->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        dlg->show();
    });
    // exec blocks until OK or close; the dialog is then deleted at once rather than left to its
    // parent.
    dlg->exec();
    delete dlg;
}

}  // namespace library
