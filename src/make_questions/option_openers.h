// The main frame's openers of the per-type option dialogs, as the make-questions window
// calls them: which opener a type uses, the keywords they take and the passage ids they
// hand to a dialog for hand marking. The dialogs come with their own subsystem
// (question_options::DialogOpeners overrides `open` and `open_for_review`); without it an
// opener logs that its dialog is not available and returns none.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace make_questions {

struct MakeQuestionsSelection;

struct OpenerArgs {
    bool 자동실모flag = false;
    std::optional<bool> 실모flag;          // absent from the make-questions window
    QString 수동출제할지문번호;             // the ids given with 실모flag
    std::optional<int> row_idx;
    QString 난이도;
    QObject* manual_mocktest_popup = nullptr;
    // The options file the dialog reads and writes. Absent: the composer's own file when
    // `manual_mocktest_popup` is a composer and the type's opener takes one, else the
    // global make_questions_options.json.
    std::optional<QString> options_file_path;
    // The options dashboard that opened the dialog (the sample editor reloads its 동형문제
    // row through `_reload_state_for`); none from the other openers.
    QObject* dashboard_ref = nullptr;
};

// "빈칸추론_option" for 빈칸추론, "내용일치한_option" for 내용일치(한), ...
QString opener_name_for_type(const QString& type);

// The ids an opener hands its dialog (newline-joined, list order).
//  - 어휘3단계, 함축의미, 빈칸추론: the 문제출제 list's checked ids when 실모flag is absent,
//    replaced by the 실전모의 list's when 자동실모flag is set;
//  - 순서, 삽입, 요약, 영작1, 영작2, 주제영작: the 문제출제 list's when 실모flag is absent;
//  - with 실모flag given: 수동출제할지문번호; other openers hand no ids.
QString passage_ids_for_opener(const QString& type, const OpenerArgs& args, const MakeQuestionsSelection& sel);

class OptionOpeners {
public:
    explicit OptionOpeners(MakeQuestionsSelection& sel) : sel_(sel) {}
    virtual ~OptionOpeners() = default;

    // Opens the type's dialog (by type name, 동형문제 and 단어정리 included); the dialog or
    // none.
    virtual QObject* open(const QString& type, const OpenerArgs& args = {});

    QObject* 내용일치_option(const OpenerArgs& a = {}) { return open(QStringLiteral("내용일치"), a); }
    QObject* 내용일치한_option(const OpenerArgs& a = {}) { return open(QStringLiteral("내용일치(한)"), a); }
    QObject* 추론_option(const OpenerArgs& a = {}) { return open(QStringLiteral("추론"), a); }
    QObject* 추론불가_option(const OpenerArgs& a = {}) { return open(QStringLiteral("추론불가"), a); }
    QObject* 요지_option(const OpenerArgs& a = {}) { return open(QStringLiteral("요지"), a); }
    QObject* 밑줄의미_option(const OpenerArgs& a = {}) { return open(QStringLiteral("밑줄의미"), a); }
    QObject* 무관한문장_option(const OpenerArgs& a = {}) { return open(QStringLiteral("무관한문장"), a); }
    QObject* 주제_option(const OpenerArgs& a = {}) { return open(QStringLiteral("주제"), a); }
    QObject* 제목_option(const OpenerArgs& a = {}) { return open(QStringLiteral("제목"), a); }
    QObject* 어법2단계_option(const OpenerArgs& a = {}) { return open(QStringLiteral("어법2단계"), a); }
    QObject* 어휘3단계_option(const OpenerArgs& a = {}) { return open(QStringLiteral("어휘3단계"), a); }
    QObject* 함축의미_option(const OpenerArgs& a = {}) { return open(QStringLiteral("함축의미"), a); }
    QObject* 빈칸추론_option(const OpenerArgs& a = {}) { return open(QStringLiteral("빈칸추론"), a); }
    QObject* 순서_option(const OpenerArgs& a = {}) { return open(QStringLiteral("순서"), a); }
    QObject* 삽입_option(const OpenerArgs& a = {}) { return open(QStringLiteral("삽입"), a); }
    QObject* 요약_option(const OpenerArgs& a = {}) { return open(QStringLiteral("요약"), a); }
    QObject* 영작1_option(const OpenerArgs& a = {}) { return open(QStringLiteral("영작1"), a); }
    QObject* 영작2_option(const OpenerArgs& a = {}) { return open(QStringLiteral("영작2"), a); }
    QObject* 주제영작_option(const OpenerArgs& a = {}) { return open(QStringLiteral("주제영작"), a); }
    void 어휘1단계_option(const OpenerArgs& a = {}) { open(QStringLiteral("어휘1단계"), a); }
    void 어휘2단계_option(const OpenerArgs& a = {}) { open(QStringLiteral("어휘2단계"), a); }
    void 연결어_option(const OpenerArgs& a = {}) { open(QStringLiteral("연결어"), a); }
    void 어법1단계_option(const OpenerArgs& a = {}) { open(QStringLiteral("어법1단계"), a); }
    void 어휘종합_option(const OpenerArgs& a = {}) { open(QStringLiteral("어휘종합"), a); }
    void 내용종합_option(const OpenerArgs& a = {}) { open(QStringLiteral("내용종합"), a); }
    void 단어정리_option() { open(QStringLiteral("단어정리")); }
    QObject* 동형문제_option(const OpenerArgs& a = {}) { return open(QStringLiteral("동형문제"), a); }

    // The review window's "옵션": the dialog of a base type (the 24 question types with
    // options and 단어정리); any other base opens nothing.
    virtual QObject* open_for_review(const QString& base);

protected:
    MakeQuestionsSelection& sel_;
};

}  // namespace make_questions
