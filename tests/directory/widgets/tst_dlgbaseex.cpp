// The frame of the directory dialogs: its parts, OK and Cancel, the name of
// its base form component, and the placement restored from the placement file,
// moved back onto the screen, and saved on close.
#include "directory/widgets/dlgbaseex.h"

#include "dirdlgfixture.h"

#include "base/inifile.h"
#include "widgets/formstorage.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace kelvor;
using namespace dirdlgtest;

class TstDlgBaseEx : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void frame();
    void okAndCancel();
    void namedAfterTheDialog();
    void moveOntoScreen_data();
    void moveOntoScreen();
    void placementMovedBackOntoTheScreen();
    void placementSavedOnClose();

private:
    TDataDir FDataDir;
};

void TstDlgBaseEx::initTestCase()
{
    QVERIFY(FDataDir.IsValid());
}

void TstDlgBaseEx::init()
{
    TFmBase probe(nullptr);
    QFile::remove(probe.IniFileName());
}

void TstDlgBaseEx::frame()
{
    TfdlgBaseEx dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Grab(&dialog, QStringLiteral("fdlgBaseEx"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("fdlgBaseEx"));
    QCOMPARE(dialog.lblCaption->text(), QStringLiteral("Заголовок"));
    QCOMPARE(dialog.btnCancel->text(), QStringLiteral("Отмена"));
    QVERIFY(dialog.btnOk->isDefault());
    QCOMPARE(dialog.Panel3->width(), 48);
    QCOMPARE(dialog.Panel4->height(), 19);
    QCOMPARE(dialog._Panel1->height(), 49);
    QCOMPARE(dialog.btnOk->size(), QSize(92, 25));
    // The buttons at the bottom right, OK first.
    QVERIFY(dialog.btnOk->geometry().right() < dialog.btnCancel->geometry().left());
    QVERIFY(dialog.width() -
                dialog._Panel1->mapTo(&dialog, dialog.btnCancel->geometry().topRight()).x() <
            20);

    // The banner's gradient starts white darkened by 2 %, the caption strip
    // is grey.
    const QImage banner = dialog.PaintBox3->grab().toImage();
    QCOMPARE(banner.pixelColor(0, 0), QColor(250, 250, 250));
    QVERIFY(banner.pixelColor(0, banner.height() - 1).red() < 250);
    QCOMPARE(dialog.Panel4->grab().toImage().pixelColor(2, 2), QColor(141, 142, 143));
}

void TstDlgBaseEx::okAndCancel()
{
    TfdlgBaseEx dialog;
    dialog.show();
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());

    dialog.show();
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TstDlgBaseEx::namedAfterTheDialog()
{
    TfdlgBaseEx first(nullptr, QStringLiteral("fdlgMan"));
    TfdlgBaseEx second(nullptr, QStringLiteral("fdlgMan"));
    QCOMPARE(first.FBase->Name(), QStringLiteral("fdlgMan"));
    QCOMPARE(second.FBase->IniSection(), QStringLiteral("fdlgMan1"));
    QCOMPARE(QFileInfo(first.FBase->IniFileName()).absolutePath(),
             QFileInfo(FDataDir.Path() + QLatin1Char('/') +
                       QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName())
                 .absoluteFilePath());
}

void TstDlgBaseEx::moveOntoScreen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("topLeft");

    const QRect fullHd(0, 0, 1920, 1080);
    QTest::newRow("inside") << QRect(100, 100, 400, 300) << fullHd << QPoint(100, 100);
    QTest::newRow("past the right edge")
        << QRect(1800, 100, 400, 300) << fullHd << QPoint(1520, 100);
    QTest::newRow("past the bottom") << QRect(10, 900, 400, 300) << fullHd << QPoint(10, 780);
    QTest::newRow("above and left") << QRect(-50, -20, 400, 300) << fullHd << QPoint(0, 0);
    QTest::newRow("wider than the screen") << QRect(100, 0, 2000, 300) << fullHd << QPoint(0, 0);
    QTest::newRow("second screen")
        << QRect(3100, 10, 400, 300) << QRect(1920, 0, 1280, 1024) << QPoint(2800, 10);
}

void TstDlgBaseEx::moveOntoScreen()
{
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(QPoint, topLeft);
    const QRect moved = TfdlgBaseEx::MoveOntoScreen(window, screen);
    QCOMPARE(moved.topLeft(), topLeft);
    QCOMPARE(moved.size(), window.size());
}

void TstDlgBaseEx::placementMovedBackOntoTheScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TfdlgBaseEx dialog(nullptr, QStringLiteral("fdlgMan"));
    {
        // Stored on a wider screen: 100 pixels in from its right edge.
        TIniFile ini(dialog.FBase->IniFileName());
        const QRect stored(screen.right() - 100, screen.top() + 50, 420, 280);
        ini.WriteString(QStringLiteral("fdlgMan"), QStringLiteral("NormPos"),
                        QStringLiteral("%1,%2,%3,%4")
                            .arg(stored.left())
                            .arg(stored.top())
                            .arg(stored.left() + stored.width())
                            .arg(stored.top() + stored.height()));
        QVERIFY(ini.UpdateFile());
    }
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect frame = dialog.frameGeometry();
    QCOMPARE(dialog.size(), QSize(420, 280));
    QCOMPARE(frame.left() + frame.width(), screen.left() + screen.width());
    QCOMPARE(dialog.geometry().top(), screen.top() + 50);
}

void TstDlgBaseEx::placementSavedOnClose()
{
    TfdlgBaseEx dialog(nullptr, QStringLiteral("fdlgManEdit"));
    const QString file = dialog.FBase->IniFileName();
    {
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("1"));
        QVERIFY(ini.UpdateFile());
    }
    // A read-only placement file does not keep the placement from being saved.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.setGeometry(30, 40, 400, 300);
    dialog.reject();

    QVERIFY(QFile::permissions(file) & QFile::WriteOwner);
    const TIniFile ini(file);
    QCOMPARE(ini.ReadString(QStringLiteral("fdlgManEdit"), QStringLiteral("NormPos")),
             QStringLiteral("30,40,430,340"));
    QCOMPARE(ini.ReadString(QStringLiteral("Other"), QStringLiteral("Key")), QStringLiteral("1"));
}

QTEST_MAIN(TstDlgBaseEx)
#include "tst_dlgbaseex.moc"
