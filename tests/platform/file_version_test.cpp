// The rule that tells a version of a file from another (file_version): on versions taken
// apart, and on a real file held open.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/file_version.h"
#include "platform/ooxml/package.h"

using file_version::Digest;
using file_version::Stamp;
using file_version::Version;

TEST(FileVersion, TheRuleOnVersionsTakenApart) {
    // A fixed version for every case to differ from; the case with inode 8 shows that 7 is its
    // inode, 100 its size and 10 its times.
    const Version base{Stamp{1, 7, 100, 10, 10}, Digest{10, 68, 22, 0xabc}};
    // Copies base and applies one change, so each case differs from base only in the fields its
    // name gives.
    auto with = [&](auto change) {
        Version v = base;
        change(v);
        return v;
    };
    struct Case {
        const char* name;
        Version other;
        bool same;
    };
    // Taken together the cases set the rule: moved times count as the same version only when both
    // have a digest and the digests match; another size or inode never does; an identical stamp
    // matches even without a digest.
    const Case cases[] = {
        {"the same stamp", base, true},
        {"times alone moved, the same digest", with([](Version& v) { v.stamp.mtime_ns = v.stamp.ctime_ns = 99; }), true},
        {"the inode change time alone moved, the same digest", with([](Version& v) { v.stamp.ctime_ns = 99; }), true},
        {"times moved, another digest", with([](Version& v) { v.stamp.ctime_ns = 99, v.digest->crc = 1; }), false},
        {"another size", with([](Version& v) { v.stamp.size = 101, v.stamp.ctime_ns = 99; }), false},
        {"another file with the same digest", with([](Version& v) { v.stamp.inode = 8; }), false},
        {"times moved, no digest", with([](Version& v) { v.stamp.ctime_ns = 99, v.digest.reset(); }), false},
        {"the same stamp, no digest", with([](Version& v) { v.digest.reset(); }), true},
    };
    // same is checked in both argument orders, so it must not depend on which version comes first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(file_version::same(base, c.other), c.same);
        EXPECT_EQ(file_version::same(c.other, base), c.same);
    }
}

// On a real file: what only moves its times leaves the version we wrote; a change of its
// bytes does not, whatever its times.
TEST(FileVersion, OurFileStaysOursThroughWhatMovesOnlyItsTimes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("책.xlsx"), link = dir.filePath("snapshot");
    const QByteArray native = QFile::encodeName(path);
    auto p = ooxml::Package::create();
    p->set("a.xml", "<a/>");
    p->save_as(path);
    const Version saved = *ooxml::version_of(path);
    ASSERT_TRUE(saved.digest);
    // The descriptor stays open through every change below, so Held sees the file itself even
    // while other links to it are added and removed.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Held pairs the open descriptor with the version saved; the checks expect its unchanged() to
    // follow the same rule as file_version::same.
    const file_version::Held held(fd, saved);
    auto still_ours = [&](const char* what) {
        SCOPED_TRACE(what);
        const Version now = *ooxml::version_of(path);
        // Each change must move the stamp (the inode change time at least); otherwise the check
        // that follows would pass without testing anything.
        EXPECT_NE(now.stamp, saved.stamp);
        EXPECT_TRUE(file_version::same(saved, now));
        EXPECT_TRUE(held.unchanged());
    };
    // A hard link and its removal change only the link count and the inode change time, never the
    // bytes.
    ASSERT_EQ(::link(native.constData(), QFile::encodeName(link).constData()), 0);
    still_ours("a hard link made");
    ASSERT_EQ(::unlink(QFile::encodeName(link).constData()), 0);
    still_ours("and removed");
    EXPECT_FALSE(QFile::exists(link));
    ASSERT_EQ(::chmod(native.constData(), 0600), 0);
    still_ours("its mode changed");
    // The error text is printed because a file system without user extended attributes refuses
    // this call.
    ASSERT_EQ(::setxattr(native.constData(), "user.sync.state", "1", 1, 0), 0) << std::strerror(errno);
    still_ours("an extended attribute set");

    // its bytes changed in place at the same size, its times put back: another's
    struct stat st {};
    // The times are read before writing so they can be set back afterwards, leaving only the bytes
    // as a sign of change.
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // "PK\x01\x02" begins a zip central-directory record; the last one found belongs to the last
    // entry.
    const qsizetype record = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(record, 0);
    // Offset 12 of a central-directory record is the entry's modification time; flipping its
    // lowest bit changes the content but not the file size.
    bytes[record + 12] = static_cast<char>(bytes[record + 12] ^ 1);  // the entry's time in the directory
    f.seek(0);
    f.write(bytes);
    f.close();
    // utimensat can restore access and modification times, but not the inode change time, which
    // moves anyway.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    const Version theirs = *ooxml::version_of(path);
    // Inode, size and modification time all match the saved stamp, so only the digest can show
    // that the bytes changed.
    EXPECT_EQ(theirs.stamp.inode, saved.stamp.inode);
    EXPECT_EQ(theirs.stamp.size, saved.stamp.size);
    EXPECT_EQ(theirs.stamp.mtime_ns, saved.stamp.mtime_ns);
    ASSERT_TRUE(theirs.digest);  // a zip still
    EXPECT_FALSE(file_version::same(saved, theirs));
    // The held descriptor must see the change as well.
    EXPECT_FALSE(held.unchanged());
}
