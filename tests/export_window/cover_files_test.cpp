// The covers folder's file work: names an import refuses, the placeholder's text position,
// the thumbnail list, copying, deleting and the factory reset on temporary folders.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

#include "export_window/cover_files.h"

using namespace book_covers;

namespace {

// Creates the missing parent folders first. ASSERT_TRUE returns from this void helper at once when
// the file cannot be opened, so nothing is written.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every file below a folder with its bytes, by relative path.
std::map<QString, QByteArray> tree(const QString& root) {
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        out[QDir(root).relativeFilePath(p)] = f.readAll();
    }
    return out;
}

}  // namespace

// The extension check ignores case and looks only at the last suffix, so "a.docx.txt" is not a
// docx. Each of the seven characters in kInvalidFilenameChars is refused on its own.
TEST(CoverFiles, ImportNamesAndArguments) {
    const std::pair<const char*, ImportNameCheck> cases[] = {
        {"/h/school.docx", ImportNameCheck::Ok},        {"/h/SCHOOL.DOCX", ImportNameCheck::Ok},
        {"/h/old.doc", ImportNameCheck::NotDocx},        {"/h/a.docx.txt", ImportNameCheck::NotDocx},
        {"/h/a<b.docx", ImportNameCheck::InvalidCharacters}, {"/h/a>b.docx", ImportNameCheck::InvalidCharacters},
        {"/h/a:b.docx", ImportNameCheck::InvalidCharacters}, {"/h/a\"b.docx", ImportNameCheck::InvalidCharacters},
        {"/h/a|b.docx", ImportNameCheck::InvalidCharacters}, {"/h/a?b.docx", ImportNameCheck::InvalidCharacters},
        {"/h/a*b.docx", ImportNameCheck::InvalidCharacters},
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(check_import_name(QString::fromUtf8(path)), want) << path;
    EXPECT_STREQ(kInvalidFilenameChars, "<>:\"|?*");

    // the document goes in as an absolute path: "-x.docx" is never an option
    const QStringList args = converter_arguments(QStringLiteral("covers/-x.docx"));
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args[0], "--convert-to");
    EXPECT_EQ(args[1], "pdf");
    EXPECT_TRUE(QFileInfo(args[2]).isAbsolute());
    EXPECT_TRUE(args[2].endsWith("/covers/-x.docx"));
    EXPECT_EQ(args[3], "--headless");
    // Only the last extension is replaced, so a dot inside the stem survives.
    EXPECT_EQ(pdf_for_docx("/c/003_a.b.docx"), "/c/003_a.b.pdf");
}

TEST(CoverFiles, PlaceholderTextIsCentredWithHalvesRoundedDown) {
    // The origin is half of the image size minus the text size, rounded down. Width gives
    // (600-100)/2 = 250, and height gives (800-70)/2 = 365.
    EXPECT_EQ(placeholder_origin({600, 800}, {100, 70}), QPoint(250, 365));
    // (600-101)/2 = 249.5 becomes 249 and (800-71)/2 = 364.5 becomes 364, so a half pixel always
    // goes down, never to the nearest value.
    EXPECT_EQ(placeholder_origin({600, 800}, {101, 71}), QPoint(249, 364));
    // Text wider than the image gives (600-701)/2 = -50.5, which becomes -51. This is rounding
    // toward minus infinity, not truncation toward zero.
    EXPECT_EQ(placeholder_origin({600, 800}, {701, 80}), QPoint(-51, 360));  // wider than the image
    // the stem in NFC: a decomposed 한 comes out composed
    const QString decomposed = QString::fromUtf8("\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab");
    // The placeholder is the file's stem without folder or extension, composed to NFC.
    EXPECT_EQ(placeholder_text("/c/" + decomposed + "교.docx"), QStringLiteral("한교"));
}

TEST(CoverFiles, ThumbnailListMakesOnlyTheMissingOnes) {
    QTemporaryDir dir;
    const QString f = dir.path();
    // a.docx already has a.png, so only B.DOCX needs a thumbnail. Its uppercase extension still
    // counts. The ~$ lock file and the .txt file are skipped.
    for (const char* name : {"a.docx", "B.DOCX", "~$c.docx", "d.txt", "a.png"}) write(QDir(f).filePath(name), "x");
    QStringList made;
    const QStringList list =
        generate_thumbnails_for_docx(f, [&](const QString& docx, const QString&) { made << QFileInfo(docx).fileName(); });
    // The maker is called only for documents without a thumbnail. The returned list still names a
    // thumbnail for every document, including B.png, which this callback never writes.
    EXPECT_EQ(made, QStringList{"B.DOCX"});
    QStringList names;
    for (const QString& p : list) names << QFileInfo(p).fileName();
    // The list's order is not checked, so the names are sorted before comparing.
    names.sort();
    EXPECT_EQ(names, (QStringList{"B.png", "a.png"}));

    QTemporaryDir locks;
    write(QDir(locks.path()).filePath("~$x.docx"), "x");
    // A folder holding only a lock file gives an empty list, and the empty callback is never
    // called.
    EXPECT_TRUE(generate_thumbnails_for_docx(locks.path(), {}).isEmpty());
    try {
        // A missing folder throws instead of returning an empty list, and the message names the
        // folder.
        generate_thumbnails_for_docx(dir.filePath("gone"), {});
        FAIL() << "no error for a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Bookcovers folder not found: " + dir.filePath("gone"));
    }
}

