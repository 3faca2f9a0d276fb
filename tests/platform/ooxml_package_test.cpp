// The package layer against independent zip readers (Python's zipfile, unzip -t).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <utime.h>

#include "platform/atomic_file.h"
#include "platform/ooxml/deflate_stream.h"
#include "platform/ooxml/package.h"
#include "platform/ooxml/part_reader.h"
#include "platform/ooxml/xml.h"
#include "package_oracle_helpers.h"
#include "support/test_support.h"

using ooxml::ErrorKind;
using ooxml::Package;

namespace {

QByteArray file_bytes(const QString& p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void write_file(const QString& p, const QByteArray& data) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

ErrorKind open_error(const QString& path) {
    try {
        Package::open(path);
    } catch (const ooxml::Error& e) {
        return e.kind();
    }
    ADD_FAILURE() << "opened " << path.toStdString();
    return ErrorKind::WriteFailed;
}

nlohmann::json python_view(const QString& path) { return package_oracle::zip_view(path); }

}  // namespace

TEST(OoxmlPackage, WritesReadsAndCopiesUntouchedEntriesAsStored) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("문서.docx"));
    auto p = Package::create();
    p->set("[Content_Types].xml", "<Types/>");
    p->set("word/document.xml", std::string(50000, 'a') + "본문");
    p->set("word/media/그림.bin", std::string("\x89PNG\r\n\x1a\n", 8));
    p->set("empty.txt", "");
    p->save_as(path);
    EXPECT_EQ(p->path(), path);
    EXPECT_FALSE(p->modified());
    nlohmann::json before = python_view(path);
    EXPECT_EQ(before["word/document.xml"]["text"], std::string(50000, 'a') + "본문");
    EXPECT_EQ(before["word/document.xml"]["method"], 8);
    EXPECT_TRUE(before.contains("word/media/그림.bin"));
    EXPECT_EQ(before["empty.txt"]["text"], "");

    // change one part, add one, remove one: the others go over untouched
    auto q = Package::open(path);
    EXPECT_EQ(q->entries(), (std::vector<std::string>{"[Content_Types].xml", "word/document.xml", "word/media/그림.bin", "empty.txt"}));
    EXPECT_EQ(q->read("word/document.xml"), std::string(50000, 'a') + "본문");
    q->set("word/document.xml", "<w:document/>");
    q->set("word/styles.xml", "<w:styles/>");
    q->remove("empty.txt");
    EXPECT_TRUE(q->has("word/styles.xml"));
    EXPECT_FALSE(q->has("empty.txt"));
    EXPECT_EQ(q->read("word/styles.xml"), "<w:styles/>");
    q->save();
    nlohmann::json after = python_view(path);
    EXPECT_EQ(after["word/document.xml"]["text"], "<w:document/>");
    EXPECT_EQ(after["word/styles.xml"]["text"], "<w:styles/>");
    EXPECT_FALSE(after.contains("empty.txt"));
    EXPECT_EQ(after["[Content_Types].xml"]["raw"], before["[Content_Types].xml"]["raw"]);
    EXPECT_EQ(after["word/media/그림.bin"]["raw"], before["word/media/그림.bin"]["raw"]);
    EXPECT_TRUE(package_oracle::unzip_test(path));
    // the package reads from the new file after its save
    EXPECT_EQ(q->read("word/media/그림.bin").size(), 8u);

    // the same package from memory, saved elsewhere
    auto m = Package::from_bytes(file_bytes(path).toStdString());
    EXPECT_TRUE(m->path().isEmpty());
    EXPECT_EQ(m->read("word/styles.xml"), "<w:styles/>");
    const QString copy = dir.filePath(QStringLiteral("copy.docx"));
    m->save_as(copy);
    EXPECT_EQ(python_view(copy)["word/media/그림.bin"]["raw"], before["word/media/그림.bin"]["raw"]);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left
}

