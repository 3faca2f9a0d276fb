// A package whose file another program changes while it is open: a change is seen however
// its times are, a file only touched is not called changed, and a workbook opened through
// a symbolic link is saved into the file the link names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "package_oracle_helpers.h"
#include "platform/file_version.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"

using ooxml::ErrorKind;
using ooxml::Package;

namespace {

const char* const kQueueSheet = "xl/worksheets/sheet1.xml";

QString fixture() { return testing_support::fixtures_dir() + QStringLiteral("/changed_on_disk/samesize_base.xlsx"); }

QByteArray file_bytes(const QString& p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Writes into the file itself (the same inode), as `cp` and `rsync --inplace` do.
void write_in_place(const QString& p, const QByteArray& data) {
    const int fd = ::open(QFile::encodeName(p).constData(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, data.constData(), static_cast<size_t>(data.size())), data.size());
    ::close(fd);
}

struct Times {
    timespec at[2];  // access, modification
};
Times times_of(const QString& p) {
    struct stat st {};
    ::stat(QFile::encodeName(p).constData(), &st);
    return Times{{st.st_atim, st.st_mtim}};
}
// As `cp -p` and `rsync -t` do: the old times put back.
void put_back(const QString& p, const Times& t) { ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), t.at, 0), 0); }
// As `touch` does: a newer modification time, the content as it was.
void touch(const QString& p) {
    Times t = times_of(p);
    t.at[1].tv_sec += 10;
    put_back(p, t);
}

uint32_t get32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t get16(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The same entries in the reverse order, their directory records where they were: a valid
// archive of the very same size whose entries lie elsewhere.
QByteArray reordered(const QByteArray& zip) {
    const qsizetype end = zip.size() - 22;  // no archive comment
    EXPECT_EQ(get32(zip, end), 0x06054b50u);
    const qsizetype cd = get32(zip, end + 16), count = get16(zip, end + 10);
    std::vector<std::pair<qsizetype, qsizetype>> records;  // record position, local offset
    for (qsizetype at = cd, k = 0; k < count; ++k) {
        records.emplace_back(at, get32(zip, at + 42));
        at += 46 + get16(zip, at + 28) + get16(zip, at + 30) + get16(zip, at + 32);
    }
    std::vector<qsizetype> starts;
    for (const auto& r : records) starts.push_back(r.second);
    std::sort(starts.begin(), starts.end());
    QByteArray out, directory = zip.mid(cd, end - cd);
    std::map<qsizetype, qsizetype> moved;
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), *it);
        const qsizetype len = (next == starts.end() ? cd : *next) - *it;
        moved[*it] = out.size();
        out += zip.mid(*it, len);
    }
    for (const auto& [at, local] : records) {
        const auto to = static_cast<uint32_t>(moved[local]);
        for (int i = 0; i < 4; ++i) directory[at - cd + 42 + i] = static_cast<char>((to >> (8 * i)) & 0xff);
    }
    return out + directory + zip.mid(end);
}

// One byte inside the deflated data of the entry `name` flipped.
QByteArray flipped_in(const QByteArray& zip, const char* name) {
    QByteArray out = zip;
    const QByteArray local("PK\x03\x04", 4);
    for (qsizetype h = zip.indexOf(local); h >= 0; h = zip.indexOf(local, h + 4)) {
        const qsizetype n = get16(zip, h + 26), m = get16(zip, h + 28);
        if (zip.mid(h + 30, n) == name) {
            out[h + 30 + n + m + get32(zip, h + 18) / 2] ^= 0x10;
            return out;
        }
    }
    ADD_FAILURE() << "no entry " << name;
    return out;
}

QStringList files_in(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// The sheet's text with the id in A1 (`from`) replaced.
std::string with_first_id(const std::string& sheet, const char* from, const char* to) {
    std::string out = sheet;
    const std::string was = std::string(">") + from + "<";
    const size_t at = out.find(was);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, was.size(), std::string(">") + to + "<");
    return out;
}

