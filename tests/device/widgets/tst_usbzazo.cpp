// The device panel on the simulated platform: the device list, the "Read"
// switch, GetZazo, unplugging, read errors, the history and the settings.
#include "base/prompt.h"
#include "core/devline.h"
#include "core/settings.h"
#include "core/zazolist.h"
#include "device/hidreadthread.h"
#include "device/platform/simulated/simbackend.h"
#include "widgets/updown.h"
#include "device/widgets/usbzazo.h"
#include "simtestutil.h"

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cerrno>

using namespace kelvor;
using kelvor::test::TCounterSource;

namespace {

struct TPanel {
    TSimulatedHidBackend* sim = nullptr;
    std::unique_ptr<TfmUSBZazo> fm;
    QList<QByteArray> lines;
    int changes = 0;

    // Devices are added before the panel's first listing.
    explicit TPanel(const std::function<void(TSimulatedHidBackend&)>& devices = {})
    {
        auto backend = std::make_unique<TSimulatedHidBackend>();
        sim = backend.get();
        if (devices)
            devices(*sim);
        fm = std::make_unique<TfmUSBZazo>(std::move(backend));
        fm->SetOnDataEvent([this](QObject* sender, const QByteArray& line) {
            QVERIFY(sender == fm.get());
            lines.append(line);
        });
    }

    QListWidget* Dev() const { return fm->DevListBox; }
    QListWidget* History() const { return fm->HistoryListBox; }
    bool Ticked(int row) const { return Dev()->item(row)->checkState() == Qt::Checked; }
    void Tick(int row, bool on = true)
    {
        Dev()->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    void Select(int row) { Dev()->setCurrentRow(row); }
    void PressRead() { QTest::mouseClick(fm->ReadBtn, Qt::LeftButton); }
    // Lists the devices now (the first listing otherwise waits for the loop).
    void Listed(int count) { QTRY_COMPARE_WITH_TIMEOUT(Dev()->count(), count, 5000); }
};

TSimulatedDeviceSpec BlockLayout(const QString& product, std::shared_ptr<TReportSource> src = {},
                                 bool rw = true, double rate = 200)
{
    TSimulatedDeviceSpec s;
    s.ProductName = product;
    s.Source = std::move(src);
    s.ReadWriteAccess = rw;
    s.Rate = rate;
    return s;
}

std::shared_ptr<TReportSource> Counter()
{
    return std::make_shared<TCounterSource>();
}

} // namespace

class TestUsbZazo : public QObject {
    Q_OBJECT

private slots:
    void init() { ResetMeasurementSettings(); }
    void cleanup() { ResetMeasurementSettings(); }

    void createsItsControlsWithTheStoredSettings()
    {
        HalfFieldX = HalfFieldY = 300;
        LineA = 40;
        NormalizeZero = 0;
        CountFootLength = false;
        TPanel p;
        TfmUSBZazo& fm = *p.fm;
        QCOMPARE(fm.windowTitle(), QStringLiteral("USB Zazo"));
        QCOMPARE(fm.ReadBtn->text(), QStringLiteral("Read"));
        QVERIFY(fm.ReadBtn->isCheckable());
        QVERIFY(!fm.ReadBtn->isChecked());
        QCOMPARE(fm.cbxDemoFile->text(), QStringLiteral("Demo - FromFile"));
        QVERIFY(!fm.cbxDemoFile->isChecked());
        QCOMPARE(fm.Label1->text(), QStringLiteral("Линия \"А\""));
        QCOMPARE(fm.Label7->text(), QStringLiteral("Ширина полуполя"));
        QCOMPARE(fm.CheckBox3->text(), QStringLiteral("Нормировать ноль"));
        QCOMPARE(fm.CheckBox1->text(), QStringLiteral("Считаем длину стопы"));
        QCOMPARE(fm.CheckBox2->text(), QStringLiteral("\"Обрезаем\" координтаты"));
        QCOMPARE(fm.UpDown1->Min(), 0);
        QCOMPARE(fm.UpDown1->Max(), 500);
        QCOMPARE(fm.UpDown3->Min(), 50);
        QCOMPARE(fm.UpDown3->Max(), 500);
        // The stored settings are shown, and showing them writes nothing.
        QCOMPARE(fm.Edit3->text(), QStringLiteral("300"));
        QCOMPARE(fm.Edit1->text(), QStringLiteral("40"));
        QVERIFY(!fm.CheckBox3->isChecked());
        QVERIFY(!fm.CheckBox1->isChecked());
        QVERIFY(fm.CheckBox2->isChecked());
        QCOMPARE(NormalizeZero, 0);
        QCOMPARE(LineA, 40);
        QVERIFY(!CountFootLength);
        QVERIFY(!fm.AlreadyRead());
    }

