// Patient data on a shared computer: every file the program creates while an
// operator works (the directory and its backup, the settings, procedure files,
// the Word report, CSV files) can be read and written by its owner only, even
// under a permissive umask; a file that was there before keeps its mode.
#include "app/settingsfile.h"
#include "base/prompt.h"
#include "core/procedure.h"
#include "core/widgets/calcres.h"
#include "directory/manlist.h"
#include "simwindow.h"
#include "ui/main/fmmain.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace kelvor;
using namespace kelvor::test;

namespace {

// The permission bits of a file as the system has them.
unsigned Mode(const QString& AFileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(AFileName).constData(), &st) != 0)
        return 0xFFFF;
    return st.st_mode & 07777;
}

// Types AText into AEdit key by key, as the operator does.
void Type(QLineEdit* AEdit, const QString& AText)
{
    AEdit->setFocus();
    AEdit->selectAll();
    QTest::keyClick(AEdit, Qt::Key_Delete);
    for (const QChar ch : AText)
        QTest::sendKeyEvent(QTest::Click, AEdit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

class TestFileModes : public QObject, public TSimWindow {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    mode_t oldMask = 0;

    QString DataDir() const { return dir->filePath(QStringLiteral("data")); }
    QString DocsDir() const { return dir->filePath(QStringLiteral("docs")); }
    QString Doc(const char* AName) const
    {
        return QDir(DocsDir()).filePath(QString::fromUtf8(AName));
    }

    // "Создать" for the names typed in, then one kept seance.
    void CreateAndRecord(const QString& ADoctor, const QString& APatient)
    {
        Type(fm->Edit1, ADoctor);
        Type(fm->Edit2, APatient);
        QTest::mouseClick(fm->btnStartOper, Qt::LeftButton);
        QVERIFY(fm->Proc());
        QTRY_VERIFY_WITH_TIMEOUT(Poll(), 30000);
        QTest::mouseClick(fm->btnStart, Qt::LeftButton);
        QVERIFY(fm->IsMeasuring());
        QTRY_VERIFY_WITH_TIMEOUT(fm->LiveSeance()->Count() >= 50, 30000);
        prompts->Answers = {mrYes};
        QTest::mouseClick(fm->btnStop, Qt::LeftButton);
        QCOMPARE(fm->Proc()->Count(), 1);
    }

private slots:
    void init()
    {
        // A umask that would leave new files readable by everyone.
        oldMask = ::umask(022);
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(DataDir()));
        QVERIFY(QDir().mkpath(DocsDir()));
        Begin(DataDir());
    }

    void cleanup()
    {
        End();
        dir.reset();
        ::umask(oldMask);
    }

    void everyCreatedFileIsTheOwnersAlone()
    {
        // A procedure file from elsewhere, readable by all: saving over it
        // keeps what its owner chose.
        const QString shared = Doc("общий.std");
        {
            QFile f(shared);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an earlier file");
        }
        QVERIFY(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadGroup | QFile::ReadOther));
        QCOMPARE(Mode(shared), 0644u);

        TSimWindow::Open("synthetic,rate=200,seed=5");
        CreateAndRecord(QStringLiteral("Врачева В.В."), QStringLiteral("Больной Б.Б."));

        const struct {
            QAction* action;
            QString file;
        } saves[] = {
            {fm->fclsCalcRes->pmiSaveAs, Doc("процедура.std")},
            {fm->fclsCalcRes->pmiSaveAs, shared},
            {fm->fclsCalcRes->pmiSaveWorrd, Doc("отчёт.docx")},
            {fm->fclsCalcRes->pmiSaveCsv, Doc("таблица.csv")},
            {fm->pmiSaveAllSamplesCsv, Doc("отсчёты.csv")},
        };
        for (const auto& s : saves) {
            prompts->Entries.clear();
            prompts->FileAnswers = {s.file};
            s.action->trigger();
            QVERIFY2(QFile::exists(s.file), qPrintable(s.file));
        }
        // A second procedure saves the directory again: the first file
        // becomes the backup.
        prompts->FileAnswers = {Doc("вторая.std")};
        QTest::mouseClick(fm->btnStopOper, Qt::LeftButton);
        QVERIFY(fm->btnStartOper->isEnabled());
        CreateAndRecord(QStringLiteral("Врачева В.В."), QStringLiteral("Другой Д.Д."));
        prompts->FileAnswers = {Doc("третья.std")};
        QTest::mouseClick(fm->btnStopOper, Qt::LeftButton);
        QVERIFY(fm->close());

        QVERIFY(QFile::exists(ManListFileName()));
        QVERIFY(QFile::exists(SettingsFileName()));
        QString backup = ManListFileName();
        backup.replace(backup.size() - 3, 3, QStringLiteral("~xml"));
        QVERIFY2(QFile::exists(backup), qPrintable(backup));
        int checked = 0;
        for (const QString& folder : {DataDir(), DocsDir()}) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString f = it.next();
                const unsigned expected = f == shared ? 0644u : 0600u;
                QVERIFY2(Mode(f) == expected,
                         qPrintable(QStringLiteral("%1: %2").arg(f).arg(Mode(f), 4, 8)));
                ++checked;
            }
        }
        // The directory, its backup, the settings and the seven documents.
        QVERIFY2(checked >= 10, qPrintable(QString::number(checked)));
    }
};

QTEST_MAIN(TestFileModes)
#include "tst_filemodes.moc"
