// The stand-in's replies through the program's own road: every sheet type the program can
// request (question types at each level, material and textbook types, mock-exam items,
// 동형문제) is asked over HTTP, parsed by the program's parser and pre-edited by the Word
// export's editing function; what the export prints must be there, with no error text.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/app_state.h"
#include "core/type_tables.h"
#include "generation/generation_client.h"
#include "generation/nlp_utils.h"
#include "generation/process_result_from_flask.h"
#include "generation/result_rows.h"
#include "mocktest/mocktest_assembly.h"
#include "platform/sleeper.h"
#include "platform/ui_poster.h"
#include "support/log_capture.h"
#include "support/nouns_pipeline.h"
#include "support/run_fakes.h"
#include "support/standin.h"
#include "support/test_support.h"
#include "word_export/editing_functions.h"

using testing_support::StandinServer;

namespace {

// Source passage for every request. It has many long words, which quotes_passage counts to decide
// whether a printed text quotes it.
const QString kPassage = QStringLiteral(
    "Many students believe that memory is a fixed ability. However, research shows that memory can improve with "
    "the right habits. When students review new words at increasing intervals, they remember them far longer. "
    "Sleep also plays an important role, because the brain organizes new knowledge during the night. In addition, "
    "explaining an idea to a friend forces the learner to find gaps in their own understanding. Therefore, a "
    "student who wants better results should change how they study, not just how long they study.");

// A sample question in Passage, Question, Answer and Explanation sections. 동형문제 requests put it
// before the passage, separated by "#Your Passage".
const QString kSample = QStringLiteral(
    "[Passage]\nMany people think that success comes from talent. In fact, it comes from steady effort.\n"
    "[Question]\n다음 글의 주제로 가장 적절한 것은?\n① talent\n② steady effort\n③ luck\n④ money\n⑤ friends\n"
    "[Answer]\n②\n[Explanation]\n(Write your own explanation in Korean.)");


struct Road {
    testing_support::TempHome home;
    StandinServer server;
    StandinServer::EnvScope env = server.point_program_here();
    std::unique_ptr<generation::GenerationClient> client;
    testing_support::NounsPipeline nouns;

    // Installs an ImmediateUiPoster, a FakeSleeper for the client and the test noun pipeline for
    // nlp_utils. The destructor removes the poster and the pipeline again.
    Road() {
        set_ui_poster(std::make_shared<ImmediateUiPoster>());
        client = std::make_unique<generation::GenerationClient>(
            testing_support::signed_in_as("demo", "demo-token", {"subscriber"}), nullptr, nullptr,
            std::make_shared<FakeSleeper>());
        nlp_utils::set_pipeline_for_tests(&nouns);
    }
    // Clears both global settings so later tests see neither.
    ~Road() {
        nlp_utils::set_pipeline_for_tests(nullptr);
        set_ui_poster(nullptr);
    }

