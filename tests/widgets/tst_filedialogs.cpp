// The shared file dialogs, answered through the prompt log: filter
// completion, default extension, selected filter, and the chosen name.
#include "base/prompt.h"
#include "widgets/windowservices.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;

namespace {

const QString kAll = QStringLiteral("Все файлы (*.*)| *.*");
const QString kProc = QStringLiteral("Файл процедуры (*.std)|*.std");

} // namespace

class TstFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void request_data();
    void request();
    void passesTitleFolderAndName();
    void answers_data();
    void answers();
};

void TstFileDialogs::request_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shownFilter");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("defaultExt");

    QTest::newRow("nothing") << ""
                             << "" << kAll << 1 << "";
    QTest::newRow("procedure with name")
        << kProc << "Иванов И.И. 05.03.2017.std" << kProc + "|" + kAll << 1 << ".std";
    QTest::newRow("procedure without name") << kProc << "" << kProc + "|" + kAll << 1 << ".std";
    QTest::newRow("name of another kind")
        << kProc << "отчёт.txt" << kProc + "|" + kAll << 1 << ".txt";
    QTest::newRow("second pattern selected")
        << "Тексты (*.txt)|*.txt|" + kProc << "/data/a.STD"
        << "Тексты (*.txt)|*.txt|" + kProc + "|" + kAll << 2 << ".STD";
    QTest::newRow("all files of its own") << "Всё (*.*)|*.*|" + kProc << ""
                                          << "Всё (*.*)|*.*|" + kProc << 1 << "";
    QTest::newRow("name without extension")
        << kProc << "readme" << kProc + "|" + kAll << 1 << ".std";
    QTest::newRow("dot in the folder only") << "Документ Word (*.doc)|*.doc"
                                            << "/home/a.b/Иванов"
                                            << "Документ Word (*.doc)|*.doc|" + kAll << 1 << ".doc";
    QTest::newRow("several patterns") << "Тексты|*.txt;*.log"
                                      << ""
                                      << "Тексты|*.txt;*.log|" + kAll << 1 << ".txt";
    QTest::newRow("wildcard extension") << "Тексты (*.txt)|*.txt"
                                        << "a.*"
                                        << "Тексты (*.txt)|*.txt|" + kAll << 1 << ".txt";
}

void TstFileDialogs::request()
{
    QFETCH(QString, filter);
    QFETCH(QString, fileName);
    QFETCH(QString, shownFilter);
    QFETCH(int, filterIndex);
    QFETCH(QString, defaultExt);

    for (bool save : {false, true}) {
        TPromptLog log;
        QString name = fileName;
        const bool ok = save ? SaveFileDialog(QString(), QString(), filter, name)
                             : OpenFileDialog(QString(), QString(), filter, name);
        QVERIFY(!ok);
        QCOMPARE(name, fileName);
        QCOMPARE(log.FileRequests.size(), 1);
        const TFileDialogRequest& r = log.FileRequests.first();
        QCOMPARE(r.Save, save);
        QCOMPARE(r.Filter, shownFilter);
        QCOMPARE(r.FilterIndex, filterIndex);
        QCOMPARE(r.DefaultExt, defaultExt);
    }
}

void TstFileDialogs::passesTitleFolderAndName()
{
    TPromptLog log;
    QString name = QStringLiteral("Иванов.doc");
    SaveFileDialog(QStringLiteral("Сохранить процедуру в файл Word"), QStringLiteral("/tmp"),
                   QStringLiteral("Документ Word (*.doc)|*.doc"), name);
    const TFileDialogRequest& r = log.FileRequests.first();
    QCOMPARE(r.Title, QStringLiteral("Сохранить процедуру в файл Word"));
    QCOMPARE(r.InitialDir, QStringLiteral("/tmp"));
    QCOMPARE(r.FileName, QStringLiteral("Иванов.doc"));
}

void TstFileDialogs::answers_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("result");

    // %1 stands for a folder holding the file "old.std" and the file "plain".
    QTest::newRow("cancelled") << false << "" << false << "keep.std";
    QTest::newRow("chosen") << false << "%1/old.std" << true << "%1/old.std";
    QTest::newRow("save without extension") << true << "%1/new" << true << "%1/new.std";
    QTest::newRow("save with extension") << true << "%1/new.bak" << true << "%1/new.bak";
    QTest::newRow("open typed without extension") << false << "%1/old" << true << "%1/old.std";
    QTest::newRow("open existing without extension") << false << "%1/plain" << true << "%1/plain";
}

void TstFileDialogs::answers()
{
    QFETCH(bool, save);
    QFETCH(QString, answer);
    QFETCH(bool, ok);
    QFETCH(QString, result);

    QTemporaryDir dir;
    for (const char* n : {"old.std", "plain"}) {
        QFile f(dir.filePath(QLatin1String(n)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    TPromptLog log;
    log.FileAnswers << QString(answer).replace(QLatin1String("%1"), dir.path());
    QString name = QStringLiteral("keep.std");
    const bool chosen = save ? SaveFileDialog(QString(), QString(), kProc, name)
                             : OpenFileDialog(QString(), QString(), kProc, name);
    QCOMPARE(chosen, ok);
    QCOMPARE(name, QString(result).replace(QLatin1String("%1"), dir.path()));
}

QTEST_GUILESS_MAIN(TstFileDialogs)
#include "tst_filedialogs.moc"
