// Replacing the open procedure ("Создать", "Открыть") frees its seances; the
// seance list, the statokinesiogram and the stabilogram must have let go of
// them first, because any message box shown on the way lets the window
// repaint. Every message here repaints the whole window before it is
// answered; under the address sanitizer a view that still reached a freed
// seance fails the test.
#include "base/prompt.h"
#include "app/settingsfile.h"
#include "base/clock.h"
#include "core/devline.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"
#include "ui/main/fmmain.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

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

// Repaints the window at every message and checks that the seance list holds
// only seances of the open procedure.
class TRepaintingPrompts : public TPromptLog {
public:
    TFmMain* Window = nullptr;
    int Repaints = 0;
    bool StaleItem = false;

    int MessageDlg(const QString& msg, TDialogKind kind, TDialogButtons buttons,
                   TDialogButton defaultButton) override
    {
        if (Window) {
            for (int i = 0; i < Window->clbSeances->count(); ++i) {
                const auto* z = reinterpret_cast<const TZazoList*>(
                    Window->clbSeances->item(i)->data(Qt::UserRole).value<quintptr>());
                TZazoProcedure* proc = Window->Proc();
                bool found = false;
                for (int k = 0; proc && k < proc->Count(); ++k)
                    found = found || proc->Items(k) == z;
                StaleItem = StaleItem || !found;
            }
            for (QWidget* page : {Window->TabSheet1, Window->TabSheet2}) {
                Window->PageControl1->setCurrentWidget(page);
                Window->grab();
            }
            Window->PageControl1->setCurrentWidget(Window->TabSheet1);
            ++Repaints;
        }
        return TPromptLog::MessageDlg(msg, kind, buttons, defaultButton);
    }
};

} // namespace

class TestFreedViews : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    TManualClock clock{45000.5};
    std::unique_ptr<TClockGuard> guard;
    std::unique_ptr<TRepaintingPrompts> prompts;
    std::unique_ptr<TFmMain> fm;

    void RecordAndKeep(int n)
    {
        fm->btnStart->click();
        for (int i = 0; i < n; ++i) {
            fm->ZazoDataEvent(nullptr, Line(70000 + i, 300 * i, -200 * i));
            clock.AdvanceMs(10);
        }
        prompts->Answers = {mrYes};
        fm->btnStop->click();
    }

    static void Type(QLineEdit* e, const QString& text)
    {
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }

private slots:
    void init()
    {
        qputenv("KELVOR_DATA_DIR", dir.path().toUtf8());
        ResetMeasurementSettings();
        Settings() = TSettingsValues();
        guard = std::make_unique<TClockGuard>(&clock);
        prompts = std::make_unique<TRepaintingPrompts>();
        fm = std::make_unique<TFmMain>();
        fm->show();
        QVERIFY(QTest::qWaitForWindowExposed(fm.get()));
        fm->Timer1->stop();
        fm->resize(1000, 720);
        prompts->Window = fm.get();
    }

    void cleanup()
    {
        if (fm && !fm->btnStartOper->isEnabled()) {
            prompts->FileAnswers.clear();
            fm->btnStopOper->click();
        }
        fm.reset();
        prompts.reset();
        guard.reset();
    }

    // A malformed foot length typed before "Создать" once made the lenient
    // conversion ask while the old seances were already freed.
    void createOverAProcedureWithSeances()
    {
        fm->btnStartOper->click();
        RecordAndKeep(50);
        RecordAndKeep(30);
        QCOMPARE(fm->Proc()->Count(), 2);
        prompts->FileAnswers = {}; // "Закончить" without a file
        fm->btnStopOper->click();
        Type(fm->Edit3, QStringLiteral("12-3"));
        prompts->Answers = {mrYes}; // let the unsaved seances go
        const int before = prompts->Repaints;
        fm->btnStartOper->click();
        QVERIFY(prompts->Repaints > before);
        QVERIFY(!prompts->StaleItem);
        QCOMPARE(fm->Proc()->Count(), 0);
        QCOMPARE(fm->clbSeances->count(), 0);
        fm->grab();
    }

    // A damaged file replaces a procedure with seances; the message about the
    // damage comes while the window shows what was read.
    void openDamagedOverAProcedureWithSeances()
    {
        TZazoProcedure proc;
        for (int s = 0; s < 2; ++s) {
            TZazoList* z = proc.Add(45000 + s, true, sftUSA, 60);
            for (int i = 0; i < 100; ++i)
                z->Add(70000, i, i, false);
        }
        const QString good = dir.filePath(QStringLiteral("good.std"));
        QVERIFY(proc.SaveToFile(good));
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString bad = dir.filePath(QStringLiteral("bad.std"));
        QFile g(bad);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(bytes.left(bytes.size() - 200));
        g.close();

        prompts->FileAnswers = {good};
        fm->btnOpenProc->click();
        QCOMPARE(fm->clbSeances->count(), 2);
        prompts->FileAnswers = {bad};
        fm->btnOpenProc->click();
        QCOMPARE(prompts->Entries.last().Kind, dkError);
        QVERIFY(!prompts->StaleItem);
        QCOMPARE(fm->clbSeances->count(), 2);
        // A missing file reads nothing: what is shown stays, and paints.
        prompts->FileAnswers = {dir.filePath(QStringLiteral("none.std"))};
        fm->btnOpenProc->click();
        QVERIFY(!prompts->StaleItem);
        QVERIFY(fm->Proc());
        QCOMPARE(fm->clbSeances->count(), 2);
        fm->grab();
    }
};

QTEST_MAIN(TestFreedViews)
#include "tst_freedviews.moc"
