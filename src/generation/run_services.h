// The production wiring of a run's services: the generation client, the batch endpoint,
// the options file and the session, with the window hooks the main frame supplies.
#pragma once

#include <functional>

#include "generation/generation_client.h"
#include "generation/run_driver.h"

struct RunEnvironment {
    generation::GenerationClient* client = nullptr;
    std::function<generation::SessionSnapshot()> session;
    std::function<bool()> silent_relogin;
    std::function<BatchProcessor*()> batch_processor;
    std::function<void(int)> apply_dynamic_batch_size;
    PostTarget ui;  // where the worker's boxes are posted
    std::function<void(const QString& title, const QString& text)> warning_box;  // UI thread
    std::function<void(const QString&, const QString&, const QString&)> sample_box;
    std::function<QString()> shown_sheet;
    std::function<void(const QString&)> reload_table;
    std::function<void(const QString&)> show_sheet;
    std::function<void()> refresh_sheet_selector;
    std::function<void()> close_make_questions_window;
    ProcessExcel실모 process_excel_실모;
    std::function<int()> batch_min_size;
    tts::ProcessTtsSheet process_tts_sheet;
};

RunServices make_run_services(const RunEnvironment& env);

// POST to /process_batch through the retrying request (600 s per attempt, 3 attempts,
// back-off 2.0), its failures sorted into the kinds the batch road handles.
BatchPostOutcome post_batch_request(const ojson& body, const QString& token);

// Resident memory of this process in MiB (0 when unknown).
double resident_memory_mib();
