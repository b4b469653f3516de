// Saving survives being killed: a child process saves one kind of file over
// and over, alternating between two versions, and is killed (SIGKILL) at
// random moments. After every kill the file under its name must load and be
// exactly one of the two versions, never a mix or a truncated file; for the
// directory the backup must hold a complete earlier version as well.
#include "app/settingsfile.h"
#include "base/inifile.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "directory/manlist.h"
#include "persist/baselist.h"
#include "savecontent.h"
#include "tests/report/docxtest.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace kelvor;

namespace {

QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What must be equal between two saves of one version: the bytes, but for a
// report every part except the document properties, which carry the time of
// saving and the name of the program that saved.
QByteArray Comparable(TSaveKind kind, const QByteArray& bytes)
{
    if (kind != TSaveKind::Report)
        return bytes;
    const QMap<QString, QByteArray> parts = test::ReadZip(bytes);
    QByteArray out;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        if (!it.key().startsWith(QLatin1String("docProps/")))
            out += it.key().toUtf8() + '\0' + it.value() + '\0';
    return out;
}

// Which version the bytes are; -1 for neither.
int VersionOf(const QByteArray& bytes, const QByteArray ref[2])
{
    return bytes == ref[0] ? 0 : bytes == ref[1] ? 1 : -1;
}

} // namespace

class TestKillSave : public QObject {
    Q_OBJECT