// Another program's save of the workbook: openpyxl reads `from`, adds the sheet "그쪽", and
// writes `to` in place (as openpyxl itself does) or writes a file of its own and renames it
// over `to` (as office programs do).
void their_save(const QString& from, const QString& to, bool by_rename) {
    const auto r = testing_support::run_python(
        "import os, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "wb.create_sheet('그쪽')['A1'] = '다른 프로그램'\n"
        "if sys.argv[3] == '1':\n"
        "    wb.save(sys.argv[2] + '.theirs')\n"
        "    os.replace(sys.argv[2] + '.theirs', sys.argv[2])\n"
        "else:\n"
        "    wb.save(sys.argv[2])\n",
        {from, to, by_rename ? "1" : "0"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

// Seams of one save: `f` runs in the moment before its rename.
ooxml::SaveSeams before_rename(std::function<void(const QString&)> f) { return {.before_rename = std::move(f)}; }

ErrorKind save_error(const std::function<void()>& save) {
    try {
        save();
    } catch (const ooxml::Error& e) {
        return e.kind();
    } catch (const xlsx::Error& e) {
        if (e.kind() == xlsx::ErrorKind::Exists) return ErrorKind::Exists;
        return e.kind() == xlsx::ErrorKind::ChangedOnDisk ? ErrorKind::ChangedOnDisk : ErrorKind::WriteFailed;
    }
    return ErrorKind::MissingMainPart;  // none: saved
}
constexpr ErrorKind kSaved = ErrorKind::MissingMainPart;

}  // namespace

TEST(PackageChangedOnDisk, ASameSizeChangeInPlaceIsSeenHoweverItsTimesAre) {
    enum Change { Reorder, FlipCopiedEntry, Touch, ModeOnly };
    struct Case {
        const char* name;
        Change change;
        bool old_times;  // the old modification time put back after the change
        bool elsewhere;  // save_as another path (copying from the file read), else save
        bool refused;
    };
    const Case cases[] = {
        {"entries reordered, old time put back, saved", Reorder, true, false, true},
        {"entries reordered, old time put back, saved elsewhere", Reorder, true, true, true},
        {"entries reordered, newer time, saved", Reorder, false, false, true},
        {"a copied entry's data changed, old time put back, saved", FlipCopiedEntry, true, false, true},
        {"a copied entry's data changed, newer time, saved elsewhere", FlipCopiedEntry, false, true, true},
        {"touched, saved", Touch, false, false, false},
        {"touched, saved elsewhere", Touch, false, true, false},
        {"its mode changed, saved", ModeOnly, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("과제.xlsx")), copy = dir.filePath("copy.xlsx");
        ASSERT_TRUE(QFile::copy(fixture(), path));
        auto p = Package::open(path);
        const file_version::Version read = *ooxml::version_of(path);
        const QByteArray before = file_bytes(path);
        const std::string queue = with_first_id(p->read(kQueueSheet), "id-1", "id-9");  // the edit, made before

        const Times times = times_of(path);
        if (c.change == Reorder) write_in_place(path, reordered(before));
        if (c.change == FlipCopiedEntry) write_in_place(path, flipped_in(before, "xl/worksheets/sheet2.xml"));
        if (c.change == Touch) touch(path);
        if (c.change == ModeOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        }
        if (c.old_times) put_back(path, times);
        const QByteArray theirs = file_bytes(path);
        ASSERT_EQ(theirs.size(), before.size());
        ASSERT_EQ(c.change == Touch || c.change == ModeOnly, theirs == before);

        p->set(kQueueSheet, queue);
        file_version::Written written;
        const ErrorKind got = save_error([&] { written = c.elsewhere ? p->save_as(copy) : p->save(); });
        if (c.refused) {
            EXPECT_EQ(got, ErrorKind::ChangedOnDisk);
            EXPECT_EQ(file_bytes(path), theirs);  // the other program's file as it left it
            EXPECT_EQ(files_in(dir.path()), QStringList{QStringLiteral("과제.xlsx")});
            continue;
        }
        ASSERT_EQ(got, kSaved);
        const QString saved = c.elsewhere ? copy : path;
        // whole, as independent readers read it: every entry, and the change
        EXPECT_EQ(package_oracle::zip_view(saved).size(), package_oracle::zip_view(fixture()).size());
        const auto cells = package_oracle::openpyxl_cells(saved);
        EXPECT_EQ(cells["대기열"]["A1"], "id-9");
        EXPECT_EQ(cells["주제_Normal"]["A2"], "id-2");
        if (!c.elsewhere) {
            // ours, made from the version read: no other program's change since
            ASSERT_TRUE(written.from);
            EXPECT_TRUE(file_version::same(*written.from, read));
            EXPECT_TRUE(file_version::same(written.to, *ooxml::version_of(path)));
            // and the next save goes on from there
            p->set(kQueueSheet, with_first_id(p->read(kQueueSheet), "id-9", "id-8"));
            EXPECT_EQ(save_error([&] { p->save(); }), kSaved);
            EXPECT_EQ(package_oracle::openpyxl_cells(path)["대기열"]["A1"], "id-8");
        }
    }
}

TEST(PackageChangedOnDisk, AWorkbookOpenedThroughALinkIsSavedIntoTheFileItNames) {
    for (const bool link_to_link : {false, true}) {
        SCOPED_TRACE(link_to_link ? "a link to a link" : "a link");
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath("synced"));
        const QString target = dir.filePath("synced/과제.xlsx"), link = dir.filePath("과제.xlsx"),
                      again = dir.filePath("또.xlsx");
        ASSERT_TRUE(QFile::copy(fixture(), target));
        ASSERT_EQ(::symlink("synced/과제.xlsx", QFile::encodeName(link).constData()), 0);
        ASSERT_EQ(::symlink("과제.xlsx", QFile::encodeName(again).constData()), 0);
        const QString given = link_to_link ? again : link;
        auto still_links = [&] {
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_TRUE(QFileInfo(again).isSymLink());
            EXPECT_EQ(QFileInfo(given).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
            EXPECT_EQ(files_in(dir.filePath("synced")), QStringList{QStringLiteral("과제.xlsx")});  // no temporary left
        };

        auto wb = xlsx::Workbook::open(given);
        wb->sheet(QStringLiteral("대기열")).set_text(1, 1, QStringLiteral("첫 저장"));
        wb->save();
        EXPECT_EQ(wb->path(), given);  // the teacher's path, as given
        still_links();
        EXPECT_EQ(package_oracle::openpyxl_cells(target)["대기열"]["A1"], "첫 저장");

        wb->sheet(QStringLiteral("대기열")).set_text(2, 1, QStringLiteral("두 번째"));
        wb->save();
        still_links();
        auto cells = package_oracle::openpyxl_cells(target);
        EXPECT_EQ(cells["대기열"]["A1"], "첫 저장");
        EXPECT_EQ(cells["대기열"]["A2"], "두 번째");

        // the checks of the file read hold through the link: a touch is no change...
        touch(target);
        wb->sheet(QStringLiteral("대기열")).set_text(3, 1, QStringLiteral("만진 뒤"));
        EXPECT_EQ(save_error([&] { wb->save(); }), kSaved);
        still_links();
        EXPECT_EQ(package_oracle::openpyxl_cells(target)["대기열"]["A3"], "만진 뒤");
        // ...a same-size change with the old time put back is one
        const Times times = times_of(target);
        const QByteArray theirs = reordered(file_bytes(target));
        write_in_place(target, theirs);
        put_back(target, times);
        wb->sheet(QStringLiteral("대기열")).set_text(4, 1, QStringLiteral("안 됨"));
        EXPECT_EQ(save_error([&] { wb->save(); }), ErrorKind::ChangedOnDisk);
        EXPECT_EQ(file_bytes(target), theirs);
        still_links();
    }
}

// A workbook opened through a link that another program then points elsewhere, or replaces
// with a file of its own (an office program saving by renaming its file over the link's
// path): the save writes nothing into either file and says ChangedOnDisk; the workbook
// opened again from the path reads the file it names now and saves there. A link whose
// file was deleted, or a link removed, is no other program's file: the save writes the
// workbook back where the path now points.
TEST(PackageChangedOnDisk, ASaveThroughALinkThatNamesAnotherFileNowReadsAgain) {
    enum Change { Repointed, ReplacedByAFile, TargetDeleted, LinkRemoved };
    struct Case {
        const char* name;
        Change change;
        bool refused;
    };
    for (const Case& c : {Case{"the link pointed at another workbook", Repointed, true},
                          Case{"the link replaced by another program's file", ReplacedByAFile, true},
                          Case{"the file it names deleted", TargetDeleted, false},
                          Case{"the link removed", LinkRemoved, false}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath("a.xlsx"), other = dir.filePath("b.xlsx"), link = dir.filePath("과제.xlsx");
        const QByteArray link_native = QFile::encodeName(link);
        ASSERT_TRUE(QFile::copy(fixture(), target));
        ASSERT_TRUE(QFile::copy(fixture(), other));
        auto theirs = xlsx::Workbook::open(other);
        theirs->append_sheet(QStringLiteral("그쪽")).set_text(1, 1, QStringLiteral("다른 프로그램"));
        theirs->save();
        ASSERT_EQ(::symlink("a.xlsx", link_native.constData()), 0);

        auto wb = xlsx::Workbook::open(link);
        wb->sheet(QStringLiteral("대기열")).set_text(1, 1, QStringLiteral("첫 결과"));
        wb->save();
        EXPECT_EQ(package_oracle::openpyxl_cells(target)["대기열"]["A1"], "첫 결과");
        const QByteArray target_before = file_bytes(target), other_before = file_bytes(other);

        if (c.change == Repointed) {
            ASSERT_TRUE(QFile::remove(link));
            ASSERT_EQ(::symlink("b.xlsx", link_native.constData()), 0);
        }
        if (c.change == ReplacedByAFile) {
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), link_native.constData()), 0);
        }
        if (c.change == TargetDeleted) {
            ASSERT_TRUE(QFile::remove(target));
        }
        if (c.change == LinkRemoved) {
            ASSERT_TRUE(QFile::remove(link));
        }
        const QString now_named = c.change == Repointed ? other : link;  // the file the path names

        wb->sheet(QStringLiteral("대기열")).set_text(2, 1, QStringLiteral("두 번째 결과"));
        const ErrorKind got = save_error([&] { wb->save(); });
        EXPECT_EQ(wb->path(), link);
        if (!c.refused) {
            EXPECT_EQ(got, kSaved);
            // written where the path points: the link kept when it is there
            const QString written = c.change == TargetDeleted ? target : link;
            EXPECT_EQ(QFileInfo(link).isSymLink(), c.change == TargetDeleted);
            const auto cells = package_oracle::openpyxl_cells(written);
            EXPECT_EQ(cells["대기열"]["A1"], "첫 결과");
            EXPECT_EQ(cells["대기열"]["A2"], "두 번째 결과");
            EXPECT_EQ(file_bytes(other), other_before);
            continue;
        }
        EXPECT_EQ(got, ErrorKind::ChangedOnDisk);
        EXPECT_EQ(file_bytes(target), target_before);  // nothing written into either
        EXPECT_EQ(file_bytes(now_named), other_before);
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.change == Repointed);
        EXPECT_EQ(files_in(dir.path()).filter(QStringLiteral(".tolvex-")), QStringList{});

        // the run's road: the path opened again names the other program's file; the result
        // put back into it is saved there, and the file the link named before is left alone
        auto again = xlsx::Workbook::open(link);
        EXPECT_TRUE(again->has_sheet(QStringLiteral("그쪽")));
        again->sheet(QStringLiteral("대기열")).set_text(1, 1, QStringLiteral("첫 결과"));
        again->sheet(QStringLiteral("대기열")).set_text(2, 1, QStringLiteral("두 번째 결과"));
        again->save();
        const auto cells = package_oracle::openpyxl_cells(now_named);
        EXPECT_EQ(cells["대기열"]["A2"], "두 번째 결과");
        EXPECT_EQ(cells["그쪽"]["A1"], "다른 프로그램");
        EXPECT_EQ(file_bytes(target), target_before);
    }
}

