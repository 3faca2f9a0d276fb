// The composer's passage picker: a face showing the chosen id (shortened to fit, with
// " (수정됨)" for an edited passage and a pencil that opens the passage editor) and a list
// that pops up below it. Ids chosen in other rows are marked in red on the face and in the
// list. The list closes on a choice, Escape, a click outside it or the loss of the focus;
// the wheel over it scrolls the list only.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QScrollArea;

namespace mocktest {

class CustomDropdown : public QFrame {
    // no Q_OBJECT: callbacks are plain functions
public:
    struct Settings {
        QStringList values;
        std::function<void(const QString&)> command;         // a different value was chosen
        std::function<QStringList()> get_selected_items_func;  // the ids of the other rows
        QString placeholder_text = QStringLiteral("지문을 선택하세요");
        int width = 140;
        int height = 30;
        QFont font;
        QString text_color = QStringLiteral("black");
        QString button_color = QStringLiteral("#FEF9E0");
        QString button_hover_color = QStringLiteral("#CA7900");
        QString dropdown_bg_color = QStringLiteral("white");
        QString dropdown_hover_color = QStringLiteral("#CA7900");
        QString duplicate_text_color = QStringLiteral("#B22222");
        bool enable_edit_button = false;
        std::function<void(const QString&)> on_edit_callback;
        std::function<bool(const QString&)> get_edited_status_func;
    };

    explicit CustomDropdown(Settings settings, QWidget* parent = nullptr);
    ~CustomDropdown() override;

    QString get() const { return value_; }
    // Any write (a choice, a restore, a random assignment): face, icon and marks follow.
    void set(const QString& value);
    void set_values(const QStringList& values);
    QStringList values() const { return settings_.values; }
    void set_command(std::function<void(const QString&)> command) { settings_.command = std::move(command); }

    // Recomputes the duplicate colours of the face and the open list.
    void refresh_duplicates();
    // Recomputes the face's text (after an edit of the row's passage).
    void refresh_face();

    void open_list();
    void close_list();
    bool list_open() const { return !list_.isNull(); }
    // Chooses a value as a release on its list item does.
    void select_value(const QString& value);

    // For the window's tests.
    QString face_text() const;
    QString face_text_color() const { return face_color_; }
    QWidget* list_window() const { return list_; }
    QScrollArea* list_area() const { return area_; }
    QString item_color(int index) const;
    QLabel* edit_icon() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList marked() const;
    void apply_face_style(bool hover);

    Settings settings_;
    QString value_;
    QLabel* text_ = nullptr;
    QLabel* arrow_ = nullptr;
    QLabel* edit_ = nullptr;
    QString face_color_;
    QPointer<QFrame> list_;
    QScrollArea* area_ = nullptr;
    std::vector<std::pair<QString, QLabel*>> items_;
};

}  // namespace mocktest
