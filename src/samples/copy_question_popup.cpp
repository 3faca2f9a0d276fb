/*
 * Implements the 동형문제 sample editor: four panes (지문, 문제, 정답, 해설) over a dark bar with preset
 * controls, font size, paraphrase options, and either save or the composer's two apply buttons. It
 * also implements TransformOptionsPopup, the paraphrase dialog. The constructor builds the layout,
 * loads presets, fills the panes from the row's sample or the last saved sample file, reads the
 * options file, and then matches a preset, in that order. Each finishing path builds one sample
 * text from the panes and transform_, writes it to the shared sample file, persists the settings,
 * notifies, and hands the row back before closing.
 */
#include "samples/copy_question_popup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <cstdio>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "core/ui_theme.h"
#include "generation/options_store.h"
#include "platform/numbers.h"
#include "widgets/transform_options_widget.h"
#include "platform/atomic_file.h"
#include "samples/copy_question_composer.h"
#include "core/copyquestion.h"
#include "samples/category_selection_dialog.h"
#include "samples/copyquestion_help_dialog.h"
#include "samples/preset_editing.h"
#include "samples/preset_manager_dialog.h"
#include "widgets/window_placement_widget.h"
#include "workbook/copymanager.h"
#include "workbook/shortcut_keys_widget.h"

namespace {

// Each line is flushed at once, so the logged failures appear even if the process ends soon after.
void console(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// kSmall styles the bar's small white buttons; kCream styles the wider action buttons.
const char* kSmall =
    "QPushButton { background-color: white; color: black; border: 1px solid #D0D0D0; border-radius: 4px; }"
    "QPushButton:hover { background-color: #DDA15C; }";
const char* kCream =
    "QPushButton { background-color: #FEF9E0; color: black; border: none; border-radius: 4px; }"
    "QPushButton:hover { background-color: #DDA15C; }";


}  // namespace

CopyQuestionPopup::CopyQuestionPopup(CopyQuestionPopupArgs args) : QDialog(args.parent), args_(std::move(args)) {
    // The editor is deleted once it closes, so nothing may use it after close() returns to the
    // event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("copy_question_popup"));
    // 1. title, size, the arguments and the start values
    setWindowTitle(QStringLiteral("동형문제 복사기"));
    resize(1250, 720);
    setMinimumSize(1250, 680);
    window_placement::fit_to_screen(this);
    // An empty default font falls back to Arial, and an empty options file falls back to
    // make_questions_options.json in the app folder.
    family_ = args_.default_font.isEmpty() ? QStringLiteral("Arial") : args_.default_font;
    options_file_ = args_.options_file.isEmpty() ? state::app_file(QStringLiteral("make_questions_options.json"))
                                                 : args_.options_file;
    // 2. the per-user folder and the pane font size
    QDir().mkpath(state::app_data_dir());
    font_size_ = samples::read_copyquestion_font_size();

    // 3. layout
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(7, 7, 7, 7);
    root->setSpacing(6);
    // The panes take all extra height, while the guide and the bar keep their own heights.
    root->addLayout(build_panes(), 1);
    root->addSpacing(4);
    root->addWidget(build_guide());
    root->addWidget(build_bar());
    // This must run after build_panes, because it sets the font on panes_.
    apply_font_size();

    // 4. the preset library and its boxes
    bar_ = std::make_unique<samples::SamplePresetBar>(*this);
    bar_->load_presets();
    // 5. the sample
    CopyQuestionComposer* composer = copy_question_composer_of(args_.manual_mocktest_popup);
    std::optional<QString> row_sample;
    // The row's sample is asked for only in composer mode with a composer and a row index. An
    // empty sample counts as none, so the last saved file is loaded instead.
    if (args_.is_manual_mocktest && composer && args_.row_idx) row_sample = composer->row_sample(*args_.row_idx);
    if (row_sample && !row_sample->isEmpty())
        load_row_specific_content(*row_sample);
    else
        load_last_copy_question();
    // 6. the paraphrase settings: the options file first
    load_transform_settings();
    // 7. the preset that equals the panes
    bar_->select_matching_preset();
    // 8. the panes' clipboard keys
    copy_manager_ = std::make_unique<copymanager::CopyManager>(system_clipboard());
    for (QPlainTextEdit* b : panes_) ShortcutKeyFilter::install_on_text(b, copy_manager_.get());
}

CopyQuestionPopup::~CopyQuestionPopup() = default;

// The four panes 지문, 문제, 정답, 해설 under their titles.
QGridLayout* CopyQuestionPopup::build_panes() {
    auto* edit = new QGridLayout;
    edit->setHorizontalSpacing(3);
    edit->setVerticalSpacing(2);
    const QStringList titles = {QStringLiteral("지문"), QStringLiteral("문제"), QStringLiteral("정답"), QStringLiteral("해설")};
    // The column stretch weights add up to 32: each of 지문, 문제 and 해설 gets 10/32 of the spare
    // width, and 정답 gets 2/32.
    const int weights[4] = {10, 10, 2, 10};
    const bool dark = ui_theme::current_appearance() == QStringLiteral("Dark");
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(titles[i]);
        label->setFont(QFont(family_, 13, QFont::Bold));
        label->setFixedHeight(20);
        edit->addWidget(label, 0, i);
        auto* box = new QPlainTextEdit;
        box->setObjectName(QStringLiteral("pane_%1").arg(i));
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #808080; border-radius: 0px; color: %1; background: %2; }")
                               .arg(dark ? QStringLiteral("#DBE1EC") : QStringLiteral("black"),
                                    dark ? QStringLiteral("#353638") : QStringLiteral("white")));
        box->setMinimumWidth(40);
        edit->addWidget(box, 1, i);
        edit->setColumnStretch(i, weights[i]);
        // The index into panes_ is the column: 0 지문, 1 문제, 2 정답, 3 해설. pane_texts and set_panes
        // rely on this order.
        panes_[i] = box;
    }
    edit->setRowStretch(1, 1);
    return edit;
}

