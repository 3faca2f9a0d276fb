/*
 * Builds the voice dialog: a scrolling column with a radio button and a play button for each
 * voice, a speed slider and an instructions box, above a bar with reset and confirm buttons. The
 * constructor fills everything from load_voice_settings and keeps the widgets in hashes keyed by
 * display name, which toggle_sample, confirm and chosen_display_name look up. Samples are
 * downloaded on demand into temporary files cached by address and played through one shared
 * player. done and the destructor release both, stopping playback before the files go. Only
 * confirm saves and sets selected_voice_.
 */
#include "make_questions/voice_options_window.h"

#include <QButtonGroup>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <cmath>

#include "core/font_handler.h"
#include "make_questions/voice_options.h"
#include "platform/audio/mp3_player.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "widgets/window_placement_widget.h"

namespace make_questions {

namespace {

constexpr int kSliderSteps = 75;  // (4.0 - 0.25) / 0.05

QString bar_button_style() {
    return QStringLiteral(
        "QPushButton { background: #FEF9E0; color: black; border: none; border-radius: 5px; }"
        "QPushButton:hover { background: #DDA15C; }");
}

// The sizes of this window are pixel sizes, so the voice rows fit its 450 px.
QFont px(const QString& family, int size, bool bold = false) {
    QFont f(family);
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

int slider_position(double speed) {
    // Maps a speed to a slider step: 1.0 gives (1.0 - 0.25) / 0.05 = 15, and a stored speed
    // outside the range is clamped to step 0 or 75.
    const int p = static_cast<int>(std::lround((speed - kMinTtsSpeed) / kTtsSpeedStep));
    return std::clamp(p, 0, kSliderSteps);
}

}  // namespace

VoiceOptionsWindow::VoiceOptionsWindow(QWidget* master, std::function<void(bool)> setter)
    : QDialog(master), set_checkbox_func_(std::move(setter)), player_(std::make_unique<audio::Mp3Player>()) {
    setWindowTitle(QStringLiteral("음성 옵션"));
    setObjectName(QStringLiteral("voiceOptionsWindow"));
    setModal(true);
    resize(450, 720);
    window_placement::fit_to_screen(this);  // the voices scroll in a shorter window
    setStyleSheet(QStringLiteral("#voiceOptionsWindow, #voiceBody { background: #eff3f0; }"));
    const QString family = font_handler().default_font();
    if (!family.isEmpty()) setFont(QFont(family));

    bool unreadable = false;
    // Read before the voice rows are built, so each row can be checked against the stored choice
    // as it is created.
    const VoiceSettings last = load_voice_settings(&unreadable);
    if (unreadable)
        logging::get(QStringLiteral("app")).warning(
            QStringLiteral("app_options.json을 읽을 수 없어 음성 옵션의 기본값을 사용합니다."));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("voiceBody"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(6);

    auto* title = new QLabel(QStringLiteral("음성을 선택하세요:"), body);
    title->setFont(px(family, 14));
    col->addWidget(title);

    // The group keeps the radio buttons exclusive, so at most one is checked at any time.
    auto* group = new QButtonGroup(this);
    const QFont radio_font = px(family, 12, true);
    const QFont play_font = px(family, 11);
    for (const Voice& v : voices()) {
        const QString name = v.display_name();
        auto* row = new QHBoxLayout;
        auto* r = new QRadioButton(name, body);
        r->setFont(radio_font);
        r->setStyleSheet(QStringLiteral("QRadioButton { color: #CA7900; } QRadioButton:hover { color: #DDA15C; }"));
        group->addButton(r);
        // Keyed by display name, the same key used by plays_ and sample_urls_; current_ holds one
        // of these keys.
        radios_.insert(name, r);
        if (name == last.voice_display) r->setChecked(true);
        // Only the alternating row opens the information window, and it does so on every click,
        // even when that row is already chosen.
        if (v.id == kAlternatingVoice) connect(r, &QRadioButton::clicked, this, [this] { show_alternating_info(); });
        auto* play = new QPushButton(QStringLiteral("▶"), body);
        play->setFixedSize(45, 20);
        play->setFont(play_font);
        // Not auto-default, so a focused play button does not become the dialog's default and
        // Enter does not start a sample.
        play->setAutoDefault(false);
        play->setStyleSheet(QStringLiteral("QPushButton { background: white; color: black; border: 1px solid #C8C8C8; "
                                           "border-radius: 4px; padding: 0px; }"
                                           "QPushButton:hover { background: #DDA15E; }"));
        plays_.insert(name, play);
        sample_urls_.insert(name, voice_sample_url(v.id));
        connect(play, &QPushButton::clicked, this, [this, name] { toggle_sample(name); });
        row->addWidget(r, 1);
        row->addWidget(play);
        col->addLayout(row);
    }

    col->addSpacing(8);
    auto* speed_title = new QLabel(QStringLiteral("속도 (0.25 ~ 4.0):"), body);
    speed_title->setFont(px(family, 14));
    col->addWidget(speed_title);
    auto* speed_row = new QHBoxLayout;
    slider_ = new QSlider(Qt::Horizontal, body);
    // Integer steps 0 to 75 stand for 0.25 to 4.0 in steps of 0.05; speed() converts a step back
    // to a speed.
    slider_->setRange(0, kSliderSteps);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setFixedWidth(250);
    slider_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 6px; background: #D9D9D9; border-radius: 3px; }"
        "QSlider::sub-page:horizontal { background: #DDA15C; border-radius: 3px; }"
        "QSlider::handle:horizontal { background: #CA7900; width: 14px; margin: -5px 0; border-radius: 7px; }"));
    slider_->setValue(slider_position(last.speed));
    speed_label_ = new QLabel(body);
    speed_label_->setFont(px(family, 12));
    speed_row->addWidget(slider_);
    speed_row->addWidget(speed_label_);
    speed_row->addStretch();
    col->addLayout(speed_row);
    // Shows the speed with two decimals, so step 15 reads "1.00x"; it runs once now and again on
    // every slider change.
    auto update_label = [this] { speed_label_->setText(QString::number(speed(), 'f', 2) + QStringLiteral("x")); };
    update_label();
    connect(slider_, &QSlider::valueChanged, this, update_label);