// save_as its own path, a link, is saved into as save() does; another path that is a link is
// replaced, never written through.
TEST(PackageChangedOnDisk, SaveAsALinkWritesThroughOnlyWhenItIsItsOwnPath) {
    QTemporaryDir dir;
    const QString target = dir.filePath("a.xlsx"), link = dir.filePath("link.xlsx"), second = dir.filePath("second.xlsx");
    ASSERT_TRUE(QFile::copy(fixture(), target));
    ASSERT_EQ(::symlink("a.xlsx", QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::symlink("a.xlsx", QFile::encodeName(second).constData()), 0);
    auto p = Package::open(link);
    EXPECT_EQ(p->path(), link);
    p->set(kQueueSheet, with_first_id(p->read(kQueueSheet), "id-1", "id-6"));
    p->save_as(link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(package_oracle::openpyxl_cells(target)["대기열"]["A1"], "id-6");
    const QByteArray saved = file_bytes(target);
    p->save_as(second);
    EXPECT_FALSE(QFileInfo(second).isSymLink());
    EXPECT_EQ(file_bytes(target), saved);
    EXPECT_EQ(p->path(), second);
    EXPECT_EQ(package_oracle::openpyxl_cells(second)["대기열"]["A1"], "id-6");
}

// A save says which version it was made from: the version read, also when that is another
// program's (read again after its save), so that whoever read the file before can tell the
// other program's change; a whole file written to another path was made from none.
TEST(PackageChangedOnDisk, OurSavesSayTheVersionTheyWereMadeFrom) {
    QTemporaryDir dir;
    const QString path = dir.filePath("과제.xlsx"), theirs = dir.filePath("theirs.xlsx"), other = dir.filePath("다른.xlsx");
    ASSERT_TRUE(QFile::copy(fixture(), path));
    const file_version::Version known = *ooxml::version_of(path);  // as the teacher's table read it

    auto ours = Package::open(path);
    ours->set(kQueueSheet, with_first_id(ours->read(kQueueSheet), "id-1", "id-9"));
    const file_version::Written first = ours->save();
    ASSERT_TRUE(first.from);
    EXPECT_TRUE(file_version::same(*first.from, known));
    EXPECT_TRUE(file_version::same(first.to, *ooxml::version_of(path)));

    // another program saves a file of its own over it; a package reads that and saves
    ASSERT_TRUE(QFile::copy(fixture(), theirs));
    ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(path).constData()), 0);
    const file_version::Version their_version = *ooxml::version_of(path);
    EXPECT_FALSE(file_version::same(first.to, their_version));
    auto reread = Package::open(path);
    reread->set(kQueueSheet, with_first_id(reread->read(kQueueSheet), "id-1", "id-8"));
    const file_version::Written second = reread->save();
    ASSERT_TRUE(second.from);
    EXPECT_TRUE(file_version::same(*second.from, their_version));
    EXPECT_FALSE(file_version::same(*second.from, first.to));

    // a whole file written to another path
    EXPECT_FALSE(reread->save_as(other).from);
}

