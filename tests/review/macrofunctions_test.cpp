// The question box's macros as pure functions: the cases a teacher meets with each row
// kind, and every message with its box kind and title. In the texts below "‸" marks the
// cursor and "«" … "»" a selection (anchor at «, cursor at »).
#include <gtest/gtest.h>

#include "review/macrofunctions.h"

using namespace review;
using namespace review::macros;

namespace {

// Pairs the question text with markers removed and the cursor the markers described, so one
// literal can state both.
struct Marked {
    QString text;
    TextCursor cursor;
};

// Strips « first and then looks for », so b is already an index into the shortened text; the marks
// are expected with « before ». Example: "He «went» home." has « at 3, and after its removal »
// sits at 7, so the result is "He went home." with anchor 3 and position 7.
Marked parse(QString s) {
    const int a = int(s.indexOf(u'«'));
    if (a >= 0) {
        s.remove(a, 1);
        const int b = int(s.indexOf(u'»'));
        s.remove(b, 1);
        return {s, {a, b}};
    }
    // Without any marker indexOf gives -1, and the max clamps the cursor to 0 so it stays a valid
    // empty cursor at the start.
    const int c = int(s.indexOf(u'‸'));
    if (c >= 0) s.remove(c, 1);
    return {s, {std::max(c, 0), std::max(c, 0)}};
}

// Inverse of parse: an empty selection gets ‸ at the position; otherwise « goes at the smaller end
// and » at the larger, whichever way the selection was made.
QString mark(QString s, const TextCursor& c) {
    if (!c.has_selection()) return s.insert(c.position, u'‸');
    const int a = std::min(c.anchor, c.position), b = std::max(c.anchor, c.position);
    // » is inserted first, at the larger index, so the smaller index where « goes is still correct
    // afterwards.
    s.insert(b, u'»');
    return s.insert(a, u'«');
}

// Only the question box is parsed for markers; answer, explanation and clipboard_A are used
// verbatim. grammar2_sheet is set to true so the F4 and F5 checks pass unless a test clears it, as
// the message table does.
MacroInput input(RowKind kind, const QString& question, const QString& answer = {}, const QString& explanation = {},
                 const QString& clipboard_A = {}) {
    const Marked m = parse(question);
    MacroInput in;
    in.kind = kind;
    in.boxes = {m.text, answer, explanation};
    in.cursor = m.cursor;
    in.state.clipboard_A = clipboard_A;
    in.grammar2_sheet = true;
    return in;
}

// Renders the result's question with its cursor or selection, so one string comparison checks both
// the text and where the macro left the cursor.
QString q(const MacroResult& r) { return mark(r.boxes.question, r.cursor); }

// Info and Error boxes always carry their fixed titles; warning takes its title because the
// word-table warnings use "Warning" and the sentence-list warnings use "경고".
const Message info(const QString& t) { return {Message::Kind::Info, QStringLiteral("Info"), t}; }
const Message warning(const QString& title, const QString& t) { return {Message::Kind::Warning, title, t}; }
const Message error(const QString& t) { return {Message::Kind::Error, QStringLiteral("Error"), t}; }

// The whole question with circled numbers ① … up to n, each over "[wN]".
QString numbered_choices(int n) {
    QStringList parts;
    for (int i = 0; i < n; ++i) parts << circled_numbers()[i] + QStringLiteral("[w%1]").arg(i + 1);
    return parts.join(u' ');
}

}  // namespace

