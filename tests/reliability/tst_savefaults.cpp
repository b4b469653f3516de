// Saving from the main window on a full disk or into a folder without write
// permission: the operator is told, the old files keep their content, no
// half-written file is left beside them, and what could not be saved stays in
// the program until a later save succeeds.
#include "base/prompt.h"
#include "app/settingsfile.h"
#include "base/clock.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/widgets/calcres.h"
#include "core/zazolist.h"
#include "widgets/updown.h"
#include "device/widgets/usbzazo.h"
#include "directory/manlist.h"
#include "tests/common/fsfaults.h"
#include "simwindow.h"
#include "ui/main/fmmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>
#include <utility>

using namespace kelvor;
using namespace kelvor::test;

namespace {

QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

enum TFaultKind {
    fkFileSizeLimit,  // writes fail as on a full disk (EFBIG)
    fkFullFileSystem, // a small file system filled up (ENOSPC); needs privileges
    fkReadOnlyFolder,
};

// The fault on the folder while it lives.
class TFault {
public:
    TFault(int AKind, const QString& AFolder, TSmallFileSystem* AFileSystem)
        : FFileSystem(AFileSystem)
    {
        switch (AKind) {
        case fkFileSizeLimit:
            FActive = FLimit.emplace().Active();
            break;
        case fkFullFileSystem:
            FActive = FFileSystem && FFileSystem->Fill();
            break;
        case fkReadOnlyFolder:
            FActive = FReadOnly.emplace(AFolder).Active();
            break;
        }
    }
    ~TFault()
    {
        if (FFileSystem)
            FFileSystem->Drain();
    }
    bool Active() const { return FActive; }

private:
    std::optional<TFullDisk> FLimit;
    std::optional<TReadOnlyFolder> FReadOnly;
    TSmallFileSystem* FFileSystem;
    bool FActive = false;
};

const std::pair<int, const char*> kFaults[] = {
    {fkFileSizeLimit, "file size limit"},
    {fkFullFileSystem, "full file system"},
    {fkReadOnlyFolder, "read-only folder"},
};

} // namespace

class TestSaveFaults : public QObject, public TSimWindow {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TSmallFileSystem> fileSystem;

    // The data folder and the folder of the documents lie in "fs", a folder
    // of their own so that a small file system can be put there.
    QString Root() const { return dir->filePath(QStringLiteral("fs")); }
    QString DataDir() const { return Root() + QStringLiteral("/data"); }
    QString DocsDir() const { return Root() + QStringLiteral("/docs"); }

    // Sets up what the fault needs; false when it cannot be had here.
    bool Prepare(int AFault)
    {
        if (AFault == fkFullFileSystem) {
            fileSystem = std::make_unique<TSmallFileSystem>(Root(), 1024);
            if (!fileSystem->Mounted())
                return false;
        }
        return QDir().mkpath(DataDir()) && QDir().mkpath(DocsDir());
    }

    void Open() { TSimWindow::Open("synthetic,rate=200,seed=3"); }

    // "Создать" for the names typed in, then one seance of at least 50
    // samples, kept.
    void CreateAndRecord()
    {
        fm->Edit1->setText(QStringLiteral("Врачева В.В."));
        fm->Edit2->setText(QStringLiteral("Больной Б.Б."));
        fm->btnStartOper->click();
        QVERIFY(fm->Proc());
        QTRY_VERIFY_WITH_TIMEOUT(Poll(), 30000);
        fm->udSeance->SetPosition(60);
        fm->btnStart->click();
        QVERIFY(fm->IsMeasuring());
        QTRY_VERIFY_WITH_TIMEOUT(fm->LiveSeance()->Count() >= 50, 30000);
        prompts->Answers = {mrYes};
        fm->btnStop->click();
        QCOMPARE(fm->Proc()->Count(), 1);
        prompts->Entries.clear();
    }

