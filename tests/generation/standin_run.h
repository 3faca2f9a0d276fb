// What the whole-run tests against the stand-in share: a workbook of n passages (ids
// 23-01 ..), the make-questions tab with 주제_Normal alone, and the fixture with the
// stand-in server and a client of it.
#pragma once

#include <gtest/gtest.h>

#include <QDir>

#include "generation/generation_client.h"
#include "generation/run_control.h"
#include "generation/run_driver.h"
#include "platform/sleeper.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "support/null_run_view.h"
#include "support/run_fakes.h"
#include "support/standin.h"
#include "support/test_support.h"

inline QString make_workbook(const QString& dir, int n) {
    auto wb = xlsx::Workbook::create("대기열");
    for (int i = 1; i <= n; ++i) {
        wb->sheet("대기열").set_text(i, 1, QStringLiteral("23-0%1").arg(i));
        wb->sheet("대기열").set_text(
            i, 2, QStringLiteral("Students in Seoul read many books. Reading helps them think clearly. Passage %1.").arg(i));
    }
    const QString path = QDir(dir).filePath("run.xlsx");
    wb->save_as(path);
    return path;
}

// The make-questions tab with 주제_Normal alone ticked.
inline LiveSelection topic_only() {
    LiveSelection live;
    live.문제checked_var = true;
    live.문제checkbox_vars = {{"주제_Normal", true}};
    return live;
}

inline RunSelection ids_selection(int n) {
    RunSelection sel = ojson::object();
    ojson ids = ojson::array();
    for (int i = 1; i <= n; ++i) ids.push_back(QStringLiteral("23-0%1").arg(i).toStdString());
    sel["지문번호모음_문제출제"] = ids;
    return sel;
}

class RunStandinTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        server.configure({{"generation", {{"tokens", {"tok"}}}}});
        set_ui_poster(std::make_shared<ImmediateUiPoster>());
    }
    void TearDown() override { set_ui_poster(nullptr); }

    // A run control whose runs drive the first `n` passages with 주제_Normal alone through
    // services(), on its own worker, as the program's frame runtime makes it.
    std::unique_ptr<RunControl> run_control(int n) {
        RunServices& s = services();
        auto self = std::make_shared<RunControl*>(nullptr);
        auto rc = std::make_unique<RunControl>(
            &view, [this, self, &s, n](std::shared_ptr<RunToken> token, const QString& file, bool manual) -> std::function<void()> {
                auto driver = std::make_shared<RunDriver>(**self, token, s, window, ids_selection(n), topic_only());
                return [driver, file, manual] { driver->process_excel_기본(file, manual); };
            });
        *self = rc.get();
        return rc;
    }

    RunServices& services(BatchProcessor* bp = nullptr, std::shared_ptr<Sleeper> sleeper = nullptr) {
        client = std::make_unique<generation::GenerationClient>(
            testing_support::signed_in_as("demo", "tok", {"subscriber"}), nullptr, nullptr, std::move(sleeper));
        fake.client = client.get();
        fake.processor = bp;
        return fake;
    }

    testing_support::TempHome home;
    testing_support::StandinServer server;
    testing_support::StandinServer::EnvScope env = server.point_program_here();
    std::unique_ptr<generation::GenerationClient> client;
    testing_support::FakeRunServices fake;
    testing_support::RecordingRunEffects window;
    testing_support::NullRunView view;
};

