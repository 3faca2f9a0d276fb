/*
 * Implements the shared option dialog behind every question type. The constructor checks the
 * keywords against the type's spec, builds only the sections the spec asks for, then loads the
 * stored values and shows them. Values travel from the file into loaded_, through apply_values
 * into the widgets, and back through current_values into save_dialog_values on confirm. Every way
 * out (confirm, Esc, the close box, destruction) reaches notify_option_owners once, guarded by
 * notified_, which recolours option buttons and informs the composer. The 26 classes only look up
 * their spec by class name; make_option_dialog maps class names to them, and
 * register_option_dialogs exposes them to the dashboard.
 */
#include "question_options/question_options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <functional>
#include <map>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "core/ui_theme.h"
#include "generation/run_selection.h"
#include "generation/run_state.h"
#include "make_questions/options_dashboard_window.h"
#include "widgets/transform_options_widget.h"
#include "question_options/manual_mocktest_composer.h"
#include "question_options/manual_placement_popup.h"
#include "question_options/manual_question_popup.h"
#include "question_options/question_options_classes_dialog.h"
#include "platform/numbers.h"
#include "make_questions/make_questions_state.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/window_placement_widget.h"

namespace question_options {

namespace {

// A stored whole number an int holds; none for anything else.
std::optional<int> stored_int(const ojson& v) {
    // Only JSON integers qualify. A float such as 5.0 or a string "5" yields none, which the
    // callers treat as no selection.
    return v.is_number_integer() ? numbers::narrowed<int>(v.get<long long>()) : std::nullopt;
}

// The size test runs first, so a suffix longer than the string returns false before compare could
// go out of range.
bool ends_with(const std::string& s, const char* suffix) {
    const std::string x(suffix);
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// The index order matches remembered_ and range_entries_[i / 2][i % 2]. Index 0 is normal min, 1
// normal max, 2 hard min and 3 hard max.
const char* const kRangeSuffixes[4] = {"normal_min_val", "normal_max_val", "hard_min_val", "hard_max_val"};

// Returns 0 to 3 only for an exact match of the spec's storage_key followed by a suffix, and -1
// for every other key.
int range_index(const DialogSpec& spec, const std::string& key) {
    for (int i = 0; i < 4; ++i)
        if (key == spec.storage_key + kRangeSuffixes[i]) return i;
    return -1;
}

// Rows 0, 1 and 2 are TransformValues' difficulty_level, length_level and content_change_mode.
// Matching is by suffix, so any key prefix works.
int transform_row(const std::string& key) {
    if (ends_with(key, "difficulty_level")) return 0;
    if (ends_with(key, "length_level")) return 1;
    if (ends_with(key, "content_change_mode")) return 2;
    return -1;
}

// The colour is read when a style is built, so widgets keep the appearance that was current at
// construction.
QString text_color() {
    return ui_theme::current_appearance() == QStringLiteral("Dark") ? QStringLiteral("white") : QStringLiteral("black");
}

QString bottom_button_style() {
    return QStringLiteral(
        "QPushButton { background: #FEF9E0; color: black; border: 1px solid #d9cfa8; border-radius: 6px; }"
        "QPushButton:hover { background: #DDA15C; }");
}

QString small_button_style() {
    return QStringLiteral(
        "QPushButton { background: white; color: black; border: 1px solid #c8c8c8; border-radius: 4px; }"
        "QPushButton:hover { background: #DDA15C; }");
}

QString radio_style() {
    return QStringLiteral(
               "QRadioButton { color: %1; spacing: 5px; background: transparent; }"
               "QRadioButton::indicator { width: 12px; height: 12px; border: 2px solid gray; border-radius: 8px;"
               " background: white; }"
               "QRadioButton::indicator:hover { border-color: #BB6C25; }"
               "QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5,"
               " fx:0.5, fy:0.5, stop:0 #DDA15C, stop:0.55 #DDA15C, stop:0.6 white, stop:1 white); }")
        .arg(text_color());
}

QString checkbox_style() {
    return QStringLiteral(
               "QCheckBox { color: %1; spacing: 8px; background: transparent; }"
               "QCheckBox::indicator { width: 18px; height: 18px; border: 2px solid #9E9E9E; border-radius: 4px;"
               " background: white; }"
               "QCheckBox::indicator:hover { border-color: #BB6C25; }"
               "QCheckBox::indicator:checked { background: #DDA15C; border-color: #DDA15C; image: none; }")
        .arg(text_color());
}

QString entry_style() {
    return QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid #b0b0b0; border-radius: 3px;"
                          " padding: 2px 4px; }");
}

QFont font_of(const QString& family, int size, bool bold = false) {
    QFont f(family, size);
    f.setBold(bold);
    return f;
}

// With autoDefault and default both off, Enter in a line edit presses none of the bottom buttons,
// so it cannot confirm by accident.
QPushButton* bottom_button(const QString& text, int width, const QString& family, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(font_of(family, 13, true));
    b->setFixedSize(width, 40);
    b->setStyleSheet(bottom_button_style());
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::TabFocus);  // a click leaves the focus (and its checks) where it is
    return b;
}

// The return after the switch covers a value outside the four enumerators by mapping it to A.
paraphrase::TransformVariant variant_of(TransformTexts t) {
    switch (t) {
        case TransformTexts::A: return paraphrase::TransformVariant::A;
        case TransformTexts::B: return paraphrase::TransformVariant::B;
        case TransformTexts::C: return paraphrase::TransformVariant::C;
        case TransformTexts::D: return paraphrase::TransformVariant::D;
    }
    return paraphrase::TransformVariant::A;
}

}  // namespace