QLabel* CopyQuestionPopup::build_guide() {
    auto* guide = new QLabel(QStringLiteral(
        "이곳에 문제의 샘플을 입력해두면 이와 동일한 유형으로 문제를 제작합니다. '지문', '문제', '정답', '해설'을 각각 적어주세요. ('해설'은 비워두어도 됩니다)\n"
        "[주의사항] 지문에 밑줄이 필요한 경우 밑줄 대신 대괄호 [ ]를 사용하고 문제에서도 '밑줄' 대신 '괄호'란 말을 사용하세요."));
    guide->setObjectName(QStringLiteral("guide"));
    guide->setFont(QFont(family_, 12));
    guide->setStyleSheet(QStringLiteral("QLabel { color: black; background: white; padding-left: 4px; }"));
    guide->setMinimumHeight(40);
    // each line on one line in a window as wide as the one drawn; wrapped, not cut, in a narrower one
    guide->setWordWrap(true);
    return guide;
}

// The dark bar: the preset bar's controls, the font size, the paraphrase options, and save
// (or the composer's two applies). In a window narrower than the bar (a 1024x768 screen at 150 %)
// the preset controls scroll sideways, each whole, beside the buttons on the right, and the bar
// grows by the scroll bar under them.
QFrame* CopyQuestionPopup::build_bar() {
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("bar"));
    bar->setMinimumHeight(35);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->setStyleSheet(QStringLiteral("QFrame#bar { background-color: #2B3D2D; border-radius: 3px; } QLabel { color: white; }"));
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(6, 4, 6, 4);
    outer->setSpacing(4);
    auto* presets = new QWidget;
    auto* preset_row = new QHBoxLayout(presets);
    preset_row->setContentsMargins(0, 0, 0, 0);
    preset_row->setSpacing(4);
    // The helpers below capture row by reference, so reassigning row later moves where the next
    // buttons go.
    QHBoxLayout* row = preset_row;  // where the next control goes
    // Each small button is fixed at w by 25, is never the dialog default, and is added to whatever
    // row points at when it is called.
    auto small = [&](const QString& name, const QString& text, int w, std::function<void()> action, int pt = 12) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setFont(QFont(family_, pt, QFont::Bold));
        b->setStyleSheet(QString::fromLatin1(kSmall));
        b->setFixedSize(w, 25);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, std::move(action));
        row->addWidget(b);
        return b;
    };
    small(QStringLiteral("manage"), QStringLiteral("관리"), 40, [this] { open_preset_manager(); });
    auto bar_label = [&](const QString& text) {
        auto* l = new QLabel(text);
        l->setFont(QFont(family_, 12));
        row->addWidget(l);
    };
    bar_label(QStringLiteral("카테고리:"));
    auto* category = new QComboBox;
    category_ = category;
    category->setObjectName(QStringLiteral("category"));
    category->setFixedWidth(120);
    row->addWidget(category);
    // activated fires only on a user's choice, not on the refills in bar_changed, so the bar hears
    // only real selections.
    connect(category, &QComboBox::activated, this, [this](int i) { bar_->on_category_selected(category_->itemText(i)); });
    bar_label(QStringLiteral("불러오기:"));
    auto* preset = new QComboBox;
    preset_ = preset;
    preset->setObjectName(QStringLiteral("preset"));
    preset->setFixedWidth(150);
    row->addWidget(preset);
    connect(preset, &QComboBox::activated, this, [this](int i) { bar_->on_preset_selected(preset_->itemText(i)); });
    for (QComboBox* c : {category, preset}) {
        c->setFont(QFont(family_, 12));
        c->setStyleSheet(QStringLiteral("QComboBox { background: white; color: black; border: 1px solid #D0D0D0; border-radius: 4px; }"));
    }
    small(QStringLiteral("preset_delete"), QStringLiteral("삭제"), 40, [this] { bar_->delete_preset(); });
    small(QStringLiteral("preset_up"), QStringLiteral("▲"), 25, [this] { bar_->select_previous_preset(); });
    small(QStringLiteral("preset_down"), QStringLiteral("▼"), 25, [this] { bar_->select_next_preset(); });
    auto* name = new QLineEdit;
    name_ = name;
    name->setObjectName(QStringLiteral("preset_name"));
    name->setPlaceholderText(QStringLiteral("저장할 프리셋 이름"));
    name->setFixedWidth(120);
    name->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid #D0D0D0; border-radius: 4px; }"));
    row->addWidget(name);
    small(QStringLiteral("preset_save"), QStringLiteral("저장"), 40, [this] { bar_->save_preset(); });
    // The preset controls scroll sideways inside this wrapper when the bar is narrower than they
    // are.
    outer->addWidget(window_placement::scroll_when_narrow(presets, bar), 0, Qt::AlignVCenter);
    outer->addStretch(1);
    row = outer;  // the buttons on the right stay in sight
    small(QStringLiteral("font_up"), QStringLiteral("Aa+"), 40, [this] { increase_font_size(); }, 14);
    small(QStringLiteral("font_down"), QStringLiteral("Aa-"), 40, [this] { decrease_font_size(); }, 11);
    // option_ is kept so its colour can follow transform_.paraphrase_enabled.
    option_ = small(QStringLiteral("options"), QStringLiteral("옵션"), 40, [this] { open_transform_options(); });
    // For example, with w 110 and a text 120 px wide, the button becomes 136 px wide; a text under
    // 94 px keeps 110.
    auto big = [&](const QString& name, const QString& text, int w, int h, std::function<void()> action) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setFont(QFont(family_, 12, QFont::Bold));
        b->setStyleSheet(QString::fromLatin1(kCream));
        // the given width, or as wide as the bold text needs
        b->setFixedSize(std::max(w, QFontMetrics(b->font()).horizontalAdvance(text) + 16), h);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, std::move(action));
        row->addWidget(b);
        return b;
    };
    // Composer mode shows the two apply buttons; otherwise help and save are shown.
    if (args_.is_manual_mocktest) {
        big(QStringLiteral("apply_all"), QStringLiteral("동형문제 전체 적용"), 110, 30, [this] { apply_to_all(); });
        big(QStringLiteral("apply_current"), QStringLiteral("현재 문제에만 적용"), 110, 30, [this] { apply_to_current(); });
    } else {
        small(QStringLiteral("help"), QStringLiteral("도움말"), 60, [this] { show_help(); });
        big(QStringLiteral("save"), QStringLiteral("저장"), 60, 25, [this] { save_and_close(); });
    }
    return bar;
}

