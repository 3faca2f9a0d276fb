#include "shell/login_frame.h"

#include "build_settings.h"
#include "core/app_state.h"
#include "core/support_links.h"
#include "shell/main_window.h"
#include "shell/startup_dialog.h"
#include "widgets/notice_window_widget.h"
#include "core/prompts_dialog.h"

#include <algorithm>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTimer>

namespace {
QFont font_of(const QString& family, int pt, bool bold = false) {
    QFont f(family);
    f.setPointSize(pt);
    f.setBold(bold);
    return f;
}

// A widget placed by position alone keeps Qt's default 100 x 30 unless sized: it takes the
// size its text needs, its font made smaller (not below 12 pt) when that would pass `max_width`.
void fit(QWidget* w, int max_width = 0) {
    if (max_width > 0) {
        QFont f = w->font();
        while (w->sizeHint().width() > max_width && f.pointSize() > 12) {
            f.setPointSize(f.pointSize() - 1);
            w->setFont(f);
        }
    }
    w->adjustSize();
}

// The texts of the frame have their places, but a font's height differs from machine to
// machine (the serif family resolves to whatever the system has): a widget keeps its place
// unless the one above it needs more room, and then it goes just below that one.
int below(const QWidget* above, int gap) { return above->geometry().bottom() + 1 + gap; }
// Where a half of the lower band ends: 20 below its lowest text.
int bottom_of(const QWidget* half) {
    int bottom = 0;
    for (const QWidget* w : half->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) bottom = std::max(bottom, below(w, 20));
    return bottom;
}

// The top band: its height, where the program's name and the version stand in it, and the logo.
constexpr int kTopBand = 150;
constexpr int kTitleTop = 50;
constexpr int kVersionBelowTitle = 16;
constexpr int kBandMargin = 10;
constexpr int kLogoLeft = 550 + 210;
constexpr int kLogoSize = 130;
constexpr int kRememberLeft = 315;  // "remember me", where it has the room
constexpr int kBoxGap = 12;         // between "remember me" and "auto login"
constexpr int kHalf = 550;          // the width of each half of the lower band, side by side
void place(QWidget* w, int x, int y, const QWidget* above, int gap) { w->move(x, std::max(y, below(above, gap))); }
}  // namespace

LoginWindowApp::LoginWindowApp(MainApp* master, const QString& base_url, const QString& currentappver,
                               const QString& credentials_file, const QString& site_url)
    : QWidget(master),
      master_(master),
      currentappver_(currentappver),
      flow_(std::make_unique<signin::SignInFlow>(*this, base_url, site_url, credentials_file)) {
    draw_login_elements();
    if (auto saved = signin::load_credentials(credentials_file)) {
        login_entry_->setText(saved->username);
        pw_entry_->setText(saved->password);
        remember_->setChecked(saved->remember);
        auto_login_->setChecked(saved->auto_login);
    } else if (auto social = signin::load_social_credentials(); social && social->auto_login) {
        remember_->setChecked(true);
        auto_login_->setChecked(true);
    }
    QTimer::singleShot(100, this, [this] { flow_->auto_login_check(); });
    if (master_) master_->set_close_handler([this] { on_exit(); });
}

LoginWindowApp::~LoginWindowApp() {
    if (waiting_dialog_) waiting_dialog_->close_quietly();
}