QuestionOptionsPopup::QuestionOptionsPopup(const DialogSpec& spec, const OptionDialogKeywords& keywords)
    : QDialog(keywords.parent), spec_(spec), kw_(keywords) {
    // The check runs before any widget exists. show_modal and the dashboard registration both rely
    // on this throw to turn bad keywords into a failed open.
    const QStringList refused = refused_keywords(spec, keywords);
    if (!refused.isEmpty())
        throw make_questions::OptionDialogArgumentError(
            QStringLiteral("%1 takes no keyword %2").arg(spec.class_name, refused.join(QStringLiteral(", ")))
                .toStdString());
    // close() deletes the dialog. The destructor's notify then does nothing, because the close
    // path has already set notified_.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(spec.title());
    resize(spec.width, spec.height);
    setMinimumSize(spec.width, spec.height);
    setSizeGripEnabled(false);

    // A missing or empty font keyword both fall back to Arial.
    font_ = kw_.default_font.value_or(QStringLiteral("Arial"));
    if (font_.isEmpty()) font_ = QStringLiteral("Arial");
    options_file_ = choose_options_file(kw_.options_file_path.value_or(QString()));
    // A parent marked with is_options_dashboard counts as the dashboard, and build then leaves out
    // the manual button.
    from_dashboard_ = keywords.parent && keywords.parent->property("is_options_dashboard").toBool();
    main_frame_ = keywords.main_frame;
    composer_ = keywords.manual_mocktest_popup;
    // remembered_ begins at the spec's defaults, so a range key absent from the file still has
    // text to show.
    remembered_ = spec_.range ? std::array<QString, 4>{spec_.range->normal_min, spec_.range->normal_max,
                                                       spec_.range->hard_min, spec_.range->hard_max}
                              : std::array<QString, 4>{};

    // build must run before apply_values, because apply_values writes into the widgets it creates.
    // loaded_ is kept for current_values' fallbacks.
    build();
    window_placement::fit_to_screen(this);
    loaded_ = load_spec_values(spec_, options_file_);
    apply_values(loaded_);
}

QuestionOptionsPopup::~QuestionOptionsPopup() {
    // destroyed without closing (by its parent): the owners still hear of it, once
    closing_ = true;
    notify_option_owners(false);
}

QString QuestionOptionsPopup::type_name() const {
    // The 유형 keyword overrides the spec's type only when the spec allows it and the keyword is
    // non-empty.
    if (spec_.type_from_keyword && kw_.유형 && !kw_.유형->isEmpty()) return *kw_.유형;
    return spec_.type;
}

QWidget* QuestionOptionsPopup::owner_window() const { return parentWidget(); }

// ---- building ------------------------------------------------------------------------------------

