// The About page: texts, the "Демо" box, the link labels and the developer
// panel behind the service key. This executable carries no version block, so
// the version label shows its prefix alone.
#include "base/prompt.h"
#include "app/widgets/about.h"
#include "app/verinfo.h"
#include "widgets/windowservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

using namespace kelvor;

namespace {

void Grab(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("KELVOR_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QKeyEvent Key(Qt::Key key, Qt::KeyboardModifiers mods)
{
    return QKeyEvent(QEvent::KeyPress, key, mods);
}

const Qt::KeyboardModifiers kService = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;

} // namespace

class TstAbout : public QObject {
    Q_OBJECT

public slots:
    void openUrl(const QUrl& url) { FOpened << url.toString(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void texts();
    void linksOpenTheirAddress();
    void developerPanel_data();
    void developerPanel();
    void hidingAsksNothing();
    void otherKeysDoNothing();
    void ownKeysWhenAlone();

private:
    QStringList FOpened;
};

void TstAbout::initTestCase()
{
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openUrl");
}

void TstAbout::cleanupTestCase()
{
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void TstAbout::texts()
{
    TfmAbout about;
    about.resize(560, 420);
    QCOMPARE(GetVersionText(false), QString());
    QCOMPARE(about.lbVersion->text(), QStringLiteral("Версия \"Омуста\" "));
    QVERIFY(about.lbVersion->font().bold());
    QCOMPARE(about.Label17->text(), QStringLiteral("Кельвор"));
    QVERIFY(about.Label17->font().bold());
    QCOMPARE(about.Label17->palette().color(QPalette::WindowText), QColor(0, 85, 0));
    QCOMPARE(about.Label3->text(), QStringLiteral("Регистратор смещения центра тяжести"));
    QCOMPARE(about.lblWinVersion->text(), TfmAbout::OsNameAndVersion());
    if (QFile::exists(QStringLiteral("/etc/os-release")))
        QVERIFY(!about.lblWinVersion->text().isEmpty());
    QCOMPARE(about.Label7->text(), TfmAbout::LoggedOnUserName());
    QVERIFY(!about.Label7->text().isEmpty());
    QCOMPARE(about.cbxDemoData->text(), QStringLiteral("Демо"));
    QVERIFY(!about.cbxDemoData->isChecked());
    QCOMPARE(about.Shape2->palette().color(QPalette::WindowText), QColor(72, 72, 72));
    QVERIFY(about.pnDev->isHidden());
    QVERIFY(about.Memo1->isReadOnly());
    QCOMPARE(about.Memo1->frameShape(), QFrame::NoFrame);
    QCOMPARE(about.palette().color(QPalette::Window), QColor(Qt::white));
    // The link labels: hand cursor; their highlight colour went navy with the fonts.
    for (QLabel* link : {about.Label6, about.Label8}) {
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    }
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    Grab(&about, QStringLiteral("about"));
}

void TstAbout::linksOpenTheirAddress()
{
    TfmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    FOpened.clear();
    QTest::mouseClick(about.Label6, Qt::LeftButton);
    QTest::mouseClick(about.Label8, Qt::LeftButton);
    QTest::mouseClick(about.Label3, Qt::LeftButton);
    QCOMPARE(FOpened, (QStringList{TfmAbout::LinkAddress(about.Label6->text()),
                                   TfmAbout::LinkAddress(about.Label8->text())}));
    QVERIFY(FOpened[0].startsWith(QLatin1String("http")));
    QVERIFY(FOpened[1].startsWith(QLatin1String("mailto:")));
    QCOMPARE(TfmAbout::LinkAddress(QStringLiteral("a@b.example")),
             QStringLiteral("mailto:a@b.example"));
    QCOMPARE(TfmAbout::LinkAddress(QStringLiteral("www.b.example")),
             QStringLiteral("http://www.b.example"));
}

void TstAbout::developerPanel_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("shown");
    QTest::newRow("password") << "KT93.WQ" << true;
    QTest::newRow("wrong letter case") << "kt93.wq" << false;
    QTest::newRow("blank after") << "KT93.WQ " << false;
    QTest::newRow("cancelled") << QString() << false;
}

void TstAbout::developerPanel()
{
    QFETCH(QString, answer);
    QFETCH(bool, shown);
    TfmAbout about;
    TPromptLog log;
    log.InputAnswers << answer;
    QKeyEvent key = Key(Qt::Key_F12, kService);
    QVERIFY(about.FormKeyDown(&key));
    QCOMPARE(!about.pnDev->isHidden(), shown);
    QCOMPARE(log.Inputs.size(), 1);
    QCOMPARE(log.Inputs[0].Caption, QStringLiteral("Инженерный пароль"));
    QCOMPARE(log.Inputs[0].Prompt, QStringLiteral("Ввод инженерного пароля"));
    QCOMPARE(log.Inputs[0].Value, QString());
    QVERIFY(log.Entries.isEmpty()); // a wrong password shows no message
}

void TstAbout::hidingAsksNothing()
{
    TfmAbout about;
    about.resize(560, 480);
    TPromptLog log;
    log.InputAnswers << QStringLiteral("KT93.WQ");
    QKeyEvent key = Key(Qt::Key_F12, kService);
    about.FormKeyDown(&key);
    QVERIFY(!about.pnDev->isHidden());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    Grab(&about, QStringLiteral("about_developer"));
    about.FormKeyDown(&key);
    QVERIFY(about.pnDev->isHidden());
    QCOMPARE(log.Inputs.size(), 1);
}

void TstAbout::otherKeysDoNothing()
{
    TfmAbout about;
    TPromptLog log;
    log.InputAnswers << QStringLiteral("KT93.WQ");
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_F11, kService},
        {Qt::Key_F12, Qt::NoModifier},
        {Qt::Key_F12, kService | Qt::MetaModifier}};
    for (const auto& [k, mods] : keys) {
        QKeyEvent key(QEvent::KeyPress, k, mods);
        QVERIFY(!about.FormKeyDown(&key));
    }
    QVERIFY(about.pnDev->isHidden());
    QVERIFY(log.Inputs.isEmpty());
}

void TstAbout::ownKeysWhenAlone()
{
    // Shown on its own the page handles its keys; hosted, the main window passes them on.
    TfmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    TPromptLog log;
    log.InputAnswers << QStringLiteral("KT93.WQ");
    QTest::keyClick(about.cbxDemoData, Qt::Key_F12, kService);
    QVERIFY(!about.pnDev->isHidden());

    QWidget host;
    auto* hosted = new TfmAbout(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    log.InputAnswers << QStringLiteral("KT93.WQ");
    QTest::keyClick(hosted->cbxDemoData, Qt::Key_F12, kService);
    QVERIFY(hosted->pnDev->isHidden());
    QCOMPARE(log.Inputs.size(), 1);
}

QTEST_MAIN(TstAbout)
#include "tst_about.moc"
