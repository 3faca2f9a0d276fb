// "음성 옵션" driven offscreen, with samples fetched from the stand-in and played on SDL's
// dummy sound driver: first use, the stored settings, one current sample, one fetch per
// sample, the information window, Escape storing nothing and "확인" keeping other keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QScreen>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "core/app_state.h"
#include "core/font_handler.h"
#include "make_questions/custom_prompt.h"
#include "make_questions/make_questions_selection.h"
#include "make_questions/submit_selections_dialog.h"
#include "make_questions/voice_options.h"
#include "make_questions/voice_options_window.h"
#include "platform/log.h"
#include "shell/main_frame.h"
#include "support/standin.h"
#include "support/test_support.h"

using namespace make_questions;
using testing_support::StandinServer;
using testing_support::TempHome;

namespace {

const QString kAlloy = QStringLiteral("Alloy (여성, 중저음, 허스키한)");
const QString kAsh = QStringLiteral("Ash (남성, 중저음, 거친 듯 활기찬)");
const QString kAlternating = QStringLiteral("Alternating (남녀 교차 (W: Sage, M: Verse))");

// Returns an empty array when the file cannot be opened, so a missing options file compares equal
// to empty bytes rather than failing the read.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT inside a void helper only ends this helper: on a failed open nothing is written, the
// failure is recorded, and the calling test goes on.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class VoiceWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any window is built in the test, so sample playback goes to SDL's dummy
        // driver and needs no sound device.
        qputenv("SDL_AUDIODRIVER", "dummy");
        ASSERT_TRUE(server.running());
    }
    size_t fetches(const char* id) const {
        return server.requests(std::string("/tolvexdata/tts_voice_samples/") + id + ".mp3").size();
    }
    TempHome home;
    StandinServer server;
    StandinServer::EnvScope env = server.point_program_here();
};

}  // namespace

TEST(VoiceTable, TwelveVoicesWithTheirNamesAndSamples) {
    ASSERT_EQ(voices().size(), 12u);
    EXPECT_EQ(voices().front().display_name(), kAlloy);
    EXPECT_EQ(voices().back().display_name(), kAlternating);
    EXPECT_EQ(voices()[3].display_name(), QStringLiteral("Coral (여성, 고음, 맑은, 지시 반응성 매우 좋음)"));
    EXPECT_EQ(voice_id_for_display(QStringLiteral("Verse (남성, 중고음, 지시 반응성 최고)")), QStringLiteral("verse"));
    // Unset afterwards so the address does not leak into later tests running in the same process.
    qputenv("TOLVEX_ACCOUNT_URL", "https://site.example");
    EXPECT_EQ(voice_sample_url("onyx"), QStringLiteral("https://site.example/tolvexdata/tts_voice_samples/onyx.mp3"));
    qunsetenv("TOLVEX_ACCOUNT_URL");
}

// The fixture's fresh home holds no options file, so every value here is a first-use default.
TEST_F(VoiceWindowTest, FirstUseDefaultsAndTheSliderSteps) {
    VoiceOptionsWindow w(nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("음성 옵션"));
    EXPECT_EQ(w.size(), QSize(450, 720));
    EXPECT_EQ(w.chosen_display_name(), kAlloy);
    EXPECT_TRUE(w.voice_button(kAlloy)->isChecked());
    EXPECT_EQ(w.speed_label()->text(), QStringLiteral("1.00x"));
    EXPECT_EQ(w.instructions_box()->toPlainText(), kBuiltinTtsInstructions);
    EXPECT_TRUE(kBuiltinTtsInstructions.startsWith(QStringLiteral("Voice Affect:")));
    // The slider maps value v to 0.25 + 0.05·v: 0 gives 0.25x, 1 gives 0.30x, and the 75-step span
    // ends at 0.25 + 75·0.05 = 4.00x.
    w.speed_slider()->setValue(0);
    EXPECT_EQ(w.speed_label()->text(), QStringLiteral("0.25x"));
    w.speed_slider()->setValue(1);
    EXPECT_EQ(w.speed_label()->text(), QStringLiteral("0.30x"));
    w.speed_slider()->setValue(w.speed_slider()->maximum());
    EXPECT_EQ(w.speed_label()->text(), QStringLiteral("4.00x"));
    EXPECT_EQ(w.speed_slider()->maximum() - w.speed_slider()->minimum(), 75);
    // Reset does not restore the built-in "Voice Affect:" text shown on first use; it puts in the
    // shorter voice-actor text checked below.
    w.reset_button()->click();
    EXPECT_EQ(w.instructions_box()->toPlainText(),
              QStringLiteral("You are a voice actor reading English listening comprehension script. Read the script "
                             "naturally and friendly."));
}

