/*
 * Checks atomic_file on two paths: copy_file replaces the whole target, and a copy from a missing
 * source reports an error and creates nothing; an owner-only write gives no read permission to
 * group or others and leaves only the one file in the directory.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/atomic_file.h"

TEST(AtomicFile, CopyReplacesTargetAndFailsCleanly) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.xlsx"), b = dir.filePath("b.xlsx");
    QByteArray data(3 * 1024 * 1024 + 17, '\0');
    // More than 3 MiB of a repeating byte pattern, so a copy that is short or shifted shows as a
    // mismatch.
    for (int i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31);
    ASSERT_TRUE(atomic_file::write(a, data));
    ASSERT_TRUE(atomic_file::write(b, "old and longer than nothing"));
    QString error;
    ASSERT_TRUE(atomic_file::copy_file(a, b, &error)) << error.toStdString();
    bool ok = false;
    EXPECT_EQ(atomic_file::read(b, &ok), data);
    EXPECT_FALSE(atomic_file::copy_file(dir.filePath("missing.xlsx"), dir.filePath("c.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("c.xlsx")));
}

TEST(AtomicFile, OwnerOnlyWriteLeavesNoTemporaryFile) {
    QTemporaryDir dir;
    const QString p = dir.filePath("credentials.enc");
    ASSERT_TRUE(atomic_file::write(p, "secret", atomic_file::Readers::OwnerOnly));
    EXPECT_EQ(QFileInfo(p).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}