// The row kind chosen by F1 and F2 and the one chosen by F3 can differ for the same row, so each
// case states both.
TEST(MacroRowKinds, F1F2AndF3ReadTheirOwnTables) {
    struct Case {
        RowInfo row;
        RowKind f1, f3;
    };
    // Each row is written as type field, an unused second field and mock type; the mock type
    // matters only for the 실전모의고사 rows.
    const Case cases[] = {
        {{"어법1단계_Normal", "P1", ""}, RowKind::PlainTwoChoice, RowKind::PlainTwoChoice},
        {{"어법1단계_Hard", "P1", ""}, RowKind::None, RowKind::None},
        {{"어휘1단계_Hard", "P1", ""}, RowKind::MarkedTwoChoice, RowKind::MarkedTwoChoice},
        {{"어휘2단계_Normal", "P1", ""}, RowKind::NumberedTwoChoice, RowKind::NumberedTwoChoice},
        {{"어법2단계_Hard", "P1", ""}, RowKind::GrammarChoices, RowKind::GrammarChoices},
        {{"실전모의고사 1회", "P1", "어법2단계"}, RowKind::GrammarChoices, RowKind::GrammarChoices},
        {{"어휘3단계_Normal", "P1", ""}, RowKind::VocabularyChoices, RowKind::VocabularyChoices},
        // a mock 어휘3단계 row: F1 and F2 read the type field alone, F3 the mock type too
        {{"실전모의고사 1회", "P1", "어휘3단계"}, RowKind::None, RowKind::VocabularyChoices},
        {{"동반의어_Normal", "P1", ""}, RowKind::None, RowKind::WordTable},
        {{"한줄해석연습", "P1", ""}, RowKind::None, RowKind::SentenceList},
        {{"한줄영작연습", "P1", ""}, RowKind::None, RowKind::SentenceList},
        {{"빈칸추론_Normal", "P1", ""}, RowKind::None, RowKind::None},
    };
    // On failure the type field and mock type are streamed, since several cases share the same
    // type text.
    for (const Case& c : cases) {
        EXPECT_EQ(f1_f2_kind(c.row), c.f1) << c.row.type_field.toStdString() << " " << c.row.mock_type.toStdString();
        EXPECT_EQ(f3_kind(c.row), c.f3) << c.row.type_field.toStdString() << " " << c.row.mock_type.toStdString();
    }
    // A mock sheet whose mock type is 어법2단계 maps to that level's sheet with the difficulty
    // appended; any other mock type keeps the mock sheet's own name.
    EXPECT_EQ(f4_f5_sheet_name("실전모의고사 2회", "어법2단계", "Hard"), "어법2단계_Hard");
    EXPECT_EQ(f4_f5_sheet_name("실전모의고사 2회", "빈칸추론", "Hard"), "실전모의고사 2회");
    // The check is on the whole name: a trailing " 2" already makes it false.
    EXPECT_TRUE(is_grammar2_sheet("어법2단계_Normal"));
    EXPECT_FALSE(is_grammar2_sheet("어법2단계_Normal 2"));
}

TEST(MacroTwoChoice, F1TakesTheWordAtTheCursorAndSelectsItsCopy) {
    struct Case {
        RowKind kind;
        const char* before;
        const char* after;
    };
    // Each case gives the question before F1, with the cursor, and the expected question after it,
    // with the selection F1 leaves.
    const Case cases[] = {
        // a hyphenated word is taken whole, from either part
        {RowKind::MarkedTwoChoice, "It is a well-kn‸own fact.", "It is a ❮ ■ well-known / □ «well-known» ❯ fact."},
        {RowKind::MarkedTwoChoice, "It is a we‸ll-known fact.", "It is a ❮ ■ well-known / □ «well-known» ❯ fact."},
        {RowKind::MarkedTwoChoice, "well-kn‸own facts", "❮ ■ well-known / □ «well-known» ❯ facts"},
        // don't after a blank
        {RowKind::MarkedTwoChoice, "I do‸n't know.", "I ❮ ■ don't / □ «don't» ❯ know."},
        // a selection
        {RowKind::PlainTwoChoice, "He «went» home.", "He ❮ went / «went» ❯ home."},
        {RowKind::PlainTwoChoice, "He we‸nt home.", "He ❮ went / «went» ❯ home."},
    };
    // For every case F1 must also report success through macro and raise no message box; the copy
    // after "/" is what ends up selected.
    for (const Case& c : cases) {
        const MacroResult r = F1_process_and_select_word(input(c.kind, QString::fromUtf8(c.before)));
        EXPECT_EQ(q(r), QString::fromUtf8(c.after)) << c.before;
        EXPECT_EQ(r.macro, std::optional<bool>(true));
        EXPECT_TRUE(r.messages.empty());
    }
}