    col->addSpacing(8);
    auto* ask = new QLabel(QStringLiteral("어떻게 읽어야 할지 아래에 지시사항을 적어주세요."), body);
    ask->setFont(px(family, 12));
    ask->setWordWrap(true);
    ask->setMaximumWidth(400);
    col->addWidget(ask);
    text_ = new QPlainTextEdit(body);
    text_->setFixedHeight(100);
    text_->setFont(px(family, 11));
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; border: 1px solid #CA7900; }"));
    // Stored instructions made only of whitespace open as an empty box; any other stored text is
    // shown untrimmed.
    text_->setPlainText(last.instructions.trimmed().isEmpty() ? QString() : last.instructions);
    col->addWidget(text_);
    col->addStretch();
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("voiceBar"));
    bar->setFixedHeight(50);
    bar->setStyleSheet(QStringLiteral("#voiceBar { background: #2B3D2D; }"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(12, 0, 12, 0);
    const QFont bold = px(family, 13, true);
    reset_ = new QPushButton(QStringLiteral("지시사항 초기화"), bar);
    reset_->setFixedSize(120, 25);
    ok_ = new QPushButton(QStringLiteral("확인"), bar);
    ok_->setFixedSize(70, 25);
    for (QPushButton* b : {reset_, ok_}) {
        b->setFont(bold);
        b->setStyleSheet(bar_button_style());
        // The bar buttons are not auto-default either, so Enter does not press reset or confirm by
        // accident.
        b->setAutoDefault(false);
    }
    h->addWidget(reset_);
    h->addStretch();
    h->addWidget(ok_);
    outer->addWidget(bar);

    connect(reset_, &QPushButton::clicked, this, &VoiceOptionsWindow::reset_instructions);
    connect(ok_, &QPushButton::clicked, this, &VoiceOptionsWindow::confirm);
    setFocus();
}

VoiceOptionsWindow::~VoiceOptionsWindow() {
    // Stops the sample and destroys the player before the temporary files are deleted, so the
    // player holds none of them when they go; drop_samples skips the player once player_ is empty.
    stop_playback();
    player_.reset();
    drop_samples();
}

QString VoiceOptionsWindow::chosen_display_name() const {
    // Hash order is arbitrary, but the exclusive group leaves at most one button checked; with
    // none checked the first voice's name is returned.
    for (auto it = radios_.begin(); it != radios_.end(); ++it)
        if (it.value()->isChecked()) return it.key();
    return voices().front().display_name();
}

double VoiceOptionsWindow::speed() const {
    // Step 15 gives 0.25 + 15 × 0.05 = 1.0; rounding to two decimals removes the floating-point
    // residue, so the label and the stored value agree.
    return std::round((kMinTtsSpeed + slider_->value() * kTtsSpeedStep) * 100.0) / 100.0;
}

// Pausing a sample clears current_, so a paused sample counts as not playing.
bool VoiceOptionsWindow::sample_playing() const { return !current_.isEmpty() && player_ && player_->is_playing(); }

std::optional<QString> VoiceOptionsWindow::fetch_sample(const QString& url) {
    // An address fetched earlier reuses its file without another request.
    if (auto it = fetched_.find(url); it != fetched_.end()) return it->second->fileName();
    try {
        http::Client client;
        // on the UI thread: a short wait at most, then the sample plays nothing
        const http::Response r = client.get(url.toStdString(), {}, http::Timeouts::seconds(5, 10));
        // A failed or empty reply is not cached, so the next click tries the download again.
        if (r.status != 200 || r.body.empty()) return std::nullopt;
        // The XXXXXX part of the template becomes a unique suffix and the .mp3 ending is kept; the
        // file lasts as long as its entry in fetched_.
        auto file = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("voice_sample_XXXXXX.mp3")));
        if (!file->open()) return std::nullopt;
        // On a short write nothing is returned, and the unique_ptr destroys the incomplete file
        // instead of caching it.
        if (file->write(r.body.data(), static_cast<qint64>(r.body.size())) != static_cast<qint64>(r.body.size()))
            return std::nullopt;
        file->flush();
        // Closed but kept in the map, because a temporary file is removed only when its object is
        // destroyed.
        file->close();
        const QString path = file->fileName();
        fetched_[url] = std::move(file);
        return path;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void VoiceOptionsWindow::toggle_sample(const QString& display_name) {
    QPushButton* button = plays_.value(display_name);
    if (!button) return;
    // A second click on the voice that is playing pauses it and clears current_; a third click
    // loads the cached file again and plays it.
    if (current_ == display_name && player_->is_playing()) {
        player_->pause();
        button->setText(QStringLiteral("▶"));
        current_.clear();
        return;
    }
    // Another voice's sample, whether playing or finished, is stopped and its button set back to
    // the play sign before the new one starts.
    if (!current_.isEmpty() && current_ != display_name) {
        player_->stop();
        if (QPushButton* b = plays_.value(current_)) b->setText(QStringLiteral("▶"));
    }
    // Cleared before the download, so a failed fetch or load leaves no voice marked current.
    current_.clear();
    const std::optional<QString> file = fetch_sample(sample_urls_.value(display_name));
    if (!file || !player_->load(*file)) {
        button->setText(QStringLiteral("▶"));
        return;
    }
    player_->play();
    button->setText(QStringLiteral("⏸"));
    current_ = display_name;
}

void VoiceOptionsWindow::show_alternating_info() {
    // Any earlier information window is closed first; because it deletes itself on close, the
    // QPointer becomes null once it is gone, so only one stays open.
    if (info_) info_->close();
    const QString family = font_handler().default_font();
    auto* w = new QDialog(this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setObjectName(QStringLiteral("alternatingInfo"));
    w->setWindowTitle(QStringLiteral("남녀 교차 음성 안내"));
    // Window-modal, so it blocks this dialog while it is shown, yet show() below returns at once.
    w->setWindowModality(Qt::WindowModal);
    w->resize(550, 400);
    w->setStyleSheet(QStringLiteral("#alternatingInfo { background: #eff3f0; }"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(20, 20, 20, 16);
    const QStringList lines = {
        QStringLiteral("남녀 교차 음성을 사용하시려면 지문에 W: M: 로 남/녀 대화가 구분되어 있어야 합니다."),
        QStringLiteral("• M: 로 시작하는 대사는 Verse (남성) 음성으로 읽힙니다."),
        QStringLiteral("• W: 로 시작하는 대사는 Sage (여성) 음성으로 읽힙니다."),
        QStringLiteral("• W:, M: 표시가 없는 경우 기본 음성은 Sage (여성)입니다."),
        QString(),
        QStringLiteral("특별 기능:"),
        QStringLiteral("• 첫 줄에 '듣고'가 포함된 발문(ex: 대화를 듣고, ...)을 적으면 발문을 별도의 한국어 음성으로 읽습니다."),
        QStringLiteral("• 문제 번호를 쓸 경우 숫자(15.)가 아닌 한글 문자(십 오번.)를 사용해야 정확히 읽습니다."),
        QString(),
        QStringLiteral("예시:"),
        QStringLiteral("십 오번. 대화를 듣고, 남자의 의견으로 가장 적절한 것을 고르시오"),
        QStringLiteral("M: I think we should leave early to avoid the traffic."),
        QStringLiteral("W: That's a good idea. Let's meet at seven."),
    };
    auto* text = new QLabel(lines.join(QLatin1Char('\n')), w);
    text->setObjectName(QStringLiteral("alternatingInfoText"));
    text->setFont(px(family, 12));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    text->setMaximumWidth(450);
    col->addWidget(text, 1, Qt::AlignHCenter);
    auto* ok = new QPushButton(QStringLiteral("확인"), w);
    ok->setFont(px(family, 13, true));
    ok->setFixedSize(80, 28);
    ok->setStyleSheet(bar_button_style() + QStringLiteral("QPushButton { border: 1px solid #C8B98A; }"));
    connect(ok, &QPushButton::clicked, w, &QDialog::accept);
    col->addWidget(ok, 0, Qt::AlignHCenter);
    // Remembered so that done() can close it when the voice window ends.
    info_ = w;
    window_placement::place_over_owner(w);
    w->show();
}

// Only replaces the text in the box; nothing is stored until confirm.
void VoiceOptionsWindow::reset_instructions() { text_->setPlainText(kResetTtsInstructions); }

void VoiceOptionsWindow::confirm() {
    stop_playback();
    const QString id = voice_id_for_display(chosen_display_name());
    // An empty id from an unrecognised name falls back to the first voice, so selected_voice_ is
    // always set after confirm.
    selected_voice_ = id.isEmpty() ? voices().front().id : id;
    const QString instructions = text_->toPlainText().trimmed();
    QString error;
    // A failed save is only logged: the checkbox is still ticked and the dialog still accepts with
    // the chosen id.
    if (!save_voice_settings(*selected_voice_, speed(), instructions, &error))
        logging::get(QStringLiteral("app")).error(QStringLiteral("app_options.json을 저장하지 못했습니다: ") + error);
    if (set_checkbox_func_) set_checkbox_func_(true);
    drop_samples();
    // accept() passes through done(), which stops playback and drops the samples a second time;
    // both calls do nothing when that state is already empty.
    accept();
}

void VoiceOptionsWindow::done(int r) {
    // "확인", the close box and Escape all end here; only "확인" stored anything
    stop_playback();
    drop_samples();
    if (info_) info_->close();
    // Closing the information window here keeps it from outliving the voice window.
    QDialog::done(r);
}

void VoiceOptionsWindow::stop_playback() {
    if (player_) player_->stop();
    if (!current_.isEmpty())
        if (QPushButton* b = plays_.value(current_)) b->setText(QStringLiteral("▶"));
    current_.clear();
}

void VoiceOptionsWindow::drop_samples() {
    // The player is unloaded before fetched_ is cleared, because clearing it destroys the objects
    // and so deletes the temporary files.
    if (player_) player_->unload();
    current_.clear();
    fetched_.clear();
}

std::optional<QString> run_voice_options_window(QWidget* master, std::function<void(bool)> set_checkbox_func) {
    // The dialog lives on this stack frame; exec() blocks until it ends, and the result is empty
    // unless confirm ran.
    VoiceOptionsWindow w(master, std::move(set_checkbox_func));
    window_placement::place_over_owner(&w);
    w.exec();
    return w.selected_voice();
}

}  // namespace make_questions
