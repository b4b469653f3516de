// A long recording in the main window: platform reports at 100 a second of
// the clock through the device panel, the clock advanced by the test, so a
// 12,000 s recording takes far less than that. The history stays at its
// limit, memory grows only by the samples, and the kept, saved and reopened
// procedure equals the recorded one.
//
// The recording is the longest seance, 12,000 s (1.2 million reports, about
// half a minute); KELVOR_SOAK_SECONDS=N makes it shorter.
#include "base/prompt.h"
#include "app/settingsfile.h"
#include "base/clock.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"
#include "widgets/updown.h"
#include "device/widgets/usbzazo.h"
#include "directory/manlist.h"
#include "ui/main/fmmain.h"
#include "ui/main/widgets.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <unistd.h>

using namespace kelvor;

namespace {

// Resident memory of this process in bytes.
qint64 ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void longRecordingKeptSavedReopened()
    {
        bool ok = false;
        int seconds = qEnvironmentVariableIntValue("KELVOR_SOAK_SECONDS", &ok);
        if (!ok || seconds <= 0)
            seconds = 12000;
        seconds = std::min(seconds, 12000); // the longest seance
        const int reports = seconds * 100;

        QTemporaryDir dir;
        qputenv("KELVOR_DATA_DIR", dir.path().toUtf8());
        ResetMeasurementSettings();
        Settings() = TSettingsValues();
        TManualClock clock(45000.5);
        TClockGuard guard(&clock);
        TPromptLog prompts;

        // The simulated platform sends its first report at once and the next
        // one only after 1000 s: the test sends the rest itself.
        qputenv("KELVOR_SIMULATED_PLATFORM", "synthetic,rate=0.001,seed=3");
        auto fm = std::make_unique<TFmMain>();
        qunsetenv("KELVOR_SIMULATED_PLATFORM");
        fm->show();
        QVERIFY(QTest::qWaitForWindowExposed(fm.get()));
        fm->Timer1->stop();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                clock.AdvanceMs(3100);
                fm->Timer1Timer();
                return fm->WeightPresent();
            }(),
            30000);
        TfmUSBZazo* panel = fm->fmUSBZazo;
        THidDevice* device = panel->CurrentDevice();
        QVERIFY(device);

        fm->Edit2->setText(QStringLiteral("Долгий П.П."));
        fm->btnStartOper->click();
        fm->udSeance->SetPosition(seconds);
        fm->btnStart->click();
        QVERIFY(fm->IsMeasuring());

        // A cycle of reports, made once.
        QList<QByteArray> texts;
        for (int i = 0; i < 997; ++i)
            texts.append(QStringLiteral("W:%1 X:%2 Y:%3 ")
                             .arg(QString::number(70000 + (i * 37) % 20000, 16).toUpper(),
                                  QString::number(quint32(1000 * (i % 31) - 15000), 16).toUpper(),
                                  QString::number(quint32(700 * (i % 23) - 8000), 16).toUpper())
                             .toLatin1());

        QElapsedTimer wall;
        wall.start();
        qint64 rssAtFifth = 0;
        int countAtFifth = 0;
        for (int i = 0; i < reports; ++i) {
            const QByteArray& t = texts[i % texts.size()];
            panel->HidCtlDeviceData(device, 0, reinterpret_cast<const quint8*>(t.constData()),
                                    quint16(t.size()));
            clock.AdvanceMs(10);
            if (i % 100 == 99) {
                fm->Timer1Timer(); // once a second of the clock
                QVERIFY(fm->IsMeasuring());
            }
            if (i % 2000 == 1999) {
                QCoreApplication::processEvents(); // the repaints
                QVERIFY2(wall.elapsed() < 600000, "the recording takes too long");
            }
            if (i == reports / 5) {
                QCoreApplication::processEvents();
                rssAtFifth = ResidentBytes();
                countAtFifth = fm->LiveSeance()->Count();
            }
        }
        QCoreApplication::processEvents();
        const int recorded = fm->LiveSeance()->Count();
        QVERIFY(recorded >= reports); // the platform's own first reports may add a few
        QCOMPARE(panel->HistoryListBox->count(), TfmUSBZazo::kHistoryLimit);

        // Memory grows by the samples and little else.
        const qint64 grown = ResidentBytes() - rssAtFifth;
        const qint64 samples = qint64(recorded - countAtFifth) * qint64(sizeof(TZazoData));
        qInfo("%d reports in %lld ms; memory grew %lld KB for %lld KB of samples", reports,
              wall.elapsed(), grown / 1024, samples / 1024);
        QVERIFY2(grown <= 2 * samples + 32 * 1024 * 1024,
                 qPrintable(QStringLiteral("grew %1 KB for %2 KB of samples")
                                .arg(grown / 1024)
                                .arg(samples / 1024)));

        // The seance ends by itself after its time and is kept.
        prompts.Answers = {mrYes};
        clock.AdvanceMs(1000);
        fm->Timer1Timer();
        QVERIFY(!fm->IsMeasuring());
        QVERIFY(prompts.Entries.last().Msg.startsWith(QStringLiteral("Сеанс проведен верно")));
        QCOMPARE(fm->Proc()->Count(), 1);
        TZazoList copy;
        copy.Assign(fm->Proc()->Items(0));
        QCOMPARE(copy.Count(), recorded);

        const QString file = dir.filePath(QStringLiteral("long.std"));
        prompts.FileAnswers = {file};
        fm->pmiSaveAsClick();
        QVERIFY(QFile::exists(file));
        fm->btnStopOper->click(); // finished; saved already, the dialog is cancelled
        prompts.FileAnswers = {file};
        fm->btnOpenProc->click();
        QVERIFY(fm->LoadedData());
        QCOMPARE(fm->Proc()->Count(), 1);
        const TZazoList* back = fm->Proc()->Items(0);
        QCOMPARE(back->Count(), recorded);
        QCOMPARE(back->StartTime(), copy.StartTime());
        QCOMPARE(back->TimeInterval(), copy.TimeInterval());
        QCOMPARE(back->CurrInterval(), copy.CurrInterval());
        for (int i = 0; i < recorded; ++i) {
            const TZazoData& a = *copy.Items(i);
            const TZazoData& b = *back->Items(i);
            if (a.FT != b.FT || a.FD != b.FD || a.FS != b.FS || a.FW != b.FW || a.FX != b.FX ||
                a.FY != b.FY || a.FRX != b.FRX || a.FRY != b.FRY)
                QFAIL(qPrintable(QStringLiteral("sample %1 differs after reopening").arg(i)));
        }
        QCOMPARE(panel->HistoryListBox->count(), TfmUSBZazo::kHistoryLimit);
        fm.reset();
    }
};

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
