// The guidance and help texts of the review window, one entry per sheet.
//
// A question or material type has up to three parts, each under its heading:
//   [유형설명]           what the type asks
//   [주의사항]           what the teacher should check before export
//   [수동 재출제 가능]   how to mark the passage so that "문제 재출제" follows the marks
//   [수동 재출제 방법]   what to paste into the passage for a re-generation
// The guidance line shows the parts one per line ("[heading] text"); the help shows each
// heading on a line of its own, the text under it and a blank line between parts, then,
// for the macro types, the function-key macros of the question box. A textbook sheet has
// one plain sentence and no help.
#include "review/review_texts.h"

#include <vector>

#include "review/review_rules.h"

namespace review {

namespace {

// One heading with its text. Both are string literals in this file, so an entry owns nothing, and
// each is converted from UTF-8 where it is used.
struct Part {
    const char* heading;
    const char* text;
};

// Picks the function-key block that macro_part appends to the help after the parts. None appends
// nothing.
enum class Macros { None, 어휘1단계, 어휘2단계, 어휘3단계, 어법1단계, 어법2단계 };

// An entry is either typed, with parts and plain null, or a textbook sheet, with plain set and no
// parts. guidance_text and help_text test plain first, so an entry that had both would show only
// the sentence and would have no help.
struct Entry {
    const char* key;
    std::vector<Part> parts;      // question and material types
    Macros macros = Macros::None;
    const char* plain = nullptr;  // textbook sheets: one sentence, no help
};

// The headings are kept with their brackets as printed. Guidance puts a space after a heading and
// help puts a newline.
constexpr const char* 설명 = "[유형설명]";
constexpr const char* 주의 = "[주의사항]";
constexpr const char* 가능 = "[수동 재출제 가능]";
constexpr const char* 방법 = "[수동 재출제 방법]";

// Texts used by several entries.
constexpr const char* kHardSameForm = "'Normal'보다 문장이 길고 어휘 수준이 높습니다.";
// The two order texts differ only in how many // marks they ask for: three for the Normal order
// entry and four for the Hard one.
constexpr const char* k순서Marks3 =
    "'지문'의 원하는 위치에 슬래시 2개(//)를 3번 넣은 후 '문제 재출제'를 클릭하면 해당 위치대로 지문을 분할하여 재출제합니다.";
constexpr const char* k순서Marks4 =
    "'지문'의 원하는 위치에 슬래시 2개(//)를 4번 넣은 후 '문제 재출제'를 클릭하면 해당 위치대로 지문을 분할하여 재출제합니다.";
constexpr const char* k빈칸Marks =
    "'지문'에서 빈칸으로 만들 부분을 [[ ]]로 감싼 후 '문제 재출제'를 클릭하면 해당 부분을 빈칸으로 재출제합니다.";
constexpr const char* k영작Marks =
    "'지문'에서 영작할 부분을 [[ ]]로 감싼 후 '문제 재출제'를 클릭하면 해당 부분으로 재출제합니다.";
// Shared by several choice types as their caution part, so one change of wording reaches all of
// them.
constexpr const char* kChoiceCheck =
    "정답 선지가 하나뿐인지, 오답 선지가 지문 내용으로 정답이 될 여지가 없는지 확인하세요.";
constexpr const char* kTfCheck =
    "각 문장의 T/F가 지문 내용과 맞는지 '정답'과 함께 확인하세요. 정답은 문장마다 한 줄씩 (번호) T 또는 (번호) F로 적습니다.";

// Builds the table on the first call and hands back the same vector afterwards. The vector is
// allocated and never freed, so the references and the Entry pointers that find returns stay valid
// until the program exits, even while static destructors run.
const std::vector<Entry>& table() {
    // Order matters: find returns the first entry whose key matches, and guidance_keys and
    // help_keys list the keys in this order. There are 56 entries, 6 of them plain, which gives 50
    // help keys. The two order entries have no caution part, so their guidance has two lines. The
    // textbook entries at the end have plain set and no parts.
    static const auto& t = *new std::vector<Entry>{
        {"대기열",
         {{설명, "출제에 사용할 원본 지문을 모아 두는 시트입니다. A열은 지문번호, B열은 지문입니다."},
          {주의, "지문은 50단어 이상 800단어 이하여야 출제할 수 있습니다. 이 시트에서는 '지문번호'와 '지문'만 수정할 수 있습니다."}}},
        {"어휘1단계_Normal",
         {{설명, "본문과 동일한 단어를 정답, 반의어를 오답으로 출제합니다."},
          {주의, "'■'로 표시된 단어가 정답이며 정답은 반드시 왼쪽에 있어야 합니다. (추출본에서 좌/우 랜덤으로 섞입니다.)"}},
         Macros::어휘1단계},
        {"어휘1단계_Hard",
         {{설명, "Normal과 동일한 유형이나 단어 문제 수가 더 많고 단어 수준이 약간 더 높습니다. 본문과 동일한 단어를 정답, 반의어를 오답으로 출제합니다."},
          {주의, "'■'로 표시된 단어가 정답이며 정답은 반드시 왼쪽에 있어야 합니다. (추출본에서 좌/우 랜덤으로 섞입니다.)"}},
         Macros::어휘1단계},
        {"어휘2단계_Normal",
         {{설명, "본문 단어의 동의어를 정답, 반의어를 오답으로 출제합니다. 괄호 앞의 번호는 'Original Words:' 목록의 원문 단어 번호와 같습니다."},
          {주의, "'■'로 표시된 단어가 정답이며 정답은 반드시 왼쪽에 있어야 합니다. 괄호 번호와 'Original Words:' 목록의 번호가 서로 맞는지 확인하세요."}},
         Macros::어휘2단계},
        {"어휘2단계_Hard",
         {{설명, "Normal과 동일한 유형이나 단어 문제 수가 더 많고 단어 수준이 약간 더 높습니다. 본문 단어의 동의어를 정답, 반의어를 오답으로 출제합니다."},
          {주의, "'■'로 표시된 단어가 정답이며 정답은 반드시 왼쪽에 있어야 합니다. 괄호 번호와 'Original Words:' 목록의 번호가 서로 맞는지 확인하세요."}},
         Macros::어휘2단계},
        {"어휘3단계_Normal",
         {{설명, "밑줄형 5지선다 유형으로, 문맥상 적절하지 않은 단어 1개를 고르는 문제입니다."},
          {주의, "정답 단어는 < >로, 나머지 선지는 [ ]로 표시됩니다. '정답'의 번호와 '해설'의 고친 단어가 문제와 맞는지 확인하세요."},
          {가능, "'지문'에서 정답(반의어로 바꿀 단어) 1개를 < >로, 오답 선지 4개를 [ ]로 감싼 후 '문제 재출제'를 클릭하면 해당 단어로 재출제합니다. < >로 감싼 단어 하나만 표시해도 됩니다."}},
         Macros::어휘3단계},
        {"어휘3단계_Hard",
         {{설명, "문맥상 적절하지 않은 단어를 '모두' 고르는 유형입니다."},
          {주의, "정답 단어는 모두 < >로, 나머지 선지는 [ ]로 표시됩니다. '정답'의 번호 수와 '해설'의 고친 단어 수가 같은지 확인하세요."},
          {가능, "'지문'에서 정답으로 만들 단어를 모두 < >로 감싼 후 '문제 재출제'를 클릭하면 해당 단어들로 재출제합니다."}},
         Macros::어휘3단계},
        {"밑줄의미_Normal",
         {{설명, "지문의 밑줄 친 5개 어구에 대한 이해로 적절하지 않은 것 1개를 고르는 유형입니다."},
          {주의, "밑줄 어구 5개가 모두 [ ]로 표시되어 있는지, 정답 선지의 설명만 틀렸는지 확인하세요."}}},
        {"함축의미_Normal",
         {{설명, "수능의 함축의미(함의) 추론과 동일한 유형입니다. 밑줄 친 어구가 글에서 의미하는 바를 고릅니다."},
          {주의, kChoiceCheck},
          {가능, "'지문'에서 의미를 물을 어구를 [[ ]]로 감싼 후 '문제 재출제'를 클릭하면 해당 어구로 재출제합니다."}}},
        {"무관한문장_Normal",
         {{설명, "글의 흐름과 관계없는 문장 1개를 고르는 5지선다 유형입니다. 출제된 무관한 문장이 지문에 끼워 넣어집니다."},
          {주의, "끼워 넣은 문장 외의 나머지 문장은 원문과 같아야 합니다. 정답 번호가 끼워 넣은 문장의 번호와 맞는지 확인하세요."}}},
        {"무관한문장_Hard",
         {{설명, kHardSameForm},
          {주의, "끼워 넣은 문장 외의 나머지 문장은 원문과 같아야 합니다. 정답 번호가 끼워 넣은 문장의 번호와 맞는지 확인하세요."}}},
        {"내용일치_Normal",
         {{설명, "지문 당 5개의 영어 True/False 문제가 출제됩니다."}, {주의, kTfCheck}}},
        {"내용일치_Hard", {{설명, kHardSameForm}, {주의, kTfCheck}}},
        {"내용일치(한)_Normal",
         {{설명, "지문 당 5개의 한국어 True/False 문제가 출제됩니다."}, {주의, kTfCheck}}},
        {"내용일치(한)_Hard", {{설명, kHardSameForm}, {주의, kTfCheck}}},
        {"빈칸추론_Normal",
         {{설명, "단어 1~4개 길이의 어구로 출제되는 빈칸추론 문제입니다."},
          {주의, kChoiceCheck},
          {가능, k빈칸Marks}}},
        {"빈칸추론_Hard",
         {{설명, "단어 5개 이상 길이의 긴 어구로 출제되는 빈칸추론 문제입니다."},
          {주의, kChoiceCheck},
          {가능, k빈칸Marks}}},
        {"추론_Normal", {{설명, "추론 가능한 것 1개를 고르는 유형입니다."}, {주의, kChoiceCheck}}},
        {"추론_Hard", {{설명, kHardSameForm}, {주의, kChoiceCheck}}},
        {"추론불가_Normal",
         {{설명, "추론할 수 '없는' 것 1개를 고르는 유형입니다."},
          {주의, "정답 선지만 지문에서 추론할 수 없고 나머지 선지는 모두 추론할 수 있는지 확인하세요."}}},
        {"추론불가_Hard",
         {{설명, kHardSameForm},
          {주의, "정답 선지만 지문에서 추론할 수 없고 나머지 선지는 모두 추론할 수 있는지 확인하세요."}}},
        {"순서_Normal",
         {{설명, "주어진 글과 (A), (B), (C)로 구성되며, 수능과 동일한 5지선다 객관식 순서 유형입니다. 문장 개수가 모자라면 문제를 출제하지 않습니다."},
          {가능, k순서Marks3}}},
        {"순서_Hard",
         {{설명, "주어진 글 외에 (A), (B), (C), (D)로 구성되며, 주관식으로 순서를 쓰는 유형입니다. 문장 개수가 모자라면 문제를 출제하지 않습니다."},
          {가능, k순서Marks4}}},
        {"삽입_Normal",
         {{설명, "수능과 동일한 5지선다 문장삽입 유형입니다."},
          {주의, "주어진 문장이 들어갈 자리가 하나뿐인지, 정답 번호가 그 자리와 맞는지 확인하세요."},
          {가능, "'지문'에서 주어진 문장으로 뺄 문장 1개를 [[ ]]로 감싼 후 '문제 재출제'를 클릭하면 해당 문장으로 재출제합니다."}}},
        {"주제_Normal", {{설명, "수능과 동일한 5지선다 주제 유형입니다."}, {주의, kChoiceCheck}}},
        {"제목_Normal", {{설명, "수능과 동일한 5지선다 제목 유형입니다."}, {주의, kChoiceCheck}}},
        {"요지_Normal",
         {{설명, "수능과 동일한 5지선다 요지 유형입니다. 수능과 마찬가지로 선지는 한국어로 출제됩니다."},
          {주의, kChoiceCheck}}},
        {"연결어_Normal",
         {{설명, "본문의 모든 연결어에 대해, 본문과 동일한 연결어를 정답으로 하는 4지선다 문제입니다. 연결어가 없으면 출제되지 않습니다."},
          {주의, "'연결어 없음'으로 표시된 행은 출제되지 않은 행이므로 추출되지 않습니다."}}},
        {"연결어_Hard",
         {{설명, "본문의 연결어와 동일한 기능을 가진 동의어 연결어를 정답으로 바꿔 출제하는 4지선다 문제입니다."},
          {주의, "정답으로 바뀐 연결어가 원래 연결어와 같은 기능인지 확인하세요. '연결어 없음'으로 표시된 행은 추출되지 않습니다."}}},
        {"요약_Normal",
         {{설명, "수능과 동일한 유형의 5지선다 요약문 완성 문제입니다."},
          {주의, "요약문의 두 빈칸 (A), (B)에 들어갈 말이 정답 선지와 맞는지 확인하세요."},
          {가능, "'지문' 아래에 요약문을 한 줄 쓰고, 빈칸으로 만들 단어 2개를 각각 [[ ]]로 감싼 후 '문제 재출제'를 클릭하면 해당 요약문으로 재출제합니다."}}},
        {"어법1단계_Normal",
         {{설명, "괄호 안에서 어법에 맞는 형태를 고르는 문제입니다. 문제는 여러 개 출제됩니다."},
          {주의, "괄호 안의 왼쪽 어구가 정답(어법상 맞는 형태)이어야 합니다. (추출본에서 좌/우 랜덤으로 섞입니다.)"}},
         Macros::어법1단계},
        {"어법2단계_Normal",
         {{설명, "수능과 동일한 어법 유형(밑줄 5개 중 적절하지 않은 것 1개)입니다."},
          {주의, "정답 번호 앞의 괄호는 빨간색으로 표시됩니다. '해설'의 '번호 틀린 형태 > 맞는 형태' 줄이 정답과 맞는지 확인하세요."}},
         Macros::어법2단계},
        {"어법2단계_Hard",
         {{설명, "밑줄을 약 10개 제시하고 어법상 틀린 것을 모두 고르는 유형입니다."},
          {주의, "정답 번호 앞의 괄호는 빨간색으로 표시됩니다. '해설'의 '번호 틀린 형태 > 맞는 형태' 줄 수가 정답 번호 수와 같은지 확인하세요."}},
         Macros::어법2단계},
        {"빈칸암기_Normal",
         {{설명, "중요 단어를 위주로 전체의 약 30%를 빈칸으로 만듭니다. 첫 글자를 힌트로 제시합니다."},
          {주의, "빈칸의 첫 글자 힌트와 '정답'의 단어가 서로 맞는지 확인하세요."}}},
        {"빈칸암기_Hard",
         {{설명, "중요 단어를 위주로 전체의 약 50%를 빈칸으로 만듭니다. 첫 글자를 힌트로 제시합니다."},
          {주의, "빈칸의 첫 글자 힌트와 '정답'의 단어가 서로 맞는지 확인하세요."}}},
        {"어휘종합_Normal",
         {{설명, "본문의 중요 어휘나 표현들에 대해 여러 개의 문제를 종합적으로 출제합니다. 4지선다이며, 선지는 모두 영어입니다."},
          {주의, "문제마다 정답이 하나뿐인지, '정답'의 번호가 문제 순서와 맞는지 확인하세요."}}},
        {"내용종합_Normal",
         {{설명, "본문의 내용을 바탕으로 여러 개의 문제를 종합적으로 출제합니다. 4지선다이며, 선지는 모두 영어입니다."},
          {주의, "문제마다 정답이 하나뿐인지, '정답'의 번호가 문제 순서와 맞는지 확인하세요."}}},
        {"영작1_Normal",
         {{설명, "본문의 중요한 짧은 어구에 대한 단어 배열식 영작입니다. (어형변화, 단어추가 불가)"},
          {주의, "제시된 단어를 모두 한 번씩 쓰면 정답 문장이 되는지 확인하세요."},
          {가능, k영작Marks}}},
        {"영작1_Hard",
         {{설명, "'Normal'과 동일한 유형이나 더 긴 어구 혹은 문장으로 출제합니다. (어형변화, 단어추가 불가)"},
          {주의, "제시된 단어를 모두 한 번씩 쓰면 정답 문장이 되는지 확인하세요."},
          {가능, k영작Marks}}},
        {"영작2_Normal",
         {{설명, "주어진 단어를 활용하여 본문의 중요한 짧은 어구에 대해 영작하는 유형입니다. (어형변화, 단어추가 가능)"},
          {주의, "조건(어형변화, 추가할 단어 수)과 정답 문장이 서로 맞는지 확인하세요."},
          {가능, k영작Marks}}},
        {"영작2_Hard",
         {{설명, "'Normal'과 동일한 유형이나 더 긴 어구 혹은 문장으로 출제합니다. (어형변화, 단어추가 가능)"},
          {주의, "조건(어형변화, 추가할 단어 수)과 정답 문장이 서로 맞는지 확인하세요."},
          {가능, k영작Marks}}},
        {"주제영작_Normal",
         {{설명, "본문의 주제를 영작하는 문제입니다. 어형변화, 단어추가 불가 유형이며, '옵션'에서 명사구/문장 형태와 주제의 길이를 설정할 수 있습니다."},
          {주의, "제시된 단어를 모두 한 번씩 쓰면 정답 주제문이 되는지 확인하세요."},
          {방법, "'지문' 아래에 '주제: '로 시작하는 줄을 추가하고 원하는 주제를 쓴 후 '문제 재출제'를 클릭하면 해당 주제로 재출제합니다."}}},
        {"주제영작_Hard",
         {{설명, "본문의 주제를 영작하는 문제입니다. 어형변화, 단어추가 가능 유형이며, '옵션'에서 명사구/문장 형태와 주제의 길이를 설정할 수 있습니다."},
          {주의, "조건(어형변화, 추가할 단어 수)과 정답 주제문이 서로 맞는지 확인하세요."},
          {방법, "'지문' 아래에 '주제: '로 시작하는 줄을 추가하고 원하는 주제를 쓴 후 '문제 재출제'를 클릭하면 해당 주제로 재출제합니다."}}},
        {"동형문제_Hard",
         {{설명, "'동형문제'의 '옵션'에서 만든 샘플 문제와 같은 형식으로 이 지문의 문제를 출제합니다."},
          {주의, "샘플과 같은 형식(문항 수, 선지 수, 정답 표기)으로 출제되었는지 확인하세요. 문항이 여러 개면 문제1), 정답1), 해설1)처럼 번호가 붙습니다."}}},
        {"동반의어_Normal",
         {{설명, "본문에서 중요한 단어의 한글 뜻을 제시하고, 동의어와 반의어를 3개씩 제시합니다."},
          {주의, "표의 머리글(English Word, Korean Translation, Synonyms, Antonyms)과 그 아래 구분선은 지우지 마세요. 동의어·반의어는 쉼표와 공백(, )으로 구분합니다."},
          {방법, "'지문'의 첫 줄에 [수동]을 쓰고, 다음 줄부터 원하는 단어를 한 줄에 하나씩 쓴 후 '문제 재출제'를 클릭하면 해당 단어들로 재출제합니다. 단어 뒤에 쉼표(,)와 한글 뜻을 붙일 수 있습니다."}},
         Macros::None},
        {"동반의어문제1_Normal",
         {{설명, "'동반의어' 유형에 제작되어 있는 단어를 바탕으로, 동의어를 고르는 4지선다 유형입니다."},
          {주의, "동의어와 반의어가 3개 이상씩 있는 단어만 문제로 만들어집니다. '동반의어'가 없으면 '동반의어'도 함께 제작됩니다."}}},
        {"동반의어문제2_Normal",
         {{설명, "'동반의어' 유형에 제작되어 있는 단어를 바탕으로, 동의어가 아닌 것을 고르는 4지선다 유형입니다."},
          {주의, "동의어와 반의어가 3개 이상씩 있는 단어만 문제로 만들어집니다. '동반의어'가 없으면 '동반의어'도 함께 제작됩니다."}}},
        {"영영정의_Normal",
         {{설명, "본문에서 중요한 단어의 한글 뜻과 영영정의를 제시합니다."},
          {주의, "표의 각 줄이 단어, 한글 뜻, 영영정의 세 칸으로 되어 있는지 확인하세요."},
          {방법, "'지문'의 첫 줄에 [수동]을 쓰고, 다음 줄부터 원하는 단어를 한 줄에 하나씩 쓴 후 '문제 재출제'를 클릭하면 해당 단어들로 재출제합니다. 단어 뒤에 쉼표(,)와 한글 뜻을 붙일 수 있습니다."}}},
        {"영영정의문제_Normal",
         {{설명, "'영영정의' 유형에 제작되어 있는 단어를 바탕으로, [보기]에 제시된 단어 중 영영정의를 보고 해당 단어를 찾아 쓰는 유형입니다."},
          {주의, "'영영정의'가 없으면 '영영정의'도 함께 제작됩니다. [보기]의 단어와 '정답'의 단어가 서로 맞는지 확인하세요."}}},
        {"요약문_Normal",
         {{설명, "주어진 지문에 대해 영어 주제, 한글 주제, 영어 요약문, 한글 요약문을 제시합니다."},
          {주의, "영어와 한글 주제·요약문의 내용이 서로 맞는지 확인하세요."}}},
        {"지문분석", {}, Macros::None, "지문의 문장별 구조와 핵심 내용을 분석하여 제시합니다."},
        {"한글해석", {}, Macros::None, "영어 지문의 한글 번역을 제시합니다."},
        {"직독직해", {}, Macros::None, "영어 지문을 의미 단위로 끊어 바로 옮긴 직독직해를 제시합니다."},
        {"단어정리", {}, Macros::None, "지문의 중요 단어와 그 뜻을 표로 정리하여 제시합니다."},
        {"한줄해석연습", {}, Macros::None, "지문의 각 문장을 한 줄씩 해석해 보는 연습지를 제시합니다."},
        {"한줄영작연습", {}, Macros::None, "지문의 각 문장을 한글 해석을 보고 한 줄씩 영작해 보는 연습지를 제시합니다."},
    };
    // The reference is bound once by the function-local static, whose initialisation C++ makes
    // thread-safe on the first call.
    return t;
}

// The function-key macros of the question box, as the help lists them.
QString macro_part(Macros m) {
    // Each enumerator has its own literal; the lines inside a block are separated by \n, and 어휘3단계
    // and 어휘2단계 add a blank line between their making and editing parts.
    switch (m) {
    // help_text never asks for None, so no empty part is appended to a help text.
    case Macros::None: return {};
    case Macros::어휘1단계:
        return QStringLiteral("[어휘1단계 매크로 사용법]\nF1: 단어 1개로 괄호 만들기\nF2: 단어 2개로 괄호 만들기\nF3: 기존 괄호 없애기");
    case Macros::어휘2단계:
        return QStringLiteral(
            "[어휘2단계 매크로 사용법]\nF1: 단어 1개로 번호 붙은 괄호 만들기 (원문 단어는 'Original Words:' 목록에 추가)\n"
            "F2: 단어 2개로 번호 붙은 괄호 만들기\nF3: 커서가 있는 괄호를 원문 단어로 되돌리고 번호와 목록 정리\n"
            "괄호를 만든 직후 ← / → 키: 선택 해제");
    case Macros::어법1단계:
        return QStringLiteral(
            "[어법1단계 매크로 사용법]\nF1: 단어 1개로 괄호 만들기\nF2: 단어 2개로 괄호 만들기\nF3: 기존 괄호 없애기\n"
            "괄호를 만든 직후 ← / → 키: 선택 해제");
    case Macros::어휘3단계:
        return QStringLiteral(
            "[문제 출제 매크로]\nF1: 커서 위치의 단어(또는 선택한 어구)를 [ ]로 감싸기 → 바꿀 단어를 그 위에 입력\n"
            "F2: 커서가 있는 괄호에 번호 붙이기 (단어를 바꿨으면 정답 < >로 표시하고 '정답'과 '해설'에 자동 추가)\n"
            "Shift+F2: 바꾼 단어를 원문 단어의 동의어(오답 선지)로 기록\n\n"
            "[문제 수정 매크로]\nF3: 커서가 있는 번호 선지를 원문 단어로 되돌리고 번호, '정답', '해설' 정리");
    case Macros::어법2단계:
        return QStringLiteral(
            "[문제 출제 매크로]\nF1: 커서 위치의 단어(또는 선택한 어구)를 [ ]로 감싸기 → 틀린 형태를 그 위에 입력\n"
            "F2: 커서가 있는 괄호에 번호 붙이기 (어구를 바꿨으면 '정답'과 '해설'에 자동 추가)\n\n"
            "[문제 수정 매크로]\nF3: 커서가 있는 번호 선지 없애기 (맞는 형태로 되돌리고 번호 정리)\n"
            "F4: 정답 선지를 맞는 형태로 되돌리기 (번호는 남김)\n"
            "F5: 괄호 안에서 고친 어구를 '해설' 줄에 반영");
    }
    // Reached only when m holds a value outside the enumerators; it keeps every path returning a
    // value.
    return {};
}

// A linear search that converts each UTF-8 key and compares it with the exact name, so case and
// spacing must match. An unknown key gives null, which the callers turn into an empty guidance
// line or no help.
const Entry* find(const QString& key) {
    for (const Entry& e : table())
        if (QString::fromUtf8(e.key) == key) return &e;
    return nullptr;
}

}  // namespace

// Shared by every mock-exam sheet whatever its type. The type and level menus are what such a row
// changes.
QString mock_guidance_text() {
    return QStringLiteral(
        "[수동 재출제 가능] 우측 상단에서 '유형'과 '난이도(Normal, Hard)'를 변경한 후 '문제 재출제'를 클릭하면 해당 유형으로 재출제합니다.");
}

// The exact name is looked up first, so a table entry takes precedence over the mock-sheet test.
QString guidance_text(const QString& sheet) {
    if (const Entry* e = find(sheet)) {
        // Textbook sheets show their one sentence, with no heading.
        if (e->plain) return QString::fromUtf8(e->plain);
        QStringList lines;
        // Each part becomes a line "[heading] text". For example, 어휘3단계_Normal gives three lines:
        // the description, the caution and the re-generation marks.
        for (const Part& p : e->parts) lines << QString::fromUtf8(p.heading) + u' ' + QString::fromUtf8(p.text);
        return lines.join(u'\n');
    }
    // Reached only when no entry has this exact name.
    if (is_mock_sheet(sheet)) return mock_guidance_text();
    // A sheet that is unknown and not a mock sheet gets an empty line, not an error.
    return QString();
}

// There is no mock-sheet fallback here: a mock row reaches the table through help_key, which turns
// the row into a type_level key.
std::optional<QString> help_text(const QString& key) {
    const Entry* e = find(key);
    // Unknown keys and textbook sheets both give nullopt, which the window answers with
    // kNoHelpText.
    if (!e || e->plain) return std::nullopt;
    QStringList parts;
    // The heading and its text go on separate lines, and the join below puts a blank line between
    // parts.
    for (const Part& p : e->parts) parts << QString::fromUtf8(p.heading) + u'\n' + QString::fromUtf8(p.text);
    // The macro block comes last. For example, 어법2단계_Hard gives the description, the caution, then
    // the 어법2단계 key list.
    if (e->macros != Macros::None) parts << macro_part(e->macros);
    return parts.join(QStringLiteral("\n\n"));
}

// On a mock-exam row the key joins the chosen type and level. For example, 유형_part "빈칸추론" with
// level "Hard" gives "빈칸추론_Hard", the entry of that question sheet. Empty parts give "_", which
// matches nothing.
QString help_key(const QString& type_field, const QString& 유형_part, const QString& 난이도_part) {
    if (is_mock_sheet(type_field)) return 유형_part + u'_' + 난이도_part;
    return type_field;
}

// Every entry, textbook sheets included.
QStringList guidance_keys() {
    QStringList keys;
    for (const Entry& e : table()) keys << QString::fromUtf8(e.key);
    return keys;
}

// Leaves out the entries with a plain sentence, which have no help.
QStringList help_keys() {
    QStringList keys;
    for (const Entry& e : table())
        if (!e.plain) keys << QString::fromUtf8(e.key);
    return keys;
}

}  // namespace review