TEST(OoxmlPackage, MainPartFromThePackageRelationships) {
    auto p = Package::create();
    EXPECT_THROW(
        try { ooxml::main_part(*p); } catch (const ooxml::Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::MissingMainPart);
            throw;
        },
        ooxml::Error);
    p->set("_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/word/document.xml"/></Relationships>)");
    p->set("word/document.xml", "<w:document/>");
    EXPECT_EQ(ooxml::main_part(*p), "word/document.xml");
    EXPECT_EQ(ooxml::rels_part_of("word/document.xml"), "word/_rels/document.xml.rels");
    EXPECT_EQ(ooxml::resolve_target("word/", "../customXml/item1.xml"), "customXml/item1.xml");
}

TEST(OoxmlPackage, BrokenAndHostileArchivesGiveTheirKind) {
    QTemporaryDir dir;
    EXPECT_EQ(open_error(dir.filePath("missing.docx")), ErrorKind::FileMissing);
    EXPECT_EQ(open_error(dir.path()), ErrorKind::NotZip);
    const QString fifo = dir.filePath("fifo.docx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(open_error(fifo), ErrorKind::NotZip);  // refused, not waited on
    const QString text = dir.filePath("text.docx");
    write_file(text, "just text, no archive");
    EXPECT_EQ(open_error(text), ErrorKind::NotZip);

    const QString good = dir.filePath("good.docx");
    auto p = Package::create();
    p->set("a.xml", std::string(100000, 'x'));
    p->set("b.xml", "<b/>");
    p->save_as(good);
    const QByteArray bytes = file_bytes(good);
    const QString truncated = dir.filePath("truncated.docx");
    write_file(truncated, bytes.left(bytes.size() / 2));
    EXPECT_EQ(open_error(truncated), ErrorKind::NotZip);

    // an entry claiming more than its compressed bytes can hold, or more than the limit,
    // is refused by name before anything is allocated
    auto claim = [&](quint32 size) {
        QByteArray b = bytes;
        const int cd = b.lastIndexOf(QByteArray("PK\x01\x02", 4), b.lastIndexOf(QByteArray("PK\x01\x02", 4)) - 1);
        std::memcpy(b.data() + cd + 24, &size, 4);  // a.xml's uncompressed size (little endian)
        return Package::from_bytes(b.toStdString());
    };
    for (quint32 size : {0x7fffffffu, 200'000'000u, 100001u}) {
        auto h = claim(size);
        try {
            h->read("a.xml");
            ADD_FAILURE() << "read a part claiming " << size;
        } catch (const ooxml::Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::BadPart);
            EXPECT_EQ(e.part(), "a.xml");
            EXPECT_TRUE(e.message().contains("a.xml"));
        }
        EXPECT_EQ(h->read("b.xml"), "<b/>");
    }
    try {
        Package::open(good)->read("c.xml");
        ADD_FAILURE();
    } catch (const ooxml::Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::BadPart);
    }
}

TEST(OoxmlPackage, NestingBeyondTheLimitIsRefusedWhenParsed) {
    auto nested = [](int depth) {
        std::string xml;
        for (int i = 0; i < depth; ++i) xml += "<r>";
        for (int i = 0; i < depth; ++i) xml += "</r>";
        return xml;
    };
    pugi::xml_document doc;
    EXPECT_NO_THROW(ooxml::parse_xml(doc, nested(ooxml::kMaxXmlDepth), "a.xml"));
    for (int depth : {ooxml::kMaxXmlDepth + 1, 200000}) {
        std::string xml = nested(depth);
        for (bool in_place : {false, true}) {
            SCOPED_TRACE(depth);
            try {
                if (in_place)
                    ooxml::parse_xml_in_place(doc, xml.data(), xml.size(), "xl/worksheets/sheet1.xml");
                else
                    ooxml::parse_xml(doc, xml, "xl/worksheets/sheet1.xml");
                ADD_FAILURE() << "parsed";
            } catch (const ooxml::Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::BadPart);
                EXPECT_EQ(e.part(), "xl/worksheets/sheet1.xml");
                EXPECT_EQ(e.message(), "XML이 256단계보다 깊게 중첩되어 있습니다: xl/worksheets/sheet1.xml");
            }
        }
    }
}

