/*
 * Builds the "고급 편집기" tab from two blocks, the deleter and the transforms. Each block is a heading
 * row holding a run button, added straight to the tab's layout, over a body widget wrapped in a
 * scroll area. event caps each scroll area at its content's height, so extra room collects below
 * the last block. transform and set_transform read and set the radio group, with 0 meaning no
 * choice, and eventFilter ties typing in the find box and the 특정 문자열 box to the radio group and
 * check06.
 */
#include "passage_editor/advanced_tab_widget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "passage_editor/editor_look_widget.h"
#include "passage_editor/placeholder_box_widget.h"
#include "widgets/window_placement_widget.h"

namespace passage_editor {

AdvancedTabWidget::AdvancedTabWidget(const QString& family, QWidget* parent) : QWidget(parent), family_(family) {
    // Two blocks, each a heading with its run button over its controls. In a window shorter than
    // the tab's tools the controls of each block scroll under their heading, so "삭제 실행" and
    // "편집 실행" stay in sight however far either block is scrolled.
    auto* tab = new QVBoxLayout(this);
    tab->setContentsMargins(0, 8, 0, 8);
    tab->setSpacing(3);
    // The lambdas below all add to v, so block() must run before any control of a block is added;
    // v starts null.
    QVBoxLayout* v = nullptr;  // the controls of the block being built
    // The heading row goes into the tab's own layout rather than into the scroll area, which is
    // why its run button stays visible while the controls scroll.
    auto heading_row = [&](const QString& title, const QString& button_text) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(8, 0, 8, 0);
        row->addWidget(look::heading(title, family));
        row->addStretch(1);
        QPushButton* b = look::cream_button(button_text, family, 60, 25, 12);
        row->addWidget(b);
        tab->addLayout(row);
        return b;
    };
    auto block = [&] {
        auto* body = new QWidget;
        v = new QVBoxLayout(body);
        v->setContentsMargins(8, 0, 8, 0);
        v->setSpacing(3);
        return body;
    };
    // a block's controls, scrolling in a short window; in a tall one as high as they need (see
    // event), the room left over below the last block
    auto add_block = [&](QWidget* body) {
        QScrollArea* area = window_placement::scroll_when_short(body);
        // Recorded so that event can cap this area's height to its content.
        blocks_.push_back(area);
        tab->addWidget(area);
    };
    // Each option button is appended to option_buttons in call order: the four deleter boxes, 단어
    // n개 이상/이하 and 수능 독해 발문, then each transform whose has_options is set.
    auto with_option = [&](QAbstractButton* box, const QString&) {
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addStretch(1);
        QPushButton* o = look::option_button(family);
        row->addWidget(o);
        option_buttons.push_back(o);
        v->addLayout(row);
    };

    // the deleter
    delete_run_button = heading_row(QStringLiteral("◼ 삭제기"), QStringLiteral("삭제 실행"));
    QWidget* deleter = block();
    check01 = look::check_box(QStringLiteral("공백 2칸"), family);
    check02 = look::check_box(QStringLiteral("빈 줄(enter)"), family);
    check02_1 = look::check_box(QStringLiteral("단락 앞/뒤 공백"), family);
    // These three boxes have no option button.
    for (QCheckBox* c : {check01, check02, check02_1}) v->addWidget(c);
    check03 = look::check_box(QStringLiteral("한글 문장"), family);
    check04 = look::check_box(QStringLiteral("영어 문장"), family);
    check05 = look::check_box(QStringLiteral("숫자/문자"), family);
    check06 = look::check_box(QStringLiteral("특정 문자열"), family);
    with_option(check03, check03->text());
    with_option(check04, check04->text());
    with_option(check05, check05->text());
    with_option(check06, check06->text());
    {
        auto* row = new QHBoxLayout;
        row->addSpacing(35);
        check06_textbox = look::small_text_box(145, 40, false);
        new PlaceholderBox(check06_textbox, kDeleteListPlaceholder, {look::kBoxBase, family, 11, 11});
        // Filtered so that typing in the list box checks or unchecks check06.
        check06_textbox->installEventFilter(this);
        row->addWidget(check06_textbox);
        row->addStretch(1);
        v->addLayout(row);
    }
    check07 = look::check_box(QStringLiteral("단어 n개 이상/이하"), family);
    check08 = look::check_box(QStringLiteral("수능 독해 발문"), family);
    with_option(check07, check07->text());
    with_option(check08, check08->text());
    {
        auto* row = new QHBoxLayout;
        row->addWidget(look::panel_label(QStringLiteral("삭제\n 예외:"), family, 12));
        // wide enough for the placeholder's first line at size 11, so its two lines fit
        delete_exception_textbox = look::small_text_box(160, 40, false);
        new PlaceholderBox(delete_exception_textbox, kDeleteExceptionPlaceholder, {look::kBoxBase, family, 11, 11});
        row->addWidget(delete_exception_textbox);
        row->addStretch(1);
        v->addLayout(row);
    }
    add_block(deleter);
    tab->addSpacing(15);

