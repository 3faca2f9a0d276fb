// "유형별 정렬 세팅": the non-modal dialog in which the teacher orders the question types of
// mock-exam sheets by dragging a row's handle "≡"; "확인" writes mocktest_sort_settings.json.
// Also the two entries of the mock sheet's row menu, installed into the frame's openers.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>

#include "widgets/row_drag_reorder_widget.h"

namespace testing_support {
struct QuestionTypeOrderSettingsParts;
}

class FrameHost;
class QFrame;
class QGridLayout;
class QScrollArea;

namespace mocktest {

class QuestionTypeOrderSettings;

namespace type_order {

// Drag reorder of the dialog's rows: the press on a handle starts, the motion highlights
// the row under the pointer (and scrolls near the list's edges), the release moves the
// dragged name just before the highlighted row's name.
class DragReorderManager : public RowDragReorder {
public:
    DragReorderManager(QScrollArea* list, QuestionTypeOrderSettings& owner);
    void reset_registry();
    void register_rowframe(int grid_row, QFrame* row_frame, const QString& colour);
    void clear_highlight();
    void bind_handle(QWidget* handle, int index);

    void on_press(int index, const QPoint& global);
    void on_motion(const QPoint& global);
    void on_release();
    int highlighted() const { return highlighted_; }

    // the handles' events reach the three steps above
    void _on_start(int index, QPoint global) override { on_press(index, global); }
    void _on_motion(QPoint global) override { on_motion(global); }
    void _on_drop() override { on_release(); }

protected:
    bool drag_active() const override { return start_ >= 0; }

private:
    void highlight(int index);
    QuestionTypeOrderSettings& owner_;
    std::map<int, std::pair<QFrame*, QString>> rows_;  // index → frame, own colour
    int start_ = -1;
    int highlighted_ = -1;
};

}  // namespace type_order

class QuestionTypeOrderSettings : public QWidget {
public:
    using Callback = std::function<void(const QStringList&)>;
    QuestionTypeOrderSettings(QWidget* parent, const QString& data_dir, const QString& font_family,
                              const QStringList& type_list, Callback callback = {});

    QStringList load_settings();
    bool save_settings();
    void reset_to_default();   // "초기값"
    void confirm_and_close();  // "확인"
    void create_popup();
    void init_drag_manager();
    void redraw_list();

    type_order::DragReorderManager* drag_manager() const { return drag_; }
    QScrollArea* list() const { return list_; }
    QFrame* row_frame(int index) const;

private:
    friend class type_order::DragReorderManager;  // a drop moves a name in the order
    friend struct testing_support::QuestionTypeOrderSettingsParts;  // window tests look at the order

    QStringList order;  // the type names as the rows stand
    QString settings_path;
    QString font_family_;
    QStringList type_list_;
    Callback callback_;
    QScrollArea* list_ = nullptr;
    QWidget* inner_ = nullptr;
    QGridLayout* grid_ = nullptr;
    type_order::DragReorderManager* drag_ = nullptr;
    std::vector<QFrame*> frames_;
};

// The row colour of a type name in the dialog.
QString type_row_colour(const QString& name);

QuestionTypeOrderSettings* open_question_type_order_settings(QWidget* parent, const QString& data_dir,
                                                             const QString& font_family, const QStringList& type_list,
                                                             QuestionTypeOrderSettings::Callback callback = {});

// "유형별 정렬" on the frame: the busy refusal, the undo snapshot, the sort of the shown
// sheet in the file, the table reloaded. False when nothing was sorted.
bool sort_by_question_type(FrameHost& frame);

// Fills the frame's openers of the two row-menu entries.
void install_type_sort_openers(FrameHost& frame);

}  // namespace mocktest
