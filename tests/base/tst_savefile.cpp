// The one crash-safe file writer: a new file is complete or absent, an old
// one keeps its bytes on any failure, the caller gets the system's reason,
// and new files are private to their owner while old ones keep their mode.
#include "base/savefile.h"
#include "tests/common/fsfaults.h"

#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace kelvor;

namespace {

QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

mode_t ModeOf(const QString& name)
{
    struct stat st {};
    if (::stat(QFile::encodeName(name).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

class TestSaveFile : public QObject {
    Q_OBJECT

private slots:
    void newFileIsCompleteAndPrivate()
    {
        const mode_t old = ::umask(0); // the most permissive umask there is
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("new.std"));
        const QString reason = WriteFileSafely(name, QByteArray("payload"));
        ::umask(old);
        QCOMPARE(reason, QString());
        QCOMPARE(ReadAll(name), QByteArray("payload"));
        QCOMPARE(ModeOf(name), mode_t(0600));
    }

    void existingFileKeepsItsPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0644") << 0644;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0660") << 0660;
    }
    void existingFileKeepsItsPermissions()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("old.ini"));
        QCOMPARE(WriteFileSafely(name, QByteArray("old")), QString());
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), mode_t(mode)), 0);
        QCOMPARE(WriteFileSafely(name, QByteArray("new")), QString());
        QCOMPARE(ReadAll(name), QByteArray("new"));
        QCOMPARE(ModeOf(name), mode_t(mode));
    }

    // Each failure leaves the old bytes and only them, and says why.
    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("full disk") << "full";
        QTest::newRow("read-only folder") << "readonly";
        QTest::newRow("writer gives up") << "writer";
    }
    void failureKeepsTheOldFile()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("kelvor.xml"));
        QCOMPARE(WriteFileSafely(name, QByteArray("old content")), QString());
        const QByteArray big(256 * 1024, 'x');
        QString reason;
        bool replaced = false;
        if (fault == QLatin1String("full")) {
            test::TFullDisk full(1024);
            QVERIFY(full.Active());
            reason = WriteFileSafely(name, big, [&replaced] { replaced = true; });
        } else if (fault == QLatin1String("readonly")) {
            test::TReadOnlyFolder ro(dir.path());
            if (!ro.Active())
                QSKIP("the folder cannot be made read-only here");
            reason = WriteFileSafely(name, big, [&replaced] { replaced = true; });
        } else {
            reason = WriteFileSafely(
                name, [](QIODevice& d) { return d.write("half") == 4 && false; },
                [&replaced] { replaced = true; });
        }
        if (fault != QLatin1String("writer"))
            QVERIFY2(!reason.isEmpty(), "a failure must say why");
        QVERIFY(!replaced);
        QCOMPARE(ReadAll(name), QByteArray("old content"));
        // No temporary file is left beside the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("kelvor.xml")});
    }

    void fullDiskGivesTheSystemsReason()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("report.docx"));
        test::TFullDisk full(1024);
        QVERIFY(full.Active());
        const QString reason = WriteFileSafely(name, QByteArray(64 * 1024, 'x'));
        QVERIFY2(reason.contains(QStringLiteral("large")) ||
                     reason.contains(QStringLiteral("space")),
                 qPrintable(reason));
        QVERIFY(!QFile::exists(name));
    }

    void missingFolderIsReported()
    {
        QTemporaryDir dir;
        const QString reason = WriteFileSafely(
            dir.filePath(QStringLiteral("no/such/folder/file.std")), QByteArray("x"));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!WriteFileSafely(QString(), QByteArray("x")).isEmpty());
    }

    // The hook runs after the content is complete and before the rename: the
    // target still holds the old bytes then.
    void beforeReplaceSeesTheOldTarget()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("kelvor.xml"));
        QCOMPARE(WriteFileSafely(name, QByteArray("first")), QString());
        QByteArray seen;
        QCOMPARE(WriteFileSafely(name, QByteArray("second"), [&] { seen = ReadAll(name); }),
                 QString());
        QCOMPARE(seen, QByteArray("first"));
        QCOMPARE(ReadAll(name), QByteArray("second"));
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
