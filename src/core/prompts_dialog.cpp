/*
 * Every message box, question and file, folder or color dialog goes through these functions. Each
 * first offers its prompt to the installed TestAnswerer and shows a real window only when none is
 * active. Boxes get their parent from stands_over, so they stand over whichever modal dialog is
 * running. They run through run_box, so a box destroyed along with its parent reads as a given
 * fallback answer. open_box builds a box nobody waits for, sized to its text and the free screen
 * area. Answerers stack: each one installs itself on construction and puts the one it replaced
 * back when destroyed.
 */
#include "core/prompts_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/font_handler.h"

namespace prompts {

namespace {

// The single slot holding the current answerer, returned by reference so the constructor and
// destructor can swap it.
TestAnswerer*& installed() {
    static TestAnswerer* a = nullptr;
    return a;
}

std::optional<Answer> test_answer(const Prompt& p) {
    // An installed but inactive answerer lets real windows appear.
    if (TestAnswerer* a = installed(); a && a->active) return a->answer(p);
    return std::nullopt;
}

// The UI font (the font handler's family) on a box of ours.
void use_ui_font(QWidget* box) {
    if (const QString family = font_handler().default_font(); !family.isEmpty()) {
        QFont f = box->font();
        f.setFamily(family);
        box->setFont(f);
    }
}

// A box of ours: the UI font, Korean button texts. Heap-made and guarded, so a parent that
// goes away while it is open takes the box with it and the caller sees a cancel.
QMessageBox* make_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, stands_over(parent));
    // Closing must not delete the box while exec runs; run_box deletes it afterwards, or the
    // parent takes it with it.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    use_ui_font(box);
    return box;
}

int run_box(QMessageBox* box, int when_gone) {
    // The guard turns null if the box is destroyed during exec, for instance with its parent; the
    // box is then not touched again and when_gone is returned.
    QPointer<QMessageBox> guard(box);
    const int answer = box->exec();
    if (!guard) return when_gone;
    delete guard.data();
    return answer;
}

bool ok_box(QWidget* parent, Kind kind, const QString& title, const QString& text) {
    // Any scripted answer counts as the OK press; an OK box always returns true.
    if (test_answer(Prompt{kind, title, text, {}, {}})) return true;
    const QMessageBox::Icon icon = kind == Kind::Error     ? QMessageBox::Critical
                                   : kind == Kind::Warning ? QMessageBox::Warning
                                                           : QMessageBox::Information;
    QMessageBox* box = make_box(parent, icon, title, text);
    box->addButton(QMessageBox::Ok)->setText(QStringLiteral("확인"));
    run_box(box, QMessageBox::Ok);
    return true;
}

// value(0) gives an empty string when there are no values, which is how a cancel reads.
QString first(const Answer& a) { return a.values.value(0); }

// The window `w` was opened from, if any.
const QWidget* owner_of(const QWidget* w) { return w && w->parentWidget() ? w->parentWidget()->window() : nullptr; }

// Whether `window` is `ancestor` or was opened from it, directly or through other windows.
bool opened_from(const QWidget* window, const QWidget* ancestor) {
    // Climbs from window to the window it was opened from until there are none left.
    for (const QWidget* w = window; w; w = owner_of(w))
        if (w == ancestor) return true;
    return false;
}

}  // namespace

// Picks the parent a new prompt should use. With no modal dialog running, it is the given parent.
// It is also the given parent when that parent's window is the modal dialog or was opened over it,
// and when a window-modal dialog does not block the parent's window. Otherwise it is the modal
// dialog itself, so the prompt is neither hidden behind it nor blocked by it.
QWidget* stands_over(QWidget* parent) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return parent;
    const QWidget* window = parent ? parent->window() : nullptr;
    // asked from inside the running dialog, or from a window opened over it
    if (window && opened_from(window, modal)) return parent;
    // a dialog modal to its own window only blocks that window and the ones it was opened from
    if (modal->windowModality() == Qt::WindowModal && !(window && opened_from(modal, window))) return parent;
    return modal;
}

