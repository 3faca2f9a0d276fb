/*
 * Shows the list window "수동으로 출제할 문제 선택": one row per passage id, with its number, the id, the
 * type, a status label and a "수동출제" button that opens the marking editor for that row. Rows are
 * numbered from 1, and every lookup by number checks the range and gives empty or null outside it.
 * A row's status reads "수동" in red when the store holds its key (id and type, no level), else
 * "자동". It is set for all rows at construction, for one row after an editor saves or closes, and
 * for all rows after "기본값 복원". The store is the main frame's run's when a frame is given, else the
 * process's.
 */
#include "question_options/manual_question_popup.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "core/prompts_dialog.h"
#include "core/font_handler.h"
#include "core/ui_theme.h"
#include "generation/run_selection.h"
#include "generation/run_state.h"
#include "question_options/manual_placement_popup.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"

namespace question_options {

namespace {

// Minimum widths of the five columns in header order; build widens each to fit its bold heading.
constexpr int kColumnWidths[] = {40, 200, 80, 80, 100};

// An id may be one long run without blanks: a zero-width space after each character lets
// the label wrap it anywhere.
QString breakable(const QString& text) {
    QString out;
    for (QChar c : text) {
        out += c;
        out += QChar(0x200B);
    }
    return out;
}

QString normal_text_colour() {
    return ui_theme::current_appearance() == QStringLiteral("Dark") ? QStringLiteral("white") : QStringLiteral("black");
}

}  // namespace

QStringList ManualQuestionPopup문제선택::parse_passage_ids(const QString& text) {
    // The text is trimmed as a whole, then split on line breaks, and each id loses only a trailing
    // '\r'. Inner blank lines therefore stay as empty ids, and an empty text gives one empty id.
    QStringList ids = text.trimmed().split(QLatin1Char('\n'));
    for (QString& id : ids)
        if (id.endsWith(QLatin1Char('\r'))) id.chop(1);
    return ids;
}

ManualQuestionPopup문제선택::ManualQuestionPopup문제선택(QWidget* parent, FrameHost* main_frame_ref,
                                                       const QString& excel_file, const QString& default_font,
                                                       const QString& passage_ids, const QString& 유형,
                                                       const QString& 난이도)
    : ManualQuestionPopup문제선택(parent, main_frame_ref, excel_file, default_font, parse_passage_ids(passage_ids), 유형,
                                  난이도) {}

ManualQuestionPopup문제선택::ManualQuestionPopup문제선택(QWidget* parent, FrameHost* main_frame_ref,
                                                       const QString& excel_file, const QString& default_font,
                                                       const QStringList& passage_ids, const QString& 유형,
                                                       const QString& 난이도)
    : QDialog(parent),
      main_frame_(main_frame_ref),
      excel_file_(excel_file),
      font_(default_font.isEmpty() ? font_handler().default_font() : default_font),
      type_(유형),
      level_(난이도) {
    // Deletes itself when closed. build must run before apply_status_rule_all, which reads the
    // rows it creates.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("수동으로 출제할 문제 선택"));
    setWindowModality(Qt::ApplicationModal);
    resize(580, 400);
    setMinimumSize(580, 400);
    setFont(QFont(font_, 13));
    build(passage_ids);
    apply_status_rule_all();
}

void ManualQuestionPopup문제선택::build(const QStringList& ids) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 8, 0, 0);
    root->setSpacing(4);

    QFont bold(font_, 13);
    bold.setBold(true);

    auto* header = new QGridLayout;
    header->setContentsMargins(10, 0, 26, 0);
    header->setHorizontalSpacing(6);
    const QStringList titles = {QStringLiteral("번호"), QStringLiteral("지문번호"), QStringLiteral("문제유형"),
                                QStringLiteral("출제방식"), QStringLiteral("수동출제 설정")};
    // each column as wide as given, or as its bold heading needs
    int widths[std::size(kColumnWidths)];
    // The titles and kColumnWidths both hold five entries, so the array is filled whole; the grid
    // cells below reuse these widths, so they line up under the headings.
    for (int c = 0; c < titles.size(); ++c)
        widths[c] = std::max(kColumnWidths[c], QFontMetrics(bold).horizontalAdvance(titles[c]));
    for (int c = 0; c < titles.size(); ++c) {
        auto* l = new QLabel(titles[c]);
        l->setFont(bold);
        l->setAlignment(Qt::AlignCenter);
        l->setFixedWidth(widths[c]);
        header->addWidget(l, 0, c);
    }
    // The stretch column after the last keeps every column at its fixed width, flush left.
    header->setColumnStretch(titles.size(), 1);
    root->addLayout(header);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    const QFont cell_font(font_, 12);
    int r = 0;
    for (const QString& id : ids) {
        // Row numbers start at 1; each button captures its number by value.
        const int number = r + 1;
        auto* num = new QLabel(QString::number(number));
        num->setFont(bold);
        num->setAlignment(Qt::AlignCenter);
        num->setFixedWidth(widths[0]);
        num->setMinimumHeight(28);
        num->setStyleSheet(QStringLiteral("QLabel { background: #B6C2B7; color: black; border-radius: 4px; }"));
        auto* id_label = new QLabel(breakable(id));
        id_label->setFont(cell_font);
        // The tooltip carries the id without the inserted zero-width spaces.
        id_label->setToolTip(id);
        id_label->setWordWrap(true);
        id_label->setFixedWidth(widths[1]);
        id_label->setMinimumHeight(28);
        id_label->setContentsMargins(10, 2, 10, 2);
        id_label->setStyleSheet(QStringLiteral("QLabel { background: #FEF9E0; color: black; border-radius: 4px; }"));
        auto* type_label = new QLabel(type_);
        type_label->setFont(cell_font);
        type_label->setAlignment(Qt::AlignCenter);
        type_label->setFixedWidth(widths[2]);
        auto* status = new QLabel;
        status->setFont(cell_font);
        status->setAlignment(Qt::AlignCenter);
        status->setFixedWidth(widths[3]);
        auto* button = new QPushButton(QStringLiteral("수동출제"));
        button->setFont(cell_font);
        button->setFixedWidth(widths[4]);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { background: white; color: black; border: 1px solid #b0b0b0; border-radius: 6px; padding: 3px; }"
            "QPushButton:hover { background: #DDA15E; }"));
        grid->addWidget(num, r, 0);
        grid->addWidget(id_label, r, 1);
        grid->addWidget(type_label, r, 2);
        grid->addWidget(status, r, 3);
        grid->addWidget(button, r, 4);
        connect(button, &QPushButton::clicked, this, [this, number] { open_editor(number); });
        // A row's index in rows_ is its number minus 1, which every lookup below relies on.
        rows_.push_back(Row{id, status, button});
        ++r;
    }
    grid->setColumnStretch(5, 1);
    // An empty stretching row after the last one keeps the rows at the top.
    grid->setRowStretch(r, 1);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("bottom_bar"));
    bar->setStyleSheet(QStringLiteral("QFrame#bottom_bar { background: #2B3D2D; }"));
    auto* bar_layout = new QHBoxLayout(bar);
    bar_layout->setContentsMargins(10, 8, 10, 8);
    const QString bar_button_style = QStringLiteral(
        "QPushButton { background: #FEF9E0; color: black; border-radius: 6px; padding: 6px 14px; }"
        "QPushButton:hover { background: #DDA15C; }");
    restore_button_ = new QPushButton(QStringLiteral("기본값 복원"));
    ok_button_ = new QPushButton(QStringLiteral("확인"));
    for (QPushButton* b : {restore_button_, ok_button_}) {
        b->setFont(bold);
        b->setStyleSheet(bar_button_style);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }
    bar_layout->addWidget(restore_button_);
    bar_layout->addStretch(1);
    bar_layout->addWidget(ok_button_);
    root->addWidget(bar);

    connect(restore_button_, &QPushButton::clicked, this, [this] { restore_all(); });
    // "확인" only closes; each editor has already stored its text.
    connect(ok_button_, &QPushButton::clicked, this, [this] { close(); });
}

