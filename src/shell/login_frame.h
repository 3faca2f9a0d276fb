// The sign-in frame: ID and password form, "remember me" and "auto login", the social
// sign-in buttons, and the window's exit handler from the moment the frames are built.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "account/loginwindowapp.h"
#include "shell/startup_dialog.h"

class MainApp;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QLabel;
class QScrollArea;


class LoginWindowApp : public QWidget, public signin::SignInUi {
    Q_OBJECT
public:
    // master: the application window; base_url: generation server; credentials_file:
    // credentials.enc. The account site comes from the settings.
    LoginWindowApp(MainApp* master, const QString& base_url, const QString& currentappver,
                   const QString& credentials_file, const QString& site_url);
    ~LoginWindowApp() override;

    signin::SignInFlow& flow() { return *flow_; }

    QLineEdit* login_entry() const { return login_entry_; }
    QLineEdit* pw_entry() const { return pw_entry_; }
    QCheckBox* remember_me() const { return remember_; }
    QCheckBox* auto_login() const { return auto_login_; }
    QPushButton* login_button() const { return login_button_; }
    QPushButton* social_button(const QString& provider) const;
    SocialWaitingDialog* waiting_dialog() const { return waiting_dialog_; }

    // the "login" button and Return
    void 실행_perform_login();
    // the "auto login" box: ticks and unticks "remember me" with it
    void on_auto_login_check();
    // the window's close handler: saves the form as the boxes say, then ends the program
    void on_exit();
    void social_login(const QString& provider);

    // SignInUi
    void error_box(const QString& title, const QString& text) override;
    void info_box(const QString& title, const QString& text) override;
    void hand_over(const QString& token, const std::optional<QString>& username, const QStringList& roles) override;
    void open_url(const QString& url) override;
    void show_waiting_dialog(const QString& provider) override;
    void close_waiting_dialog() override;
    bool auto_login_ticked() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void draw_login_elements();
    QWidget* build_top_band(const QString& ui);
    QWidget* build_intro_half(QWidget* lower, const QString& times);
    QWidget* build_sign_in_fields(QWidget* right, const QString& times);
    void build_social_row(QWidget* right, const QWidget* above, const QString& ui);
    // Fits the top band and the form to the frame's size (resizeEvent).
    void fit_to_size();
    void fit_top_band(int height);
    void arrange_halves();

    MainApp* master_;
    QString currentappver_;
    std::unique_ptr<signin::SignInFlow> flow_;
    QLineEdit* login_entry_ = nullptr;
    QLineEdit* pw_entry_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QCheckBox* auto_login_ = nullptr;
    QPushButton* login_button_ = nullptr;
    QPushButton* google_ = nullptr;
    QPushButton* naver_ = nullptr;
    QPushButton* kakao_ = nullptr;
    QScrollArea* lower_scroll_ = nullptr;
    QWidget* top_band_ = nullptr;  // the program's name and version, and the logo
    QLabel* top_title_ = nullptr;
    QLabel* top_version_ = nullptr;
    QPushButton* logo_ = nullptr;
    QLabel* login_title_ = nullptr;  // the form's first text
    QWidget* links_ = nullptr;  // the taller of "Sign up" and "Forgot ID/Password?", the form's last in sight
    QWidget* lower_ = nullptr;        // the lower band: the introduction's half and the form's
    QWidget* intro_half_ = nullptr;
    QWidget* form_half_ = nullptr;
    int side_by_side_width_ = 0;  // the band's least width with the halves side by side
    int band_bottom_ = 0;         // where the lower band's texts end, side by side
    // A control at the form's right that moves left in a band narrower than the form, at most
    // as far as under the login button's right end, so that it is not cut at the window's edge.
    struct ShiftsLeft {
        QWidget* w = nullptr;
        int x = 0;      // where it stands where there is room
        int min_x = 0;  // the farthest left it goes
        // to end at `room` (the right half's visible width), within its two places
        void fit(int room) const;
    };
    QPushButton* forgot_ = nullptr;  // "Forgot ID/Password?"
    ShiftsLeft forgot_at_, auto_login_at_;
    QPointer<SocialWaitingDialog> waiting_dialog_;
};
