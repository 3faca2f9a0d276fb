/*
 * Builds the type-order dialog with its drag reorder, and the frame's two row-menu actions. The
 * dialog loads its order, builds the layout and the drag manager, then draws one framed row per
 * name. The manager maps each row index to its frame and colour and tracks the pressed and
 * highlighted rows. On release it rewrites the dialog's order and queues a redraw. "확인" saves
 * first and only then runs the callback and closes. sort_by_question_type refuses while busy,
 * settles unsaved rows, snapshots for undo, sorts the file and reloads the sheet.
 */
#include "mocktest/question_type_order_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "core/font_handler.h"
#include "core/type_tables.h"
#include "mocktest/question_type_order.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/window_placement_widget.h"

namespace mocktest {

namespace {
const QString kHighlight = QStringLiteral("#E8DCC2");

QString frame_style(const QString& colour) {
    return QStringLiteral("QFrame#type_row{background:%1;border-radius:5px;}").arg(colour);
}

QFont font_of(const QString& family, int px, bool bold) {
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}
}  // namespace

QString type_row_colour(const QString& name) {
    static const auto& grey = *new QStringList{QStringLiteral("커스텀"),        QStringLiteral("동반의어"),
                                               QStringLiteral("영영정의"),      QStringLiteral("요약문"),
                                               QStringLiteral("음성파일"),      QStringLiteral("동반의어문제1"),
                                               QStringLiteral("동반의어문제2"), QStringLiteral("영영정의문제")};
    // Grey needs an exact name match, while the two green shades below match any name that starts
    // with the prefix.
    if (grey.contains(name)) return QStringLiteral("#CBCBCB");
    if (name.startsWith(QStringLiteral("실전모의고사"))) return QStringLiteral("#9AB09F");
    if (name.startsWith(QStringLiteral("기출문제세트"))) return QStringLiteral("#A8C1AC");
    return QStringLiteral("#B6C2B7");
}

// ---- drag manager ---------------------------------------------------------------------------

type_order::DragReorderManager::DragReorderManager(QScrollArea* list, QuestionTypeOrderSettings& owner)
    : RowDragReorder(list, &owner), owner_(owner) {
    set_first_step_on_tick(true);
}

void type_order::DragReorderManager::reset_registry() {
    // Runs before each redraw, so bindings and frames of deleted rows are dropped and no highlight
    // points at a deleted frame.
    rows_.clear();
    unbind_row_handles();
    highlighted_ = -1;
}

void type_order::DragReorderManager::register_rowframe(int grid_row, QFrame* row_frame, const QString& colour) {
    // redraw_list places order index i in grid row i + 1, so subtracting one keys the map by the
    // 0-based order index that handles and move_dragged_type use.
    rows_[grid_row - 1] = {row_frame, colour};
}

void type_order::DragReorderManager::clear_highlight() {
    if (highlighted_ >= 0) {
        auto it = rows_.find(highlighted_);
        // The frame gets back the row's own colour that was stored at registration.
        if (it != rows_.end() && it->second.first) it->second.first->setStyleSheet(frame_style(it->second.second));
    }
    highlighted_ = -1;
}

void type_order::DragReorderManager::highlight(int index) {
    // Repeated motion over the same row restyles nothing.
    if (index == highlighted_) return;
    clear_highlight();
    auto it = rows_.find(index);
    // An unknown index leaves no row highlighted, because the previous highlight was already
    // cleared.
    if (it == rows_.end()) return;
    it->second.first->setStyleSheet(frame_style(kHighlight));
    highlighted_ = index;
}

void type_order::DragReorderManager::bind_handle(QWidget* handle, int index) { bind_row_handle(handle, index); }

void type_order::DragReorderManager::on_press(int index, const QPoint& global) {
    start_ = index;
    // The pressed row is highlighted at once, so a release without motion targets the start row
    // and moves nothing.
    highlight(index);
    update_autoscroll(global.y());
}

void type_order::DragReorderManager::on_motion(const QPoint& global) {
    if (start_ < 0) return;
    update_autoscroll(global.y());
    for (const auto& [index, row] : rows_) {
        QFrame* f = row.first;
        if (!f) continue;
        // The row's rectangle is taken in global coordinates to match the pointer. A pointer in
        // the gap between rows keeps the last highlight.
        const QRect r(f->mapToGlobal(QPoint(0, 0)), f->size());
        if (r.contains(global)) {
            highlight(index);
            return;
        }
    }
}

void type_order::DragReorderManager::on_release() {
    stop_autoscroll();
    if (start_ < 0) return;
    // With no highlight the target equals the start, which move_dragged_type leaves unchanged.
    const int target = highlighted_ >= 0 ? highlighted_ : start_;
    const int start = start_;
    // The drag state is cleared before the order changes, so drag_active() is already false when
    // the redraw runs.
    start_ = -1;
    highlighted_ = -1;
    owner_.order = move_dragged_type(owner_.order, start, target);
    // the rows are rebuilt after the event that released them has been delivered
    QMetaObject::invokeMethod(&owner_, [o = QPointer<QuestionTypeOrderSettings>(&owner_)] { if (o) o->redraw_list(); },
                              Qt::QueuedConnection);
}

// ---- dialog --------------------------------------------------------------------------------------

QuestionTypeOrderSettings::QuestionTypeOrderSettings(QWidget* parent, const QString& data_dir, const QString& font_family,
                                                     const QStringList& type_list, Callback callback)
    : QWidget(parent, Qt::Window),
      settings_path(sort_settings_path(data_dir)),
      font_family_(font_family),
      type_list_(type_list),
      callback_(std::move(callback)) {
    // close() deletes the dialog, which is why the queued redraw in on_release holds a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    order = load_settings();
    create_popup();
    // The drag manager must exist before redraw_list, which resets it and binds the handles
    // through it.
    init_drag_manager();
    redraw_list();
}

QStringList QuestionTypeOrderSettings::load_settings() { return order_for_dialog(settings_path, type_list_); }

bool QuestionTypeOrderSettings::save_settings() {
    QString error;
    if (save_question_type_order(settings_path, order, &error)) return true;
    prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                      QStringLiteral("설정을 저장하는 중 오류가 발생했습니다: ") + error);
    return false;
}

