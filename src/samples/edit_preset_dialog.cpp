/*
 * Edits one copy-question preset in a modal dialog: a name field, four text panes (지문, 문제, 정답,
 * 해설), font-size buttons, and help, cancel and save. Stored texts go through pane_texts_of, so a
 * default explanation opens as an empty pane. Saving checks the name, runs check_preset_texts and
 * store_preset against the provider's library, then writes the file, reloads, and calls the
 * callback. If the write fails, the library root is put back as it was. The pane font size is read
 * from and written to the shared copy-question size file rather than taken from the caller.
 */
#include "samples/edit_preset_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "platform/numbers.h"
#include "samples/copyquestion_help_dialog.h"
#include "samples/copyquestion_sample.h"
#include "samples/preset_editing.h"
#include "samples/preset_look_widget.h"
#include "widgets/window_placement_widget.h"

namespace samples {

namespace {
// The order here matches boxes_ indices and the PaneTexts field order that set_texts and
// save_changes rely on.
const char* kHeaders[4] = {"지문", "문제", "정답", "해설"};
}  // namespace

EditPresetDialog::EditPresetDialog(QWidget* parent, PresetProvider& provider, const QString& category,
                                   const QString& preset_name, const ojson& preset_data, const QString& font_family,
                                   int /*font_size: the text size comes from the size file*/,
                                   std::function<void()> on_save_callback)
    : QDialog(parent),
      provider_(provider),
      category_(category),
      old_name_(preset_name),
      family_(font_family_or_default(font_family)),
      on_save_(std::move(on_save_callback)) {
    const PresetColors& c = preset_colors();
    // With WA_DeleteOnClose, the dialog deletes itself once closed, so an owner must not use its
    // pointer after save or cancel.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("프리셋 편집: %1").arg(preset_name.isEmpty() ? QStringLiteral("새 프리셋") : preset_name));
    resize(1250, 720);
    setMinimumSize(1250, 680);
    window_placement::fit_to_screen(this);
    setWindowModality(Qt::ApplicationModal);
    fill_window(this, c.bg_window);
    // The font_size argument is ignored; the size comes from the size file, and the member default
    // of 12 is replaced here.
    size_ = read_copyquestion_font_size();

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(12);

    auto* name_row = new QHBoxLayout;
    auto* name_label = new QLabel(QStringLiteral("프리셋 이름:"), this);
    name_label->setFont(preset_font(family_, 12, true));
    name_label->setStyleSheet(QStringLiteral("color: %1;").arg(c.text_primary));
    name_ = new QLineEdit(this);
    name_->setFont(preset_font(family_, 12));
    name_->setPlaceholderText(QStringLiteral("프리셋 이름을 입력하세요"));
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid %1; padding: 3px; }").arg(c.border_light));
    QPushButton* help = accent_button(QStringLiteral("도움말"), 80, 30, this);
    help->setFont(preset_font(family_, 12));
    // Every button has autoDefault off, so Return in the name field or a pane does not press one;
    // saving goes through the Control shortcuts below.
    help->setAutoDefault(false);
    name_row->addWidget(name_label);
    name_row->addWidget(name_, 1);
    name_row->addWidget(help);
    box->addLayout(name_row);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    // With stretch weights 10, 10, 1 and 10, the answer column gets about 1/31 of the extra width,
    // with the 110 px minimum set below.
    const int stretch[4] = {10, 10, 1, 10};
    for (int i = 0; i < 4; ++i) {
        auto* header = new QLabel(QString::fromUtf8(kHeaders[i]), this);
        header->setFont(preset_font(family_, 12, true));
        header->setStyleSheet(QStringLiteral("color: %1;").arg(c.text_primary));
        grid->addWidget(header, 0, i);
        auto* text = new QPlainTextEdit(this);
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        text->setUndoRedoEnabled(true);
        // Tab types a tab character inside a pane instead of moving focus.
        text->setTabChangesFocus(false);
        text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: 1px solid %1; border-radius: 6px; "
                                           "color: black; padding: 4px; }")
                                .arg(c.border_light));
        boxes_[i] = text;
        grid->addWidget(text, 1, i);
        grid->setColumnStretch(i, stretch[i]);
    }
    // the answer column is the narrow one, yet wide enough for "정답1) ①"
    grid->setColumnMinimumWidth(2, 110);
    grid->setRowStretch(1, 1);
    box->addLayout(grid, 1);

    auto* bottom = new QHBoxLayout;
    QPushButton* larger = palette_button(QStringLiteral("Aa+"), QStringLiteral("#FFFFFF"), QStringLiteral("#F0F0F0"),
                                         QStringLiteral("black"), 46, 28, this, true, c.border_light);
    larger->setFont(preset_font(family_, 14, true));
    QPushButton* smaller = palette_button(QStringLiteral("Aa-"), QStringLiteral("#FFFFFF"), QStringLiteral("#F0F0F0"),
                                          QStringLiteral("black"), 46, 28, this, true, c.border_light);
    smaller->setFont(preset_font(family_, 11, true));
    QPushButton* cancel_b = white_button(QStringLiteral("취소"), 100, 36, this, false, c.border_medium);
    QPushButton* save_b = accent_button(QStringLiteral("저장"), 100, 36, this, true);
    cancel_b->setFont(preset_font(family_, 12));
    save_b->setFont(preset_font(family_, 12, true));
    for (QPushButton* b : {larger, smaller, cancel_b, save_b}) b->setAutoDefault(false);
    bottom->addWidget(larger);
    bottom->addWidget(smaller);
    bottom->addStretch(1);
    bottom->addWidget(cancel_b);
    bottom->addWidget(save_b);
    box->addLayout(bottom);

    connect(help, &QPushButton::clicked, this, [this] { show_help(); });
    connect(larger, &QPushButton::clicked, this, [this] { increase_font_size(); });
    connect(smaller, &QPushButton::clicked, this, [this] { decrease_font_size(); });
    connect(cancel_b, &QPushButton::clicked, this, [this] { cancel(); });
    connect(save_b, &QPushButton::clicked, this, [this] { save_changes(); });
    // Control (Command on macOS) with Return or keypad Enter saves; Return alone is a line break
    for (QKeyCombination key : {QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
                                QKeyCombination(Qt::ControlModifier, Qt::Key_Enter),
                                QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)}) {
        auto* s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, this, [this] { save_changes(); });
    }
    for (QKeyCombination key : {Qt::CTRL | Qt::Key_Equal, Qt::CTRL | Qt::Key_Plus}) {
        auto* s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, this, [this] { increase_font_size(); });
    }
    auto* minus = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), this);
    connect(minus, &QShortcut::activated, this, [this] { decrease_font_size(); });

    name_->setText(preset_name);
    // An existing name is selected so that typing replaces it; a new preset starts with an empty
    // field.
    if (!preset_name.isEmpty()) name_->selectAll();
    const CopyQuestionPreset p = CopyQuestionPreset::from_json(preset_data);
    // Goes through pane_texts_of so that a stored default explanation appears as an empty 해설 pane.
    set_texts(pane_texts_of({p.지문, p.문제, p.정답, p.해설}));
    apply_size();
    name_->setFocus();
}

