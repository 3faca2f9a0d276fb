// The answer-key document and the cover texts, read back with python-docx and laid out by
// LibreOffice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include "answer_pages_helpers.h"
#include "docx_helpers.h"
#include "support/test_support.h"

using answer_test::AnswerPages;
using answer_test::tables;
using nlohmann::json;
using word_export::SectionsDict;

namespace {

// One section with one entry: passage P1, answer ①, explanation 해설. This gives the key one answer
// table and one grid, as the first test counts.
SectionsDict small_dict() {
    SectionsDict d;
    d[QStringLiteral("1. 주제_Normal")] = {{QStringLiteral("P1"), QStringLiteral("①"), QStringLiteral("해설")}};
    return d;
}

// Body blocks are JSON objects tagged by "k"; "p" marks paragraphs, as answer_test::tables picks
// "t".
std::vector<json> paragraphs(const json& doc) {
    std::vector<json> out;
    for (const auto& b : doc["body"])
        if (b["k"] == "p") out.push_back(b);
    return out;
}

// Returns a pointer into doc to the first paragraph whose whole text equals text, or null. The
// pointer is valid only while doc lives.
const json* find_text(const json& doc, const std::string& text) {
    for (const auto& b : doc["body"])
        if (b["k"] == "p" && b["text"] == text) return &b;
    return nullptr;
}

QString shipped_cover() {
    return testing_support::source_dir() + QStringLiteral("/assets/bookcovers_default/default_bookcover01.docx");
}

}  // namespace

// The question document is a copy of the shipped cover, given its own cover texts first. The
// answer key is then written beside it as <name>_정답지.docx, with the week text followed by 정답지 in
// the Week style.
TEST_F(AnswerPages, AnswerKeyBesideTheQuestionDocumentWithTheWeekText) {
    options.applyoption = true;
    options.book_cover_path = shipped_cover();
    options.text_week = QStringLiteral("1주차 숙제");
    const QString main = dir.filePath(QStringLiteral("week1.docx"));
    QFile::copy(shipped_cover(), main);
    // The copy is made writable so process_text_replacement can rewrite it even when the asset is
    // read-only.
    QFile(main).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto c = converter();
    c->process_text_replacement(main);  // the question document's own cover

    const auto path = c->_create_answer_document(main, small_dict(), true);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, dir.filePath(QStringLiteral("week1_정답지.docx")));
    // The converter's week text is still the option's own, without the 정답지 that the key's
    // paragraph carries.
    EXPECT_EQ(c->text_week, QStringLiteral("1주차 숙제"));

    const json question = answer_test::read(main);
    const json* qweek = find_text(question, "1주차 숙제");
    ASSERT_TRUE(qweek);
    EXPECT_EQ((*qweek)["style"], "Week");

    const json key = answer_test::read(*path);
    const json* week = find_text(key, "1주차 숙제 정답지");
    ASSERT_TRUE(week);
    EXPECT_EQ((*week)["style"], "Week");
    ASSERT_EQ((*week)["runs"].size(), 1u);
    // A single run with no run properties of its own, so the Week style alone formats the line.
    EXPECT_EQ((*week)["runs"][0]["has_rpr"], false);
    EXPECT_TRUE(find_text(key, "2025 학교이름 ㅇ학년 ㅇ학기"));  // no school text: the placeholder stays
    // cover page, page break, answers in a new one-column section, grids on an odd page
    ASSERT_EQ(key["sections"].size(), 3u);
    EXPECT_EQ(key["sections"][1]["start"], "NEW_PAGE");
    EXPECT_EQ(key["sections"][1]["cols"], "1");
    EXPECT_EQ(key["sections"][2]["start"], "ODD_PAGE");
    const json* title = find_text(key, "빠른 정답 찾기");
    ASSERT_TRUE(title);
    EXPECT_EQ((*title)["style"], "Heading 1");
    EXPECT_EQ((*title)["jc"], "center");
    // The title's run is sized 20.0 as python-docx reports it.
    EXPECT_EQ((*title)["runs"][0]["size"], 20.0);
    EXPECT_TRUE(find_text(key, "1. 주제_Normal_정답"));
    EXPECT_EQ(tables(key).size(), 2u);  // the answer table and one grid

    // Only checks that LibreOffice can lay the key out; the PDF is not read here.
    docx_test::soffice_convert(*path, dir.filePath(QStringLiteral("pdf")), QStringLiteral("pdf"));
}

// A missing cover file makes the call throw docx::Error when the third argument is true, and
// return an empty result when it is false. Either way text_week keeps its value, and no key file
// is left behind.
TEST_F(AnswerPages, AnswerKeyWeekTextComesBackWhenTheCallFails) {
    options.applyoption = true;
    options.book_cover_path = dir.filePath(QStringLiteral("missing.docx"));
    options.text_week = QStringLiteral("3주차");
    auto c = converter();
    EXPECT_THROW(c->_create_answer_document(dir.filePath(QStringLiteral("q.docx")), small_dict(), true), docx::Error);
    EXPECT_EQ(c->text_week, QStringLiteral("3주차"));
    EXPECT_FALSE(c->_create_answer_document(dir.filePath(QStringLiteral("q.docx")), small_dict(), false));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("q_정답지.docx"))));
}