    // Asks for one result with row id P1 and model gpt-4o. An absent result becomes an empty
    // string.
    QString ask(const QString& sheet_type, const QString& passage) {
        const auto o = client->fetch_result({sheet_type, QStringLiteral("P1"), passage, std::nullopt, "gpt-4o"});
        return o.result.value_or(QString());
    }
};

// Types whose printed page has no answer of its own (the word tables, 커스텀, 요약문 and the
// textbook block) and those whose answer stands in the explanation (the writing exercises).
bool prints_no_answer(const QString& t) {
    // Matches by substring, so a type name containing any of these counts at every level suffix.
    for (const char* x : {"동반의어_", "영영정의_", "커스텀", "요약문", "지문분석", "한글해석", "직독직해", "단어정리",
                          "한줄해석연습", "한줄영작연습"})
        if (t.contains(QString::fromUtf8(x))) return true;
    return false;
}

// Types whose answer table has an explanation column that must not be empty.
bool needs_explanation(const QString& t) {
    // Also a substring match. A type containing 요약문 never needs an explanation, whatever else it
    // contains.
    for (const char* x : {"연결어", "어휘3단계", "밑줄의미", "함축의미", "무관한문장", "빈칸추론", "추론", "주제", "제목",
                          "요지", "요약_", "어법2단계", "동형문제", "내용일치", "어휘종합", "내용종합", "영작1", "영작2"})
        if (t.contains(QString::fromUtf8(x)) && !t.contains(QStringLiteral("요약문"))) return true;
    return false;
}

// Whether a printed text quotes the passage: nearly all of its longer words stand in it
// (a few may be marked, blanked or moved).
bool quotes_passage(const QString& text) {
    // Passage words with every character other than a letter or space removed, split on single
    // spaces.
    const QStringList words = QString(kPassage).remove(QRegularExpression(QStringLiteral("[^A-Za-z ]"))).split(u' ');
    int long_words = 0, found = 0;
    for (const QString& w : words) {
        // Only words of six or more letters count; short words are too common to show quoting.
        if (w.size() < 6) continue;
        ++long_words;
        if (text.contains(w)) ++found;
    }
    // At least four in five long words must appear. For example, 40 long words need 32 found: 32*5
    // = 160 >= 40*4 = 160.
    return found * 5 >= long_words * 4;
}

// What the printed question of a type must show (in the passage or the question part);
// "<passage>": the passage quoted.
struct Shape {
    // Matched as a substring of the parse type.
    const char* type;
    // Markers the printed passage must hold; "<passage>" asks quotes_passage instead of a literal
    // match.
    std::vector<const char*> in_passage;
    // Markers the question part must hold, checked only on pages that are not mock items.
    std::vector<const char*> in_question;
};
const std::vector<Shape>& shapes() {
    // check_printable uses only the first entry whose type occurs in the parse type, so order
    // decides which shape a type gets.
    static const std::vector<Shape> s = {
        {"어휘1단계", {}, {"(1)❮", "ⓐ", "ⓑ", "(3)❮"}},
        {"어휘2단계", {}, {"(1)❮", "ⓐ", "ⓑ"}},
        {"어법1단계", {}, {"(1)❮", "ⓐ", "ⓑ"}},
        {"어휘3단계", {"①[", "⑤[", "<passage>"}, {}},
        {"어법2단계", {"①[", "⑤[", "<passage>"}, {}},
        {"밑줄의미", {"ⓐ[", "ⓔ[", "<passage>"}, {"①", "⑤"}},
        {"함축의미", {"[[", "<passage>"}, {"]]가 다음 글에서 의미하는 바로 가장 적절한 것은?", "①"}},
        {"무관한문장", {}, {"<passage>", "①", "⑤", "윗글에서 전체 흐름과 관계 없는 문장은?"}},
        {"빈칸추론", {"__________", "<passage>"}, {"①", "⑤"}},
        {"순서", {"Many students believe"}, {"(A) ", "(B) ", "(C) ", "①"}},
        {"삽입", {}, {"( ① )", "( ⑤ )", "<passage>"}},
        {"연결어", {}, {"(A) ______", "(1) 빈칸 (A)", "①"}},
        {"요약_", {}, {"(A) ______", "(A) - (B)", "①"}},
        {"빈칸암기", {}, {"["}},
        {"어휘종합", {"(1)[", "<passage>"}, {"(1) 밑줄 친", "①"}},
        {"내용종합", {}, {"(1) ", "(2) ", "①"}},
        {"내용일치", {}, {"(1) ", "(5) "}},
        {"영작1", {}, {"[보기]"}},
        {"영작2", {}, {"[보기]"}},
        {"주제영작", {}, {"[보기]"}},
        {"동형문제", {"Many students believe"}, {"①", "⑤"}},
        {"동반의어문제", {}, {"다음 단어의 동의어"}},
        {"영영정의문제", {"[보기]"}, {"아래 주어진 정의에 해당하는 단어를"}},
    };
    return s;
}

// Every stem a mock-exam page prints by itself: a second one in the question part would print
// the stem twice.
bool holds_a_stem(const QString& question_part) {
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression stem(
        QStringLiteral("(고르시오\\.|것은\\?|Which of the following|What is the most|윗글에서)"));
    return stem.match(question_part).hasMatch();
}

void check_printable(const QString& sheet_type, const QString& result, const QString& parse_type,
                     const ResultParts& parts, const word_export::EditedRow& e, bool mock) {
    // The trace carries the reply and every printed part, so any failure below shows the whole
    // row.
    SCOPED_TRACE(sheet_type.toStdString() + "\nreply:\n" + result.toStdString() + "\nprinted passage:\n" +
                 e.passage.toStdString() + "\nline: " + e.question_line.toStdString() + "\nquestion:\n" +
                 e.question_part.toStdString() + "\nanswer: " + e.answer_part.toStdString() + "\nexplanation: " +
                 e.explanation_part.toStdString());
    // ASSERT stops here so parts[0] below is never read from an empty list.
    ASSERT_FALSE(parts.isEmpty());
    // No printed piece may start with "Error" or contain 에러 or 문제 미출제.
    for (const QString& text : {parts[0], e.passage, e.question_line, e.question_part, e.answer_part, e.explanation_part}) {
        EXPECT_FALSE(text.startsWith(QStringLiteral("Error")));
        EXPECT_FALSE(text.contains(QStringLiteral("에러")));
        EXPECT_FALSE(text.contains(QStringLiteral("문제 미출제")));
    }
    // Mock items may print an empty question; every other type must print a line or a question
    // part.
    EXPECT_FALSE((e.question_line + e.question_part).trimmed().isEmpty() && !mock) << "nothing to print";
    // The answer check is skipped for types whose page has no answer of its own.
    if (!prints_no_answer(parse_type)) {
        EXPECT_FALSE(e.answer_part.trimmed().isEmpty()) << "no answer";
    }
    if (needs_explanation(parse_type)) {
        EXPECT_FALSE(e.explanation_part.trimmed().isEmpty()) << "no explanation";
    }
    for (const Shape& s : shapes()) {
        if (!parse_type.contains(QString::fromUtf8(s.type))) continue;
        auto holds = [](const QString& text, const char* m) {
            return std::string(m) == "<passage>" ? quotes_passage(text) : text.contains(QString::fromUtf8(m));
        };
        for (const char* m : s.in_passage) EXPECT_TRUE(holds(e.passage, m)) << "passage lacks " << m;
        if (!mock) {
            for (const char* m : s.in_question) EXPECT_TRUE(holds(e.question_part, m)) << "question lacks " << m;
        }
        // Only the first matching shape is checked.
        break;
    }
    // On mock pages the question part may not repeat the stem. 동형문제, 영작 and 요약 types are exempt.
    if (mock && !parse_type.contains(QStringLiteral("동형문제")) && !parse_type.contains(QStringLiteral("영작")) &&
        !parse_type.contains(QStringLiteral("요약"))) {
        EXPECT_FALSE(holds_a_stem(e.question_part)) << "the mock page would print a second stem";
    }
    // Every mock item except 동형문제 must have a question line.
    if (mock && !parse_type.contains(QStringLiteral("동형문제"))) {
        EXPECT_FALSE(e.question_line.isEmpty());
    }
}

}  // namespace