void QuestionTypeOrderSettings::reset_to_default() {
    // Only the shown order changes; nothing is written until "확인".
    order = type_list_;
    redraw_list();
}

void QuestionTypeOrderSettings::confirm_and_close() {
    if (!save_settings()) return;  // the dialog stays open with the teacher's order
    // The callback receives the order just written to the file.
    if (callback_) callback_(order);
    close();
}

void QuestionTypeOrderSettings::create_popup() {
    setWindowTitle(QStringLiteral("유형별 정렬 세팅"));
#ifdef Q_OS_MACOS
    // On macOS the window is sized 50 px taller than elsewhere.
    resize(380, 650);
    setMinimumSize(380, 700);
#else
    resize(380, 600);
    setMinimumSize(380, 650);
#endif
    window_placement::fit_to_screen(this);
    setObjectName(QStringLiteral("type_order"));
    setStyleSheet(QStringLiteral("QWidget#type_order{background:#EFF3F0;}"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    auto* title = new QLabel(QStringLiteral("유형별 정렬 순서 설정"), this);
    title->setFont(font_of(font_family_, 14, true));
    title->setFixedHeight(30);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color:black;background:transparent;"));
    v->addWidget(title);
    list_ = new QScrollArea(this);
    list_->setWidgetResizable(true);
    list_->setMinimumHeight(300);
    list_->setStyleSheet(QStringLiteral("QScrollArea{background:white;border:none;}"));
    // inner_ has no parent until setWidget hands it to the scroll area.
    inner_ = new QWidget();
    inner_->setStyleSheet(QStringLiteral("background:white;"));
    grid_ = new QGridLayout(inner_);
    grid_->setContentsMargins(6, 6, 6, 6);
    grid_->setVerticalSpacing(4);
    list_->setWidget(inner_);
    v->addWidget(list_, 1);
    auto* row = new QHBoxLayout();
    auto button = [this](const QString& text, int px) {
        auto* b = new QPushButton(text, this);
        b->setFixedSize(80, 30);
        b->setFont(font_of(font_family_, px, false));
        b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:black;border:1px solid #C8C8C8;border-radius:4px;}"
                                        "QPushButton:hover{background:#DDA15C;}"));
        return b;
    };
    auto* reset = button(QStringLiteral("초기값"), 11);
    auto* ok = button(QStringLiteral("확인"), 12);
    row->addWidget(reset);
    row->addStretch(1);
    row->addWidget(ok);
    v->addLayout(row);
    connect(reset, &QPushButton::clicked, this, [this] { reset_to_default(); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm_and_close(); });
}

void QuestionTypeOrderSettings::init_drag_manager() { drag_ = new type_order::DragReorderManager(list_, *this); }

