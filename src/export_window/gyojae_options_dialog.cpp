/*
 * Builds the textbook options dialog: four panels side by side, two font sections from
 * font_section and two checkbox panels, inside a scroll area with the buttons below. Every input
 * is tied through bind to one of the holder's option_vars, so edits change those variables at
 * once. The constructor gives snapshot_ the same fifteen variables before any widget exists, and
 * cancel and OK go to LayoutOptionDialog's handlers. Watches keep the two colour buttons and the
 * enabled state of the translation section in step with their variables. The "[?]" marks report
 * hover through this dialog's event filter, which shows and hides one custom tooltip; before_close
 * hides it.
 */
#include "export_window/gyojae_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "export_window/layout_options_owner.h"
#include "export_window/searchable_font_combo_box_widget.h"
#include "widgets/tooltip_widget.h"
#include "widgets/window_placement_widget.h"

namespace {

// One help text per panel, in panel order; each list is joined with newlines to form the tooltip
// of that panel's "[?]" mark.
const QStringList kHelp[4] = {
    {QStringLiteral("'지문분석'에 들어갈 지문 서식을 별도로 설정합니다."),
     QStringLiteral("해당 부분을 수업용으로 사용하실 경우 학생들이 필기를 할 수 있도록"),
     QStringLiteral("글씨 크기를 키우고 줄 간격을 넓히면 좋습니다.")},
    {QStringLiteral("'한글해석' 부분의 서식을 별도로 설정합니다."),
     QStringLiteral("지문 우측에 들어갈 한글 해석의 폰트, 크기, 색상, 줄간격을"), QStringLiteral("별도로 설정할 수 있습니다."),
     QStringLiteral("※ '좌지문 우해석' 옵션이 켜져 있을 때만 사용됩니다.")},
    {QStringLiteral("'한줄해석연습'에서 정답지(해석)를 포함할지 선택할 수 있습니다.")},
    {QStringLiteral("'한줄영작연습'에서 정답지(해석) 포함 여부 및 힌트 제공 방식을 선택할 수 있습니다."),
     QStringLiteral("힌트 제공 방식 (복수 선택 가능):"),
     QStringLiteral("1) '단어 스크램블' : 해당 문장의 모든 단어를 랜덤으로 섞어서 제시됩니다."),
     QStringLiteral("2) '단어 어형변화 가능' : 관사, 대명사가 제외되며, 동사, 준동사, 명사는 원형으로 제시됩니다."),
     QStringLiteral("3) '한글 해석만': 영어 단어 힌트 없이 한글 해석만 제시됩니다.")},
};

}  // namespace

