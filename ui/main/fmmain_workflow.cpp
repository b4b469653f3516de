// The procedure workflow: create, finish, open and save a procedure, choose
// doctor and patient, the live seance's settings, the status bar.
#include "fmmain.h"

#include "base/prompt.h"
#include "app/settingsfile.h"
#include "base/texttoint.h"
#include "base/clock.h"
#include "base/errors.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/widgets/calcres.h"
#include "core/zazolist.h"
#include "widgets/updown.h"
#include "device/widgets/usbzazo.h"
#include "directory/manlist.h"
#include "shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace kelvor {

namespace {

QString ProcFilter()
{
    return QStringLiteral("Файл процедуры (*.") + ProcFileExt + QStringLiteral(")|*.") +
           ProcFileExt;
}

} // namespace

void TFmMain::UpdateVisio()
{
    const bool editable = btnStartOper->isEnabled();
    for (QWidget* w :
         {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
          static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2),
          static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2),
          static_cast<QWidget*>(Edit3), static_cast<QWidget*>(UpDown3)})
        w->setEnabled(editable);
    const bool measuring = IsMeasuring();
    ComboBox1->setEnabled(!measuring);
    ComboBox2->setEnabled(!measuring);
    CheckBox1->setEnabled(!measuring);
    const bool seanceBlock = btnStopOper->isEnabled() || FLoadedData || measuring;
    pnSeance->setVisible(seanceBlock);
    if (!seanceBlock)
        clbSeances->clear();
    UpdateSeances(-1);
    pbwRepaint();
}

void TFmMain::btnStartOperClick(QObject* Sender)
{
    if (Sender == btnStartOper) {
        if (!ConfirmDiscard())
            return;
        UpDown3->TakeTyped();
        ReanchorClock();
        FLoadedData = false;
        btnStopOper->setEnabled(true);
        btnStartOper->setEnabled(false);
        btnOpenProc->setEnabled(false);
        pnSeance->setVisible(true);
        if (fclsCalcRes)
            fclsCalcRes->UpdateData(nullptr);
        if (FProc)
            FreeProcedure();
        FProc = new TZazoProcedure;
        // A zoom chosen for one procedure's traces would show another's empty.
        SetStatoFit(true);
        FProc->SetDoctorFIO(Edit1->text());
        // The picker holds the day; the time of day is now, so that procedures
        // of one day get distinct file names.
        const QDateTime now = QDateTime::currentDateTime();
        FProc->SetProcDate(DateTimeFromQt(QDateTime(DateTimePicker1->date(), now.time())));
        FProc->SetPacientFIO(Edit2->text());
        if (DateFromQt(DateTimePicker2->date()) < 1000)
            DateTimePicker2->setDate(QDate::currentDate());
        FProc->SetBirthday(DateFromQt(DateTimePicker2->date()));
        FProc->SetFootLength(TextToInt(Edit3->text()));
        FProc->SetCalcCoord(ClipCoords);
        if (fclsCalcRes)
            fclsCalcRes->UpdateData(FProc);

        // People directory: names empty after trimming are not added.
        FManList->Add(Edit1->text().trimmed(), true, 0);
        const int idx = FManList->Add(Edit2->text().trimmed(), false, FProc->Birthday());
        if (idx >= 0) {
            if (TManItem* man = FManList->Items(idx)) {
                Edit2->setText(man->Text());
                man->SetFootLength(FProc->FootLength());
            }
        }
        QStringList unsaved;
        if (!FManList->SaveToFile(ManListFileName()))
            unsaved << ManListFileName();

        TSettingsValues& s = Settings();
        s.DoctorFIO = FProc->DoctorFIO();
        s.PacientFIO = FProc->PacientFIO();
        s.Birthday = FProc->Birthday();
        s.FootLength = FProc->FootLength();
        if (!SaveSettings())
            unsaved << SettingsFileName();
        UpdateVisio();
        // The procedure goes on; the operator learns that the directory or
        // the settings are only in memory while there is time to free space.
        if (!unsaved.isEmpty())
            PromptMessage(UnsavedFilesText(unsaved) +
                              QStringLiteral("Изменения остаются в памяти программы и будут "
                                             "записаны при следующем сохранении."),
                          dkWarning, DialogButtons({dbOK}));
        return;
    }
    if (Sender == btnStopOper) {
        FLoadedData = false;
        btnStopOper->setEnabled(false);
        btnStartOper->setEnabled(true);
        btnOpenProc->setEnabled(true);
        pnSeance->setVisible(false);
        clbSeances->clear();
        if (FProc)
            pmiSaveAsClick();
        UpdateVisio();
    }
}