ManualEditedTexts& ManualQuestionPopup문제선택::store() const {
    return main_frame_ ? main_frame_->run().manual_edited_texts() : manual_edited_texts();
}

QString ManualQuestionPopup문제선택::row_key(int row_number) const {
    // The key has no level, the same key a 일반 editor uses; every editor opened from this window
    // runs in the mode "일반".
    return manual_text_key(row_id(row_number), type_);
}

QString ManualQuestionPopup문제선택::row_id(int row_number) const {
    return row_number >= 1 && row_number <= row_count() ? rows_[row_number - 1].id : QString();
}

QLabel* ManualQuestionPopup문제선택::status_label(int row_number) const {
    return row_number >= 1 && row_number <= row_count() ? rows_[row_number - 1].status : nullptr;
}

QPushButton* ManualQuestionPopup문제선택::row_button(int row_number) const {
    return row_number >= 1 && row_number <= row_count() ? rows_[row_number - 1].button : nullptr;
}

void ManualQuestionPopup문제선택::apply_status_rule(int row_number) {
    QLabel* label = status_label(row_number);
    if (!label) return;
    // Only the key's presence counts, not the stored text.
    const bool manual = store().contains(row_key(row_number));
    label->setText(manual ? QStringLiteral("수동") : QStringLiteral("자동"));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(manual ? QStringLiteral("red") : normal_text_colour()));
}

void ManualQuestionPopup문제선택::apply_status_rule_all() {
    for (int n = 1; n <= row_count(); ++n) apply_status_rule(n);
}

ManualPlacementPopup* ManualQuestionPopup문제선택::open_editor(int row_number) {
    // A number out of range opens nothing and returns null.
    if (row_number < 1 || row_number > row_count()) return nullptr;
    // The callback holds the window through a QPointer, so a save after the window is gone stores
    // the text without a refresh.
    QPointer<ManualQuestionPopup문제선택> self(this);
    ManualSaveCallback save = [self](int row_idx, const QString& id, const QString& type, const QString&,
                                     const QString& text) {
        manual_edited_texts().set(manual_text_key(id, type), text);
        if (self) self->apply_status_rule(row_idx);
    };
    // The level is always "Normal"; the editor gets this window as its parent, which its close
    // refresh casts back to reach the row.
    auto* editor = new ManualPlacementPopup(this, font_, excel_file_, row_number, row_id(row_number), type_,
                                            QStringLiteral("Normal"), std::move(save), &store(), QStringLiteral("일반"));
    // Shown without blocking this call; the editor's ApplicationModal setting still blocks the
    // other windows.
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

// Accepts every close without a prompt; WA_DeleteOnClose then deletes the window.
void ManualQuestionPopup문제선택::closeEvent(QCloseEvent* ev) { ev->accept(); }

bool ManualQuestionPopup문제선택::restore_all() {
    // Declining the question changes nothing and returns false.
    if (!prompts::show_box(this, QStringLiteral("question"), QStringLiteral("주의"),
                           QStringLiteral("수동으로 수정한 지문을 모두 원래 지문으로 복원하시겠습니까?")))
        return false;
    // The key is removed for every row, including rows that never stored a text.
    for (int n = 1; n <= row_count(); ++n) store().remove(row_key(n));
    apply_status_rule_all();
    return true;
}

}  // namespace question_options