TEST_F(AnswerPages, CoverFirstPageAndPlaceholders) {
    // Runs once with a three-page cover and once with a one-page cover, each written by the
    // fixture script, and checks that only the first page survives.
    for (int pages : {3, 1}) {
        SCOPED_TRACE(pages);
        const QString cover = dir.filePath(QStringLiteral("cover%1.docx").arg(pages));
        answer_test::oracle({QStringLiteral("cover"), cover, QString::number(pages), QStringLiteral("1")});
        options.applyoption = true;
        options.book_cover_path = cover;
        options.text_week = QString();
        auto c = converter();
        const auto path = c->_create_answer_document(dir.filePath(QStringLiteral("q%1.docx").arg(pages)), small_dict(), true);
        ASSERT_TRUE(path);
        const json key = answer_test::read(*path);
        EXPECT_TRUE(find_text(key, "FIRSTPAGEEND"));
        EXPECT_FALSE(find_text(key, "PAGE2"));
        for (const auto& t : tables(key))
            EXPECT_NE(t["rows"][0][0]["text"], "TABLE2");  // tables after the first page go too
        // the split placeholder is replaced; the one of another style and the one in a table stay
        const json* week = find_text(key, "정답지");
        ASSERT_TRUE(week);
        EXPECT_EQ((*week)["style"], "Week");
        EXPECT_TRUE(find_text(key, "ㅇ주차 숙제"));
        EXPECT_EQ(tables(key).at(0)["rows"][0][0]["text"], "ㅇ주차 숙제");
        // the first page, then one page break paragraph, then the answers
        const auto ps = paragraphs(key);
        // end stops at the FIRSTPAGEEND paragraph. ASSERT_LT guards the index before the paragraph
        // after it is checked for the page break.
        size_t end = 0;
        while (end < ps.size() && ps[end]["text"] != "FIRSTPAGEEND") ++end;
        ASSERT_LT(end + 1, ps.size());
        EXPECT_EQ(ps[end + 1]["page_break"], true);
    }
}

// The same script, called with 0 as its last argument. Here PAGE2 and the second table both stay,
// so the whole cover is kept.
TEST_F(AnswerPages, CoverWithoutPageBreakStaysWhole) {
    const QString cover = dir.filePath(QStringLiteral("nobreak.docx"));
    answer_test::oracle({QStringLiteral("cover"), cover, QStringLiteral("2"), QStringLiteral("0")});
    options.applyoption = true;
    options.book_cover_path = cover;
    auto c = converter();
    const auto path = c->_create_answer_document(dir.filePath(QStringLiteral("q.docx")), small_dict(), true);
    const json key = answer_test::read(*path);
    EXPECT_TRUE(find_text(key, "PAGE2"));
    // at(1) throws if the key has fewer than two tables, which gtest reports as a failure.
    EXPECT_EQ(tables(key).at(1)["rows"][0][0]["text"], "TABLE2");
}

// With applyoption both off and on, the shipped no-cover file and an empty dict still give a key.
// The first section's page size is fixed, and it has its own footer only when the options apply.
// The title is there, and there is no week paragraph.
TEST_F(AnswerPages, AnswerKeyWithoutOptionsOrWithoutCover) {
    for (const char* apply : {"0", "1"}) {
        SCOPED_TRACE(apply);
        options.applyoption = std::string(apply) == "1";
        options.book_cover_path = testing_support::source_dir() + QStringLiteral("/assets/bookcovers_default/no cover.docx");
        auto c = converter();
        const auto path = c->_create_answer_document(dir.filePath(QStringLiteral("plain%1.docx").arg(apply)), {}, true);
        ASSERT_TRUE(path);
        const json key = answer_test::read(*path);
        EXPECT_EQ(key["sections"][0]["page"], json::array({11907, 16839}));
        EXPECT_EQ(key["sections"][0]["footer_own"], std::string(apply) == "1");
        EXPECT_TRUE(find_text(key, "빠른 정답 찾기"));
        EXPECT_TRUE(find_text(key, "정답지") == nullptr);  // no cover to carry the week text
        // An empty dict does not prompt the teacher that nothing was exported.
        EXPECT_TRUE(prompts.nothing_to_export.empty());
    }
}

// With all three cover texts empty, process_text_replacement must not touch the file: the bytes
// and the modification time both stay.
TEST_F(AnswerPages, NoCoverTextsLeaveTheFileAlone) {
    const QString path = dir.filePath(QStringLiteral("q.docx"));
    QFile::copy(shipped_cover(), path);
    const QByteArray bytes = docx_test::file_bytes(path);
    const QDateTime time = QFileInfo(path).lastModified();
    options.text_school_grade = QString();
    options.text_exam_type = QString();
    options.text_week = QString();
    // The pause means a rewrite would move the modification time past the one recorded.
    QThread::msleep(20);
    converter()->process_text_replacement(path);
    EXPECT_EQ(docx_test::file_bytes(path), bytes);
    EXPECT_EQ(QFileInfo(path).lastModified(), time);
}