TEST(CoverFiles, CopyKeepsTimesAndDeleteTakesAllThree) {
    QTemporaryDir dir;
    const QString from = dir.filePath("in/school.docx"), to = dir.filePath("covers/school.docx");
    write(from, "new cover");
    write(to, "old cover");
    const QDateTime when = QDateTime::currentDateTime().addDays(-30);
    {
        // The scoped block closes the source again before it is copied.
        QFile f(from);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QString error;
    // The copy overwrites an existing destination and carries over the source's modification time.
    // The time is compared in whole seconds.
    ASSERT_TRUE(copy_file_with_times(from, to, &error)) << error.toStdString();
    EXPECT_EQ(tree(dir.filePath("covers")).at("school.docx"), "new cover");
    EXPECT_EQ(QFileInfo(to).lastModified().toSecsSinceEpoch(), when.toSecsSinceEpoch());
    // A failed copy reports through the error string and leaves the earlier destination bytes in
    // place.
    EXPECT_FALSE(copy_file_with_times(dir.filePath("missing.docx"), to, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(tree(dir.filePath("covers")).at("school.docx"), "new cover");

    write(dir.filePath("covers/school.png"), "p");
    write(dir.filePath("covers/school.pdf"), "p");
    write(dir.filePath("covers/other.png"), "p");
    // Given the docx and its png, deletion also removes the pdf of the same stem, while other
    // covers stay.
    ASSERT_TRUE(delete_cover_files(to, dir.filePath("covers/school.png"), &error));
    EXPECT_EQ(QDir(dir.filePath("covers")).entryList(QDir::Files), QStringList{"other.png"});
}

TEST(CoverFiles, FactoryResetSwapsInACompleteCopyOrTouchesNothing) {
    QTemporaryDir dir;
    const QString covers = dir.filePath("assets/bookcovers"), factory = dir.filePath("assets/bookcovers_default");
    write(covers + "/001_school.docx", "mine");
    write(covers + "/001_school.png", "mine png");
    write(covers + "/sub/keep.txt", "mine too");
    write(factory + "/default_bookcover01.docx", "factory");
    write(factory + "/default_bookcover01.png", "factory png");
    write(factory + "/extra/readme.txt", "nested");
    const auto before = tree(covers);
    // Lists the folders beside the covers, hidden ones included, so that a staging or backup
    // folder left behind by a reset would show up here.
    auto siblings = [&] { return QDir(dir.filePath("assets")).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot); };

    // a copy that fails half-way: the covers stay byte for byte, nothing is left beside them
    int calls = 0;
    // Fails on the second file only, after the first file has already been copied.
    auto failing = [&](const QString& from, const QString& to, QString* e) {
        if (++calls == 2) {
            *e = "disk full";
            return false;
        }
        return copy_file_with_times(from, to, e);
    };
    ResetResult r = reset_covers_folder(covers, factory, failing);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("표지를 초기값으로 되돌리지 못했습니다: ")) << r.error.toStdString();
    EXPECT_EQ(tree(covers), before);
    EXPECT_EQ(siblings(), (QStringList{"bookcovers", "bookcovers_default"}));

    // a missing or docx-less factory folder: the same
    r = reset_covers_folder(covers, dir.filePath("assets/none"));
    EXPECT_EQ(r.error, "초기 표지 폴더가 없거나 비어 있습니다: " + dir.filePath("assets/none"));
    // A factory folder holding only a png counts as empty, because it has no docx.
    write(dir.filePath("assets/pngs_only/a.png"), "p");
    r = reset_covers_folder(covers, dir.filePath("assets/pngs_only"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(tree(covers), before);

    // a good factory folder: the covers become equal to it
    r = reset_covers_folder(covers, factory);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(tree(covers), tree(factory));
    EXPECT_EQ(siblings(), (QStringList{"bookcovers", "bookcovers_default", "pngs_only"}));
}