QString Prompt::kind_name() const {
    switch (kind) {
    case Kind::Info: return QStringLiteral("info");
    case Kind::Warning: return QStringLiteral("warning");
    case Kind::Error: return QStringLiteral("error");
    case Kind::Question: return QStringLiteral("question");
    case Kind::YesNoCancel: return QStringLiteral("question3");
    case Kind::OpenFile: return QStringLiteral("open");
    case Kind::OpenFiles: return QStringLiteral("open_files");
    case Kind::SaveFile: return QStringLiteral("save");
    case Kind::Folder: return QStringLiteral("folder");
    case Kind::Color: return QStringLiteral("color");
    case Kind::Text: return QStringLiteral("text");
    case Kind::Choice: return QStringLiteral("choice");
    case Kind::Confirm: return QStringLiteral("confirm");
    }
    return {};
}

// ---- boxes ----------------------------------------------------------------------------------

bool show_box(QWidget* parent, const QString& kind, const QString& title, const QString& text) {
    // Only "question" asks yes or no; "error" and "warning" map to their kinds and any other
    // string is shown as Info.
    if (kind == QStringLiteral("question")) return ask_yes_no(parent, title, text);
    const Kind k = kind == QStringLiteral("error")     ? Kind::Error
                   : kind == QStringLiteral("warning") ? Kind::Warning
                                                       : Kind::Info;
    return ok_box(parent, k, title, text);
}

void inform(QWidget* parent, const QString& title, const QString& text) { ok_box(parent, Kind::Info, title, text); }
void warn(QWidget* parent, const QString& title, const QString& text) { ok_box(parent, Kind::Warning, title, text); }
void error(QWidget* parent, const QString& title, const QString& text) { ok_box(parent, Kind::Error, title, text); }