    void defaultsOfAFreshStart()
    {
        TPanel p;
        QCOMPARE(p.fm->Edit1->text(), QStringLiteral("25"));
        QCOMPARE(p.fm->Edit3->text(), QStringLiteral("200"));
        QVERIFY(p.fm->CheckBox1->isChecked());
        QVERIFY(p.fm->CheckBox2->isChecked());
        QVERIFY(p.fm->CheckBox3->isChecked());
    }

    void listsEveryDeviceUntickedAndChecksItOut()
    {
        TPanel p([](TSimulatedHidBackend& s) {
            s.AddDevice(BlockLayout(QStringLiteral("RERUDERA"), Counter()));
            TSimulatedDeviceSpec anon = BlockLayout(QString());
            anon.Attributes = {0x4D8, 0x3F, 1};
            s.AddDevice(anon);
            s.AddDevice(BlockLayout(QStringLiteral("Keyboard"), {}, false));
        });
        p.Listed(3);
        QCOMPARE(p.Dev()->item(0)->text(), QStringLiteral("RERUDERA"));
        QCOMPARE(p.Dev()->item(1)->text(), QStringLiteral("Device VID=04D8 PID=003F"));
        QCOMPARE(p.Dev()->item(2)->text(), QStringLiteral("Keyboard"));
        for (int row = 0; row < 3; ++row) {
            QVERIFY(!p.Ticked(row));
            QVERIFY(p.fm->DeviceOf(row)->IsCheckedOut());
        }
        QCOMPARE(p.Dev()->currentRow(), 0);
        QVERIFY(p.fm->DeviceOf(0)->ReadThread());
        QVERIFY(!p.fm->DeviceOf(2)->ReadThread());
        QVERIFY(!p.fm->ReadBtn->isChecked());
        QCOMPARE(p.fm->CurrentDevice(), p.fm->DeviceOf(0));
        // Read is up: nothing is logged or passed on.
        QTRY_VERIFY_WITH_TIMEOUT(p.sim->ReportsSent(1) > 5, 5000);
        QCOMPARE(p.History()->count(), 0);
        QVERIFY(p.lines.isEmpty());
    }