// Both asset folders carry the same four files. Replacement on the shipped cover puts the school
// and exam texts into the School and Examtype paragraphs, while the week placeholder stays.
TEST_F(AnswerPages, ShippedCoversAndTheirTexts) {
    const QString base = testing_support::source_dir() + QStringLiteral("/assets/");
    for (const char* dirname : {"bookcovers_default/", "bookcovers/"})
        for (const char* name : {"default_bookcover01.docx", "default_bookcover01.png", "no cover.docx", "no cover.png"})
            EXPECT_TRUE(QFileInfo::exists(base + dirname + name)) << dirname << name;
    const QString path = dir.filePath(QStringLiteral("q.docx"));
    QFile::copy(shipped_cover(), path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    options.text_school_grade = QStringLiteral("2025 한빛고 2학년 1학기");
    options.text_exam_type = QStringLiteral("기말고사 내신대비");
    auto c = converter();
    c->process_text_replacement(path);
    const json doc = answer_test::read(path);
    EXPECT_EQ((*find_text(doc, "2025 한빛고 2학년 1학기"))["style"], "School");
    EXPECT_EQ((*find_text(doc, "기말고사 내신대비"))["style"], "Examtype");
    EXPECT_TRUE(find_text(doc, "ㅇ주차 숙제"));
    // the converter can style it: none of its own style names is there yet
    auto opened = docx::Document::open(path);
    EXPECT_NO_THROW(c->define_styles(*opened));
}

// Fifteen sections of differing kinds go through both the explanation pages and the quick-answer
// grids of one document. The result must hold at least 25 tables, raise no errors and convert to a
// PDF.
TEST_F(AnswerPages, EveryLayoutInOneDocumentOpensAndConverts) {
    options.two_column = 1;
    options.passage_number_numeric = 1;
    SectionsDict d;
    auto add = [&](const char* section, std::vector<word_export::AnswerEntry> es) { d[QString::fromUtf8(section)] = es; };
    // 번역[지문어휘] followed by four lines, appended to explanations or used alone as one.
    const QString vocab = QStringLiteral("번역[지문어휘]\na\nb\nc\nd");
    add("1. 어휘1단계_Normal", {{"1. P1", "ⓐ x", "e"}, {"2. P2", "ⓑ y", "e"}, {"3. P3", "ⓐ z", "e"}});
    add("2. 어법1단계_Normal", {{"1. P1", "ⓐ", "[전문해석]번역" + vocab}});
    add("3. 어휘2단계_Normal", {{"1. P1", "ⓑ w", "[전문해석]" + vocab}});
    add("4. 순서_Normal", {{"1. P1", "(B)", "x"}, {"2. P2", "(C)", "[전문해석]y"}});
    add("5. 연결어_Normal", {{"1. P1", "(A) ①", "[전문해석]z"}});
    add("6. 영작2_Hard", {{"1. P1", "a", vocab}});
    add("7. 빈칸추론_Normal", {{"1. P1", "②", vocab}});
    add("8. 삽입_Normal", {{"1. P1", "③", "x"}});
    add("9. 빈칸암기_Normal", {{"1. P1", "A [b] {c}\nd", "해설"}});
    add("10. 내용일치(한)_Normal", {{"1. P1", "④", "x"}});
    add("11. 동반의어문제2_Normal", {{"1. P1", "a", "b"}});
    add("12. 실전모의고사 1회", {{"1. 23-03-고2-18", "⑤", ""}});
    add("13. 기출문제세트2", {{"1", "①", "x"}});
    add("14. 주제영작_Normal", {{"1. P1", "a", "정답: A (가) [전문해석] b"}});
    add("15. 영영정의문제", {{"1. P1", "ⓐ a", ""}});
    // Both passes write into the same document that write() has already given the converter's
    // styles.
    const json doc = write([&](auto& c, auto& doc) {
        c.process_sections_dict_해설지(doc, d);
        c.빠른정답찾기용(doc, d);
    });
    EXPECT_GE(tables(doc).size(), 25u);
    EXPECT_TRUE(prompts.errors.empty());
    const QString pdf = docx_test::soffice_convert(last_path, dir.filePath(QStringLiteral("pdf")), QStringLiteral("pdf"));
    const auto pages = docx_test::read_pdf(pdf);
    ASSERT_FALSE(pages.empty());
    QString all;
    for (const auto& p : pages) all += p.text;
    all.remove(QRegularExpression(QStringLiteral("\\s")));  // the PDF's text spaces digits from Hangul
    // The twelfth section's passage name, 23-03-고2-18, must show up in the laid-out text inside
    // (지문:…).
    EXPECT_TRUE(all.contains(QStringLiteral("(지문:23-03-고2-18)")));
    EXPECT_TRUE(all.contains(QStringLiteral("'정답및해설'참조")));
}
