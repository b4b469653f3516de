// The main window as a new operator meets it: the About page's "Демо" box
// kept from the keyboard and named in the status bar and in the warning of
// an empty recording, dates in the one form of the program, and the
// seance method saying that it has no effect yet.
#include "app/settingsfile.h"
#include "base/clock.h"
#include "base/datetime.h"
#include "base/prompt.h"
#include "core/devline.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "directory/manlist.h"
#include "ui/main/fmmain.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kelvor;

namespace {

QByteArray Line(int w, int x, int y)
{
    const QByteArray text = QStringLiteral("W:%1 X:%2 Y:%3 ")
                                .arg(QString::number(quint32(w), 16).toUpper(),
                                     QString::number(quint32(x), 16).toUpper(),
                                     QString::number(quint32(y), 16).toUpper())
                                .toLatin1();
    return BuildDeviceLine("RERUDERA", 0, reinterpret_cast<const std::uint8_t*>(text.constData()),
                           int(text.size()));
}

} // namespace

class TestFmMainOperator : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    TManualClock clock{45000.5};
    std::unique_ptr<TClockGuard> guard;
    std::unique_ptr<TPromptLog> prompts;
    std::unique_ptr<TFmMain> fm;

    void Open()
    {
        fm = std::make_unique<TFmMain>();
        fm->show();
        QVERIFY(QTest::qWaitForWindowActive(fm.get()));
        fm->Timer1->stop(); // the test runs the ticks
    }

    // A click on the tab of that page, as the operator switches pages.
    void ClickTab(QWidget* page)
    {
        QTabBar* bar = fm->PageControl1->tabBar();
        const int index = fm->PageControl1->indexOf(page);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        QCOMPARE(fm->PageControl1->currentWidget(), page);
    }

    // A key pressed wherever the keyboard is.
    void Press(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fm.get();
        QTest::keyClick(target, key);
    }

    // A click on the box's square (the box is wider than its caption).
    static void ClickBox(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }

    QCheckBox* DemoBox() const
    {
        return fm->TabSheet5->findChild<QCheckBox*>(QStringLiteral("cbxDemoData"));
    }