// A road's budget over several packages: each open counts the entries' total; the one
// that would pass the limit is refused and counts nothing.
TEST(OoxmlPackage, PackagesOpenedTogetherShareOneSizeBudget) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.docx");
    auto p = Package::create();
    p->set("a.xml", std::string(100000, 'x'));
    p->set("b.xml", "<b/>");
    p->save_as(path);
    const uint64_t total = 100000 + 4;

    ooxml::SizeBudget budget(2 * total + 10);
    auto first = Package::open(path, &budget);
    EXPECT_EQ(budget.used(), total);
    auto second = Package::from_bytes(file_bytes(path).toStdString(), &budget);
    EXPECT_EQ(budget.used(), 2 * total);
    try {
        Package::open(path, &budget);
        ADD_FAILURE() << "a third package within the budget";
    } catch (const ooxml::Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::BadPart);
        EXPECT_TRUE(e.message().contains("함께 여는 파일의 한도")) << e.message().toStdString();
    }
    EXPECT_EQ(budget.used(), 2 * total);
    EXPECT_EQ(second->read("b.xml"), "<b/>");
}

TEST(OoxmlPackage, OurStaleTemporariesGoAtOpenAndNothingElse) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("과제.xlsx"));
    auto p = Package::create();
    p->set("a.xml", "<a/>");
    p->save_as(path);
    auto make = [&](const QString& name, bool old) {
        const QString f = dir.filePath(name);
        write_file(f, "partial");
        if (old) {
            struct utimbuf t {1000000000, 1000000000};
            ::utime(QFile::encodeName(f).constData(), &t);
        }
        return f;
    };
    const QString stale = make(QStringLiteral(".~과제.xlsx.tolvex-a1B2c3"), true);
    const QString fresh = make(QStringLiteral(".~과제.xlsx.tolvex-Z9y8X7"), false);       // a save going on now
    const QString other_book = make(QStringLiteral(".~다른.xlsx.tolvex-a1B2c3"), true);   // another workbook's
    const QString not_ours = make(QStringLiteral(".~과제.xlsx.tolvex-a1B2c3.keep"), true);  // not our pattern
    const QString libzip_like = make(QStringLiteral("과제.xlsx.a1B2c3"), true);           // not named by us
    const QString look_alike = make(QStringLiteral(".~과제.xlsx.tmp-a1B2c3"), true);      // without our marker
    Package::open(path);
    EXPECT_FALSE(QFileInfo::exists(stale));
    for (const QString& f : {fresh, other_book, not_ours, libzip_like, look_alike})
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(ooxml::temporary_prefix(path), QStringLiteral(".~과제.xlsx.tolvex-"));
}

