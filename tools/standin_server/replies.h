// What the stand-in answers: the result text of every sheet type, in the shape the
// program's result parsers and the Word export's per-type editing functions read, built
// from the request's own passage (real words of it marked, its real sentences numbered or
// moved, the passage quoted whole where the generation server quotes it). The same request
// always gets the same text.
//
// Shapes, type by type (the dispatch follows the program's parser dispatch, first match):
//   어휘1단계     the passage with 5 (Hard 8) words in two-choice boxes "❮ ■ right / □ wrong ❯"
//                 (unnumbered: the export numbers them), "\n\n[전문해석]\n" and the translation.
//   어휘2단계     the passage with numbered boxes "(n)❮ ■ synonym / □ antonym ❯" in place of
//                 5 (Hard 7) words, "Original Words: (1) w (2) w ..." on one line, then the
//                 "[전문해석]" block.
//   어법1단계     the passage with 5 boxes "❮ right / wrong ❯" (no marks), then "[전문해석]".
//   어휘3단계     "Step 1:", the passage with ①[w]..⑤[w] (one word, Hard two, turned into its
//                 antonym), "밑줄 친 부분 중 문맥상 적절하지 않은 것을 (모두) 고르시오.", "Step 2:",
//                 "Answer:", "Explanation:". Hand marks: "<w>" answer words, "[w]" the others.
//   어법2단계     the passage with ①[w]..⑤[w] (one span, Hard two, in a wrong form), then
//                 "밑줄 친 부분 중 어법상 틀린 것을 (모두) 고르시오.", "Answer:", "Original form:" with
//                 one line per wrong span, and the "[전문해석]" block.
//   내용일치(한)  "Questions:", five statements "(n) … ❮ T / F ❯" (Korean for 내용일치(한)), one
//   내용일치      to four of them true, then "Answers:" with "(n) True. …"/"(n) False. …" and
//                 "[해석]". No instruction line among the statements (the export and the mock
//                 page print their own).
//   밑줄의미      the passage with ⓐ[..]..ⓔ[..], "Which of the following understanding for ⓐ-ⓔ
//                 is NOT correct?", five Korean choices, "Answer:", "Explanation:".
//   함축의미      the passage with one [[span]] (hand mark honoured), "Which of the following is
//                 the most appropriate meaning of the bracketed expression?", five choices,
//                 "Answer: n", "1. Option Analysis:".
//   무관한문장    the first sentence, then five numbered sentences ①..⑤ (one of them foreign to
//                 the passage), the rest, then "윗글에서 전체 흐름과 관계 없는 문장은?", "Answer:",
//                 "Explanation:".
//   빈칸추론      the passage with one phrase as "__________" (hand mark [[..]] honoured, length
//                 from the range options), "Which of the following is most appropriate for the
//                 blank?", five choices, "Answer:", "Original expression: <phrase>",
//                 "1. Option Analysis:".
//   추론, 추론불가 "Which of the following can (CANNOT) be inferred from the passage?" (Hard adds
//                 "(Choose Two)" and two answers), five choices, "Answer:", "1. Option Analysis:".
//   순서          the given part, then "(A) …", "(B) …", "(C) …" ("(D)" at Hard) on their own
//                 lines, five orders ①..⑤, "Answer: ② (B) - (A) - (C)", "1. Option Analysis:",
//                 "[전문해석]". Hand cut points "//" honoured; too few sentences: "문제 미출제".
//   삽입          "❮ sentence ❯", the passage without it and with "( ① )".."( ⑤ )" between
//                 sentences, "Answer:", "1. Option Analysis:", "[전문해석]". Hand mark [[..]].
//                 A passage of fewer than three clauses: "Error".
//   주제, 제목    "What is the most appropriate topic (title) of the passage?", five choices,
//                 "Answer:", "1. Option Analysis:".
//   요지          "윗글의 요지로 가장 적절한 것은?", five Korean choices, "Answer:", "Explanation:".
//   연결어        the passage with "(A) [connective]" ("(B)" …) at two real connectives (one
//                 is put at a sentence start when the passage has none), then per blank
//                 "(n) 빈칸 (A)에 들어갈 말로 가장 적절한 것은?" and four (Hard five) options, one a
//                 line, "Answer: (1) ② However" …, "Explanation:".
//   요약문        raw: an English summary and its Korean lines.
//   요약          "윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한
//                 것은?", the summary with "(A) ______" and "(B) ______", "(A) - (B)", five
//                 pairs "① a - b", "Answer:", "1. Option Analysis:". A hand-made summary line
//                 with two [[..]] below the passage is used.
//   빈칸암기      raw: the passage with every few content words in [brackets] (Hard: more).
//   영작1, 영작2  the passage with one "[[span]]" ("(n)[[span]]" for several questions per
//                 passage), "해석: " and its Korean line ("해석:" and "(n) …" lines), 영작2 a
//                 "[보기] " word line, an empty line and notes.
//   주제영작      the passage, "주제: " topic, "해석: ", "[보기] " words, an empty line, notes.
//   동형문제      "[Passage]" the real passage (after "#Your Passage"), "[Question]" the
//                 sample's stem with choices about the real passage ("문제n)" sets when the
//                 sample has them), "[Answer]", "[Explanation]".
//   어휘종합      the question list "(n) 밑줄 친 "word"의 의미와 가장 가까운 것은?" with four
//                 choices a line, "Answers:" "(n) ③ …".
//   내용종합      "(1) …" and "(2) …" with four choices each, "Answers:".
//   동반의어문제1/2, 영영정의문제  the program's own quiz shape ("Answers:", "Explanations:").
//   동반의어      raw markdown table | 단어 | 뜻 | 동의어 | 반의어 | (three of each, so every row
//                 serves the program's synonym quiz); 영영정의 | 단어 | 뜻 | 정의 |.
//   커스텀        a five-choice question after the teacher's prompt, "Answer:", "Explanation:".
//   지문분석      the passage with <keyword> marks, then markdown from
//                 "# 1. 전체 지문의 내용 구조 정리" with one PlantUML diagram.
//   한글해석      one Korean line per sentence; 직독직해 chunked sentences and their lines;
//   단어정리      "word : 뜻" lines; 한줄해석연습 and 한줄영작연습 "[영어]" numbered sentences and
//                 "[해석]" numbered lines (the request's own translation when it carries one).
// A "_실모" request (a mock-exam item) gets the same shape: the mock editing functions cut the
// same markers and drop the same instruction lines.
//
// Where the readers leave the shape open, these were chosen (each as the editing function and
// the layout read it most plainly): no instruction line where the export or the mock page
// prints its own (어휘1단계, 어법1단계, 어휘2단계, 내용일치, 순서, 삽입); 어휘2단계's right
// choice is a synonym of the passage word and its list stands before "[전문해석]"; 어휘3단계's
// "Step 2:" holds only "Answer:" and "Explanation:"; 어법2단계_Normal has one reason line
// after its form line; 내용일치 has five statements, one to four true (what the mock answer
// key accepts); 밑줄의미's choices are Korean, "ⓐ: …"; 무관한문장 leaves the first sentence
// unnumbered and uses no brackets at either level; 빈칸추론's blank has no brackets; 순서
// offers five orders and answers "② (B) - (A) - (C)"; 삽입 marks places "( ① )"; 연결어 asks
// one question per blank with one option a line; 빈칸암기 brackets about one content word in
// five (Hard: three); 어휘종합 asks three words; 동형문제 keeps the sample's stem line; the
// Korean lines (translations, meanings of words the word list lacks) are stand-in sentences.
// The review requests: a new explanation is "1. Option Analysis:" and one line per choice
// (함축의미, 빈칸추론, 추론), the verdict lines and "[해석]" (내용일치), else "정답 …" and one
// line per choice, with "★정답오류★" when the answer names no choice; extra choices are
// "추가선지:" and ⑥–⑧ ((6), (7) with T / F for 내용일치).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace standin_reply {

struct Request {
    std::string sheet_type;
    std::string title;
    std::string passage;
    std::string custom_prompt;
    nlohmann::json option = nlohmann::json::object();
};

// The result text of a /process_passage or /process_batch request.
std::string result_for(const Request& request);

// The "final_result" of /process_재해설 (a new explanation) and /process_추가선지 (extra
// choices) for a row of the given sheet type.
struct ReviewRow {
    std::string sheet_type, title, passage, question, answer, explanation;
};
std::string new_explanation(const ReviewRow& row);
std::string extra_choices(const ReviewRow& row);

// --- per family (replies_questions.cpp, replies_materials.cpp) -------------------------------
struct Context;
std::string question_reply(const Context& c);   // 문제rows; empty when the type is not one
std::string material_reply(const Context& c);   // 자료rows and 교재rows; empty when not one

}  // namespace standin_reply