// With the cursor in "look" F2 takes that word and the next; at the last word of the text there is
// no next word, so only "end" is taken.
TEST(MacroTwoChoice, F2TakesTwoWordsOrTheLastOne) {
    MacroResult r = F2_process_and_select_two_words(input(RowKind::MarkedTwoChoice, "to lo‸ok after kids"));
    EXPECT_EQ(q(r), "to ❮ ■ look after / □ «look after» ❯ kids");
    EXPECT_EQ(r.macro, std::optional<bool>(true));
    r = F2_process_and_select_two_words(input(RowKind::PlainTwoChoice, "the en‸d"));
    EXPECT_EQ(q(r), "the ❮ end / «end» ❯");
}

// The first F1 only appends an "Original Words:" list with entry (1); numbering of the boxes
// starts once a second box exists.
TEST(MacroTwoChoice, 어휘2단계KeepsTheWordListAndTheNumbersInStep) {
    // no list yet: the box stays unnumbered and the list is appended
    MacroResult r = F1_process_and_select_word(input(RowKind::NumberedTwoChoice, "I am ha‸ppy and quick."));
    EXPECT_EQ(q(r), "I am ❮ ■ happy / □ «happy» ❯ and quick.\nOriginal Words:\n(1) happy");
    // a second F1 numbers both boxes and the list
    MacroInput in = input(RowKind::NumberedTwoChoice, "");
    // The previous result is fed back in, and the cursor is put two characters into "quick" so it
    // lies inside that word.
    in.boxes.question = r.boxes.question;
    in.cursor = {int(r.boxes.question.indexOf("quick")) + 2, int(r.boxes.question.indexOf("quick")) + 2};
    r = F1_process_and_select_word(in);
    // Only the newest box keeps its copy selected; the earlier box's copy is left unselected.
    EXPECT_EQ(q(r), "I am (1)❮ ■ happy / □ happy ❯ and (2)❮ ■ quick / □ «quick» ❯.\nOriginal Words:\n(1) happy (2) quick");
    // before an existing box: the new box is (1), the others move up, its word comes first
    in.boxes.question = r.boxes.question;
    // Index 3 falls between the "a" and "m" of "am", which comes before the existing (1) box.
    in.cursor = {3, 3};
    r = F1_process_and_select_word(in);
    EXPECT_EQ(q(r), "I (1)❮ ■ am / □ «am» ❯ (2)❮ ■ happy / □ happy ❯ and (3)❮ ■ quick / □ quick ❯."
                    "\nOriginal Words:\n(1) am (2) happy (3) quick");
}

// F3 keeps the left choice and drops the box; the cursor ends just after the restored word.
TEST(MacroTwoChoice, F3PutsTheLeftChoiceBackOrDoesNothing) {
    MacroResult r = F3_replace_phrase(input(RowKind::MarkedTwoChoice, "a ❮ ■ big / □ sm‸all ❯ dog"));
    EXPECT_EQ(q(r), "a big‸ dog");
    r = F3_replace_phrase(input(RowKind::PlainTwoChoice, "a ❮ big / sm‸all ❯ dog"));
    EXPECT_EQ(r.boxes.question, "a big dog");
    // missing pieces: no box, no "/", no "■" in a marked box
    for (const char* t : {"a big‸ dog", "a ❮ big sm‸all ❯", "a ❮ big / sm‸all ❯ dog", "❮ a ❯ b‸ ❮ c / d ❯"}) {
        r = F3_replace_phrase(input(RowKind::MarkedTwoChoice, t));
        EXPECT_EQ(r.boxes.question, parse(t).text) << t;
        EXPECT_TRUE(r.messages.empty());
    }
    // 어휘2단계: the second of three boxes
    const QString three = "(1)❮ ■ a / □ x ❯ (2)❮ ■ b / □ y‸ ❯ (3)❮ ■ c / □ z ❯\nOriginal Words:\n(1) a (2) b (3) c";
    // Removing box (2) renumbers the later box to (2) and drops entry (2) from the list,
    // renumbering what follows it.
    r = F3_replace_phrase(input(RowKind::NumberedTwoChoice, three));
    EXPECT_EQ(r.boxes.question, "(1)❮ ■ a / □ x ❯ b (2)❮ ■ c / □ z ❯\nOriginal Words:\n(1) a (2) c");
    // no list entry for the box: nothing
    r = F3_replace_phrase(input(RowKind::NumberedTwoChoice, "(4)❮ ■ a / □ x‸ ❯\nOriginal Words:\n(1) a"));
    EXPECT_EQ(r.boxes.question, "(4)❮ ■ a / □ x ❯\nOriginal Words:\n(1) a");
}