GyojaeOptionsDialog::GyojaeOptionsDialog(QWidget* owner, LayoutOptionsOwner& holder)
    : LayoutOptionDialog(owner, QStringLiteral("교재제작 옵션")), holder_(holder), fonts_(holder.fonts()) {
    auto& v = holder.option_vars();
    snapshot_.add(v.jimun_analysis_font_var);
    snapshot_.add(v.jimun_analysis_font_size_var);
    snapshot_.add(v.jimun_analysis_font_color_var);
    snapshot_.add(v.jimun_analysis_line_spacing_var);
    snapshot_.add(v.jimun_analysis_sentence_split_var);
    snapshot_.add(v.jimun_analysis_interpretation_right_var);
    snapshot_.add(v.hanjul_haesuk_font_var);
    snapshot_.add(v.hanjul_haesuk_font_size_var);
    snapshot_.add(v.hanjul_haesuk_font_color_var);
    snapshot_.add(v.hanjul_haesuk_line_spacing_var);
    snapshot_.add(v.hanjul_interpretation_include_answer_var);
    snapshot_.add(v.hanjul_writing_include_answer_var);
    snapshot_.add(v.hanjul_writing_word_scramble_var);
    snapshot_.add(v.hanjul_writing_word_form_change_var);
    snapshot_.add(v.hanjul_writing_korean_only_var);
    resize(1150, 400);
    // Appends to the inherited style sheet instead of replacing it. The rules match by object
    // name: font_section sets size_entry and color_button, and add_title_row sets help_mark.
    setStyleSheet(styleSheet() + QStringLiteral(
        "QComboBox#font_picker { background: white; color: black; border: 1px solid #FEF9E0; border-radius: 4px; padding: 2px 4px; }"
        "QComboBox#font_picker:hover { border-color: #CA7900; }"
        "QComboBox#font_picker QLineEdit { background: white; color: black; }"
        "QComboBox#font_picker:disabled, QComboBox#font_picker QLineEdit:disabled { background: #EEEEEE; color: gray; }"
        "QComboBox#font_picker:disabled QLineEdit { color: gray; }"
        "QLineEdit#size_entry { background: white; color: black; border: 1px solid #999999; border-radius: 3px; }"
        "QLineEdit#size_entry:disabled { color: gray; background: #EEEEEE; }"
        "QPushButton#color_button { background: white; border: 1px solid #777777; border-radius: 4px; padding: 3px 8px; }"
        "QPushButton#color_button:disabled { background: #EEEEEE; }"
        "QLabel#help_mark { color: #4B76B0; }"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(15, 15, 15, 12);
    // the four panels scroll, sideways too, in a window too small for them (a 1024x768 screen at
    // 150 %); the buttons stay in sight under them
    auto* body = new QWidget(this);
    auto* panels = new QHBoxLayout(body);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(10);
    // The two font sections get stretch 0 and stay at their own width; p3 and p4 below get stretch
    // 1 and take any extra width.
    panels->addWidget(font_section(body, QStringLiteral("'지문분석' 옵션"), kHelp[0].join(u'\n'), true), 0);
    panels->addWidget(font_section(body, QStringLiteral("'한글해석' 옵션 (좌지문 우해석)"), kHelp[1].join(u'\n'), false), 0);


    auto& vv = holder_.option_vars();
    QFrame* p3 = make_panel(QString(), nullptr, body);
    add_title_row(p3, QStringLiteral("'한줄해석연습' 옵션"), kHelp[2].join(u'\n'));
    interpretation_answer_check = make_check(QStringLiteral("정답지(해석) 포함"), 13);
    bind(interpretation_answer_check, vv.hanjul_interpretation_include_answer_var);
    p3->layout()->addWidget(interpretation_answer_check);
    // The static_cast relies on make_panel giving the panel a QVBoxLayout, as add_title_row and
    // font_section also assume; the stretch keeps the checks at the top of the panel.
    static_cast<QVBoxLayout*>(p3->layout())->addStretch();
    panels->addWidget(p3, 1);

    QFrame* p4 = make_panel(QString(), nullptr, body);
    add_title_row(p4, QStringLiteral("'한줄영작연습' 옵션"), kHelp[3].join(u'\n'));
    writing_answer_check = make_check(QStringLiteral("정답지(해석) 포함"), 13);
    bind(writing_answer_check, vv.hanjul_writing_include_answer_var);
    p4->layout()->addWidget(writing_answer_check);
    auto* hint = new QLabel(QStringLiteral("힌트 제공 방식 (중복시 각각 생성):"), p4);
    QFont hb = hint->font();
    hb.setBold(true);
    hb.setPixelSize(13);
    hint->setFont(hb);
    p4->layout()->addWidget(hint);
    scramble_check = make_check(QStringLiteral("단어 스크램블"), 13);
    form_change_check = make_check(QStringLiteral("단어 어형변화 가능"), 13);
    korean_only_check = make_check(QStringLiteral("한글 해석만"), 13);
    bind(scramble_check, vv.hanjul_writing_word_scramble_var);
    bind(form_change_check, vv.hanjul_writing_word_form_change_var);
    bind(korean_only_check, vv.hanjul_writing_korean_only_var);
    p4->layout()->addWidget(scramble_check);
    p4->layout()->addWidget(form_change_check);
    p4->layout()->addWidget(korean_only_check);
    static_cast<QVBoxLayout*>(p4->layout())->addStretch();
    panels->addWidget(p4, 1);
    // as wide as the panels need where the screen has the room (the area asks it; its opener fits
    // the window to the screen)
    QScrollArea* area = window_placement::scroll_when_short(body, this, window_placement::Sideways::WhenNarrow);
    root->addWidget(area, 1);
    // in a view narrower than the panels the panel its edge would cut as the window opens stands
    // past it ("'한줄해석연습' 옵션" whole or not at all): room before it, an empty item (no spacing)
    const QList<QWidget*> order = {panels->itemAt(0)->widget(), panels->itemAt(1)->widget(), p3, p4};
    QList<QSpacerItem*> room_before;
    // One spacer goes before every panel except the first, so room_before[i] sits just before
    // order[i + 1]. indexOf is looked up again on each pass because every insertion shifts the
    // later indexes.
    for (int i = 1; i < order.size(); ++i) {
        room_before.append(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
        panels->insertItem(panels->indexOf(order[i]), room_before.back());
    }
    window_placement::keep_columns_whole_at_edge(
        area,
        [panels, order] {
            // Each panel's horizontal span is computed from the left margin, the minimum widths
            // and the layout spacing, with every spacer taken as zero width. For example, margin
            // 0, spacing 10 and minimum widths 300, 320, 200 and 250 give spans 0–300, 310–630,
            // 640–840 and 850–1100.
            std::vector<std::pair<int, int>> spans;
            int x = panels->contentsMargins().left();
            for (QWidget* panel : order) {
                // The width is read through the panel's layout item, found with indexOf, because
                // the inserted spacers have shifted the item indexes away from 0–3.
                const int w = panels->itemAt(panels->indexOf(panel))->minimumSize().width();
                spans.emplace_back(x, x + w);
                x += w + panels->spacing();
            }
            return spans;
        },
        [panels, room_before](int column, int room) {
            for (int i = 0; i < room_before.size(); ++i)
                room_before[i]->changeSize(i + 1 == column ? room : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            panels->invalidate();
        });

    default_button = make_button(QStringLiteral("기본값"), false);
    cancel_button = make_button(QStringLiteral("취소"), false);
    ok_button = make_button(QStringLiteral("확인"), true);
    connect(default_button, &QPushButton::clicked, this, &GyojaeOptionsDialog::reset_to_defaults);
    connect(cancel_button, &QPushButton::clicked, this, &LayoutOptionDialog::on_cancel);
    connect(ok_button, &QPushButton::clicked, this, &LayoutOptionDialog::on_ok);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(default_button);
    buttons->addSpacing(10);
    buttons->addWidget(cancel_button);
    buttons->addSpacing(10);
    buttons->addWidget(ok_button);
    buttons->addStretch();
    root->addSpacing(10);
    root->addLayout(buttons);

    // The first watch greys or enables the translation section whenever the interpretation-right
    // option changes. The other two repaint the colour buttons, which is how a colour set by
    // select_color or by a reset reaches them.
    watches_.watch(vv.jimun_analysis_interpretation_right_var, [this](const int&) { update_hanjul_haesuk_section_state(); });
    watches_.watch(vv.jimun_analysis_font_color_var, [this](const QString& c) { paint_color_button(jimun_color_button, c); });
    watches_.watch(vv.hanjul_haesuk_font_color_var, [this](const QString& c) { paint_color_button(haesuk_color_button, c); });
    // Applied once at construction so the section starts greyed when the option is off.
    update_hanjul_haesuk_section_state();
}

// A panel's bold title with its "[?]" mark, whose hover shows the help text.
QLabel* GyojaeOptionsDialog::add_title_row(QFrame* panel, const QString& title, const QString& help) {
    auto* lay = static_cast<QVBoxLayout*>(panel->layout());
    auto* row = new QHBoxLayout;
    auto* t = new QLabel(title, panel);
    QFont f = t->font();
    f.setPixelSize(16);
    f.setBold(true);
    t->setFont(f);
    auto* mark = new QLabel(QStringLiteral(" [?]"), panel);
    mark->setObjectName(QStringLiteral("help_mark"));
    mark->setFont(f);
    mark->setCursor(Qt::PointingHandCursor);
    // The help text is stored as a property so that one eventFilter can serve every mark.
    // installEventFilter routes each mark's Enter and Leave events here, and help_marks is the
    // list eventFilter checks to decide which labels count as marks.
    mark->setProperty("help_text", help);
    mark->installEventFilter(this);
    help_marks.append(mark);
    row->addWidget(t);
    row->addWidget(mark);
    row->addStretch();
    lay->addLayout(row);
    return t;
}

QFrame* GyojaeOptionsDialog::font_section(QWidget* parent, const QString& title, const QString& help, bool jimun) {
    auto& v = holder_.option_vars();
    QFrame* panel = make_panel(QString(), nullptr, parent);
    auto* lay = static_cast<QVBoxLayout*>(panel->layout());
    QLabel* t = add_title_row(panel, title, help);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    QList<QLabel*> labels;
    // Each label's grid row is labels.size() before it is appended, so the rows are 0 to 3 in list
    // order. The inputs below fill column 1 of the same rows: font 0, size 1, colour 2, spacing 3.
    // The colour button lands in row 2 even though it is created after the spacing entry.
    for (const QString& l : {QStringLiteral("폰트 선택:"), QStringLiteral("폰트 크기:"), QStringLiteral("폰트 색상:"),
                             QStringLiteral("줄간격:")}) {
        auto* lab = new QLabel(l, panel);
        QFont lf = lab->font();
        lf.setPixelSize(13);
        lab->setFont(lf);
        grid->addWidget(lab, int(labels.size()), 0);
        labels.append(lab);
    }
    SearchableFontComboBox::Options picker;
    // The section flag chooses which font variable the picker edits.
    picker.variable = jimun ? &v.jimun_analysis_font_var : &v.hanjul_haesuk_font_var;
    picker.values = fonts_;
    // "Arial" is used when the holder reports no default font.
    picker.font_family = holder_.default_font().isEmpty() ? QStringLiteral("Arial") : holder_.default_font();
    picker.width = 160;
    auto* font = new SearchableFontComboBox(panel, picker);
    auto entry = [panel] {
        auto* e = new QLineEdit(panel);
        e->setObjectName(QStringLiteral("size_entry"));
        e->setFixedWidth(80);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    QLineEdit* size = entry();
    QLineEdit* spacing = entry();
    auto* color = new QPushButton(QStringLiteral("Select Color"), panel);
    color->setObjectName(QStringLiteral("color_button"));
    // With autoDefault off, pressing Return while the colour button has focus does not act on it
    // as the dialog's default.
    color->setAutoDefault(false);
    grid->addWidget(font, 0, 1, Qt::AlignLeft);
    grid->addWidget(size, 1, 1, Qt::AlignLeft);
    grid->addWidget(color, 2, 1, Qt::AlignLeft);
    grid->addWidget(spacing, 3, 1, Qt::AlignLeft);
    lay->addLayout(grid);

    // In the 지문분석 section every input stays enabled and the section gains two checkboxes. In the
    // 한글해석 section the labels and three inputs go instead into hanjul_haesuk_widgets, so that
    // update_hanjul_haesuk_section_state can grey them; its font picker is handled separately
    // there.
    if (jimun) {
        jimun_font = font;
        jimun_size = size;
        jimun_color_button = color;
        jimun_spacing = spacing;
        bind(size, v.jimun_analysis_font_size_var);
        bind(spacing, v.jimun_analysis_line_spacing_var);
        // The button is painted once from the variable's current colour; any later change reaches
        // it through the constructor's watches.
        paint_color_button(color, v.jimun_analysis_font_color_var.get());
        connect(color, &QPushButton::clicked, this, &GyojaeOptionsDialog::select_color);
        sentence_split_check = make_check(QStringLiteral("지문을 문장별로 분리"), 13);
        interpretation_right_check = make_check(QStringLiteral("좌지문 우해석 (해석을 지문 우측에)"), 13);
        bind(sentence_split_check, v.jimun_analysis_sentence_split_var);
        bind(interpretation_right_check, v.jimun_analysis_interpretation_right_var);
        lay->addWidget(sentence_split_check);
        lay->addWidget(interpretation_right_check);
    } else {
        haesuk_title = t;
        haesuk_font = font;
        haesuk_size = size;
        haesuk_color_button = color;
        haesuk_spacing = spacing;
        bind(size, v.hanjul_haesuk_font_size_var);
        bind(spacing, v.hanjul_haesuk_line_spacing_var);
        paint_color_button(color, v.hanjul_haesuk_font_color_var.get());
        connect(color, &QPushButton::clicked, this, &GyojaeOptionsDialog::select_hanjul_haesuk_color);
        for (QLabel* l : labels) hanjul_haesuk_widgets.append(l);
        hanjul_haesuk_widgets << size << color << spacing;
    }
    lay->addStretch();
    return panel;
}

void GyojaeOptionsDialog::paint_color_button(QPushButton* b, const QString& color) {
    if (!b) return;
    // The button's text takes the chosen colour, and the disabled state turns it gray. A name that
    // QColor cannot parse falls back to #000000.
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: gray; }").arg(QColor(color).isValid() ? color : QStringLiteral("#000000")));
}

void GyojaeOptionsDialog::select_color() {
    // Focus goes to the parent while the colour prompt is open. The variable is set only when the
    // prompt returns a colour, and that change triggers the repaint watch. The dialog then
    // reactivates and takes focus back in either case.
    if (parentWidget()) parentWidget()->setFocus();
    auto& var = holder_.option_vars().jimun_analysis_font_color_var;
    if (const auto c = prompts::ask_color(this, QStringLiteral("Choose a color"), var.get())) var.set(*c);
    activateWindow();
    setFocus();
}

void GyojaeOptionsDialog::select_hanjul_haesuk_color() {
    if (parentWidget()) parentWidget()->setFocus();
    auto& var = holder_.option_vars().hanjul_haesuk_font_color_var;
    if (const auto c = prompts::ask_color(this, QStringLiteral("Choose a color"), var.get())) var.set(*c);
    activateWindow();
    setFocus();
}

void GyojaeOptionsDialog::update_hanjul_haesuk_section_state() {
    // The section is on only when the option is exactly 1; any other value greys it.
    const bool on = holder_.option_vars().jimun_analysis_interpretation_right_var.get() == 1;
    for (QWidget* w : hanjul_haesuk_widgets) w->setEnabled(on);
    // The font picker is not in hanjul_haesuk_widgets, so its state and text colour are set here
    // through its own calls.
    if (haesuk_font) {
        haesuk_font->configure_state(on ? QStringLiteral("normal") : QStringLiteral("disabled"));
        haesuk_font->configure_text_color(on ? QStringLiteral("black") : QStringLiteral("gray"));
    }
    if (haesuk_title) haesuk_title->setStyleSheet(on ? QStringLiteral("color: black;") : QStringLiteral("color: gray;"));
    // As well as being disabled, the labels get an explicit text colour, as the section title does
    // above.
    for (QWidget* w : hanjul_haesuk_widgets)
        if (qobject_cast<QLabel*>(w)) w->setStyleSheet(on ? QStringLiteral("color: black;") : QStringLiteral("color: gray;"));
}

void GyojaeOptionsDialog::reset_to_defaults() {
    auto& v = holder_.option_vars();
    // After reset_textbook, both buttons are painted #000000 and the section state is applied
    // again directly, rather than leaving this to the watches.
    v.reset_textbook(holder_.default_font());
    paint_color_button(jimun_color_button, QStringLiteral("#000000"));
    paint_color_button(haesuk_color_button, QStringLiteral("#000000"));
    update_hanjul_haesuk_section_state();
}

void GyojaeOptionsDialog::show_custom_tooltip(QWidget* mark, const QString& text) {
    // Only one tooltip exists at a time: an Enter while one is shown does nothing. The tooltip is
    // a parentless tool-tip window that deletes itself on close. hide_custom_tooltip clears the
    // pointer, so the next Enter builds a new one.
    if (tooltip_) return;
    tooltip_ = new QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    tooltip_->setAttribute(Qt::WA_DeleteOnClose);
    tooltip_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = font();
    f.setPixelSize(13);
    tooltip_->setFont(f);
    tooltip_->setStyleSheet(QStringLiteral("QLabel { background: #ffffe0; border: 1px solid black; padding: 4px; color: black; }"));
    tooltip_->adjustSize();
    // The tip is placed from the mark's top-left corner in screen coordinates with an offset of
    // (20, 25).
    tooltip_look::place_tip(tooltip_, mark->mapToGlobal(QPoint(0, 0)), QPoint(20, 25));
    tooltip_->show();
}

void GyojaeOptionsDialog::hide_custom_tooltip() {
    if (!tooltip_) return;
    tooltip_->close();
    tooltip_ = nullptr;
}

bool GyojaeOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only labels in help_marks react: Enter shows their help text and Leave hides it. Every event
    // is still passed on to the base filter, so none is swallowed here.
    if (auto* mark = qobject_cast<QLabel*>(watched); mark && help_marks.contains(mark)) {
        if (event->type() == QEvent::Enter) show_custom_tooltip(mark, mark->property("help_text").toString());
        else if (event->type() == QEvent::Leave) hide_custom_tooltip();
    }
    return LayoutOptionDialog::eventFilter(watched, event);
}
