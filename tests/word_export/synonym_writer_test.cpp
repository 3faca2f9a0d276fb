// The two document writers (동반의어문제1, 동반의어문제2) against python-docx's reading of the
// saved document.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/docx/document.h"
#include "platform/log.h"
#include "support/test_support.h"
#include "word_export/editing_functions.h"

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// python-docx's view of the paragraphs after the blank document's first one: style, text,
// runs (text, bold, underline) and tab stops in twips.
QJsonArray read_back(const QString& path) {
    // Skips paragraph 0, which belongs to the blank document, and reports tab stops as twips
    // together with python-docx's alignment string.
    const auto r = testing_support::run_python(R"PY(
import json, sys, docx
d = docx.Document(sys.argv[1])
out = []
for p in d.paragraphs[1:]:
    out.append({"style": p.style.name, "text": p.text,
                "runs": [[r.text, bool(r.bold), bool(r.underline)] for r in p.runs],
                "tabs": [[t.position.twips, str(t.alignment)] for t in p.paragraph_format.tab_stops]})
print(json.dumps(out, ensure_ascii=False))
)PY",
                                               {path});
    // If the script fails, stderr is shown; the invalid output then parses to an empty array, so
    // later size assertions fail as well.
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).array();
}

}  // namespace

// Both keys get the same input. The question text becomes one Normal_modified paragraph per line,
// including the empty line, each with tab stops every 2160 twips up to 8640, and every 아닌 is bold
// and underlined.
TEST(SynonymQuestionWriters, OneNormalModifiedParagraphPerLineWith아닌BoldAndUnderlined) {
    for (const char* key : {"동반의어문제1_편집", "동반의어문제2_편집"}) {
        SCOPED_TRACE(key);
        QTemporaryDir dir;
        auto doc = docx::Document::create();
        // The writer's paragraphs read back with this style name, so the style has to exist in the
        // document before the call.
        doc->styles().add_paragraph_style(S("Normal_modified"), S("Normal"));
        const word_export::EditingTexts in{S("7"), S("passage"),
                                           S("1. 뜻이 같은 것이 아닌 것은?\n\n(A) big\t(B) large\t아닌 것: 아닌"),
                                           S("answer"), S("explanation")};
        // In the returned row, the third field is empty and the question text moves to the fourth;
        // every other field is unchanged.
        const word_export::EditedRow r =
            word_export::process_question_part(doc.get(), S(key), in, logging::get(S("word_export_test")));
        // the row comes back as it was: the caller prints nothing more for it
        EXPECT_EQ(r, (word_export::EditedRow{S("7"), S("passage"), QString(), in.result, S("answer"),
                                             S("explanation")}));
        const QString file = dir.filePath(S("out.docx"));
        doc->save(file);

        const QJsonArray paras = read_back(file);
        ASSERT_EQ(paras.size(), 3);
        const QJsonArray tabs{QJsonArray{2160, "LEFT (0)"}, QJsonArray{4320, "LEFT (0)"},
                              QJsonArray{6480, "LEFT (0)"}, QJsonArray{8640, "LEFT (0)"}};
        for (const auto& p : paras) {
            EXPECT_EQ(p[S("style")].toString(), S("Normal_modified"));
            EXPECT_EQ(p[S("tabs")].toArray(), tabs);
        }
        EXPECT_EQ(paras[0][S("text")].toString(), S("1. 뜻이 같은 것이 아닌 것은?"));
        EXPECT_EQ(paras[0][S("runs")].toArray(),
                  (QJsonArray{QJsonArray{S("1. 뜻이 같은 것이 "), false, false}, QJsonArray{S("아닌"), true, true},
                              QJsonArray{S(" 것은?"), false, false}}));
        EXPECT_EQ(paras[1][S("text")].toString(), QString());
        EXPECT_EQ(paras[2][S("text")].toString(), S("(A) big\t(B) large\t아닌 것: 아닌"));
        const QJsonArray last = paras[2][S("runs")].toArray();
        // Four runs: plain, 아닌, plain, 아닌. The tabs and "(A) big" stay inside the plain runs.
        ASSERT_EQ(last.size(), 4);
        EXPECT_EQ(last[1], (QJsonArray{S("아닌"), true, true}));
        EXPECT_EQ(last[3], (QJsonArray{S("아닌"), true, true}));
    }
}

// With a null document the call still returns the same reordered row and writes nothing.
TEST(SynonymQuestionWriters, WithoutADocumentNothingIsWritten) {
    const word_export::EditingTexts in{S("7"), S("B"), S("a 아닌 b"), S("D"), S("E")};
    const word_export::EditedRow r =
        word_export::process_question_part(nullptr, S("동반의어문제1_편집"), in, logging::get(S("word_export_test")));
    EXPECT_EQ(r, (word_export::EditedRow{S("7"), S("B"), QString(), S("a 아닌 b"), S("D"), S("E")}));
}