private slots:
    void init()
    {
        qputenv("KELVOR_DATA_DIR", dir.path().toUtf8());
        QFile::remove(SettingsFileName());
        QFile::remove(ManListFileName());
        ResetMeasurementSettings();
        Settings() = TSettingsValues();
        clock.Set(45000.5);
        guard = std::make_unique<TClockGuard>(&clock);
        prompts = std::make_unique<TPromptLog>();
    }

    void cleanup()
    {
        fm.reset();
        prompts.reset();
        guard.reset();
        SetWallClock({});
        QLocale::setDefault(QLocale::c());
    }

    // The keyboard inside a page when the About page is opened: a Space
    // afterwards leaves the box alone. Ticked with the mouse, the status bar
    // says so, and a recording without data names the box as the cause.
    void demoBoxAfterOpeningTheAboutPage()
    {
        Open();
        QCheckBox* demo = DemoBox();
        QVERIFY(demo);
        ClickTab(fm->TabSheet2);
        QTest::mouseClick(fm->Chart1View->viewport(), Qt::LeftButton);
        if (QApplication::focusWidget() != fm->Chart1View)
            fm->Chart1View->setFocus(); // the keyboard in the page, as after Tab
        ClickTab(fm->TabSheet5);
        QVERIFY(QApplication::focusWidget() != demo);
        Press(Qt::Key_Space);
        QVERIFY(!demo->isChecked());
        QVERIFY(!fm->StatusDemo->isVisible());
        // Tab still reaches the box.
        for (int i = 0; i < 60 && QApplication::focusWidget() != demo; ++i)
            Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), demo);

        ClickBox(demo);
        QVERIFY(demo->isChecked());
        QVERIFY(fm->StatusDemo->isVisible());
        QVERIFY(fm->StatusDemo->text().startsWith(QStringLiteral("Демо")));

        // The platform delivers, the box ignores it: nothing is recorded.
        ClickTab(fm->TabSheet1);
        QTest::mouseClick(fm->btnStart, Qt::LeftButton);
        QVERIFY(fm->IsMeasuring());
        for (int i = 0; i < 50; ++i)
            fm->ZazoDataEvent(nullptr, Line(70000 + i, 1000, -2000));
        QTest::mouseClick(fm->btnStop, Qt::LeftButton);
        QVERIFY(!fm->IsMeasuring());
        QVERIFY(!prompts->Entries.isEmpty());
        const QString warning = prompts->Entries.last().Msg;
        QVERIFY(warning.startsWith(
            QStringLiteral("Сеанс не записан: данные с платформы не поступали!")));
        QVERIFY2(warning.contains(QStringLiteral("«Демо»")), qPrintable(warning));

        // Unticked: the status bar no longer says demo, and a silent platform
        // is not blamed on the box.
        ClickTab(fm->TabSheet5);
        ClickBox(demo);
        QVERIFY(!demo->isChecked());
        QVERIFY(!fm->StatusDemo->isVisible());
        ClickTab(fm->TabSheet1);
        QTest::mouseClick(fm->btnStart, Qt::LeftButton);
        QTest::mouseClick(fm->btnStop, Qt::LeftButton);
        QCOMPARE(prompts->Entries.last().Msg,
                 QStringLiteral("Сеанс не записан: данные с платформы не поступали!"));
    }

    // After a seance, stopped by the clock or by the operator, the keyboard
    // is back on "Старт": a Space starts the next seance and no stray key
    // lands in the foot length field (it had the keyboard, its text
    // selected, so a key replaced the length).
    void keyboardBackOnStartAfterASeance()
    {
        Open();
        QTest::mouseClick(fm->btnStartOper, Qt::LeftButton);
        QVERIFY(fm->btnStart->isEnabled());
        const QString footLength = fm->Edit3->text();
        QTest::mouseClick(fm->btnStart, Qt::LeftButton);
        QVERIFY(fm->IsMeasuring());
        for (int i = 0; i < 50; ++i) {
            clock.Set(clock.Now() + 20 / MSecsPerDay);
            fm->ZazoDataEvent(nullptr, Line(70000 + i, 1000 + i, -2000));
        }
        // The planned time runs out: the automatic stop asks, "Да" keeps it.
        clock.Set(clock.Now() + 120.0 / 86400);
        prompts->Answers = {mrYes};
        fm->Timer1Timer();
        QVERIFY(!fm->IsMeasuring());
        QCOMPARE(fm->Proc()->Count(), 1);
        QCOMPARE(QApplication::focusWidget(), fm->btnStart);

        Press(Qt::Key_Space);
        QVERIFY(fm->IsMeasuring());
        QCOMPARE(fm->Edit3->text(), footLength);
        for (int i = 0; i < 50; ++i) {
            clock.Set(clock.Now() + 20 / MSecsPerDay);
            fm->ZazoDataEvent(nullptr, Line(70000 + i, 1000 + i, -2000));
        }
        // Stopped early with the keyboard, not kept.
        prompts->Answers = {mrNo};
        QCOMPARE(QApplication::focusWidget(), fm->btnStop);
        Press(Qt::Key_Space);
        QVERIFY(!fm->IsMeasuring());
        QCOMPARE(fm->Proc()->Count(), 1);
        QCOMPARE(QApplication::focusWidget(), fm->btnStart);
        QCOMPARE(fm->Edit3->text(), footLength);
    }

    // Dates in the main window in the program's one form, the directory
    // editor's; under the C locale (no locale set) not "13 Dec 2026".
    void datesInTheOneForm_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        QTest::newRow("no locale") << QLocale::c() << "dd.MM.yyyy";
        QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << "dd.MM.yyyy";
        QTest::newRow("US English")
            << QLocale(QLocale::English, QLocale::UnitedStates) << "M/d/yyyy";
    }

    void datesInTheOneForm()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        QLocale::setDefault(locale);
        Open();
        // No birthday stored: today's date.
        const QString today = QDate::currentDate().toString(format);
        QCOMPARE(fm->DateTimePicker2->findChild<QLineEdit*>()->text(), today);
        QCOMPARE(fm->DateTimePicker1->findChild<QLineEdit*>()->text(), today);
    }

    void methodSaysItHasNoEffect()
    {
        Open();
        QVERIFY(fm->ComboBox2->toolTip().contains(QStringLiteral("не влияет")));
        QCOMPARE(fm->Label13->toolTip(), fm->ComboBox2->toolTip());
    }
};

QTEST_MAIN(TestFmMainOperator)
#include "tst_fmmain_operator.moc"