void TFmMain::btnOpenProcClick()
{
    QString fileName;
    if (!shell::OpenFile(this, QStringLiteral("Открыть процедуру"), ProcFilter(), fileName))
        return;
    // Read into a procedure of its own: the open one and the window stay as
    // they are unless something usable was read.
    auto proc = std::make_unique<TZazoProcedure>();
    QString error;
    bool read = false;
    try {
        read = proc->LoadFromFile(fileName);
    } catch (const EKelvorError& e) {
        error = ReaderMessage(QString::fromUtf8(e.what()));
    }
    const bool usable =
        proc->Count() > 0 || !proc->DoctorFIO().isEmpty() || !proc->PacientFIO().isEmpty();
    const QString shown = QDir::toNativeSeparators(fileName);
    if (!usable) {
        QString text = !read && error.isEmpty()
                           ? QStringLiteral("Файл \"%1\" не найден").arg(shown)
                           : QStringLiteral("Файл \"%1\" не является файлом процедуры").arg(shown);
        if (!error.isEmpty())
            text += QStringLiteral(": ") + error;
        PromptMessage(text + QStringLiteral("."), dkError, DialogButtons({dbOK}));
        return;
    }
    if (!ConfirmDiscard())
        return;
    if (FProc)
        FreeProcedure();
    FProc = proc.release();
    SetStatoFit(true);
    // A damaged file: what was read before the damage stays open and the
    // window shows exactly that, with the reader's own message.
    FLoadedData = true;
    FUnsaved = false;
    Edit1->setText(FProc->DoctorFIO());
    DateTimePicker1->setDate(DateToQt(FProc->ProcDate()));
    Edit2->setText(FProc->PacientFIO());
    if (FProc->Birthday() >= 1000)
        DateTimePicker2->setDate(DateToQt(FProc->Birthday()));
    UpDown3->SetPosition(FProc->FootLength());
    UpdateChart(nullptr);
    UpdateVisio();
    if (!error.isEmpty())
        PromptMessage(
            QStringLiteral("Файл \"%1\" повреждён: %2.\r\nПоказано то, что удалось прочитать.")
                .arg(shown, error),
            dkError, DialogButtons({dbOK}));
}

QString TFmMain::ReaderMessage(const QString& AText)
{
    // The reader speaks English; the operator is told in Russian.
    if (AText == QLatin1String(SReadError))
        return QStringLiteral("файл кончается раньше, чем его данные");
    if (AText == QLatin1String(SInvalidPropertyValue))
        return QStringLiteral("в файле недопустимое значение");
    if (AText.startsWith(QLatin1String("Cannot open file")))
        return QStringLiteral("файл не удалось открыть для чтения");
    return AText;
}

QString TFmMain::UnsavedFilesText(const QStringList& AFiles)
{
    QString text;
    for (const QString& f : AFiles)
        text +=
            QStringLiteral("Не удалось записать файл \"%1\".\r\n").arg(QDir::toNativeSeparators(f));
    return text +
           QStringLiteral("Проверьте, есть ли место на диске и можно ли писать в папку.\r\n");
}

bool TFmMain::ConfirmDiscard()
{
    if (!FProc || !FUnsaved || FProc->Count() == 0)
        return true;
    return PromptMessage(QStringLiteral("Сеансы процедуры пациента \"%1\" не сохранены в файл!\r\n"
                                        "Продолжить без сохранения?")
                             .arg(FProc->PacientFIO()),
                         dkConfirmation, DialogButtons({dbYes, dbNo}), dbNo) == mrYes;
}

void TFmMain::pmiSaveAsClick()
{
    if (!SeancesPresent())
        return;
    QString fileName = FProc->CreateFileName();
    if (!shell::SaveFile(this, QStringLiteral("Сохранить процедуру в файл"), ProcFilter(),
                         fileName))
        return;
    // A failed save must not pass for a saved procedure: the operator is told.
    bool saved = false;
    QString reason;
    try {
        saved = FProc->SaveToFile(fileName, &reason);
    } catch (const EKelvorError& e) {
        reason = QString::fromUtf8(e.what());
    }
    if (saved)
        FUnsaved = false;
    else
        PromptMessage(
            QStringLiteral("Не удалось сохранить процедуру в файл \"%1\"%2")
                .arg(fileName, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason),
            dkError, DialogButtons({dbOK}));
}

void TFmMain::Button1Click(QObject* Sender)
{
    int idx = -1;
    if (Sender == Button1)
        idx = shell::ChooseMan(this, FManList.get(), true, Edit1->text(), 0);
    else if (Sender == Button2)
        idx = shell::ChooseMan(this, FManList.get(), false, Edit2->text(),
                               DateFromQt(DateTimePicker2->date()));
    if (idx < 0)
        return;
    TManItem* man = FManList->Items(idx);
    if (!man)
        return;
    if (man->IsDoctor()) {
        Edit1->setText(man->Text());
    } else {
        Edit2->setText(man->Text());
        DateTimePicker2->setDate(man->Birthday() >= 1000 ? DateToQt(man->Birthday())
                                                         : QDate::currentDate());
        UpDown3->SetPosition(man->FootLength());
    }
}

void TFmMain::ComboBox1Change()
{
    if (!FData)
        return;
    FData->SetStandFeet(ComboBox1->currentIndex() == 1 ? sftEuro : sftUSA);
    FData->SetOpenEyes(CheckBox1->isChecked());
    FData->SetFootLength(TextToInt(Edit3->text()));
    pbwRepaint();
}

void TFmMain::SetWeightPresent(bool Value)
{
    if (Value == FWeightPresent)
        return;
    FWeightPresent = Value;
    ShowPlatformState();
}

void TFmMain::ShowPlatformState()
{
    QString text;
    if (FWeightPresent)
        text = fmUSBZazo && !fmUSBZazo->ZazoName().isEmpty() ? fmUSBZazo->ZazoName()
                                                             : QStringLiteral("Весы подключены");
    else
        // "(демо)" only when the demonstration is really on.
        text = DemoDataChecked() ? QStringLiteral("Весы не обнаружены (демо)")
                                 : QStringLiteral("Весы не обнаружены");
    StatusPanel0->setText(text);
}

void TFmMain::FreeProcedure()
{
    // Every view lets go of the seances first: a message box opened before
    // the views are refilled lets them repaint, and they must not reach
    // freed memory.
    if (fclsCalcRes)
        fclsCalcRes->UpdateData(nullptr);
    {
        const QSignalBlocker block(clbSeances);
        clbSeances->clear();
    }
    pnSeances->setVisible(false);
    FTraceCache.Invalidate();
    RemoveAllSeries();
    FreeAndNilProcedure(FProc);
}

} // namespace kelvor