TEST_F(VoiceWindowTest, StoredAlternatingOpensTheInformationOnlyWhenClicked) {
    // An empty stored instruction text is shown empty rather than being replaced by the built-in
    // text.
    write_file(state::OPTIONS_FILE(), R"({"last_voice":"alternating","tts_speed":1.5,"tts_instructions":""})");
    VoiceOptionsWindow w(nullptr);
    w.show();
    EXPECT_TRUE(w.voice_button(kAlternating)->isChecked());
    EXPECT_EQ(w.speed_label()->text(), QStringLiteral("1.50x"));
    EXPECT_TRUE(w.instructions_box()->toPlainText().isEmpty());
    // Loading a stored Alternating choice does not open the information window; only a click does.
    EXPECT_EQ(w.info_window(), nullptr);
    w.voice_button(kAlternating)->click();
    ASSERT_NE(w.info_window(), nullptr);
    EXPECT_EQ(w.info_window()->windowTitle(), QStringLiteral("남녀 교차 음성 안내"));
    const auto* text = w.info_window()->findChild<QLabel*>(QStringLiteral("alternatingInfoText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().startsWith(
        QStringLiteral("남녀 교차 음성을 사용하시려면 지문에 W: M: 로 남/녀 대화가 구분되어 있어야 합니다.\n")));
    EXPECT_TRUE(text->text().contains(QStringLiteral("\n\n특별 기능:\n")));
    EXPECT_TRUE(text->text().contains(QStringLiteral("\n\n예시:\n십 오번. 대화를 듣고, 남자의 의견으로 가장 적절한 것을 고르시오\nM: ")));
    // every click opens it again
    w.info_window()->findChild<QPushButton*>()->click();
    QApplication::processEvents();
    w.voice_button(kAlternating)->click();
    EXPECT_NE(w.info_window(), nullptr);
    // an empty text is stored empty again
    w.confirm();
    EXPECT_EQ(load_app_options()["tts_instructions"], "");
    EXPECT_EQ(load_app_options()["last_voice"], "alternating");
}

// Only one sample can be current: starting another one stops the first and flips its button back
// to ▶.
TEST_F(VoiceWindowTest, OneCurrentSampleFetchedOncePerOpening) {
    VoiceOptionsWindow w(nullptr);
    w.play_button(kAlloy)->click();
    EXPECT_EQ(w.play_button(kAlloy)->text(), QStringLiteral("⏸"));
    EXPECT_TRUE(w.sample_playing());
    // a second sample stops the first and resets its button
    w.play_button(kAsh)->click();
    EXPECT_EQ(w.play_button(kAlloy)->text(), QStringLiteral("▶"));
    EXPECT_EQ(w.play_button(kAsh)->text(), QStringLiteral("⏸"));
    EXPECT_EQ(w.current_sample(), kAsh);
    // the playing one pauses
    w.play_button(kAsh)->click();
    EXPECT_EQ(w.play_button(kAsh)->text(), QStringLiteral("▶"));
    EXPECT_FALSE(w.sample_playing());
    // Replaying both samples in the same opening adds no requests, so each one is fetched exactly
    // once.
    w.play_button(kAlloy)->click();
    w.play_button(kAsh)->click();
    EXPECT_EQ(fetches("alloy"), 1u);
    EXPECT_EQ(fetches("ash"), 1u);
    // a sample that cannot be fetched plays nothing, and the one playing has stopped
    server.script("/tolvexdata/tts_voice_samples/echo.mp3", testing_support::StandinReply::text(404, "no"));
    w.play_button(QStringLiteral("Echo (남성, 중고음, 활기차고 따뜻한)"))->click();
    EXPECT_EQ(w.play_button(QStringLiteral("Echo (남성, 중고음, 활기차고 따뜻한)"))->text(), QStringLiteral("▶"));
    EXPECT_EQ(w.play_button(kAsh)->text(), QStringLiteral("▶"));
    EXPECT_FALSE(w.sample_playing());
    // Rejecting this window and building a new one starts a new opening, so alloy is fetched a
    // second time and the count reaches 2.
    w.reject();
    // a new opening fetches again
    VoiceOptionsWindow again(nullptr);
    again.play_button(kAlloy)->click();
    EXPECT_EQ(fetches("alloy"), 2u);
}

TEST_F(VoiceWindowTest, EscapeStoresNothingAndConfirmKeepsOtherKeys) {
    // A key the window does not own, used to check that confirming rewrites only the voice keys
    // and keeps the rest.
    write_file(state::OPTIONS_FILE(), R"({"last_ai":"gpt-5"})");
    {
        bool ticked = false;
        VoiceOptionsWindow w(nullptr, [&](bool) { ticked = true; });
        w.show();
        w.voice_button(kAsh)->click();
        w.speed_slider()->setValue(10);
        w.instructions_box()->setPlainText(QStringLiteral("changed"));
        // Escape rejects the window: no voice is selected, the callback is never called, and the
        // options file keeps its exact bytes.
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.selected_voice().has_value());
        EXPECT_FALSE(ticked);
        EXPECT_EQ(read_file(state::OPTIONS_FILE()), QByteArray(R"({"last_ai":"gpt-5"})"));
    }
    int ticks = 0;
    // Adds 1 for true and 100 for false, so a total of 1 proves exactly one call, and that call
    // passed true.
    VoiceOptionsWindow w(nullptr, [&](bool on) { ticks += on ? 1 : 100; });
    w.voice_button(QStringLiteral("Nova (여성, 중음, 지시 반응성 매우 좋음)"))->click();
    // With the mapping above, 15 → 0.25 + 15·0.05 = 1.00 and 16 → 1.05, the speed stored below.
    w.speed_slider()->setValue(15);  // 1.00
    w.speed_slider()->setValue(16);  // 1.05
    // Leading and trailing whitespace is trimmed before storing, which gives "Read slowly." in the
    // expected JSON.
    w.instructions_box()->setPlainText(QStringLiteral("  Read slowly.  \n"));
    w.ok_button()->click();
    EXPECT_EQ(w.selected_voice(), QStringLiteral("nova"));
    EXPECT_EQ(ticks, 1);
    // The stored object keeps last_ai and also gains a tts_model key that was never set in the
    // window.
    EXPECT_EQ(load_app_options(), ojson::parse(R"({"last_ai":"gpt-5","last_voice":"nova","tts_speed":1.05,
        "tts_instructions":"Read slowly.","tts_model":"gpt-4o-mini-tts"})"));
}