TEST(StandinReplies, EverySheetTypePrintsItsQuestionAnswerAndExplanation) {
    Road road;
    ASSERT_TRUE(road.server.running());
    // Debug level lets every message reach the capture. Warnings and worse are checked once all
    // types are done.
    testing_support::LogCapture log(QStringLiteral("standin_replies_test"), logging::Level::Debug);
    logging::Logger& logger = logging::get(QStringLiteral("standin_replies_test"));

    // Question and material type-level keys, without 음성파일_Normal, plus the textbook rows.
    QStringList sheet_types = tables::문제_type_level_keys() + tables::자료_type_level_keys();
    sheet_types.removeAll(QStringLiteral("음성파일_Normal"));
    sheet_types += tables::교재rows;
    int checked = 0;
    for (const QString& sheet_type : sheet_types) {
        QString passage = kPassage;
        // 동형문제 needs the sample question in front of the passage it imitates.
        if (sheet_type == QStringLiteral("동형문제")) passage = kSample + QStringLiteral("\n\n#Your Passage\n") + kPassage;
        QString result;
        if (sheet_type.startsWith(QStringLiteral("동반의어문제")) || sheet_type.startsWith(QStringLiteral("영영정의문제"))) {
            // made by the program from the stand-in's word table, as the run does
            const bool synonyms = sheet_type.startsWith(QStringLiteral("동반의어"));
            const QString table = road.ask(synonyms ? QStringLiteral("동반의어_Normal") : QStringLiteral("영영정의_Normal"), passage);
            result = synonyms ? result_rows::동반의어문제출제(table, sheet_type.contains(u'1') ? "type1" : "type2")
                              : result_rows::영영정의문제출제(table);
        } else {
            result = road.ask(sheet_type, passage);
            // A second identical request must return the same reply.
            EXPECT_EQ(road.ask(sheet_type, passage), result) << sheet_type.toStdString() << ": not deterministic";
        }
        // Parsing gets kPassage itself, even where the request carried the sample in front.
        const ResultParts parts = process_result_based_on_sheet_type(result, sheet_type, kPassage);
        // Parts past the end read as empty strings, so a short parse still reaches the editing
        // function.
        auto part = [&](int i) { return i < parts.size() ? parts[i] : QString(); };
        const word_export::EditedRow e = word_export::process_question_part(
            nullptr, word_export::editing_key(sheet_type),
            {QStringLiteral("P1"), kPassage, part(0), part(1), part(2)}, logger);
        check_printable(sheet_type, result, sheet_type, parts, e, false);
        ++checked;
    }

    // mock-exam items: "<type>_<level>_실모", the mock parsers and the mock editing functions
    for (const QString& type : tables::실모rows) {
        // Every mock type is asked at Normal. Only the types listed with a hard level are also
        // asked at Hard.
        QStringList levels{QStringLiteral("Normal")};
        if (tables::실모rows_with_hard_level.contains(type)) levels << QStringLiteral("Hard");
        for (const QString& level : levels) {
            const QString type_level = type + u'_' + level;
            QString passage = kPassage;
            if (type == QStringLiteral("동형문제")) passage = kSample + QStringLiteral("\n\n#Your Passage\n") + kPassage;
            // Mock requests carry the "_실모" suffix. The editing key comes from "P1 //
            // <type_level>", and the row id is "1.".
            const QString result = road.ask(type_level + QStringLiteral("_실모"), passage);
            const ResultParts parts = mocktest::parse_mock_result(result, type_level);
            auto part = [&](int i) { return i < parts.size() ? parts[i] : QString(); };
            const word_export::EditedRow e = word_export::process_question_part(
                nullptr, word_export::mocktest_editing_key(QStringLiteral("P1 // ") + type_level),
                {QStringLiteral("1."), kPassage, part(0), part(1), part(2)}, logger);
            check_printable(type_level + QStringLiteral("_실모"), result, type_level, parts, e, true);
            ++checked;
        }
    }
    // Total of regular sheet types and mock items expected; any change to the type tables changes
    // it.
    EXPECT_EQ(checked, 43 + 7 + 6 + 29);
    // No warning or worse may be logged during the whole run; the failure message lists any that
    // were.
    EXPECT_TRUE(log.messages_from(logging::Level::Warning).isEmpty()) << log.messages_from(logging::Level::Warning).join('\n').toStdString();
}