    void readSwitchFollowsTheSelectedEntry()
    {
        TPanel p([](TSimulatedHidBackend& s) {
            s.AddDevice(BlockLayout(QStringLiteral("RERUDERA"), Counter()));
            s.AddDevice(BlockLayout(QStringLiteral("Keyboard"), {}, false));
        });
        p.Listed(2);
        // Not ticked: pressing Read releases it again.
        p.PressRead();
        QVERIFY(!p.fm->ReadBtn->isChecked());
        // Ticked and readable: Read stays down and lines arrive.
        p.Tick(0);
        p.PressRead();
        QVERIFY(p.fm->ReadBtn->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(p.History()->count() > 3, 5000);
        // Selecting another entry releases Read and empties the history.
        p.Select(1);
        QVERIFY(!p.fm->ReadBtn->isChecked());
        QCOMPARE(p.History()->count(), 0);
        QCOMPARE(p.fm->CurrentDevice(), p.fm->DeviceOf(1));
        // The keyboard cannot be read: its tick goes and Read is released.
        p.Tick(1);
        p.PressRead();
        QVERIFY(!p.Ticked(1));
        QVERIFY(!p.fm->ReadBtn->isChecked());
        // The first entry keeps its tick.
        QVERIFY(p.Ticked(0));
    }

    void readWithAnEmptyListKeepsItsState()
    {
        TPanel p;
        QTRY_VERIFY_WITH_TIMEOUT(p.fm->HidCtl()->Count() == 0, 5000);
        p.PressRead();
        QVERIFY(p.fm->ReadBtn->isChecked());
        QVERIFY(!p.fm->CurrentDevice());
        QVERIFY(!p.fm->GetZazo(true));
        QCOMPARE(p.fm->ZazoName(), QString());
    }

    void getZazoSelectsTicksAndStartsThePlatform()
    {
        TPanel p([](TSimulatedHidBackend& s) {
            s.AddDevice(BlockLayout(QStringLiteral("Mouse"), Counter()));
            s.AddDevice(BlockLayout(QStringLiteral("Zazo rerudera"), Counter()));
        });
        p.Listed(2);
        QCOMPARE(p.Dev()->currentRow(), 0);
        // First call: selects, ticks, presses Read; nothing has arrived yet.
        QVERIFY(!p.fm->GetZazo(true));
        QCOMPARE(p.fm->ZazoName(), QStringLiteral("Zazo rerudera"));
        QCOMPARE(p.Dev()->currentRow(), 1);
        QVERIFY(p.Ticked(1));
        QVERIFY(p.fm->ReadBtn->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(p.fm->GetZazo(true), 5000);
        QVERIFY(p.fm->AlreadyRead());
        // Later calls leave selection and ticks alone, and press Read again
        // when it was released.
        p.Select(0);
        QVERIFY(!p.fm->ReadBtn->isChecked());
        QVERIFY(!p.fm->GetZazo(true)); // the mouse entry is not ticked: Read is released
        QCOMPARE(p.Dev()->currentRow(), 0);
        QVERIFY(!p.Ticked(0));
        QVERIFY(!p.fm->ReadBtn->isChecked());
        p.Select(1);
        QVERIFY(!p.fm->ReadBtn->isChecked());
        QVERIFY(p.fm->GetZazo(true));
        QVERIFY(p.fm->ReadBtn->isChecked());
    }

    void everyPlatformInAnyCaseProducesLines()
    {
        TPanel p([](TSimulatedHidBackend& s) {
            s.AddDevice(BlockLayout(QStringLiteral("Keyboard"), Counter()));
            s.AddDevice(BlockLayout(QStringLiteral("rerudera one"), Counter()));
            s.AddDevice(BlockLayout(QStringLiteral("ReRuDeRa two"), Counter()));
        });
        p.Listed(3);
        QVERIFY(!p.fm->GetZazo(true));
        QCOMPARE(p.fm->ZazoName(), QStringLiteral("rerudera one")); // the first in list order
        const auto both = [&p] {
            bool one = false, two = false;
            for (const QByteArray& l : std::as_const(p.lines)) {
                one = one || l.startsWith("rerudera one -> Size [63] R 00  57 3A ");
                two = two || l.startsWith("ReRuDeRa two -> Size [63] R 00  57 3A ");
            }
            return one && two;
        };
        QTRY_VERIFY_WITH_TIMEOUT(both(), 5000);
        for (const QByteArray& l : std::as_const(p.lines))
            QVERIFY(!l.startsWith("Keyboard"));
        // History and event carry the same lines.
        QCOMPARE(p.History()->item(p.History()->count() - 1)->text().toLatin1(), p.lines.last());
        QCOMPARE(p.History()->currentRow(), p.History()->count() - 1);
    }

    void linesReachASeance()
    {
        TPanel p([](TSimulatedHidBackend& s) {
            s.AddDevice(BlockLayout(QStringLiteral("RERUDERA"), Counter(), true, 500));
        });
        TZazoList seance;
        p.fm->SetOnDataEvent([&](QObject*, const QByteArray& line) { seance.Add(line, false); });
        p.Listed(1);
        p.fm->GetZazo(true);
        QTRY_VERIFY_WITH_TIMEOUT(seance.Count() >= 10, 5000);
        // Reports before "Read" went down were ignored; from then on none is
        // lost and each is decoded to its reading.
        const qint32 first = seance.Items(0)->FRX;
        for (int i = 0; i < seance.Count(); ++i) {
            QCOMPARE(seance.Items(i)->FRX, first + i);
            QCOMPARE(seance.Items(i)->FW, 70000 + first + i);
            QCOMPARE(seance.Items(i)->FRY, 2 * (first + i));
        }
    }

    void unplugAndReplugStartsThePlatformAgain()
    {
        int id = 0;
        TPanel p([&](TSimulatedHidBackend& s) {
            s.AddDevice(BlockLayout(QStringLiteral("Mouse")));
            id = s.AddDevice(BlockLayout(QStringLiteral("RERUDERA"), Counter()));
        });
        p.Listed(2);
        p.fm->GetZazo(true);
        QTRY_VERIFY_WITH_TIMEOUT(p.fm->GetZazo(true), 5000);

        p.sim->Unplug(id);
        QTRY_COMPARE_WITH_TIMEOUT(p.Dev()->count(), 1, 5000);
        QVERIFY(!p.fm->ReadBtn->isChecked());
        QCOMPARE(p.History()->count(), 0);
        QVERIFY(!p.fm->GetZazo(true));
        QCOMPARE(p.fm->ZazoName(), QStringLiteral("RERUDERA")); // keeps its last value
        QCOMPARE(p.fm->HidCtl()->Count(), 1);

        p.sim->Plug(id);
        QTRY_COMPARE_WITH_TIMEOUT(p.Dev()->count(), 2, 5000);
        QVERIFY(!p.Ticked(1));
        // The next poll finds it, ticks and starts it; the one after reports it.
        QVERIFY(!p.fm->GetZazo(true));
        QVERIFY(p.Ticked(1));
        const qsizetype before = p.lines.size();
        QTRY_VERIFY_WITH_TIMEOUT(p.fm->GetZazo(true), 5000);
        QVERIFY(p.lines.size() > before);
    }

    // Any device change rebuilds the list unticked; the platform must still
    // be found again (a mouse plugged in must not stop the recordings).
    void otherDeviceChangeDoesNotLoseThePlatform()
    {
        TPanel p([](TSimulatedHidBackend& s) {
            s.AddDevice(BlockLayout(QStringLiteral("RERUDERA"), Counter()));
        });
        p.Listed(1);
        p.fm->GetZazo(true);
        QTRY_VERIFY_WITH_TIMEOUT(p.fm->GetZazo(true), 5000);
        p.sim->AddDevice(BlockLayout(QStringLiteral("Mouse")));
        QTRY_COMPARE_WITH_TIMEOUT(p.Dev()->count(), 2, 5000);
        QVERIFY(!p.Ticked(0));
        QVERIFY(!p.fm->GetZazo(true));
        QVERIFY(p.Ticked(0));
        QTRY_VERIFY_WITH_TIMEOUT(p.fm->GetZazo(true), 5000);
    }

    void platformWithoutAccessIsListedButNeverRead()
    {
        TPanel p([](TSimulatedHidBackend& s) {
            s.AddDevice(BlockLayout(QStringLiteral("RERUDERA"), Counter(), false));
        });
        p.Listed(1);
        QVERIFY(!p.fm->DeviceOf(0)->HasReadWriteAccess());
        QVERIFY(!p.fm->DeviceOf(0)->ReadThread());
        QVERIFY(!p.fm->GetZazo(true));
        QVERIFY(!p.Ticked(0));
        QVERIFY(!p.fm->ReadBtn->isChecked());
        QVERIFY(!p.fm->GetZazo(true));
        QCOMPARE(p.sim->ReportsSent(1), quint64(0));
    }

    void readErrorsAppearInTheHistory()
    {
        int id = 0;
        TPanel p([&](TSimulatedHidBackend& s) {
            id = s.AddDevice(BlockLayout(QStringLiteral("RERUDERA"), Counter()));
        });
        p.Listed(1);
        p.sim->InjectReadErrors(id, 2, EIO);
        const QString expected = QStringLiteral("READ ERROR: ") + SysErrorMessage(EIO);
        QTRY_VERIFY_WITH_TIMEOUT(p.History()->findItems(expected, Qt::MatchExactly).size() == 2,
                                 5000);
        QCOMPARE(p.History()->count(), 2); // Read is up: no data lines
        QCOMPARE(p.History()->currentRow(), 1);
    }

    // While only read errors arrive the platform never counts as delivering,
    // so the main window asks for it at every poll; the history must keep
    // the error lines instead of starting blank at every poll.
    void historyKeptWhilePollsFindOnlyErrors()
    {
        int id = 0;
        TPanel p([&](TSimulatedHidBackend& s) {
            id = s.AddDevice(BlockLayout(QStringLiteral("RERUDERA"), Counter()));
        });
        p.Listed(1);
        QVERIFY(!p.fm->GetZazo(true));
        const QString error = QStringLiteral("READ ERROR: ") + SysErrorMessage(EIO);
        int seen = 0;
        for (int poll = 0; poll < 3; ++poll) {
            p.sim->InjectReadErrors(id, 2, EIO);
            seen += 2;
            QTRY_VERIFY_WITH_TIMEOUT(p.History()->findItems(error, Qt::MatchExactly).size() >= seen,
                                     5000);
            // The next poll: the platform is listed, ticked and reading.
            p.fm->GetZazo(true);
            QVERIFY(p.fm->ReadBtn->isChecked());
            QVERIFY(p.Ticked(0));
            QVERIFY2(p.History()->count() >= seen,
                     qPrintable(
                         QStringLiteral("poll %1: %2 lines").arg(poll).arg(p.History()->count())));
        }
    }

    void historyKeepsAtMost500Lines()
    {
        TPanel p(
            [](TSimulatedHidBackend& s) { s.AddDevice(BlockLayout(QStringLiteral("RERUDERA"))); });
        p.Listed(1);
        THidDevice* dev = p.fm->DeviceOf(0);
        p.fm->ReadBtn->setChecked(true);
        const QByteArray text("W:1 X:2 Y:3 ");
        const auto* data = reinterpret_cast<const quint8*>(text.constData());
        for (int i = 0; i < 500; ++i)
            p.fm->HidCtlDeviceData(dev, quint8(i % 32), data, quint16(text.size()));
        QCOMPARE(p.History()->count(), 500);
        const QString second = p.History()->item(1)->text();
        p.fm->HidCtlDeviceData(dev, 0, data, quint16(text.size()));
        QCOMPARE(p.History()->count(), 500);
        QCOMPARE(p.History()->item(0)->text(), second);
        QCOMPARE(p.lines.size(), 501);
        // Error lines are held to the same limit.
        for (int i = 0; i < 600; ++i)
            p.fm->HidCtlDeviceDataError(dev, EIO);
        QCOMPARE(p.History()->count(), 500);
        QVERIFY(p.History()->item(0)->text().startsWith(QLatin1String("READ ERROR: ")));
        QCOMPARE(p.History()->currentRow(), 499);
    }

    void settingsFollowEveryChange()
    {
        TPanel p;
        TfmUSBZazo& fm = *p.fm;
        fm.Edit3->selectAll();
        QTest::keyClicks(fm.Edit3, QStringLiteral("1000"));
        QCOMPARE(HalfFieldX, 1000);
        QCOMPARE(HalfFieldY, 1000);
        // Enter keeps the typed value; the spinner stands at its limit.
        QTest::keyClick(fm.Edit3, Qt::Key_Return);
        QCOMPARE(fm.Edit3->text(), QStringLiteral("1000"));
        QCOMPARE(HalfFieldX, 1000);
        QCOMPARE(fm.UpDown3->Position(), 500);
        fm.Edit3->clear();
        QCOMPARE(HalfFieldX, 0);
        QTest::keyClicks(fm.Edit3, QStringLiteral("-"));
        QCOMPARE(HalfFieldX, 0);
        QCOMPARE(HalfFieldY, 0);
        fm.Edit1->setText(QStringLiteral("33"));
        QCOMPARE(LineA, 33);

        // Ticking one box rewrites all five settings from the controls.
        fm.Edit3->blockSignals(true);
        fm.Edit3->setText(QStringLiteral("250"));
        fm.Edit3->blockSignals(false);
        fm.CheckBox3->setChecked(false);
        QCOMPARE(NormalizeZero, 0);
        QCOMPARE(HalfFieldX, 250);
        LineA = 7;
        CountFootLength = false;
        fm.CheckBox3->setChecked(true);
        QCOMPARE(NormalizeZero, 1);
        QCOMPARE(LineA, 33);
        QVERIFY(CountFootLength);
        fm.CheckBox2->setChecked(false);
        QVERIFY(!ClipCoords);
        fm.CheckBox1->setChecked(false);
        QVERIFY(!CountFootLength);
    }

    // Typed values are passed on as typed; a half-field of 0 or less must
    // not break the statokinesiogram drawn with it.
    void halfFieldOfZeroOrLessStillDraws_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << "0";
        QTest::newRow("-") << "-";
        QTest::newRow("-40") << "-40";
    }
    void halfFieldOfZeroOrLessStillDraws()
    {
        QFETCH(QString, text);
        TPanel p;
        p.fm->Edit3->setText(text);
        QVERIFY(HalfFieldX <= 0);
        TZazoList seance;
        seance.SetFootLength(270);
        for (int i = 0; i < 20; ++i)
            seance.Add(70000, 1000 * i, -30000 + 500 * i, false);
        QList<TZazoList*> all{&seance};
        QImage image(300, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        // The fault this catches is a crash (a division by the half-field).
        seance.Draw(&painter, image.rect(), 0, true, true, true, &all);
        seance.MouseToMeasure(250, 40, image.rect());
        QVERIFY(painter.isActive());
    }

    void textThatIsNoNumberIsReported()
    {
        TPromptLog log;
        TPanel p;
        p.fm->Edit1->setText(QStringLiteral("12-3"));
        QCOMPARE(LineA, 0);
        QCOMPARE(log.Entries.size(), 1);
        QCOMPARE(log.Entries.at(0).Msg, QStringLiteral("12-3"));
    }

    void spinnersStepWithinTheirRange()
    {
        TPanel p;
        TfmUSBZazo& fm = *p.fm;
        fm.Edit3->setText(QStringLiteral("499"));
        QTest::mouseClick(fm.UpDown3->UpButton(), Qt::LeftButton);
        QCOMPARE(fm.Edit3->text(), QStringLiteral("500"));
        QTest::mouseClick(fm.UpDown3->UpButton(), Qt::LeftButton);
        QCOMPARE(fm.Edit3->text(), QStringLiteral("500"));
        QCOMPARE(HalfFieldX, 500);
        fm.Edit1->setText(QStringLiteral("0"));
        QTest::keyClick(fm.Edit1, Qt::Key_Down);
        QCOMPARE(fm.Edit1->text(), QStringLiteral("0"));
        QTest::keyClick(fm.Edit1, Qt::Key_Up);
        QCOMPARE(fm.Edit1->text(), QStringLiteral("1"));
        QCOMPARE(LineA, 1);
        // Typed values outside the range are kept as typed.
        fm.Edit3->setText(QStringLiteral("20"));
        QCOMPARE(HalfFieldX, 20);
    }

    void firstShowReleasesRead()
    {
        TPanel p([](TSimulatedHidBackend& s) {
            s.AddDevice(BlockLayout(QStringLiteral("RERUDERA"), Counter()));
        });
        p.Listed(1);
        p.fm->GetZazo(true);
        QVERIFY(p.fm->ReadBtn->isChecked());
        p.fm->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.fm.get()));
        QVERIFY(!p.fm->ReadBtn->isChecked());
    }

    void closingWhileReportsFlow()
    {
        auto p = std::make_unique<TPanel>([](TSimulatedHidBackend& s) {
            s.AddDevice(BlockLayout(QStringLiteral("RERUDERA one"), Counter(), true, 0));
            s.AddDevice(BlockLayout(QStringLiteral("RERUDERA two"), Counter(), true, 0));
        });
        p->Listed(2);
        p->fm->GetZazo(true);
        QTRY_VERIFY_WITH_TIMEOUT(p->lines.size() > 50, 5000);
        p->fm.reset(); // stops both threads, whatever they are doing
        QVERIFY(!p->lines.isEmpty());
    }
};

QTEST_MAIN(TestUsbZazo)
#include "tst_usbzazo.moc"
