// The recording loop: device lines, start and stop, the 100 ms timer with the
// platform poll, the automatic stop and the file demonstration.
#include "fmmain.h"

#include "base/prompt.h"
#include "base/texttoint.h"
#include "base/clock.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"
#include "widgets/updown.h"
#include "device/widgets/usbzazo.h"
#include "shell.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace kelvor {

namespace {
constexpr double kPollSeconds = 3;
// Lines further apart than this mean the platform stopped sending.
constexpr double kGapSeconds = 1;

// Tenths of a second with the Russian decimal comma; whole seconds without.
QString Seconds(double AValue)
{
    const double tenths = std::nearbyint(AValue * 10) / 10;
    return QLocale(QLocale::Russian).toString(tenths, 'f', tenths == std::floor(tenths) ? 0 : 1);
}
} // namespace

bool TFmMain::IsMeasuring() const
{
    return btnStop->isEnabled();
}

void TFmMain::ZazoDataEvent(QObject*, const QByteArray& AData)
{
    if (DemoDataChecked())
        return;
    const TDateTime now = Now();
    if (IsMeasuring() && FPlayback == 0) {
        const double gap = (now - qMax(FLastLine, FStartTime)) * 86400.0;
        if (gap >= 0 && gap <= kGapSeconds)
            FCoveredSeconds += gap;
        if (FDropout)
            ShowRecWarning(QStringLiteral("Данные с платформы прерывались: получены за %1 с "
                                          "из %2 с записи.")
                               .arg(Seconds(FCoveredSeconds), Seconds(RecordedSeconds())));
    }
    FLastLine = now;
    // Lines arriving are the platform's surest sign of life.
    if (!FWeightPresent) {
        FWeightPresent = true;
        ShowPlatformState();
    }
    FData->Add(AData, !IsMeasuring());
    pbwRepaint();
}

void TFmMain::btnStartClick(QObject* Sender)
{
    if (Sender == btnStart) {
        // What is typed counts, also when the field still has the focus.
        udSeance->TakeTyped();
        UpDown3->TakeTyped();
        // The keyboard passes between the two buttons: a disabled focused
        // button hands it on along the tab chain, to a field where a stray
        // key would change the patient's data.
        btnStop->setEnabled(true);
        if (btnStart->hasFocus())
            btnStop->setFocus(Qt::OtherFocusReason);
        btnStart->setEnabled(false);
        btnStopOper->setEnabled(btnStart->isEnabled());
        // A suspend or a clock change since the last recording must not shift
        // this one's time of day; within it the clock stays monotonic.
        ReanchorClock();
        FStartTime = Now();
        Gauge1->SetProgress(0);
        lbSec->setText(QStringLiteral("0"));
        FSecShown = 0;
        FData->Clear();
        FData->SetStartTime(FStartTime);
        FData->SetOpenEyes(CheckBox1->isChecked());
        FData->SetStandFeet(ComboBox1->currentIndex() == 1 ? sftEuro : sftUSA);
        FData->SetTimeInterval(udSeance->Position());
        FData->SetCurrInterval(0);
        FData->SetCalcCoord(ClipCoords);
        FCoveredSeconds = 0;
        FDropout = false;
        ShowRecWarning(QString());
        // The outline of the foot length shown now, also when the field did not change.
        FData->SetFootLength(TextToInt(Edit3->text()));
        if (fmUSBZazo && fmUSBZazo->cbxDemoFile->isChecked()) {
            QString fileName;
            if (shell::OpenFile(this, QString(), QString(), fileName)) {
                FData->LoadFromTextFile(fileName);
                FPlayback = 1;
            }
        }
        StartStopTail();
        return;
    }
    if (Sender == btnStop)
        StopRecording();
}

