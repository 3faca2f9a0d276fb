/*
 * Builds the modal dialog where the custom prompt is edited, saved into named presets and paired
 * with a language model. The constructor loads the stored prompt and preselects the radio whose
 * name preselected_ai_display returns. It hands the text box, name field and combo to
 * PromptPresetControls, which serves the save and delete buttons. Only confirm writes anything: it
 * stores the model id and the prompt, ticks the caller's box and accepts, so selected_ai stays
 * empty when the dialog closes any other way. PresetRowPlace moves the preset row between one
 * column and both columns as the width changes.
 */
#include "make_questions/custom_option_window.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "make_questions/custom_prompt.h"
#include "make_questions/custom_prompt_window.h"
#include "platform/log.h"
#include "core/font_handler.h"
#include "widgets/window_placement_widget.h"

namespace make_questions {

namespace {

// Keeps the preset row whole beside no scroll bar: under the prompt where that column is as wide as
// the row needs, else (a 1024x768 screen at 150 %) under both columns, where the models' column
// leaves its room below its few names. Back under the prompt once the window is wider than where it
// went under both.
class PresetRowPlace : public QObject {
public:
    // Parented to body, so it is deleted along with body. It watches the scroll area to see the
    // row get cut, and body to see the window widen again.
    PresetRowPlace(QGridLayout* grid, QScrollArea* area, QWidget* body) : QObject(body), grid_(grid), area_(area) {
        area->installEventFilter(this);
        body->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Only resize events matter, and returning false in every case lets each event go on to
        // its target.
        if (e->type() != QEvent::Resize || !area_->widget()) return false;
        auto* body = static_cast<QWidget*>(parent());
        // The first time the scroll area is narrower than the row's minimum width, the row moves
        // under both columns and body's width is remembered. For example, if body is 700 wide at
        // that moment, the row stays spanned until body grows past 700.
        if (watched == area_ && !wide_at_ && area_->width() < area_->widget()->minimumSizeHint().width()) {
            wide_at_ = body->width();
            place(2);
        } else if (watched == body && wide_at_ && body->width() > *wide_at_) {
            wide_at_.reset();
            place(1);
        }
        return false;
    }

private:
    void place(int columns) {
        // The widget is removed first so it can be added back into row 2 with a new column span.
        grid_->removeWidget(area_);
        grid_->addWidget(area_, 2, 0, 1, columns);
    }
    QGridLayout* grid_;
    QScrollArea* area_;
    std::optional<int> wide_at_;  // the body's width where the row went under both columns
};

}  // namespace

CustomOptionWindow::CustomOptionWindow(QWidget* master, std::function<void(bool)> setter)
    : QDialog(master), set_checkbox_func_(std::move(setter)), last_ai_(preselected_ai_display()) {
    setWindowTitle(QStringLiteral("커스텀 프롬프트 편집"));
    setModal(true);
    resize(800, 380);
    setObjectName(QStringLiteral("customOptionWindow"));
    setStyleSheet(QStringLiteral("#customOptionWindow { background: #eff3f0; }"));
    const QString family = font_handler().default_font();
    if (!family.isEmpty()) setFont(QFont(family));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QWidget(this);
    // two columns, 3 to 1: the prompt over its presets, and the models
    auto* columns = new QGridLayout(body);
    columns->setContentsMargins(20, 20, 20, 20);
    columns->setColumnStretch(0, 3);
    columns->setColumnStretch(1, 1);
    columns->setRowStretch(1, 1);

    // Left: the prompt and its presets.
    auto* title = new QLabel(QStringLiteral("커스텀 프롬프트 입력:"), body);
    title->setFont(QFont(family, 14));
    columns->addWidget(title, 0, 0);
    text_ = new QPlainTextEdit(body);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setFont(QFont(family, 13));
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FFFFF8; color: black; border: 1px solid gray; "
                                        "border-radius: 10px; padding: 4px; }"));
    // The prompt is trimmed on load as it is on save, so reopening shows the same text that was
    // stored.
    text_->setPlainText(load_custom_prompt().trimmed());
    columns->addWidget(text_, 1, 0);
    // the preset controls stand under both columns in a window narrower than they and the models
    // need side by side (a 1024x768 screen at 150 %), and scroll sideways, each whole, in one too
    // narrow for that: the models keep their names whole
    auto* presets = new QWidget;
    auto* row = new QHBoxLayout(presets);
    row->setContentsMargins(0, 0, 0, 0);
    auto* load_label = new QLabel(QStringLiteral("불러오기:"), presets);
    load_label->setFont(QFont(family, 12));
    row->addWidget(load_label);
    QComboBox* combo = make_preset_combo(presets);
    row->addWidget(combo);
    row->addStretch();
    auto* name = new QLineEdit(presets);
    name->setFixedWidth(150);
    row->addWidget(name);
    save_ = new QPushButton(QStringLiteral("저장"), presets);
    delete_ = new QPushButton(QStringLiteral("삭제"), presets);
    for (QPushButton* b : {save_, delete_}) {
        b->setFixedWidth(60);
        b->setStyleSheet(prompt_button_style());
        row->addWidget(b);
    }
    QScrollArea* preset_area = window_placement::scroll_when_narrow(presets, body);
    columns->addWidget(preset_area, 2, 0);
    new PresetRowPlace(columns, preset_area, body);

    // Right: the models.
    auto* right = new QVBoxLayout;
    auto* model_title = new QLabel(QStringLiteral("사용할 AI 모델 선택:"), body);
    model_title->setFont(QFont(family, 14));
    columns->addWidget(model_title, 0, 1);
    // The button group is exclusive by default, so at most one model radio is checked at a time.
    auto* group = new QButtonGroup(this);
    QFont radio_font(family, 12);
    radio_font.setBold(true);
    for (const AiModel& m : ai_mapping()) {
        auto* r = new QRadioButton(m.display_name, body);
        r->setFont(radio_font);
        r->setStyleSheet(QStringLiteral("QRadioButton::indicator:checked { background: #CA7900; border-radius: 6px; }"
                                        "QRadioButton:hover { color: #DDA15C; }"));
        group->addButton(r);
        radios_.insert(m.display_name, r);
        right->addWidget(r);
        // When last_ai_ matches no model name, no radio starts checked, and chosen_display_name
        // falls back to last_ai_.
        if (m.display_name == last_ai_) r->setChecked(true);
    }
    right->addStretch();
    columns->addLayout(right, 1, 1);
    outer->addWidget(body, 1);

    // Bottom bar.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("optionBar"));
    bar->setStyleSheet(QStringLiteral("#optionBar { background: #2B3D2D; }"));
    auto* h = new QHBoxLayout(bar);
    h->addStretch();
    ok_ = new QPushButton(QStringLiteral("확인"), bar);
    ok_->setFixedWidth(100);
    QFont bold(family, 13);
    bold.setBold(true);
    ok_->setFont(bold);
    ok_->setStyleSheet(prompt_button_style(QStringLiteral("#FEF9E0")));
    h->addWidget(ok_);
    h->addStretch();
    outer->addWidget(bar);

    window_placement::fit_to_screen(this);

    // Built only after the widgets exist, because it takes the text box, name field and combo that
    // it drives; the button lambdas reach it through presets_.
    presets_ = std::make_unique<PromptPresetControls>(text_, name, combo, QString());
    connect(save_, &QPushButton::clicked, this, [this] { presets_->save(); });
    connect(delete_, &QPushButton::clicked, this, [this] { presets_->remove(); });
    connect(ok_, &QPushButton::clicked, this, &CustomOptionWindow::confirm);
    text_->setFocus();
}