// A save puts its file in place by a rename over the old one, which the file system writes
// out before the rename is committed: at no moment does the workbook's name hold anything
// but the old file or the new one, and the old file has no name left once the new one has
// it (it was renamed over, not moved aside).
TEST(PackageChangedOnDisk, ASaveIsRenamedOverTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("과제.xlsx"));
    ASSERT_TRUE(QFile::copy(fixture(), path));
    auto wb = xlsx::Workbook::open(path);
    for (const char* result : {"첫 결과", "둘째 결과"}) {
        const int old_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(old_fd, 0);
        struct stat old {};
        ASSERT_EQ(::fstat(old_fd, &old), 0);
        bool looked = false;
        const ooxml::SaveSeams seams{.after_rename = [&](const QString& target) {
            struct stat now {}, at {};
            ASSERT_EQ(::fstat(old_fd, &now), 0);
            EXPECT_EQ(now.st_nlink, 0u);  // no name left, not even a hidden one of ours
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &at), 0);
            EXPECT_NE(at.st_ino, old.st_ino);
            EXPECT_EQ(files_in(dir.path()), QStringList{QStringLiteral("과제.xlsx")});
            looked = true;
        }};
        wb->sheet(QStringLiteral("대기열")).set_text(1, 3, QString::fromUtf8(result));
        wb->save({.seams = &seams});
        ::close(old_fd);
        EXPECT_TRUE(looked);
        EXPECT_EQ(package_oracle::openpyxl_cells(path)["대기열"]["C1"], result);
    }
}

