// The one road to message boxes and file dialogs. Every box the program shows (information,
// warning, error, the yes/no question, the yes/no/cancel question) and every system file,
// folder and colour dialog goes through these functions; a window of our own that asks
// something (a new name, a choice) offers itself to the same seam through `scripted`.
//
// Tests install one `TestAnswerer`: while it lives no box or dialog appears; each is
// answered from its queue (first in, first out) or, when the queue is empty, from its
// defaults, and every prompt is recorded in `asked`.
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace prompts {

enum class Kind {
    Info,         // one OK button ("확인")
    Warning,      // one OK button
    Error,        // one OK button
    Question,     // "예" / "아니오", the warning icon, "아니오" the default
    YesNoCancel,  // "예" / "아니오" / "취소", "예" the default unless told, Escape cancels
    OpenFile,     // one existing file
    OpenFiles,    // several existing files
    SaveFile,     // a file to write
    Folder,       // an existing folder
    Color,        // a colour as "#rrggbb"
    Text,         // a window of ours asking for a text (a new name)
    Choice,       // a window of ours offering choices
    Confirm,      // a window of ours asking yes (its OK button) or no
};

enum class Reply { Yes, No, Cancel };  // OK counts as Yes

// What was asked.
struct Prompt {
    Kind kind = Kind::Info;
    QString title;
    QString text;        // the box text; a dialog's filters; a text prompt's label
    QString value;       // a dialog's starting folder or file; the current colour or text
    QStringList choices; // Choice: what is offered
    // "info", "warning", "error", "question", "question3", "open", "open_files", "save",
    // "folder", "color", "text", "choice", "confirm"
    QString kind_name() const;
    QString line() const { return kind_name() + u'|' + title + u'|' + text; }  // "kind|title|text"
    bool is_box() const { return kind <= Kind::YesNoCancel; }
    bool is_file_dialog() const { return kind >= Kind::OpenFile && kind <= Kind::Folder; }
};

// A test's answer. For a dialog, an empty `values` is a cancelled dialog.
struct Answer {
    Reply reply = Reply::Yes;
    QStringList values;  // the chosen path(s), folder, colour, text or choice
    // The first value of an answer that was not a cancel; none otherwise.
    std::optional<QString> chosen() const {
        if (reply != Reply::Yes || values.isEmpty()) return std::nullopt;
        return values.first();
    }
};

// ---- where a box stands ------------------------------------------------------------------------
// A box or dialog asked for over `parent` stands over the window it was raised from: the
// modal dialog running now (a question asked while "파일명 변경" is open, its own boxes, a
// worker's box posted meanwhile), unless `parent` is inside that dialog or a window opened
// from it; with no modal dialog running, `parent` itself. Every box and dialog below takes its
// parent from here.
QWidget* stands_over(QWidget* parent);

// ---- boxes ----------------------------------------------------------------------------------
// kind: "error", "warning", "info" or "question". True for OK and for "예".
bool show_box(QWidget* parent, const QString& kind, const QString& title, const QString& text);
void inform(QWidget* parent, const QString& title, const QString& text);
void warn(QWidget* parent, const QString& title, const QString& text);
void error(QWidget* parent, const QString& title, const QString& text);
// The yes/no question. While it is open, `*open_box` (when given) points at it, so its
// owner can close it as "아니오" (done(QMessageBox::No)). False when its parent went away.
bool ask_yes_no(QWidget* parent, const QString& title, const QString& text, QPointer<QDialog>* open_box = nullptr);
// `default_reply` is the answer Return gives ("예" unless told).
Reply ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text, Reply default_reply = Reply::Yes);

// ---- a box nobody waits for ---------------------------------------------------------------------
// An information, warning or error box ("확인") made for a caller that shows it itself, in its
// own time, and goes on (the start shows its windows in turn once its window is shown): not
// modal, deleted as it closes. Its text is selectable and wraps within its screen's free
// area, a word longer than a line (a path) broken where the line ends, so that a long path
// never makes the box wider than the screen; a text taller than the screen scrolls. `free`:
// the free area of the screen it is to fit, its parent's screen's when empty. None when a test
// answers it (recorded like the OK boxes above).
QDialog* open_box(QWidget* parent, Kind kind, const QString& title, const QString& text, QRect free = {});

// ---- file, folder and colour dialogs ------------------------------------------------------------
// Empty (or none) when cancelled. `filters` in Qt's form: "Excel files (*.xlsx);;All files (*.*)".
QString ask_open_path(QWidget* parent, const QString& title, const QString& dir, const QString& filters);
QStringList ask_open_paths(QWidget* parent, const QString& title, const QString& dir, const QString& filters);
// `suffix` is added to a name typed without one.
QString ask_save_path(QWidget* parent, const QString& title, const QString& dir, const QString& name,
                      const QString& filters, const QString& suffix);
QString ask_folder(QWidget* parent, const QString& title, const QString& dir);
std::optional<QString> ask_color(QWidget* parent, const QString& title, const QString& current);

// The workbook dialogs' filters.
inline const QString kExcelFilters = QStringLiteral("Excel files (*.xlsx);;All files (*.*)");

// ---- windows of our own ---------------------------------------------------------------------------
// A test's answer to a prompt that a window of ours would ask, or none when no test
// answers (then the caller shows its window).
std::optional<Answer> scripted(const Prompt& prompt);

// ---- the test answerer ----------------------------------------------------------------------------
class TestAnswerer {
public:
    TestAnswerer();   // installs itself; the one installed before comes back with the destructor
    ~TestAnswerer();
    TestAnswerer(const TestAnswerer&) = delete;
    TestAnswerer& operator=(const TestAnswerer&) = delete;

    // The next answers, first in first out. A reply goes to the next question (yes/no,
    // yes/no/cancel, our confirm windows), a value to the next dialog or window that asks
    // for one (file, folder, colour, text, choice); an answer queued for a kind goes to
    // the next prompt of that kind. An OK-only box takes none.
    void queue(Answer answer, std::optional<Kind> kind = std::nullopt) { queue_.push_back({kind, 0, std::move(answer)}); }
    void queue_reply(Reply reply) { queue_.push_back({std::nullopt, 1, Answer{reply, {}}}); }
    void queue_value(const QString& value) { queue_.push_back({std::nullopt, 2, Answer{Reply::Yes, {value}}}); }
    size_t queued() const { return queue_.size(); }

    // With the queue empty:
    bool yes = true;                     // the yes/no question and our confirm windows
    Reply yes_no_cancel = Reply::Yes;    // the yes/no/cancel question
    QString path;                        // file and folder dialogs (empty: cancelled)
    std::optional<QString> color;        // the colour dialog (none: cancelled)
    std::optional<QString> text;         // text and choice windows (none: cancelled)

    // False: the real boxes and dialogs come back while this answerer stays installed (a
    // test that looks at a real box).
    bool active = true;

    std::vector<Prompt> asked;
    // Called with every prompt before it is answered (tests that record in their own form).
    std::function<void(const Prompt&)> on_asked;

    bool has(const QString& title, const QString& text = {}) const;
    QStringList lines(bool boxes_only = true) const;  // "kind|title|text" of what was asked
    int count(Kind kind) const;

    Answer answer(const Prompt& prompt);

private:
    struct Queued {
        std::optional<Kind> kind;
        int group = 0;  // 0: any prompt; 1: questions; 2: dialogs and windows asking for a value
        Answer answer;
    };
    std::deque<Queued> queue_;
    TestAnswerer* previous_ = nullptr;
};

}  // namespace prompts
