/*
 * Builds the classification tab: a fixed row holding the run and save buttons, above a scrollable
 * column with the mode radios and chunk word limit, the title-recognition rule with its automatic
 * limits and manual prefix box, and a framed group of Korean and extra line-drop settings. The
 * constructor connects the title-rule button group so that turning either radio on calls
 * apply_title_rule, which enables one rule's controls and greys the other's. options() reads every
 * control at the moment it is called, so the widget keeps no copy of the settings. The two buttons
 * are created here but not connected in this file.
 */
#include "passage_editor/classify_tab_widget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "passage_editor/editor_look_widget.h"
#include "passage_editor/placeholder_box_widget.h"
#include "widgets/window_placement_widget.h"

namespace passage_editor {

namespace {

// Makes a centred one-line entry of the given width and 22 px height in the given font; its
// disabled style greys it, so apply_title_rule's setEnabled(false) is visible.
QLineEdit* small_entry(const QString& text, int width, const QString& family) {
    auto* e = new QLineEdit(text);
    e->setFixedSize(width, 22);
    e->setAlignment(Qt::AlignCenter);
    e->setStyleSheet(QStringLiteral("QLineEdit { background-color: white; color: black; border: 1px solid #B4B4B4;"
                                    " border-radius: 4px; font-family: '%1'; font-size: 12px; padding: 0px; }"
                                    "QLineEdit:disabled { background-color: #C8C8C8; color: #6E6E6E; }")
                         .arg(family));
    return e;
}

}  // namespace

ClassifyTabWidget::ClassifyTabWidget(const QString& family, QWidget* parent) : QWidget(parent), family_(family) {
    // With this off, the widget itself paints no stylesheet background and its parent shows
    // through.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // 1. run and save, outside the options' scrolling part: in sight however far the options
    // are scrolled (a small or scaled screen)
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 8, 8, 0);
    run_button = look::cream_button(QStringLiteral("분류 실행"), family, 80, 30, 12);
    save_button = look::cream_button(QStringLiteral("저장"), family, 80, 30, 12);
    top->addStretch(1);
    top->addWidget(run_button);
    top->addSpacing(10);
    top->addWidget(save_button);
    top->addStretch(1);
    outer->addLayout(top);
    // Only this widget goes into the scroll area at the end; the button row above stays outside
    // it.
    auto* options = new QWidget;
    auto* v = new QVBoxLayout(options);
    v->setContentsMargins(8, 10, 8, 8);  // 10: the gap the buttons' row had above the options
    v->setSpacing(4);

    // 2. the mode
    v->addWidget(look::heading(QStringLiteral("◼ 지문 분류 방식"), family));
    radio_value = new QButtonGroup(this);
    const QString modes[3] = {QStringLiteral("지문 통째로 사용하기"), QStringLiteral("단락 별로 나누기"),
                              QStringLiteral("기준 대로 나누기")};
    for (int i = 0; i < 3; ++i) {
        mode_buttons[i] = look::radio_button(modes[i], family);
        // Ids start at 1, not 0, because checkedId() returns -1 when nothing is checked; options()
        // maps any id of 0 or less to mode 1, and the third radio gives mode 3.
        radio_value->addButton(mode_buttons[i], i + 1);
        v->addWidget(mode_buttons[i]);
    }
    mode_buttons[0]->setChecked(true);
    auto* chunk = new QHBoxLayout;
    chunk->setSpacing(4);
    chunk->addSpacing(4);
    chunk->addWidget(look::panel_label(QStringLiteral("( 1 단락"), family, 12, true));
    // The limit is kept as raw text ("150"); options() hands it on unparsed, so parsing it and
    // handling empty or non-numeric input are left to whoever reads chunk_limit_text.
    분류3_entry = small_entry(QStringLiteral("150"), 40, family);
    chunk->addWidget(분류3_entry);
    chunk->addWidget(look::panel_label(QStringLiteral("단어 이하로 )"), family, 12));
    chunk->addStretch(1);
    v->addLayout(chunk);
    v->addSpacing(6);

