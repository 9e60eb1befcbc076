#include "platform/tray/IconThemeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A face-like picture: see-through corners, half-transparent edge, opaque colours.
QImage Picture(int size, QColor hand = Qt::red) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.drawEllipse(0, 0, size - 1, size - 1);
    painter.setPen(hand);
    painter.drawLine(size / 2, size / 2, size / 2, 0);
    return image;
}

// Equal pixel for pixel, as straight (not premultiplied) ARGB.
bool SamePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

TEST(UncompressedPng, IsReadBackPixelForPixel) {
    // 1 by 1; the panel sizes; 200 by 200 needs more than one stored block (65,535 bytes).
    for (const int size : {1, 16, 22, 64, 200}) {
        const QImage picture = Picture(size);
        const QImage read = QImage::fromData(UncompressedPng(picture), "PNG");
        ASSERT_FALSE(read.isNull()) << size;
        EXPECT_EQ(read.size(), picture.size());
        EXPECT_TRUE(SamePixels(read, picture)) << size;
    }
    // Premultiplied and opaque pictures are stored with straight alpha as well.
    for (const QImage::Format format :
         {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        const QImage picture = Picture(22).convertToFormat(format);
        const QImage read = QImage::fromData(UncompressedPng(picture), "PNG");
        ASSERT_FALSE(read.isNull()) << format;
        EXPECT_TRUE(SamePixels(read, picture)) << format;
    }
}

class IconThemeFolderTest : public ::testing::Test {
protected:
    QTemporaryDir Parent;
    IconThemeFolder Folder{Parent.path()};
    const std::vector<int> Sizes{16, 22, 48};

    std::vector<QImage> Pictures(QColor hand) const {
        std::vector<QImage> pictures;
        for (const int size : Sizes)
            pictures.push_back(Picture(size, hand));
        return pictures;
    }
    QString File(int size, const QString& name) const {
        return QStringLiteral("%1/hicolor/%2x%2/apps/%3.png")
            .arg(Folder.Path())
            .arg(size)
            .arg(name);
    }
};

TEST_F(IconThemeFolderTest, EachPictureIsPutUnderANewNameAtEverySizeAndTheOneBeforeLastGoes) {
    ASSERT_FALSE(Folder.Path().isEmpty());
    EXPECT_TRUE(Folder.Path().startsWith(Parent.path()));
    std::vector<QString> names;
    for (const QColor hand : {Qt::red, Qt::blue, Qt::green}) {
        ASSERT_TRUE(Folder.Put(Pictures(hand)));
        names.push_back(Folder.Name());
        for (std::size_t i = 0; i < Sizes.size(); ++i)
            EXPECT_TRUE(SamePixels(QImage(File(Sizes[i], Folder.Name())), Pictures(hand)[i]))
                << Sizes[i];
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    // A panel may still be loading the pictures before the last; those before them are gone.
    for (const int size : Sizes) {
        EXPECT_FALSE(QFile::exists(File(size, names[0])));
        EXPECT_TRUE(QFile::exists(File(size, names[1])));
    }
}

TEST_F(IconThemeFolderTest, TheIndexListsEverySizeAsAFixedFolder) {
    ASSERT_TRUE(Folder.Put(Pictures(Qt::red)));
    QFile index(Folder.Path() + QStringLiteral("/hicolor/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(index.readAll()),
              QStringLiteral("[Icon Theme]\nName=Hicolor\n"
                             "Directories=16x16/apps,22x22/apps,48x48/apps\n"
                             "\n[16x16/apps]\nSize=16\nType=Fixed\n"
                             "\n[22x22/apps]\nSize=22\nType=Fixed\n"
                             "\n[48x48/apps]\nSize=48\nType=Fixed\n"));
}

// waybar loads again only from a theme whose folders' times moved, and pictures come more than
// once a second when sizes change.
TEST_F(IconThemeFolderTest, TheFoldersTimesMoveOnAtEveryPictureEvenWithinASecond) {
    const auto times = [this] {
        return std::pair(QFileInfo(Folder.Path()).lastModified(),
                         QFileInfo(Folder.Path() + QStringLiteral("/hicolor")).lastModified());
    };
    ASSERT_TRUE(Folder.Put(Pictures(Qt::red)));
    const auto first = times();
    ASSERT_TRUE(Folder.Put(Pictures(Qt::blue)));
    const auto second = times();
    EXPECT_GT(second.first, first.first);
    EXPECT_GT(second.second, first.second);
}

TEST_F(IconThemeFolderTest, APictureThatCannotBeWrittenLeavesTheNameAsItWas) {
    ASSERT_TRUE(Folder.Put(Pictures(Qt::red)));
    const QString name = Folder.Name();
    // A file where the folder of a new size would go.
    QFile blocker(Folder.Path() + QStringLiteral("/hicolor/32x32"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(Folder.Put({Picture(16), Picture(32)}));
    EXPECT_EQ(Folder.Name(), name);
    EXPECT_TRUE(QFile::exists(File(16, name)));
}

// A panel shows one size; which one it reads is seen as it reads it.
TEST_F(IconThemeFolderTest, ThePanelsReadsAreToldBySizeAndItsOwnWritingIsNot) {
    ASSERT_TRUE(Folder.Put(Pictures(Qt::red)));
    EXPECT_TRUE(Folder.TakeSizesRead().empty());
    for (const int size : {22, 48}) {
        QFile file(File(size, Folder.Name()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        file.readAll();
    }
    EXPECT_EQ(Folder.TakeSizesRead(), (std::set<int>{22, 48}));
    EXPECT_TRUE(Folder.TakeSizesRead().empty()) << "each read told once";
}

// A panel looking for a size not put this time finds the nearest in the index.
TEST_F(IconThemeFolderTest, ASizeNotPutAgainStaysInTheIndex) {
    ASSERT_TRUE(Folder.Put(Pictures(Qt::red)));
    ASSERT_TRUE(Folder.Put({Picture(22)}));
    QFile index(Folder.Path() + QStringLiteral("/hicolor/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_TRUE(index.readAll().contains("Directories=16x16/apps,22x22/apps,48x48/apps\n"));
    EXPECT_TRUE(QFile::exists(File(22, Folder.Name())));
    EXPECT_FALSE(QFile::exists(File(16, Folder.Name())));
}

TEST(IconThemeFolder, AFolderThatCannotBeMadeHasNoPathAndTakesNoPicture) {
    IconThemeFolder folder(QStringLiteral("/nonexistent/folder"));
    EXPECT_TRUE(folder.Path().isEmpty());
    EXPECT_FALSE(folder.Put({Picture(16)}));
    EXPECT_TRUE(folder.Name().isEmpty());
}

} // namespace
