/*
 * Implements the log pane and the handler that feeds it. The pane is a read-only text view that
 * appends lines at the end, colours error records red, and offers copy and clear from a menu and
 * from the keyboard. Two flags cooperate with the scroll bar: following_ tracks whether the view
 * should stay at the end, and appending_ keeps the pane's own scrolling from changing following_.
 * TextHandler registers a sink with a logger that captures only a guarded pane pointer and its
 * post target; each record is posted to the UI thread, and update_text_widget appends it there if
 * the pane still exists.
 */
#include "shell/log_pane_widget.h"

#include "platform/ui_poster.h"
#include "core/font_handler.h"
#include "core/ui_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

// Tall enough for both scroll bars plus the frame, and at least 40. For example, 30 + 15 + 2 × 1 =
// 47 if the base hint is smaller than that.
QSize LogPaneWidget::minimumSizeHint() const {
    const QSize hint = QPlainTextEdit::minimumSizeHint();
    const int bars = verticalScrollBar()->minimumSizeHint().height() + horizontalScrollBar()->sizeHint().height() +
                     2 * frameWidth();
    return {hint.width(), std::max({40, hint.height(), bars})};
}

LogPaneWidget::LogPaneWidget(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont f(font_handler().default_font());
    // A pixel size rather than a point size, so the log text is the same height in pixels whatever
    // the screen's scaling.
    f.setPixelSize(11);
    setFont(f);
    const auto colors = ui_theme::get_text_widget_colors();
    setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; }")
                      .arg(colors.fg_color, colors.text_color));

    menu_ = new QMenu(this);
    QFont mf(font_handler().default_font());
    mf.setPointSize(11);
    menu_->setFont(mf);
    menu_->setStyleSheet(QStringLiteral(
        "QMenu { background-color: #2B2B2B; color: white; }"
        "QMenu::item:selected { background-color: #3D3D3D; color: white; }"));
    menu_->addAction(QStringLiteral("복사"), this, &LogPaneWidget::copy_selection);
    menu_->addAction(QStringLiteral("모두 복사"), this, &LogPaneWidget::copy_all);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("지우기"), this, &LogPaneWidget::clear_pane);

    // A line appended at the end can grow the range later than the append itself: the
    // scrollbar's first appearance narrows the view and re-wraps every line. While the view
    // follows, each such change is followed too; the teacher scrolling up ends following.
    QScrollBar* sb = verticalScrollBar();
    // Any later growth of the range, such as re-wrapping, is chased to the new maximum while the
    // view is following.
    connect(sb, &QScrollBar::rangeChanged, this, [this, sb](int, int max) {
        if (following_) sb->setValue(max);
    });
    // Only scrolls the teacher makes update following_. Moves made during an append are skipped,
    // because appending_ is set then.
    connect(sb, &QScrollBar::valueChanged, this, [this] {
        if (!appending_) following_ = view_at_end();
    });
}

// The fraction of the content above the page's bottom edge. With min 0, max 100 and page 20, value
// 100 gives 120/120 = 1 and counts as at the end; value 80 gives 100/120 ≈ 0.83 and does not.
bool LogPaneWidget::view_at_end() const {
    const QScrollBar* sb = verticalScrollBar();
    if (!sb) return true;
    const double total = double(sb->maximum() - sb->minimum()) + sb->pageStep();
    if (total <= 0) return true;
    const double bottom = double(sb->value() - sb->minimum() + sb->pageStep()) / total;
    return bottom >= 1.0 - 0.001;
}

void LogPaneWidget::update_text_widget(const QString& text, logging::Level level) {
    setReadOnly(false);
    // Either being at the end now or having followed before keeps the view at the end, so a range
    // change that is still pending does not stop following.
    const bool at_end = view_at_end() || following_;
    QScrollBar* sb = verticalScrollBar();
    const int keep = sb ? sb->value() : 0;

    // From here until the end of the method, valueChanged leaves following_ alone.
    appending_ = true;
    following_ = at_end;
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat fmt;
    // Levels at Error or above are red; lower levels keep the style sheet's text colour.
    if (level >= logging::Level::Error) fmt.setForeground(QColor(Qt::red));
    c.insertText(text + u'\n', fmt);

    setReadOnly(true);
    // Jumps to the new end when following, or else restores the old position, so the view the
    // teacher scrolled to stays put.
    if (sb) sb->setValue(at_end ? sb->maximum() : keep);
    appending_ = false;
}

void LogPaneWidget::copy_selection() {
    // Selected text joins paragraphs with U+2029, which is turned into newlines here. An empty
    // selection leaves the clipboard untouched.
    const QString sel = textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    if (!sel.isEmpty()) QApplication::clipboard()->setText(sel);
}

void LogPaneWidget::copy_all() { QApplication::clipboard()->setText(toPlainText()); }

// After a clear the pane shows the end, so following starts again.
void LogPaneWidget::clear_pane() {
    setReadOnly(false);
    clear();
    setReadOnly(true);
    following_ = true;
}

void LogPaneWidget::keyPressEvent(QKeyEvent* e) {
    // Command-C or Control-C, recognised by the physical C key whatever it types
    const bool copy_mod = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const quint32 vk = e->nativeVirtualKey();
    const bool c_key = e->key() == Qt::Key_C || vk == 67 || vk == 99 || vk == 134217827u;
    if (copy_mod && c_key) {
        copy_selection();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// The menu built in the constructor opens at the pointer on every right-click, whether or not text
// is selected.
void LogPaneWidget::contextMenuEvent(QContextMenuEvent* e) { menu_->popup(e->globalPos()); }

// ---- TextHandler ---------------------------------------------------------------------------

TextHandler::TextHandler(LogPaneWidget* pane) : pane_(pane), ui_(PostTarget::of(pane)) {}

// Removes the sink, so the logger no longer calls into a sink made by this handler once it is
// gone.
TextHandler::~TextHandler() { detach(); }

// Calls detach first, so a handler has at most one sink on one logger at a time.
void TextHandler::attach(logging::Logger& logger) {
    detach();
    logger_ = &logger;
    // the sink holds no pointer to this handler: a record logged on a worker while the
    // handler goes away still finds only a guarded pointer to the pane
    QPointer<LogPaneWidget> pane = pane_;
    sink_id_ = logger.add_sink([pane, ui = ui_](const logging::Record& r) { post_record(pane, ui, r); });
}

void TextHandler::detach() {
    // Checks sink_id_ too, so calling detach twice, or before attach, removes nothing.
    if (logger_ && sink_id_ >= 0) logger_->remove_sink(sink_id_);
    logger_ = nullptr;
    sink_id_ = -1;
}

// Goes through the same posting path as the sink, reading the pane from pane_.
void TextHandler::emit_record(const logging::Record& record) { post_record(pane_, ui_, record); }

void TextHandler::post_record(const QPointer<LogPaneWidget>& pane, const PostTarget& ui,
                              const logging::Record& record) {
    const QString text = record.message;
    const logging::Level level = record.level;
    // The message and level are copied into the lambda, so the record need not outlive this call.
    ui_poster().post(ui, [pane, text, level] {
        // The guarded pointer is null if the pane was destroyed before the posted call ran, and
        // then the line is dropped.
        if (pane) pane->update_text_widget(text, level);
    });
}
