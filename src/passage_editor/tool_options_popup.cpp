/*
 * Builds the editor's modal option popups on one dialog: a light panel with a bold heading and the
 * controls, over a dark bar that ends in "확인". Each builder fills the body with controls read from
 * the shared ToolPopupSettings, then registers callbacks. on_confirm runs on "확인", on Ctrl+Return,
 * or on modifier+Return inside a text box. on_escape runs when the dialog is rejected without
 * having been confirmed. The settings are captured by reference in these callbacks, so they must
 * outlive every popup built from them.
 */
#include "passage_editor/tool_options_popup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "passage_editor/text_tools.h"
#include "widgets/literal_label_widget.h"
#include "widgets/window_placement_widget.h"

namespace passage_editor {

namespace {
// The panel's background; the bar below it uses kDark.
const QString kLight = QStringLiteral("#EFF3F0");
const QString kDark = QStringLiteral("#2B3D2D");

// Style for every check box and radio button in the panel: white 14px indicators (round for radio
// buttons), filled orange when checked, with a darker border and fill on hover; family fills '%1'.
QString indicator_style(const QString& family) {
    return QStringLiteral(
               "QCheckBox, QRadioButton { color: black; font-family: '%1'; font-size: 12px; background: transparent; }"
               "QCheckBox::indicator, QRadioButton::indicator { width: 14px; height: 14px; border: 1px solid #9A9A9A;"
               " background: white; }"
               "QRadioButton::indicator { border-radius: 8px; }"
               "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: #DDA15C; }"
               "QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: #BB6C25; }"
               "QCheckBox::indicator:checked:hover, QRadioButton::indicator:checked:hover { background: #BB6C25; }")
        .arg(family);
}

// Fixed 70x25 so every button in the bar lines up; the widget has no parent until a layout takes
// it.
QPushButton* bar_button(const QString& text, const QString& family) {
    auto* b = new QPushButton(text);
    b->setFixedSize(70, 25);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: #FEF9E0; color: black; font-family: '%1'; font-size: 13px;"
                                    " font-weight: bold; border: none; border-radius: 3px; }"
                                    "QPushButton:hover { background: #DDA15C; }")
                         .arg(family));
    return b;
}

// px sets the font size in pixels; when bold is false, %3 gets an empty string, so the rule list
// stays well formed.
QLabel* label(const QString& text, const QString& family, int px, bool bold = false) {
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("color: black; font-family: '%1'; font-size: %2px; %3 background: transparent;")
                         .arg(family)
                         .arg(px)
                         .arg(bold ? QStringLiteral("font-weight: bold;") : QString()));
    return l;
}

// Tab moves the focus instead of inserting a tab character, so the keyboard can still leave the
// box.
QPlainTextEdit* list_box(const QString& text, const QString& family) {
    auto* b = new QPlainTextEdit;
    b->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    b->setTabChangesFocus(true);
    b->setStyleSheet(QStringLiteral("QPlainTextEdit { color: black; background: #FFFFF8; border: 1px solid #9A9A9A;"
                                    " border-radius: 6px; font-family: '%1'; font-size: 13px; }")
                         .arg(family));
    b->setPlainText(text);
    return b;
}

// Keeps each line whose trimmed text is not empty, but stores it untrimmed: "  Read  " keeps its
// blanks, while a line of spaces is dropped; an empty box gives an empty list.
QStringList non_blank_lines(const QString& box) {
    QStringList out;
    for (const QString& l : box.split(u'\n'))
        if (!l.trimmed().isEmpty()) out << l;
    return out;
}

// Selects the entry's whole text whenever it gains the focus.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    // The selection is deferred to the event loop, so it runs after the line edit has handled the
    // focus event itself.
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::FocusIn)
            if (auto* e = qobject_cast<QLineEdit*>(obj)) QTimer::singleShot(0, e, [e] { e->selectAll(); });
        // The base result lets the focus event still reach the entry.
        return QObject::eventFilter(obj, ev);
    }
};
}  // namespace

