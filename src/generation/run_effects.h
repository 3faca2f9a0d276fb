// What a run shows on the window: message boxes, the main table and the sheet selector,
// closing the make-questions window, and the audio road's file-exists question. The main
// frame implements RunEffects on the UI thread; the run's worker reaches it only through
// PostedRunEffects, which posts every call to the run's receiver once and drops it when the
// run is abandoned.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/file_version.h"
#include "platform/ui_poster.h"

class RunHandle;
struct RunToken;

namespace tts {
struct FileExistsAnswer;
}

// Every method is called on the UI thread. An implementation outlives the run control whose
// receiver the run posts to.
class RunEffects {
public:
    virtual ~RunEffects() = default;
    // A message box over the main window; kind "error", "info" or "warning".
    virtual void show_box(const QString& kind, const QString& title, const QString& text) = 0;
    // Reloads the main table from the file when it shows `sheet`.
    virtual void reload_table(const QString& sheet) = 0;
    // Shows `sheet` in the sheet selector and the main table.
    virtual void show_sheet(const QString& sheet) = 0;
    // Refreshes the sheet selector's list from the file (after a sheet was created).
    virtual void refresh_sheet_selector() = 0;
    virtual void close_make_questions_window() = 0;
    // A save of the run wrote the workbook at `path`: the version it wrote and the one it
    // was made from, by which the open workbook knows its file.
    virtual void workbook_saved(const QString& path, const file_version::Written& written) = 0;
    // "파일 이름 중복": what to do with an audio file that exists already.
    virtual tts::FileExistsAnswer ask_file_exists(const QString& final_file_name) = 0;
};

// The worker's side of RunEffects: each call is posted to the run's receiver and runs
// there unless the run has been abandoned by then (nor is it posted once abandoned). The
// boxes and the question whose answer the worker needs wait for the UI thread.
class PostedRunEffects {
public:
    PostedRunEffects(RunEffects& window, const RunHandle& run);

    // Posted; the worker goes on.
    void show_box(const QString& kind, const QString& title, const QString& text);
    // Shown while the worker waits for it to be closed.
    void show_box_and_wait(const QString& kind, const QString& title, const QString& text);
    // The boxes of the same-form sample loader, shown while the worker waits.
    std::function<void(const QString&, const QString&, const QString&)> sample_box();
    void reload_table(const QString& sheet);
    void show_sheet(const QString& sheet);
    void refresh_sheet_selector();
    void close_make_questions_window();
    // Posted even once the run is abandoned: the open workbook must know what the run wrote.
    void workbook_saved(const QString& path, const file_version::Written& written);
    // Waits for the answer; "no choice" when the run or the window is gone.
    tts::FileExistsAnswer ask_file_exists(const QString& final_file_name);

private:
    bool abandoned() const;
    void post(std::function<void(RunEffects&)> fn);
    void post_and_wait(const std::function<void(RunEffects&)>& fn);

    RunEffects& window_;
    PostTarget ui_;
    std::shared_ptr<RunToken> token_;
};
