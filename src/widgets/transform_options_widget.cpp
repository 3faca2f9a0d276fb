/*
 * Builds the paraphrase options block: a checkbox switch above a grid of three radio rows
 * (difficulty, length, content-change mode), each row backed by a QButtonGroup whose button ids
 * are the stored values. set_values and values() move a TransformValues in and out through those
 * ids, and values_changed is emitted only for user changes, never while values are set
 * programmatically. toggle() is the one place that restyles everything from the switch state, the
 * dark-appearance flag and the switch box size, so every setter that changes one of these calls it
 * again.
 */
#include "widgets/transform_options_widget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/ui_theme.h"
#include "widgets/appearance_widget.h"
#include "widgets/tooltip_widget.h"

namespace paraphrase {

namespace {

struct Row {
    const char* title;
    std::vector<std::pair<int, QString>> choices;
};

// Row order here fixes the indices into labels_ and groups_ (0 difficulty, 1 length, 2 content
// change) that set_values, values() and radio() rely on; the titles match row_titles(). The first
// two rows use ids 1..3, the content row 0..3, and only its first label varies with the variant.
std::vector<Row> rows_for(TransformVariant v) {
    return {
        {"지문 난이도:", {{1, QStringLiteral("더 쉽게")}, {2, QStringLiteral("같은 난이도")}, {3, QStringLiteral("더 높게")}}},
        {"지문 길이:", {{1, QStringLiteral("더 짧게")}, {2, QStringLiteral("비슷하게")}, {3, QStringLiteral("더 길게")}}},
        {"내용 변경 방식:",
         {{0, TransformOptionsFrame::first_label(v)},
          {1, QStringLiteral("세부 사항 변경")},
          {2, QStringLiteral("요지 변경")},
          {3, QStringLiteral("간접연계")}}},
    };
}

// The box size fills both width and height through %1, so the indicator stays square; toggle()
// passes switch_box_ here on every restyle.
QString switch_style(int box = 18) {
    return QStringLiteral(
        "QCheckBox { spacing: 8px; background: transparent; }"
        "QCheckBox::indicator { width: %1px; height: %1px; border: 2px solid #9E9E9E; border-radius: 4px;"
        " background: white; }"
        "QCheckBox::indicator:hover { border-color: #BB6C25; }"
        "QCheckBox::indicator:checked { background: #DDA15C; border-color: #DDA15C;"
        " image: none; }"
        "QCheckBox::indicator:checked:hover { background: #BB6C25; border-color: #BB6C25; }")
        .arg(box);
}

// %1 is the text colour, %2 the ring colour, %3 the dot colour; the radial gradient draws a solid
// dot out to 0.55 of the radius and white beyond, giving a ring with a centre dot when checked.
QString radio_style(const QString& text, const QString& border, const QString& fill) {
    return QStringLiteral(
               "QRadioButton { color: %1; spacing: 5px; background: transparent; }"
               "QRadioButton::indicator { width: 12px; height: 12px; border: 2px solid %2; border-radius: 8px;"
               " background: white; }"
               "QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5,"
               " fx:0.5, fy:0.5, stop:0 %3, stop:0.55 %3, stop:0.6 white, stop:1 white); }")
        .arg(text, border, fill);
}

}  // namespace

QString TransformOptionsFrame::first_label(TransformVariant v) {
    return v == TransformVariant::A ? QStringLiteral("내용 변화 없음") : QStringLiteral("변화 없음");
}

// The list is indexed by content-change value, so entry 0 is the shared "keep everything" text and
// entries 1..3 follow the radios' ids.
QStringList TransformOptionsFrame::descriptions(TransformVariant v) {
    const QString keep = QStringLiteral("글의 요지 및 세부사항을 그대로 유지합니다.");
    switch (v) {
        case TransformVariant::A:
            return {keep, QStringLiteral("글의 요지는 유지하되, 세부사항에 변화를 줍니다."),
                    QStringLiteral("글의 요지 자체를 바꿉니다"),
                    QStringLiteral("EBS 간접연계처럼 소재만 연계하여 새로운 글을 씁니다.")};
        case TransformVariant::B:
            return {keep, QStringLiteral("글의 요지는 유지하되, 세부 내용(예시, 통계 등)을 변경합니다."),
                    QStringLiteral("글의 주제는 유지하되, 요지(주장/결론)를 변경합니다."),
                    QStringLiteral("원문의 소재만 활용하여 전혀 다른 내용의 지문을 생성합니다.")};
        case TransformVariant::C:
            return {keep, QStringLiteral("요지는 유지하되, 예시/설명 등 세부 사항을 변경합니다."),
                    QStringLiteral("글의 핵심 주장/요지를 변경합니다."),
                    QStringLiteral("관련 소재로 완전히 새로운 지문을 생성합니다.")};
        case TransformVariant::D:
            return {keep, QStringLiteral("글의 요지는 유지하되, 세부 사항을 변경합니다."),
                    QStringLiteral("글의 요지를 변경하여 새로운 내용으로 작성합니다."),
                    QStringLiteral("원문과 간접적으로 연관된 새로운 내용으로 작성합니다.")};
    }
    return {};
}

QStringList TransformOptionsFrame::row_titles() {
    return {QStringLiteral("지문 난이도:"), QStringLiteral("지문 길이:"), QStringLiteral("내용 변경 방식:")};
}

TransformOptionsFrame::TransformOptionsFrame(QWidget* parent, const QString& font_family, TransformVariant variant)
    : QFrame(parent), variant_(variant), font_family_(font_family.isEmpty() ? appearance::ui_font_family() : font_family) {
    setObjectName(QStringLiteral("transformOptionsFrame"));
    setStyleSheet(QStringLiteral("#transformOptionsFrame { background: transparent; }"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    switch_ = new QCheckBox(QStringLiteral("지문을 변형하여 출제"), this);
    switch_->setFont(QFont(font_family_, 13));
    switch_->setStyleSheet(switch_style());
    v->addWidget(switch_);

    auto* grid_host = new QWidget(this);
    auto* grid = new QGridLayout(grid_host);
    grid->setContentsMargins(20, 0, 0, 0);  // indented under the switch
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    QFont label_font(font_family_, 13);
    label_font.setBold(true);
    QFont radio_font(font_family_, 12);
    int r = 0;
    // Column 0 holds the title and columns 1..4 the radios, so the stretch on column 5 keeps the
    // rows packed to the left.
    for (const Row& row : rows_for(variant_)) {
        auto* label = new QLabel(QString::fromUtf8(row.title), grid_host);
        label->setFont(label_font);
        grid->addWidget(label, r, 0);
        labels_.push_back(label);
        auto* group = new QButtonGroup(this);
        int c = 1;
        for (const auto& [value, text] : row.choices) {
            auto* rb = new QRadioButton(text, grid_host);
            rb->setFont(radio_font);
            group->addButton(rb, value);
            grid->addWidget(rb, r, c++);
        }
        // idToggled fires for the button being unchecked and for the one being checked; reacting
        // only to on=true gives one values_changed per change of selection.
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
            if (on) emit values_changed();
        });
        groups_.push_back(group);
        ++r;
    }
    grid->setColumnStretch(5, 1);
    v->addWidget(grid_host);

    // The switch is connected before the initial set_values, whose QSignalBlocker keeps this
    // lambda from running during construction.
    connect(switch_, &QCheckBox::toggled, this, [this] {
        toggle();
        emit values_changed();
    });
    // Default values give every row a checked radio (through the fallbacks) and run toggle() once
    // for the initial styling.
    set_values(TransformValues{});
}

TransformOptionsFrame::~TransformOptionsFrame() = default;

void TransformOptionsFrame::set_values(const TransformValues& values) {
    // With the switch's signals blocked, its toggled lambda does not run, so toggle() is called
    // explicitly at the end instead.
    const QSignalBlocker block(switch_);
    switch_->setChecked(values.paraphrase_enabled);
    const int wanted[3] = {values.difficulty_level, values.length_level, values.content_change_mode};
    const int fallback[3] = {2, 2, 0};
    for (int i = 0; i < 3; ++i) {
        QAbstractButton* b = groups_[i]->button(wanted[i]);
        // An id with no radio falls back to the middle choice or "no change"; for example
        // difficulty 5 or content mode -1 selects id 2 and id 0 respectively.
        if (!b) b = groups_[i]->button(fallback[i]);
        // Blocking the group suppresses idToggled, so setting values never emits values_changed.
        const QSignalBlocker gb(groups_[i]);
        b->setChecked(true);
    }
    toggle();
}

TransformValues TransformOptionsFrame::values() const {
    TransformValues v;
    v.paraphrase_enabled = switch_->isChecked();
    // checkedId() is -1 for a row left empty by clear_selection.
    v.difficulty_level = groups_[0]->checkedId();
    v.length_level = groups_[1]->checkedId();
    v.content_change_mode = groups_[2]->checkedId();
    return v;
}

void TransformOptionsFrame::clear_selection(int row) {
    if (row < 0 || row > 2) return;
    QButtonGroup* g = groups_[row];
    const QSignalBlocker block(g);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while all
    // buttons are cleared, then restored.
    g->setExclusive(false);
    for (QAbstractButton* b : g->buttons()) b->setChecked(false);
    g->setExclusive(true);
}

QRadioButton* TransformOptionsFrame::radio(int row, int value) const {
    if (row < 0 || row > 2) return nullptr;
    return qobject_cast<QRadioButton*>(groups_[row]->button(value));
}

QList<QRadioButton*> TransformOptionsFrame::radios() const {
    QList<QRadioButton*> out;
    for (QButtonGroup* g : groups_)
        for (QAbstractButton* b : g->buttons()) out << qobject_cast<QRadioButton*>(b);
    return out;
}

void TransformOptionsFrame::enable_descriptions(std::function<void(QWidget*, const QString&)> attach) {
    const QStringList texts = descriptions(variant_);
    // Values 0..3 are the content-change row's ids, matching the order of descriptions().
    for (int value = 0; value < 4; ++value) {
        QRadioButton* rb = radio(2, value);
        if (attach)
            attach(rb, texts[value]);
        else
            tips_.push_back(std::make_unique<ToolTip유형설명>(rb, texts[value], font_family_, 500));
    }
}

void TransformOptionsFrame::set_switch_emphasis(bool bold, int box_size) {
    QFont f = switch_->font();
    f.setBold(bold);
    switch_->setFont(f);
    // The size is stored rather than applied directly because toggle() rebuilds the switch's whole
    // style sheet from switch_box_.
    switch_box_ = box_size;
    toggle();
}

void TransformOptionsFrame::set_follow_dark_appearance(bool follow) {
    follow_dark_ = follow;
    toggle();
}

QString TransformOptionsFrame::enabled_text_color() const {
    // White only when following the dark appearance and the current appearance is "Dark";
    // otherwise black.
    if (follow_dark_ && ui_theme::current_appearance() == QStringLiteral("Dark")) return QStringLiteral("white");
    return QStringLiteral("black");
}

void TransformOptionsFrame::toggle() {
    const bool on = switch_->isChecked();
    const QString text = on ? enabled_text_color() : QStringLiteral("gray");
    for (QLabel* l : labels_) l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(text));
    for (QRadioButton* rb : radios()) {
        rb->setEnabled(on);
        rb->setStyleSheet(on ? radio_style(text, QStringLiteral("gray"), QStringLiteral("#DDA15C"))
                             : radio_style(text, QStringLiteral("#d0d0d0"), QStringLiteral("#d0d0d0")));
    }
    // The switch keeps the enabled colour whether on or off, since it must stay usable to turn the
    // rows back on; its colour rule is appended after the indicator rules.
    switch_->setStyleSheet(switch_style(switch_box_) +
                           QStringLiteral("QCheckBox { color: %1; }").arg(enabled_text_color()));
}

}  // namespace paraphrase