ToolOptionsPopup::ToolOptionsPopup(QWidget* owner, const QString& title, int w, int h, const QString& heading,
                                   const QString& family, bool height_resizable)
    : QDialog(owner) {
    setWindowTitle(title);
    setModal(true);
    // The width is pinned to w by equal minimum and maximum; the height starts at h and is left
    // free.
    if (height_resizable) {
        resize(w, h);
        setMinimumWidth(w);
        setMaximumWidth(w);
    } else {
        setFixedSize(w, h);
    }
    window_placement::fit_to_screen(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("panel"));
    // The indicator rules are appended to the panel's sheet, so they cascade to every check box
    // and radio button placed in the body.
    panel->setStyleSheet(QStringLiteral("QWidget#panel { background: %1; }").arg(kLight) + indicator_style(family));
    body_ = new QVBoxLayout(panel);
    body_->setContentsMargins(15, 10, 15, 10);
    body_->setSpacing(6);
    // The heading is body_'s item 0; create_options_popup_숫자 relies on that to remove it.
    body_->addWidget(label(heading, family, 15, true));
    outer->addWidget(panel, 1);
    auto* dark = new QWidget;
    dark->setObjectName(QStringLiteral("bar"));
    dark->setStyleSheet(QStringLiteral("QWidget#bar { background: %1; }").arg(kDark));
    dark->setFixedHeight(40);
    bar_ = new QHBoxLayout(dark);
    bar_->setContentsMargins(10, 7, 10, 7);
    // The stretch goes in first, so buttons sit at the right; inserting at index 1 puts a button
    // between the stretch and "확인".
    bar_->addStretch(1);
    ok_button = bar_button(QStringLiteral("확인"), family);
    bar_->addWidget(ok_button);
    outer->addWidget(dark);
    connect(ok_button, &QPushButton::clicked, this, [this] { confirm(); });
    // Both keys are bound because the keypad's Enter is a different key from Return.
    for (const QKeySequence& k : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* sc = new QShortcut(k, this);
        connect(sc, &QShortcut::activated, this, [this] { confirm(); });
    }
    window_placement::place_over_owner(this);
}

// confirmed_ is set before the callback and accept(), and it stays set, so a later reject() on the
// same popup skips on_escape. The callback runs while the controls still hold the user's input.
void ToolOptionsPopup::confirm() {
    confirmed_ = true;
    if (on_confirm_) on_confirm_();
    accept();
}

// Only text boxes that exist when the popup is shown get the filter; one added after showing would
// take modifier+Return as plain input.
void ToolOptionsPopup::showEvent(QShowEvent* ev) {
    // the text boxes take Return themselves: modifier+Return confirms from them too
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QLineEdit*>(w)) w->installEventFilter(this);
    QDialog::showEvent(ev);
}

bool ToolOptionsPopup::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // The modifier test is a bit mask, so Ctrl+Shift+Return also confirms. Returning true
        // consumes the key, so no newline reaches the box.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            confirm();
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

// Escape and closing the window both arrive here; on_escape only runs when the popup was not
// confirmed first.
void ToolOptionsPopup::reject() {
    if (!confirmed_ && on_escape_) on_escape_();
    QDialog::reject();
}