// A long file name leaves room for no temporary name of the usual form (".~", the name,
// ".tolvex-" and six characters: a file system gives a name at most 255 bytes): the name in
// it is shortened at a character's start, the save works, and a temporary left over by a
// killed save is still swept.
TEST(OoxmlPackage, ALongFileNameStillGetsATemporaryThatFitsAndIsSwept) {
    for (const int syllables : {70, 83}) {  // 215 and 254 bytes with ".xlsx"
        SCOPED_TRACE(syllables);
        QTemporaryDir dir;
        QString name;
        for (int i = 0; i < syllables; ++i) name += QChar(0xAC00 + i);  // 가, 각, 갂 …
        name += QStringLiteral(".xlsx");
        const QString path = dir.filePath(name);
        const QByteArray prefix = QFile::encodeName(ooxml::temporary_prefix(path));
        EXPECT_LE(prefix.size() + 6, 255);
        EXPECT_EQ(QString::fromUtf8(prefix).toUtf8(), prefix);  // whole characters
        EXPECT_TRUE(ooxml::is_save_temporary((prefix + "a1B2c3").toStdString()));

        QString why;  // the whole-file writes share the rule
        EXPECT_TRUE(atomic_file::write(path, "not a zip yet", atomic_file::Readers::AsBefore, &why)) << why.toStdString();
        auto p = Package::create();
        p->set("a.xml", "<a/>");
        p->save_as(path);
        p->set("a.xml", "<a b=\"1\"/>");
        p->save();
        EXPECT_EQ(Package::open(path)->read("a.xml"), "<a b=\"1\"/>");

        const QString stale = QFile::decodeName(QFile::encodeName(dir.path()) + '/' + prefix + "a1B2c3");
        write_file(stale, "partial");
        struct utimbuf t {1000000000, 1000000000};
        ASSERT_EQ(::utime(QFile::encodeName(stale).constData(), &t), 0);
        Package::open(path);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
}

// A killed export leaves ".~<output>.tolvex-XXXXXX" beside a Word or HWPX output (or the
// merger's) that nothing opens again: the next save into that folder removes every such
// file of ours that is older than this process, whatever output it was for. A file that
// only looks like ours (another program's ".~<name>.tmp-XXXXXX") stays.
TEST(OoxmlPackage, ASaveRemovesOurStaleTemporariesOfAnyOutputInItsFolder) {
    QTemporaryDir dir;
    auto make = [&](const QString& name, bool old) {
        const QString f = dir.filePath(name);
        write_file(f, "partial");
        if (old) {
            struct utimbuf t {1000000000, 1000000000};
            ::utime(QFile::encodeName(f).constData(), &t);
        }
        return f;
    };
    const QStringList stale{make(QStringLiteral(".~1학기 시험지.docx.tolvex-a1B2c3"), true),
                            make(QStringLiteral(".~1학기 시험지_정답지.docx.tolvex-Q9w8E7"), true),
                            make(QStringLiteral(".~문제.hwpx.tolvex-000000"), true),
                            make(QStringLiteral(".~merged.xlsx.tolvex-zzzzzz"), true)};
    const QStringList kept{make(QStringLiteral(".~2학기.docx.tolvex-Z9y8X7"), false),    // a save going on now
                           make(QStringLiteral(".~a.docx.tolvex-a1B2c3.keep"), true),    // not our pattern
                           make(QStringLiteral(".~a.docx.tolvex-a1B2c"), true),          // five characters
                           make(QStringLiteral(".~a.docx.tolvex-a1B2c!"), true),         // not mkstemp's
                           make(QStringLiteral("a.docx.tolvex-a1B2c3"), true),           // no ".~"
                           make(QStringLiteral(".~a.docx.tmp-a1B2c3"), true),            // without our marker
                           make(QStringLiteral(".~lock.a.docx#"), true)};                // the office suite's
    QDir(dir.path()).mkdir(QStringLiteral(".~sub.docx.tolvex-a1B2c3"));                 // a folder
    auto p = Package::create();
    p->set("a.xml", "<a/>");
    p->save_as(dir.filePath(QStringLiteral("새 시험지.docx")));
    for (const QString& f : stale) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    for (const QString& f : kept) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral(".~sub.docx.tolvex-a1B2c3"))).isDir());
}

// A save copies the untouched entries from the file it read. When another program has since
// saved a new file over it (renamed into place) or written into it (the entries no longer lie
// where the directory read at open says), the save is refused and writes nothing; only a copy
// elsewhere from a file that is still the one read (the old file, held open) goes through.
TEST(OoxmlPackage, ASaveFromAFileChangedOnDiskIsRefused) {
    struct Case {
        const char* name;
        bool renamed;     // else written into in place
        bool elsewhere;   // save_as another path, else save
        bool refused;
    };
    for (const Case& c : {Case{"saved over, then saved", true, false, true},
                          Case{"written into, then saved", false, false, true},
                          Case{"written into, then copied elsewhere", false, true, true},
                          Case{"saved over, then copied elsewhere", true, true, false}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("과제.xlsx")), other = dir.filePath("other.xlsx"),
                      copy = dir.filePath("copy.xlsx");
        std::string big;
        for (int i = 0; i < 20000; ++i) big += "<row n=\"" + std::to_string(i) + "\"/>";
        auto p = Package::create();
        p->set("a.xml", big);
        p->set("b.xml", "<b/>");
        p->save_as(path);
        auto theirs = Package::create();
        theirs->set("x.xml", "<other program=\"yes\"/>");
        theirs->set("a.xml", "<a/>");
        theirs->save_as(other);
        const QByteArray their_bytes = file_bytes(other);
        if (c.renamed) {
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            QFile f(path);  // the same file, its bytes replaced
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(their_bytes);
            f.close();
            QFile::remove(other);
        }
        p->set("b.xml", "<b changed=\"1\"/>");
        try {
            c.elsewhere ? p->save_as(copy) : p->save();
            EXPECT_FALSE(c.refused) << "saved";
        } catch (const ooxml::Error& e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_EQ(e.kind(), ErrorKind::ChangedOnDisk) << e.message().toStdString();
        }
        EXPECT_EQ(file_bytes(path), their_bytes);  // the other program's file as it left it
        if (c.refused) {
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("과제.xlsx")});
        } else {
            auto back = Package::open(copy);
            EXPECT_EQ(back->read("a.xml"), big);
            EXPECT_EQ(back->read("b.xml"), "<b changed=\"1\"/>");
        }
    }
}