void LoginWindowApp::draw_login_elements() {
    const QString ui = linked_text::default_font_family();
    const QString times = QStringLiteral("Times New Roman");
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("LoginWindowApp{background:white;}"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(build_top_band(ui), 0, 0);

    auto* progress = new QProgressBar(this);
    progress->setRange(0, 0);
    progress->setFixedHeight(4);
    progress->setTextVisible(false);
    progress->setStyleSheet(QStringLiteral("QProgressBar{background:#2B3D2D;border:none;}QProgressBar::chunk{background:#BF7503;}"));
    grid->addWidget(progress, 1, 0);

    auto* lower = new QWidget(this);
    lower_ = lower;
    QWidget* left = build_intro_half(lower, times);
    auto* right = new QWidget(lower);
    right->setGeometry(kHalf, 0, kHalf, 560);
    right->setStyleSheet(QStringLiteral("background:white;"));
    QWidget* links = build_sign_in_fields(right, times);
    links_ = links;
    build_social_row(right, links, ui);
    intro_half_ = left;
    form_half_ = right;
    // the lower band is never shorter than its texts need; both halves reach its foot
    band_bottom_ = std::max(bottom_of(left), bottom_of(right));
    left->resize(kHalf, std::max(560, band_bottom_));
    right->resize(kHalf, std::max(560, band_bottom_));
    lower->setMinimumHeight(band_bottom_ - 20);  // the foot's margin may go before a scroll bar comes
    // A short or narrow screen (1366x768 at 125 %) leaves less room than the band needs: it scrolls, so
    // "Sign up" and the social buttons stay within reach instead of falling off the window.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("signInScroll"));
    scroll->setStyleSheet(QStringLiteral("#signInScroll{background:white;border:none;}"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // Return on the frame itself still signs in
    scroll->setWidgetResizable(true);
    // the right half's last texts end before its edge: the band scrolls sideways only in a
    // window too narrow for them, not because a vertical scroll bar came
    int right_end = right->x() + forgot_at_.min_x + forgot_->width();
    for (QWidget* w : right->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != forgot_) right_end = std::max(right_end, right->x() + w->geometry().right() + 1);
    side_by_side_width_ = right_end;
    lower->setMinimumWidth(right_end);
    scroll->setWidget(lower);
    lower_scroll_ = scroll;
    grid->addWidget(scroll, 2, 0);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    setFocusPolicy(Qt::StrongFocus);
}

// The top band: the program's name and version on the dark half, the logo (a link to the
// home page) on the white one. Made in this frame, the parent its grid gives it: a widget
// moved to another parent has every style sheet under it applied again.
QWidget* LoginWindowApp::build_top_band(const QString& ui) {
    auto* top = new QWidget(this);
    top->setFixedHeight(kTopBand);
    top_band_ = top;
    top->setObjectName(QStringLiteral("topBand"));
    top->setAttribute(Qt::WA_StyledBackground, true);
    top->setStyleSheet(QStringLiteral("#topBand{background:white;}"));  // the logo's half is white
    auto* top_left = new QWidget(top);
    top_left->setGeometry(0, 0, 550, 150);
    top_left->setStyleSheet(QStringLiteral("background:#2B3D2D;"));
    auto* title = new QLabel(QStringLiteral("Tolvex"), top_left);
    title->setFont(font_of(ui, 30, true));
    title->setStyleSheet(QStringLiteral("color:white;"));
    title->move(50, kTitleTop);
    fit(title, 145);
    auto* ver = new QLabel(currentappver_, top_left);
    ver->setFont(font_of(ui, 15));
    ver->setStyleSheet(QStringLiteral("color:white;"));
    fit(ver);
    ver->move(std::max(200, title->geometry().right() + 1 + 12), kTitleTop + kVersionBelowTitle);
    top_title_ = title;
    top_version_ = ver;
    auto* logo = new QPushButton(top);
    logo_ = logo;
    logo->setGeometry(kLogoLeft, kBandMargin, kLogoSize, kLogoSize);
    logo->setIcon(QIcon(state::images_dir() + QStringLiteral("/orlenlogo1.png")));
    logo->setIconSize(QSize(100, 100));
    logo->setFlat(true);
    logo->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}QPushButton:hover{background:#DDA15C;}"));
    connect(logo, &QPushButton::clicked, this, [] { support_links::open_home_webpage(); });
    return top;
}

// The lower band's dark half: the introduction and the contact line.
QWidget* LoginWindowApp::build_intro_half(QWidget* lower, const QString& times) {
    auto* left = new QWidget(lower);
    left->setGeometry(0, 0, 550, 560);
    left->setStyleSheet(QStringLiteral("background:#2B3D2D; color:white;"));
    auto* intro = new QLabel(QStringLiteral("Introducing the\nUltimate Question Generator:"), left);
    intro->setFont(font_of(times, 28));
    intro->move(50, 100);
    fit(intro, 490);
    auto* para = new QLabel(
        QStringLiteral("With its sophisticated question formulation, versatile adaptability, and user-friendly interface, "
                       "Tolvex stands as the epitome of streamlined question generation.\n\nThis cutting-edge tool is "
                       "poised to elevate the quality and efficiency of creating questions for quizzes, assessments, and "
                       "educational content."),
        left);
    para->setFont(font_of(times, 16));
    para->setWordWrap(true);
    para->setFixedWidth(450);
    para->adjustSize();  // the height its wrapped lines need
    place(para, 50, 200, intro, 12);
    auto* contact = new QLabel(QStringLiteral("Contact: ") + QString::fromUtf8(build_settings::support_contact), left);
    contact->setFont(font_of(times, 14));
    contact->adjustSize();
    place(contact, std::max(50, 530 - contact->width()), 500, para, 12);
    return left;
}

// The sign-in form on the white half: the two entries, the two check boxes, the login
// button and the sign-up and password links. Gives the taller of the two links, which the
// social row goes below.
QWidget* LoginWindowApp::build_sign_in_fields(QWidget* right, const QString& times) {
    auto* login_title = new QLabel(QStringLiteral("login"), right);
    login_title_ = login_title;
    login_title->setFont(font_of(times, 24));
    login_title->setStyleSheet(QStringLiteral("color:#CA7900;"));
    login_title->move(56, 108);
    fit(login_title);
    const QString entry_style = QStringLiteral("QLineEdit{background:#FAF3E8;border:none;border-radius:10px;padding:0 8px;}");
    auto* id_label = new QLabel(QStringLiteral("ID:"), right);
    id_label->setFont(font_of(times, 13, true));
    fit(id_label);
    place(id_label, 56, 147, login_title, 4);
    login_entry_ = new QLineEdit(right);
    login_entry_->setFont(font_of(times, 17));
    login_entry_->resize(430, std::max(40, login_entry_->sizeHint().height()));
    place(login_entry_, 56, 169, id_label, 2);
    login_entry_->setStyleSheet(entry_style);
    auto* pw_label = new QLabel(QStringLiteral("PASSWORD:"), right);
    pw_label->setFont(font_of(times, 13, true));
    fit(pw_label);
    place(pw_label, 56, 216, login_entry_, 4);
    pw_entry_ = new QLineEdit(right);
    pw_entry_->setFont(font_of(times, 17));
    pw_entry_->resize(430, std::max(40, pw_entry_->sizeHint().height()));
    place(pw_entry_, 56, 238, pw_label, 2);
    pw_entry_->setEchoMode(QLineEdit::Password);
    pw_entry_->setStyleSheet(entry_style);
    const QString box_style = QStringLiteral("QCheckBox::indicator{width:18px;height:18px;}");
    remember_ = new QCheckBox(QStringLiteral("remember me"), right);
    remember_->setFont(font_of(times, 12));
    remember_->setStyleSheet(box_style);
    fit(remember_);
    auto_login_ = new QCheckBox(QStringLiteral("auto login"), right);
    auto_login_->setFont(font_of(times, 12));
    auto_login_->setStyleSheet(box_style);
    fit(auto_login_);
    place(auto_login_, 420, 290, pw_entry_, 8);
    // "remember me" ends where "auto login" begins: its text needs more room than the
    // original form's place gives
    remember_->move(std::min(kRememberLeft, auto_login_->x() - kBoxGap - remember_->width()), auto_login_->y());
    connect(auto_login_, &QCheckBox::clicked, this, [this] { on_auto_login_check(); });
    login_button_ = new QPushButton(QStringLiteral("login"), right);
    login_button_->setFont(font_of(times, 15, true));
    login_button_->resize(430, std::max(50, login_button_->sizeHint().height()));
    place(login_button_, 66, 340, remember_->height() > auto_login_->height() ? remember_ : auto_login_, 8);
    auto_login_at_ = {auto_login_, auto_login_->x(),
                      std::min(auto_login_->x(), login_button_->geometry().right() + 1 - auto_login_->width())};
    login_button_->setStyleSheet(QStringLiteral("QPushButton{background:#DDA15C;color:white;border:none;border-radius:6px;}"
                                                "QPushButton:hover{background:#CA7900;}"));
    connect(login_button_, &QPushButton::clicked, this, [this] { 실행_perform_login(); });
    // Return in either field reaches the frame's own key handler (a line edit passes the
    // key on after returnPressed), which signs in once.
    const QString link_style = QStringLiteral("QPushButton{background:transparent;border:none;color:#CA7900;}");
    auto* signup = new QPushButton(QStringLiteral("Sign up"), right);
    signup->setFont(font_of(times, 12, true));
    signup->setStyleSheet(link_style);
    fit(signup);
    place(signup, 56, 398, login_button_, 4);
    connect(signup, &QPushButton::clicked, this, [] { support_links::open_signup_webpage(); });
    auto* forgot = new QPushButton(QStringLiteral("Forgot ID/Password?"), right);
    forgot->setFont(font_of(times, 12, true));
    forgot->setStyleSheet(link_style);
    fit(forgot, 550 - 8 - (signup->geometry().right() + 1 + 12));
    forgot->move(std::min(370, 550 - 8 - forgot->width()), signup->y());
    // a band narrower than the form (a small or scaled screen) moves it left, not past "Sign up"
    forgot_ = forgot;
    forgot_at_ = {forgot, forgot->x(),
                  std::max(signup->geometry().right() + 1 + 12,
                           std::min(forgot->x(), login_button_->geometry().right() + 1 - forgot->width()))};
    connect(forgot, &QPushButton::clicked, this, [] { support_links::open_password_reset_webpage(); });
    return signup->height() > forgot->height() ? signup : forgot;
}

// "또는 소셜 로그인" between two lines, and the three social sign-in buttons below it.
void LoginWindowApp::build_social_row(QWidget* right, const QWidget* above, const QString& ui) {
    auto* or_label = new QLabel(QStringLiteral("또는 소셜 로그인"), right);
    or_label->setFont(font_of(ui, 11));
    or_label->setStyleSheet(QStringLiteral("color:#6B7280;"));
    fit(or_label);
    // centred between the two lines, which run through its middle
    place(or_label, 281 - or_label->width() / 2, 432, above, 4);
    const int line_y = or_label->y() + or_label->height() / 2;
    auto* line1 = new QWidget(right);
    line1->setGeometry(66, line_y, 130, 1);
    line1->setStyleSheet(QStringLiteral("background:#E5E7EB;"));
    auto* line2 = new QWidget(right);
    line2->setGeometry(366, line_y, 130, 1);
    line2->setStyleSheet(QStringLiteral("background:#E5E7EB;"));
    auto social = [&](const QString& text, const QString& fill, const QString& fg, const QString& hover,
                      const QString& border, int x, const QString& provider) {
        auto* b = new QPushButton(text, right);
        b->setFont(font_of(ui, 12));
        b->resize(135, std::max(40, b->sizeHint().height()));
        place(b, x, 465, or_label, 8);
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:%4;border-radius:6px;}"
                                        "QPushButton:hover{background:%3;}")
                             .arg(fill, fg, hover, border));
        connect(b, &QPushButton::clicked, this, [this, provider] { social_login(provider); });
        return b;
    };
    google_ = social(QStringLiteral("Google"), QStringLiteral("white"), QStringLiteral("#374151"),
                     QStringLiteral("#F3F4F6"), QStringLiteral("1px solid #D1D5DB"), 66, QStringLiteral("google"));
    naver_ = social(QStringLiteral("네이버"), QStringLiteral("#03C75A"), QStringLiteral("white"), QStringLiteral("#02B350"),
                    QStringLiteral("none"), 66 + 147, QStringLiteral("naver"));
    kakao_ = social(QStringLiteral("카카오"), QStringLiteral("#FEE500"), QStringLiteral("black"), QStringLiteral("#FFEB3B"),
                    QStringLiteral("none"), 66 + 294, QStringLiteral("kakao"));
}