// A passage of few sentences still gives five different statements: a sentence quoted again
// gives its next clause.
TEST(StandinReplies, StatementsOfAShortPassageAreAllDifferent) {
    Road road;
    ASSERT_TRUE(road.server.running());
    const QStringList passages{
        QStringLiteral("I went to the woods because I wished to live deliberately, to front only the essential facts of "
                       "life, and see if I could not learn what it had to teach, and not, when I came to die, discover "
                       "that I had not lived. I did not wish to live what was not life, living is so dear; nor did I wish "
                       "to practise resignation, unless it was quite necessary."),
        QStringLiteral("Most gardeners water their plants in the early morning, when the air is cool and the soil can "
                       "hold the water before the sun grows strong, and they avoid the evening, when wet leaves invite "
                       "mould. A few careful gardeners also check the soil with a finger first, because many plants are "
                       "lost to too much water rather than too little, especially in pots without holes.")};
    // Matches a numbered line such as "(1) text" or "① text", with an optional trailing T/F
    // marker. Group 2 is the statement itself.
    static const QRegularExpression numbered(QStringLiteral("^(\\(\\d\\)|[①②③④⑤]) (.+?)( ❮ T / F ❯)?$"));
    // Each type is asked with both two-sentence passages.
    for (const char* type : {"내용일치_Normal", "내용일치_Hard", "내용일치(한)_Normal", "내용일치(한)_Hard", "추론_Normal",
                             "추론_Hard", "추론불가_Normal", "추론불가_Hard"}) {
        for (const QString& passage : passages) {
            const QString reply = road.ask(QString::fromUtf8(type), passage);
            QStringList statements;
            for (const QString& line : reply.split(u'\n'))
                if (auto m = numbered.match(line.trimmed()); m.hasMatch()) statements << m.captured(2);
            // the question's five statements (an explanation may quote them again after them)
            statements = statements.mid(0, 5);
            // The first five numbered lines are the question's statements; fewer than five fails.
            ASSERT_EQ(statements.size(), 5) << type << "\n" << reply.toStdString();
            // Turning them into a set drops repeats, so a size below 5 means a statement was
            // printed twice.
            EXPECT_EQ(QSet<QString>(statements.begin(), statements.end()).size(), 5)
                << type << ": a statement printed twice:\n  " << statements.join("\n  ").toStdString();
        }
    }
}
