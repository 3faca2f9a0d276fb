// The log pane of the main window and the handler that feeds it from the logger "app".
// Records may be logged on any thread; each is posted to the UI thread and appended there.
// ERROR and above are red; the view follows new lines only when it shows the end.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>

#include "platform/log.h"
#include "platform/ui_poster.h"

class QMenu;

class LogPaneWidget : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogPaneWidget(QWidget* parent = nullptr);

    // UI thread: steps 2-4 of the pane (append, colour, follow when at the end).
    void update_text_widget(const QString& text, logging::Level level);

    // Whether the view shows the end (bottom within 0.001 of the end; an unreadable view
    // counts as at the end).
    bool view_at_end() const;

    void copy_selection();
    void copy_all();
    void clear_pane();

    QMenu* context_menu() const { return menu_; }
    // at least 40 high, and high enough for its scroll bars, both shown
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QMenu* menu_ = nullptr;
    bool following_ = true;   // the view was at the end at the last append or scroll
    bool appending_ = false;  // our own moves while a line goes in
};

// A handler of the logging facility bound to one log pane. `emit_record` runs on the thread
// that logs and posts the text and level to the UI thread (ui_poster()).
class TextHandler {
public:
    explicit TextHandler(LogPaneWidget* pane);
    ~TextHandler();
    TextHandler(const TextHandler&) = delete;
    TextHandler& operator=(const TextHandler&) = delete;

    // Attaches to a logger (the message text alone is shown). Detaches from an earlier one.
    void attach(logging::Logger& logger);
    void detach();

    void emit_record(const logging::Record& record);

private:
    static void post_record(const QPointer<LogPaneWidget>& pane, const PostTarget& ui,
                            const logging::Record& record);
    QPointer<LogPaneWidget> pane_;
    PostTarget ui_;  // the pane's receiver: a line posted as the pane goes is dropped
    logging::Logger* logger_ = nullptr;
    int sink_id_ = -1;
};