TEST(MacroGrammar, F1ThenF2NumbersTheBracketInThreeBoxes) {
    // F1 on a grammar row wraps the word at the cursor in an unnumbered bracket, selects its text
    // and stores the original wording in clipboard_A.
    MacroResult r = F1_process_and_select_word(
        input(RowKind::GrammarChoices, "①[is] ②[are] they we‸re here ③[has] ④[go]", "③", "③ has > have"));
    EXPECT_EQ(q(r), "①[is] ②[are] they [«were»] here ③[has] ④[go]");
    EXPECT_EQ(r.state.clipboard_A, "were");

    // the teacher types "was" over it, then F2 inside the bracket between ② and ③
    MacroInput in = input(RowKind::GrammarChoices, "①[is] ②[are] they [wa‸s] here ③[has] ④[go]", "③", "③ has > have",
                          "were");
    r = F2_process_and_select_two_words(in);
    // The bracket lies between ② and ③, so it takes ③ and every later number moves up one; answer
    // ③ becomes ④ and the new ③ is added because the wording differs from clipboard_A.
    EXPECT_EQ(r.boxes.question, "①[is] ②[are] they ③[was] here ④[has] ⑤[go]");
    EXPECT_EQ(r.boxes.answer, "③④");
    // The new explanation line reads typed wording > original wording and is ordered by number
    // with the shifted line; clipboard_B keeps the typed wording.
    EXPECT_EQ(r.boxes.explanation, "③ was > were\n④ has > have");
    EXPECT_EQ(r.state.clipboard_B, "was");
    EXPECT_TRUE(r.messages.empty());

    // the wording unchanged: numbered, no answer and no explanation line
    in = input(RowKind::GrammarChoices, "①[is] ②[are] they [we‸re] here ③[has] ④[go]", "③", "③ has > have", "were");
    r = F2_process_and_select_two_words(in);
    EXPECT_EQ(r.boxes.question, "①[is] ②[are] they ③[were] here ④[has] ⑤[go]");
    EXPECT_EQ(r.boxes.answer, "④");
    EXPECT_EQ(r.boxes.explanation, "④ has > have");
}

TEST(MacroGrammar, F2ChoosesTheNumber) {
    // a bracket before ①: it becomes ① and the others go up
    MacroResult r = F2_process_and_select_two_words(input(RowKind::GrammarChoices, "[x‸] ①[a] ②[b]", "②", "", "x"));
    EXPECT_EQ(r.boxes.question, "①[x] ②[a] ③[b]");
    EXPECT_EQ(r.boxes.answer, "③");
    // ①, ② and ④ in use and a bracket after ④: the first free number
    r = F2_process_and_select_two_words(input(RowKind::GrammarChoices, "①[a] ②[b] ④[d] [e‸]", "", "", "e"));
    EXPECT_EQ(r.boxes.question, "①[a] ②[b] ④[d] ③[e]");
    // an unnumbered explanation gets the number of the bracket holding its wrong wording
    r = F2_process_and_select_two_words(input(RowKind::GrammarChoices, "①[goes] [ha‸d]", "", "goes > go", "has"));
    EXPECT_EQ(r.boxes.explanation, "① goes > go\n② had > has");
    // all 40 in use: the two error boxes and nothing changes
    const QString full = numbered_choices(40) + " [x‸]";
    r = F2_process_and_select_two_words(input(RowKind::GrammarChoices, full, "", "", "y"));
    EXPECT_EQ(r.messages, (std::vector<Message>{error(text::kAllUsed), error(text::kNoNumberLeft)}));
    EXPECT_EQ(r.boxes.question, parse(full).text);
}

