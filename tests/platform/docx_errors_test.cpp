// Broken, foreign and unreadable inputs give their own errors, never a crash, and write
// nothing; a failed save leaves the existing file whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/fsuid.h>
#include <unistd.h>

#include "docx_helpers.h"
#include "platform/docx/document.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"

using namespace docx;
using docx_test::file_bytes;

namespace {

// File access as the unprivileged user "nobody" for this thread while it lives, so that
// permissions bind the test when it runs as root.
class AsNobody {
public:
    // When the test runs as root, this switches only the filesystem user and group ids. File
    // access checks then treat this thread as that user, while the effective uid stays 0. For any
    // other user nothing changes, because permissions already apply to it.
    AsNobody() {
        if (::geteuid() == 0) {
            ::setfsgid(65534);
            ::setfsuid(65534);
        }
    }
    // geteuid() still returns 0 here, because only the filesystem ids were changed. So the
    // destructor undoes exactly what the constructor did, restoring the user before the group.
    ~AsNobody() {
        if (::geteuid() == 0) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
};

// The ASSERT_TRUE returns only from this helper when the open fails, and the calling test goes on.
// An existing file is truncated.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Returns the kind of the docx::Error that Document::open throws. If the file opens instead, it
// records a failure and returns WriteFailed, a kind no caller expects, so the caller's comparison
// fails too.
ErrorKind open_error(const QString& path) {
    try {
        Document::open(path);
    } catch (const Error& e) {
        return e.kind();
    }
    ADD_FAILURE() << "opened " << path.toStdString();
    return ErrorKind::WriteFailed;
}

}  // namespace

// Derives broken inputs from one valid package and checks each open's error kind. It then checks
// that the folder listing and the valid file are unchanged, so no open wrote anything.
TEST(DocxErrors, BrokenInputsGiveTheirErrorsAndWriteNothing) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.docx");
    // Every broken variant is built from this file. Its bytes are compared at the end.
    Document::create()->save(good);
    const QByteArray good_bytes = file_bytes(good);

    // Keeps the first half of a valid archive, for example 5,000 of 10,000 bytes. The zip
    // directory stored at the archive's end is lost, so the expected kind is NotZip.
    write_file(dir.filePath("truncated.docx"), good_bytes.left(good_bytes.size() / 2));
    write_file(dir.filePath("text.docx"), "this is not a zip archive\n");
    // A zero-byte file exists, so it gives NotZip rather than FileMissing.
    write_file(dir.filePath("empty.docx"), {});
    {
        auto p = ooxml::Package::create();
        p->set("notes.txt", "a zip of something else");
        p->save_as(dir.filePath("other.docx"));
    }
    // A real spreadsheet package under a .docx name; the extension does not decide the kind, which
    // is expected to be NotDocument.
    xlsx::Workbook::create(QStringLiteral("대기열"))->save_as(dir.filePath("workbook.docx"));
    {
        auto p = ooxml::Package::open(good);
        // The w:p element is never closed, so the main part does not parse; the expected kind is
        // BadPart.
        p->set("word/document.xml", "<?xml version=\"1.0\"?><w:document xmlns:w=\"x\"><w:body><w:p></w:body>");
        p->save_as(dir.filePath("badxml.docx"));
    }
    {
        auto p = ooxml::Package::open(good);
        // This variant is absent from the cases below because it opens; its failure is checked at
        // first use of the styles.
        p->set("word/styles.xml", "<w:styles><unclosed>");
        p->save_as(dir.filePath("badstyles.docx"));
    }
    {
        // runs nested 100,000 deep (removing them would recurse once per level)
        std::string deep = R"(<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p>)";
        // Well-formed XML, yet opening it must report BadPart.
        for (int i = 0; i < 100000; ++i) deep += "<w:r>";
        for (int i = 0; i < 100000; ++i) deep += "</w:r>";
        deep += "</w:p></w:body></w:document>";
        auto p = ooxml::Package::open(good);
        p->set("word/document.xml", deep);
        p->save_as(dir.filePath("deep.docx"));
    }
    // Lists every file, hidden ones included, after all inputs exist. Any file an open creates or
    // removes then shows up in the comparison at the end.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    struct Case {
        const char* file;
        ErrorKind kind;
    };
    // missing.docx is never written, which is what gives FileMissing.
    const Case cases[] = {
        {"missing.docx", ErrorKind::FileMissing},  {"truncated.docx", ErrorKind::NotZip},
        {"text.docx", ErrorKind::NotZip},          {"empty.docx", ErrorKind::NotZip},
        {"other.docx", ErrorKind::NotDocument},    {"workbook.docx", ErrorKind::NotDocument},
        {"badxml.docx", ErrorKind::BadPart},      {"deep.docx", ErrorKind::BadPart},
    };
    for (const Case& c : cases) EXPECT_EQ(open_error(dir.filePath(c.file)), c.kind) << c.file;

    // a styles part that does not parse fails where the styles are first used
    auto doc = Document::open(dir.filePath("badstyles.docx"));
    // A paragraph without a style name must still succeed here; only the styled paragraph below
    // must fail.
    doc->body().add_paragraph(QStringLiteral("글"));
    try {
        doc->body().add_paragraph(QStringLiteral("글"), QStringLiteral("Heading 1"));
        ADD_FAILURE() << "used a broken styles part";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::BadPart);
        // The message has to name the broken part.
        EXPECT_TRUE(e.message().contains(QStringLiteral("word/styles.xml"))) << e.message().toStdString();
    }

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    EXPECT_EQ(file_bytes(good), good_bytes);
}

