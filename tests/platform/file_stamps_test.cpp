// The lineage of the files this process writes (file_stamps): which versions are ours,
// which another program's.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/file_stamps.h"
#include "platform/ooxml/package.h"

using file_stamps::Stamp;

namespace {

// Stamps no real file carries, a fresh device for every use, so that cases never meet
// each other's records in the process-wide store.
Stamp fake(uint64_t inode, int64_t ctime = 1) {
    static std::atomic<uint64_t> device{0xfeed0000};
    static thread_local uint64_t dev = 0;
    if (inode == 0) dev = ++device;  // inode 0: start a new case
    return Stamp{dev, inode, 100, 7, ctime};
}

}  // namespace

TEST(FileStamps, ChangedByOthersFollowsTheLineageOfOurSaves) {
    // names: K the version known (read), W/W2 written here, T touched, X another's
    enum Kind { Written, WrittenWhole, Equivalent };
    struct Rec {
        Kind kind;
        int stamp, from;  // indexes into the case's stamps
    };
    struct Case {
        const char* name;
        std::vector<Rec> records;
        int known, now;
        bool changed;
    };
    // stamps: 0 K, 1 W, 2 W2, 3 T, 4 X, 5 Y
    const Case cases[] = {
        {"the version known itself", {}, 0, 0, false},
        {"our save over the version known", {{Written, 1, 0}}, 0, 1, false},
        {"two saves of ours over it", {{Written, 1, 0}, {Written, 2, 1}}, 0, 2, false},
        {"our save over a version another program made", {{Written, 1, 4}}, 0, 1, true},
        {"our save after theirs, after ours", {{Written, 1, 0}, {Written, 2, 4}}, 0, 2, true},
        {"a file we wrote whole", {{WrittenWhole, 1, 0}}, 0, 1, false},
        {"our save over a file we wrote whole", {{WrittenWhole, 1, 0}, {Written, 2, 1}}, 0, 2, false},
        {"touched, found the same", {{Equivalent, 3, 0}}, 0, 3, false},
        {"touched, then saved over by us", {{Equivalent, 3, 0}, {Written, 1, 3}}, 0, 1, false},
        {"touched after another's change", {{Equivalent, 3, 4}}, 0, 3, true},
        {"a version nobody recorded", {}, 0, 4, true},
        {"a cycle of records", {{Written, 1, 2}, {Written, 2, 1}}, 0, 1, true},
        {"a cycle of equivalents", {{Equivalent, 3, 5}, {Equivalent, 5, 3}}, 0, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Stamp> s;
        s.push_back(fake(0));
        for (uint64_t i = 1; i < 6; ++i) s.push_back(fake(i));
        for (const Rec& r : c.records) {
            if (r.kind == Written) file_stamps::record_written(s[r.stamp], s[r.from]);
            if (r.kind == WrittenWhole) file_stamps::record_written(s[r.stamp], std::nullopt);
            if (r.kind == Equivalent) file_stamps::record_equivalent(s[r.stamp], s[r.from]);
        }
        EXPECT_EQ(file_stamps::changed_by_others_since(s[c.known], s[c.now]), c.changed);
    }
}

TEST(FileStamps, TheLineageOfALongRunHolds) {
    // each result of a run: our save over the last, the backup's link made and removed
    const Stamp known = fake(0);
    Stamp last = known, middle;
    uint64_t n = 1;
    for (int result = 0; result < 1000; ++result) {
        const Stamp saved = fake(n++), linked = fake(n++), unlinked = fake(n++);
        file_stamps::record_written(saved, last);
        file_stamps::record_equivalent(linked, saved);
        file_stamps::record_equivalent(unlinked, linked);
        last = unlinked;
        if (result == 500) middle = saved;
    }
    EXPECT_FALSE(file_stamps::changed_by_others_since(known, last));
    EXPECT_FALSE(file_stamps::changed_by_others_since(middle, last));
    // another program's version in the middle of it
    const Stamp theirs = fake(n++), ours = fake(n++);
    file_stamps::record_written(ours, theirs);
    EXPECT_TRUE(file_stamps::changed_by_others_since(known, ours));
    EXPECT_FALSE(file_stamps::changed_by_others_since(theirs, ours));
}

TEST(FileStamps, SameContentAndWrittenHereFollowEquivalencesOnly) {
    const Stamp k = fake(0), w = fake(1), t = fake(2), x = fake(3);
    file_stamps::record_written(w, k);
    file_stamps::record_equivalent(t, w);
    EXPECT_TRUE(file_stamps::written_here(w));
    EXPECT_TRUE(file_stamps::written_here(t));  // touched (or linked) since we wrote it
    EXPECT_FALSE(file_stamps::written_here(k));
    EXPECT_FALSE(file_stamps::written_here(x));
    EXPECT_TRUE(file_stamps::same_content(w, t));
    EXPECT_FALSE(file_stamps::same_content(k, w));  // a save is new content
    EXPECT_FALSE(file_stamps::same_content(t, w));  // equivalences lead back, not forward
}

TEST(FileStamps, RecordsAndQueriesFromSeveralThreads) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {  // 400 records in all: none pushed out of the store
                const Stamp k = fake(0), w = fake(1), x = fake(2);
                file_stamps::record_written(w, k);
                if (file_stamps::changed_by_others_since(k, w)) ++wrong;
                if (!file_stamps::changed_by_others_since(k, x)) ++wrong;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(FileStamps, OurSaveAndOurHardLinksLeaveTheFileOurs) {
    QTemporaryDir dir;
    const QString path = dir.filePath("책.xlsx"), link = dir.filePath("snapshot");
    auto p = ooxml::Package::create();
    p->set("a.xml", "<a/>");
    p->save_as(path);
    // the stamp recorded is the file's after its rename into place
    const Stamp saved = *file_stamps::of(path);
    EXPECT_TRUE(file_stamps::written_here(saved));

    ASSERT_TRUE(file_stamps::link_same_version(path, link));
    const Stamp linked = *file_stamps::of(path);
    EXPECT_NE(linked, saved);  // a link moves the inode change time
    EXPECT_TRUE(file_stamps::written_here(linked));
    EXPECT_FALSE(file_stamps::changed_by_others_since(saved, linked));
    ASSERT_TRUE(file_stamps::unlink_same_version(link));
    const Stamp unlinked = *file_stamps::of(path);
    EXPECT_NE(unlinked, linked);
    EXPECT_TRUE(file_stamps::same_content(saved, unlinked));
    EXPECT_FALSE(file_stamps::changed_by_others_since(saved, unlinked));
    EXPECT_FALSE(QFile::exists(link));

    // a name already there is not replaced (the caller decides), errno says why
    QFile(link).open(QIODevice::WriteOnly);
    EXPECT_FALSE(file_stamps::link_same_version(path, link));
    EXPECT_EQ(errno, EEXIST);

    // another program's change of the mode alone is not ours
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(file_stamps::changed_by_others_since(saved, *file_stamps::of(path)));
}