CustomOptionWindow::~CustomOptionWindow() = default;

QString CustomOptionWindow::chosen_display_name() const {
    // QHash order is arbitrary, but the exclusive group leaves at most one checked radio to find.
    for (auto it = radios_.begin(); it != radios_.end(); ++it)
        if (it.value()->isChecked()) return it.key();
    return last_ai_;
}

void CustomOptionWindow::confirm() {
    const QString id = ai_id_for_display(chosen_display_name());
    // An unknown display name yields an empty id, so the default model id is stored instead.
    selected_ai_ = id.isEmpty() ? kDefaultAiId : id;
    QString error;
    // Save failures are only logged; the dialog still ticks the box and closes.
    if (!save_app_options(ojson{{"last_ai", selected_ai_->toStdString()}}, &error))
        logging::get("app").error(QStringLiteral("app_options.json을 저장하지 못했습니다: ") + error);
    if (!save_custom_prompt(text_->toPlainText(), &error))
        logging::get("app").error(QStringLiteral("custom_prompt.txt를 저장하지 못했습니다: ") + error);
    if (set_checkbox_func_) set_checkbox_func_(true);
    accept();
}

std::optional<QString> run_custom_option_window(QWidget* master, std::function<void(bool)> set_checkbox_func) {
    CustomOptionWindow w(master, std::move(set_checkbox_func));
    w.exec();
    // selected_ai_ is set only in confirm, so any other way of closing returns none.
    return w.selected_ai();
}

}  // namespace make_questions