QPushButton* CopyQuestionPopup::bar_button(const QString& name) const { return findChild<QPushButton*>(name); }

samples::PaneTexts CopyQuestionPopup::pane_texts() const {
    return {panes_[0]->toPlainText(), panes_[1]->toPlainText(), panes_[2]->toPlainText(), panes_[3]->toPlainText()};
}

// ---- the preset bar's host -------------------------------------------------------------------------

paraphrase::TransformValues CopyQuestionPopup::paraphrase() const {
    return transform_;
}

void CopyQuestionPopup::set_paraphrase(const paraphrase::TransformValues& v) {
    // Only these three fields are taken; content_change_mode keeps its current value, unlike
    // set_transform.
    transform_.paraphrase_enabled = v.paraphrase_enabled;
    transform_.difficulty_level = v.difficulty_level;
    transform_.length_level = v.length_level;
    update_transform_button_style();
}

QString CopyQuestionPopup::preset_name_entry() const { return name_->text(); }
void CopyQuestionPopup::clear_preset_name_entry() { name_->clear(); }

std::optional<QString> CopyQuestionPopup::choose_category(const samples::CopyQuestionPresets& lib, const QString& initial) {
    samples::CategorySelectionDialog dialog(this, lib, family_, 12, initial);
    return dialog.ask();
}