void QuestionOptionsPopup::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 10, 20, 10);
    outer->setSpacing(10);
    // everything above the buttons scrolls, sideways too, in a window smaller than it (a 1024x768
    // screen at 150 %); the buttons stay in sight under it
    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);

    if (!spec_.intro.isEmpty()) {
        intro_ = new QLabel(spec_.intro, body_);
        intro_->setFont(font_of(font_, 12));
        intro_->setAlignment(Qt::AlignCenter);
        intro_->setWordWrap(true);
        intro_->setStyleSheet(QStringLiteral("color: %1;").arg(text_color()));
        body->addWidget(intro_);
    }
    // The three transform checks place the block first, after the radios, or last, as
    // transform_place says. At most one of them fires.
    if (spec_.transform && spec_.transform_place == TransformPlace::First) build_transform(body);
    if (spec_.radios) build_radios(body);
    if (spec_.transform && spec_.transform_place == TransformPlace::AfterRadios) build_transform(body);
    if (spec_.range) build_range(body);
    if (spec_.blank_switch) {
        blank_box_ = new QCheckBox(QStringLiteral("한글 뜻 없이 빈칸으로 출제"), body_);
        blank_box_->setFont(font_of(font_, 12, true));
        blank_box_->setStyleSheet(checkbox_style());
        // only the teacher's own ticks write at once; loading and "기본값" do not
        connect(blank_box_, &QCheckBox::clicked, this, [this] { on_blank_toggled(); });
        body->addWidget(blank_box_);
    }
    if (spec_.topic_count) build_topic(body);
    if (spec_.transform && spec_.transform_place == TransformPlace::Last) build_transform(body);
    body->addStretch(1);
    // The stretch factor 1 gives the scrolling body all spare height, which keeps the button row
    // at its natural size.
    outer->addWidget(window_placement::scroll_when_short(body_, this, window_placement::Sideways::WhenNarrow), 1);

    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    reset_button_ = bottom_button(QStringLiteral("기본값"), spec_.reset_width, font_, this);
    connect(reset_button_, &QPushButton::clicked, this, [this] { reset_to_defaults(); });
    row->addWidget(reset_button_);
    const bool mock = kw_.실모flag.value_or(false);
    // The manual button appears only when the spec has a label and the dialog was opened neither
    // from the dashboard nor from the review window.
    if (!spec_.manual_label.isEmpty() && !from_dashboard_ && !kw_.검토창에서넘어옴.value_or(false)) {
        manual_button_ = bottom_button(manual_button_text(spec_, mock), spec_.manual_width, font_, this);
        if (mock) manual_button_->setFont(font_of(font_, 12, true));  // two lines in 40 pixels
        // mock is captured when the button is built, so the handler never rereads the keyword.
        connect(manual_button_, &QPushButton::clicked, this, [this, mock] {
            if (mock)
                on_manual_placement_mock();
            else
                on_manual_placement();
        });
        row->addWidget(manual_button_);
    }
    row->addStretch(1);
    confirm_button_ = bottom_button(QStringLiteral("확인"), spec_.confirm_width, font_, this);
    connect(confirm_button_, &QPushButton::clicked, this, [this] { on_confirm(); });
    row->addWidget(confirm_button_);
    outer->addLayout(row);
}

void QuestionOptionsPopup::build_radios(QVBoxLayout* body) {
    const RadioSection& r = *spec_.radios;
    const QString color = QStringLiteral("color: %1; background: transparent;").arg(text_color());
    if (!r.note.isEmpty()) {
        auto* note = new QLabel(r.note, body_);
        note->setFont(font_of(font_, 12));
        note->setStyleSheet(color);
        body->addWidget(note);
    }
    auto* label = new QLabel(r.label, body_);
    label->setFont(font_of(font_, r.label_inline ? 12 : 13, true));
    label->setStyleSheet(color);
    section_group_ = new QButtonGroup(this);
    QList<QRadioButton*> radios;
    for (const Choice& c : r.choices) {
        auto* rb = new QRadioButton(c.text, body_);
        rb->setFont(font_of(font_, 12));
        rb->setStyleSheet(radio_style());
        // The button ids are the choice values, so checkedId returns the value to store, or -1
        // when nothing is checked.
        section_group_->addButton(rb, c.value);
        radios << rb;
    }
    // Three layouts are possible: the label inline with the radios, a vertical centred column, or
    // the label above an indented row.
    if (r.label_inline) {
        auto* line = new QHBoxLayout();
        line->setSpacing(12);
        line->addWidget(label);
        for (QRadioButton* rb : radios) line->addWidget(rb);
        line->addStretch(1);
        body->addLayout(line);
    } else if (r.vertical) {
        if (r.centred) label->setAlignment(Qt::AlignCenter);
        body->addWidget(label);
        auto* column = new QVBoxLayout();
        column->setSpacing(8);
        for (QRadioButton* rb : radios) column->addWidget(rb, 0, Qt::AlignHCenter);
        body->addLayout(column);
    } else {
        body->addWidget(label);
        auto* line = new QHBoxLayout();
        line->setContentsMargins(10, 0, 0, 0);
        line->setSpacing(20);
        for (QRadioButton* rb : radios) line->addWidget(rb);
        line->addStretch(1);
        body->addLayout(line);
    }
    if (!r.hint.isEmpty()) {
        auto* hint = new QLabel(r.hint, body_);
        hint->setFont(font_of(font_, 11));
        hint->setWordWrap(true);
        hint->setMaximumWidth(600);
        hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        hint->setStyleSheet(QStringLiteral("color: gray;"));
        body->addWidget(hint);
    }
    // For topic-count dialogs, picking a mode refills the topic length with that mode's default
    // and overwrites what was typed.
    if (spec_.topic_count)
        connect(section_group_, &QButtonGroup::idClicked, this, [this](int) { on_topic_mode_change(); });
}

