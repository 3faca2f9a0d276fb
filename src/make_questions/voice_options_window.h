// VoiceOptionsWindow "음성 옵션": the voice of the 음성파일 type (eleven voices and the
// alternating man-and-woman reading), its speed and reading instructions, with a sample of
// every voice to listen to. "확인" stores the choice in app_options.json and ticks 음성파일
// through the setter; the close box and Escape store nothing.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTemporaryFile;

namespace audio {
class Mp3Player;
}

namespace make_questions {

class VoiceOptionsWindow : public QDialog {
    Q_OBJECT
public:
    VoiceOptionsWindow(QWidget* master, std::function<void(bool)> set_checkbox_func = {});
    ~VoiceOptionsWindow() override;

    // the chosen voice's id, after "확인"
    const std::optional<QString>& selected_voice() const { return selected_voice_; }

    QString chosen_display_name() const;
    double speed() const;
    QRadioButton* voice_button(const QString& display_name) const { return radios_.value(display_name); }
    QPushButton* play_button(const QString& display_name) const { return plays_.value(display_name); }
    QSlider* speed_slider() const { return slider_; }
    QLabel* speed_label() const { return speed_label_; }
    QPlainTextEdit* instructions_box() const { return text_; }
    QPushButton* reset_button() const { return reset_; }
    QPushButton* ok_button() const { return ok_; }
    QDialog* info_window() const { return info_.data(); }
    // The voice whose sample is current ("" when none); whether it plays now.
    QString current_sample() const { return current_; }
    bool sample_playing() const;

    void toggle_sample(const QString& display_name);  // a play button
    void show_alternating_info();                     // the information window
    void reset_instructions();                        // "지시사항 초기화"
    void confirm();                                   // "확인"

protected:
    void done(int r) override;

private:
    std::optional<QString> fetch_sample(const QString& url);
    void stop_playback();
    void drop_samples();

    std::function<void(bool)> set_checkbox_func_;
    // After "확인": the voice id.
    std::optional<QString> selected_voice_;
    QHash<QString, QRadioButton*> radios_;
    QHash<QString, QPushButton*> plays_;
    QHash<QString, QString> sample_urls_;  // display name -> address
    std::map<QString, std::unique_ptr<QTemporaryFile>> fetched_;  // address -> file
    QSlider* slider_ = nullptr;
    QLabel* speed_label_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPointer<QDialog> info_;
    QString current_;
    std::unique_ptr<audio::Mp3Player> player_;
};

// open_voice_options: runs the window and waits; the chosen voice id after "확인", none
// otherwise.
std::optional<QString> run_voice_options_window(QWidget* master, std::function<void(bool)> set_checkbox_func = {});

}  // namespace make_questions