void TFmMain::StopRecording()
{
    btnStart->setEnabled(true);
    if (btnStop->hasFocus())
        btnStart->setFocus(Qt::OtherFocusReason);
    btnStop->setEnabled(false);
    btnStopOper->setEnabled(btnStart->isEnabled());
    const QString dropout = FPlayback == 0 ? DropoutNote() : QString();
    FPlayback = 0;
    FMeasureDowning = false;
    // Whatever the warning said belongs to the recording now ending.
    ShowRecWarning(QString());
    if (FData->Count() == 0) {
        // Nothing arrived (platform silent or unplugged): nothing to keep.
        // The demo box ignores the platform: name it when it is the cause.
        PromptMessage(QStringLiteral("Сеанс не записан: данные с платформы не поступали!") +
                          (DemoDataChecked()
                               ? QStringLiteral("\r\nВключён флажок «Демо» на странице «О "
                                                "программе»: данные платформы не принимаются, "
                                                "сеанс записывается мышью.")
                               : QString()),
                      dkWarning, DialogButtons({dbOK}));
    } else if (!FProc) {
        // No procedure to keep it in: the recording stays as the live trace.
        PromptMessage(QStringLiteral("Нет открытой процедуры: запись сеанса не сохранена и "
                                     "останется на статокинезиограмме до следующего старта."),
                      dkWarning, DialogButtons({dbOK}));
    } else {
        const QString patient = FProc->PacientFIO();
        QString question =
            FData->CurrInterval() < FData->TimeInterval()
                ? QStringLiteral("Сеанс остановлен досрочно!\r\nДанные пациента \"") + patient +
                      QStringLiteral("\" между тем верны и их можно сохранить?")
                : QStringLiteral("Сеанс проведен верно и данные пациента \"") + patient +
                      QStringLiteral("\" можно сохранить?");
        // With gaps the seance was not recorded as planned, whatever the clock says.
        if (!dropout.isEmpty())
            question = dropout + QStringLiteral("\r\nДанные пациента \"") + patient +
                       QStringLiteral("\" всё же сохранить?");
        if (PromptMessage(question, dkConfirmation, DialogButtons({dbYes, dbNo}), dbYes) == mrYes) {
            TZazoList* seance = FProc->Add(FStartTime, true, sftUSA, 60);
            seance->Assign(FData.get());
            FData->Clear();
            FUnsaved = true;
            UpdateChart(seance);
        }
    }
    UpdateSeances(-1);
    StartStopTail();
}

void TFmMain::StartStopTail()
{
    const bool measuring = IsMeasuring();
    Gauge1->setVisible(measuring);
    lbSec->setVisible(Gauge1->isVisible());
    edSeance->setEnabled(!measuring);
    udSeance->setEnabled(!measuring);
    UpdateVisio();
    pbwRepaint();
}

void TFmMain::Timer1Timer()
{
    if (FTimerBusy)
        return;
    FTimerBusy = true;
    try {
        const TDateTime now = Now();
        // A clock set back (re-anchored between recordings) polls at once
        // instead of waiting until the old time comes round again.
        if (now < FTimerSec || (now - FTimerSec) * 86400.0 > kPollSeconds) {
            FTimerSec = now;
            // A platform being opened again after a replug already sends.
            const bool sending =
                FLastLine > 0 && now >= FLastLine && (now - FLastLine) * 86400.0 <= kGapSeconds;
            const bool found = fmUSBZazo && fmUSBZazo->GetZazo(true);
            SetWeightPresent(found || sending);
            ShowPlatformState(); // the platform's name, once found
        }
        if (IsMeasuring()) {
            const int s = static_cast<int>(std::nearbyint((Now() - FStartTime) * 86400.0));
            FData->SetCurrInterval(s);
            const int planned = udSeance->Position();
            if (s > planned) {
                btnStartClick(btnStop);
            } else {
                Gauge1->SetProgress(static_cast<int>(std::nearbyint(100.0 * s / planned)));
                if (s != FSecShown)
                    lbSec->setText(QString::number(s));
                FSecShown = s;
                ShowSilence(now);
                pbwRepaint();
            }
        }
    } catch (...) {
        // A failing tick is simply lost; the next one runs as usual.
    }
    FTimerBusy = false;
}

void TFmMain::ShowSilence(TDateTime ANow)
{
    if (FPlayback != 0 || DemoDataChecked())
        return;
    const double silent = (ANow - qMax(FLastLine, FStartTime)) * 86400.0;
    if (silent <= kGapSeconds)
        return;
    FDropout = true;
    ShowRecWarning(FWeightPresent
                       ? QStringLiteral("Нет данных с платформы %1 с!").arg(Seconds(silent))
                       : QStringLiteral("Платформа отключена: данные не поступают!"));
}

double TFmMain::RecordedSeconds() const
{
    const double elapsed = (Now() - FStartTime) * 86400.0;
    return qBound(0.0, elapsed, double(udSeance->Position()));
}

QString TFmMain::DropoutNote() const
{
    if (DemoDataChecked() || FData->Count() == 0)
        return QString();
    const double recorded = RecordedSeconds();
    // Line spacing and the tick leave a little uncovered time in any seance.
    if (FCoveredSeconds >= recorded - qMax(kGapSeconds, recorded * 0.05))
        return QString();
    return QStringLiteral("Связь с платформой прерывалась: данные получены за %1 с из %2 с!")
        .arg(Seconds(FCoveredSeconds), Seconds(recorded));
}

void TFmMain::ShowRecWarning(const QString& AText)
{
    lbRecWarning->setText(AText);
    lbRecWarning->setVisible(!AText.isEmpty());
}

} // namespace kelvor