    // Loads the file as the program does and tells which version it holds:
    // -1 when it does not load or is neither.
    static int LoadedVersion(TSaveKind kind, const QString& file, const QByteArray ref[2])
    {
        switch (kind) {
        case TSaveKind::Procedure: {
            TZazoProcedure proc;
            try {
                if (!proc.LoadFromFile(file))
                    return -1;
            } catch (const std::exception&) {
                return -1;
            }
            QBuffer again;
            again.open(QIODevice::WriteOnly);
            proc.SaveToStream(&again);
            return VersionOf(again.data(), ref);
        }
        case TSaveKind::Directory: {
            auto list = TBaseItem::Make<TManList>();
            if (!list->LoadFromFile(file))
                return -1;
            const int people = list->Count();
            return people == MakeDirectoryVersion(0)->Count()   ? 0
                   : people == MakeDirectoryVersion(1)->Count() ? 1
                                                                : -1;
        }
        case TSaveKind::Settings: {
            Settings() = TSettingsValues();
            LineA = -1;
            NormalizeZero = -1;
            if (!LoadSettings(file))
                return -1;
            const TSettingsValues got = Settings();
            const int a = LineA, z = NormalizeZero;
            for (int v = 0; v < 2; ++v) {
                SetSettingsVersion(v);
                if (got.DoctorFIO == Settings().DoctorFIO &&
                    got.PacientFIO == Settings().PacientFIO &&
                    got.Birthday == Settings().Birthday &&
                    got.FootLength == Settings().FootLength && a == LineA && z == NormalizeZero)
                    return v;
            }
            return -1;
        }
        case TSaveKind::Placement: {
            const TIniFile ini(file);
            for (int v = 0; v < 2; ++v)
                if (ini.ReadString(QStringLiteral("TfdlgMan0"), QStringLiteral("ActiveControl")) ==
                        PlacementMark(v) &&
                    ini.ReadString(QStringLiteral("TfdlgMan299"),
                                   QStringLiteral("ActiveControl")) == PlacementMark(v))
                    return v;
            return -1;
        }
        case TSaveKind::Report: {
            const QString text = QString::fromUtf8(
                test::ReadZip(ReadAll(file)).value(QStringLiteral("word/document.xml")));
            for (int v = 0; v < 2; ++v) {
                const QStringList lines =
                    ReportText(v).split(QLatin1Char('\r'), Qt::SkipEmptyParts);
                if (text.contains(QStringLiteral(">%1<").arg(lines.first())) &&
                    text.contains(QStringLiteral(">%1<").arg(lines.last())) &&
                    !text.contains(QStringLiteral("Отчёт версии %1").arg(1 - v)))
                    return v;
            }
            return -1;
        }
        }
        return -1;
    }

private slots:
    void killedWhileSaving_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("procedure") << "procedure"
                                   << "p.std";
        QTest::newRow("directory with backup") << "directory"
                                               << "kelvor.xml";
        QTest::newRow("settings") << "settings"
                                  << "kelvor.ini";
        QTest::newRow("window placement") << "placement"
                                          << "placement.ini";
        QTest::newRow("report") << "report"
                                << "отчёт.docx";
    }

    void killedWhileSaving()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        TSaveKind k;
        QVERIFY(SaveKindFromName(kind, k));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("ref"));

        // The two versions as the program writes them, and how long a save takes.
        QByteArray ref[2];
        QElapsedTimer timer;
        timer.start();
        for (int v = 0; v < 2; ++v) {
            const QString r = dir.filePath(QStringLiteral("ref/%1.%2").arg(v).arg(name));
            QVERIFY(SaveVersion(k, v, r));
            ref[v] = Comparable(k, ReadAll(r));
        }
        const qint64 saveMs = std::max<qint64>(2, timer.elapsed() / 2);
        QVERIFY(ref[0].size() > ref[1].size());
        QVERIFY(ref[0] != ref[1]);

        const QString file = dir.filePath(name);
        const QString backup = TBaseList::BackupFileName(file);
        const bool withBackup = k == TSaveKind::Directory;
        // Version 0 under the name, version 1 as its backup.
        QVERIFY(SaveVersion(k, 1, file));
        QVERIFY(SaveVersion(k, 0, file));
        int current = 0;

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u, one save takes about %lld ms", seed, saveMs);

        QElapsedTimer total;
        total.start();
        int kills = 0, completedSaves = 0, backupCaughtUp = 0, leftovers = 0;
        int seen[2] = {0, 0};
        // 30 kills, or fewer when the time is up (but never fewer than 5).
        while (kills < 30 && (kills < 5 || total.elapsed() < 20000)) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QStringLiteral(KELVOR_SAVE_LOOP),
                        {kind, file, QString::number(1 - current)});
            QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
            // Also on a failed check: no save loop outlives its round.
            const auto stop = qScopeGuard([&child] {
                child.kill();
                child.waitForFinished(30000);
            });
            // Waits for 0, 1 or 2 completed saves in turn, then a random part
            // of up to two more: the kill lands anywhere in a save.
            const int waitSaves = kills % 3;
            int lines = 0;
            QElapsedTimer step;
            step.start();
            while (lines < 1 + waitSaves && step.elapsed() < 60000) {
                if (!child.canReadLine() && !child.waitForReadyRead(1000)) {
                    QVERIFY2(child.state() == QProcess::Running, "the save loop ended");
                    continue;
                }
                while (child.canReadLine() && lines < 1 + waitSaves) {
                    child.readLine();
                    ++lines;
                }
            }
            QVERIFY2(lines == 1 + waitSaves, "the save loop made no progress in 60 s");
            completedSaves += waitSaves;
            QThread::usleep(random.bounded(quint32(2 * saveMs * 1000 + 1)));
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            QVERIFY2(child.exitStatus() == QProcess::CrashExit, "the save loop was not killed");
            ++kills;

            const bool hasName = QFile::exists(file);
            const bool hasBackup = withBackup && QFile::exists(backup);
            if (hasName) {
                const int v = VersionOf(Comparable(k, ReadAll(file)), ref);
                QVERIFY2(v >= 0, qPrintable(QStringLiteral("kill %1: \"%2\" is neither version "
                                                           "(%3 bytes)")
                                                .arg(kills)
                                                .arg(name)
                                                .arg(QFileInfo(file).size())));
                QCOMPARE(LoadedVersion(k, file, ref), v);
                current = v;
            } else {
                QFAIL(qPrintable(QStringLiteral("kill %1: \"%2\" is gone").arg(kills).arg(name)));
            }
            if (hasBackup) {
                const int b = VersionOf(Comparable(k, ReadAll(backup)), ref);
                QVERIFY2(b >= 0,
                         qPrintable(
                             QStringLiteral("kill %1: the backup is neither version").arg(kills)));
                // Between renewing the backup and putting the new file in
                // place, both hold the old version; otherwise the backup is
                // the version before the file's.
                if (b == current)
                    ++backupCaughtUp;
                auto list = TBaseItem::Make<TManList>();
                QVERIFY(list->LoadFromFile(file));
                QCOMPARE(list->LoadedFileName(), file);
            } else {
                QVERIFY(!withBackup);
            }
            ++seen[current];

            // The new file of a killed save stays beside the old one; it is
            // never under the file's name. Cleared so the folder stays small.
            const QStringList names = QDir(dir.path()).entryList(QDir::Files);
            for (const QString& n : names) {
                const QString path = dir.filePath(n);
                if (path != file && path != backup) {
                    ++leftovers;
                    QFile::remove(path);
                }
            }
        }
        qInfo("%d kills in %lld ms after %d completed saves: version 0 left %d times, "
              "version 1 %d times, backup equal to the file %d times, %d unfinished new files",
              kills, total.elapsed(), completedSaves, seen[0], seen[1], backupCaughtUp, leftovers);
        QVERIFY(kills >= 5);
        QVERIFY(completedSaves > 0);
    }
};

QTEST_GUILESS_MAIN(TestKillSave)
#include "tst_killsave.moc"
