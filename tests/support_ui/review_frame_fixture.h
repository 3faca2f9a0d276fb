// The review window tests' set-up: a main frame with the review window's openers (its boxes
// recorded as "kind|title|text" lines), a workbook written row by row, and the double click
// on a table row that opens the review window, as the teacher makes it.
//
//   class MyTest : public testing_support::ReviewFrameTest {};
//   testing_support::SheetRows().row("대기열", 1, {"P1", words(60)}).save_as(path);
//   frame->load_file(path);
//   select_sheet("대기열");
//   review::ReviewWindow* w = double_click(0);
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "platform/xlsx/workbook.h"
#include "review/review_state.h"
#include "review/review_window.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "support_ui/frame_parts.h"
#include "support_ui/main_frame_fixture.h"

namespace testing_support {

// "word0 word1 ...": n numbered words.
inline QString words(int n, const char* stem = "word") {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("%1%2").arg(QString::fromUtf8(stem)).arg(i);
    return w.join(u' ');
}

// A workbook written row by row: a row's cells from column A on, its sheet appended when
// it is new. The first sheet is 대기열.
class SheetRows {
public:
    SheetRows() : wb_(xlsx::Workbook::create(QStringLiteral("대기열"))) {}
    SheetRows& row(const QString& sheet, int r, const QStringList& cells) {
        if (!wb_->sheet_names().contains(sheet)) wb_->append_sheet(sheet);
        for (int c = 0; c < cells.size(); ++c) wb_->sheet(sheet).set_text(r, c + 1, cells[c]);
        return *this;
    }
    void save_as(const QString& path) { wb_->save_as(path); }

private:
    std::unique_ptr<xlsx::Workbook> wb_;
};

class ReviewFrameTest : public ::testing::Test {
protected:
    void SetUp() override { open_frame({}); }
    void TearDown() override {
        delete popup();
        fx.reset();
        frame = nullptr;
    }

    // The frame with the review window's openers (and `also`) installed before it shows;
    // `options` gives the rest.
    void open_frame(MainFrameOptions options, std::function<void(MainFrame&)> also = {}) {
        options.box_lines = &boxes;
        options.before_show = [also = std::move(also)](MainFrame& f) {
            review::install_frame_openers(f);
            if (also) also(f);
        };
        fx = std::make_unique<MainFrameFixture>(options);
        window = fx->window.get();
        frame = fx->frame;
    }
    // The sheet in the sheet selector and the table.
    void select_sheet(const QString& sheet) {
        frame->document().set_sheet_selector(sheet);
        testing_support::parts(frame).choose_sheet(sheet);
    }
    // A double click on a table row (the click guard reset first): the review window it
    // opened, or null.
    review::ReviewWindow* double_click(int row) {
        return parts(frame).double_click_row(row) ? popup() : nullptr;
    }
    review::ReviewWindow* popup() const {
        return frame ? dynamic_cast<review::ReviewWindow*>(frame->review().review_popup.data()) : nullptr;
    }

    TempHome home;
    std::unique_ptr<MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
    QStringList boxes;
};

}  // namespace testing_support