QPushButton* LoginWindowApp::social_button(const QString& provider) const {
    if (provider == u"google") return google_;
    if (provider == u"naver") return naver_;
    if (provider == u"kakao") return kakao_;
    return nullptr;
}

// In a window too short for the whole band the band scrolls past its empty top margin, so the
// login button stays in sight; in one too narrow the password link and the check boxes move left.
void LoginWindowApp::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // once the layout has given the band its new size
    QMetaObject::invokeMethod(this, [this] { fit_to_size(); }, Qt::QueuedConnection);
}

// The form shows from its "login" title to its links under the login button ("Sign up" and
// "Forgot ID/Password?"): in a window too short for that below the top band (a small or scaled
// screen: 1024x768 at 150 %), the band gives up height, down to what the program's name needs,
// rather than stand over the form's top; and the band scrolls so the two show.
void LoginWindowApp::fit_to_size() {
    if (!lower_scroll_ || !links_ || !forgot_ || !top_band_ || !login_title_) return;
    arrange_halves();
    const int room = lower_scroll_->viewport()->width() - form_half_->x();  // the form's visible width
    forgot_at_.fit(room);
    auto_login_at_.fit(room);
    remember_->move(std::min(kRememberLeft, auto_login_->x() - kBoxGap - remember_->width()), remember_->y());
    const int form = below(links_, 8) - (login_title_->y() - 8);
    const int below_whole_band = lower_scroll_->viewport()->height() + top_band_->height() - kTopBand;
    const int least = 2 * kBandMargin + top_title_->height();
    const int band = std::max(least, kTopBand - std::max(0, form - below_whole_band));
    if (band != top_band_->height()) {
        fit_top_band(std::min(band, kTopBand));
        if (layout()) layout()->activate();
    }
    // the logo stays whole in a narrow window, right of the version
    logo_->move(std::max(top_version_->geometry().right() + 1 + 12, std::min(kLogoLeft, width() - logo_->width() - kBandMargin)),
                logo_->y());
    lower_scroll_->ensureWidgetVisible(links_, 0, 8);
    lower_scroll_->ensureWidgetVisible(login_title_, 0, 8);
}

