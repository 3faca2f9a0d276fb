/*
 * Builds the modal passage editor: a text box over a word-count label, a red warning and the
 * "취소"/"저장" buttons. Each text change schedules one recount on the next event-loop turn, and
 * recount() runs check_passage_edit to fill both labels and to enable or disable "저장". save()
 * recounts first, so a text whose count is out of bounds is refused even while a deferred recount
 * is still pending. It then hands the id and the trimmed text to the callback and accepts.
 * Control+Return or Meta+Return inside the box goes through the same save().
 */
#include "mocktest/passage_edit_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "mocktest/passage_picker.h"
#include "workbook/copymanager.h"
#include "workbook/shortcut_keys_widget.h"
#include "widgets/window_placement_widget.h"

namespace mocktest {

namespace {
const char* kButtonStyle =
    "QPushButton { background-color: #FEF9E0; color: black; border: none; border-radius: 6px; padding: 4px; }"
    "QPushButton:hover { background-color: #DDA15C; }"
    "QPushButton:disabled { background-color: #E5E7EB; color: #9CA3AF; }";
}

PassageEditDialog::PassageEditDialog(QWidget* parent, const QString& passage_id, const QString& current_passage_text,
                                     SaveCallback on_save_callback, const QString& default_font)
    : QDialog(parent), passage_id_(passage_id), on_save_(std::move(on_save_callback)) {
    // Closing deletes the dialog, so a caller must not use its pointer once it has been accepted
    // or rejected.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("지문 수정: %1").arg(passage_id));
    setWindowModality(Qt::ApplicationModal);
    resize(600, 500);
    // An empty font name falls back to Arial, the same as the parameter's default.
    const QString family = default_font.isEmpty() ? QStringLiteral("Arial") : default_font;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    box_ = new QPlainTextEdit(this);
    box_->setObjectName(QStringLiteral("passage_text"));
    box_->setFont(QFont(family, 13));
    box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box_->setPlainText(current_passage_text);
    // the first undo must not empty the box
    box_->document()->clearUndoRedoStacks();
    box_->document()->setModified(false);
    root->addWidget(box_, 1);

    auto* bottom = new QHBoxLayout;
    count_ = new QLabel(this);
    count_->setFont(QFont(family, 11));
    warning_ = new QLabel(this);
    warning_->setFont(QFont(family, 11));
    warning_->setStyleSheet(QStringLiteral("color: red;"));
    bottom->addWidget(count_);
    bottom->addWidget(warning_);
    bottom->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    save_ = new QPushButton(QStringLiteral("저장"), this);
    for (QPushButton* b : {cancel, save_}) {
        b->setFixedWidth(80);
        b->setFont(QFont(family, 12));
        b->setStyleSheet(QString::fromLatin1(kButtonStyle));
        // No button is auto-default, so a plain Return stays a line break in the box; only the
        // modified Return caught by the event filter saves.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    root->addLayout(bottom);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    // The modified flag is cleared on every change. recount_pending_ merges a burst of changes
    // within one event-loop turn, such as a paste, into a single deferred recount.
    connect(box_, &QPlainTextEdit::textChanged, this, [this] {
        box_->document()->setModified(false);
        if (recount_pending_) return;
        recount_pending_ = true;
        QTimer::singleShot(0, this, [this] {
            recount_pending_ = false;
            recount();
        });
    });
    box_->installEventFilter(this);
    copy_manager_ = std::make_unique<copymanager::CopyManager>(system_clipboard());
    ShortcutKeyFilter::install_on_text(box_, copy_manager_.get());
    // Fills the labels and sets "저장" from the initial text before the dialog is shown.
    recount();
    window_placement::fit_to_screen(this);  // the text box gives up height on a small screen
}

PassageEditDialog::~PassageEditDialog() = default;

// For example, a 30-word text gives " 최소 50 단어 필요" as the warning, so can_save is false and "저장"
// is disabled.
void PassageEditDialog::recount() {
    const PassageEditCheck c = check_passage_edit(box_->toPlainText());
    count_->setText(c.count_label);
    warning_->setText(c.warning);
    save_->setEnabled(c.can_save);
}

bool PassageEditDialog::save() {
    // A deferred recount may still be queued, so the button's state can lag behind the text;
    // recounting here makes the check current.
    recount();
    if (!save_->isEnabled()) return false;
    // The callback runs before accept(); with delete-on-close set, accept() closes the dialog and
    // deletes it afterwards.
    const QString text = box_->toPlainText().trimmed();
    if (on_save_) on_save_(passage_id_, text);
    accept();
    return true;
}

bool PassageEditDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool ret = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Either modifier with Return or keypad Enter counts. The key is consumed, so no line
        // break is inserted even when save() refuses.
        if (ret && (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            save();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace mocktest
