// The one INI file: blanks around names and values, the first of duplicate
// keys, both encodings, either decimal separator, and the written layout.
#include "base/cp1251.h"
#include "base/inifile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readsWhatTheFileSays_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("blanks around name and value")
            << QByteArray("[S]\r\n  Name  =  value with blanks  \r\n") << "Name"
            << "value with blanks";
        QTest::newRow("tab after =") << QByteArray("[S]\nName=\tv\t\n") << "Name"
                                     << "v";
        QTest::newRow("first duplicate wins")
            << QByteArray("[S]\r\nName=first\r\nName=second\r\n") << "Name"
            << "first";
        QTest::newRow("duplicate in another letter case")
            << QByteArray("[s]\r\nNAME=first\r\n[S]\r\nname=second\r\n") << "Name"
            << "first";
        QTest::newRow("Windows-1251") << QByteArray("[S]\r\nName=\xcf\xe5\xf2\xf0\xee\xe2\r\n")
                                      << "Name" << QStringLiteral("Петров");
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[S]\r\nName=\xe2\x84\x96 5\r\n")
                                        << "Name" << QStringLiteral("№ 5");
        QTest::newRow("comment and key outside a section")
            << QByteArray("Name=none\r\n; Name=comment\r\n[S]\r\n") << "Name"
            << "<default>";
        QTest::newRow("empty value") << QByteArray("[S]\r\nName=\r\n") << "Name"
                                     << "";
    }
    void readsWhatTheFileSays()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const TIniFile ini = TIniFile::FromBytes(text);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), key, QStringLiteral("<default>")), value);
    }

    void numbers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("integer");
        QTest::newRow("point") << QByteArray("[S]\nF=18000.5\nI=12\n") << 18000.5 << 12;
        QTest::newRow("comma and blanks")
            << QByteArray("[S]\nF = 18000,5 \nI = 12 \n") << 18000.5 << 12;
        QTest::newRow("not numbers") << QByteArray("[S]\nF=abc\nI=1x\n") << -1.0 << -1;
        QTest::newRow("first duplicate") << QByteArray("[S]\nF=1\nF=2\nI=3\nI=4\n") << 1.0 << 3;
    }
    void numbers()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, number);
        QFETCH(int, integer);
        const TIniFile ini = TIniFile::FromBytes(text);
        QCOMPARE(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("F"), -1), number);
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("I"), -1), integer);
    }

    // Writing changes the first of duplicate keys, the one that is read.
    void writeChangesTheKeyThatIsRead()
    {
        TIniFile ini = TIniFile::FromBytes("[S]\r\nName=first\r\nName=second\r\n");
        ini.WriteString(QStringLiteral("s"), QStringLiteral("NAME"), QStringLiteral("new"));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("Name")),
                 QStringLiteral("new"));
        QCOMPARE(ini.Bytes(), QByteArray("[S]\r\nName=new\r\nName=second\r\n\r\n"));
    }

    void writtenLayoutAndEncoding()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("kelvor.ini"));
        TIniFile ini = TIniFile::FromBytes(QByteArray(), name);
        ini.SetBlankLineAfterSection(false);
        ini.WriteString(QStringLiteral("GLOBAL"), QStringLiteral("DoctorFIO"),
                        QStringLiteral("Петров"));
        ini.WriteInteger(QStringLiteral("GLOBAL"), QStringLiteral("FootLength"), 255);
        QVERIFY(ini.UpdateFile());
        QCOMPARE(TIniFile(name).Bytes(), QByteArray("[GLOBAL]\r\nDoctorFIO=") +
                                             UnicodeToCp1251(u"Петров") +
                                             "\r\nFootLength=255\r\n\r\n");
        // A text the code page cannot hold: UTF-8 with a byte-order mark, and
        // read back the same.
        ini.WriteString(QStringLiteral("GLOBAL"), QStringLiteral("DoctorFIO"),
                        QStringLiteral("Øre №"));
        QVERIFY(ini.UpdateFile());
        const TIniFile back(name);
        QVERIFY(back.Bytes().startsWith("\xEF\xBB\xBF"));
        QCOMPARE(back.ReadString(QStringLiteral("GLOBAL"), QStringLiteral("DoctorFIO")),
                 QStringLiteral("Øre №"));
    }

    void failedWriteSaysWhy()
    {
        QTemporaryDir dir;
        TIniFile ini =
            TIniFile::FromBytes(QByteArray(), dir.filePath(QStringLiteral("no/such/x.ini")));
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("K"), 1);
        QString reason;
        QVERIFY(!ini.UpdateFile(&reason));
        QVERIFY(!reason.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