// Radio ids 0 and 1 follow the loop's order, matching korean_mode (0: starts with Korean, 1:
// contains Korean).
ToolOptionsPopup* create_options_popup_한글삭제(QWidget* owner, ToolPopupSettings& s, QCheckBox* tick, const QString& family) {
    auto* p = new ToolOptionsPopup(owner, QStringLiteral("Options"), 300, 160, QStringLiteral("한글 삭제 옵션"), family);
    auto* group = new QButtonGroup(p);
    int id = 0;
    for (const QString& t : {QStringLiteral("한글로 시작하면 삭제"), QStringLiteral("한글이 포함되면 삭제")}) {
        auto* r = new QRadioButton(t);
        group->addButton(r, id++);
        p->body()->addWidget(r);
    }
    // Any stored state other than 1 selects the first button, so one button is always checked and
    // checkedId() never gives -1 here.
    group->button(s.한글옵션_radio_state == 1 ? 1 : 0)->setChecked(true);
    p->body()->addStretch(1);
    auto remember = [&s, group] { s.한글옵션_radio_state = group->checkedId(); };
    // Confirming and escaping both store the choice, but only confirming ticks the tool's check
    // box.
    p->set_on_confirm([remember, tick] { remember(); tick->setChecked(true); });
    p->set_on_escape(remember);
    return p;
}

ToolOptionsPopup* create_options_popup_영어삭제(QWidget* owner, ToolPopupSettings& s, QCheckBox* tick, const QString& family) {
    auto* p = new ToolOptionsPopup(owner, QStringLiteral("Options"), 300, 160, QStringLiteral("대소문자 옵션"), family);
    auto* upper = new QCheckBox(QStringLiteral("영어 대문자로 시작하면 삭제"));
    auto* lower = new QCheckBox(QStringLiteral("영어 소문자로 시작하면 삭제"));
    // Index 0 is the upper-case box and index 1 the lower-case one; both may be left unticked.
    upper->setChecked(s.start_with_case_states[0]);
    lower->setChecked(s.start_with_case_states[1]);
    p->body()->addWidget(upper);
    p->body()->addWidget(lower);
    p->body()->addStretch(1);
    auto remember = [&s, upper, lower] { s.start_with_case_states = {upper->isChecked(), lower->isChecked()}; };
    p->set_on_confirm([remember, tick] { remember(); tick->setChecked(true); });
    p->set_on_escape(remember);
    return p;
}

ToolOptionsPopup* create_options_popup_숫자(QWidget* owner, ToolPopupSettings& s, QCheckBox* tick, const QString& family) {
    auto* p = new ToolOptionsPopup(owner, QStringLiteral("Options"), 600, 550, QString(), family, true);
    // The constructor's empty heading label is item 0; it is taken out and deleted, so only the
    // two column headings show.
    delete p->body()->takeAt(0)->widget();  // the two columns carry their own headings
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->addWidget(label(QStringLiteral("숫자/문자 종류"), family, 15, true));
    std::vector<QCheckBox*> kinds;
    for (int i = 0; i < 13; ++i) {
        // Box i shows label i of numbering_kind_labels and reads and writes checkbox_states[i], so
        // the 13 kinds keep one order throughout.
        auto* c = new QCheckBox(literal_label(numbering_kind_labels()[i]));
        c->setChecked(s.checkbox_states[i]);
        left->addWidget(c);
        kinds.push_back(c);
    }
    left->addStretch(1);
    right->addWidget(label(QStringLiteral("삭제 방법"), family, 15, true));
    auto* group = new QButtonGroup(p);
    int id = 0;
    for (const QString& t : {QStringLiteral("해당 숫자/문자로 시작하는 단락 통째로 삭제"), QStringLiteral("해당 숫자/문자만 삭제")}) {
        auto* r = new QRadioButton(t);
        group->addButton(r, id++);
        right->addWidget(r);
    }
    group->button(s.radio_button_state == 1 ? 1 : 0)->setChecked(true);
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    p->body()->addLayout(columns, 1);
    // The vector of boxes is copied into the lambda; the boxes themselves belong to the popup.
    auto remember = [&s, kinds, group] {
        for (int i = 0; i < 13; ++i) s.checkbox_states[i] = kinds[i]->isChecked();
        s.radio_button_state = group->checkedId();
    };
    p->set_on_confirm([remember, tick] { remember(); tick->setChecked(true); });
    p->set_on_escape(remember);
    return p;
}