TEST_F(VoiceWindowTest, AnUnreadableOptionsFileGivesDefaultsAWarningAndIsKeptAside) {
    // A truncated JSON object: the read fails, so the window falls back to defaults even though
    // the text names ash.
    write_file(state::OPTIONS_FILE(), "{\"last_voice\": \"ash\",");
    QStringList warnings;
    // The sink is added only around the window's construction, so it catches just the load
    // warning.
    const int sink = logging::get("app").add_sink([&](const logging::Record& r) {
        if (r.level == logging::Level::Warning) warnings << r.message;
    });
    VoiceOptionsWindow w(nullptr);
    logging::get("app").remove_sink(sink);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("app_options.json을 읽을 수 없어 음성 옵션의 기본값을 사용합니다.")});
    EXPECT_EQ(w.chosen_display_name(), kAlloy);
    w.confirm();
    // On confirm the unreadable file is kept aside byte for byte as .bak, and the new file holds
    // the defaults.
    EXPECT_EQ(read_file(state::OPTIONS_FILE() + ".bak"), QByteArray("{\"last_voice\": \"ash\","));
    EXPECT_EQ(load_app_options()["last_voice"], "alloy");
}

TEST_F(VoiceWindowTest, TheMakeQuestionsHostOpensItAndTicksTheAudioBox) {
    QMainWindow window;
    auto* frame = new MainFrame(&window, false);
    window.setCentralWidget(frame);
    install_frame_openers(*frame);
    MakeQuestionsSelection& sel = questions_selection(*frame);
    // The audio box is cleared first, so a ticked box afterwards can only come from confirming the
    // voice window.
    sel.자료checkbox_vars.set(QStringLiteral("음성파일_Normal"), false);
    QStringList lines;
    const int sink = logging::get("app").add_sink([&](const logging::Record& r) { lines << r.message; });
    // A zero timer fires only once an event loop runs, so it reaches the voice window while
    // open_voice_options is still waiting on it, and clicks Sage and OK there.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<VoiceOptionsWindow*>(top)) {
                w->voice_button(QStringLiteral("Sage (여성, 고음, 지시 반응성 매우 좋음)"))->click();
                w->ok_button()->click();
            }
    });
    questions_host(*frame).open_voice_options();
    logging::get("app").remove_sink(sink);
    EXPECT_EQ(frame->make_questions().selected_voice, QStringLiteral("sage"));
    EXPECT_TRUE(sel.자료checkbox_vars.get(QStringLiteral("음성파일_Normal")));
    // The log must not carry the message that the audio option window is not yet available.
    EXPECT_FALSE(lines.contains(QStringLiteral("음성파일 옵션 창은 아직 사용할 수 없습니다.")));
}

// The window over a main window with a sample playing, and the information window, for a
// look by eye (set TOLVEX_SCREENSHOT_DIR and run under a real display).
TEST_F(VoiceWindowTest, Screenshot) {
    const QString dir = qEnvironmentVariable("TOLVEX_SCREENSHOT_DIR");
    // Skipped unless a screenshot folder is given, so ordinary offscreen runs do nothing here.
    if (dir.isEmpty()) GTEST_SKIP() << "TOLVEX_SCREENSHOT_DIR not set";
    font_handler().set_default_font(QFontDatabase::families());
    QApplication::setFont(QFont(font_handler().default_font(), 11));
    QMainWindow owner;
    owner.setWindowTitle("Tolvex v3.1.1");
    owner.resize(1000, 760);
    owner.move(10, 10);
    owner.show();
    QTest::qWait(300);
    // Same zero-timer pattern as above; each 400 ms wait lets the playing sample and the
    // information window paint before the whole screen is grabbed.
    QTimer::singleShot(0, [dir] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<VoiceOptionsWindow*>(top)) {
                w->play_button(kAsh)->click();
                QTest::qWait(400);
                QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/screen_voice_options.png");
                w->voice_button(kAlternating)->click();
                QTest::qWait(400);
                QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/screen_voice_info.png");
                w->info_window()->close();
                w->reject();
            }
    });
    // Returns only after the timer's reject closes the window, so both screenshots are taken while
    // this call is running.
    run_voice_options_window(&owner);
}
