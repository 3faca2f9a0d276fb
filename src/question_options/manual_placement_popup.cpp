/*
 * Builds and runs the marking editor: a read-only header with the row, id, type and level, the
 * passage box, a summary box for 요약 only, the type's instruction and three buttons. The
 * constructor picks the store key from the mode and fills the boxes from the store or, failing
 * that, from the workbook. "확인" runs check_manual_marks, hands the marked text to the save
 * callback and closes. Every other way of closing passes closeEvent, which asks the owner to
 * refresh its status once. The composer and the list window are held through QPointer, so an owner
 * deleted first is skipped.
 */
#include "question_options/manual_placement_popup.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "core/font_handler.h"
#include "core/ui_theme.h"
#include "generation/run_selection.h"
#include "generation/run_state.h"
#include "question_options/manual_mocktest_composer.h"
#include "question_options/manual_placement.h"
#include "question_options/manual_question_popup.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#ifdef Q_OS_MACOS
#include "workbook/shortcut_keys_widget.h"
#endif

namespace question_options {

namespace {

const QString kBoxStyle = QStringLiteral(
    "QPushButton { background: #FEF9E0; color: black; border: 1px solid #c8bfa0; border-radius: 6px; padding: 4px 10px; }"
    "QPushButton:hover { background: #DDA15C; }");

// A grey, bold field that never takes focus, for the header; `width` is only its minimum, and
// callers fix the width where the field must not grow.
QLineEdit* read_only_field(const QString& text, int width, const QFont& font) {
    auto* e = new QLineEdit(text);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    QFont bold = font;
    bold.setBold(true);
    e->setFont(bold);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #d7d7d7; color: black; border: 1px solid #b0b0b0; }"));
    e->setMinimumWidth(width);
    return e;
}

void set_box_colours(QPlainTextEdit* box, const QString& text_colour) {
    box->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: %1; }").arg(text_colour));
}

QString placeholder_colour() {
    return ui_theme::current_appearance() == QStringLiteral("Dark") ? QStringLiteral("lightgrey") : QStringLiteral("grey");
}

}  // namespace

ManualSaveCallback mocktest_save_callback(QObject* manual_mocktest_popup) {
    // The composer is held as a QPointer: once its window is deleted, the callback still stores
    // the text but skips the refresh. The row number is ignored; the key alone names the row.
    QPointer<QObject> composer(manual_mocktest_popup);
    return [composer](int, const QString& id, const QString& type, const QString& level, const QString& text) {
        manual_edited_texts().set(manual_text_key(id, type, level), text);
        if (auto* c = composer ? composer_of(composer.data()) : nullptr)
            c->update_current_status_label수동실모(std::nullopt, manual_text_key(id, type, level));
    };
}

