/*
 * Builds the margin dialog: five entries, a mirror-margins check box and a sketch widget, all
 * working on the ExportLayoutState variables taken from the holder rather than on widget state.
 * The entries and the check box are bound to or watched with those variables, and each change ends
 * in update_paper_preview. That call asks margin_rules::sketch for rectangles and hands them to
 * MarginSketchWidget to paint. Index i means the same field everywhere: the i-th entry, label,
 * vars() variable and margin_rules::fields() entry, in the order top, bottom, left, right, column
 * gap. "확인" closes the dialog only after margin_rules::check finds no failing field.
 */
#include "export_window/margin_options_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/font_handler.h"
#include "export_window/export_layout_state.h"
#include "core/prompts_dialog.h"
#include "export_window/layout_options_owner.h"

// ---- the sketch -----------------------------------------------------------------------------

void MarginSketchWidget::set_sketch(margin_rules::Sketch s) {
    // The widget takes its size from the sketch, 164 by 224 for one page or 420 by 300 for two,
    // then schedules a repaint.
    sketch_ = std::move(s);
    setFixedSize(sketch_.size);
    update();
}

void MarginSketchWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Paint order matters: the shadow goes first, then the white page, the grey margin bands and
    // the white columns, so each later layer covers the earlier ones where they overlap.
    p.fillRect(rect(), QColor(QStringLiteral("#B6C2B7")));
    const bool dual = sketch_.mirror;
    for (const auto& pg : sketch_.pages) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(QStringLiteral("#999999")));
        p.drawRect(pg.shadow);
        p.setPen(QPen(QColor(QStringLiteral("#AAAAAA")), 1));
        p.setBrush(Qt::white);
        p.drawRect(pg.page);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(QStringLiteral("#E0E0E0")));
        for (const QRectF& band : {pg.top, pg.bottom, pg.left, pg.right}) p.drawRect(band);
        p.setPen(QPen(QColor(QStringLiteral("#CCCCCC")), 1));
        p.setBrush(Qt::white);
        p.drawRect(pg.col1);
        p.drawRect(pg.col2);
        // With one page, the dashed line sits at the text area's horizontal centre. page_at places
        // two equal columns flush with the area's edges, so this is the middle of the gap. The
        // arrow spans 16 pixels, with 5-pixel heads pointing each way.
        if (!dual) {
            // the column line and the gap arrow
            const double mid = pg.area.center().x();
            QPen dash(QColor(QStringLiteral("#999999")), 1, Qt::CustomDashLine);
            dash.setDashPattern({3, 3});
            p.setPen(dash);
            p.drawLine(QPointF(mid, pg.area.top() + 5), QPointF(mid, pg.area.bottom() - 5));
            const QColor arrow(QStringLiteral("#888888"));
            p.setPen(QPen(arrow, 1));
            const double y = pg.area.center().y();
            p.drawLine(QPointF(mid - 8, y), QPointF(mid + 8, y));
            p.setBrush(arrow);
            p.drawPolygon(QPolygonF({QPointF(mid - 8, y), QPointF(mid - 3, y - 2), QPointF(mid - 3, y + 2)}));
            p.drawPolygon(QPolygonF({QPointF(mid + 8, y), QPointF(mid + 3, y - 2), QPointF(mid + 3, y + 2)}));
        } else {
            QFont f = font();
            const QString family = font_handler().default_font();
            if (!family.isEmpty()) f.setFamily(family);
            f.setPixelSize(12);
            p.setFont(f);
            p.setPen(QColor(QStringLiteral("#666666")));
            const QPointF c(pg.page.center().x(), pg.page.bottom() + 15);
            p.drawText(QRectF(c.x() - 80, c.y() - 12, 160, 24), Qt::AlignCenter, pg.label);
        }
    }
    // The divider at x 210 falls halfway between the two pages, which span 40 to 200 and 220 to
    // 380, and runs from y 15 to 225.
    if (dual) {
        QPen dash(QColor(QStringLiteral("#999999")), 1, Qt::CustomDashLine);
        dash.setDashPattern({2, 2});
        p.setPen(dash);
        p.drawLine(QPointF(210, 15), QPointF(210, 225));
    }
}

// ---- the dialog --------------------------------------------------------------------------------