// A save over the file our own last save wrote, by a package that opened it afresh (the
// table's save opens the workbook at every save), copies the entries it keeps without
// reading them back: the save that wrote them took their CRC-32. The CRC-32 the save carries
// is its file's either way, also where it does read them back: a file whose times moved
// since our save (touched), and one another program wrote.
TEST(OoxmlPackage, ASaveOverOurOwnLastSaveOpenedAfreshReadsNothingBack) {
    // what this process has read so far, copies in the kernel included
    auto bytes_read = [] {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly)) return qint64(-1);
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
        return qint64(-1);
    };
    std::string big(4 << 20, '\0');  // kept by every save: stored as it is, incompressible
    uint32_t x = 7;
    for (char& c : big) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    struct Case {
        const char* name;
        std::function<void(const QString& path)> since;  // what happened to the file since our save
        bool read_back;
    };
    for (const Case& c : {Case{"our last save's file", [](const QString&) {}, false},
                          Case{"its times moved since",
                               [](const QString& path) {
                                   const struct timespec t[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
                                   ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), t, 0), 0);
                               },
                               true},
                          Case{"another program's copy of it put in its place",
                               [](const QString& path) {
                                   ASSERT_TRUE(QFile::copy(path, path + ".theirs"));
                                   ASSERT_EQ(::rename(QFile::encodeName(path + ".theirs").constData(),
                                                      QFile::encodeName(path).constData()),
                                             0);
                               },
                               true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("과제.xlsx"));
        {
            auto p = Package::create();
            p->set_stored("kept.bin", big);
            p->set("sheet.xml", "<sheet n=\"0\"/>");
            p->save_as(path);
        }
        c.since(path);
        for (int n = 1; n <= 2; ++n) {
            auto p = Package::open(path);
            p->set("sheet.xml", "<sheet n=\"" + std::to_string(n) + "\"/>");
            const qint64 before = bytes_read();
            const file_version::Written w = p->save();
            const qint64 read = bytes_read() - before;
            const QByteArray on_disk = file_bytes(path);
            ASSERT_TRUE(w.to.written_crc);
            EXPECT_EQ(*w.to.written_crc, file_version::crc32(0, on_disk.constData(), size_t(on_disk.size()))) << n;
            // the copy reads the kept entry once; reading it back, twice
            if (n == 1 && c.read_back)
                EXPECT_GT(read, qint64(big.size()) * 3 / 2);
            else
                EXPECT_LT(read, qint64(big.size()) * 3 / 2) << n;
        }
    }
}

TEST(OoxmlPackage, DurableSaveAndSyncOfAnUnchangedFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("d.xlsx");
    auto p = Package::create();
    p->set("a.xml", "<a/>");
    p->save_as(path, {.durable = true});
    chmod(QFile::encodeName(path).constData(), 0640);
    p->set("a.xml", "<b/>");
    p->save({.durable = true});
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the new file keeps the old one's mode
    p->save({.durable = true});            // nothing changed: flushes only
    EXPECT_TRUE(ooxml::sync_to_disk(path));
    EXPECT_FALSE(ooxml::sync_to_disk(dir.filePath("none.xlsx")));
}