ManualPlacementPopup::ManualPlacementPopup(QWidget* parent, const QString& default_font, const QString& excel_file,
                                           int row_idx, const QString& 수동출제할지문번호, const QString& 유형,
                                           const QString& 난이도, ManualSaveCallback save_callback,
                                           ManualEditedTexts* manual_edited_texts_store, const QString& 일반or실모,
                                           QObject* manual_mocktest_popup)
    : QDialog(parent),
      excel_file_(excel_file),
      row_idx_(row_idx),
      id_(수동출제할지문번호),
      type_(유형),
      level_(난이도),
      mode_(일반or실모),
      save_callback_(std::move(save_callback)),
      store_(manual_edited_texts_store ? manual_edited_texts_store : &manual_edited_texts()),
      composer_(manual_mocktest_popup),
      list_window_(parent) {
    // The dialog deletes itself on close, so no caller may keep the pointer past that;
    // ApplicationModal blocks every other window while it is open.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("수동출제할 지문 수정"));
    setWindowModality(Qt::ApplicationModal);
    resize(650, 400);
    setMinimumSize(650, 400);

    // An empty font name falls back to the font handler's default.
    const QString family = default_font.isEmpty() ? font_handler().default_font() : default_font;
    const QFont base(family, 13);
    setFont(base);

    // the text: the store's under the mode's key, else the workbook passage
    key_ = mode_ == QStringLiteral("실모") ? manual_text_key(id_, type_, level_) : manual_text_key(id_, type_);
    // A text in the store wins even when it is empty; only a key absent from the store loads the
    // workbook passage, which is itself empty when the path, id or row is missing.
    loaded_text_ = store_->contains(key_) ? store_->value(key_) : load_text_from_excel(excel_file_, id_);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 10, 12, 10);
    root->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    const QFont label_font(family, 12);
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text);
        l->setFont(label_font);
        return l;
    };
    top->addWidget(label(QStringLiteral("번호:")));
    // A negative row index leaves the number field empty.
    auto* number = read_only_field(row_idx_ >= 0 ? QString::number(row_idx_) : QString(), 30, label_font);
    number->setFixedWidth(30);
    top->addWidget(number);
    top->addSpacing(4);
    top->addWidget(label(QStringLiteral("지문번호:")));
    auto* id_field = read_only_field(id_, 160, label_font);
    // Scrolls a long id back to its first character.
    id_field->setCursorPosition(0);
    top->addWidget(id_field, 1);
    top->addSpacing(4);
    top->addWidget(label(QStringLiteral("유형:")));
    auto* type_field = read_only_field(type_, 80, label_font);
    type_field->setFixedWidth(80);
    top->addWidget(type_field);
    top->addWidget(label(QStringLiteral("난이도:")));
    auto* level_field = read_only_field(level_, 60, label_font);
    level_field->setFixedWidth(66);
    top->addWidget(level_field);
    root->addLayout(top);

    passage_box_ = new QPlainTextEdit;
    passage_box_->setObjectName(QStringLiteral("passage_box"));
    passage_box_->setFont(QFont(family, 14));
    passage_box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    passage_box_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    passage_box_->setMinimumSize(550, 150);
    set_box_colours(passage_box_, QStringLiteral("black"));
    root->addWidget(passage_box_, 1);
    // The filter routes modifier+Return in this box to confirm(); see eventFilter.
    passage_box_->installEventFilter(this);

    if (type_ == QStringLiteral("요약")) {
        // For 요약 only the summary is edited; the passage stays as loaded.
        passage_box_->setReadOnly(true);
        summary_box_ = new QPlainTextEdit;
        summary_box_->setObjectName(QStringLiteral("summary_box"));
        summary_box_->setFont(QFont(family, 12));
        summary_box_->setMinimumSize(550, 50);
        summary_box_->setMaximumHeight(60);
        root->addWidget(summary_box_);
        summary_box_->installEventFilter(this);
        // A stored 요약 text made by compose_summary_text splits back into its two boxes. Any other
        // text, such as a workbook passage without two "[[" and two "]]", goes whole into the
        // passage box, and the summary box shows its placeholder.
        const SummarySplit parts = split_summary_text(loaded_text_);
        if (parts.split) {
            passage_box_->setPlainText(parts.passage);
            summary_box_->setPlainText(parts.summary);
            set_box_colours(summary_box_, QStringLiteral("black"));
        } else {
            passage_box_->setPlainText(loaded_text_);
            show_placeholder();
        }
    } else {
        passage_box_->setPlainText(loaded_text_);
    }

    instruction_ = new QLabel(manual_instruction(type_));
    instruction_->setFont(QFont(family, 11));
    instruction_->setWordWrap(true);
    root->addWidget(instruction_);

    auto* buttons = new QHBoxLayout;
    QFont bold(family, 13);
    bold.setBold(true);
    auto make_button = [&](const QString& text, int width) {
        auto* b = new QPushButton(text);
        b->setFont(bold);
        b->setStyleSheet(kBoxStyle);
        // Not auto-default, so no button becomes the dialog's default and fires on Return.
        b->setAutoDefault(false);
        if (width > 0) b->setFixedWidth(width);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    auto* restore_button = make_button(QStringLiteral("원래 지문 복원"), 0);
    auto* close_button = make_button(QStringLiteral("닫기"), 70);
    auto* ok_button = make_button(QStringLiteral("확인"), 70);
    restore_button->setObjectName(QStringLiteral("restore_button"));
    close_button->setObjectName(QStringLiteral("close_button"));
    ok_button->setObjectName(QStringLiteral("ok_button"));
    buttons->addWidget(restore_button);
    buttons->addStretch(1);
    buttons->addWidget(close_button);
    buttons->addWidget(ok_button);
    root->addLayout(buttons);

    connect(restore_button, &QPushButton::clicked, this, [this] { restore(); });
    connect(close_button, &QPushButton::clicked, this, [this] { close_action(); });
    connect(ok_button, &QPushButton::clicked, this, [this] { confirm(); });

#ifdef Q_OS_MACOS
    ShortcutKeyFilter::install_on_text(passage_box_);
    if (summary_box_) ShortcutKeyFilter::install_on_text(summary_box_);
#endif
    passage_box_->setFocus();
}