// The two halves of the lower band side by side where the band has the room for them; in a narrower
// one (a 1024x768 screen at 150 %) the introduction stands above the form, each as wide as the band,
// so that neither is cut at its side (the band opens scrolled to the form, the introduction whole
// above it).
void LoginWindowApp::arrange_halves() {
    const int width = lower_scroll_->width() - lower_scroll_->verticalScrollBar()->sizeHint().width();
    if (width >= side_by_side_width_) {
        intro_half_->setGeometry(0, 0, kHalf, std::max(560, band_bottom_));
        form_half_->setGeometry(kHalf, 0, kHalf, std::max(560, band_bottom_));
        lower_->setMinimumSize(side_by_side_width_, band_bottom_ - 20);
        return;
    }
    const int intro = bottom_of(intro_half_);
    const int form = bottom_of(form_half_);
    const int wide = std::max(kHalf, width);
    intro_half_->setGeometry(0, 0, wide, intro);
    form_half_->setGeometry(0, intro, wide, std::max(560, form));
    lower_->setMinimumSize(kHalf, intro + form - 20);
}

// The top band at `height`: what it gives up is taken above the name first, then from the logo.
void LoginWindowApp::fit_top_band(int height) {
    top_band_->setFixedHeight(height);
    top_title_->move(top_title_->x(), std::max(kBandMargin, kTitleTop - (kTopBand - height)));
    top_version_->move(top_version_->x(), top_title_->y() + kVersionBelowTitle);
    const int logo = std::min(kLogoSize, height - 2 * kBandMargin);
    logo_->resize(logo, logo);
    logo_->setIconSize(QSize(logo * 100 / kLogoSize, logo * 100 / kLogoSize));
    logo_->move(logo_->x(), (height - logo) / 2);
}