    // The last message: one error or warning that names the file.
    void CheckTold(const QString& fileName, TDialogKind kind)
    {
        QVERIFY2(!prompts->Entries.isEmpty(), "the failure was not shown");
        const auto& e = prompts->Entries.last();
        QCOMPARE(e.Kind, kind);
        QVERIFY2(e.Msg.contains(QDir::toNativeSeparators(fileName)), qPrintable(e.Msg));
        qInfo("shown: %s", qPrintable(e.Msg));
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("fs")));
        Begin(DataDir());
    }

    void cleanup()
    {
        End();
        fileSystem.reset();
        dir.reset();
    }

    void procedureAndReport_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("report");
        for (const bool report : {false, true})
            for (const auto& [fault, name] : kFaults)
                QTest::newRow(QByteArray(report ? "report, " : "procedure, ") + name)
                    << fault << report;
    }

    // "Закончить" and "Выгрузить в MS WORD" over an earlier file.
    void procedureAndReport()
    {
        QFETCH(int, fault);
        QFETCH(bool, report);
        if (!Prepare(fault))
            QSKIP("mounting a small file system needs privileges");
        Open();
        CreateAndRecord();
        const QString file = QDir(DocsDir()).filePath(report ? QStringLiteral("отчёт.docx")
                                                             : QStringLiteral("п.std"));
        const QByteArray old("an earlier file of the same name");
        QVERIFY(WriteAll(file, old));
        const QStringList before = Entries(DocsDir());

        {
            TFault active(fault, DocsDir(), fileSystem.get());
            QVERIFY(active.Active());
            prompts->FileAnswers = {file};
            if (report)
                fm->fclsCalcRes->pmiSaveWorrd->trigger();
            else
                fm->btnStopOper->click();
        }
        CheckTold(file, dkError);
        QCOMPARE(ReadAll(file), old);
        QCOMPARE(Entries(DocsDir()), before);
        // Nothing recorded is lost: the procedure stays open with its seance
        // and is saved once the disk takes it.
        QVERIFY(fm->Proc());
        QCOMPARE(fm->Proc()->Count(), 1);
        const int samples = fm->Proc()->Items(0)->Count();

        prompts->Entries.clear();
        prompts->FileAnswers = {file};
        if (report)
            fm->fclsCalcRes->pmiSaveWorrd->trigger();
        else
            fm->fclsCalcRes->pmiSaveAs->trigger();
        // A written report is confirmed with its place (the offer to open it
        // declined by the log's answer); nothing else is said.
        if (report && prompts->Entries.size() == 1 &&
            prompts->Entries[0].Msg.startsWith(QStringLiteral("Отчёт сохранён в файл")))
            prompts->Entries.clear();
        QVERIFY2(prompts->Entries.isEmpty(), qPrintable(prompts->Entries.value(0).Msg));
        QCOMPARE(Entries(DocsDir()), before);
        if (report) {
            QVERIFY(ReadAll(file).startsWith("PK\x03\x04"));
        } else {
            TZazoProcedure back;
            QVERIFY(back.LoadFromFile(file));
            QCOMPARE(back.Count(), 1);
            QCOMPARE(back.Items(0)->Count(), samples);
            QCOMPARE(back.PacientFIO(), fm->Proc()->PacientFIO());
        }
    }

    void directoryAndSettings_data()
    {
        QTest::addColumn<int>("fault");
        for (const auto& [fault, name] : kFaults)
            QTest::newRow(name) << fault;
    }

    // "Создать" writes the directory and the settings; closing writes the
    // settings and whatever the directory still lacks.
    void directoryAndSettings()
    {
        QFETCH(int, fault);
        if (!Prepare(fault))
            QSKIP("mounting a small file system needs privileges");
        // An earlier session's files.
        {
            auto list = TBaseItem::Make<TManList>();
            QCOMPARE(list->Add(QStringLiteral("Прежний П.П."), false, 30000), 0);
            QVERIFY(list->SaveToFile(ManListFileName()));
            Settings().PacientFIO = QStringLiteral("Прежний П.П.");
            QVERIFY(SaveSettings());
            Settings() = TSettingsValues();
        }
        const QByteArray oldList = ReadAll(ManListFileName());
        const QByteArray oldSettings = ReadAll(SettingsFileName());
        Open();
        const QStringList before = Entries(DataDir());

        const QString doctor = QStringLiteral("Новый Врач");
        const QString patient = QStringLiteral("Новый Пациент");
        {
            TFault active(fault, DataDir(), fileSystem.get());
            QVERIFY(active.Active());
            fm->Edit1->setText(doctor);
            fm->Edit2->setText(patient);
            fm->btnStartOper->click();
            QVERIFY(fm->Proc());
            CheckTold(ManListFileName(), dkWarning);
            CheckTold(SettingsFileName(), dkWarning);
            QCOMPARE(ReadAll(ManListFileName()), oldList);
            QCOMPARE(ReadAll(SettingsFileName()), oldSettings);
            QCOMPARE(Entries(DataDir()), before);
            // Kept in memory.
            QVERIFY(fm->ManList()->IndexOf(patient, false, -1) >= 0);

            prompts->Entries.clear();
            prompts->FileAnswers.clear();
            fm->btnStopOper->click(); // no seance: "Данные пусты!"
            QVERIFY(fm->btnStartOper->isEnabled());

            // Closing while the files still cannot be written: the operator
            // may stay.
            prompts->Entries.clear();
            prompts->Answers = {mrNo};
            QVERIFY(!fm->close());
            QVERIFY(fm->isVisible());
            CheckTold(ManListFileName(), dkWarning);
            CheckTold(SettingsFileName(), dkWarning);
            QCOMPARE(ReadAll(ManListFileName()), oldList);
            QCOMPARE(Entries(DataDir()), before);
        }

        // The space is back: closing saves what was kept.
        prompts->Entries.clear();
        QVERIFY(fm->close());
        QVERIFY2(prompts->Entries.isEmpty(), qPrintable(prompts->Entries.value(0).Msg));
        auto list = TBaseItem::Make<TManList>();
        QVERIFY(list->LoadFromFile(ManListFileName()));
        QVERIFY(list->IndexOf(patient, false, -1) >= 0);
        QVERIFY(list->IndexOf(doctor, true, -1) >= 0);
        QVERIFY(list->IndexOf(QStringLiteral("Прежний П.П."), false, -1) >= 0);
        Settings() = TSettingsValues();
        QVERIFY(LoadSettings());
        QCOMPARE(Settings().PacientFIO, patient);
        QCOMPARE(Settings().DoctorFIO, doctor);
    }
};

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