bool CopyQuestionPopup::box(const QString& kind, const QString& title, const QString& text) {
    return prompts::show_box(this, kind, title, text);
}

void CopyQuestionPopup::bar_changed() {
    {
        // Signals are blocked while each combo box is refilled, so clearing and re-adding call
        // nothing back into the bar.
        const QSignalBlocker b(category_);
        category_->clear();
        category_->addItems(bar_->category_items());
        // findText gives -1 when the category is not listed, which leaves the box showing nothing
        // selected.
        category_->setCurrentIndex(category_->findText(bar_->category_text()));
    }
    {
        const QSignalBlocker b(preset_);
        preset_->clear();
        preset_->addItems(bar_->preset_items());
        const int i = preset_->findText(bar_->preset_text());
        // A preset name not in the list, say "A", gives index -1 with "A" as the placeholder, so
        // the box still shows the name.
        preset_->setPlaceholderText(i < 0 ? bar_->preset_text() : QString());
        preset_->setCurrentIndex(i);
    }
}

void CopyQuestionPopup::set_panes(const CopyQuestionFields& f) {
    panes_[0]->setPlainText(f.지문);
    panes_[1]->setPlainText(f.문제);
    panes_[2]->setPlainText(f.정답);
    panes_[3]->setPlainText(f.해설);
}

// ---- font size -------------------------------------------------------------------------------

void CopyQuestionPopup::apply_font_size() {
    for (QPlainTextEdit* b : panes_) b->setFont(QFont(family_, font_size_));
}

void CopyQuestionPopup::increase_font_size() {
    // saturating_add stops the size at the int maximum instead of overflowing.
    font_size_ = numbers::saturating_add(font_size_, 1);
    apply_font_size();
    QString e;
    // A failed write is only logged; the new size still applies in this window.
    if (!samples::write_copyquestion_font_size(font_size_, &e)) console(QStringLiteral("Failed to save font size: %1").arg(e));
}

void CopyQuestionPopup::decrease_font_size() {
    // The size never goes below 1; at 1 the key does nothing.
    if (font_size_ <= 1) return;
    --font_size_;
    apply_font_size();
    QString e;
    if (!samples::write_copyquestion_font_size(font_size_, &e)) console(QStringLiteral("Failed to save font size: %1").arg(e));
}

// ---- paraphrase settings ---------------------------------------------------------------------

void CopyQuestionPopup::set_transform(const paraphrase::TransformValues& t) {
    // All fields are replaced here, including content_change_mode.
    transform_ = t;
    update_transform_button_style();
}

