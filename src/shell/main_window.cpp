#include "shell/main_window.h"

#include "platform/ui_poster.h"
#include "core/app_state.h"
#include "core/support_links.h"
#include "widgets/appearance_widget.h"
#include "shell/login_frame.h"
#include "shell/basic_usage_window.h"
#include "shell/startup_dialog.h"
#include "widgets/notice_window_widget.h"
#include "widgets/window_placement_widget.h"
#include "account/support_mail.h"
#include "core/system_power.h"
#include "core/prompts_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStackedLayout>
#include <utility>

namespace {

MainApp::MainFrameFactory& factory() {
    static auto& f = *new MainApp::MainFrameFactory();
    return f;
}
std::function<void()>& orphan_cleanup() {
    static auto& f = *new std::function<void()>;
    return f;
}
std::function<void(int)>& exit_function() {
    static auto& f = *new std::function<void(int)>;
    return f;
}

QWidget* make_main_frame(MainApp& app, bool edit_mode) {
    if (factory()) return factory()(app, edit_mode);
    // the main frame is plugged in through set_main_frame_factory
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("MainFrame"));
    return w;
}

}  // namespace

void MainApp::set_main_frame_factory(MainFrameFactory f) { factory() = std::move(f); }
void MainApp::set_orphan_cleanup(std::function<void()> fn) { orphan_cleanup() = std::move(fn); }
void MainApp::set_exit_function(std::function<void(int)> fn) { exit_function() = std::move(fn); }

MainApp::MainApp(bool run_startup) : QWidget(nullptr), session_(std::make_shared<UserSession>(false)) {
    posts_ = PostTarget::of(this);
    // 1-2. the window (file drops are taken by the main table)
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Tolvex v3.1.1"));
    resize(1100, 700);
    setMinimumSize(1100, 700);
    // a smaller or scaled screen (1366x768 at 125 %) gets a window that fits it
    window_placement::fit_to_screen(this);
    // the frames are children of this window from their construction, stacked by its own
    // layout: a frame moved to another parent would have every style sheet under it applied
    // again
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // 3. the UI font: the font handler's choice, used by the start-up windows too
    default_font_ = appearance::ui_font_family();
    if (!default_font_.isEmpty()) linked_text::set_default_font_family(default_font_);
    // 4. the icon
#ifdef Q_OS_WIN
    const QString ico = state::base_path() + QStringLiteral("/orlenlogo.ico");
    if (QFileInfo::exists(ico)) setWindowIcon(QIcon(ico));
#else
    set_icon(state::images_dir() + QStringLiteral("/orlenlogo.png"));
#endif
    // 5. keep-awake left-overs
    cleanup_orphaned_caffeinate();
    // 6. the close button
    close_handler_ = [this] { handle_app_exit(); };
    // 7. notice file and basic-usage text
    newfile_notice_data_ = version_policy::newfile_notice_data_file();
    안내메시지_ = version_policy::안내메시지();
    current_version_ = state::currentappver;
    current_version_.remove(u'v');
    // 8. the version policy
    if (run_startup) dispatch(check_app_version());
}

MainApp::~MainApp() = default;

// ---- start-up and version policy ----------------------------------------------------------

int MainApp::check_app_version() {
    current_version_ = state::currentappver;
    current_version_.remove(u'v');
    signin::AccountClient client(state::base_url(), state::account_base_url());
    signin::AccountClient::Reply r = client.check_version();
    ojson body = r.connected && r.status == 200 ? r.json() : ojson();
    // no reply, another status, or a body that is no JSON object: the connection-error road
    if (!r.connected || r.status != 200 || !body.is_object()) {
        if (r.connected && r.status == 200)
            logging::get(QStringLiteral("startup")).warning(QStringLiteral("/check_version: 응답이 JSON 객체가 아닙니다"));
        // no request could leave: the program's own internet library is at fault, not the server
        const std::optional<QString> library = r.connected ? std::nullopt : version_policy::internet_library_problem();
        show_connection_error_dialog(library.value_or(QString()));
        return version_policy::Unreachable;
    }
    auto p = version_policy::VersionPolicy::from_json(body);
    {
        std::lock_guard l(policy_m_);
        policy_ = p;
        policy_received_ = true;
    }
    return version_policy::decide(current_version_, p);
}