ToolOptionsPopup* create_options_popup_특정문자열(QWidget* owner, ToolPopupSettings& s, QCheckBox* tick, const QString& family) {
    auto* p = new ToolOptionsPopup(owner, QStringLiteral("특정 문자열 옵션"), 300, 160, QStringLiteral("특정 문자열 삭제 옵션"), family);
    auto* start = new QCheckBox(QStringLiteral("특정 문자열로 시작하면 삭제"));
    auto* contain = new QCheckBox(QStringLiteral("특정 문자열을 포함하면 삭제"));
    start->setChecked(s.strings_start);
    contain->setChecked(s.strings_contain);
    // The settings follow each toggle at once, so a change survives Escape too; confirming only
    // adds the tick.
    QObject::connect(start, &QCheckBox::toggled, p, [&s](bool on) { s.strings_start = on; });
    QObject::connect(contain, &QCheckBox::toggled, p, [&s](bool on) { s.strings_contain = on; });
    p->body()->addWidget(start);
    p->body()->addWidget(contain);
    p->body()->addStretch(1);
    p->set_on_confirm([tick] { tick->setChecked(true); });
    return p;
}

ToolOptionsPopup* create_options_popup_단어이상이하(QWidget* owner, ToolPopupSettings& s, const QString& family) {
    auto* p = new ToolOptionsPopup(owner, QStringLiteral("Options"), 300, 200, QStringLiteral("삭제 방법"), family);
    auto* row = new QHBoxLayout;
    row->addWidget(label(QStringLiteral("기준 단어수: "), family, 12));
    // An unset remembered number leaves the entry empty.
    auto* entry = new QLineEdit(s.remembered_number ? QString::number(*s.remembered_number) : QString());
    entry->setObjectName(QStringLiteral("word_count_entry"));
    entry->setFixedWidth(60);
    entry->setAlignment(Qt::AlignRight);
    entry->setStyleSheet(QStringLiteral("QLineEdit { color: black; background: white; border: 1px solid #9A9A9A; }"));
    // The filter is parented to the entry, so it is deleted with it.
    entry->installEventFilter(new SelectAllOnFocus(entry));
    row->addWidget(entry);
    row->addStretch(1);
    p->body()->addLayout(row);
    auto* group = new QButtonGroup(p);
    auto* more = new QRadioButton(QStringLiteral("기준 단어수 '이상'인 단락 모두 삭제"));
    auto* fewer = new QRadioButton(QStringLiteral("기준 단어수 '미만'인 단락 모두 삭제"));
    // Ids 1 and 2 are the values word_mode uses (1: N words or more, 2: fewer than N); any stored
    // state other than 1 selects "미만".
    group->addButton(more, 1);
    group->addButton(fewer, 2);
    (s.whatnumber_state == 1 ? more : fewer)->setChecked(true);
    p->body()->addWidget(more);
    p->body()->addWidget(fewer);
    p->body()->addStretch(1);
    // parse_word_count turns " 12 " into 12; text that is not a whole number leaves the remembered
    // number unset. This popup ticks no check box.
    auto remember = [&s, entry, group] {
        s.remembered_number = parse_word_count(entry->text());
        s.whatnumber_state = group->checkedId();
    };
    p->set_on_confirm(remember);
    p->set_on_escape(remember);
    // The focus is asked for before exec(), so the entry's text is selected as the popup opens.
    entry->setFocus(Qt::OtherFocusReason);
    return p;
}

