// The audio layer: the three sample operations, MP3 encoded in memory, written and read back
// through libsndfile, and the player on SDL's dummy sound driver.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/audio/audio_samples.h"
#include "platform/audio/mp3_player.h"
#include "platform/log.h"

using namespace audio;

namespace {

// A sine at hz and amplitude amp; the sample count is seconds times rate, truncated.
std::vector<float> tone(double seconds, int rate, double hz = 440, float amp = 0.5f) {
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amp * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    return s;
}

}  // namespace

TEST(AudioSamples, SilenceIsDurationTimesRateRoundedDown) {
    // The default rate is 24000: 0.7 s gives 16800 samples, and 0.00001 s gives 0.24, rounded down
    // to none.
    EXPECT_EQ(create_silence(0.7).size(), 16800u);
    EXPECT_EQ(create_silence(1.0, 44100).size(), 44100u);
    EXPECT_EQ(create_silence(0.00001).size(), 0u);
    for (float s : create_silence(0.1)) ASSERT_EQ(s, 0.0f);
}

TEST(AudioSamples, LoudnessGoesToTheTargetAndPeaksStayBelowOne) {
    std::vector<float> flat(100, 0.5f);
    // A constant 0.5 has rms 0.5, so a gain of 0.2 brings it to the rms target of 0.1.
    normalize_volume(flat);
    for (float s : flat) EXPECT_NEAR(s, 0.1f, 1e-6);

    // one spike among near-silence: the gain to rms 0.1 would push it far above 1.0
    std::vector<float> spike(1000, 0.0f);
    spike[10] = 0.9f;
    spike[20] = -0.3f;
    normalize_volume(spike);
    EXPECT_NEAR(spike[10], 1.0f, 1e-6);
    EXPECT_NEAR(spike[20], -0.3f / 0.9f, 1e-6);

    // All-zero and empty input come back unchanged.
    std::vector<float> zeros(50, 0.0f);
    normalize_volume(zeros);
    for (float s : zeros) EXPECT_EQ(s, 0.0f);
    std::vector<float> empty;
    normalize_volume(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(AudioSamples, TrimKeepsSpeechWithHalfAFrameOfMargin) {
    // Margins are 1024 samples before the first speech sample and 1024 past the last, cut at
    // either end; silent input keeps its first 2048 samples, or all of them if fewer. Speech at
    // 5000 to 6000 gives a start of 3976 and an end of 7024, so 3048 samples.
    struct Case {
        const char* name;
        size_t size, first, last;  // speech from first to last (inclusive); first > last: none
        size_t want_start, want_size;
    } cases[] = {
        {"silent input keeps its first frame", 10000, 1, 0, 0, 2048},
        {"short silent input kept whole", 500, 1, 0, 0, 500},
        {"margins of 1024 on both sides", 20000, 5000, 6000, 3976, 1001 + 2 * 1024 - 1},
        {"margin cut at the start", 20000, 100, 200, 0, 200 + 1024},
        {"margin cut at the end", 3000, 2500, 2999, 1476, 3000 - 1476},
    };
    for (const Case& c : cases) {
        // 0.005 lies below the threshold and 0.011 above it.
        std::vector<float> s(c.size, 0.005f);  // below the threshold
        for (size_t i = c.first; i <= c.last && c.first <= c.last; ++i) s[i] = 0.5f;
        // The first speech sample is only just over the threshold, and it must still be kept,
        // landing at first minus want_start.
        if (c.first <= c.last) s[c.first] = 0.011f;
        const std::vector<float> t = trim_silence(s);
        EXPECT_EQ(t.size(), c.want_size) << c.name;
        // Checked only where the whole 1024-sample margin fits before the speech.
        if (c.first <= c.last && c.want_start + 1024 <= c.first) {
            EXPECT_EQ(t[c.first - c.want_start], 0.011f) << c.name;
        }
    }
    // Empty input gives empty output.
    EXPECT_TRUE(trim_silence({}).empty());
}

TEST(AudioFile, Mp3WrittenIsReadBackWithItsRateAndLength) {
    QTemporaryDir dir;
    // Korean letters and a space in the name make the path non-ASCII.
    const QString path = dir.filePath("고2 tone.mp3");
    const auto samples = tone(1.5, 24000);
    const QByteArray mp3 = encode_mp3(samples, 24000);
    ASSERT_TRUE(atomic_file::write(path, mp3));
    // an ID3 tag or an MPEG frame sync
    EXPECT_TRUE(mp3.startsWith("ID3") || (static_cast<unsigned char>(mp3[0]) == 0xFF));
    // the encoder's info frame, filled in at the close by seeking back to the start: its
    // count of frames (when flagged) covers the 1.5 s in frames of 576 samples
    qsizetype tag = mp3.indexOf("Xing");
    if (tag < 0) tag = mp3.indexOf("Info");
    ASSERT_TRUE(tag >= 0 && tag < 200) << tag;
    // Reads four bytes at `at` as a big-endian number.
    auto be32 = [&](qsizetype at) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(mp3[at + i]);
        return v;
    };
    // Bit 0 of the flags word says a frame count follows at tag + 8; 1.5 s at 24000 Hz is 36000
    // samples, 62.5 frames of 576.
    ASSERT_TRUE(be32(tag + 4) & 1u);
    EXPECT_GE(be32(tag + 8), 1.5 * 24000 / 576);
    const Samples back = decode_file(path);
    EXPECT_EQ(back.rate, 24000);
    // Within 0.1 s of the 1.5 s written, and the peak within 0.1 of the 0.5 amplitude written.
    EXPECT_NEAR(back.seconds(), 1.5, 0.1);
    float peak = 0;
    for (float s : back.data) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.5f, 0.1f);

    // A missing file and a file of plain text both throw AudioError.
    EXPECT_THROW(decode_file(dir.filePath("missing.mp3")), AudioError);
    QFile junk(dir.filePath("junk.mp3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not audio at all");
    junk.close();
    EXPECT_THROW(decode_file(junk.fileName()), AudioError);
}

// CTest runs each case in a process of its own, so the device is opened here first.
TEST(Mp3Player, WithoutASoundDeviceOneWarningAndSilence) {
    qputenv("SDL_AUDIODRIVER", "no_such_driver");
    QStringList warnings;
    // The sink collects the warning messages logged to "app" while the players are built.
    const int sink = logging::get("app").add_sink([&](const logging::Record& r) {
        if (r.level == logging::Level::Warning) warnings << r.message;
    });
    QTemporaryDir dir;
    const QString path = dir.filePath("sample.mp3");
    ASSERT_TRUE(atomic_file::write(path, encode_mp3(tone(0.5, 24000), 24000)));
    {
        Mp3Player first;
        // Two players are built, and the count of warnings is checked below.
        Mp3Player second;
        // No warning with a usable device means the driver variable had no effect, so the case
        // cannot be checked.
        if (warnings.isEmpty() && first.available()) {
            logging::get("app").remove_sink(sink);
            GTEST_SKIP() << "a sound device was opened earlier in this process";
        }
        EXPECT_FALSE(first.available());
        EXPECT_FALSE(first.load(path));
        // On a player with no device these calls do nothing and nothing plays.
        first.play();
        first.pause();
        first.stop();
        EXPECT_FALSE(first.is_playing());
    }
    // The sink holds the local list by reference, so it is removed before the list goes out of
    // scope.
    logging::get("app").remove_sink(sink);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("소리 장치를 열 수 없어 음성 샘플을 재생하지 않습니다: ")));
}

TEST(Mp3Player, PlaysPausesAndStopsOnTheDummyDriver) {
    // The dummy driver takes playback without sound hardware.
    qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir dir;
    const QString path = dir.filePath("sample.mp3");
    ASSERT_TRUE(atomic_file::write(path, encode_mp3(tone(2.0, 24000), 24000)));
    Mp3Player player;
    ASSERT_TRUE(player.available());
    EXPECT_FALSE(player.is_playing());
    // The failed load leaves nothing loaded, so the play below does nothing.
    EXPECT_FALSE(player.load(dir.filePath("missing.mp3")));
    player.play();  // nothing loaded: nothing happens
    EXPECT_FALSE(player.is_playing());
    ASSERT_TRUE(player.load(path));
    player.play();
    EXPECT_TRUE(player.is_playing());
    // pause and play switch playing off and on; stop ends it.
    player.pause();
    EXPECT_FALSE(player.is_playing());
    player.play();
    EXPECT_TRUE(player.is_playing());
    player.stop();
    EXPECT_FALSE(player.is_playing());
    player.play();
    // Unloading while playing stops playback.
    player.unload();
    EXPECT_FALSE(player.is_playing());
}
