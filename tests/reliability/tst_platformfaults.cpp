// Platform faults during a recording, with the simulated platform in the main
// window: read errors, unplugging and plugging in again. The program keeps
// running, the recording keeps what it received, the device panel's history
// shows the errors, and the recording is kept or discarded as usual.
#include "base/prompt.h"
#include "app/settingsfile.h"
#include "base/clock.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"
#include "device/platform/simulated/simbackend.h"
#include "widgets/updown.h"
#include "device/widgets/usbzazo.h"
#include "directory/manlist.h"
#include "simwindow.h"
#include "ui/main/fmmain.h"
#include "ui/main/widgets.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>

using namespace kelvor;

class TestPlatformFaults : public QObject, public test::TSimWindow {
    Q_OBJECT

    QTemporaryDir dir;

    // The simulated platform, 50 reports a second: the 500 lines of the
    // history then hold the last 10 s.
    void Open()
    {
        TSimWindow::Open("synthetic,rate=50,seed=7");
        QVERIFY(fm && fm->fmUSBZazo);
        QVERIFY(Sim());
    }

    TSimulatedHidBackend* Sim() const
    {
        return dynamic_cast<TSimulatedHidBackend*>(fm->fmUSBZazo->HidCtl()->Backend());
    }

    int HistoryLines(const QString& text) const
    {
        return int(fm->fmUSBZazo->HistoryListBox->findItems(text, Qt::MatchExactly).size());
    }

    // Finds the platform, opens a procedure and records until count samples
    // arrived.
    void StartRecording(int count)
    {
        QTRY_VERIFY_WITH_TIMEOUT(Poll(), 30000);
        fm->btnStartOper->click();
        QVERIFY(fm->Proc());
        fm->udSeance->SetPosition(60); // no automatic stop: the test stops it
        fm->btnStart->click();
        QVERIFY(fm->IsMeasuring());
        QTRY_VERIFY_WITH_TIMEOUT(fm->LiveSeance()->Count() >= count, 30000);
    }

    // Stops with the answer and checks what became of the n samples; the
    // question begins with question.
    void StopAndAnswer(int answer, const QString& question)
    {
        const int n = fm->LiveSeance()->Count();
        QVERIFY(n > 0);
        prompts->Answers = {answer};
        fm->btnStop->click();
        QVERIFY(!fm->IsMeasuring());
        QVERIFY2(prompts->Entries.last().Msg.startsWith(question),
                 qPrintable(prompts->Entries.last().Msg));
        if (answer == mrYes) {
            QCOMPARE(fm->Proc()->Count(), 1);
            QCOMPARE(fm->Proc()->Items(0)->Count(), n);
            QCOMPARE(fm->LiveSeance()->Count(), 0);
            QCOMPARE(fm->clbSeances->count(), 1);
        } else {
            QCOMPARE(fm->Proc()->Count(), 0);
            QCOMPARE(fm->LiveSeance()->Count(), n); // stays as the live trace
            QCOMPARE(fm->clbSeances->count(), 0);
        }
    }

private slots:
    void init()
    {
        Begin(dir.path());
        QFile::remove(SettingsFileName());
        QFile::remove(ManListFileName());
    }

    void cleanup() { End(); }

    void readErrorsDuringARecording_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("kept") << int(mrYes);
        QTest::newRow("discarded") << int(mrNo);
    }

    void readErrorsDuringARecording()
    {
        QFETCH(int, answer);
        Open();
        StartRecording(20);
        const QString eio = QStringLiteral("READ ERROR: ") + SysErrorMessage(EIO);
        QCOMPARE(HistoryLines(eio), 0);

        Sim()->InjectReadErrors(1, 3, EIO);
        QTRY_COMPARE_WITH_TIMEOUT(HistoryLines(eio), 3, 30000);
        // Reading goes on into the same recording.
        const int before = fm->LiveSeance()->Count();
        QTRY_VERIFY_WITH_TIMEOUT(fm->LiveSeance()->Count() >= before + 20, 30000);
        QVERIFY(fm->IsMeasuring());
        QVERIFY(fm->WeightPresent());
        // The test's clock stood still while the lines came: no gap to report.
        StopAndAnswer(answer, QStringLiteral("Сеанс остановлен досрочно!\r\nДанные пациента"));
        QVERIFY(Poll()); // still found
    }

    void unplugDuringARecording_data()
    {
        QTest::addColumn<bool>("plugAgain");
        QTest::addColumn<int>("answer");
        QTest::newRow("plugged in again, kept") << true << int(mrYes);
        QTest::newRow("plugged in again, discarded") << true << int(mrNo);
        QTest::newRow("still unplugged, kept") << false << int(mrYes);
    }

    void unplugDuringARecording()
    {
        QFETCH(bool, plugAgain);
        QFETCH(int, answer);
        Open();
        StartRecording(20);

        Sim()->Unplug(1);
        // The panel notices the removal: the list is rebuilt without it.
        QTRY_COMPARE_WITH_TIMEOUT(fm->fmUSBZazo->DevListBox->count(), 0, 30000);
        QVERIFY(!Poll());
        QCOMPARE(fm->StatusPanel0->text(), QStringLiteral("Весы не обнаружены"));
        // The window shows the loss at once, without a box.
        QVERIFY(fm->lbRecWarning->isVisible());
        QCOMPARE(fm->lbRecWarning->text(),
                 QStringLiteral("Платформа отключена: данные не поступают!"));
        // The recording goes on with what it received; nothing more arrives.
        QVERIFY(fm->IsMeasuring());
        const int received = fm->LiveSeance()->Count();
        QVERIFY(received >= 20);
        QTest::qWait(200);
        QCOMPARE(fm->LiveSeance()->Count(), received);
        QCOMPARE(Sim()->OpenReaders(1), 0);
        fm->Timer1Timer();
        QVERIFY(fm->IsMeasuring());

        if (plugAgain) {
            Sim()->Plug(1);
            QTRY_VERIFY_WITH_TIMEOUT(Poll(), 30000);
            QVERIFY(
                fm->StatusPanel0->text().contains(QStringLiteral("RERUDERA"), Qt::CaseInsensitive));
            // The same recording grows again.
            QTRY_VERIFY_WITH_TIMEOUT(fm->LiveSeance()->Count() >= received + 20, 30000);
            QVERIFY(fm->IsMeasuring());
        }
        // Over three seconds of the recording had no data: the question says so.
        StopAndAnswer(answer,
                      QStringLiteral("Связь с платформой прерывалась: данные получены за "));
    }
};

QTEST_MAIN(TestPlatformFaults)
#include "tst_platformfaults.moc"
