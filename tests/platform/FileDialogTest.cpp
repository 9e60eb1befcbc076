#include "platform/windows/Dialogs.h"
#include "platform/windows/QtDialogs.h"

#include <QFile>
#include <QFileSystemModel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

using namespace platform;
using testing::UnorderedElementsAreArray;

namespace {

// A folder of files as this platform has them: programs and sounds mostly without extension.
class FileChooserListing : public testing::Test {
protected:
    FileChooserListing() {
        for (const QString& name : Names) {
            QFile file(Folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        }
    }

    // The file names the chooser lists for filter, read from the chooser's own model once it
    // shows as many as expected or a few seconds have passed.
    QStringList Listed(const QString& filter, const QString& entry, qsizetype expected) {
        const std::unique_ptr<QFileDialog> dialog =
            MakeFileDialog({QStringLiteral("choose"), QtNameFilters(filter), Folder.path(), {}});
        dialog->selectNameFilter(entry);
        auto* model = dialog->findChild<QFileSystemModel*>();
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        EXPECT_TRUE(model && view);
        if (!model || !view)
            return {};
        // The model reads the folder on a thread of its own.
        QStringList names;
        const auto read = [&] {
            names.clear();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row)
                names.push_back(model->fileName(model->index(row, 0, root)));
            return names.size() >= expected && model->filePath(root) == Folder.path();
        };
        // Too few after the wait is the finding the comparison reports.
        static_cast<void>(QTest::qWaitFor(read, 5000));
        // A file listed late would show here too.
        QTest::qWait(100);
        read();
        return names;
    }

    QTemporaryDir Folder;
    const QStringList Names = {QStringLiteral("xclock"), QStringLiteral("chime"),
                               QStringLiteral("bell.wav"), QStringLiteral("notes.txt"),
                               QStringLiteral("setup.exe")};
};

TEST_F(FileChooserListing, AllFilesListsNamesWithoutADotToo) {
    const struct {
        const char* filter;
        const char* entry;
        QStringList listed;
    } cases[] = {
        {"ｳｪｰﾌﾞﾌｧｲﾙ(*.wav)|*.wav|全てのﾌｧｲﾙ(*.*)|*.*", "全てのﾌｧｲﾙ (*)", Names},
        {"実行ﾌｧｲﾙ(*.exe;*.com;*.bat)|*.exe;*.com;*.bat|全てのﾌｧｲﾙ(*.*)|*.*", "全てのﾌｧｲﾙ (*)",
         Names},
        {"ｳｪｰﾌﾞﾌｧｲﾙ(*.wav)|*.wav|全てのﾌｧｲﾙ(*.*)|*.*",
         "ｳｪｰﾌﾞﾌｧｲﾙ (*.wav)",
         {QStringLiteral("bell.wav")}},
    };
    for (const auto& [filter, entry, listed] : cases)
        EXPECT_THAT(Listed(QString::fromUtf8(filter), QString::fromUtf8(entry), listed.size()),
                    UnorderedElementsAreArray(listed))
            << entry;
}

} // namespace