// A file deleted in the moment between our save's last check and its rename is nobody's
// loss: the save puts the workbook back. A file another program made in the name nothing
// had (ours was deleted before) is not replaced: the save says ChangedOnDisk, leaves nothing
// behind, and the workbook still holds our change, which a save after reading the file
// again adds to theirs.
TEST(PackageChangedOnDisk, AFileDeletedOrMadeJustBeforeOurRenameLosesNothing) {
    enum Other { Deleted, MadeWhereNoneWas };
    struct Case {
        const char* name;
        Other other;
        bool refused;
    };
    for (const Case& c : {Case{"the file deleted", Deleted, false},
                          Case{"a file made where ours was deleted", MadeWhereNoneWas, true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("과제.xlsx"));
        ASSERT_TRUE(QFile::copy(fixture(), path));
        auto wb = xlsx::Workbook::open(path);
        wb->sheet(QStringLiteral("대기열")).set_text(1, 3, QStringLiteral("우리 결과"));
        if (c.other == MadeWhereNoneWas) {
            ASSERT_TRUE(QFile::remove(path));
        }
        bool ran = false;
        const ooxml::SaveSeams seams = before_rename([&](const QString& target) {
            EXPECT_EQ(QFileInfo(target).fileName(), QStringLiteral("과제.xlsx"));
            ran = true;
            if (c.other == Deleted) {
                ASSERT_TRUE(QFile::remove(path));
            }
            if (c.other == MadeWhereNoneWas) their_save(fixture(), path, false);
        });
        const ErrorKind got = save_error([&] { wb->save({.seams = &seams}); });
        EXPECT_TRUE(ran);
        EXPECT_EQ(files_in(dir.path()), QStringList{QStringLiteral("과제.xlsx")});  // no temporary left
        if (!c.refused) {
            EXPECT_EQ(got, kSaved);
            EXPECT_EQ(package_oracle::openpyxl_cells(path)["대기열"]["C1"], "우리 결과");
            continue;
        }
        EXPECT_EQ(got, ErrorKind::ChangedOnDisk);
        auto cells = package_oracle::openpyxl_cells(path);
        EXPECT_EQ(cells["그쪽"]["A1"], "다른 프로그램");
        EXPECT_FALSE(cells["대기열"].contains("C1"));
        // ours is still held: read again, put back, saved beside theirs
        EXPECT_TRUE(wb->modified());
        EXPECT_EQ(wb->sheet(QStringLiteral("대기열")).text(1, 3), QStringLiteral("우리 결과"));
        auto again = xlsx::Workbook::open(path);
        again->sheet(QStringLiteral("대기열")).set_text(1, 3, wb->sheet(QStringLiteral("대기열")).text(1, 3));
        again->save();
        cells = package_oracle::openpyxl_cells(path);
        EXPECT_EQ(cells["그쪽"]["A1"], "다른 프로그램");
        EXPECT_EQ(cells["대기열"]["C1"], "우리 결과");
    }
}

// Another program writes into our new file in the moment after it took its place: that is
// not the version our save wrote. The next save sees the change and writes nothing over it
// (copying from it would put the other program's bytes into entries of ours).
TEST(PackageChangedOnDisk, AnotherProgramsWriteJustAfterOurRenameIsAChange) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("과제.xlsx"));
    ASSERT_TRUE(QFile::copy(fixture(), path));
    auto wb = xlsx::Workbook::open(path);
    wb->sheet(QStringLiteral("대기열")).set_text(1, 3, QStringLiteral("우리 결과"));
    bool ran = false;
    const ooxml::SaveSeams seams{.after_rename = [&](const QString&) {
        ran = true;
        their_save(path, path, false);  // openpyxl writes into the file at the path
    }};
    wb->save({.seams = &seams});
    ASSERT_TRUE(ran);
    wb->sheet(QStringLiteral("대기열")).set_text(2, 3, QStringLiteral("다음 결과"));
    EXPECT_EQ(save_error([&] { wb->save(); }), ErrorKind::ChangedOnDisk);
    EXPECT_EQ(package_oracle::openpyxl_cells(path)["그쪽"]["A1"], "다른 프로그램");
}