void EditPresetDialog::set_texts(const PaneTexts& t) {
    const QString texts[4] = {t.지문, t.문제, t.정답, t.해설};
    for (int i = 0; i < 4; ++i) boxes_[i]->setPlainText(texts[i]);
}

void EditPresetDialog::apply_size() {
    for (QPlainTextEdit* b : boxes_) b->setFont(preset_font(family_, size_));
}

void EditPresetDialog::increase_font_size() {
    // saturating_add stops the size at the int maximum instead of wrapping. A failed write is only
    // logged, and the new size stays in use in this dialog.
    size_ = numbers::saturating_add(size_, 1);
    apply_size();
    QString why;
    if (!write_copyquestion_font_size(size_, &why)) console_line(QStringLiteral("Failed to save font size: ") + why);
}

void EditPresetDialog::decrease_font_size() {
    // The size never drops below 1.
    if (size_ <= 1) return;
    --size_;
    apply_size();
    QString why;
    if (!write_copyquestion_font_size(size_, &why)) console_line(QStringLiteral("Failed to save font size: ") + why);
}

void EditPresetDialog::show_help() {
    // The sample button's callback replaces all four panes through set_texts; nothing is stored
    // until the teacher saves.
    HelpDialog help(this, family_, size_, [this](const PaneTexts& t) { set_texts(t); });
    help.exec();
}

// Rejects through QDialog itself: a close() here would come back through closeEvent and
// reject() while the widget is already closing, and the dialog would stay open.
void EditPresetDialog::cancel() { QDialog::reject(); }

void EditPresetDialog::save_changes() {
    console_line(QStringLiteral("save_changes called"));
    auto warn = [this](const QString& text) { prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("경고"), text); };
    // An empty name and a reserved name are each refused before the texts are checked.
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        warn(QStringLiteral("프리셋 이름을 입력하세요."));
        return;
    }
    if (const QString reserved = reserved_preset_name_warning(name); !reserved.isEmpty()) {
        warn(reserved);
        return;
    }
    // The panes are trimmed before the check, so surrounding blank lines never reach the library.
    PaneTexts texts{boxes_[0]->toPlainText().trimmed(), boxes_[1]->toPlainText().trimmed(),
                    boxes_[2]->toPlainText().trimmed(), boxes_[3]->toPlainText().trimmed()};
    const PresetCheck check = check_preset_texts(texts);
    // The answer pane is rewritten even when a warning follows, so the teacher sees the numbered
    // template before fixing the rest.
    if (check.answer_box) boxes_[2]->setPlainText(*check.answer_box);
    if (!check.warning.isEmpty()) {
        warn(check.warning);
        return;
    }
    // The stored explanation is the one the check settles on, not the raw pane text.
    texts.해설 = check.explanation;
    CopyQuestionPresets& lib = provider_.presets();
    // A copy of the whole root is taken before store_preset changes it, so a failed file write can
    // restore it.
    const ojson before = lib.root;
    const QString refused = store_preset(lib, category_, old_name_, name, texts);
    if (!refused.isEmpty()) {
        warn(refused);
        return;
    }
    if (!provider_.save_presets_to_file()) {
        // the provider showed its error: stay open with the texts, and take the change back
        // so that saving again works on the library as it was
        lib.root = before;
        return;
    }
    // Reloads from the file just written, runs the owner's callback, then closes, which also
    // deletes the dialog.
    provider_.load_presets();
    if (on_save_) on_save_();
    close();
}

}  // namespace samples
