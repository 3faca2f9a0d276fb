// Golden texts of every layout of the dispatch table and of the 동형문제 pass: one fixture row
// per layout (tests/fixtures/word_export/layout_goldens.json) exported alone, its document
// read by python-docx (paragraph texts and table cells in body order) and compared as text.
// The shuffling layouts draw from the process generator, reseeded before each case.
// TOLVEX_UPDATE_GOLDENS=1 writes the texts of this build into the file instead (review them).
#include <gtest/gtest.h>

#include <QFile>

#include "converter_helpers.h"
#include "export_fixture_helpers.h"
#include "platform/random.h"
#include "support/test_support.h"
#include "textbook_helpers.h"
#include "word_export/excel_to_word.h"

using nlohmann::json;

TEST(LayoutGoldens, EveryLayoutMatchesItsText) {
    const QString file = testing_support::fixtures_dir() + QStringLiteral("/word_export/layout_goldens.json");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    json cases = json::parse(f.readAll().toStdString());
    f.close();
    const bool update = qEnvironmentVariableIsSet("TOLVEX_UPDATE_GOLDENS");
    ASSERT_GE(cases.size(), 20u);
    for (json& c : cases) {
        const std::string name = c["layout"];
        SCOPED_TRACE(name);
        export_test::SectionPages pages;
        converter_test::FakePassages passages;
        passages.ids = QStringLiteral("P1");
        pages.options.global_text_input_to_extract = &passages;
        pages.options.separate_answer_key = 1;
        const QString sheet = QString::fromStdString(c["sheet"].get<std::string>());
        const QString book = pages.dir.filePath(QStringLiteral("book.xlsx"));
        const QString out = pages.dir.filePath(QStringLiteral("out.docx"));
        export_test::make_workbook(book, {{c["sheet"].get<std::string>(), json::array({c["row"]})}});
        const QString row = sheet.left(sheet.indexOf(u'_'));
        rng::with_engine([](rng::Engine& e) { e.seed(20261214); });
        auto& converter = pages.make_converter();
        const auto warnings = word_export::excel_to_word(converter, book, {}, out, {{sheet, true}}, {row});
        ASSERT_TRUE(warnings.has_value());
        EXPECT_TRUE(warnings->empty());
        json texts = json::array();
        for (const std::string& t : export_test::body_texts(textbook_test::read_blocks(out)["body"])) texts.push_back(t);
        if (update)
            c["expected"] = texts;
        else
            EXPECT_EQ(texts, c["expected"]) << texts.dump(1);
    }
    if (update) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(cases.dump(1, ' ', false) + "\n"));
    }
}
