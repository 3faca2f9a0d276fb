// The library import dialogs' tests' set-up: a main frame (signed out, 1200 x 800) with the
// import openers, the stand-in server with the program pointed at it, the download cache
// emptied before and after, and what the tests read of the dialogs' menus and lists.
//
//   class MyTest : public testing_support::ImportFrameTest {};
//   workbook = make_workbook({{"P1", "passage"}});
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMainWindow>
#include <QStringList>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "library/excel_cache.h"
#include "library/library_chooser_popup.h"
#include "platform/xlsx/workbook.h"
#include "support/standin.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"

namespace testing_support {

class ImportFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        library::clear_cache();
        fx = std::make_unique<MainFrameFixture>(MainFrameOptions{
            .size = {1200, 800}, .logged_in = false, .before_show = [](MainFrame& f) { library::install_import_openers(f); }});
        window = fx->window.get();
        frame = fx->frame;
    }
    void TearDown() override {
        fx.reset();
        library::clear_cache();
    }

    static QStringList items(QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    static QStringList column(QTreeWidget* t, int c) {
        QStringList out;
        for (int i = 0; i < t->topLevelItemCount(); ++i) out << t->topLevelItem(i)->text(c);
        return out;
    }
    bool has_box(const QString& title, const QString& text = {}) const { return fx->has_box(title, text); }
    // "현재.xlsx" at home: 대기열 with `queue`'s rows, then the `sheets` after it.
    QString make_workbook(const std::vector<QStringList>& queue, const QStringList& sheets = {}) {
        const QString path = home.path() + "/현재.xlsx";
        auto wb = xlsx::Workbook::create("대기열");
        if (!queue.empty()) wb->sheet("대기열").replace_rows(queue);
        for (const QString& s : sheets) wb->append_sheet(s);
        wb->save_as(path);
        return path;
    }

    TempHome home;
    StandinServer server;
    StandinServer::EnvScope env = server.point_program_here();
    std::unique_ptr<MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
    QString workbook;
};

}  // namespace testing_support
