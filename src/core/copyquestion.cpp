/*
 * Loads the saved same-form sample question from the per-user folder, cuts off its trailing
 * "[Transform]" block and keeps the result in one process-wide store behind a mutex.
 * transform_block_at finds the last header that begins a line, and strip_transform_block cuts
 * there and trims trailing white space. load_last_copy_question reports a missing, unreadable or
 * non-UTF-8 file through the caller's box hook and replaces the kept text only on success.
 * copy_question_samples hands out the single store.
 */
#include "core/copyquestion.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "core/app_state.h"

QString 저장된동형문제샘플_path() { return state::app_file(QStringLiteral("last_copy_question.txt")); }

qsizetype transform_block_at(const QString& sample) {
    const QString header = QStringLiteral("[Transform]");
    // Walks backward over the header's occurrences and accepts one only at the text's start or
    // right after a newline, so a header quoted mid-line is passed over. The loop stops itself at
    // 0 because lastIndexOf with -1 would search from the end again. Example: in "a
    // [Transform]\n[Transform]x" the last hit, at 14, follows the newline and is returned.
    for (qsizetype at = sample.lastIndexOf(header); at >= 0; at = at == 0 ? -1 : sample.lastIndexOf(header, at - 1))
        if (at == 0 || sample[at - 1] == u'\n') return at;
    return -1;
}

QString strip_transform_block(const QString& sample) {
    QString text = sample;
    const qsizetype at = transform_block_at(text);
    if (at >= 0) {
        qsizetype cut = at;
        // Removes the "\n" or "\r\n" that ends the line before the header, so no line break is
        // left hanging at the cut.
        if (cut > 0 && text[cut - 1] == u'\n') --cut;
        if (cut > 0 && text[cut - 1] == u'\r') --cut;
        text.truncate(cut);
    }
    // Trailing white space is trimmed whether or not a block was found.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    text.truncate(end);
    return text;
}

bool CopyQuestionSampleStore::load_last_copy_question(const BoxHook& box) {
    const QString path = 저장된동형문제샘플_path();
    // A null hook is allowed: the failure is then silent and only the false return reports it.
    auto show = [&](const QString& kind, const QString& title, const QString& text) {
        if (box) box(kind, title, text);
    };
    if (!QFileInfo::exists(path)) {
        show(QStringLiteral("info"), QStringLiteral("Info"),
             QStringLiteral("동형문제 샘플이 제작되지 않았습니다. 'Make Questions' 버튼을 누른 뒤 '동형문제'의 "
                            "'옵션'버튼을 클릭하여 샘플을 만들어 주세요."));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        show(QStringLiteral("error"), QStringLiteral("Error"),
             QStringLiteral("Failed to load last copy question content: ") + f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // hasError after one whole-buffer decode flags any invalid UTF-8 anywhere in the file.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        show(QStringLiteral("error"), QStringLiteral("Error"),
             QStringLiteral("Failed to load last copy question content: ") +
                 QStringLiteral("파일이 UTF-8 텍스트가 아닙니다"));
        return false;
    }
    // The lock is taken only for the write, after every box call, so a hook that waits on the UI
    // thread never runs while the mutex is held.
    std::lock_guard lock(m_);
    loaded_ = strip_transform_block(text);
    return true;
}

QString CopyQuestionSampleStore::로딩된동형문제샘플() const {
    std::lock_guard lock(m_);
    return loaded_;
}

CopyQuestionSampleStore& copy_question_samples() {
    // Made on the heap and never deleted, so the store stays usable while static objects are being
    // destroyed.
    static auto& store = *new CopyQuestionSampleStore();
    return store;
}