ToolOptionsPopup* create_options_popup_발문(QWidget* owner, ToolPopupSettings& s, QCheckBox* tick, const QString& family) {
    auto* p = new ToolOptionsPopup(owner, QStringLiteral("Options"), 500, 350, QStringLiteral("삭제할 발문 편집"), family);
    auto* boxes = new QGridLayout;
    auto* prefixes = list_box(s.unwanted_prefixes.join(u'\n'), family);
    auto* phrases = list_box(s.unwanted_phrases.join(u'\n'), family);
    boxes->addWidget(prefixes, 0, 0);
    boxes->addWidget(phrases, 0, 1);
    auto* l1 = label(QStringLiteral("위 어구로 시작하는 단락 삭제"), family, 12);
    auto* l2 = label(QStringLiteral("위 어구를 포함하는 단락 삭제"), family, 12);
    l1->setAlignment(Qt::AlignCenter);
    l2->setAlignment(Qt::AlignCenter);
    boxes->addWidget(l1, 1, 0);
    boxes->addWidget(l2, 1, 1);
    p->body()->addLayout(boxes, 1);
    QPushButton* defaults = bar_button(QStringLiteral("기본값"), family);
    // Index 1 places "기본값" after the stretch and before "확인".
    p->bar()->insertWidget(1, defaults);
    // The defaults are written to the settings at once, so they stay even when the popup is then
    // closed with Escape.
    QObject::connect(defaults, &QPushButton::clicked, p, [&s, prefixes, phrases] {
        s.unwanted_prefixes = default_unwanted_prefixes();
        s.unwanted_phrases = default_unwanted_phrases();
        prefixes->setPlainText(s.unwanted_prefixes.join(u'\n'));
        phrases->setPlainText(s.unwanted_phrases.join(u'\n'));
    });
    // Blank lines are dropped on confirm; with no on_escape, any other edits are lost on Escape.
    p->set_on_confirm([&s, tick, prefixes, phrases] {
        s.unwanted_prefixes = non_blank_lines(prefixes->toPlainText());
        s.unwanted_phrases = non_blank_lines(phrases->toPlainText());
        tick->setChecked(true);
    });
    return p;
}

namespace {
// Shared by the two title-string popups. h sets the height, and the usage text is added below the
// hint only when it is not empty.
ToolOptionsPopup* title_strings_popup(QWidget* owner, ToolPopupSettings& s, std::function<void()> choose,
                                      const QString& family, int h, const QString& line1, const QString& line2,
                                      const QString& usage) {
    auto* p = new ToolOptionsPopup(owner, QStringLiteral("Options"), 500, h, QStringLiteral("제목으로 인식할 문자열"), family);
    auto* box = list_box(s.제목인식, family);
    p->body()->addWidget(box, 1);
    auto* hint = label(line1 + u'\n' + line2, family, 12);
    hint->setAlignment(Qt::AlignCenter);
    p->body()->addWidget(hint);
    if (!usage.isEmpty()) {
        auto* u = label(usage, family, 12);
        u->setAlignment(Qt::AlignLeft);
        u->setWordWrap(true);
        p->body()->addWidget(u);
    }
    // The box's raw text is stored, blank lines included. `choose` may be empty, so it is tested
    // before the call; Escape keeps nothing.
    p->set_on_confirm([&s, box, choose] {
        s.제목인식 = box->toPlainText();
        if (choose) choose();
    });
    box->setFocus(Qt::OtherFocusReason);
    return p;
}
}  // namespace

// Height 350, with no usage text.
ToolOptionsPopup* create_options_popup_문장합치기(QWidget* owner, ToolPopupSettings& s, std::function<void()> choose,
                                            const QString& family) {
    return title_strings_popup(owner, s, std::move(choose), family, 350,
                               QStringLiteral("위 문자열이 나올 때마다 하나의 문제로 인식합니다."),
                               QStringLiteral("(여러 항목인 경우 엔터로 구분)"), QString());
}

// Height 450 leaves room for the usage text of "정답 채우기".
ToolOptionsPopup* create_options_popup_정답채우기(QWidget* owner, ToolPopupSettings& s, std::function<void()> choose,
                                            const QString& family) {
    return title_strings_popup(owner, s, std::move(choose), family, 450,
                               QStringLiteral("위 문자열로 시작할 때마다 하나의 문제로 인식합니다."),
                               QStringLiteral("(여러 항목은 엔터로 구분)"), fill_answers_usage_text());
}

}  // namespace passage_editor
