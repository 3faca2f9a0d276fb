/*
 * Asks for a new file stem, either through a modal dialog or, when the test answerer has scripted
 * answers, through those answers. Each text entered goes to `try_name`, and only an empty result
 * ends the asking. In the dialog, OK and Return in the entry both lead to confirm(); cancel
 * rejects.
 */
#include "workbook/rename_file_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "widgets/window_placement_widget.h"

RenameFileDialog::RenameFileDialog(QWidget* parent, const QString& current_stem,
                                   std::function<QString(const QString&)> try_name)
    : QDialog(parent), try_name_(std::move(try_name)) {
    setWindowTitle(QStringLiteral("파일명 변경"));
    // kept above the main window as a dialog of it (a window kept above every window would
    // stand over the boxes it raises)
    setModal(true);
    setFixedSize(500, 150);
    auto* v = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("새 파일명을 입력하세요:"));
    label->setFont(QFont(QStringLiteral("Pretendard"), 14));
    v->addWidget(label);
    auto* row = new QHBoxLayout;
    entry_ = new QLineEdit(current_stem);
    entry_->setFixedWidth(400);
    entry_->setFont(QFont(QStringLiteral("Pretendard"), 13));
    // The current stem arrives selected, so typing replaces it whole.
    entry_->selectAll();
    row->addWidget(entry_);
    row->addWidget(new QLabel(QStringLiteral(".xlsx")));
    v->addLayout(row);
    auto* buttons = new QHBoxLayout;
    const QString style = QStringLiteral(
        "QPushButton { background-color: #FEF9E0; color: black; border: none; border-radius: 6px; padding: 4px; }"
        "QPushButton:hover { background-color: #DDA15C; }");
    auto* ok = new QPushButton(QStringLiteral("확인"));
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    for (QPushButton* b : {ok, cancel}) {
        b->setFixedWidth(100);
        b->setStyleSheet(style);
        // Without auto-default no button becomes the default, so Return in the entry reaches
        // confirm() only once, through returnPressed.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &RenameFileDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(entry_, &QLineEdit::returnPressed, this, &RenameFileDialog::confirm);
    entry_->setFocus();
    window_placement::place_on_screen(this);
}

void RenameFileDialog::confirm() {
    // Without a `try_name` any text is accepted. Otherwise a non-empty result, a reason the caller
    // has already shown, keeps the dialog open for another try.
    if (!try_name_ || try_name_(entry_->text()).isEmpty()) accept();
}

void RenameFileDialog::ask(QWidget* parent, const QString& current_stem,
                           const std::function<QString(const QString&)>& try_name) {
    const prompts::Prompt prompt{prompts::Kind::Text, QStringLiteral("파일명 변경"),
                                 QStringLiteral("새 파일명을 입력하세요:"), current_stem, {}};
    // A scripted answer replaces the dialog entirely, and no window is built.
    if (auto answer = prompts::scripted(prompt)) {
        // each answer is one confirm; the dialog stays while try_name keeps it open
        while (answer && answer->reply == prompts::Reply::Yes && !answer->values.isEmpty()) {
            if (try_name(answer->values.first()).isEmpty()) return;
            answer = prompts::scripted(prompt);
        }
        return;
    }
    // exec() blocks until confirm() accepts or cancel rejects; the outcome isn't read because
    // `try_name` has already acted on the name.
    RenameFileDialog dlg(parent, current_stem, try_name);
    dlg.exec();
}