TEST(OoxmlPackage, PartsInPiecesJoinIntoOneEntryAcrossSaves) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.xlsx");
    auto text = [](int pieces, int changed) {
        std::string s;
        std::vector<size_t> starts;
        for (int i = 0; i < pieces; ++i) {
            if (i) starts.push_back(s.size());
            for (int k = 0; k < 300; ++k) s += "<row r=\"" + std::to_string(i * 300 + k) + "\">지문 " + std::to_string(i == changed ? k * 7 : k) + "</row>";
        }
        return std::make_pair(s, starts);
    };
    auto p = Package::create();
    p->set("other.xml", "<o/>");
    for (auto [pieces, changed] : {std::pair{6, -1}, {6, 3}, {6, 5}, {8, 5}, {3, -1}, {1, 0}}) {
        auto [s, starts] = text(pieces, changed);
        p->set_in_pieces("xl/worksheets/sheet1.xml", s, starts);
        if (p->path().isEmpty())
            p->save_as(path);
        else
            p->save();
        EXPECT_EQ(python_view(path)["xl/worksheets/sheet1.xml"]["text"], s) << pieces << " pieces, changed " << changed;
        EXPECT_EQ(Package::open(path)->read("xl/worksheets/sheet1.xml"), s);
    }
    p->set_in_pieces("empty.xml", "", {});
    p->save();
    EXPECT_EQ(python_view(path)["empty.xml"]["text"], "");
}

TEST(OoxmlPackage, PiecesWrittenEarlierAreTakenUpByTheNextProcess) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.xlsx");
    auto text = [](int changed) {
        std::string s;
        std::vector<size_t> starts;
        for (int i = 0; i < 6; ++i) {
            if (i) starts.push_back(s.size());
            for (int k = 0; k < 400; ++k) s += "<row r=\"" + std::to_string(i * 400 + k) + "\">지문 " + std::to_string(i == changed ? k * 7 : k) + "</row>";
        }
        return std::make_pair(s, starts);
    };
    auto [old_text, starts] = text(-1);
    write_file(dir.filePath("text.bin"), QByteArray::fromStdString(old_text));
    QString cuts;
    for (size_t c : starts) cuts += QString::number(c) + u',';
    // a package whose part was written in pieces at another level than ours (9, not 1), so
    // that a piece taken over as stored is told apart from one deflated again
    auto made = testing_support::run_python(QStringLiteral(R"(
import sys, zlib, struct
path, text, cuts = sys.argv[1], open(sys.argv[2], 'rb').read(), [int(c) for c in sys.argv[3].split(',') if c]
bounds = [0] + cuts + [len(text)]
pieces = []
for k in range(len(bounds) - 1):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    last = k == len(bounds) - 2
    pieces.append(c.compress(text[bounds[k]:bounds[k + 1]]) + c.flush(zlib.Z_FINISH if last else zlib.Z_SYNC_FLUSH))
data = b''.join(pieces)
name = b'xl/worksheets/sheet1.xml'
crc = zlib.crc32(text)
head = struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0x21, crc, len(data), len(text), len(name), 0) + name
cd = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 8, 0, 0x21, crc, len(data), len(text), len(name), 0, 0, 0, 0, 0, 0) + name
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(cd), len(head) + len(data), 0)
open(path, 'wb').write(head + data + cd + end)
print(data[:sum(len(p) for p in pieces[:4])].hex())
)"),
                                            {path, dir.filePath("text.bin"), cuts});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    const std::string kept = made.out.trimmed().toStdString();
    ASSERT_EQ(Package::open(path)->read("xl/worksheets/sheet1.xml"), old_text);

    // taken up from the stored part by a new package, once when the part is set without
    // being read, once when it is read first (as a sheet is) from the file our own save
    // made of it, the last piece changing then
    std::string previous = old_text;
    for (const bool read_first : {false, true}) {
        auto [new_text, new_starts] = text(read_first ? 5 : 4);
        auto p = Package::open(path);  // a new package: no pieces in memory
        if (read_first) {
            EXPECT_EQ(p->read("xl/worksheets/sheet1.xml"), previous);
        }
        p->set_in_pieces("xl/worksheets/sheet1.xml", new_text, new_starts);
        p->save();
        EXPECT_EQ(python_view(path)["xl/worksheets/sheet1.xml"]["text"], new_text);
        auto stored = testing_support::run_python(QStringLiteral(R"(
import sys, zipfile, struct
raw = open(sys.argv[1], 'rb').read()
i = zipfile.ZipFile(sys.argv[1]).getinfo('xl/worksheets/sheet1.xml')
o = i.header_offset
n, m = struct.unpack('<HH', raw[o + 26:o + 30])
print(raw[o + 30 + n + m:o + 30 + n + m + i.compress_size].hex())
)"),
                                                  {path});
        // the four unchanged pieces in front went over as they were stored
        EXPECT_TRUE(stored.out.trimmed().toStdString().starts_with(kept)) << read_first;
        previous = new_text;
    }
}

