// The data folder: the environment variable moves it, otherwise the
// executable's folder when writable.
#include "base/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;

class TestDataFolder : public QObject {
    Q_OBJECT

private slots:
    void environmentMovesTheFolder()
    {
        QTemporaryDir dir;
        const QString sub = dir.filePath(QStringLiteral("data"));
        qputenv("KELVOR_DATA_DIR", sub.toLocal8Bit());
        QCOMPARE(DataFolder(), QDir(sub).absolutePath());
        QVERIFY(QFileInfo(sub).isDir()); // made when missing
        QCOMPARE(DataFilePath(QStringLiteral(".xml")), sub + QStringLiteral("/tst_datafolder.xml"));
        QCOMPARE(DataFilePath(QStringLiteral("Resources.lng")), sub + QStringLiteral("/Resources.lng"));
        qunsetenv("KELVOR_DATA_DIR");
    }

    void executableFolderWhenWritable()
    {
        qunsetenv("KELVOR_DATA_DIR");
        // The test runs from the build tree, which is writable.
        QCOMPARE(DataFolder(), QCoreApplication::applicationDirPath());
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
