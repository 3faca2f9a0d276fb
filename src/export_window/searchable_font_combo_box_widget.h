// A font chooser: a one-line entry with an arrow button, and under it a list of font families
// in which every row shows the family's name and a sample set in that family. Typing narrows
// the list to the families whose names begin with the typed text. The chosen family goes
// into a UiVar<QString> that the owner reads.
//
// The list is a frameless, always-on-top tool window (a popup would take the keys from the
// entry); Return, Escape, Up and Down typed in the entry are taken by the picker (Return and
// Escape already at ShortcutOverride), so the owner window's shortcuts never see them.
#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "export_window/ui_var.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class SearchableFontComboBox : public QFrame {
    Q_OBJECT
public:
    struct Options {
        UiVar<QString>* variable = nullptr;  // none: the picker holds its own
        QStringList values;
        std::function<void(const QString&)> command;
        int width = 180;
        int height = 28;
        QString font_family = QStringLiteral("Arial");
        int font_size = 12;
        QString fg_color = QStringLiteral("white");
        QString text_color = QStringLiteral("black");
        QString border_color = QStringLiteral("#FEF9E0");
        QString button_color = QStringLiteral("#FEF9E0");
        QString button_hover_color = QStringLiteral("#CA7900");
        QString dropdown_fg_color = QStringLiteral("white");
        QString dropdown_hover_color = QStringLiteral("#CA7900");
        QString dropdown_text_color = QStringLiteral("black");
        QString preview_text = QStringLiteral("AaBb가나");
    };

    SearchableFontComboBox(QWidget* parent, Options options);
    ~SearchableFontComboBox() override;

    QString get() const;
    void set(const QString& value);

    // "variable", "values", "command", "state", "text_color"
    void configure_variable(UiVar<QString>& var);
    void configure_values(const QStringList& values);
    void configure_command(std::function<void(const QString&)> command);
    void configure_state(const QString& state);  // "disabled" or "normal"
    void configure_text_color(const QString& color);
    UiVar<QString>& cget_variable() const { return *var_; }
    QStringList cget_values() const { return values_; }
    QString cget_state() const { return state_; }
    QString cget_text_color() const { return text_color_; }

    // the list
    void open_dropdown();
    void close_dropdown();
    void toggle_dropdown();
    bool is_open() const { return open_; }
    QWidget* dropdown_window() const { return list_window_; }
    QStringList filtered_values() const { return filtered_; }
    int selected_index() const { return selected_; }
    // the row widget of a family while the list is open (none else)
    QWidget* row_for(const QString& family) const;
    bool row_highlighted(const QString& family) const;
    QLabel* preview_label_for(const QString& family) const;
    QWidget* grab_owner() const { return grab_owner_; }
    void choose(const QString& family);
    void scroll_to_selected();

    QLineEdit* entry() const { return entry_; }
    QPushButton* arrow_button() const { return button_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QString font_name;
        QWidget* frame = nullptr;
        QLabel* name_label = nullptr;
        QLabel* preview_label = nullptr;
        bool highlighted = false;
    };

    void watch_variable();
    void unwatch_variable();
    void build_rows();
    void show_filtered_rows();
    void select_current_value();
    void highlight(int index);
    void paint_row(Row& r, bool on);
    void position_dropdown();
    void apply_filter();
    void on_wheel(QObject* target, class QWheelEvent* e);
    Row* row_at(QObject* o);
    int filtered_index_of(const Row* r) const;

    Options opt_;
    std::unique_ptr<UiVar<QString>> own_var_;
    UiVar<QString>* var_ = nullptr;
    UiVar<QString>::WatchId watch_id_ = 0;
    QStringList values_, filtered_;
    QFrame* inner_ = nullptr;
    QLineEdit* entry_ = nullptr;
    QPushButton* button_ = nullptr;
    QPointer<QWidget> list_window_;
    QScrollArea* scroll_ = nullptr;
    QWidget* container_ = nullptr;
    std::vector<std::unique_ptr<Row>> rows_;
    bool rows_built_ = false;
    int selected_ = -1;
    bool open_ = false;
    bool updating_ = false;
    QPointer<QWidget> grab_owner_;
    QPointer<QWidget> top_watched_;
    QString state_ = QStringLiteral("normal");
    QString text_color_;
};