void QuestionOptionsPopup::build_range(QVBoxLayout* body) {
    const QString color = QStringLiteral("color: %1; background: transparent;").arg(text_color());
    auto* heading = new QLabel(QStringLiteral("선지 길이:"), body_);
    heading->setFont(font_of(font_, 13, true));
    heading->setStyleSheet(color);
    body->addWidget(heading);
    // The grid columns are: 0 title, 1 lower bound, 2 tilde, 3 upper bound, 4 unit, 5 default
    // button. Only the two entry columns stretch.
    auto* grid = new QGridLayout();
    grid->setContentsMargins(10, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QString titles[2] = {QStringLiteral("Normal 선지 길이:"), QStringLiteral("Hard 선지 길이:")};
    for (int row = 0; row < 2; ++row) {
        auto* title = new QLabel(titles[row], body_);
        title->setFont(font_of(font_, 12));
        title->setStyleSheet(color);
        grid->addWidget(title, row, 0);
        for (int side = 0; side < 2; ++side) {
            auto* e = new QLineEdit(body_);
            e->setFont(font_of(font_, 12));
            e->setStyleSheet(entry_style());
            e->setMinimumWidth(60);
            // Row 0 is Normal and row 1 Hard. Side 0 is the minimum and side 1 the maximum,
            // matching range_index's i / 2 and i % 2.
            range_entries_[row][side] = e;
            grid->addWidget(e, row, side == 0 ? 1 : 3);
        }
        auto* tilde = new QLabel(QStringLiteral(" ~ "), body_);
        tilde->setFont(font_of(font_, 12));
        tilde->setStyleSheet(color);
        grid->addWidget(tilde, row, 2);
        auto* unit = new QLabel(QStringLiteral("단어"), body_);
        unit->setFont(font_of(font_, 12));
        unit->setStyleSheet(color);
        grid->addWidget(unit, row, 4);
        auto* def = new QPushButton(QStringLiteral("기본값"), body_);
        def->setFont(font_of(font_, 12, true));
        def->setFixedSize(60, 25);
        def->setStyleSheet(small_button_style());
        def->setAutoDefault(false);
        def->setFocusPolicy(Qt::TabFocus);
        // The row's default button resets only its own pair in remembered_ and the entries.
        // Nothing is saved until confirm.
        connect(def, &QPushButton::clicked, this, [this, row] { set_range_defaults(row); });
        range_defaults_[row] = def;
        grid->addWidget(def, row, 5);
        // leaving the upper bound checks the row; leaving the lower one does not
        range_entries_[row][1]->installEventFilter(this);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    body->addLayout(grid);
}

void QuestionOptionsPopup::build_topic(QVBoxLayout* body) {
    const QString color = QStringLiteral("color: %1; background: transparent;").arg(text_color());
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("주제(문) 길이:"), body_);
    label->setFont(font_of(font_, 13, true));
    label->setStyleSheet(color);
    line->addWidget(label);
    auto* about = new QLabel(QStringLiteral(" (약)"), body_);
    about->setFont(font_of(font_, 12));
    about->setStyleSheet(color);
    line->addWidget(about);
    topic_entry_ = new QLineEdit(body_);
    topic_entry_->setFont(font_of(font_, 12));
    topic_entry_->setStyleSheet(entry_style());
    topic_entry_->setFixedWidth(60);
    line->addWidget(topic_entry_);
    auto* unit = new QLabel(QStringLiteral("단어"), body_);
    unit->setFont(font_of(font_, 12));
    unit->setStyleSheet(color);
    line->addWidget(unit);
    topic_default_ = new QPushButton(QStringLiteral("기본값"), body_);
    topic_default_->setFont(font_of(font_, 12, true));
    topic_default_->setFixedSize(60, 25);
    topic_default_->setStyleSheet(small_button_style());
    topic_default_->setAutoDefault(false);
    topic_default_->setFocusPolicy(Qt::TabFocus);
    // The topic default button reuses the mode-change handler, so the default always follows the
    // checked radio.
    connect(topic_default_, &QPushButton::clicked, this, [this] { on_topic_mode_change(); });
    line->addWidget(topic_default_);
    line->addStretch(1);
    body->addLayout(line);
}

void QuestionOptionsPopup::build_transform(QVBoxLayout* body) {
    transform_ = new paraphrase::TransformOptionsFrame(body_, font_, variant_of(spec_.transform_texts));
    transform_->set_follow_dark_appearance(true);
    transform_->enable_descriptions();
    // the range dialogs' switch is bold with a 20-pixel box; the others' only bold
    if (spec_.bold_switch) transform_->set_switch_emphasis(true, spec_.range ? 20 : 18);
    body->addWidget(transform_);
}

// ---- values ----------------------------------------------------------------------------------------

void QuestionOptionsPopup::apply_values(const ojson& v) {
    paraphrase::TransformValues tv;
    std::array<bool, 3> tv_none{false, false, false};
    for (const DialogKey& k : spec_.keys) {
        // A key missing from the loaded object uses the spec's absent value, so every spec key
        // reaches a widget.
        const ojson& val = v.contains(k.key) ? v[k.key] : k.absent;
        if (const int i = range_index(spec_, k.key); i >= 0) {
            // A non-string value shows as an empty entry, not as the number's text.
            remembered_[i] = val.is_string() ? QString::fromStdString(val.get<std::string>()) : QString();
            continue;
        }
        if (ends_with(k.key, "paraphrase_enabled")) {
            tv.paraphrase_enabled = val.is_boolean() && val.get<bool>();
            continue;
        }
        if (const int row = transform_row(k.key); row >= 0) {
            const std::vector<int> allowed = radio_values(spec_, k.key);
            const std::optional<int> v = stored_int(val);
            // A stored level must be one of the radio values the spec allows for the key. For
            // example, 3 with allowed {0, 1, 2} becomes -1, and that row is cleared after
            // set_values.
            const bool fits = v && std::find(allowed.begin(), allowed.end(), *v) != allowed.end();
            const int n = fits ? *v : -1;
            (row == 0 ? tv.difficulty_level : row == 1 ? tv.length_level : tv.content_change_mode) = n;
            tv_none[row] = !fits;
            continue;
        }
        if (spec_.radios && k.key == spec_.radios->key && section_group_) {
            const std::optional<int> v = stored_int(val);
            QAbstractButton* b = v ? section_group_->button(*v) : nullptr;
            const QSignalBlocker block(section_group_);
            // With exclusivity off, every button can be unchecked, so a stored value without a
            // button leaves none checked. Turning it back on restores single choice.
            section_group_->setExclusive(false);
            for (QAbstractButton* other : section_group_->buttons()) other->setChecked(other == b);
            section_group_->setExclusive(true);
            continue;
        }
        if (ends_with(k.key, "_blank_mode") && blank_box_) {
            const QSignalBlocker block(blank_box_);
            // Only a stored integer 1 ticks the box. 0, missing, or a string all leave it
            // unticked.
            blank_box_->setChecked(stored_int(val) == 1);
            continue;
        }
        if (ends_with(k.key, "number_of_words") && topic_entry_) {
            topic_entry_->setText(val.is_string() ? QString::fromStdString(val.get<std::string>()) : QString());
            continue;
        }
    }
    if (transform_) {
        transform_->set_values(tv);
        for (int row = 0; row < 3; ++row)
            if (tv_none[row]) transform_->clear_selection(row);
    }
    // The range entries are filled last, from remembered_, which the loop updated for the range
    // keys.
    restore_current_values_to_entries();
}

void QuestionOptionsPopup::restore_current_values_to_entries() {
    if (!spec_.range) return;
    for (int i = 0; i < 4; ++i) range_entries_[i / 2][i % 2]->setText(remembered_[i]);
}

QRadioButton* QuestionOptionsPopup::section_radio(int value) const {
    return section_group_ ? qobject_cast<QRadioButton*>(section_group_->button(value)) : nullptr;
}

int QuestionOptionsPopup::section_value() const { return section_group_ ? section_group_->checkedId() : -1; }

ojson QuestionOptionsPopup::current_values() const {
    ojson out = ojson::object();
    const paraphrase::TransformValues tv = transform_ ? transform_->values() : paraphrase::TransformValues{};
    // A transform row or radio group with no choice (-1) writes back the loaded value, or null. An
    // untouched, unselected control therefore keeps what the file had.
    auto chosen_or_loaded = [this](const std::string& key, int chosen) -> ojson {
        if (chosen >= 0) return chosen;
        return loaded_.contains(key) ? loaded_[key] : ojson(nullptr);  // no choice: as loaded
    };
    for (const DialogKey& k : spec_.keys) {
        if (const int i = range_index(spec_, k.key); i >= 0) {
            // The range bounds are saved as trimmed strings, not numbers.
            out[k.key] = range_entries_[i / 2][i % 2]->text().trimmed().toStdString();
        } else if (ends_with(k.key, "paraphrase_enabled")) {
            out[k.key] = tv.paraphrase_enabled;
        } else if (const int row = transform_row(k.key); row >= 0) {
            out[k.key] = chosen_or_loaded(
                k.key, row == 0 ? tv.difficulty_level : row == 1 ? tv.length_level : tv.content_change_mode);
        } else if (spec_.radios && k.key == spec_.radios->key) {
            out[k.key] = chosen_or_loaded(k.key, section_value());
        } else if (ends_with(k.key, "_blank_mode") && blank_box_) {
            out[k.key] = blank_box_->isChecked() ? 1 : 0;
        } else if (ends_with(k.key, "number_of_words") && topic_entry_) {
            out[k.key] = topic_entry_->text().trimmed().toStdString();
        } else {
            // Keys no widget owns pass through unchanged, from loaded_ or the spec's absent value.
            out[k.key] = loaded_.contains(k.key) ? loaded_[k.key] : k.absent;
        }
    }
    return out;
}

bool QuestionOptionsPopup::save_values_to_json() {
    QString error;
    // The whole key set is written each time, not just the changed control.
    if (!save_dialog_values(options::OptionsStore(options_file_), spec_.keys, current_values(), &error)) {
        state::app_logger().info(QStringLiteral("%1 옵션 저장 실패: %2").arg(spec_.type, error));
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("오류"),
                          options::save_failure_text(options_file_, error));
        // On failure the error is logged and shown, and false keeps the dialog open for callers
        // such as on_confirm.
        return false;
    }
    return true;
}