bool ManualPlacementPopup::summary_shows_placeholder() const {
    // Compared with the exact placeholder text, so a typed text equal to it also counts as the
    // placeholder.
    return summary_box_ && summary_box_->toPlainText() == summary_placeholder();
}

void ManualPlacementPopup::show_placeholder() {
    if (!summary_box_) return;
    summary_box_->setPlainText(summary_placeholder());
    set_box_colours(summary_box_, placeholder_colour());
}

bool ManualPlacementPopup::confirm() {
    // Both texts are trimmed, so the stored form carries no leading or trailing blanks.
    const QString passage = passage_box_->toPlainText().trimmed();
    const QString summary = summary_box_ ? summary_box_->toPlainText().trimmed() : QString();
    if (auto warning = check_manual_marks(type_, passage, summary)) {
        prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("경고"), *warning);
        return false;
    }
    // 요약 stores the passage and the summary joined by compose_summary_text; every other type
    // stores the passage alone.
    const QString marked = summary_box_ ? compose_summary_text(passage, summary) : passage;
    if (save_callback_) save_callback_(row_idx_, id_, type_, level_, marked);
    // Set before close() so that closeEvent skips the owner refresh; both callbacks built in this
    // code refresh the status themselves.
    confirmed_ = true;
    close();
    return true;
}

void ManualPlacementPopup::restore() {
    // The workbook text replaces the box content; with no path, id or row it is empty.
    const QString original = load_text_from_excel(excel_file_, id_);
    passage_box_->setPlainText(original);  // a read-only box (요약) takes the text as well
    // With the key removed, the row reads as not hand-marked; the owner learns of it at close,
    // through refresh_owner_status.
    store_->remove(key_);
    if (summary_box_) show_placeholder();
}

void ManualPlacementPopup::refresh_owner_status() {
    // The flag limits the refresh to one per dialog, even if close events repeat.
    if (status_refreshed_) return;
    status_refreshed_ = true;
    // 실모 refreshes every composer row with this key; 일반 refreshes the list window's row, found by
    // casting the parent. Neither runs when its owner is gone.
    if (mode_ == QStringLiteral("실모")) {
        if (auto* c = composer_ ? composer_of(composer_.data()) : nullptr) c->update_current_status_label수동실모(std::nullopt, key_);
    } else if (auto* list = dynamic_cast<ManualQuestionPopup문제선택*>(list_window_.data())) {
        list->apply_status_rule(row_idx_);
    }
}

void ManualPlacementPopup::close_action() { close(); }

// Escape and the reject path end in close(), so they reach closeEvent just as the close box and
// "닫기" do.
void ManualPlacementPopup::reject() { close(); }

void ManualPlacementPopup::closeEvent(QCloseEvent* ev) {
    // Only an unconfirmed close refreshes the owner here.
    if (!confirmed_) refresh_owner_status();
    ev->accept();  // not QDialog's, which would route through reject() again
}

bool ManualPlacementPopup::eventFilter(QObject* obj, QEvent* ev) {
    if ((obj == passage_box_ || (summary_box_ && obj == summary_box_)) && ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Return or Enter with Control held; on macOS, Qt reports the Command key as
        // ControlModifier.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            confirm();
            // Consumed even when the check fails, so no line break is inserted.
            return true;
        }
    }
    if (summary_box_ && obj == summary_box_) {
        // Focusing the box removes the placeholder and turns the text black; leaving the box blank
        // or only whitespace brings the placeholder back.
        if (ev->type() == QEvent::FocusIn && summary_shows_placeholder()) {
            summary_box_->clear();
            set_box_colours(summary_box_, QStringLiteral("black"));
        } else if (ev->type() == QEvent::FocusOut && summary_box_->toPlainText().trimmed().isEmpty()) {
            show_placeholder();
        }
    }
    // Every event other than the consumed modifier+Return still reaches the boxes.
    return QDialog::eventFilter(obj, ev);
}

}  // namespace question_options