void MainApp::dispatch(int result) {
    switch (result) {
        case version_policy::Outdated: show_version_outdated_message(); break;
        case version_policy::Warning: show_version_upgrade_message(policy().warning_message); break;
        case version_policy::GoOn: {
            const QString notice = notice_message();
            if (!notice.trimmed().isEmpty()) check_notice_and_show_if_needed(notice);
            initialize_app();
            break;
        }
        default: break;  // the connection-error dialog is open
    }
}

void MainApp::replace_dialog(QDialog* d) {
    d->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = d;
    show_in_front(d);
}

void MainApp::show_in_front(QWidget* w) {
    // At start the version dialogs and the notice are opened while this window is built, before
    // it is shown: they wait for this window, so that each opens over it where the window
    // manager has put it (shown first, it stood where the window was still to go) and as its
    // transient.
    if (!isVisible()) {
        waiting_.append(w);
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void MainApp::tell_after_start(prompts::Kind kind, const QString& title, const QString& text) {
    QDialog* box = prompts::open_box(this, kind, title, text, window_placement::free_area_at(frameGeometry().center()));
    if (!box) return;  // a test answered it
    told_after_.append(box);
    tell_when_start_windows_closed();
}

void MainApp::tell_when_start_windows_closed() {
    for (QDialog* d : {dialog_.data(), start_notice_.data()})
        if (d && (d->isVisible() || waiting_.contains(d))) {
            // again once it is closed (a start dialog is deleted as it closes)
            connect(d, &QObject::destroyed, this, &MainApp::tell_when_start_windows_closed,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
            connect(d, &QDialog::finished, this, &MainApp::tell_when_start_windows_closed,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
            return;
        }
    for (const QPointer<QWidget>& w : std::exchange(told_after_, {}))
        if (w && !ending_) {
            window_placement::place_over_owner(w);
            show_in_front(w);
        }
}

void MainApp::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (waiting_.isEmpty()) return;
    // the show event comes before the window system is asked to show this window: the windows
    // follow once it shows it where the window manager has put it, so that each is shown over
    // the window's frame from the first and does not move once shown
    window_placement::when_shown_framed(this, [this] {
        for (const QPointer<QWidget>& w : std::exchange(waiting_, {}))
            if (w && !ending_) show_in_front(w);
    });
}

void MainApp::show_version_outdated_message() {
    _show_version_dialog(QStringLiteral("Version Outdated"), version_policy::outdated_text(current_version_, policy()),
                         QStringLiteral("OK"), QStringLiteral("Cancel"), true);
}

void MainApp::show_version_upgrade_message(const QString& warning_message) {
    _show_version_dialog(QStringLiteral("Version Outdated"), warning_message, QStringLiteral("업데이트"),
                         QStringLiteral("나중에"), false);
}

VersionDialog* MainApp::_show_version_dialog(const QString& title, const QString& text, const QString& ok_text,
                                             const QString& cancel_text, bool cancel_exits) {
    auto* d = new VersionDialog(this, title, text, ok_text, cancel_text);
    d->on_close = [this] { _exit_application(); };
    d->on_ok = [this] {
        support_links::open_download_webpage();
        _exit_application();
    };
    d->on_cancel = [this, d, cancel_exits] {
        if (cancel_exits) {
            _exit_application();
            return;
        }
        d->on_close = nullptr;
        d->close();
        initialize_app();  // the warning road goes on without the notice
    };
    replace_dialog(d);
    return d;
}

void MainApp::_exit_application() { end_program(0); }

ConnectionErrorDialog* MainApp::show_connection_error_dialog(const QString& problem) {
    auto* d = new ConnectionErrorDialog(this, problem);
    d->on_exit = [this] { _exit_application(); };
    d->on_retry = [this, d] {
        d->on_exit = nullptr;
        d->close();
        dispatch(check_app_version());
    };
    d->on_edit_mode = [this, d] {
        d->on_exit = nullptr;
        d->close();
        launch_edit_mode();
    };
    replace_dialog(d);
    return d;
}

void MainApp::place_frames(QWidget* login, QWidget* main) {
    while (stack_->count() > 0) {
        QWidget* w = stack_->widget(0);
        stack_->removeWidget(w);
        w->deleteLater();
    }
    if (waiting_main_) waiting_main_->deleteLater();
    waiting_main_ = nullptr;
    if (login) stack_->addWidget(login);
    if (!main) return;
    if (!login) {
        stack_->addWidget(main);
        return;
    }
    // the main frame waits behind the sign-in frame outside the layout until it is first
    // raised: the window's first showing measures only what it shows
    main->hide();
    waiting_main_ = main;
}

void MainApp::initialize_app() {
    hooks_ = {};
    session_ = std::make_shared<UserSession>(false);
    // the sign-in frame first (it takes over the close handler), then the main frame
    auto* login = new LoginWindowApp(this, state::base_url(), state::currentappver, state::credentials_file(),
                                     state::account_base_url());
    QWidget* main = make_main_frame(*this, false);
    login_ = login;
    main_ = main;
    place_frames(login, main);
    show_frame(Frame::Login);
}

void MainApp::launch_edit_mode() {
    hooks_ = {};
    session_ = std::make_shared<UserSession>(true);
    close_handler_ = [this] { handle_app_exit(); };
    QWidget* main = make_main_frame(*this, true);
    login_ = nullptr;
    main_ = main;
    place_frames(nullptr, main);
    show_frame(Frame::Main);
}

bool MainApp::has_frame(Frame f) const { return f == Frame::Login ? !login_.isNull() : !main_.isNull(); }

void MainApp::show_frame(Frame f) {
    QWidget* w = f == Frame::Login ? static_cast<QWidget*>(login_) : main_.data();
    if (!w) return;
    if (w == waiting_main_) {
        stack_->addWidget(w);
        waiting_main_ = nullptr;
    }
    stack_->setCurrentWidget(w);
    w->raise();
    w->setFocus();
}

// ---- notices ---------------------------------------------------------------------------

QString MainApp::notice_message() const {
    std::lock_guard l(policy_m_);
    return policy_received_ ? policy_.notice_message : QString();
}

void MainApp::check_notice_and_show_if_needed(const QString& notice) {
    if (notice.isEmpty()) return;
    if (version_policy::notice_should_show(notice, version_policy::load_notice_data()))
        start_notice_ = notice_window(notice, true);
}

NoticeWindow* MainApp::notice_window(const QString& text, bool show_checkbox) {
    auto* w = new NoticeWindow(this, NoticeWindow::Kind::Notice, text, show_checkbox, false);
    if (show_checkbox)
        w->on_confirm = [text](bool dont) { version_policy::save_notice_preferences(text, dont); };
    show_in_front(w);
    return w;
}

NoticeWindow* MainApp::manual_window(const QString& text) {
    return basic_usage::open_window(this, text);
}

void MainApp::open_notice_window() { notice_window(notice_message(), false); }

version_policy::VersionPolicy MainApp::policy() const {
    std::lock_guard l(policy_m_);
    return policy_;
}

void MainApp::set_batch_settings(const QMap<QString, int>& config, int default_size) {
    std::lock_guard l(policy_m_);
    policy_.batch_size_config = config;
    policy_.default_batch_size = default_size;
}

// ---- session -----------------------------------------------------------------------------

void MainApp::hand_over(const QString& token, const std::optional<QString>& username, const QStringList& roles) {
    session_->set_logged_in(true);
    session_->set_user_token(token);
    if (username) set_username(*username);
    set_user_role(roles);
    sync_frame_session();
    if (hooks_.update_run_button_state) hooks_.update_run_button_state();
    show_frame(Frame::Main);
    if (!version_policy::basic_usage_dismissed()) manual_window(안내메시지_);
}

void MainApp::set_username(const QString& username) {
    session_->set_username_value(username);
    const QString workbook = hooks_.workbook_path ? hooks_.workbook_path() : QString();
    session_->set_mailer(BackupMailer::from_settings(username, workbook, state::currentappver));
    if (hooks_.set_username) hooks_.set_username(username);
}

void MainApp::set_user_role(const QStringList& roles) {
    session_->set_user_role_value(roles);
    if (hooks_.update_admin_menu_items) hooks_.update_admin_menu_items(session_->is_admin());
    const auto p = policy();
    const int size = signin::batch_size_for_roles(roles, p.batch_size_config, p.default_batch_size);
    session_->set_batch(size, 1);
    if (hooks_.set_batch_processor) hooks_.set_batch_processor(size, 1);
    state::app_logger().info(signin::batch_mode_log_line(size));
}

QStringList MainApp::fetch_user_role_custom(const QString& token) {
    signin::AccountClient client(state::base_url(), state::account_base_url());
    auto roles = client.fetch_user_role_custom(token);
    if (!roles) {
        prompts::error(this, QStringLiteral("Fetch Failed"),
                       QStringLiteral("사용자의 권한 정보를 가져올 수 없습니다."));
        return {};
    }
    return *roles;
}

void MainApp::perform_logout() {
    if (edit_mode()) {
        prompts::inform(this, QStringLiteral("편집모드"),
                        QStringLiteral("편집모드에서는 로그아웃할 수 없습니다."));
        return;
    }
    session_->set_user_token(std::nullopt);
    session_->set_logged_in(false);
    sync_frame_session();
    show_frame(Frame::Login);
}

bool MainApp::silent_relogin() {
    // runs on the caller's thread (the run's worker); widget work is posted to the UI thread
    std::shared_ptr<UserSession> session = session_;
    signin::AccountClient client(state::base_url(), state::account_base_url());
    QPointer<MainApp> self(this);
    const PostTarget ui = posts_;
    auto set_roles = [this, self, session, ui](const QStringList& roles) {
        session->set_user_role_value(roles);
        const auto p = policy();
        const int size = signin::batch_size_for_roles(roles, p.batch_size_config, p.default_batch_size);
        session->set_batch(size, 1);
        state::app_logger().info(signin::batch_mode_log_line(size));
        const bool admin = session->is_admin();
        ui_poster().post(ui, [self, admin, size] {
            if (!self) return;
            if (self->hooks_.update_admin_menu_items) self->hooks_.update_admin_menu_items(admin);
            if (self->hooks_.set_batch_processor) self->hooks_.set_batch_processor(size, 1);
        });
    };
    auto roles_failed = [self, ui] {
        ui_poster().post(ui, [self] {
            prompts::error(self, QStringLiteral("Fetch Failed"),
                           QStringLiteral("사용자의 권한 정보를 가져올 수 없습니다."));
        });
    };
    const bool ok = signin::silent_relogin(*session, client, state::credentials_file(), set_roles, roles_failed);
    if (ok)
        ui_poster().post(ui, [self] {
            if (self) self->sync_frame_session();  // the frame follows the new token
        });
    return ok;
}

void MainApp::sync_frame_session() {
    // the frame reads the session itself; the hook tells it that the session changed
    if (hooks_.set_username) hooks_.set_username(session_->username().value_or(QString()));
}

// ---- close and exit -------------------------------------------------------------------------

void MainApp::set_close_handler(std::function<void()> handler) { close_handler_ = std::move(handler); }

void MainApp::handle_app_exit() {
    try {
        if (!main_) throw std::runtime_error("no main frame");
        if (hooks_.cleanup_system_resources) hooks_.cleanup_system_resources();
        logging::get(QString()).info(QStringLiteral("System resources cleaned up on normal app exit"));
    } catch (const std::exception& e) {
        logging::get(QString()).warning(QStringLiteral("Error cleaning up on exit: ") + QString::fromUtf8(e.what()));
    }
    end_program(0);
}

void MainApp::end_program(int status) {
    if (ending_) return;
    ending_ = true;
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
    }
    close();
    if (exit_function())
        exit_function()(status);
    else
        QCoreApplication::exit(status);
}

void MainApp::closeEvent(QCloseEvent* e) {
    if (ending_) {
        e->accept();
        return;
    }
    e->ignore();
    if (hooks_.may_close && !hooks_.may_close()) return;
    if (close_handler_) close_handler_();
}

void MainApp::set_icon(const QString& image_path) {
    QImage img;
    if (img.load(image_path)) {
        QIcon icon(QPixmap::fromImage(img));
        setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
        return;
    }
    logging::get(QString()).warning(QStringLiteral("아이콘 이미지를 불러올 수 없습니다: ") + image_path);
    QIcon fallback(image_path);
    if (!fallback.availableSizes().isEmpty()) {
        setWindowIcon(fallback);
        QApplication::setWindowIcon(fallback);
        return;
    }
    logging::get(QString()).error(QStringLiteral("아이콘을 설정할 수 없습니다: ") + image_path);
}

void MainApp::cleanup_orphaned_caffeinate() {
    if (orphan_cleanup())
        orphan_cleanup()();
    else
        system_power::cleanup_orphaned_caffeinate();
}