    // 3. the title rule
    v->addWidget(look::heading(QStringLiteral("◼ 지문 번호 인식 규칙"), family));
    지문번호규칙radio_value = new QButtonGroup(this);
    auto_rule = look::radio_button(QStringLiteral("자동 인식"), family);
    manual_rule = look::radio_button(QStringLiteral("수동 인식"), family);
    // The ids come from ClassifyOptions, but options() reads manual_rule->isChecked() rather than
    // the group id.
    지문번호규칙radio_value->addButton(auto_rule, ClassifyOptions::Automatic);
    지문번호규칙radio_value->addButton(manual_rule, ClassifyOptions::Manual);
    auto_rule->setChecked(true);
    auto* rules = new QHBoxLayout;
    auto* auto_col = new QVBoxLayout;
    auto* manual_col = new QVBoxLayout;
    auto_col->setSpacing(3);
    manual_col->setSpacing(3);
    auto_col->addWidget(auto_rule);
    auto* limit = new QHBoxLayout;
    limit->setSpacing(4);
    지문번호규칙_entry = small_entry(QStringLiteral("10"), 30, family);
    limit->addWidget(지문번호규칙_entry);
    limit->addWidget(look::panel_label(QStringLiteral("단어 미만임"), family, 11));
    limit->addStretch(1);
    auto_col->addLayout(limit);
    checkbox_1 = look::check_box(QStringLiteral(".로 끝나지 않음"), family, 11);
    checkbox_2 = look::check_box(QStringLiteral("!로 끝나지 않음"), family, 11);
    checkbox_3 = look::check_box(QStringLiteral("?로 끝나지 않음"), family, 11);
    // All three ending checks start checked, so the automatic rule begins with every ending
    // condition on.
    for (QCheckBox* c : {checkbox_1, checkbox_2, checkbox_3}) {
        c->setChecked(true);
        auto_col->addWidget(c);
    }
    auto_col->addStretch(1);
    manual_col->addWidget(manual_rule);
    지문번호수동지정_entry = look::small_text_box(65, 100, true);
    prefix_placeholder_ = new PlaceholderBox(지문번호수동지정_entry, kTitlePrefixPlaceholder, {look::kBoxBase, family, 11, 11});
    manual_col->addWidget(지문번호수동지정_entry);
    manual_col->addStretch(1);
    rules->addLayout(auto_col, 1);
    rules->addLayout(manual_col);
    v->addLayout(rules);
    // idToggled fires for the radio turned off as well as the one turned on; filtering on `on`
    // runs apply_title_rule once per switch.
    connect(지문번호규칙radio_value, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) apply_title_rule();
    });
    // The setChecked call above ran before this connect, so no signal reached the slot; this call
    // sets the starting enabled state to match the automatic rule.
    apply_title_rule();
    v->addSpacing(6);

    // 4. Korean lines and extra drops, in a frame of their own
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("dropFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame#dropFrame { background-color: #3A513C; border-radius: 7px; }"));
    auto* fv = new QVBoxLayout(frame);
    fv->setContentsMargins(8, 6, 8, 8);
    fv->setSpacing(3);
    fv->addWidget(look::heading(QStringLiteral("◼ 한글 삭제 옵션"), family));
    한글삭제checkbox = look::check_box(QStringLiteral("한글 삭제"), family);
    fv->addWidget(한글삭제checkbox);
    fv->addWidget(look::panel_label(QStringLiteral("다음 문자로 시작하면 삭제 예외"), family, 12));
    삭제예외_entry = look::small_text_box(145, 50, true);
    new PlaceholderBox(삭제예외_entry, kKoreanExceptionPlaceholder, {look::kBoxBase, family, 11, 11});
    fv->addWidget(삭제예외_entry);
    fv->addSpacing(4);
    fv->addWidget(look::heading(QStringLiteral("◼ 추가 삭제 옵션"), family));
    fv->addWidget(look::panel_label(QStringLiteral("다음 문자로 시작하면 삭제"), family, 12));
    추가삭제옵션_entry = look::small_text_box(145, 50, true);
    // This box gets no PlaceholderBox, so its black text and font are set directly here.
    추가삭제옵션_entry->setStyleSheet(
        QStringLiteral("QPlainTextEdit { %1 color: black; font-family: '%2'; font-size: 11px; }").arg(look::kBoxBase, family));
    fv->addWidget(추가삭제옵션_entry);
    v->addWidget(frame);
    v->addStretch(1);
    // Stretch 1 gives the scrolling options all the height left below the button row.
    outer->addWidget(window_placement::scroll_when_short(options, this), 1);
}

void ClassifyTabWidget::apply_title_rule() {
    const bool manual = manual_rule->isChecked();
    // Only the controls' enabled state changes; their values stay as they are.
    for (QCheckBox* c : {checkbox_1, checkbox_2, checkbox_3}) look::set_indicator_enabled(c, !manual);
    지문번호규칙_entry->setEnabled(!manual);
    지문번호수동지정_entry->setEnabled(manual);
}

ClassifyOptions ClassifyTabWidget::options() const {
    ClassifyOptions o;
    // This falls back to mode 1 when no mode radio is checked (id -1).
    o.mode = radio_value->checkedId() > 0 ? radio_value->checkedId() : 1;
    o.chunk_limit_text = 분류3_entry->text();
    // Any state other than manual checked counts as Automatic.
    o.title_rule = manual_rule->isChecked() ? ClassifyOptions::Manual : ClassifyOptions::Automatic;
    o.title_limit_text = 지문번호규칙_entry->text();
    // The three checkbox values are reported even when the manual rule has greyed them.
    o.not_ending_period = checkbox_1->isChecked();
    o.not_ending_exclaim = checkbox_2->isChecked();
    o.not_ending_question = checkbox_3->isChecked();
    // toPlainText reads only the typed text, without the placeholder.
    o.title_prefix_text = 지문번호수동지정_entry->toPlainText();
    o.drop_korean = 한글삭제checkbox->isChecked();
    o.korean_exception_text = 삭제예외_entry->toPlainText();
    o.extra_drop_text = 추가삭제옵션_entry->toPlainText();
    return o;
}

}  // namespace passage_editor
