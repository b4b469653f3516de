// The data folder: the environment variable moves it, otherwise the
// executable's folder when writable; an installed copy or one whose folder is
// not writable keeps its files in a per-user folder only its owner may enter,
// and finds the language file shipped in the package's data folder.
//
// The installed-copy cases copy this test program into a temporary tree and
// run it there with --print-data-folder.
#include "base/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvor;

namespace {

const char kProbe[] = "--print-data-folder";

// The permission bits of a file, as stat reports them.
int Mode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

struct TProbeResult {
    QString Folder;
    QString LanguageFile;
    bool ExeDirWritable = false;
};

} // namespace

class TestDataFolder : public QObject {
    Q_OBJECT

    QTemporaryDir FTmp;
    QString FHome; // XDG_DATA_HOME of the copies
    int FRun = 0;

    // Copies this program to ABinDir (made) and runs it there with AEnv added.
    // A copy run by root loses its power to write into folders it lacks
    // permission for, as an ordinary user has none.
    TProbeResult RunCopy(const QString& ABinDir, const QStringList& AEnv = {})
    {
        TProbeResult r;
        [&] {
            QVERIFY(QDir().mkpath(ABinDir));
            const QString copy = QDir(ABinDir).filePath(QStringLiteral("kelvor"));
            if (!QFileInfo::exists(copy))
                QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("KELVOR_DATA_DIR"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), FHome);
            for (const QString& kv : AEnv)
                env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
            p.setProcessEnvironment(env);
            p.setChildProcessModifier([] {
                // Root passes permission checks; without these capabilities
                // (also after exec) it meets them like anyone else.
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
            });
            p.start(copy, {QString::fromLatin1(kProbe)});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
            const QStringList lines =
                QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 4);
            r = {lines[0], lines[1], lines[2] == QLatin1String("1")};
        }();
        return r;
    }

private slots:
    void init()
    {
        QVERIFY(FTmp.isValid());
        FHome = FTmp.filePath(QStringLiteral("home-") + QString::number(++FRun));
    }

    void environmentMovesTheFolder()
    {
        QTemporaryDir dir;
        const QString sub = dir.filePath(QStringLiteral("data"));
        qputenv("KELVOR_DATA_DIR", sub.toLocal8Bit());
        QCOMPARE(DataFolder(), QDir(sub).absolutePath());
        QVERIFY(QFileInfo(sub).isDir()); // made when missing
        QCOMPARE(DataFilePath(QStringLiteral(".xml")), sub + QStringLiteral("/tst_datafolder.xml"));
        QCOMPARE(DataFilePath(QStringLiteral("Resources.lng")),
                 sub + QStringLiteral("/Resources.lng"));
        QCOMPARE(ReadDataFilePath(QStringLiteral("Resources.lng")),
                 sub + QStringLiteral("/Resources.lng"));
        qunsetenv("KELVOR_DATA_DIR");
    }

    void executableFolderWhenWritable()
    {
        qunsetenv("KELVOR_DATA_DIR");
        // The test runs from the build tree, which is writable and has no
        // package data folder.
        QCOMPARE(DataFolder(), QCoreApplication::applicationDirPath());
        QCOMPARE(PackageDataFolder(), QString());
    }

    void installedCopyUsesPerUserFolder()
    {
        const QString prefix = FTmp.filePath(QStringLiteral("usr"));
        const QString shipped = prefix + QStringLiteral("/share/kelvor/Resources.lng");
        QVERIFY(QDir().mkpath(QFileInfo(shipped).path()));
        QVERIFY(WriteFile(shipped, "[Russian]\n"));
        // Its binary folder is writable here (this user made it), as /usr/bin
        // is for root: an installed copy still never writes there.
        const TProbeResult r = RunCopy(prefix + QStringLiteral("/bin"));
        const QString user = FHome + QStringLiteral("/kelvor");
        QCOMPARE(r.Folder, user);
        QCOMPARE(Mode(user), 0700);
        QCOMPARE(r.LanguageFile, shipped);

        // A language file of the user's own wins over the shipped one.
        QVERIFY(WriteFile(user + QStringLiteral("/Resources.lng"), "[English]\n"));
        QCOMPARE(RunCopy(prefix + QStringLiteral("/bin")).LanguageFile,
                 user + QStringLiteral("/Resources.lng"));

        // KELVOR_DATA_DIR still moves everything, the language file included.
        const QString moved = FTmp.filePath(QStringLiteral("moved"));
        const TProbeResult m =
            RunCopy(prefix + QStringLiteral("/bin"), {QStringLiteral("KELVOR_DATA_DIR=") + moved});
        QCOMPARE(m.Folder, moved);
        QCOMPARE(m.LanguageFile, moved + QStringLiteral("/Resources.lng"));
    }

    void unwritableProgramFolderUsesPerUserFolder()
    {
        const QString bin = FTmp.filePath(QStringLiteral("opt/kelvor"));
        RunCopy(bin); // copies the program
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther |
                                               QFile::ExeOther));
        const TProbeResult r = RunCopy(bin);
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (r.ExeDirWritable)
            QSKIP("cannot take away the right to write into the program's folder here");
        QCOMPARE(r.Folder, FHome + QStringLiteral("/kelvor"));
        QCOMPARE(Mode(r.Folder), 0700);
        QVERIFY(r.LanguageFile.startsWith(r.Folder + QLatin1Char('/')));
    }

    void existingPerUserFolderKeepsItsPermissions()
    {
        const QString user = FHome + QStringLiteral("/kelvor");
        QVERIFY(QDir().mkpath(user));
        QVERIFY(::chmod(QFile::encodeName(user).constData(), 0750) == 0);
        const QString prefix = FTmp.filePath(QStringLiteral("usr2"));
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("/share/kelvor")));
        QCOMPARE(RunCopy(prefix + QStringLiteral("/bin")).Folder, user);
        QCOMPARE(Mode(user), 0750);
    }
};

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], kProbe) == 0) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        out << DataFolder() << '\n'
            << ReadDataFilePath(QStringLiteral("Resources.lng")) << '\n'
            << (::access(QFile::encodeName(QCoreApplication::applicationDirPath()).constData(),
                         W_OK) == 0
                    ? '1'
                    : '0')
            << '\n';
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestDataFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datafolder.moc"