MarginOptionsDialog::MarginOptionsDialog(QWidget* owner, LayoutOptionsOwner& holder)
    : LayoutOptionDialog(owner, QStringLiteral("여백설정")), m_(holder.margin_vars()) {
    // All five margin variables and the mirror switch go into snapshot_ before any widget is
    // bound, so the recorded values are the ones from before the dialog changed anything.
    for (UiVar<QString>* v : vars()) snapshot_.add(*v);
    snapshot_.add(m_.mirror_margins);
    set_close_box_restores(true);
    setFixedSize(550, 580);
    setStyleSheet(styleSheet() + QStringLiteral(
        "QLineEdit#margin_entry { background: white; color: black; border: 1px solid #999999; border-radius: 3px; }"
        "QCheckBox#mirror_check::indicator { width: 18px; height: 18px; border: 1px solid #999999; background: white; }"
        "QCheckBox#mirror_check::indicator:hover { border-color: #5F6C37; }"
        "QCheckBox#mirror_check::indicator:checked { background: #2B3D2D; border-color: #2B3D2D; }"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 15, 20, 15);
    auto* heading = new QLabel(QStringLiteral("여백설정 (cm)"), this);
    QFont hf = heading->font();
    hf.setPixelSize(16);
    hf.setBold(true);
    heading->setFont(hf);
    root->addWidget(heading);

    QFrame* panel = make_panel(QString());
    auto* lay = static_cast<QVBoxLayout*>(panel->layout());
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // Entries and labels are collected by index first and only then copied into the named members,
    // which keeps made[i] tied to fields()[i] and to vars()[i].
    std::array<QLineEdit*, 5> made{};
    std::array<QLabel*, 5> labels{};
    for (int i = 0; i < 5; ++i) {
        auto* col = new QVBoxLayout;
        labels[i] = new QLabel(margin_rules::fields()[i].name, panel);
        QFont lf = labels[i]->font();
        lf.setPixelSize(11);
        labels[i]->setFont(lf);
        labels[i]->setAlignment(Qt::AlignCenter);
        made[i] = new QLineEdit(panel);
        made[i]->setObjectName(QStringLiteral("margin_entry"));
        made[i]->setFixedWidth(60);
        made[i]->setAlignment(Qt::AlignCenter);
        QFont ef = made[i]->font();
        ef.setPixelSize(12);
        made[i]->setFont(ef);
        col->addWidget(labels[i], 0, Qt::AlignHCenter);
        col->addWidget(made[i], 0, Qt::AlignHCenter);
        row->addLayout(col);
    }
    top_entry = made[0];
    bottom_entry = made[1];
    left_entry = made[2];
    right_entry = made[3];
    spacing_entry = made[4];
    left_label = labels[2];
    right_label = labels[3];
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(row);
    centred->addStretch();
    lay->addLayout(centred);

    mirror_checkbox = make_check(QStringLiteral("대칭 여백 (홀수/짝수 페이지 좌우 반전)"), 12);
    mirror_checkbox->setObjectName(QStringLiteral("mirror_check"));
    // The box is set from the variable before the toggled connection exists, so this first
    // setChecked does not run the handler.
    mirror_checkbox->setChecked(m_.mirror_margins.get());
    lay->addWidget(mirror_checkbox, 0, Qt::AlignHCenter);
    // The handler and the watch below each write only when the values differ, so the box and the
    // variable never set each other in a loop. A change made to the variable elsewhere reaches the
    // box through the watch, and the box's toggled signal then renews the labels and the sketch
    // here.
    connect(mirror_checkbox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_.mirror_margins.get() != on) m_.mirror_margins.set(on);
        _apply_mirror_state();
        update_paper_preview();
    });
    watches_.watch(m_.mirror_margins, [this](const bool& on) {
        if (mirror_checkbox->isChecked() != on) mirror_checkbox->setChecked(on);
    });

    paper_canvas = new MarginSketchWidget(panel);
    lay->addWidget(paper_canvas, 0, Qt::AlignHCenter);
    lay->addStretch();
    root->addWidget(panel, 1);

    // entries bound to the variables; each write redraws the sketch
    const auto vs = vars();
    for (int i = 0; i < 5; ++i) {
        bind(made[i], *vs[i]);
        watches_.watch(*vs[i], [this](const QString&) { update_paper_preview(); });
        // Each entry's events pass through this dialog so that eventFilter can correct the text
        // when the entry loses the focus.
        made[i]->installEventFilter(this);
    }

    cancel_button = make_button(QStringLiteral("취소"), false);
    default_button = make_button(QStringLiteral("기본값"), false);
    ok_button = make_button(QStringLiteral("확인"), true);
    connect(cancel_button, &QPushButton::clicked, this, &LayoutOptionDialog::on_cancel);
    connect(default_button, &QPushButton::clicked, this, &MarginOptionsDialog::reset_to_defaults);
    connect(ok_button, &QPushButton::clicked, this, &MarginOptionsDialog::on_ok_checked);
    // the buttons and the check box leave the focus in the entry, so a value still standing
    // there reaches the check of "확인" as typed
    for (QWidget* w : {static_cast<QWidget*>(cancel_button), static_cast<QWidget*>(default_button),
                       static_cast<QWidget*>(ok_button), static_cast<QWidget*>(mirror_checkbox)})
        w->setFocusPolicy(Qt::NoFocus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_button);
    buttons->addSpacing(10);
    buttons->addWidget(default_button);
    buttons->addSpacing(10);
    buttons->addWidget(ok_button);
    buttons->addStretch();
    root->addSpacing(8);
    root->addLayout(buttons);

    // These calls set the labels, the canvas size and the sketch for the starting values. The
    // single shot draws again 50 milliseconds later; because it is tied to this dialog, it is
    // dropped if the dialog is destroyed first.
    _apply_mirror_state();
    update_paper_preview();
    QTimer::singleShot(50, this, [this] { update_paper_preview(); });
}

