// The settings file and the command line of the program's start.
#include "app/cmdline.h"
#include "app/settingsfile.h"
#include "base/clock.h"
#include "core/settings.h"
#include "base/cp1251.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;

class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString Write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("kelvor.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void init()
    {
        ResetMeasurementSettings();
        Settings() = TSettingsValues();
        QLocale::setDefault(QLocale::c());
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("debug");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("/debug") << QStringList{QStringLiteral("/debug")} << true;
        QTest::newRow("no slash") << QStringList{QStringLiteral("DEBUG")} << false;
        QTest::newRow("with value")
            << QStringList{QStringLiteral("/DEBUG"), QStringLiteral("1")} << true;
        QTest::newRow("after others") << QStringList{QStringLiteral("x"), QStringLiteral("/Other"),
                                                     QStringLiteral("v"), QStringLiteral("/DEBUG")}
                                      << true;
        QTest::newRow("final dot") << QStringList{QStringLiteral("/DEBUG.")} << true;
        QTest::newRow("other switch") << QStringList{QStringLiteral("/DEBUGGER")} << false;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, debug);
        args.prepend(QStringLiteral("kelvor"));
        const QString text = GetCommandLineText(args);
        QCOMPARE(!FindSwitch(QStringLiteral("DEBUG"), text, QString()).isEmpty(), debug);
    }

    void switchValues()
    {
        QCOMPARE(FindSwitch(QStringLiteral("debug"), QStringLiteral("/DEBUG"), QStringLiteral("d")),
                 QStringLiteral(" "));
        QCOMPARE(FindSwitch(QStringLiteral("A"), QStringLiteral("/a  x y /b z"), QString()),
                 QStringLiteral("x y "));
        QCOMPARE(FindSwitch(QStringLiteral("B"), QStringLiteral("/a \"q / r\" /b z"), QString()),
                 QStringLiteral("z "));
        QCOMPARE(FindSwitch(QStringLiteral("A"), QStringLiteral("/a \" q / r \" /b"), QString()),
                 QStringLiteral("q / r "));
        QCOMPARE(FindSwitch(QStringLiteral("C"), QStringLiteral("/a /b"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        QString text = QStringLiteral("  /name value /next");
        QCOMPARE(ParseSwitchName(text), QStringLiteral("NAME"));
        QCOMPARE(ParseSwitchValue(text), QStringLiteral("value"));
        QCOMPARE(text, QStringLiteral("/next"));
    }

    void savesTheSixKeysInOrder()
    {
        Settings().DoctorFIO = QStringLiteral("Петров П.П.");
        Settings().PacientFIO = QStringLiteral("Иванов");
        Settings().Birthday = 18000.5;
        Settings().FootLength = 255;
        LineA = 30;
        NormalizeZero = 0;
        const QString path = dir.filePath(QStringLiteral("out.ini"));
        QVERIFY(SaveSettings(path));
        QCOMPARE(Read(path),
                 QByteArray("[GLOBAL]\r\nDoctorFIO=") + UnicodeToCp1251(u"Петров П.П.") +
                     "\r\nPacientFIO=" + UnicodeToCp1251(u"Иванов") +
                     "\r\nBirthday=18000.5\r\nFootLength=255\r\nOffsetA=30\r\nZeroMode=0\r\n");
        // The user's decimal separator.
        QLocale::setDefault(QLocale(QLocale::Russian));
        QVERIFY(SaveSettings(path));
        QVERIFY(Read(path).contains("Birthday=18000,5\r\n"));
    }

    void roundTripAcrossLocales()
    {
        Settings().Birthday = 20123.25;
        Settings().PacientFIO = QStringLiteral("Ольга «Ё» Åsa"); // Å is outside the code page
        QLocale::setDefault(QLocale(QLocale::German));
        const QString path = dir.filePath(QStringLiteral("rt.ini"));
        QVERIFY(SaveSettings(path));
        Settings() = TSettingsValues();
        QLocale::setDefault(QLocale::c());
        QVERIFY(LoadSettings(path));
        QCOMPARE(Settings().Birthday, 20123.25);
        QCOMPARE(Settings().PacientFIO, QStringLiteral("Ольга «Ё» Åsa"));
    }

    void loadRules()
    {
        TManualClock clock(45000.75);
        TClockGuard guard(&clock);
        QVERIFY(!LoadSettings(dir.filePath(QStringLiteral("missing.ini"))));
        QCOMPARE(Settings().Birthday, 0.0); // untouched without a file

        const QString path =
            Write(QByteArray("[GLOBAL]\r\nDoctorFIO=") + UnicodeToCp1251(u"Сидоров") +
                  "\r\nFootLength=abc\r\nOffsetA=40\r\nZeroMode=0\r\n"
                  "[OTHER]\r\nPacientFIO=nobody\r\n");
        LineA = 25;
        QVERIFY(LoadSettings(path));
        QCOMPARE(Settings().DoctorFIO, QStringLiteral("Сидоров"));
        QCOMPARE(Settings().PacientFIO, QStringLiteral("Пациент")); // other section ignored
        QCOMPARE(Settings().Birthday, 45000.75);                    // missing key: now
        QCOMPARE(Settings().FootLength, 270);                       // not a number: kept
        QCOMPARE(LineA, 40);
        QCOMPARE(NormalizeZero, 0);
    }

    void readOnlyFileIsReplaced()
    {
        const QString path = Write("[GLOBAL]\r\nFootLength=111\r\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
        Settings().FootLength = 222;
        QVERIFY(SaveSettings(path));
        QVERIFY(Read(path).contains("FootLength=222"));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
