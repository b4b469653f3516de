// Window placement in the placement file: the keys written, the placement
// restored on first show, a placement off the screen moved back onto it, and
// the INI file keeping what else it holds.
#include "base/inifile.h"
#include "widgets/formstorage.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;

class TstFormStorage : public QObject {
    Q_OBJECT

private slots:
    void savesTheKeys();
    void restoresOnFirstShowAndSavesOnHide();
    void placementMovedBackOntoTheScreen_data();
    void placementMovedBackOntoTheScreen();
    void badPlacementIsIgnored();
    void iniKeepsOtherSections();

private:
    QString File(const QString& name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

void TstFormStorage::savesTheKeys()
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("Edit1"));
    form.setGeometry(100, 120, 300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    edit->setFocus();

    TFormStorage storage(&form);
    storage.SetIniFileName(File(QStringLiteral("sub/Recorder_Unknown.ini")));
    storage.SetIniSection(QStringLiteral("fdlgMan"));
    QVERIFY(storage.SavePlacement());

    QFile f(storage.IniFileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    QCOMPARE(text, QStringLiteral("[fdlgMan]\r\nFlags=0\r\nShowCmd=1\r\nPixelsPerInch=%1\r\n"
                                  "MinMaxPos=-1,-1,-1,-1\r\nNormPos=100,120,400,320\r\n"
                                  "Visible=1\r\nActiveControl=Edit1\r\n\r\n")
                       .arg(form.logicalDpiY()));
}

void TstFormStorage::restoresOnFirstShowAndSavesOnHide()
{
    const QString file = File(QStringLiteral("show.ini"));
    {
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("W"), QStringLiteral("NormPos"),
                        QStringLiteral("50,60,250,210"));
        ini.WriteString(QStringLiteral("W"), QStringLiteral("ActiveControl"),
                        QStringLiteral("Edit2"));
        QVERIFY(ini.UpdateFile());
    }
    QWidget form;
    new QLineEdit(&form);
    auto* edit2 = new QLineEdit(&form);
    edit2->setObjectName(QStringLiteral("Edit2"));
    auto* storage = new TFormStorage(&form);
    storage->SetIniFileName(file);
    storage->SetIniSection(QStringLiteral("W"));
    storage->SetActive(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.geometry(), QRect(50, 60, 200, 150));
    QCOMPARE(form.focusWidget(), edit2);

    form.setGeometry(70, 80, 220, 160);
    form.hide();
    QCOMPARE(TIniFile(file).ReadString(QStringLiteral("W"), QStringLiteral("NormPos")),
             QStringLiteral("70,80,290,240"));
    QCOMPARE(TIniFile(file).ReadBool(QStringLiteral("W"), QStringLiteral("Visible"), true), false);
}

void TstFormStorage::placementMovedBackOntoTheScreen_data()
{
    QTest::addColumn<QRect>("stored");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("far right and down")
        << QRect(screen.right() + 4000, screen.bottom() + 3000, 400, 300);
    QTest::newRow("above and left") << QRect(-5000, -700, 400, 300);
    QTest::newRow("half off the right edge") << QRect(screen.right() - 100, 10, 400, 300);
    QTest::newRow("larger than the screen")
        << QRect(0, 0, screen.width() * 2, screen.height() + 50);
}

void TstFormStorage::placementMovedBackOntoTheScreen()
{
    QFETCH(QRect, stored);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString file = File(QStringLiteral("off.ini"));
    TIniFile ini(file);
    ini.WriteString(QStringLiteral("W"), QStringLiteral("NormPos"),
                    QStringLiteral("%1,%2,%3,%4")
                        .arg(stored.left())
                        .arg(stored.top())
                        .arg(stored.left() + stored.width())
                        .arg(stored.top() + stored.height()));
    QVERIFY(ini.UpdateFile());

    QWidget form;
    TFormStorage storage(&form);
    storage.SetIniFileName(file);
    storage.SetIniSection(QStringLiteral("W"));
    QVERIFY(storage.RestorePlacement());
    QVERIFY2(screen.contains(form.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                              .arg(form.x())
                                                              .arg(form.y())
                                                              .arg(form.width())
                                                              .arg(form.height())));
    if (stored.width() <= screen.width())
        QCOMPARE(form.size(), stored.size());
}

void TstFormStorage::badPlacementIsIgnored()
{
    const QString file = File(QStringLiteral("bad.ini"));
    TIniFile ini(file);
    ini.WriteString(QStringLiteral("W"), QStringLiteral("NormPos"), QStringLiteral("1,2,x,4"));
    ini.WriteString(QStringLiteral("V"), QStringLiteral("NormPos"), QStringLiteral("10,10,5,5"));
    QVERIFY(ini.UpdateFile());
    QWidget form;
    form.setGeometry(11, 12, 130, 140);
    TFormStorage storage(&form);
    storage.SetIniFileName(file);
    for (const char* section : {"W", "V", "missing"}) {
        storage.SetIniSection(QLatin1String(section));
        QVERIFY(!storage.RestorePlacement());
        QCOMPARE(form.geometry(), QRect(11, 12, 130, 140));
    }
}

void TstFormStorage::iniKeepsOtherSections()
{
    const QString file = File(QStringLiteral("keep.ini"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written by an older program: Windows-1251.
    f.write(
        "; comment\r\n[Other]\r\nKey=\xc7\xed\xe0\xf7\xe5\xed\xe8\xe5\r\n[fdlgMan]\r\nflags=7\r\n");
    f.close();

    TIniFile ini(file);
    QCOMPARE(ini.ReadString(QStringLiteral("other"), QStringLiteral("KEY")),
             QStringLiteral("Значение"));
    ini.WriteInteger(QStringLiteral("FDLGMAN"), QStringLiteral("Flags"), 0);
    ini.WriteString(QStringLiteral("fdlgMan"), QStringLiteral("ActiveControl"),
                    QStringLiteral("Grid"));
    QVERIFY(ini.UpdateFile());

    const TIniFile back(file);
    QCOMPARE(back.ReadString(QStringLiteral("Other"), QStringLiteral("Key")),
             QStringLiteral("Значение"));
    QCOMPARE(back.ReadInteger(QStringLiteral("fdlgMan"), QStringLiteral("Flags"), -1), 0);
    QCOMPARE(back.ReadString(QStringLiteral("fdlgMan"), QStringLiteral("ActiveControl")),
             QStringLiteral("Grid"));
    QCOMPARE(back.ReadInteger(QStringLiteral("fdlgMan"), QStringLiteral("Missing"), 42), 42);
}

QTEST_MAIN(TstFormStorage)
#include "tst_formstorage.moc"