// ---- operations ------------------------------------------------------------------------------------

void QuestionOptionsPopup::warn(const QString& title, const QString& text) {
    prompts::show_box(this, QStringLiteral("warning"), title, text);
}

bool QuestionOptionsPopup::validate_entries(int row) {
    if (!spec_.range || row < 0 || row > 1) return true;
    // check_and_fix_range warns through warn and may supply a corrected upper bound. That bound is
    // written back even when the row still fails.
    const RangeCheck r = check_and_fix_range(range_entries_[row][0]->text(), range_entries_[row][1]->text(),
                                             [this](const QString& t, const QString& x) { warn(t, x); });
    if (r.corrected_right) range_entries_[row][1]->setText(*r.corrected_right);
    return r.ok;
}

void QuestionOptionsPopup::set_range_defaults(int row) {
    if (!spec_.range || row < 0 || row > 1) return;
    if (row == 0) {
        remembered_[0] = spec_.range->normal_min;
        remembered_[1] = spec_.range->normal_max;
    } else {
        remembered_[2] = spec_.range->hard_min;
        remembered_[3] = spec_.range->hard_max;
    }
    restore_current_values_to_entries();
}

bool QuestionOptionsPopup::on_confirm() {
    // notified_ blocks a second confirm after the dialog has already notified and is closing.
    if (notified_) return false;
    if (spec_.range) {
        const bool normal = validate_entries(0);
        const bool hard = validate_entries(1);  // checked even when the first row failed
        if (!normal || !hard) return false;
    }
    if (spec_.topic_count &&
        !validate_topic_count(topic_entry_->text(), [this](const QString& t, const QString& x) { warn(t, x); }))
        return false;
    // The order is validate, save, notify, close. A failed save leaves owners unnotified and the
    // dialog open.
    if (!save_values_to_json()) return false;
    notify_option_owners(true);
    finish();
    return true;
}