    // the transforms
    edit_run_button = heading_row(QStringLiteral("◼ 편집기"), QStringLiteral("편집 실행"));
    QWidget* transforms = block();
    // Buttons are added with their Transform value as id, so checkedId returns the value directly.
    편집기_radio_var = new QButtonGroup(this);
    for (const TransformChoice& c : transform_choices()) {
        QRadioButton* r = look::radio_button(c.label, family);
        편집기_radio_var->addButton(r, c.value);
        edit_checks[c.value] = r;
        // Only choices with has_options get an option button beside them.
        if (c.has_options) with_option(r, c.label);
        else v->addWidget(r);
    }
    connect(편집기_radio_var, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // idToggled fires both on checking and on unchecking; only kInterleave becoming checked
        // runs the callback, and only when a callback is set.
        if (on && id == kInterleave && on_interleave_chosen) on_interleave_chosen();
    });
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        find_textbox = look::small_text_box(60, 40, false);
        replace_textbox = look::small_text_box(60, 40, false);
        for (QPlainTextEdit* b : {find_textbox, replace_textbox}) {
            // With Tab not changing focus, Tab would insert a character; the event filter
            // intercepts Tab in the find box only.
            b->setTabChangesFocus(false);
            b->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 color: black; font-size: 10px; }").arg(look::kBoxBase));
        }
        // Only the find box is filtered; the replace box takes keys normally.
        find_textbox->installEventFilter(this);
        auto* arrow = look::panel_label(QStringLiteral("→"), family, 15, true);
        row->addWidget(find_textbox);
        row->addWidget(arrow);
        row->addWidget(replace_textbox);
        row->addStretch(1);
        v->addLayout(row);
    }
    add_block(transforms);
    // The final stretch takes whatever height the capped blocks leave unused.
    tab->addStretch(1);
}

bool AdvancedTabWidget::event(QEvent* e) {
    // a block's controls changed their need (their look came, a font changed): its area grows
    // to it and no further
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Polish)
        for (QScrollArea* area : blocks_)
            if (area->widget()) area->setMaximumHeight(area->widget()->sizeHint().height());
    return QWidget::event(e);
}

int AdvancedTabWidget::transform() const {
    const int id = 편집기_radio_var->checkedId();
    // checkedId is -1 when no button is checked, which maps to kNoTransform.
    return id < 0 ? kNoTransform : id;
}

void AdvancedTabWidget::set_transform(int value) {
    // An unchanged value returns early, so no toggled signals fire and the 한영교차 callback is not
    // run again.
    if (value == transform()) return;
    if (value == kNoTransform) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted just for the uncheck.
        편집기_radio_var->setExclusive(false);
        if (QAbstractButton* b = 편집기_radio_var->checkedButton()) b->setChecked(false);
        편집기_radio_var->setExclusive(true);
        return;
    }
    // A value with no matching button leaves the current choice unchanged.
    if (QAbstractButton* b = 편집기_radio_var->button(value)) b->setChecked(true);
}

bool AdvancedTabWidget::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == find_textbox) {
        // Tab moves focus to the replace box and selects 찾아 바꾸기; the event is consumed, so no tab
        // is typed.
        if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Tab) {
            replace_textbox->setFocus(Qt::TabFocusReason);
            set_transform(kFindReplace);
            return true;
        }
        // Any other key re-evaluates the choice: emptying the find box clears whichever transform
        // is chosen, not only 찾아 바꾸기.
        if (ev->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(ev)->key() != Qt::Key_Tab)
            set_transform(transform_after_find_key(find_textbox->toPlainText()));
    } else if (obj == check06_textbox && ev->type() == QEvent::KeyRelease) {
        // check06 follows whether the list box holds non-blank text after each key release.
        check06->setChecked(!check06_textbox->toPlainText().trimmed().isEmpty());
    }
    return QWidget::eventFilter(obj, ev);
}

}  // namespace passage_editor