TEST(OoxmlPackage, PartsDeflatedByTheirWriterJoinIntoOneEntry) {
    QTemporaryDir dir;
    const QString path = dir.filePath("d.docx");
    // pieces of several slices, an empty one, one of raw carriage returns and Korean
    std::string big;
    for (int k = 0; k < 40000; ++k) big += "<w:p><w:r><w:t>문단 " + std::to_string(k) + "</w:t></w:r></w:p>";
    const std::vector<std::string> texts = {"<w:document><w:body>", big, "", "\r줄\r\n", "</w:body></w:document>"};
    ooxml::DeflateStream stream;
    std::vector<std::shared_ptr<const ooxml::DeflatedPiece>> pieces;
    std::string whole;
    for (const std::string& t : texts) {
        // written in uneven slices, as an XML writer hands them over
        for (size_t at = 0; at < t.size(); at += 7001) stream.write(std::string_view(t).substr(at, 7001));
        pieces.push_back(std::make_shared<const ooxml::DeflatedPiece>(stream.finish()));
        whole += t;
    }
    EXPECT_EQ(pieces[2]->size, 0u);
    EXPECT_LT(pieces[1]->bytes.size(), big.size() / 5);

    auto p = Package::create();
    p->set("[Content_Types].xml", "<Types/>");
    p->set_deflated("word/document.xml", pieces);
    EXPECT_EQ(p->read("word/document.xml"), whole);
    p->save_as(path);
    const nlohmann::json view = python_view(path);
    EXPECT_EQ(view["word/document.xml"]["text"], whole);
    EXPECT_EQ(view["word/document.xml"]["method"], 8);
    EXPECT_TRUE(package_oracle::unzip_test(path));

    // kept as stored when another part changes; replaced by a plain set; no pieces at all
    auto q = Package::open(path);
    q->set("[Content_Types].xml", "<Types2/>");
    q->set_deflated("word/empty.xml", {});
    q->save();
    const nlohmann::json again = python_view(path);
    EXPECT_EQ(again["word/document.xml"]["raw"], view["word/document.xml"]["raw"]);
    EXPECT_EQ(again["word/empty.xml"]["text"], "");
    q->set_deflated("word/document.xml", pieces);
    q->set("word/document.xml", "<w:document/>");
    EXPECT_EQ(q->read("word/document.xml"), "<w:document/>");
    q->save();
    EXPECT_EQ(python_view(path)["word/document.xml"]["text"], "<w:document/>");
}