// As the unprivileged user, opening must give PermissionDenied and a save must fail without
// touching the old file. As the test's own user, the same document then saves.
TEST(DocxErrors, UnreadableFileAndFailedSaveLeaveFilesWhole) {
    QTemporaryDir dir;
    // Others may enter and list the folder but cannot create files in it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString path = dir.filePath("locked.docx");
    {
        auto doc = Document::create();
        doc->body().add_paragraph(QStringLiteral("원래 내용"));
        doc->save(path);
    }
    const QByteArray before = file_bytes(path);
    // Only the owner may read the file, so the unprivileged open fails with PermissionDenied
    // rather than another kind.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        AsNobody nobody;
        EXPECT_EQ(open_error(path), ErrorKind::PermissionDenied);
    }

    // the folder takes no new file from nobody: the save fails and the old file stays
    auto doc = Document::open(path);
    doc->body().add_paragraph(QStringLiteral("바뀐 내용"));
    {
        AsNobody nobody;
        try {
            doc->save(path);
            ADD_FAILURE() << "saved into a folder without write permission";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::PermissionDenied) << e.message().toStdString();
        }
    }
    // Identical bytes and a folder holding only locked.docx mean the failed save neither changed
    // the original nor left another file behind.
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"locked.docx"});

    try {
        doc->save(dir.filePath("no such folder/out.docx"));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const Error& e) {
        // Either of these two kinds is accepted for a folder that does not exist.
        EXPECT_TRUE(e.kind() == ErrorKind::WriteFailed || e.kind() == ErrorKind::PermissionDenied);
    }
    // the same document saves once it may
    doc->save(path);
    // Reopening finds the paragraph added before the failed saves, so the new content was written.
    EXPECT_EQ(Document::open(path)->body().last_paragraph().text(), QStringLiteral("바뀐 내용"));
}

// Each variant replaces only the main part of one blank package. It must open, be read, edited,
// saved and reopened, with defaults standing in for the odd values.
TEST(DocxErrors, OddButReadableDocumentsOpenEditAndSave) {
    QTemporaryDir dir;
    const QString blank = dir.filePath("blank.docx");
    Document::create()->save(blank);
    const std::string open_tag =
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
    // hyperlinks nested as deep as a part may nest (deeper is refused, see above)
    std::string deep;
    // 240 levels must open, while the 100,000 nested runs in the first test give BadPart.
    for (int i = 0; i < 240; ++i) deep += "<w:hyperlink>";
    deep += "<w:r><w:t>깊은</w:t></w:r>";
    for (int i = 0; i < 240; ++i) deep += "</w:hyperlink>";
    const std::string variants[] = {
        open_tag + "</w:document>",  // no body
        open_tag + R"(<w:body><w:p><w:pPr><w:pStyle w:val="Missing"/><w:spacing w:line="abc"/></w:pPr>)"
                   R"(<w:r><w:rPr><w:sz w:val="-5"/><w:b w:val="maybe"/></w:rPr><w:t>x</w:t></w:r></w:p></w:body></w:document>)",
        open_tag + R"(<w:body><w:p/><w:sectPr><w:footerReference w:type="default" r:id="rId99"/>)"
                   R"(<w:cols w:num="x"/></w:sectPr></w:body></w:document>)",
        open_tag + "<w:body><w:p>" + deep + "</w:p></w:body></w:document>",
        open_tag + R"(<w:body><w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>안</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
                   R"(</w:tc></w:tr></w:tbl></w:body></w:document>)",
    };
    int n = 0;
    for (const std::string& xml : variants) {
        SCOPED_TRACE(n);
        const QString in = dir.filePath(QStringLiteral("odd%1.docx").arg(n));
        // n is incremented only here, after both names are built, so input and output share an
        // index: odd0.docx and odd0_out.docx.
        const QString out = dir.filePath(QStringLiteral("odd%1_out.docx").arg(n++));
        {
            auto p = ooxml::Package::open(blank);
            p->set("word/document.xml", xml);
            p->save_as(in);
        }
        auto doc = Document::open(in);
        // The values read are discarded; the loop checks only that reading values such as
        // w:val="-5" or "maybe" does not throw.
        for (BlockItem item : doc->body().items())
            if (item.is_paragraph()) {
                (void)item.paragraph().style_name();
                (void)item.paragraph().text();
                for (const docx::Run& r : item.paragraph().runs()) (void)r.size(), (void)r.bold();
            }
        // Holds for every variant, including w:num="x" and documents with no section properties.
        EXPECT_EQ(doc->sections().back().column_count(), 1);
        // In the third variant the first section's footer reference names rId99, which the package
        // lacks; a footer must still be addressable.
        doc->sections().front().footer().add_paragraph(QStringLiteral("바닥글"));
        doc->add_section(SectionStart::OddPage);
        doc->body().add_paragraph(QStringLiteral("끝"));
        doc->save(out);
        auto again = Document::open(out);
        EXPECT_EQ(again->body().last_paragraph().text(), QStringLiteral("끝"));
        EXPECT_FALSE(again->sections().front().footer_linked_to_previous());
    }
}