void QuestionOptionsPopup::on_popup_close() {
    if (notified_) return;
    notify_option_owners(false);
    finish();
}

void QuestionOptionsPopup::finish() {
    // closing_ is set before close() so the focus-out from tearing down does not trigger range
    // warnings.
    closing_ = true;
    close();
}

// Esc and other rejects route through on_popup_close, which notifies as a cancel instead of merely
// hiding.
void QuestionOptionsPopup::reject() { on_popup_close(); }

void QuestionOptionsPopup::closeEvent(QCloseEvent* event) {
    closing_ = true;
    if (!notified_) notify_option_owners(false);  // the close box
    // not QDialog's closeEvent, which would run reject() and keep a visible dialog open
    event->accept();
}

bool QuestionOptionsPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && spec_.range) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // no check while the dialog closes, nor when only the window lost the focus
        if (!closing_ && !notified_ && isVisible() && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            // The filter is installed only on the two upper-bound entries, so only those rows are
            // checked here.
            for (int row = 0; row < 2; ++row)
                if (watched == range_entries_[row][1]) validate_entries(row);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QuestionOptionsPopup::reset_to_defaults() {
    // Defaults are shown but not saved. They reach the file only on confirm, except the blank box,
    // which saves on its own click.
    const ojson defaults = default_values(spec_);
    if (spec_.range)
        remembered_ = {spec_.range->normal_min, spec_.range->normal_max, spec_.range->hard_min, spec_.range->hard_max};
    apply_values(defaults);
}

void QuestionOptionsPopup::on_blank_toggled() {
    // A click saves every current value, not just the box.
    if (save_values_to_json()) return;
    // the write failed: the box shows what the file holds
    const ojson stored = load_spec_values(spec_, options_file_);
    const std::string key = spec_.storage_key + "_blank_mode";
    const QSignalBlocker block(blank_box_);
    // On a failed write the box is set back to the file's stored state without re-emitting a
    // signal.
    blank_box_->setChecked(stored.contains(key) && stored_int(stored[key]) == 1);
}

void QuestionOptionsPopup::on_topic_mode_change() {
    if (!topic_entry_) return;
    const int mode = section_value();
    // With no mode checked, the default for mode 1 is used.
    topic_entry_->setText(topic_count_default(mode < 0 ? 1 : mode));
}

void QuestionOptionsPopup::notify_option_owners(bool confirm_order) {
    if (notified_) return;
    notified_ = true;
    const QString type = type_name();
    QObject* manager = override_manager_.data();
    // override_manager_ counts as a manager only if it resolves to a composer. On confirm it takes
    // precedence over composer_.
    ManualMocktestComposer* manager_if = manager ? composer_of(manager) : nullptr;
    ManualMocktestComposer* composer = composer_ ? composer_of(composer_.data()) : nullptr;
    auto recolour = [this, &type] {
        if (main_frame_) main_frame_->make_questions().update_option_button_color(type);
    };
    // Confirm recolours first and then informs either the manager or the composer. Cancel informs
    // the manager, then recolours, then refreshes the composer.
    if (confirm_order) {
        recolour();
        if (manager_if)
            manager_if->_handle_option_popup_destroy(this);
        else if (composer)
            composer->update_all_option_button_colors();
        return;
    }
    if (manager_if) manager_if->_handle_option_popup_destroy(this);
    recolour();
    if (composer) composer->update_all_option_button_colors();
}

// The placement window takes over from this dialog: the values are confirmed first or the
// dialog closes, as the type's flow has it; the window opens modal over its owner.
void QuestionOptionsPopup::hand_over_to(QWidget* popup) {
    // ConfirmFirst types validate and save before handing over. The other types close without
    // saving.
    if (spec_.manual_flow == ManualFlow::ConfirmFirst)
        on_confirm();
    else
        on_popup_close();
    // The placement window is parented on the dialog's owner, so it survives this dialog deleting
    // itself on close.
    popup->setWindowModality(Qt::ApplicationModal);
    window_placement::show_over_owner(popup);
}

void QuestionOptionsPopup::on_manual_placement() {
    if (notified_) return;
    const QString type = type_name();
    auto* popup = new ManualQuestionPopup문제선택(owner_window(), main_frame_.data(), kw_.excel_file.value_or(QString()),
                                                  font_, kw_.passage_ids.value_or(QString()), type,
                                                  kw_.난이도.value_or(QString()));
    hand_over_to(popup);
}

void QuestionOptionsPopup::on_manual_placement_mock() {
    if (notified_) return;
    // Mock placement needs the main frame, the mock flag, a row index and non-empty passage
    // numbers. Otherwise an error box shows and nothing opens.
    if (!main_frame_ || !kw_.실모flag.value_or(false) || !kw_.row_idx || kw_.수동출제할지문번호.value_or(QString()).isEmpty()) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("오류"),
                          QStringLiteral("필요한 정보가 부족합니다."));
        return;
    }
    FrameHost* frame = main_frame_.data();
    QObject* composer = composer_.data();
    // The popup receives the run state's manual edited texts by pointer and a save callback bound
    // to the composer.
    auto* popup = new ManualPlacementPopup(owner_window(), font_, kw_.excel_file.value_or(QString()), *kw_.row_idx,
                                           *kw_.수동출제할지문번호, type_name(), kw_.난이도.value_or(QString()),
                                           mocktest_save_callback(composer),
                                           &frame->run().manual_edited_texts(), QStringLiteral("실모"), composer);
    hand_over_to(popup);
}