void CopyQuestionPopup::update_transform_button_style() {
    option_->setStyleSheet(transform_.paraphrase_enabled
                               ? QStringLiteral("QPushButton { background-color: #DDA15C; color: black; border: 1px solid #D0D0D0; border-radius: 4px; }"
                                                "QPushButton:hover { background-color: #BB873F; }")
                               : QStringLiteral("QPushButton { background-color: white; color: black; border: 1px solid #D0D0D0; border-radius: 4px; }"
                                                "QPushButton:hover { background-color: #DDA15C; }"));
    option_->setProperty("fill", transform_.paraphrase_enabled ? QStringLiteral("#DDA15C") : QStringLiteral("white"));
}

void CopyQuestionPopup::load_transform_settings() {
    const options::OptionsRead r = options::OptionsStore(options_file_).read();
    if (r.status == options::OptionsRead::Status::Ok) {
        const ojson& d = r.data;
        // For example, 3 or " 3 " gives 3. Null, a missing key, a float, a non-numeric string or
        // an integer outside int gives def.
        auto integer = [&d](const char* key, int def) {
            const auto it = d.find(key);
            if (it == d.end() || it->is_null()) return def;
            if (it->is_number_integer()) return numbers::narrowed<int>(it->get<long long>()).value_or(def);
            if (it->is_string()) {
                bool ok = false;
                const int v = QString::fromStdString(it->get<std::string>()).trimmed().toInt(&ok);
                return ok ? v : def;
            }
            return def;
        };
        paraphrase::TransformValues t;
        const auto en = d.find("동형문제paraphrase_enabled");
        // Only a JSON true enables paraphrase; a string "true" or the number 1 leaves it off.
        t.paraphrase_enabled = en != d.end() && en->is_boolean() && en->get<bool>();
        t.difficulty_level = integer("동형문제difficulty_level", 2);
        t.length_level = integer("동형문제length_level", 2);
        t.content_change_mode = integer("동형문제content_change_mode", 0);
        // The whole set replaces transform_, so keys missing from the file reset to 2, 2 and 0
        // instead of keeping the sample's values.
        transform_ = t;
    } else if (r.status != options::OptionsRead::Status::Missing) {
        console(QStringLiteral("Failed to load 동형문제 transform settings: %1").arg(r.error));
    }
    // The owner and the dashboard are told in every case, even after a failed read.
    notify_option_button();
    update_transform_button_style();
}

void CopyQuestionPopup::persist_transform_settings() {
    ojson keys = ojson::object();
    keys["동형문제paraphrase_enabled"] = transform_.paraphrase_enabled;
    keys["동형문제difficulty_level"] = transform_.difficulty_level;
    keys["동형문제length_level"] = transform_.length_level;
    // While paraphrase is off, content_change_mode is written as null, which loading later reads
    // back as 0.
    keys["동형문제content_change_mode"] = transform_.paraphrase_enabled ? ojson(transform_.content_change_mode) : ojson(nullptr);
    QString e;
    if (!options::OptionsStore(options_file_).save_keys(keys, &e))
        console(QStringLiteral("Failed to persist 동형문제 transform settings: %1").arg(e));
    // Every row's option button in the composer is recoloured, whether or not the save succeeded.
    if (CopyQuestionComposer* c = copy_question_composer_of(args_.manual_mocktest_popup)) c->update_all_option_button_colors();
}

void CopyQuestionPopup::open_transform_options() {
    // Only one paraphrase dialog is open at a time; another click brings the open one forward.
    if (transform_popup_) {
        transform_popup_->raise();
        transform_popup_->activateWindow();
        return;
    }
    // The dialog edits transform_ in place through the pointer, and the change callback restyles
    // the option button live.
    auto* p = new TransformOptionsPopup(
        this, &transform_, family_, 12, [this] { update_transform_button_style(); },
        [this] {
            // On confirm the guard is cleared, the settings are persisted, and the owner is
            // notified. The cancel callback below does the same without persisting, after the
            // dialog has already restored transform_.
            transform_popup_ = nullptr;
            activateWindow();
            persist_transform_settings();
            notify_option_button();
            update_transform_button_style();
        },
        [this] {
            transform_popup_ = nullptr;
            activateWindow();
            notify_option_button();
            update_transform_button_style();
        });
    transform_popup_ = p;
    window_placement::show_over_owner(p);
}