// An exclusive save_as takes a name only when nothing has it, up to the moment its file gets
// the name: else Exists, writing nothing and leaving what has the name as it was.
TEST(PackageChangedOnDisk, AnExclusiveSaveAsNeverTakesANameSomethingHas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("과제.xlsx")), copy = dir.filePath(QStringLiteral("복구본.xlsx"));
    ASSERT_TRUE(QFile::copy(fixture(), path));
    auto wb = xlsx::Workbook::open(path);
    wb->sheet(QStringLiteral("대기열")).set_text(1, 3, QStringLiteral("우리 결과"));
    const xlsx::SaveOptions exclusive{.exclusive = true};

    // a file there, a link there (even one to nothing), the workbook's own path
    ASSERT_EQ(::symlink("nowhere.xlsx", QFile::encodeName(dir.filePath("link.xlsx")).constData()), 0);
    for (const QString& taken : {path, dir.filePath("link.xlsx")}) {
        const QByteArray before = file_bytes(taken);
        EXPECT_EQ(save_error([&] { wb->save_as(taken, exclusive); }), ErrorKind::Exists) << taken.toStdString();
        EXPECT_EQ(file_bytes(taken), before);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("link.xlsx")).isSymLink());
    // one made in the moment before the rename
    {
        bool ran = false;
        const ooxml::SaveSeams seams = before_rename([&](const QString&) {
            ran = true;
            their_save(fixture(), copy, false);
        });
        EXPECT_EQ(save_error([&] { wb->save_as(copy, {.exclusive = true, .seams = &seams}); }), ErrorKind::Exists);
        EXPECT_TRUE(ran);
    }
    EXPECT_EQ(package_oracle::openpyxl_cells(copy)["그쪽"]["A1"], "다른 프로그램");
    EXPECT_EQ(files_in(dir.path()), (QStringList{QStringLiteral("과제.xlsx"), QStringLiteral("복구본.xlsx")}));  // no temporary left
    EXPECT_EQ(wb->path(), path);  // still the workbook's

    // a free name: taken, and the workbook belongs to it
    const QString free = dir.filePath(QStringLiteral("복구본_2.xlsx"));
    EXPECT_EQ(save_error([&] { wb->save_as(free, exclusive); }), kSaved);
    EXPECT_EQ(wb->path(), free);
    EXPECT_EQ(package_oracle::openpyxl_cells(free)["대기열"]["C1"], "우리 결과");
    EXPECT_EQ(package_oracle::openpyxl_cells(path)["대기열"].contains("C1"), false);
}