// This order must match margin_rules::Field and fields(), since callers index all three arrays
// with the same i.
std::array<UiVar<QString>*, 5> MarginOptionsDialog::vars() const {
    return {&m_.margin_top, &m_.margin_bottom, &m_.margin_left, &m_.margin_right, &m_.col_spacing};
}
std::array<QLineEdit*, 5> MarginOptionsDialog::entries() const {
    return {top_entry, bottom_entry, left_entry, right_entry, spacing_entry};
}
// Reads the variables, not the entry texts, so the sketch and the check see what the bindings last
// wrote.
std::array<QString, 5> MarginOptionsDialog::values() const {
    std::array<QString, 5> out;
    const auto vs = vars();
    for (int i = 0; i < 5; ++i) out[i] = vs[i]->get();
    return out;
}

void MarginOptionsDialog::_apply_mirror_state() {
    const bool mirror = m_.mirror_margins.get();
    left_label->setText(mirror ? QStringLiteral("안쪽") : QStringLiteral("좌"));
    right_label->setText(mirror ? QStringLiteral("바깥쪽") : QStringLiteral("우"));
    // The canvas size matches the one margin_rules::sketch gives for the same switch, so
    // set_sketch does not change it again.
    paper_canvas->setFixedSize(mirror ? QSize(420, 300)
                                      : QSize(margin_rules::PAPER_WIDTH + 4, margin_rules::PAPER_HEIGHT + 4));
}

void MarginOptionsDialog::update_paper_preview() {
    if (!paper_canvas) return;
    paper_canvas->set_sketch(margin_rules::sketch(values(), m_.mirror_margins.get()));
}

void MarginOptionsDialog::reset_to_defaults() {
    const auto vs = vars();
    // Each variable gets its field's def text, for example "1.5" for the top margin and "1.27" for
    // the gap. The relabel and redraw below also run when the switch was already off and no toggle
    // fires.
    for (int i = 0; i < 5; ++i) vs[i]->set(margin_rules::fields()[i].def);
    m_.mirror_margins.set(false);
    _apply_mirror_state();
    update_paper_preview();
}

void MarginOptionsDialog::_select_entry(QLineEdit* entry) {
    entry->setFocus();
    entry->selectAll();
}

bool MarginOptionsDialog::validate_inputs() {
    // Only the first failing field is reported. For a right margin of "9", the right variable
    // becomes "5.0" before a warning box opens, and the right entry is then selected. For "abc",
    // an error box opens and the text stays as typed.
    const auto failure = margin_rules::check(values());
    if (!failure) return true;
    QLineEdit* entry = entries()[failure->field];
    if (failure->new_value) vars()[failure->field]->set(*failure->new_value);
    prompts::show_box(this, failure->error_box ? QStringLiteral("error") : QStringLiteral("warning"), failure->title,
                      failure->text);
    _select_entry(entry);
    return false;
}

void MarginOptionsDialog::on_ok_checked() {
    // on_ok runs only after a passing check; on failure the dialog stays open with the failing
    // entry selected.
    if (validate_inputs()) on_ok();
}

bool MarginOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    // A FocusOut from one of the five entries is corrected only while watcher_count() is above
    // zero. For the top margin, "abc" becomes "1.5", "0.2" becomes "0.5", "7" becomes "5.0", and
    // "2" is left alone.
    if (event->type() == QEvent::FocusOut) {
        const auto es = entries();
        for (int i = 0; i < 5; ++i)
            if (watched == es[i] && watcher_count() > 0) {
                if (const auto fixed = margin_rules::focus_out_correction(es[i]->text(), margin_rules::Field(i)))
                    vars()[i]->set(*fixed);
            }
    }
    return LayoutOptionDialog::eventFilter(watched, event);
}