// ---- samples -----------------------------------------------------------------------------------

std::optional<QString> CopyQuestionPopup::get_copy_question_content() {
    // The builder may rewrite the answer pane even when it then returns no text.
    const CopyQuestionBuild b = build_copy_question_sample(pane_texts(), transform_);
    if (b.answer_fill) panes_[Answer]->setPlainText(*b.answer_fill);
    if (!b.text) {
        prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("경고"), b.warning);
        return std::nullopt;
    }
    return b.text;
}

bool CopyQuestionPopup::write_sample(const QString& text) {
    QString body = text;
#ifdef Q_OS_WIN
    // On Windows the file is written with CRLF line ends; elsewhere it keeps LF.
    body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
#endif
    QDir().mkpath(QFileInfo(저장된동형문제샘플_path()).path());
    QString e;
    // This is the same path that load_last_copy_question reads at the next opening without a row
    // sample.
    if (!atomic_file::write(저장된동형문제샘플_path(), body.toUtf8(), atomic_file::Readers::AsBefore, &e)) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("Failed to save copy question content: %1").arg(e));
        return false;
    }
    return true;
}

void CopyQuestionPopup::notify_option_button() {
    if (args_.owner_update_option_button_color) {
        // Each callback's std::exception is caught and logged, so one failure stops neither the
        // other callback nor the close that follows.
        try {
            args_.owner_update_option_button_color();
        } catch (const std::exception& e) {
            console(QStringLiteral("Failed to update 동형문제 option button color: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    if (args_.dashboard_reload) {
        try {
            args_.dashboard_reload();
        } catch (const std::exception& e) {
            console(QStringLiteral("Failed to refresh dashboard for 동형문제: %1").arg(QString::fromUtf8(e.what())));
        }
    }
}

void CopyQuestionPopup::hand_back_to_composer() {
    // A composer set in the _option_override_manager property comes first: it is told the editor
    // is closing and nothing else is done. Otherwise a composer popup only recolours its buttons.
    QObject* manager = property("_option_override_manager").value<QObject*>();
    if (CopyQuestionComposer* m = copy_question_composer_of(manager)) {
        m->_handle_option_popup_destroy(this);
        return;
    }
    if (CopyQuestionComposer* c = copy_question_composer_of(args_.manual_mocktest_popup)) c->update_all_option_button_colors();
}

void CopyQuestionPopup::finish_after_save() {
    persist_transform_settings();
    notify_option_button();
    // finished_ is set before close(), so closeEvent does not hand the row back a second time.
    finished_ = true;
    hand_back_to_composer();
    close();
}

bool CopyQuestionPopup::save_and_close() {
    const auto text = get_copy_question_content();
    // On an invalid sample or a failed write the editor stays open and false is returned.
    if (!text || !write_sample(*text)) return false;
    finish_after_save();
    return true;
}

bool CopyQuestionPopup::apply_to_current() {
    const auto text = get_copy_question_content();
    if (!text) return false;
    // The row gets the sample before the file write, so a failed write leaves the row updated and
    // the editor still open.
    if (CopyQuestionComposer* c = copy_question_composer_of(args_.manual_mocktest_popup); c && args_.row_idx)
        c->set_copy_question_content(*args_.row_idx, *text);
    if (!write_sample(*text)) return false;
    finish_after_save();
    return true;
}

bool CopyQuestionPopup::apply_to_all() {
    const auto text = get_copy_question_content();
    if (!text) return false;
    // The user is asked first; if the question is declined, no row is touched.
    if (!prompts::show_box(this, QStringLiteral("question"), QStringLiteral("확인"),
                           QStringLiteral("실전모의고사의 모든 동형문제를 현재 유형으로 출제합니다. 개별 문제마다 별도로 선택한 유형이 있을 경우 현재 유형으로 덮어씌워집니다.")))
        return false;
    if (CopyQuestionComposer* c = copy_question_composer_of(args_.manual_mocktest_popup))
        for (int row : c->copy_question_rows()) c->set_copy_question_content(row, *text);
    if (!write_sample(*text)) return false;
    finish_after_save();
    return true;
}

void CopyQuestionPopup::load_last_copy_question() {
    const QString path = 저장된동형문제샘플_path();
    // With no saved file, the panes are emptied and transform_ is left as it is.
    if (!QFileInfo::exists(path)) {
        set_panes({});
        return;
    }
    bool ok = false;
    const QByteArray bytes = atomic_file::read(path, &ok);
    // A stateless UTF-8 decoder makes hasError report invalid bytes, and such a file is then
    // rejected rather than shown with replaced characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = ok ? decoder.decode(bytes) : QString();
    QString error;
    std::optional<CopyQuestionParsed> parsed;
    if (!ok)
        error = QStringLiteral("%1을(를) 읽을 수 없습니다").arg(path);
    else if (decoder.hasError())
        error = QStringLiteral("파일이 UTF-8 텍스트가 아닙니다");
    else
        parsed = parse_copy_question_sample(text, &error);
    // On any failure an error box is shown and both the panes and transform_ stay as they were.
    if (!parsed) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("Failed to load last copy question content: %1").arg(error));
        return;
    }
    set_transform(parsed->transform);
    set_panes(pane_texts_of(parsed->fields));
}

void CopyQuestionPopup::load_row_specific_content(const QString& sample) {
    QString error;
    const auto parsed = parse_copy_question_sample(sample, &error);
    if (!parsed) {
        // A row sample that fails to parse is only logged, and the last saved sample is loaded
        // instead.
        console(QStringLiteral("Error loading row-specific content: %1").arg(error));
        load_last_copy_question();
        return;
    }
    set_transform(parsed->transform);
    set_panes(pane_texts_of(parsed->fields));
}

void CopyQuestionPopup::open_preset_manager() {
    if (manager_) {
        manager_->raise();
        manager_->activateWindow();
        return;
    }
    // the manager works on this editor's library; its boxes are read again when it closes
    QPointer<CopyQuestionPopup> self(this);
    auto* m = new samples::PresetManagerDialog(this, nullptr, family_, [self] {
        if (self && self->bar_) self->bar_->load_presets();
    }, bar_.get(), this);
    manager_ = m;
    // The manager is modeless; while manager_ still points at it, another click raises it instead
    // of opening a second one.
    m->open_modeless_wait();
}

void CopyQuestionPopup::show_help() {
    // The help window is modeless and can push pane texts back into this editor through set_panes.
    auto* help = new CopyQuestionHelpDialog(this, family_, font_size_, [this](const samples::PaneTexts& f) { set_panes(f); });
    help->setObjectName(QStringLiteral("help_dialog"));
    window_placement::place_over_owner(help);
    help->show();
    help->raise();
}

void CopyQuestionPopup::on_popup_close() { close(); }

void CopyQuestionPopup::closeEvent(QCloseEvent* event) {
    // A close that did not come from a save still hands the row back to the composer, but it
    // writes nothing and skips the notifications.
    if (!finished_) {
        finished_ = true;
        hand_back_to_composer();  // Escape and the close box: nothing saved, the owner not asked
    }
    // An open paraphrase dialog is cancelled, which restores transform_ to what it held when that
    // dialog opened.
    if (transform_popup_) transform_popup_->handle_cancel();
    event->accept();
}

void CopyQuestionPopup::keyPressEvent(QKeyEvent* event) {
    // Either Control or Meta counts as the modifier for all the shortcuts below.
    const bool mod = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const int k = event->key();
    if (k == Qt::Key_Escape) {
        on_popup_close();
        return;
    }
    // Both + and = enlarge the font.
    if (mod && (k == Qt::Key_Plus || k == Qt::Key_Equal)) {
        increase_font_size();
        return;
    }
    if (mod && k == Qt::Key_Minus) {
        decrease_font_size();
        return;
    }
    // Control together with Shift and Up or Down moves to the previous or next preset.
    if (mod && (event->modifiers() & Qt::ShiftModifier) && (k == Qt::Key_Up || k == Qt::Key_Down)) {
        if (k == Qt::Key_Up)
            bar_->select_previous_preset();
        else
            bar_->select_next_preset();
        return;
    }
    // Control+Return applies to the current row only in composer mode; outside it the key is
    // swallowed.
    if (mod && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        if (args_.is_manual_mocktest) apply_to_current();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the paraphrase dialog ---------------------------------------------------------------------------

TransformOptionsPopup::TransformOptionsPopup(QWidget* parent, paraphrase::TransformValues* values, const QString& font_family,
                                             int font_size, std::function<void()> on_change,
                                             std::function<void()> on_confirm, std::function<void()> on_cancel)
    : QDialog(parent), values_(values), found_(*values), on_change_(std::move(on_change)),
      on_confirm_(std::move(on_confirm)), on_cancel_(std::move(on_cancel)) {
    // values_ points at the caller's settings, and found_ holds a copy of them as they were at
    // opening, which cancel restores.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("transform_options_popup"));
    setWindowTitle(QStringLiteral("지문 변형 옵션"));
    // The dialog is application-modal, so other windows, the editor included, take no input until
    // it closes.
    setWindowModality(Qt::ApplicationModal);
    resize(600, 400);
    setMinimumSize(600, 400);
    setStyleSheet(QStringLiteral("QDialog#transform_options_popup { background-color: #F7F8FA; }"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 16, 20, 16);
    root->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("지문 변형 옵션을 선택하세요."));
    // The heading size is font_size + 2 but never below 14; for example, 12 gives 14 and 13 gives
    // 15.
    heading->setFont(QFont(font_family, std::max(numbers::saturating_add(font_size, 2), 14), QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color: #2C3E50;"));
    root->addWidget(heading);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setStyleSheet(QStringLiteral("QFrame#card { background: #FFFFFF; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(12, 10, 12, 10);
    frame_ = new paraphrase::TransformOptionsFrame(card, font_family);
    frame_->enable_descriptions();
    frame_->set_values(*values_);
    cl->addWidget(frame_);
    root->addWidget(card, 1);
    // Each change is written straight into the caller's values and followed by on_change, so the
    // owner's button follows along live.
    connect(frame_, &paraphrase::TransformOptionsFrame::values_changed, this, [this] {
        *values_ = frame_->values();
        if (on_change_) on_change_();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #2C3E50; border: 1px solid #D0D0D0; border-radius: 6px; }"
                                         "QPushButton:hover { background: #F0F0F0; }"));
    auto* ok = new QPushButton(QStringLiteral("확인"));
    ok->setObjectName(QStringLiteral("confirm"));
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #DDA15C; color: white; border: none; border-radius: 6px; }"
                                     "QPushButton:hover { background: #BB6C25; }"));
    for (QPushButton* b : {cancel, ok}) {
        b->setFixedSize(100, 36);
        b->setFont(QFont(font_family, 12, QFont::Bold));
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { handle_confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { handle_cancel(); });
    // 600 x 400, or wider where the rows' texts need it
    const QSize hint = sizeHint();
    // For example, a size hint of 640 by 380 gives 640 by 400.
    resize(std::max(600, hint.width()), std::max(400, hint.height()));
}

void TransformOptionsPopup::handle_confirm() {
    // done_ lets confirm or cancel run only once, whichever comes first; later calls, such as the
    // editor's closeEvent, do nothing.
    if (done_) return;
    done_ = true;
    if (on_confirm_) on_confirm_();
    // Only on_confirm runs, since values_ already holds the live edits.
    QDialog::done(QDialog::Accepted);
}

void TransformOptionsPopup::handle_cancel() {
    if (done_) return;
    done_ = true;
    *values_ = found_;
    if (on_change_) on_change_();
    if (on_cancel_) on_cancel_();
    QDialog::done(QDialog::Rejected);
}

void TransformOptionsPopup::keyPressEvent(QKeyEvent* event) {
    // Return and Enter confirm, and Escape goes through handle_cancel, restoring the values
    // instead of taking QDialog's plain reject.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        handle_confirm();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        handle_cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}