bool ask_yes_no(QWidget* parent, const QString& title, const QString& text, QPointer<QDialog>* open_box) {
    // Only a scripted Yes counts; Cancel reads as no.
    if (auto a = test_answer(Prompt{Kind::Question, title, text, {}, {}})) return a->reply == Reply::Yes;
    QMessageBox* box = make_box(parent, QMessageBox::Warning, title, text);
    box->addButton(QMessageBox::Yes)->setText(QStringLiteral("예"));
    // No is the default button, so Enter answers no.
    box->setDefaultButton(box->addButton(QMessageBox::No));
    box->button(QMessageBox::No)->setText(QStringLiteral("아니오"));
    // The caller gets a guarded pointer to close the box from outside; it turns null once the box
    // is gone.
    if (open_box) *open_box = box;
    // A box that vanishes counts as No.
    const int answer = run_box(box, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

Reply ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text, Reply default_reply) {
    if (auto a = test_answer(Prompt{Kind::YesNoCancel, title, text, {}, {}})) return a->reply;
    QMessageBox* box = make_box(parent, QMessageBox::Question, title, text);
    box->addButton(QMessageBox::Yes)->setText(QStringLiteral("예"));
    box->addButton(QMessageBox::No)->setText(QStringLiteral("아니오"));
    box->addButton(QMessageBox::Cancel)->setText(QStringLiteral("취소"));
    // The default button follows default_reply, while Escape always means Cancel.
    box->setDefaultButton(default_reply == Reply::Yes  ? QMessageBox::Yes
                          : default_reply == Reply::No ? QMessageBox::No
                                                       : QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    const int answer = run_box(box, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return Reply::Yes;
    if (answer == QMessageBox::No) return Reply::No;
    // A vanished box and any other result both become Cancel.
    return Reply::Cancel;
}

// ---- a box nobody waits for -------------------------------------------------------------------

QDialog* open_box(QWidget* parent, Kind kind, const QString& title, const QString& text, QRect free) {
    // Under a scripted answer no window is made and null is returned, so callers must allow for
    // null.
    if (test_answer(Prompt{kind, title, text, {}, {}})) return nullptr;
    auto* box = new QDialog(stands_over(parent));
    // The box deletes itself when closed and is returned unshown; the caller places and shows it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    use_ui_font(box);
    auto* icon = new QLabel(box);
    const QStyle::StandardPixmap mark = kind == Kind::Error     ? QStyle::SP_MessageBoxCritical
                                        : kind == Kind::Warning ? QStyle::SP_MessageBoxWarning
                                                                : QStyle::SP_MessageBoxInformation;
    const int mark_size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    icon->setPixmap(box->style()->standardIcon(mark, nullptr, box).pixmap(mark_size, mark_size));
    icon->setAlignment(Qt::AlignTop);

    // the text: read and selected as in a box, wrapped anywhere in a word wider than a line
    auto* body = new QTextEdit(box);
    body->setReadOnly(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setFocusPolicy(Qt::NoFocus);  // the focus on "확인", no text cursor in the box
    body->setFrameShape(QFrame::NoFrame);
    body->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport paints no background of its own, so the text sits on the dialog's background.
    body->viewport()->setAutoFillBackground(false);
    body->setPlainText(text);

    auto* buttons = new QDialogButtonBox(box);
    QPushButton* ok = buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(body, 1);
    auto* lay = new QVBoxLayout(box);
    lay->addLayout(row);
    lay->addWidget(buttons);

    // as wide as its longest line, at most as a message box is (a third of a large screen, 480
    // points on a smaller one), wider, up to the free area less a window's frame, where the text
    // would otherwise be taller than the free area has room for; as tall as the text at that
    // width, at most that room (the text then scrolls)
    box->ensurePolished();
    body->ensurePolished();
    // measured on a document of its own (the box's is laid out by the box as it is resized)
    QTextDocument measured;
    measured.setDefaultFont(body->font());
    measured.setDefaultTextOption(body->document()->defaultTextOption());
    measured.setDocumentMargin(body->document()->documentMargin());
    measured.setPlainText(text);
    // An empty free area means the available geometry of the parent's screen, or of the primary
    // screen when there is no parent.
    if (free.isEmpty()) free = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QMargins around = lay->contentsMargins();
    const QSize frame_allowance(16, 48);  // a window manager's frame, title bar included
    const int beside = mark_size + row->spacing() + around.left() + around.right();
    // Example with a 1920x1080 free area and beside = 80: most = max(200, 1920-16-80) = 1824 and
    // usual = min(max(640, 480) - 80, 1824) = 560.
    const int most = std::max(200, free.width() - frame_allowance.width() - beside);
    const int usual = std::min(std::max(free.width() / 3, 480) - beside, most);
    // Room is never less than the icon's height, even on a very short free area.
    const int room = std::max(mark_size, free.height() - frame_allowance.height() - buttons->sizeHint().height() -
                                             around.top() - around.bottom() - lay->spacing());
    const QFontMetrics metrics(body->font());
    int natural = 0;
    for (const QString& line : text.split(u'\n')) natural = std::max(natural, metrics.horizontalAdvance(line));
    // The document margin is added on both sides, plus one pixel, to the widest line's advance.
    natural += 2 * int(std::ceil(measured.documentMargin())) + 1;
    // Lays the measuring document out again at the given width and returns its rounded-up height.
    const auto height_at = [&measured](int width) {
        measured.setTextWidth(width);
        return int(std::ceil(measured.size().height()));
    };
    // The lower bound min(200, usual) keeps the bounds in order, which std::clamp requires, when
    // usual is small.
    int width = std::clamp(natural, std::min(200, usual), usual);
    // Widens only when the text would overflow the room and is wider than the box; with the
    // numbers above, a 900-pixel line is first wrapped at 560 and then widened to min(900, 1824) =
    // 900.
    if (height_at(width) > room && natural > width) width = std::min(natural, most);
    const int tall = height_at(width);
    if (tall > room) {
        body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The scroll bar's width is added so the text keeps the width it was measured at.
        body->setFixedSize(width + body->verticalScrollBar()->sizeHint().width(), room);
    } else {
        body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The body is never shorter than the icon.
        body->setFixedSize(width, std::max(tall, mark_size));
    }
    // The fixed-size constraint makes the box exactly as large as its layout asks.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    lay->activate();  // its size final before it is placed
    return box;
}

// ---- dialogs ----------------------------------------------------------------------------------

QString ask_open_path(QWidget* parent, const QString& title, const QString& dir, const QString& filters) {
    if (auto a = test_answer(Prompt{Kind::OpenFile, title, filters, dir, {}})) return first(*a);
    return QFileDialog::getOpenFileName(stands_over(parent), title, dir, filters);
}

QStringList ask_open_paths(QWidget* parent, const QString& title, const QString& dir, const QString& filters) {
    if (auto a = test_answer(Prompt{Kind::OpenFiles, title, filters, dir, {}})) return a->values;
    return QFileDialog::getOpenFileNames(stands_over(parent), title, dir, filters);
}

QString ask_save_path(QWidget* parent, const QString& title, const QString& dir, const QString& name,
                      const QString& filters, const QString& suffix) {
    // Joins the folder and the suggested name with '/'; this start path is what a scripted answer
    // is shown.
    const QString start = name.isEmpty() ? dir : (dir.isEmpty() ? name : dir + u'/' + name);
    if (auto a = test_answer(Prompt{Kind::SaveFile, title, filters, start, {}})) return first(*a);
    QFileDialog dlg(stands_over(parent), title, dir, filters);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (!suffix.isEmpty()) dlg.setDefaultSuffix(suffix);
    dlg.selectFile(name);
    // An empty string on cancel or when nothing was chosen.
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

QString ask_folder(QWidget* parent, const QString& title, const QString& dir) {
    if (auto a = test_answer(Prompt{Kind::Folder, title, {}, dir, {}})) return first(*a);
    return QFileDialog::getExistingDirectory(stands_over(parent), title, dir);
}

std::optional<QString> ask_color(QWidget* parent, const QString& title, const QString& current) {
    if (auto a = test_answer(Prompt{Kind::Color, title, {}, current, {}})) {
        // A scripted answer with no values means no color was chosen.
        if (a->values.isEmpty()) return std::nullopt;
        return first(*a);
    }
    const QColor start(current);
    // A current value that is not a valid color starts the dialog at black.
    const QColor c = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::black), stands_over(parent), title);
    if (!c.isValid()) return std::nullopt;
    // The chosen color comes back as "#rrggbb".
    return c.name(QColor::HexRgb);
}

// Lets code that builds its own prompts ask the installed answerer without showing anything.
std::optional<Answer> scripted(const Prompt& prompt) { return test_answer(prompt); }

// ---- the test answerer ----------------------------------------------------------------------------

TestAnswerer::TestAnswerer() : previous_(installed()) { installed() = this; }

TestAnswerer::~TestAnswerer() {
    // Puts the previous answerer back only while this one is still current; destroying answerers
    // out of order leaves the slot unchanged.
    if (installed() == this) installed() = previous_;
}

Answer TestAnswerer::answer(const Prompt& prompt) {
    // Every prompt is recorded and reported before it is answered, OK boxes included.
    asked.push_back(prompt);
    if (on_asked) on_asked(prompt);
    switch (prompt.kind) {
    case Kind::Info:
    case Kind::Warning:
    // OK boxes never take an entry from the queue.
    case Kind::Error: return Answer{};  // OK: nothing to choose
    default: break;
    }
    const bool question = prompt.kind == Kind::Question || prompt.kind == Kind::YesNoCancel || prompt.kind == Kind::Confirm;
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        // An entry with a kind fits only that kind. Otherwise group 0 fits any prompt, group 1
        // fits only questions, and any other group fits only prompts that are not questions.
        const bool fits = it->kind ? *it->kind == prompt.kind : it->group == 0 || (it->group == 1) == question;
        if (!fits) continue;
        // The first fitting entry in queue order is used and removed; the rest keep their order.
        Answer a = std::move(it->answer);
        queue_.erase(it);
        return a;
    }
    // With no fitting queued entry, the answer comes from the answerer's default fields.
    switch (prompt.kind) {
    case Kind::Question:
    case Kind::Confirm: return Answer{yes ? Reply::Yes : Reply::No, {}};
    case Kind::YesNoCancel: return Answer{yes_no_cancel, {}};
    case Kind::Color: return color ? Answer{Reply::Yes, {*color}} : Answer{Reply::Cancel, {}};
    case Kind::Text:
    case Kind::Choice: return text ? Answer{Reply::Yes, {*text}} : Answer{Reply::Cancel, {}};
    // File and folder prompts: an empty path reads as a cancel.
    default: return path.isEmpty() ? Answer{Reply::Cancel, {}} : Answer{Reply::Yes, {path}};
    }
}

bool TestAnswerer::has(const QString& title, const QString& text) const {
    for (const Prompt& p : asked)
        if (p.title == title && (text.isEmpty() || p.text == text)) return true;
    return false;
}

QStringList TestAnswerer::lines(bool boxes_only) const {
    QStringList out;
    for (const Prompt& p : asked)
        if (!boxes_only || p.is_box()) out << p.line();
    return out;
}

int TestAnswerer::count(Kind kind) const {
    int n = 0;
    // The comparison adds 1 for each prompt of that kind.
    for (const Prompt& p : asked) n += p.kind == kind;
    return n;
}

}  // namespace prompts
