/*
 * Builds the plain prompt editor dialog and the preset controls that sit under a prompt text box.
 * PromptPresetControls keeps an in-memory copy of the preset map, loaded once when it is
 * constructed. Every save or delete changes that copy, writes the whole map back through
 * save_custom_prompt_presets and rebuilds the combo box from it. CustomPromptWindow lays out the
 * text box and a bottom bar, and hands the bar's name entry and combo to a PromptPresetControls.
 * Its select button writes the text to the prompt file before accepting the dialog.
 */
#include "make_questions/custom_prompt_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "make_questions/custom_prompt.h"
#include "make_questions/selection_presets.h"
#include "platform/log.h"
#include "core/font_handler.h"
#include "core/ui_theme.h"

namespace make_questions {

// %1 fills only the normal background; the hover colour is fixed, so every button styled here
// turns the same colour under the pointer.
QString prompt_button_style(const QString& background) {
    return QStringLiteral("QPushButton { background: %1; color: black; border-radius: 6px; padding: 2px 8px; }"
                          "QPushButton:hover { background: #DDA15C; }")
        .arg(background);
}

// Fixed at 150x28 to match the name entry beside it in the bar. Not editable, so a pick can only
// be a name already in the list.
QComboBox* make_preset_combo(QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setEditable(false);
    c->setFixedSize(150, 28);
    return c;
}

// ---- presets ---------------------------------------------------------------------------------

PromptPresetControls::PromptPresetControls(QPlainTextEdit* text, QLineEdit* name, QComboBox* combo,
                                           QString resting_text)
    : text_(text), name_(name), combo_(combo), resting_text_(std::move(resting_text)),
      presets_(load_custom_prompt_presets()) {
    name_->setPlaceholderText(QStringLiteral("저장할 이름 입력"));
    combo_->setPlaceholderText(resting_text_);
    // The first fill shows no name: an empty `shown` maps to index -1, so the placeholder text is
    // what the user sees.
    refresh(QString());
    // The updating_ guard drops any activation that arrives while refresh is clearing and
    // refilling the list.
    QObject::connect(combo_, &QComboBox::textActivated, combo_, [this](const QString& n) {
        if (!updating_) pick(n);
    });
}

// Rebuilds the list from presets_ and selects `shown`. findText gives -1 for a name not in the
// list, so an unknown name leaves the placeholder showing, just like an empty one.
void PromptPresetControls::refresh(const QString& shown) {
    updating_ = true;
    combo_->clear();
    combo_->addItems(preset_names(presets_));
    combo_->setCurrentIndex(shown.isEmpty() ? -1 : combo_->findText(shown));
    updating_ = false;
}

// A failed write only logs. presets_ keeps the change in memory, so the box still lists it for
// this session even though the file lacks it.
void PromptPresetControls::write() {
    QString error;
    if (!save_custom_prompt_presets(presets_, &error))
        logging::get("app").error(QStringLiteral("프롬프트 프리셋을 저장하지 못했습니다: ") + error);
}

// The order matters: change the map, write the file, then refresh(name) so the new or overwritten
// name is the one shown, and only then clear the entry. The name is trimmed here so refresh finds
// the key that was stored; saving under "  A " stores and shows "A". A blank name makes
// put_custom_prompt_preset refuse, and the entry keeps its text.
bool PromptPresetControls::save() {
    const QString name = name_->text().trimmed();
    if (!put_custom_prompt_preset(presets_, name, text_->toPlainText())) return false;
    write();
    refresh(name);
    name_->clear();
    return true;
}

// A name missing from the map leaves the text box untouched rather than blanking it.
void PromptPresetControls::pick(const QString& name) {
    if (!has_preset(presets_, name)) return;
    text_->setPlainText(preset_prompt(presets_, name));
}

// Index -1 means the placeholder is showing, so there is nothing to delete. Afterwards the box
// shows the first remaining name; value(0) gives an empty string when none remain, which returns
// the box to its placeholder. The text box keeps its content either way.
bool PromptPresetControls::remove() {
    const QString shown = combo_->currentIndex() >= 0 ? combo_->currentText() : QString();
    if (shown.isEmpty() || !remove_preset(presets_, shown)) return false;
    write();
    refresh(preset_names(presets_).value(0));
    return true;
}

// ---- the plain editor ----------------------------------------------------------------------------

CustomPromptWindow::CustomPromptWindow(const QString& prompt, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("커스텀 프롬프트 편집"));
    // The dialog frees itself when closed, so a caller must not use its pointer after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(600, 400);
    setMinimumSize(600, 400);
    const QString family = font_handler().default_font();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QWidget(this);
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 20, 20, 20);
    text_ = new QPlainTextEdit(body);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setFont(QFont(family, 13));
    const ui_theme::TextWidgetColors colors = ui_theme::get_text_widget_colors();
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid gray; "
                                        "border-radius: 10px; padding: 4px; }")
                             .arg(colors.fg_color, colors.text_color));
    text_->setPlainText(prompt);
    // The cursor is put at the end so typing continues after the existing prompt;
    // ensureCursorVisible scrolls a long prompt down to it.
    text_->moveCursor(QTextCursor::End);
    text_->ensureCursorVisible();
    bl->addWidget(text_);
    outer->addWidget(body, 1);

    auto* bar = new QWidget(this);
    // The object name limits the background rule to the bar itself instead of cascading to the
    // labels and buttons inside it.
    bar->setObjectName(QStringLiteral("promptBar"));
    bar->setStyleSheet(QStringLiteral("#promptBar { background: #2B3D2D; }"));
    bar->setMinimumHeight(60);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(10, 4, 10, 4);
    auto* rows = new QVBoxLayout;
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, bar);
        l->setFont(QFont(family, 12));
        l->setStyleSheet(QStringLiteral("color: #FEF9E0;"));
        return l;
    };
    auto* row1 = new QHBoxLayout;
    row1->addWidget(label(QStringLiteral("현재 프롬프트 저장:")));
    auto* name = new QLineEdit(bar);
    name->setFixedSize(150, 28);
    row1->addWidget(name);
    save_ = new QPushButton(QStringLiteral("저장"), bar);
    save_->setStyleSheet(prompt_button_style());
    row1->addWidget(save_);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    row2->addWidget(label(QStringLiteral("프롬프트 불러오기:")));
    QComboBox* combo = make_preset_combo(bar);
    row2->addWidget(combo);
    delete_ = new QPushButton(QStringLiteral("삭제"), bar);
    delete_->setStyleSheet(prompt_button_style());
    row2->addWidget(delete_);
    row2->addStretch();
    rows->addLayout(row1);
    rows->addLayout(row2);
    h->addLayout(rows, 1);
    select_ = new QPushButton(QStringLiteral("선택"), bar);
    select_->setFixedSize(100, 50);
    QFont bold(family, 15);
    bold.setBold(true);
    select_->setFont(bold);
    select_->setStyleSheet(prompt_button_style(QStringLiteral("#FEF9E0")));
    h->addWidget(select_);
    outer->addWidget(bar);

    // Made after the bar exists, because it needs the name entry and combo. Constructing it reads
    // the preset file and fills the combo.
    presets_ = std::make_unique<PromptPresetControls>(text_, name, combo, QStringLiteral("불러올 이름 선택"));
    // Focus goes back to the text only after a successful save; a refused blank name leaves focus
    // where it was.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (presets_->save()) text_->setFocus();
    });
    connect(delete_, &QPushButton::clicked, this, [this] { presets_->remove(); });
    connect(select_, &QPushButton::clicked, this, &CustomPromptWindow::select);
    text_->setFocus();
}

// Only a successful write reaches accept(), so a caller that checks the dialog's result sees
// acceptance only when the file holds the new text, trimmed by save_custom_prompt.
void CustomPromptWindow::select() {
    QString error;
    if (!save_custom_prompt(text_->toPlainText(), &error)) {
        logging::get("app").error(QStringLiteral("custom_prompt.txt를 저장하지 못했습니다: ") + error);
        return;  // the text stays in the window
    }
    accept();
}

}  // namespace make_questions