TEST(OoxmlPackage, PartsReadInSlicesAsTheyReadWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.xlsx");
    std::string big;
    for (int k = 0; big.size() < (3u << 20); ++k) big += "<si><t>문장 " + std::to_string(k * 7919 % 100003) + "</t></si>";
    auto p = Package::create();
    p->set("big.xml", big);
    p->set_stored("stored.xml", std::string(70000, 's'));
    p->set("empty.xml", "");
    p->save_as(path);
    auto text_of = [](const Package& pkg, const std::string& name, size_t room) {
        std::unique_ptr<ooxml::PartReader> r = pkg.read_in_slices(name);
        std::string out, buf(room, '\0');
        for (size_t n; (n = r->read(buf.data(), room)) > 0;) out.append(buf.data(), n);
        EXPECT_EQ(r->read(buf.data(), room), 0u);  // and stays ended
        return out;
    };
    const QByteArray bytes = file_bytes(path);
    auto opened = Package::open(path);
    auto in_memory = Package::from_bytes(bytes.toStdString());
    for (const Package* pkg : {opened.get(), in_memory.get()})
        for (size_t room : {size_t{1} << 20, size_t{4093}, size_t{1}})
            for (const char* name : {"big.xml", "stored.xml", "empty.xml"}) {
                if (room == 1 && std::string_view(name) == "big.xml") continue;
                EXPECT_EQ(text_of(*pkg, name, room), pkg->read(name)) << name << " in slices of " << room;
            }
    opened->set("big.xml", "<changed/>");  // a part changed in memory
    EXPECT_EQ(text_of(*opened, "big.xml", 3), "<changed/>");

    // damage shows as BadPart naming the part by the time the text ends
    const int cd = bytes.indexOf(QByteArray("PK\x01\x02", 4));  // the first record: big.xml's
    ASSERT_GT(cd, 0);
    auto damaged = [&](const std::function<void(QByteArray&)>& harm) {
        QByteArray b = bytes;
        harm(b);
        auto h = Package::from_bytes(b.toStdString());
        try {
            text_of(*h, "big.xml", 1 << 16);
            return QString();
        } catch (const ooxml::Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::BadPart);
            EXPECT_EQ(e.part(), "big.xml");
            return e.message();
        }
    };
    auto patch32 = [](QByteArray& b, int at, quint32 v) { std::memcpy(b.data() + at, &v, 4); };
    quint32 crc = 0, size = 0;
    std::memcpy(&crc, bytes.constData() + cd + 16, 4);
    std::memcpy(&size, bytes.constData() + cd + 24, 4);
    EXPECT_TRUE(damaged([&](QByteArray& b) { patch32(b, cd + 16, crc ^ 1); }).contains("체크섬 불일치"));
    EXPECT_TRUE(damaged([&](QByteArray& b) { patch32(b, cd + 24, size + 1); }).contains("적힌 크기보다 짧음"));
    EXPECT_TRUE(damaged([&](QByteArray& b) { patch32(b, cd + 24, size - 1); }).contains("적힌 크기보다 김"));
    EXPECT_FALSE(damaged([&](QByteArray& b) { b[60 + b.size() / 8] = static_cast<char>(b[60 + b.size() / 8] ^ 0x5a); }).isEmpty());
    EXPECT_TRUE(damaged([](QByteArray&) {}).isEmpty());
}

// A deflate stream of a great many empty blocks (valid, and each one a join our saves cut
// at) keeps a bounded number of pieces when it is read: past the bound it is read whole
// and its pieces are made anew at the next save.
TEST(OoxmlPackage, AStreamOfManyEmptyBlocksKeepsItsPiecesBounded) {
    QTemporaryDir dir;
    const QString path = dir.filePath("blocks.xlsx");
    const std::string text = "<sheetData><row r=\"1\"/></sheetData>";
    {
        auto empty = std::make_shared<ooxml::DeflatedPiece>();
        empty->bytes.assign("\0\0\0\xff\xff", 5);  // a stored block of no bytes, not the last
        std::vector<std::shared_ptr<const ooxml::DeflatedPiece>> pieces(2'000'000, empty);
        ooxml::DeflateStream last;
        last.write(text);
        pieces.push_back(std::make_shared<const ooxml::DeflatedPiece>(last.finish()));
        auto p = Package::create();
        p->set_deflated("xl/worksheets/sheet1.xml", std::move(pieces));
        p->save_as(path);
    }
    auto p = Package::open(path);
    const std::optional<double> rise = testing_support::peak_memory_rise_mb([&] {
        EXPECT_EQ(p->read("xl/worksheets/sheet1.xml"), text);
        p->set_in_pieces("xl/worksheets/sheet1.xml", text + " ", {10});
        p->save();
    });
    if (rise) {
        EXPECT_LT(*rise, 64.0);
    }
    EXPECT_EQ(Package::open(path)->read("xl/worksheets/sheet1.xml"), text + " ");
}