TEST(MacroGrammar, F3RemovesAChoiceAndRenumbersBeyond20) {
    // Builds ① through ㉒, then puts "was" with the cursor into ② so the removed choice is one
    // listed as an answer.
    QString question = numbered_choices(22);
    question.replace("②[w2]", "②[w‸as]");
    // ② is an answer with line "② was > were", so its bracket is replaced by the wording right of
    // ">", and the numbers from ③ to ㉒ each drop by one; answer ㉒ becomes ㉑.
    const MacroResult r =
        F3_replace_phrase(input(RowKind::GrammarChoices, question, "②㉒", "② was > were\n㉒ bad > good"));
    // Expected text: 21 choices with "were" after ①[w1], then the [wN] labels shifted up so ②
    // carries [w3] through ㉑ carrying [w22].
    QString expected = numbered_choices(21);
    expected.replace("①[w1] ", "①[w1] were ");
    // The loop runs from 21 down so each label is moved once; going upwards, [w2] would become
    // [w3] and then [w4].
    for (int i = 21; i >= 2; --i) expected.replace(QStringLiteral("[w%1]").arg(i), QStringLiteral("[w%1]").arg(i + 1));
    EXPECT_EQ(r.boxes.question, expected);
    EXPECT_EQ(r.boxes.answer, "㉑");
    EXPECT_EQ(r.boxes.explanation, "㉑ bad > good");
    // not an answer: the bracket's own text, explanation untouched
    const MacroResult plain = F3_replace_phrase(input(RowKind::GrammarChoices, "①[a‸b] ②[c]", "②", "② c > d"));
    EXPECT_EQ(plain.boxes.question, "ab ①[c]");
    EXPECT_EQ(plain.boxes.answer, "①");
    EXPECT_EQ(plain.boxes.explanation, "① c > d");
}

TEST(MacroGrammar, F4AndF5OnAnAnswerChoice) {
    // F4 on answer ③ writes the right side of its line into the bracket, keeps the number, and
    // removes ③ from the answer and its explanation line.
    MacroResult r = F4_어법2단계(input(RowKind::GrammarChoices, "①[a] ③[wa‸s]", "③", "③ was > were"));
    EXPECT_EQ(r.boxes.question, "①[a] ③[were]");
    EXPECT_EQ(r.boxes.answer, "");
    EXPECT_EQ(r.boxes.explanation, "");
    // F5 writes the bracket's current text into the left side of the ③ line, keeps the right side,
    // and leaves the question unchanged.
    r = F5_어법2단계(input(RowKind::GrammarChoices, "①[a] ③[ha‸d]", "③", "① x > y\n③ was > were"));
    EXPECT_EQ(r.boxes.explanation, "① x > y\n③ had > were");
    EXPECT_EQ(r.boxes.question, "①[a] ③[had]");
}

