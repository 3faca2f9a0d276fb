#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/standin.h"
#include "support/test_support.h"

// The program starts, opens its window and exits cleanly when the window closes.
TEST(Startup, ProgramOpensWindowAndExitsCleanly) {
    QTemporaryDir home;
    auto r = testing_support::run_process(testing_support::program_path(), {}, {}, 30000,
                                          {"HOME=" + home.path(), "QT_QPA_PLATFORM=offscreen",
                                           "TOLVEX_QUIT_AFTER_MS=200"});
    ASSERT_TRUE(r.finished) << r.err.constData();
    EXPECT_EQ(r.exit_code, 0) << r.err.constData();
    EXPECT_TRUE(QFileInfo(QDir(home.path()).filePath(".my_application_data/key.key")).isFile());
}

// The libraries of the voice samples, the audio files, the cover thumbnails and HTTP are
// opened on first use: the loader does not load them before main() (it lists what it
// would load, as ldd does).
TEST(Startup, AudioAndPdfLibrariesAreNotLoadedAtStart) {
    auto r = testing_support::run_process(testing_support::program_path(), {}, {}, 30000,
                                          {"LD_TRACE_LOADED_OBJECTS=1"});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exit_code, 0) << r.err.constData();
    ASSERT_TRUE(r.out.contains("libQt6Widgets")) << r.out.constData();
    for (const char* lib : {"libsndfile", "libSDL2", "libpoppler", "libcurl"})
        EXPECT_FALSE(r.out.contains(lib)) << lib << " is loaded at start:\n" << r.out.constData();
}

// A missing tagger model ends the program with status 1 and its reason (the model loads on
// a worker once the window is idle, so the window does not wait for it).
TEST(Startup, MissingTaggerModelExitsWithStatusOne) {
    QTemporaryDir home;
    QTemporaryDir empty_model;
    auto r = testing_support::run_process(testing_support::program_path(), {}, {}, 30000,
                                          {"HOME=" + home.path(), "QT_QPA_PLATFORM=offscreen",
                                           "TOLVEX_TAGGER_DIR=" + empty_model.path(), "TOLVEX_QUIT_AFTER_MS=5000"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.contains("Error loading the English language model")) << r.out.constData();
    EXPECT_TRUE(r.out.contains(empty_model.path().toUtf8())) << r.out.constData();
}

// Against the stand-in: the program signs the saved demo account in by itself, and when
// its window closes the exit hooks write the tooltip setting (settings.enc, owner-only).
TEST(Startup, SavedDemoAccountSignsInAndExitWritesTheTooltipSetting) {
    testing_support::StandinServer server;
    ASSERT_TRUE(server.running());
    QTemporaryDir home;
    const QString app_data = QDir(home.path()).filePath(QStringLiteral(".my_application_data"));
    ASSERT_TRUE(QDir().mkpath(app_data));
    // key.key and credentials.enc as an earlier start with "auto login" left them
    auto made = testing_support::run_python(
        QStringLiteral("import sys, os\nfrom cryptography.fernet import Fernet\n"
                       "k=Fernet.generate_key()\nopen(os.path.join(sys.argv[1],'key.key'),'wb').write(k)\n"
                       "t=Fernet(k).encrypt(b'{\"username\": \"demo\", \"password\": \"demo1234\", "
                       "\"remember\": true, \"auto_login\": true}')\n"
                       "open(os.path.join(sys.argv[1],'credentials.enc'),'wb').write(t)\n"),
        {app_data});
    ASSERT_EQ(made.exit_code, 0) << made.err.constData();

    auto r = testing_support::run_process(
        testing_support::program_path(), {}, {}, 60000,
        {"HOME=" + home.path(), "QT_QPA_PLATFORM=offscreen", "TOLVEX_QUIT_AFTER_MS=3000",
         "TOLVEX_BASE_URL=" + server.base_url(), "TOLVEX_ACCOUNT_URL=" + server.base_url()});
    ASSERT_TRUE(r.finished) << r.err.constData();
    EXPECT_EQ(r.exit_code, 0) << r.err.constData();

    auto logins = server.requests("/log_login");
    ASSERT_EQ(logins.size(), 1u) << r.err.constData();
    EXPECT_EQ(logins[0]["json"]["username"], "demo");
    EXPECT_EQ(logins[0]["json"]["app_version"], "v3.1.1");
    EXPECT_EQ(server.requests("/wp-json/myapp/v1/role").size(), 1u);

    const QString settings = QDir(app_data).filePath(QStringLiteral("settings.enc"));
    ASSERT_TRUE(QFileInfo(settings).isFile()) << "the exit hooks did not save the tooltip setting";
    const auto perms = QFileInfo(settings).permissions();
    EXPECT_FALSE(perms.testFlag(QFileDevice::ReadGroup) || perms.testFlag(QFileDevice::ReadOther));
    auto plain = testing_support::run_python(
        QStringLiteral("import sys\nfrom cryptography.fernet import Fernet\n"
                       "k=open(sys.argv[1],'rb').read().strip()\n"
                       "sys.stdout.buffer.write(Fernet(k).decrypt(open(sys.argv[2],'rb').read().strip()))"),
        {QDir(app_data).filePath(QStringLiteral("key.key")), settings});
    EXPECT_EQ(plain.out, QByteArray("True")) << plain.err.constData();
}

// The set-up step checks the packages once: a stamp of the script's content lets the next
// start skip the check until the script changes.
TEST(Startup, SetupScriptChecksPackagesOnceUntilItChanges) {
    QTemporaryDir clone;
    ASSERT_TRUE(QDir(clone.path()).mkpath("scripts"));
    const QString script = QDir(clone.path()).filePath("scripts/setup-debian.sh");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVEX_SOURCE_DIR "/scripts/setup-debian.sh"), script));
    auto run = [&] { return testing_support::run_process("/bin/bash", {script}, {}, 300000); };

    auto first = run();
    ASSERT_EQ(first.exit_code, 0) << first.err.constData();
    EXPECT_TRUE(first.out.contains("setup:")) << first.out.constData();  // the check ran
    const QString stamp = QDir(clone.path()).filePath(".cache/setup-debian.sha256");
    ASSERT_TRUE(QFileInfo::exists(stamp));

    auto second = run();
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_TRUE(second.out.isEmpty()) << second.out.constData();  // skipped

    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("# a package added\n");
    }
    auto third = run();
    EXPECT_EQ(third.exit_code, 0);
    EXPECT_TRUE(third.out.contains("setup:")) << third.out.constData();  // changed: checked again
}