void LoginWindowApp::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        실행_perform_login();
        return;
    }
    QWidget::keyPressEvent(e);
}

void LoginWindowApp::실행_perform_login() {
    flow_->실행_perform_login(login_entry_->text(), pw_entry_->text(), remember_->isChecked(), auto_login_->isChecked());
}

void LoginWindowApp::ShiftsLeft::fit(int room) const {
    if (w) w->move(std::clamp(room - w->width(), min_x, x), w->y());
}

void LoginWindowApp::on_auto_login_check() { remember_->setChecked(auto_login_->isChecked()); }

void LoginWindowApp::on_exit() {
    signin::save_credentials(flow_->credentials_file(), login_entry_->text(), pw_entry_->text(), remember_->isChecked(),
                             auto_login_->isChecked());
    if (master_) master_->end_program();
}

void LoginWindowApp::social_login(const QString& provider) { flow_->social_login(provider); }

void LoginWindowApp::error_box(const QString& title, const QString& text) {
    prompts::error(this, title, text);
}

void LoginWindowApp::info_box(const QString& title, const QString& text) {
    prompts::inform(this, title, text);
}

void LoginWindowApp::hand_over(const QString& token, const std::optional<QString>& username, const QStringList& roles) {
    if (master_) master_->hand_over(token, username, roles);
}

void LoginWindowApp::open_url(const QString& url) { support_links::open_url(url); }

void LoginWindowApp::show_waiting_dialog(const QString& provider) {
    if (waiting_dialog_) waiting_dialog_->close_quietly();
    auto* d = new SocialWaitingDialog(window(), provider);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->on_cancel = [this] { flow_->cancel_social_login(); };
    waiting_dialog_ = d;
    d->show();
}

void LoginWindowApp::close_waiting_dialog() {
    if (waiting_dialog_) waiting_dialog_->close_quietly();
    waiting_dialog_ = nullptr;
}

bool LoginWindowApp::auto_login_ticked() const { return auto_login_->isChecked(); }
