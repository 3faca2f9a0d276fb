// The saved same-form sample question that 동형문제 requests send.
#pragma once

#include <QString>
#include <functional>
#include <mutex>


// The sample file last_copy_question.txt in the per-user folder.
QString 저장된동형문제샘플_path();

// Where the sample's "[Transform]" block begins: the last line that starts with the header
// (the block is written last; a passage or explanation may quote the word), or -1.
qsizetype transform_block_at(const QString& sample);

// The sample text without its "[Transform]" block (the line break before it and everything
// after it) and without trailing white space.
QString strip_transform_block(const QString& sample);

class CopyQuestionSampleStore {
public:
    // kind: "error" or "info"; title and text of the box. Called on the UI thread (the
    // loader waits for it when it runs on a worker).
    using BoxHook = std::function<void(const QString& kind, const QString& title, const QString& text)>;

    // Reads the sample file; on success keeps the text in 로딩된동형문제샘플 and returns
    // true. A missing file shows the "Info" box, an unreadable one the "Error" box; the
    // loaded text then keeps its earlier value.
    bool load_last_copy_question(const BoxHook& box);

    QString 로딩된동형문제샘플() const;

private:
    mutable std::mutex m_;
    QString loaded_;
};

CopyQuestionSampleStore& copy_question_samples();
