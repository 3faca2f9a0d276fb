#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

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

// A missing tagger model ends the start with status 1 before any window opens.
TEST(Startup, MissingTaggerModelExitsWithStatusOne) {
    QTemporaryDir home;
    QTemporaryDir empty_model;
    auto r = testing_support::run_process(testing_support::program_path(), {}, {}, 30000,
                                          {"HOME=" + home.path(), "QT_QPA_PLATFORM=offscreen",
                                           "TOLVEX_TAGGER_DIR=" + empty_model.path(), "TOLVEX_QUIT_AFTER_MS=5000"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.contains("Error loading the English language model")) << r.out.constData();
    // the per-user folder is made only after the model loaded
    EXPECT_FALSE(QFileInfo(QDir(home.path()).filePath(".my_application_data")).exists());
}