// Two saves to the same new name at the same moment (two program instances naming a recovery
// copy alike): one takes it, the other is told Exists; the file at the name is whole, the
// one that took it.
TEST(PackageChangedOnDisk, OfTwoExclusiveSavesToOneNameOneTakesIt) {
    QTemporaryDir dir;
    for (int round = 0; round < 20; ++round) {
        const QString name = dir.filePath(QStringLiteral("복구본_%1.xlsx").arg(round));
        std::atomic<int> ready{0};
        auto save_one = [&](const char* who, int& outcome) {
            auto p = Package::create();
            p->set("who.xml", who);
            ++ready;
            while (ready.load() < 2) {
            }
            try {
                p->save_as(name, {.exclusive = true});
                outcome = 1;
            } catch (const ooxml::Error& e) {
                outcome = e.kind() == ErrorKind::Exists ? 0 : 2;
            }
        };
        int first = -1, second = -1;
        std::thread a([&] { save_one("first", first); }), b([&] { save_one("second", second); });
        a.join();
        b.join();
        ASSERT_NE(first, 2);
        ASSERT_NE(second, 2);
        EXPECT_EQ(first + second, 1) << round;
        EXPECT_EQ(Package::open(name)->read("who.xml"), first ? "first" : "second");
    }
    EXPECT_EQ(files_in(dir.path()).filter(QStringLiteral(".tolvex-")), QStringList{});
}
