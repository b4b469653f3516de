// The Linux backend degrades to "no devices" without hidraw nodes or without
// permission to them; it never crashes.
#include "device/hidcontroller.h"
#include "device/platform/linux/linuxbackend.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <unistd.h>

using namespace kelvor;

class TestLinuxBackend : public QObject {
    Q_OBJECT

private slots:
    // On this machine's real libraries: whatever is present is listed with
    // an identity, a node that cannot be opened is not readable, and a node
    // that does not exist fails with the system's code.
    void realLibrariesListWhatIsThere()
    {
        TLinuxHidBackend backend;
        QVERIFY(backend.IsHidapiLoaded());
        QVERIFY(backend.IsUdevLoaded());
        const QList<THidDeviceInfo> list = backend.Enumerate();
        QSet<QByteArray> paths;
        for (const THidDeviceInfo& info : list) {
            QVERIFY(!info.Path.isEmpty());
            QVERIFY(!info.Instance.isEmpty());
            QVERIFY(!paths.contains(info.Path)); // one entry per node
            paths.insert(info.Path);
        }
        THidDeviceInfo missing;
        missing.Path = "/dev/kelvor-no-such-hidraw";
        QVERIFY(!backend.CanOpenReadWrite(missing));
        quint32 error = 0;
        QVERIFY(!backend.OpenReader(missing, error));
        QVERIFY(error != 0);
        QVERIFY(!SysErrorMessage(error).isEmpty());
    }

    // What a hidraw node owned by root looks like to a user without the
    // udev rule: not readable, and opening it reports the system's code.
    void nodeWithoutPermissionIsNotReadable()
    {
        if (geteuid() == 0)
            QSKIP("root opens any node");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hidraw-root-only"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::Permissions()));
        TLinuxHidBackend backend;
        THidDeviceInfo info;
        info.Path = path.toLocal8Bit();
        QVERIFY(!backend.CanOpenReadWrite(info));
        quint32 error = 0;
        QVERIFY(!backend.OpenReader(info, error));
        QCOMPARE(error, quint32(EACCES));
    }

    void controllerOnTheSystemStartsAndStops()
    {
        int changes = 0;
        auto ctl = std::make_unique<THidController>(std::make_unique<TLinuxHidBackend>());
        ctl->SetOnDeviceChange([&](QObject*) { ++changes; });
        ctl->SetOnDeviceData([](THidDevice*, quint8, const quint8*, quint16) {});
        QTRY_COMPARE_WITH_TIMEOUT(changes, 1, 5000);
        // Every device present is checked out; only readable ones get a thread.
        for (int i = 0; i < ctl->Count(); ++i) {
            THidDevice* d = nullptr;
            QVERIFY(ctl->CheckOutByIndex(d, i));
            QCOMPARE(d->ReadThread() != nullptr, d->HasReadWriteAccess());
        }
        ctl.reset();
    }
};

QTEST_GUILESS_MAIN(TestLinuxBackend)
#include "tst_linuxbackend.moc"
