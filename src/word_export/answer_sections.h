// The answer data of one export and what the answer pages need around it: the section map
// the question pages fill (`SectionsDict`), the table layouts of the answer sections, and the
// prompts (error boxes, the nothing-to-export window) through which the converter reaches
// the teacher. Logic only: the window half implements `ExportPromptSink`.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace word_export {

// One question's answer: its title (the number and passage id, the bare id, or the number
// alone), answer text and explanation text.
struct AnswerEntry {
    QString title;
    QString answer;
    QString explanation;
    bool operator==(const AnswerEntry&) const = default;
};
using AnswerEntries = std::vector<AnswerEntry>;

// Section title ("3. 빈칸추론_Hard") -> its answers in question order, sections kept in the
// order they were first added.
class SectionsDict {
public:
    // The section's list, added at the end when it is new.
    AnswerEntries& operator[](const QString& section_title) {
        for (auto& [t, entries] : sections_)
            if (t == section_title) return entries;
        sections_.emplace_back(section_title, AnswerEntries{});
        return sections_.back().second;
    }
    const AnswerEntries* find(const QString& section_title) const {
        for (const auto& [t, entries] : sections_)
            if (t == section_title) return &entries;
        return nullptr;
    }
    bool empty() const { return sections_.empty(); }
    std::size_t size() const { return sections_.size(); }
    QStringList titles() const {
        QStringList out;
        for (const auto& s : sections_) out << s.first;
        return out;
    }
    auto begin() const { return sections_.cbegin(); }
    auto end() const { return sections_.cend(); }

private:
    std::vector<std::pair<QString, AnswerEntries>> sections_;
};

// One answer-table layout: column count, header texts and column widths in inches.
struct ColumnConfiguration {
    int columns = 0;
    QStringList headers;
    std::vector<double> widths;
};
using ColumnConfigurations = std::map<QString, ColumnConfiguration>;

// How the converter shows things to the teacher during an export. Both run on the UI thread.
class ExportPromptSink {
public:
    virtual ~ExportPromptSink() = default;
    // A modal error box; returns when the teacher has closed it.
    virtual void show_error(const QString& title, const QString& text) = 0;
    // The "오류" window saying there is nothing to export; returns at once. `on_ok` runs when
    // the teacher presses its "OK" button (not when the window goes some other way).
    virtual void show_nothing_to_export(const QString& text, std::function<void()> on_ok) = 0;
};

// The texts of the answer pages.
namespace answer_texts {
inline const QString kNothingToExportSections = QStringLiteral(
    "-추출할 지문이 없습니다-\n'추출할 지문번호 입력'창에 추출할 지문번호가 올바르게 입력되어 있는지 확인하세요.");
inline const QString kNothingToExportGrids = QStringLiteral(
    "-추출할 지문이 없습니다.\n'추출할 지문번호 입력'창에 추출할 지문번호가 올바르게 입력되어 있는지 확인하세요.");
// {cleaned_section_title}, {title}
QString empty_explanation_error(const QString& cleaned_section_title, const QString& title);
// {base_section_title} - {title}
QString empty_writing_explanation_error(const QString& base_section_title, const QString& title);
}  // namespace answer_texts

// The section type of a section title: "5. 동형문제 2회" -> "동형문제", "3. 내용일치(한)_Normal" ->
// "내용일치(한)".
QString answer_section_type(const QString& section_title);
// The title without its leading number, dot and blanks ("빈칸추론_Hard").
QString answer_section_name(const QString& section_title);
// "3. 23-03-고2-18" -> ("3.", "23-03-고2-18") when `numeric`; otherwise (title, "").
std::pair<QString, QString> extract_title_parts(const QString& title, bool numeric);
// The vocabulary block of an explanation laid out `per_line` words to a line.
QString reflow_vocabulary(const QString& explanation, int per_line);
// The quick-answer shortenings.
QString shorten_quick_answer(const QString& section_title, const QString& answer);
QString shorten_writing_explanation(const QString& section_type, const QString& explanation);

}  // namespace word_export
