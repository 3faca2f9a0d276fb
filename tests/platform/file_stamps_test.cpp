// The rule that tells a version of a file from another, and the lineage of the files this
// process writes (file_stamps): which versions are ours, which another program's.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/file_stamps.h"
#include "platform/ooxml/package.h"

using file_stamps::Digest;
using file_stamps::Stamp;
using file_stamps::Version;

namespace {

// Versions no real file carries, on a fresh device for every case, so that cases never
// meet each other's records in the process-wide store.
struct Fakes {
    uint64_t device;
    Fakes() {
        static std::atomic<uint64_t> next{0xfeed0000};
        device = ++next;
    }
    // File `inode` holding content `content` (its digest), its times `time`.
    Version v(uint64_t inode, uint64_t content, int64_t time = 1) const {
        return Version{Stamp{device, inode, 100, time, time}, Digest{10, 68, 22, content}};
    }
};

}  // namespace

TEST(FileStamps, ChangedByOthersFollowsTheLineageOfOurSavesByContent) {
    enum Kind { Written, WrittenWhole };
    struct Rec {
        Kind kind;
        int version, from;  // indexes into the case's versions
    };
    struct Case {
        const char* name;
        std::vector<Rec> records;
        int known, now;
        bool changed;
    };
    // 0 K the version known, 1 W and 2 W2 written here, 3 X another program's, 4 K touched,
    // 5 W touched, 6 K written into in place at the same size, 7 and 8 K and K touched
    // without a digest
    const Case cases[] = {
        {"the version known itself", {}, 0, 0, false},
        {"touched, a mode changed, linked: only its times moved", {}, 0, 4, false},
        {"written into at the same size", {}, 0, 6, true},
        {"without a digest, its times moved", {}, 7, 8, true},
        {"our save over the version known", {{Written, 1, 0}}, 0, 1, false},
        {"our save, touched since", {{Written, 1, 0}}, 0, 5, false},
        {"our save over the version known, touched first", {{Written, 1, 4}}, 0, 1, false},
        {"two saves of ours over it", {{Written, 1, 0}, {Written, 2, 1}}, 0, 2, false},
        {"our save over a version another program made", {{Written, 1, 3}}, 0, 1, true},
        {"our save after theirs, after ours", {{Written, 1, 0}, {Written, 2, 3}}, 0, 2, true},
        {"our save over a version written into in place", {{Written, 1, 6}}, 0, 1, true},
        {"a file we wrote whole", {{WrittenWhole, 1, 0}}, 0, 1, false},
        {"our save over a file we wrote whole", {{WrittenWhole, 1, 0}, {Written, 2, 1}}, 0, 2, false},
        {"a version nobody recorded", {}, 0, 3, true},
        {"a cycle of records", {{Written, 1, 2}, {Written, 2, 1}}, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fakes f;
        const std::vector<Version> v{f.v(1, 100),
                                     f.v(2, 200),
                                     f.v(3, 300),
                                     f.v(4, 400),
                                     f.v(1, 100, 9),
                                     f.v(2, 200, 9),
                                     f.v(1, 999, 9),
                                     Version{f.v(1, 100).stamp, std::nullopt},
                                     Version{f.v(1, 100, 9).stamp, std::nullopt}};
        for (const Rec& r : c.records)
            file_stamps::record_written(v[r.version], r.kind == Written ? std::optional(v[r.from]) : std::nullopt);
        EXPECT_EQ(file_stamps::changed_by_others_since(v[c.known], v[c.now]), c.changed);
    }
}

TEST(FileStamps, TheLineageOfALongRunHolds) {
    // each result of a run: our save over the last (touched now and then by a sync client)
    const Fakes f;
    const Version known = f.v(1, 1);
    Version last = known, middle;
    for (uint64_t result = 2; result < 1000; ++result) {
        const Version saved = f.v(result, result);
        file_stamps::record_written(saved, last);
        last = result % 7 ? saved : f.v(result, result, 9);
        if (result == 500) middle = saved;
    }
    EXPECT_FALSE(file_stamps::changed_by_others_since(known, last));
    EXPECT_FALSE(file_stamps::changed_by_others_since(middle, last));
    // another program's version in the middle of it
    const Version theirs = f.v(5000, 5000), ours = f.v(5001, 5001);
    file_stamps::record_written(ours, theirs);
    EXPECT_TRUE(file_stamps::changed_by_others_since(known, ours));
    EXPECT_FALSE(file_stamps::changed_by_others_since(theirs, ours));
}

TEST(FileStamps, RecordsAndQueriesFromSeveralThreads) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {  // 400 records in all: none pushed out of the store
                const Fakes f;
                const Version k = f.v(1, 1), w = f.v(2, 2), x = f.v(3, 3);
                file_stamps::record_written(w, k);
                if (file_stamps::changed_by_others_since(k, w)) ++wrong;
                if (!file_stamps::changed_by_others_since(k, x)) ++wrong;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// On a real file: what only moves its times leaves the version we wrote; a change of its
// bytes does not, whatever its times.
TEST(FileStamps, OurFileStaysOursThroughWhatMovesOnlyItsTimes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("책.xlsx"), link = dir.filePath("snapshot");
    const QByteArray native = QFile::encodeName(path);
    auto p = ooxml::Package::create();
    p->set("a.xml", "<a/>");
    p->save_as(path);
    const Version saved = *ooxml::version_of(path);
    ASSERT_TRUE(saved.digest);
    auto still_ours = [&](const char* what) {
        SCOPED_TRACE(what);
        const Version now = *ooxml::version_of(path);
        EXPECT_NE(now.stamp, saved.stamp);
        EXPECT_TRUE(file_stamps::same_content(saved, now));
        EXPECT_FALSE(file_stamps::changed_by_others_since(saved, now));
    };
    ASSERT_EQ(::link(native.constData(), QFile::encodeName(link).constData()), 0);
    still_ours("a hard link made");
    ASSERT_EQ(::unlink(QFile::encodeName(link).constData()), 0);
    still_ours("and removed");
    EXPECT_FALSE(QFile::exists(link));
    ASSERT_EQ(::chmod(native.constData(), 0600), 0);
    still_ours("its mode changed");
    ASSERT_EQ(::setxattr(native.constData(), "user.sync.state", "1", 1, 0), 0) << std::strerror(errno);
    still_ours("an extended attribute set");

    // its bytes changed in place at the same size, its times put back: another's
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype record = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(record, 0);
    bytes[record + 12] = static_cast<char>(bytes[record + 12] ^ 1);  // the entry's time in the directory
    f.seek(0);
    f.write(bytes);
    f.close();
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    const Version theirs = *ooxml::version_of(path);
    EXPECT_TRUE(theirs.stamp.same_file_and_size(saved.stamp));
    ASSERT_TRUE(theirs.digest);  // a zip still
    EXPECT_TRUE(file_stamps::changed_by_others_since(saved, theirs));
}