QFrame* QuestionTypeOrderSettings::row_frame(int index) const {
    // Returns nullptr for an index outside the drawn rows.
    return index >= 0 && index < static_cast<int>(frames_.size()) ? frames_[static_cast<size_t>(index)] : nullptr;
}

void QuestionTypeOrderSettings::redraw_list() {
    // Deleting a frame also deletes its handle and name labels and takes it out of the grid.
    for (QFrame* f : frames_) delete f;
    frames_.clear();
    drag_->reset_registry();
    for (int i = 0; i < order.size(); ++i) {
        const QString colour = type_row_colour(order[i]);
        auto* f = new QFrame(inner_);
        f->setObjectName(QStringLiteral("type_row"));
        f->setMinimumWidth(330);
        f->setFixedHeight(30);
        f->setStyleSheet(frame_style(colour));
        auto* h = new QHBoxLayout(f);
        h->setContentsMargins(6, 0, 6, 0);
        auto* handle = new QLabel(QStringLiteral("≡"), f);
        handle->setFixedSize(18, 16);
        handle->setAlignment(Qt::AlignCenter);
        handle->setFont(font_of(font_family_, 12, true));
        handle->setStyleSheet(QStringLiteral("QLabel{background:white;border-radius:4px;color:black;}"
                                             "QLabel:hover{background:#DDA15C;}"));
        auto* name = new QLabel(order[i], f);
        name->setFont(font_of(font_family_, 10 + 2, true));
        name->setStyleSheet(QStringLiteral("background:transparent;color:black;"));
        h->addWidget(handle);
        h->addWidget(name, 1);
        // Rows start at grid row 1, and row 0 stays empty.
        grid_->addWidget(f, i + 1, 0);
        drag_->bind_handle(handle, i);
        drag_->register_rowframe(i + 1, f, colour);
        frames_.push_back(f);
    }
    // The stretch row below the last name keeps the rows packed at the top.
    grid_->setRowStretch(static_cast<int>(order.size()) + 1, 1);
}

QuestionTypeOrderSettings* open_question_type_order_settings(QWidget* parent, const QString& data_dir,
                                                             const QString& font_family, const QStringList& type_list,
                                                             QuestionTypeOrderSettings::Callback callback) {
    auto* d = new QuestionTypeOrderSettings(parent, data_dir, font_family, type_list, std::move(callback));
    // The returned pointer is valid only until the dialog closes, since it deletes itself then.
    window_placement::show_over_owner(d);
    return d;
}

// ---- the row menu's entries ---------------------------------------------------------------------

bool sort_by_question_type(FrameHost& frame) {
    // Refused while a processing run is in progress.
    if (state::processing_flag) {
        prompts::show_box(&frame, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("출제중엔 내용을 수정할 수 없습니다."));
        return false;
    }
    const QString path = frame.document().path();
    // A document without a file path has nothing to sort, and the function returns false with no
    // message.
    if (path.isEmpty()) return false;
    // the sheet is sorted in the file and shown again: an edit held only in the window first
    if (frame.document().settle_unsaved_rows(SaveBy::Tool) == Settled::Kept) return false;
    // The snapshot is taken after unsaved rows are settled and before the file is rewritten.
    frame.document().undo_manager().save_state();
    const QString sheet = frame.document().get_sheetname();
    const QStringList order =
        load_question_type_order(sort_settings_path(state::app_data_dir()), tables::실모rows);
    try {
        // An empty sheet returns false, and the table is not reloaded.
        if (!sort_mock_sheet_by_type(path, sheet, order, frame.document().saves_into(path))) return false;
    } catch (const std::exception& e) {
        prompts::show_box(&frame, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("정렬 중 오류가 발생했습니다: ") + QString::fromUtf8(e.what()));
        return false;
    }
    // Reloading shows the rows in the order the sort wrote to the file.
    frame.document().load_sheet(path, sheet);
    return true;
}

void install_type_sort_openers(FrameHost& frame) {
    // The QPointer makes both openers do nothing once the frame is gone.
    QPointer<FrameHost> guard(&frame);
    frame.openers().sort_by_question_type = [guard] {
        if (guard) sort_by_question_type(*guard);
    };
    frame.openers().question_type_sort_settings = [guard] {
        if (!guard) return;
        // The callback does nothing, so confirming the dialog does not re-sort the sheet; the next
        // "유형별 정렬" reads the saved order.
        open_question_type_order_settings(guard->window(), state::app_data_dir(), font_handler().default_font(),
                                          tables::실모rows, [](const QStringList&) {});
    };
}

}  // namespace mocktest
