// The English model's start-up load on a worker: what tags meanwhile waits for it, and a
// failed load ends the event loop with status 1 and its reason.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "generation/nlp_utils.h"
#include "platform/nlp/nlp.h"

TEST(NlpStartupLoad, TaggingAtOnceGetsTheModelWhetherTheWorkerStartedOrNot) {
    if (nlp::loaded()) GTEST_SKIP() << "the model is already loaded in this process";
    nlp_utils::load_nlp_when_idle();
    int status = -1;
    QTimer::singleShot(0, qApp, [&] {
        // tag at once: waits for the worker's load when it is under way, else loads here
        const auto tokens = nlp_utils::nlp().tokens(QStringLiteral("The children went home."));
        ASSERT_EQ(tokens.size(), 5u);
        EXPECT_EQ(tokens[1].lemma, QStringLiteral("child"));
        QCoreApplication::exit(7);
    });
    status = QCoreApplication::exec();
    nlp_utils::finish_background_load();
    EXPECT_EQ(status, 7);
    EXPECT_TRUE(nlp::loaded());
}

TEST(NlpStartupLoad, FailedLoadEndsTheEventLoopWithStatusOne) {
    if (nlp::loaded()) GTEST_SKIP() << "the model is already loaded in this process";
    QTemporaryDir empty;
    nlp_utils::load_nlp_when_idle(empty.path());
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(99); });  // never reached when it works
    testing::internal::CaptureStdout();
    const int status = QCoreApplication::exec();
    nlp_utils::finish_background_load();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("Error loading the English language model"), std::string::npos) << out;
    EXPECT_NE(out.find(empty.path().toStdString()), std::string::npos) << out;
    EXPECT_FALSE(nlp::loaded());
}