TEST(MacroVocabulary, F2RecordsAnswerSynonymOrOriginal) {
    // On a vocabulary row F1 also brackets and selects the word, like the grammar rows.
    MacroResult r = F1_process_and_select_word(input(RowKind::VocabularyChoices, "Prices in‸crease fast."));
    EXPECT_EQ(q(r), "Prices [«increase»] fast.");
    // clipboard_A holds the original "increase" while the bracket now holds "decrease".
    MacroInput in = input(RowKind::VocabularyChoices, "Prices [decrea‸se] fast.", "", "", "increase");
    r = F2_process_and_select_two_words(in);
    // A changed word gets angle brackets and a number and becomes an answer; the explanation gains
    // a new → original line, an "Explanation:" sentence built from both words, and an "Original
    // Words:" heading.
    EXPECT_EQ(r.boxes.question, "Prices ①<decrease> fast.");
    EXPECT_EQ(r.boxes.answer, "①");
    EXPECT_EQ(r.boxes.explanation,
              "① decrease → increase\nExplanation:\n① 문맥상 decrease를 increase로 바꾸어야 한다.\nOriginal Words:");

    // The synonym variant keeps square brackets, adds no answer and records "new = original" under
    // "Original Words:", with the "Explanation:" heading still created; state.synonym must be
    // false afterwards.
    r = F2_어휘2단계동의어변경(in);
    EXPECT_EQ(r.boxes.question, "Prices ①[decrease] fast.");
    EXPECT_EQ(r.boxes.answer, "");
    EXPECT_EQ(r.boxes.explanation, "Explanation:\nOriginal Words:\n① decrease = increase");
    EXPECT_FALSE(r.state.synonym);

    // When the bracket still holds clipboard_A's word, both F2 variants act alike: the bracket
    // gets the next number and a "원문 단어 그대로" line under "Original Words:".
    for (auto f : {&F2_process_and_select_two_words, &F2_어휘2단계동의어변경}) {
        r = f(input(RowKind::VocabularyChoices, "①<small> [incre‸ase]", "①",
                    "① small → big\nExplanation:\n① 문맥상 small를 big로 바꾸어야 한다.\nOriginal Words:", "increase"));
        EXPECT_EQ(r.boxes.question, "①<small> ②[increase]");
        EXPECT_EQ(r.boxes.answer, "①");
        EXPECT_EQ(r.boxes.explanation, "① small → big\nExplanation:\n① 문맥상 small를 big로 바꾸어야 한다.\n"
                                       "Original Words:\n② 원문 단어 그대로");
    }
}

TEST(MacroVocabulary, AMissingHeadingGivesAnEmptyGroup) {
    // without "Original Words:" the explanation lines stay explanation lines
    MacroResult r = F2_process_and_select_two_words(input(RowKind::VocabularyChoices, "①<a> [b‸]", "①",
                                                          "① a → z\nExplanation:\n① 문맥상 a를 z로 바꾸어야 한다.", "b"));
    EXPECT_EQ(r.boxes.explanation,
              "① a → z\nExplanation:\n① 문맥상 a를 z로 바꾸어야 한다.\nOriginal Words:\n② 원문 단어 그대로");
    EXPECT_EQ(r.boxes.explanation.count("Explanation:"), 1);
    // without "Explanation:" the lines before "Original Words:" stay correction lines
    r = F2_process_and_select_two_words(
        input(RowKind::VocabularyChoices, "①<a> [b‸]", "①", "① a → z\nOriginal Words:\n③ c = d", "b"));
    EXPECT_EQ(r.boxes.explanation, "① a → z\nExplanation:\nOriginal Words:\n② 원문 단어 그대로\n③ c = d");
    // both headings: as written
    r = F2_process_and_select_two_words(input(
        RowKind::VocabularyChoices, "[b‸] ②<a>", "②", "② a → z\nExplanation:\n② 문맥상 a를 z로 바꾸어야 한다.\nOriginal Words:", "c"));
    // (② follows no number, so the bracket takes the first free one)
    EXPECT_EQ(r.boxes.question, "①<b> ②<a>");
    EXPECT_EQ(r.boxes.answer, "①②");
    EXPECT_EQ(r.boxes.explanation, "① b → c\n② a → z\nExplanation:\n① 문맥상 b를 c로 바꾸어야 한다.\n"
                                   "② 문맥상 a를 z로 바꾸어야 한다.\nOriginal Words:");
}

