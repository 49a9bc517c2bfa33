#pragma once

// A temporary folder of real files for the platform tests, named and filled by bytes.

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ftw.h>
#include <gtest/gtest.h>

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QFile::encodeName(dir.path());
    }

    // The toolkit removes a folder by decoded names and so misses an item whose name is not UTF-8:
    // the items go by their bytes first, and the folder must then be gone.
    void TearDown() override
    {
        ::nftw(root.constData(), removeBelowTop, 16, FTW_DEPTH | FTW_PHYS);
        EXPECT_TRUE(dir.remove()) << "left behind: " << root.constData();
    }

    QByteArray path(const char* name) const { return root + '/' + name; }

    QByteArray write(const char* name, const QByteArray& bytes) const
    {
        QFile file(QFile::decodeName(path(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    QTemporaryDir dir;
    QByteArray root;

private:
    static int removeBelowTop(const char* path, const struct stat*, int, struct FTW* walk)
    {
        return walk->level == 0 ? 0 : std::remove(path);
    }
};