// ---- the classes -------------------------------------------------------------------------------------

#define TOLVEX_QUESTION_OPTIONS_CTOR(NAME)                                                         \
    QuestionOptions##NAME::QuestionOptions##NAME(const OptionDialogKeywords& keywords)            \
        : QuestionOptionsPopup(*spec_for_class(QStringLiteral("QuestionOptions" #NAME)), keywords) {}
// Each constructor dereferences spec_for_class's result, so its class name must be present in the
// specs.
TOLVEX_QUESTION_OPTIONS_CTOR(빈칸추론)
TOLVEX_QUESTION_OPTIONS_CTOR(내용일치)
TOLVEX_QUESTION_OPTIONS_CTOR(내용일치한)
TOLVEX_QUESTION_OPTIONS_CTOR(추론)
TOLVEX_QUESTION_OPTIONS_CTOR(추론불가)
TOLVEX_QUESTION_OPTIONS_CTOR(요지)
TOLVEX_QUESTION_OPTIONS_CTOR(영작1)
TOLVEX_QUESTION_OPTIONS_CTOR(영작2)
TOLVEX_QUESTION_OPTIONS_CTOR(주제영작)
TOLVEX_QUESTION_OPTIONS_CTOR(어법2단계)
TOLVEX_QUESTION_OPTIONS_CTOR(단어정리)
TOLVEX_QUESTION_OPTIONS_CTOR(어휘3단계)
TOLVEX_QUESTION_OPTIONS_CTOR(함축의미)
TOLVEX_QUESTION_OPTIONS_CTOR(순서)
TOLVEX_QUESTION_OPTIONS_CTOR(삽입)
TOLVEX_QUESTION_OPTIONS_CTOR(요약)
TOLVEX_QUESTION_OPTIONS_CTOR(어휘1단계)
TOLVEX_QUESTION_OPTIONS_CTOR(어휘2단계)
TOLVEX_QUESTION_OPTIONS_CTOR(밑줄의미)
TOLVEX_QUESTION_OPTIONS_CTOR(무관한문장)
TOLVEX_QUESTION_OPTIONS_CTOR(주제)
TOLVEX_QUESTION_OPTIONS_CTOR(제목)
TOLVEX_QUESTION_OPTIONS_CTOR(연결어)
TOLVEX_QUESTION_OPTIONS_CTOR(어법1단계)
TOLVEX_QUESTION_OPTIONS_CTOR(어휘종합)
TOLVEX_QUESTION_OPTIONS_CTOR(내용종합)
#undef TOLVEX_QUESTION_OPTIONS_CTOR

QuestionOptionsPopup* make_option_dialog(const QString& class_name, const OptionDialogKeywords& kw) {
    using Make = std::function<QuestionOptionsPopup*(const OptionDialogKeywords&)>;
// Each entry maps a class name string to a lambda that allocates that class.
#define TOLVEX_ENTRY(NAME) {QStringLiteral("QuestionOptions" #NAME), [](const OptionDialogKeywords& k) -> QuestionOptionsPopup* { return new QuestionOptions##NAME(k); }}
    // The table is built on first use and never freed.
    static const auto& table = *new std::map<QString, Make>{
        TOLVEX_ENTRY(빈칸추론),   TOLVEX_ENTRY(내용일치),   TOLVEX_ENTRY(내용일치한), TOLVEX_ENTRY(추론),
        TOLVEX_ENTRY(추론불가),   TOLVEX_ENTRY(요지),       TOLVEX_ENTRY(영작1),      TOLVEX_ENTRY(영작2),
        TOLVEX_ENTRY(주제영작),   TOLVEX_ENTRY(어법2단계),  TOLVEX_ENTRY(단어정리),   TOLVEX_ENTRY(어휘3단계),
        TOLVEX_ENTRY(함축의미),   TOLVEX_ENTRY(순서),       TOLVEX_ENTRY(삽입),       TOLVEX_ENTRY(요약),
        TOLVEX_ENTRY(어휘1단계),  TOLVEX_ENTRY(어휘2단계),  TOLVEX_ENTRY(밑줄의미),   TOLVEX_ENTRY(무관한문장),
        TOLVEX_ENTRY(주제),       TOLVEX_ENTRY(제목),       TOLVEX_ENTRY(연결어),     TOLVEX_ENTRY(어법1단계),
        TOLVEX_ENTRY(어휘종합),   TOLVEX_ENTRY(내용종합),
    };
#undef TOLVEX_ENTRY
    auto it = table.find(class_name);
    // An unknown class name yields nullptr. Constructor exceptions propagate to the caller.
    return it == table.end() ? nullptr : it->second(kw);
}

void register_option_dialogs() {
    // One factory is registered per spec, capturing its class name by value.
    for (const DialogSpec& s : all_specs()) {
        const QString cls = s.class_name;
        make_questions::register_option_dialog(cls, [cls](const make_questions::OptionDialogArgs& a) -> QWidget* {
            OptionDialogKeywords kw;
            kw.parent = a.parent;
            // An empty font is left unset so the constructor's Arial fallback applies. No options
            // file is passed, so dashboard dialogs use the file choose_options_file picks for an
            // empty path.
            if (!a.default_font.isEmpty()) kw.default_font = a.default_font;
            kw.main_frame = a.main_frame;
            return make_option_dialog(cls, kw);
        });
    }
}

}  // namespace question_options
