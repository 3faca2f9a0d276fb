/*
 * One mutex guards the parts shared across threads: the submitted selection and the batch
 * processor with its minimum size. The live selection and the machinery are set without it, from
 * the UI thread.
 */
#include "generation/run_state.h"

RunSelection RunState::collected_data() const {
    std::lock_guard lock(m_);
    return collected_data_;
}

void RunState::set_collected_data(RunSelection selection) {
    std::lock_guard lock(m_);
    collected_data_ = std::move(selection);
}

bool RunState::start_run(RunSelection selection, LiveSelection live, bool 수동flag) {
    // The selection is stored even when no run control is installed, so collected_data always
    // holds the last submission.
    set_collected_data(std::move(selection));
    live_ = std::move(live);
    if (!control_) return false;
    return control_->run_processing_threaded(수동flag);
}

void RunState::install(std::unique_ptr<generation::GenerationClient> client, std::unique_ptr<RunControl> control) {
    // the run control goes before the client it calls
    control_ = std::move(control);
    client_ = std::move(client);
}

BatchProcessor* RunState::batch_processor() const {
    std::lock_guard lock(m_);
    return batch_.get();
}

void RunState::set_batch_processor(int size, int min_size) {
    std::lock_guard lock(m_);
    // Only the first call creates the processor; later calls resize it, and every call updates the
    // minimum.
    if (batch_)
        batch_->set_batch_size(size);
    else
        batch_ = std::make_shared<BatchProcessor>(size);
    batch_min_size_ = min_size;
}

void RunState::set_batch_size(int size) {
    std::lock_guard lock(m_);
    // Before sign-in there is no processor, and the size is dropped.
    if (batch_) batch_->set_batch_size(size);
}

int RunState::batch_min_size() const {
    std::lock_guard lock(m_);
    return batch_min_size_;
}