TEST(MacroVocabulary, F3UndoesAnAnswerSpanOrABracket) {
    // The "continued line" has no number of its own and belongs to the ① sentence, so it must go
    // when ① is removed.
    const QString expl = "① decrease → increase\n② small → big\nExplanation:\n① 문맥상 decrease를 increase로 바꾸어야 한다.\n"
                         "continued line\n② 문맥상 small를 big로 바꾸어야 한다.\nOriginal Words:\n③ fast = quick";
    // Answer ① is replaced by the right side of its → line; ② and ③ drop by one, the bracket's =
    // line follows as ②, and the removed ① loses all of its lines.
    MacroResult r = F3_replace_phrase(
        input(RowKind::VocabularyChoices, "①<decre‸ase> ②<small> ③[fast] ④[slow]", "①②", expl));
    EXPECT_EQ(r.boxes.question, "increase ①<small> ②[fast] ③[slow]");
    EXPECT_EQ(r.boxes.answer, "①");
    EXPECT_EQ(r.boxes.explanation,
              "① small → big\nExplanation:\n① 문맥상 small를 big로 바꾸어야 한다.\nOriginal Words:\n② fast = quick");
    // a bracket: the word after "=", or its own word
    r = F3_replace_phrase(input(RowKind::VocabularyChoices, "①<a> ③[fa‸st]", "①", expl));
    EXPECT_EQ(r.boxes.question, "①<a> quick");
    // ④ has no line, so its own word stays and the later ⑤ becomes ④.
    r = F3_replace_phrase(input(RowKind::VocabularyChoices, "④[sl‸ow] ⑤[x]", "", expl));
    EXPECT_EQ(r.boxes.question, "slow ④[x]");
    // above ⑳: not recognised, nothing happens
    r = F3_replace_phrase(input(RowKind::VocabularyChoices, "㉑[wo‸rd]", "㉑", ""));
    EXPECT_EQ(r.boxes.question, "㉑[word]");
    EXPECT_EQ(r.boxes.answer, "㉑");
    EXPECT_TRUE(r.messages.empty());
}

TEST(MacroLists, WordTableAndSentenceList) {
    // Cursor at 5 lies in the header row: F3 warns and leaves the table unchanged.
    const QString table = "| English Word | Korean Translation | Synonyms | Antonyms |\n|---|---|---|---|\n"
                          "| big | 큰 | large | small |\n| fast | 빠른 | quick | slow |";
    MacroInput in = input(RowKind::WordTable, table);
    in.cursor = {5, 5};
    MacroResult r = F3_replace_phrase(in);
    EXPECT_EQ(r.messages, std::vector<Message>{warning("Warning", text::kHeader)});
    EXPECT_EQ(r.boxes.question, table);
    // The separator row is protected the same way.
    in.cursor = {int(table.indexOf("---")) + 1, int(table.indexOf("---")) + 1};
    EXPECT_EQ(F3_replace_phrase(in).messages, std::vector<Message>{warning("Warning", text::kHeader)});
    // With the cursor in a data row, only that row is removed.
    in.cursor = {int(table.indexOf("big")), int(table.indexOf("big"))};
    r = F3_replace_phrase(in);
    EXPECT_EQ(r.boxes.question, "| English Word | Korean Translation | Synonyms | Antonyms |\n|---|---|---|---|\n"
                                "| fast | 빠른 | quick | slow |");
    in.cursor = {int(table.indexOf("fast")), int(table.indexOf("fast"))};
    EXPECT_EQ(F3_replace_phrase(in).boxes.question, "| English Word | Korean Translation | Synonyms | Antonyms |\n"
                                                    "|---|---|---|---|\n| big | 큰 | large | small |");

    // indexOf("셋") finds the "3. 셋" line first, before "열셋".
    const QString list = "[해석]\n1. 하나\n3. 셋\n13. 열셋\n4. 넷\n[영어]\n1. One\n 3. Three\n13. Thirteen\n4. Four";
    in = input(RowKind::SentenceList, list);
    in.cursor = {int(list.indexOf("셋")), int(list.indexOf("셋"))};
    r = F3_replace_phrase(in);
    EXPECT_EQ(r.boxes.question, "[해석]\n1. 하나\n13. 열셋\n4. 넷\n[영어]\n1. One\n13. Thirteen\n4. Four");
    // Index 1 lies in the "[해석]" heading, which has no line number.
    in.cursor = {1, 1};
    EXPECT_EQ(F3_replace_phrase(in).messages, std::vector<Message>{warning("경고", text::kNoLineNumber)});
    // No section headings at all gives a separate warning.
    in.boxes.question = "1. 하나\n1. One";
    EXPECT_EQ(F3_replace_phrase(in).messages, std::vector<Message>{warning("경고", text::kNoSections)});
}

