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
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace kelvor {

namespace {
constexpr double kPollSeconds = 3;
}

bool TFmMain::IsMeasuring() const
{
    return btnStop->isEnabled();
}

void TFmMain::ZazoDataEvent(QObject*, const QByteArray& AData)
{
    if (DemoDataChecked())
        return;
    FData->Add(AData, !IsMeasuring());
    pbwRepaint();
}

void TFmMain::btnStartClick(QObject* Sender)
{
    if (Sender == btnStart) {
        // What is typed counts, also when the field still has the focus.
        udSeance->TakeTyped();
        UpDown3->TakeTyped();
        btnStop->setEnabled(true);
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
    btnStop->setEnabled(false);
    btnStart->setEnabled(true);
    btnStopOper->setEnabled(btnStart->isEnabled());
    FPlayback = 0;
    FMeasureDowning = false;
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
        const QString question =
            FData->CurrInterval() < FData->TimeInterval()
                ? QStringLiteral("Сеанс остановлен досрочно!\r\nДанные пациента \"") + patient +
                      QStringLiteral("\" между тем верны и их можно сохранить?")
                : QStringLiteral("Сеанс проведен верно и данные пациента \"") + patient +
                      QStringLiteral("\" можно сохранить?");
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
            SetWeightPresent(fmUSBZazo && fmUSBZazo->GetZazo(true));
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
                pbwRepaint();
            }
        }
    } catch (...) {
        // A failing tick is simply lost; the next one runs as usual.
    }
    FTimerBusy = false;
}

} // namespace kelvor