TEST(MacroMessages, EveryFailureGivesItsBox) {
    struct Case {
        const char* name;
        MacroResult result;
        Message message;
    };
    // A valid F4/F5 input on an answer choice, differing from the earlier passing cases only in
    // grammar2_sheet being false.
    MacroInput other = input(RowKind::GrammarChoices, "①[a] ③[wa‸s]", "③", "③ was > were");
    other.grammar2_sheet = false;
    // Each case must produce exactly one message with its kind and title; the name is streamed on
    // failure.
    const Case cases[] = {
        {"F1 no word", F1_process_and_select_word(input(RowKind::GrammarChoices, "a ‸ , b")), warning("Warning", text::kNoWord)},
        {"F2 before F1", F2_process_and_select_two_words(input(RowKind::GrammarChoices, "[a‸]")), info(text::kF1First)},
        {"F2 no [", F2_process_and_select_two_words(input(RowKind::GrammarChoices, "a‸]", "", "", "a")), info(text::kNoOpen)},
        {"F2 no ]", F2_process_and_select_two_words(input(RowKind::GrammarChoices, "[a‸", "", "", "a")), info(text::kNoClose)},
        {"F5 no [", F5_어법2단계(input(RowKind::GrammarChoices, "a‸]", "")), info(text::kNoOpen)},
        {"F5 no ]", F5_어법2단계(input(RowKind::GrammarChoices, "[a‸", "")), info(text::kNoClose)},
        {"F3 outside", F3_replace_phrase(input(RowKind::GrammarChoices, "[a‸]")), info(text::kNotInBracket)},
        {"F4 outside", F4_어법2단계(input(RowKind::GrammarChoices, "a‸ ①[b]")), info(text::kNotInBracket)},
        {"F5 outside", F5_어법2단계(input(RowKind::GrammarChoices, "[a‸]")), info(text::kNotInBracket)},
        {"F4 not an answer", F4_어법2단계(input(RowKind::GrammarChoices, "②[a‸]", "①")), error(text::kF4NotAnswer.arg("②"))},
        {"F4 no line", F4_어법2단계(input(RowKind::GrammarChoices, "②[a‸]", "②", "① x > y")), error(text::kF4NotAnswer.arg("②"))},
        {"F5 empty", F5_어법2단계(input(RowKind::GrammarChoices, "②[ ‸ ]", "②")), warning("Warning", text::kEmptyBracket)},
        {"F5 not an answer", F5_어법2단계(input(RowKind::GrammarChoices, "②[a‸]", "①")), error(text::kF5NotAnswer.arg("②"))},
        {"F5 sheet", F5_어법2단계(other), error(text::kWrongSheet)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result.messages, std::vector<Message>{c.message}) << c.name;
    // F4 off an 어법2단계 sheet: the box, and the answer keeps the removal
    const MacroResult r = F4_어법2단계(other);
    EXPECT_EQ(r.messages, std::vector<Message>{error(text::kF4NotAnswer.arg("③"))});
    EXPECT_EQ(r.boxes.answer, "");
    EXPECT_EQ(r.boxes.question, "①[a] ③[was]");
}

TEST(MacroNumbers, SmallestUnusedAndFetch) {
    // Forty circled numbers, index 20 being ㉑ and index 39 ㊵; fetch keeps text order, and a full
    // set has no unused number.
    EXPECT_EQ(circled_numbers().size(), 40);
    EXPECT_EQ(circled_numbers()[20], "㉑");
    EXPECT_EQ(circled_numbers()[39], "㊵");
    EXPECT_EQ(fetch_circled_numbers("②a㉑b④"), (QStringList{"②", "㉑", "④"}));
    EXPECT_EQ(find_smallest_unused_number({"①", "②", "④"}), std::optional<QString>("③"));
    EXPECT_EQ(find_smallest_unused_number(circled_numbers()), std::nullopt);
}
