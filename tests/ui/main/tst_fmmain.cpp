// The main window driven as an operator would: start-up with its settings,
// creating a procedure, recording seances from device lines with the clock
// advanced by the test, the questions at the stop, finishing and closing.
#include "base/prompt.h"
#include "app/settingsfile.h"
#include "base/clock.h"
#include "core/devline.h"
#include "core/ellipsedraw.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"
#include "widgets/updown.h"
#include "directory/manlist.h"
#include "report/worddocument.h"
#include "ui/main/fmmain.h"
#include "ui/main/widgets.h"

#include "core/widgets/calcres.h"
#include "widgets/stringgrid.h"
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QWheelEvent>
#include <QToolButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <cmath>

using namespace kelvor;

namespace {

// The seance curves of the chart (the hidden placeholder left out).
int SeanceSeries(QChart* chart)
{
    int n = 0;
    for (QAbstractSeries* s : chart->series())
        n += s->name().startsWith(QStringLiteral("X(t): ")) ||
             s->name().startsWith(QStringLiteral("Y(t): "));
    return n;
}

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

} // namespace

class TestFmMain : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    TManualClock clock{45000.5};
    std::unique_ptr<TClockGuard> guard;
    std::unique_ptr<TPromptLog> prompts;
    std::unique_ptr<TFmMain> fm;

    // One poll of the window (every 3 s of the clock): true once the platform
    // was found, started and has delivered.
    bool Poll()
    {
        clock.AdvanceMs(3100);
        fm->Timer1Timer();
        return fm->WeightPresent();
    }

    void Open()
    {
        fm = std::make_unique<TFmMain>();
        fm->show();
        QVERIFY(QTest::qWaitForWindowExposed(fm.get()));
        fm->Timer1->stop(); // the test runs the ticks
    }

    // Types into a field as the operator does: select all, erase, keys.
    static void Type(QLineEdit* e, const QString& text)
    {
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }

    // Starts a recording, feeds n lines evenly over the seconds (as the
    // platform sends them, without a gap).
    void Record(int n, int seconds)
    {
        QVERIFY(fm->btnStart->isEnabled());
        fm->btnStart->click();
        QVERIFY(fm->IsMeasuring());
        Feed(0, n, seconds * 1000.0 / n);
    }

    // A whole seance of the given seconds, stopped by the clock and kept.
    void RecordKept(int n, int seconds)
    {
        fm->udSeance->SetPosition(seconds);
        Record(n, seconds);
        prompts->Answers = {mrYes};
        clock.AdvanceMs(1000);
        fm->Timer1Timer();
    }

    // "Эллипс 95 %" toggled as the operator does: the right button on the
    // picture, then the menu item.
    void ToggleEllipse()
    {
        const QRect r = TFmMain::StatoRect(fm->pbw->size());
        const QPoint at = fm->pbw->mapTo(fm.get(), r.center() + QPoint(40, 40));
        QTest::mouseClick(fm->windowHandle(), Qt::RightButton, {}, at);
        QTRY_VERIFY(fm->pmStato->isVisible());
        const QPoint item = fm->pmStato->actionGeometry(fm->pmiEllipse).center();
        QTest::mouseClick(fm->pmStato, Qt::LeftButton, {}, item);
        QTRY_VERIFY(!fm->pmStato->isVisible());
    }

    // Lines first .. first + n - 1, stepMs apart.
    void Feed(int first, int n, double stepMs)
    {
        for (int i = first; i < first + n; ++i) {
            clock.Set(clock.Now() + stepMs / MSecsPerDay);
            // A sway of a few centimetres around the middle of the feet.
            fm->ZazoDataEvent(nullptr, Line(70000 + i, int(12000 * std::sin(i * 0.05)),
                                            int(-15000 + 9000 * std::cos(i * 0.031))));
        }
    }

private slots:
    void init()
    {
        qputenv("KELVOR_DATA_DIR", dir.path().toUtf8());
        QFile::remove(SettingsFileName());
        QFile::remove(ManListFileName());
        ResetMeasurementSettings();
        Settings() = TSettingsValues();
        clock.Set(45000.5);
        guard = std::make_unique<TClockGuard>(&clock);
        prompts = std::make_unique<TPromptLog>();
    }

    void cleanup()
    {
        if (fm && !fm->btnStartOper->isEnabled())
            fm->btnStopOper->click(); // "Данные пусты!" or a save dialog answered by the log
        fm.reset();
        prompts.reset();
        guard.reset();
        SetWallClock({});
    }

    void startsWithTheSettingsFile()
    {
        QFile f(SettingsFileName());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[GLOBAL]\r\nDoctorFIO=Doc\r\nPacientFIO=Pat\r\nBirthday=500\r\nFootLength=20\r\n"
                "OffsetA=40\r\nZeroMode=0\r\n");
        f.close();
        Open();
        QVERIFY(fm->windowTitle().startsWith(QStringLiteral("Кельвор \"Омуста\" ")));
        QVERIFY(fm->lbVersion->text().startsWith(QStringLiteral("Версия \"Омуста\" ")));
        QCOMPARE(fm->minimumSize(), QSize(720, 668));
        QCOMPARE(fm->PageControl1->tabPosition(), QTabWidget::South);
        QCOMPARE(fm->PageControl1->currentWidget(), fm->TabSheet1);
        QVERIFY(!fm->SettingsTabVisible());
        // No platform and no demonstration: not found, and not "(демо)".
        QCOMPARE(fm->StatusPanel0->text(), QStringLiteral("Весы не обнаружены"));
        QCOMPARE(fm->Edit1->text(), QStringLiteral("Doc"));
        QCOMPARE(fm->Edit2->text(), QStringLiteral("Pat"));
        QCOMPARE(fm->DateTimePicker2->date(), QDate::currentDate()); // 500: no date
        QCOMPARE(fm->UpDown3->Position(), 50);                       // 20 held at the minimum
        QCOMPARE(LineA, 40);
        QCOMPARE(NormalizeZero, 0);
        QVERIFY(!fm->pnSeance->isVisible());
        QCOMPARE(fm->LiveSeance()->FootLength(), 50);
    }

    void createRecordKeepFinish()
    {
        Open();
        fm->Edit1->setText(QStringLiteral("  Петров П.П. "));
        fm->Edit2->setText(QStringLiteral("Иванов И.И."));
        fm->UpDown3->SetPosition(260);
        fm->btnStartOper->click();
        QVERIFY(fm->Proc());
        QVERIFY(!fm->btnStartOper->isEnabled());
        QVERIFY(fm->btnStopOper->isEnabled());
        QVERIFY(!fm->btnOpenProc->isEnabled());
        QVERIFY(!fm->Edit1->isEnabled());
        QVERIFY(fm->pnSeance->isVisible());
        QCOMPARE(fm->Proc()->DoctorFIO(), QStringLiteral("  Петров П.П. ")); // as typed
        QCOMPARE(fm->Proc()->FootLength(), 260);
        // Directory and settings written at once.
        QVERIFY(fm->ManList()->IndexOf(QStringLiteral("Петров П.П."), true, 0) >= 0);
        QVERIFY(fm->ManList()->IndexOf(QStringLiteral("Иванов И.И."), false, 0) >= 0);
        QVERIFY(QFile::exists(ManListFileName()));
        QVERIFY(QFile::exists(SettingsFileName()));
        // Closing is refused during a procedure.
        QVERIFY(!fm->close());
        QCOMPARE(prompts->Entries.last().Msg, QStringLiteral("Необходимо закончить процедуру!"));
        QVERIFY(fm->isVisible());

        // A full 5 s seance: the automatic stop comes at the tick where the
        // elapsed time rounds to 6 s.
        fm->udSeance->SetPosition(5);
        fm->ComboBox1->setCurrentIndex(1);
        Record(300, 5);
        QVERIFY(!fm->btnStopOper->isEnabled());
        QVERIFY(!fm->ComboBox1->isEnabled());
        QCOMPARE(fm->LiveSeance()->Count(), 300);
        fm->Timer1Timer();
        QVERIFY(fm->IsMeasuring()); // 5 s: not over yet
        QCOMPARE(fm->lbSec->text(), QStringLiteral("5"));
        prompts->Answers = {mrYes};
        clock.AdvanceMs(1000);
        fm->Timer1Timer();
        QVERIFY(!fm->IsMeasuring());
        QCOMPARE(prompts->Entries.last().Msg,
                 QStringLiteral("Сеанс проведен верно и данные пациента \"Иванов И.И.\" можно "
                                "сохранить?"));
        QCOMPARE(prompts->Entries.last().Kind, dkConfirmation);
        QCOMPARE(prompts->Entries.last().Buttons, DialogButtons({dbYes, dbNo}));
        QCOMPARE(prompts->Entries.last().Default, dbYes); // Enter keeps the recording
        QCOMPARE(fm->Proc()->Count(), 1);
        const TZazoList* kept = fm->Proc()->Items(0);
        QCOMPARE(kept->Count(), 300);
        QCOMPARE(kept->StandFeet(), sftEuro);
        QCOMPARE(kept->TimeInterval(), 5);
        QCOMPARE(kept->CurrInterval(), 6);
        QCOMPARE(kept->FootLength(), 260);
        QCOMPARE(fm->LiveSeance()->Count(), 0); // emptied after the copy
        QVERIFY(fm->btnStopOper->isEnabled());
        QCOMPARE(fm->clbSeances->count(), 1);
        QCOMPARE(fm->clbSeances->currentRow(), 0);
        QCOMPARE(SeanceSeries(fm->Chart1), 2);

        // Stopped early and not kept.
        Record(100, 2);
        prompts->Answers = {mrNo};
        fm->btnStop->click();
        QVERIFY(prompts->Entries.last().Msg.startsWith(
            QStringLiteral("Сеанс остановлен досрочно!\r\nДанные пациента \"Иванов И.И.\"")));
        QCOMPARE(prompts->Entries.last().Default, dbYes); // Enter keeps it, also when early
        QCOMPARE(fm->Proc()->Count(), 1);
        QCOMPARE(fm->LiveSeance()->Count(), 100); // stays as the live trace
        QCOMPARE(SeanceSeries(fm->Chart1), 2);

        // KELVOR_SCREENSHOT_DIR=/some/dir keeps pictures of the pages to look at.
        if (const QByteArray shots = qgetenv("KELVOR_SCREENSHOT_DIR"); !shots.isEmpty()) {
            fm->resize(1100, 760);
            for (QWidget* page : {fm->TabSheet1, fm->TabSheet2, fm->TabSheet3, fm->TabSheet5}) {
                fm->PageControl1->setCurrentWidget(page);
                fm->grab().save(
                    QString::fromUtf8(shots) +
                    QStringLiteral("/main_%1.png").arg(fm->PageControl1->indexOf(page)));
            }
        }

        // Unticking hides the curves.
        fm->clbSeances->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!fm->Proc()->Items(0)->Enabled());
        QVERIFY(!static_cast<QLineSeries*>(fm->Proc()->Items(0)->XSer())->isVisible());
    }

    // The platform unplugged twice in a 15 s seance: the window says so while
    // it happens, and the question at the automatic stop gives the time the
    // data cover. The kept seance holds what arrived.
    void dropoutsAreShownAndCounted()
    {
        Open();
        fm->btnStartOper->click();
        QTest::mouseClick(fm->edSeance, Qt::LeftButton);
        Type(fm->edSeance, QStringLiteral("15"));
        QVERIFY(!fm->lbRecWarning->isVisible());
        QTest::mouseClick(fm->btnStart, Qt::LeftButton);
        QVERIFY(fm->IsMeasuring());
        QCOMPARE(fm->StatusPanel0->text(), QStringLiteral("Весы не обнаружены"));
        Feed(0, 250, 20); // 5 s of data
        // Lines arriving: the status shows the platform at once.
        QCOMPARE(fm->StatusPanel0->text(), QStringLiteral("Весы подключены"));
        fm->Timer1Timer();
        QVERIFY(!fm->lbRecWarning->isVisible());
        // Unplugged: 1.2 s without a line, then the window shows it.
        clock.AdvanceMs(1200);
        fm->Timer1Timer();
        QVERIFY(fm->lbRecWarning->isVisible());
        QVERIFY2(fm->lbRecWarning->text().startsWith(QStringLiteral("Нет данных с платформы")),
                 qPrintable(fm->lbRecWarning->text()));
        QVERIFY(prompts->Entries.isEmpty()); // not a box
        clock.AdvanceMs(800);                // 2 s lost
        Feed(250, 150, 20);                  // 3 s
        QVERIFY(fm->lbRecWarning->isVisible());
        QVERIFY2(fm->lbRecWarning->text().startsWith(
                     QStringLiteral("Данные с платформы прерывались: получены за 8 с")),
                 qPrintable(fm->lbRecWarning->text()));
        clock.AdvanceMs(1400); // lost again
        fm->Timer1Timer();
        Feed(400, 180, 20); // 3.6 s: 11.6 s with data by 15 s
        QCOMPARE(fm->LiveSeance()->Count(), 580);
        prompts->Answers = {mrYes};
        clock.AdvanceMs(1000);
        fm->Timer1Timer();
        QVERIFY(!fm->IsMeasuring());
        QCOMPARE(prompts->Entries.size(), 1);
        QVERIFY2(prompts->Entries[0].Msg ==
                     QStringLiteral("Связь с платформой прерывалась: данные получены за 11,6 с из "
                                    "15 с!\r\nДанные пациента \"%1\" всё же сохранить?")
                         .arg(fm->Proc()->PacientFIO()),
                 qPrintable(prompts->Entries[0].Msg));
        QCOMPARE(prompts->Entries[0].Kind, dkConfirmation);
        QVERIFY(!fm->lbRecWarning->isVisible());
        QCOMPARE(fm->Proc()->Count(), 1);
        QCOMPARE(fm->Proc()->Items(0)->Count(), 580); // what arrived, as before
    }

    // Trying to close while recording shows the warning in the window; the
    // automatic stop then asks its question with no stale box beneath it.
    void closingWhileRecordingLeavesNoStaleBox()
    {
        Open();
        fm->btnStartOper->click();
        fm->udSeance->SetPosition(2);
        Record(100, 2);
        QVERIFY(!fm->close());
        QVERIFY(fm->isVisible());
        QVERIFY(prompts->Entries.isEmpty());
        QVERIFY(fm->lbRecWarning->isVisible());
        QCOMPARE(fm->lbRecWarning->text(),
                 QStringLiteral("Идёт запись сеанса! Остановите её перед выходом."));
        prompts->Answers = {mrNo};
        clock.AdvanceMs(1000);
        fm->Timer1Timer();
        QVERIFY(!fm->IsMeasuring());
        QCOMPARE(prompts->Entries.size(), 1);
        QVERIFY(prompts->Entries[0].Msg.startsWith(QStringLiteral("Сеанс проведен верно")));
        QVERIFY(!fm->lbRecWarning->isVisible());
    }

    // The time axis follows the seances shown: a long seance unticked in the
    // list leaves the short one the whole width; ticked again, it widens.
    void stabilogramRangeFollowsShownSeances()
    {
        Open();
        fm->btnStartOper->click();
        RecordKept(500, 10);
        RecordKept(150, 3);
        QCOMPARE(fm->Proc()->Count(), 2);
        fm->PageControl1->setCurrentWidget(fm->TabSheet2);
        auto* axis = qobject_cast<QValueAxis*>(fm->Chart1->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        const TZazoList* longOne = fm->Proc()->Items(0);
        const TZazoList* shortOne = fm->Proc()->Items(1);
        const double longEnd = longOne->Items(longOne->Count() - 1)->FS / 1000.0;
        const double shortEnd = shortOne->Items(shortOne->Count() - 1)->FS / 1000.0;
        QVERIFY(longEnd > 9 && shortEnd < 3.5);
        QCOMPARE(axis->max(), longEnd);
        // The operator clicks the long seance's tick box.
        auto clickTick = [&](int row) {
            const QRect r = fm->clbSeances->visualItemRect(fm->clbSeances->item(row));
            QTest::mouseClick(fm->clbSeances->viewport(), Qt::LeftButton, {},
                              QPoint(r.left() + 6, r.center().y()));
        };
        clickTick(0);
        QVERIFY(!longOne->Enabled());
        QCOMPARE(axis->max(), shortEnd);
        clickTick(0);
        QVERIFY(longOne->Enabled());
        QCOMPARE(axis->max(), longEnd);
    }

    void linesMoveOnlyTheLivePointWhileIdle()
    {
        Open();
        fm->ZazoDataEvent(nullptr, Line(70000, 5000, 6000));
        QCOMPARE(fm->LiveSeance()->Count(), 0);
        QCOMPARE(fm->LiveSeance()->CurrData().FX, 5000);
    }

    void finishWithoutSeances()
    {
        Open();
        fm->btnStartOper->click();
        fm->btnStopOper->click();
        QCOMPARE(prompts->Entries.last().Msg, QStringLiteral("Данные пусты!"));
        QVERIFY(fm->btnStartOper->isEnabled());
        QVERIFY(!fm->pnSeance->isVisible());
        QVERIFY(fm->Proc()); // stays open in memory
    }

    void closeStoresTrimmedSettings()
    {
        Open();
        fm->Edit1->setText(QStringLiteral("  Доктор  "));
        fm->Edit2->setText(QStringLiteral(" Пациентка"));
        fm->UpDown3->SetPosition(280);
        QVERIFY(fm->close());
        Settings() = TSettingsValues();
        QVERIFY(LoadSettings());
        QCOMPARE(Settings().DoctorFIO, QStringLiteral("Доктор"));
        QCOMPARE(Settings().PacientFIO, QStringLiteral("Пациентка"));
        QCOMPARE(Settings().FootLength, 280);
        QCOMPARE(Settings().Birthday, DateFromQt(QDate::currentDate()));
    }

    void backgroundIsWhileWhileRecording()
    {
        Open();
        fm->resize(1000, 720);
        fm->btnStartOper->click();
        fm->PageControl1->setCurrentWidget(fm->TabSheet1);
        QImage idle = fm->pbw->grab().toImage();
        fm->btnStart->click();
        QImage rec = fm->pbw->grab().toImage();
        QCOMPARE(rec.pixelColor(2, 2), QColor(Qt::white));
        QVERIFY(idle.pixelColor(2, 2) != QColor(Qt::white));
        prompts->Answers = {mrNo};
        fm->btnStop->click();
    }

    // The live seance's 95 % ellipse lies over its trace; the operator hides
    // it with the picture's context menu and shows it again.
    void ellipseOverTheStatokinesiogram()
    {
        Open();
        fm->resize(1000, 720);
        fm->btnStartOper->click();
        fm->PageControl1->setCurrentWidget(fm->TabSheet1);
        Record(400, 10);
        const TEllipse e = EllipseOf(*fm->LiveSeance());
        QVERIFY(e.valid);
        const QRect r = TFmMain::StatoRect(fm->pbw->size());
        // Pixels of the ellipse's colour anywhere, and at the ends of its axes.
        auto ellipsePixels = [](const QImage& img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += img.pixelColor(x, y) == EllipseColor;
            return n;
        };
        auto axisEnds = [&](const QImage& img) {
            int n = 0;
            for (double phi : {0.0, M_PI / 2, M_PI, 3 * M_PI / 2}) {
                const QPoint p = EllipsePoint(r, e, phi);
                bool hit = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        hit = hit || img.pixelColor(p.x() + dx, p.y() + dy) == EllipseColor;
                n += hit;
            }
            return n;
        };
        const QImage shown = fm->pbw->grab().toImage();
        QCOMPARE(axisEnds(shown), 4);

        ToggleEllipse();
        QVERIFY(!fm->pmiEllipse->isChecked());
        const QImage hidden = fm->pbw->grab().toImage();
        QCOMPARE(ellipsePixels(hidden), 0);
        QCOMPARE(axisEnds(hidden), 0);
        ToggleEllipse();
        QVERIFY(fm->pmiEllipse->isChecked());
        QCOMPARE(axisEnds(fm->pbw->grab().toImage()), 4);
        // No seance sample was added by the clicks.
        QCOMPARE(fm->LiveSeance()->Count(), 400);
        prompts->Answers = {mrNo};
        fm->btnStop->click();
    }

    // A quiet stander's trace fills the view after recording ("Вписать"),
    // the operator zooms with the wheel and the buttons, and the stored
    // half-field stays as it was.
    void zoomAndFitOfTheStatokinesiogram()
    {
        Open();
        fm->resize(1000, 720);
        fm->btnStartOper->click();
        QTest::mouseClick(fm->PageControl1->tabBar(), Qt::LeftButton, {},
                          fm->PageControl1->tabBar()->tabRect(0).center());
        QVERIFY(fm->btnZoomFit->isChecked());
        Record(400, 10); // X within ±12 mm, Y from -24 to -6 mm
        // While recording, the whole field: the reading may be anywhere.
        fm->pbw->grab();
        QCOMPARE(fm->lbZoom->text(), QStringLiteral("×1"));
        prompts->Answers = {mrYes};
        fm->btnStop->click();
        QCOMPARE(fm->Proc()->Count(), 1);
        const QColor trace = fm->Proc()->Items(0)->Color();
        const QRect r = TFmMain::StatoRect(fm->pbw->size());
        const int side = std::min(r.width(), r.height());

        // The box around the trace (or the ellipse), as the operator sees it.
        auto box = [&](const QColor& colour) {
            const QImage img = fm->pbw->grab().toImage();
            QRect b;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixelColor(x, y) == colour)
                        b |= QRect(x, y, 1, 1);
            return b;
        };
        auto near = [](double a, double b) { return std::abs(a - b) <= 3; };

        // Fitted with the 95 % ellipse shown: it reaches beyond this trace
        // (2.45 standard deviations of a sway) and stays whole, its wider
        // extent spanning 0.8 of the square.
        const QRect ellipse = box(EllipseColor);
        QVERIFY(!ellipse.isEmpty());
        QVERIFY(r.contains(ellipse));
        QVERIFY2(near(std::max(ellipse.width(), ellipse.height()), 0.8 * side),
                 qPrintable(QStringLiteral("%1×%2 of %3")
                                .arg(ellipse.width())
                                .arg(ellipse.height())
                                .arg(side)));
        ToggleEllipse();
        QVERIFY(!fm->pmiEllipse->isChecked());

        // The trace alone: its wider extent (24 mm across X) spans 0.8 of the
        // square.
        const QRect fitted = box(trace);
        QVERIFY2(near(fitted.width(), 0.8 * side),
                 qPrintable(QStringLiteral("%1 of %2").arg(fitted.width()).arg(side)));

        // A wheel notch back, over the middle of the trace: 1.25 times smaller
        // about the point under the mouse.
        const QPoint middle = fitted.center();
        QWheelEvent wheel(QPointF(middle), QPointF(fm->pbw->mapToGlobal(middle)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(fm->pbw, &wheel);
        QVERIFY(!fm->btnZoomFit->isChecked());
        const QRect wheeled = box(trace);
        QVERIFY(near(wheeled.width(), fitted.width() / 1.25));
        QVERIFY(near(wheeled.center().x(), middle.x()) && near(wheeled.center().y(), middle.y()));

        // "−" once more, "Вписать" again, then "Всё поле" and "+".
        QTest::mouseClick(fm->btnZoomOut, Qt::LeftButton);
        QVERIFY(near(box(trace).width(), fitted.width() / 1.25 / 1.25));
        QTest::mouseClick(fm->btnZoomFit, Qt::LeftButton);
        QVERIFY(fm->btnZoomFit->isChecked());
        QCOMPARE(box(trace), fitted);
        QTest::mouseClick(fm->btnZoomWhole, Qt::LeftButton);
        QVERIFY(!fm->btnZoomFit->isChecked());
        // The whole ±200 mm field: 24 mm is 6 % of the square.
        QVERIFY(near(box(trace).width(), 0.06 * side));
        QCOMPARE(fm->lbZoom->text(), QStringLiteral("×1"));
        QTest::mouseClick(fm->btnZoomIn, Qt::LeftButton);
        fm->pbw->grab();
        QCOMPARE(fm->lbZoom->text(),
                 QStringLiteral("×1") + QLocale().decimalPoint() + QStringLiteral("25"));

        // Only the view changed.
        QCOMPARE(HalfFieldX, 200);
        QCOMPARE(HalfFieldY, 200);

        // The next procedure starts fitted again.
        QVERIFY(!fm->btnZoomFit->isChecked());
        fm->btnStopOper->click(); // the unsaved seance: the log's default answers
        QVERIFY(fm->btnStartOper->isEnabled());
        prompts->Answers = {mrYes}; // continue without saving
        fm->btnStartOper->click();
        QVERIFY(fm->btnZoomFit->isChecked());
    }

    void saveAndOpenThroughTheDialogs()
    {
        Open();
        fm->Edit2->setText(QStringLiteral("Сидоров"));
        fm->btnStartOper->click();
        RecordKept(50, 2);
        QCOMPARE(fm->Proc()->Count(), 1);
        Record(40, 1);
        prompts->Answers = {mrYes};
        fm->btnStop->click();
        QCOMPARE(fm->Proc()->Count(), 2);

        // "Закончить" proposes the procedure's own name in the save dialog.
        const QString file = dir.filePath(QStringLiteral("p.std"));
        prompts->FileAnswers = {file};
        fm->btnStopOper->click();
        QCOMPARE(prompts->FileRequests.size(), 1);
        QVERIFY(prompts->FileRequests[0].Save);
        QCOMPARE(prompts->FileRequests[0].Title, QStringLiteral("Сохранить процедуру в файл"));
        QCOMPARE(prompts->FileRequests[0].FileName, fm->Proc()->CreateFileName());
        QVERIFY(prompts->FileRequests[0].Filter.startsWith(
            QStringLiteral("Файл процедуры (*.std)|*.std")));
        QVERIFY(QFile::exists(file));
        QVERIFY(fm->btnStartOper->isEnabled());

        // "Открыть" replaces it: list, chart and results show the opened file.
        prompts->FileAnswers = {file};
        fm->btnOpenProc->click();
        QCOMPARE(prompts->FileRequests.last().Title, QStringLiteral("Открыть процедуру"));
        QVERIFY(fm->LoadedData());
        QCOMPARE(fm->Proc()->Count(), 2);
        QCOMPARE(fm->Proc()->Items(0)->Count(), 50);
        QCOMPARE(fm->Edit2->text(), QStringLiteral("Сидоров"));
        QVERIFY(fm->pnSeance->isVisible());
        QCOMPARE(fm->clbSeances->count(), 2);
        QCOMPARE(fm->clbSeances->currentRow(), 1);
        QCOMPARE(fm->Chart1->series().size(), 4); // the placeholder went with the rebuild

        // A missing file (typed into the dialog): nothing read, so the open
        // procedure stays as it is shown; the operator is told.
        const int messages = int(prompts->Entries.size());
        const QString none = dir.filePath(QStringLiteral("none.std"));
        prompts->FileAnswers = {none};
        fm->btnOpenProc->click();
        QVERIFY(fm->LoadedData());
        QCOMPARE(fm->Proc()->Count(), 2);
        QCOMPARE(fm->clbSeances->count(), 2);
        QCOMPARE(fm->Chart1->series().size(), 4);
        QCOMPARE(int(prompts->Entries.size()), messages + 1);
        QCOMPARE(prompts->Entries.last().Msg,
                 QStringLiteral("Файл \"%1\" не найден.").arg(QDir::toNativeSeparators(none)));
    }

    void failedSaveIsReported()
    {
        Open();
        fm->btnStartOper->click();
        fm->udSeance->SetPosition(1);
        Record(20, 1);
        prompts->Answers = {mrYes};
        fm->btnStop->click();
        prompts->FileAnswers = {dir.filePath(QStringLiteral("no/such/folder/p.std"))};
        fm->pmiSaveAsClick();
        QVERIFY(prompts->Entries.last().Msg.startsWith(
            QStringLiteral("Не удалось сохранить процедуру")));
        QCOMPARE(prompts->Entries.last().Kind, dkError);
        prompts->FileAnswers = {}; // cancel the save of "Закончить"
    }

    void serviceKeyAsksForThePassword()
    {
        Open();
        QVERIFY(!fm->SettingsTabVisible());
        prompts->InputAnswers = {QStringLiteral("wrong")};
        QTest::keyClick(fm->Edit1, Qt::Key_F5,
                        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QCOMPARE(prompts->Inputs.size(), 1);
        QCOMPARE(prompts->Inputs[0].Caption, QStringLiteral("Инженерный пароль"));
        QVERIFY(!fm->SettingsTabVisible());
        prompts->InputAnswers = {QStringLiteral("KT93.WQ")};
        QTest::keyClick(fm->Edit1, Qt::Key_F5,
                        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QVERIFY(fm->SettingsTabVisible());
        // Hiding asks nothing.
        QTest::keyClick(fm->Edit2, Qt::Key_F5,
                        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QVERIFY(!fm->SettingsTabVisible());
        QCOMPARE(prompts->Inputs.size(), 2);
        // A plain F5 does nothing.
        QTest::keyClick(fm->Edit1, Qt::Key_F5);
        QCOMPARE(prompts->Inputs.size(), 2);
    }

    void mouseStandsInForThePlatformInDemoMode()
    {
        Open();
        fm->resize(1000, 720);
        QCheckBox* demo = fm->fmAbout->findChild<QCheckBox*>();
        QVERIFY(demo);
        demo->setChecked(true);
        QVERIFY(fm->DemoDataChecked());
        // Lines from the platform are ignored in this mode.
        fm->ZazoDataEvent(nullptr, Line(70000, 5000, 6000));
        QCOMPARE(fm->LiveSeance()->CurrData().FW, 0);
        const QRect r = TFmMain::StatoRect(fm->pbw->size());
        fm->pbwMouseMove(r.center().x(), r.center().y()); // no button: nothing
        QCOMPARE(fm->LiveSeance()->CurrData().FW, 0);
        fm->pbwMouseDown(Qt::RightButton, r.center().x(), r.center().y());
        fm->pbwMouseMove(r.center().x() + 10, r.center().y());
        QVERIFY(fm->LiveSeance()->CurrData().FW >= 88000);
        QVERIFY(fm->LiveSeance()->CurrData().FX > 0);
        QCOMPARE(fm->LiveSeance()->Count(), 0); // not recording: the live point only
        fm->pbwMouseUp(Qt::RightButton, 0, 0);
    }

    void simulatedPlatformIsFoundByThePoll()
    {
        qputenv("KELVOR_SIMULATED_PLATFORM", "synthetic,rate=200,seed=1");
        Open();
        qunsetenv("KELVOR_SIMULATED_PLATFORM");
        // The platform is found, started and then reported.
        QTRY_VERIFY_WITH_TIMEOUT(Poll(), 20000);
        QVERIFY(fm->StatusPanel0->text().contains(QStringLiteral("RERUDERA"), Qt::CaseInsensitive));
        QTRY_VERIFY_WITH_TIMEOUT(fm->LiveSeance()->CurrData().FW >= 70000, 20000);
    }

    // The typical seance with the simulated platform, down to the file that
    // kelvor-cli reads back.
    void typicalSeanceEndToEnd()
    {
        qputenv("KELVOR_SIMULATED_PLATFORM", "synthetic,rate=200,seed=7");
        Open();
        qunsetenv("KELVOR_SIMULATED_PLATFORM");
        QTRY_VERIFY_WITH_TIMEOUT(Poll(), 20000);
        fm->Edit2->setText(QStringLiteral("Кузнецов К.К."));
        fm->btnStartOper->click();
        fm->CheckBox1->setChecked(true);
        fm->udSeance->SetPosition(1);
        fm->btnStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(fm->LiveSeance()->Count() >= 40, 20000);
        prompts->Answers = {mrYes};
        clock.AdvanceMs(2000);
        fm->Timer1Timer(); // 2 s > 1 s planned: the automatic stop
        QVERIFY(!fm->IsMeasuring());
        QCOMPARE(fm->Proc()->Count(), 1);
        const int samples = fm->Proc()->Items(0)->Count();
        QVERIFY(samples >= 40);
        QVERIFY(fm->Proc()->Items(0)->OpenEyes());
        QCOMPARE(fm->clbSeances->currentRow(), 0);
        QCOMPARE(SeanceSeries(fm->Chart1), 2);
        QCOMPARE(fm->fclsCalcRes->sg->ColCount(), 3);

        const QString file = dir.filePath(QStringLiteral("typical.std"));
        prompts->FileAnswers = {file};
        fm->btnStopOper->click();
        QVERIFY(!fm->Unsaved());
        QProcess cli;
        cli.start(QStringLiteral(KELVOR_CLI),
                  {QStringLiteral("params"), file, QStringLiteral("--json")});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        const QJsonObject o = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QCOMPARE(o[QStringLiteral("patient")].toString(), QStringLiteral("Кузнецов К.К."));
        const QJsonObject seance = o[QStringLiteral("seances")].toArray()[0].toObject();
        QCOMPARE(seance[QStringLiteral("samples")].toInt(), samples);
        QCOMPARE(seance[QStringLiteral("openEyes")].toBool(), true);
        QCOMPARE(seance[QStringLiteral("parameters")].toArray().size(), 26);
    }

    void unsavedSeancesAreNotDroppedSilently()
    {
        Open();
        fm->btnStartOper->click();
        fm->udSeance->SetPosition(1);
        Record(20, 1);
        prompts->Answers = {mrYes};
        fm->btnStop->click();
        prompts->FileAnswers = {}; // the save of "Закончить" cancelled
        fm->btnStopOper->click();
        QVERIFY(fm->Unsaved());
        TZazoProcedure* proc = fm->Proc();
        prompts->Answers = {mrNo};
        fm->btnStartOper->click(); // asks, and "No" keeps everything
        QVERIFY(prompts->Entries.last().Msg.contains(QStringLiteral("не сохранены")));
        QCOMPARE(prompts->Entries.last().Default, dbNo); // Enter keeps the seances
        QCOMPARE(fm->Proc(), proc);
        QVERIFY(fm->btnStartOper->isEnabled());
        prompts->Answers = {mrNo};
        QVERIFY(!fm->close());
        QVERIFY(fm->isVisible());
        QCOMPARE(prompts->Entries.last().Default, dbNo);
        prompts->Answers = {mrYes};
        fm->btnStartOper->click();
        QVERIFY(fm->Proc() != proc);
        QCOMPARE(fm->Proc()->Count(), 0);
    }

    void silentPlatformAndNoProcedure()
    {
        Open();
        // No procedure open: the recording stays as the live trace, with a warning.
        Record(10, 1);
        const int before = int(prompts->Entries.size());
        QVERIFY(!fm->close()); // refused while recording, said in the window
        QVERIFY(fm->lbRecWarning->isVisible());
        fm->btnStop->click();
        QCOMPARE(int(prompts->Entries.size()), before + 1);
        QVERIFY(prompts->Entries.last().Msg.startsWith(QStringLiteral("Нет открытой процедуры")));
        QCOMPARE(fm->LiveSeance()->Count(), 10);
        // A recording that received nothing ends with a warning, not the question.
        fm->btnStartOper->click();
        fm->btnStart->click();
        clock.AdvanceMs(3000);
        fm->btnStop->click();
        QCOMPARE(prompts->Entries.last().Kind, dkWarning);
        QVERIFY(prompts->Entries.last().Msg.startsWith(QStringLiteral("Сеанс не записан")));
        QCOMPARE(fm->Proc()->Count(), 0);
    }

    void damagedFileShowsWhatWasRead()
    {
        TZazoProcedure proc;
        proc.SetPacientFIO(QStringLiteral("Повреждённый"));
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
        g.write(bytes.left(bytes.size() - 200)); // the second seance cut short
        g.close();

        Open();
        prompts->FileAnswers = {bad};
        fm->btnOpenProc->click();
        QCOMPARE(prompts->Entries.last().Kind, dkError);
        QVERIFY2(prompts->Entries.last().Msg ==
                     QStringLiteral("Файл \"%1\" повреждён: файл кончается раньше, чем его "
                                    "данные.\r\nПоказано то, что удалось прочитать.")
                         .arg(QDir::toNativeSeparators(bad)),
                 qPrintable(prompts->Entries.last().Msg));
        QVERIFY(fm->Proc());
        QCOMPARE(fm->Proc()->Count(), 2);
        QCOMPARE(fm->clbSeances->count(), 2); // the window shows what is open
        QCOMPARE(SeanceSeries(fm->Chart1), 4);
        QCOMPARE(fm->Edit2->text(), QStringLiteral("Повреждённый"));
    }

    // A document renamed to .std opened through "Открыть": the window stays
    // as it was (typed names, the procedure open before), no nameless
    // procedure to record into, and the reader's message in Russian.
    void renamedDocumentKeepsTheWindow()
    {
        const QString docx = dir.filePath(QStringLiteral("letter.std"));
        {
            TWordDocument doc;
            doc.Range().InsertAfter(QStringLiteral("Письмо"));
            doc.SaveAs(dir.filePath(QStringLiteral("letter.docx")));
            QVERIFY(QFile::rename(dir.filePath(QStringLiteral("letter.docx")), docx));
        }
        Open();
        auto typeInto = [](QLineEdit* e, const QString& text) {
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_Backspace);
            for (const QChar ch : text)
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        };
        typeInto(fm->Edit1, QStringLiteral("Петров"));
        typeInto(fm->Edit2, QStringLiteral("Сидорова"));
        prompts->FileAnswers = {docx};
        QTest::mouseClick(fm->btnOpenProc, Qt::LeftButton);
        QCOMPARE(prompts->Entries.size(), 1);
        QCOMPARE(prompts->Entries[0].Kind, dkError);
        QVERIFY2(prompts->Entries[0].Msg.startsWith(
                     QStringLiteral("Файл \"%1\" не является файлом процедуры: ")
                         .arg(QDir::toNativeSeparators(docx))),
                 qPrintable(prompts->Entries[0].Msg));
        QVERIFY(!prompts->Entries[0].Msg.contains(QStringLiteral("error"), Qt::CaseInsensitive));
        QCOMPARE(fm->Edit1->text(), QStringLiteral("Петров"));
        QCOMPARE(fm->Edit2->text(), QStringLiteral("Сидорова"));
        QVERIFY(!fm->Proc());
        QVERIFY(!fm->LoadedData());
        QVERIFY(!fm->pnSeance->isVisible());
        QVERIFY(fm->btnStartOper->isEnabled());

        // With a procedure open, it stays open and shown.
        TZazoProcedure proc;
        proc.SetPacientFIO(QStringLiteral("Открытый"));
        TZazoList* z = proc.Add(45000, true, sftUSA, 60);
        for (int i = 0; i < 50; ++i)
            z->Add(70000, i, i, false);
        const QString good = dir.filePath(QStringLiteral("good.std"));
        QVERIFY(proc.SaveToFile(good));
        prompts->FileAnswers = {good, docx};
        QTest::mouseClick(fm->btnOpenProc, Qt::LeftButton);
        TZazoProcedure* open = fm->Proc();
        QVERIFY(open);
        QTest::mouseClick(fm->btnOpenProc, Qt::LeftButton);
        QCOMPARE(prompts->Entries.size(), 2);
        QCOMPARE(fm->Proc(), open);
        QCOMPARE(fm->Edit2->text(), QStringLiteral("Открытый"));
        QCOMPARE(fm->clbSeances->count(), 1);
        QVERIFY(fm->LoadedData());
    }

    void mouseRecordsOnlyWithTheLeftButtonWhileRecording()
    {
        Open();
        fm->resize(1000, 720);
        fm->fmAbout->findChild<QCheckBox*>()->setChecked(true);
        fm->btnStartOper->click();
        fm->btnStart->click();
        const QRect r = TFmMain::StatoRect(fm->pbw->size());
        fm->pbwMouseDown(Qt::RightButton, r.center().x(), r.center().y());
        fm->pbwMouseMove(r.center().x() + 5, r.center().y());
        QCOMPARE(fm->LiveSeance()->Count(), 0);
        fm->pbwMouseUp(Qt::RightButton, 0, 0);
        fm->pbwMouseDown(Qt::LeftButton, r.center().x(), r.center().y());
        fm->pbwMouseMove(r.center().x() + 5, r.center().y());
        fm->pbwMouseMove(r.center().x() + 9, r.center().y() - 3);
        QCOMPARE(fm->LiveSeance()->Count(), 2);
        fm->pbwMouseUp(Qt::LeftButton, 0, 0);
        fm->pbwMouseMove(r.center().x(), r.center().y());
        QCOMPARE(fm->LiveSeance()->Count(), 2);
        prompts->Answers = {mrNo};
        fm->btnStop->click();
    }

    void stabilogramZeroOffsets_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("normalize");
        QTest::addColumn<double>("offset");
        QTest::newRow("American") << 0 << 1 << 40.0;
        QTest::newRow("European") << 1 << 1 << 34.0;
        QTest::newRow("off") << 0 << 0 << 0.0;
    }

    void stabilogramZeroOffsets()
    {
        QFETCH(int, placement);
        QFETCH(int, normalize);
        QFETCH(double, offset);
        Open();
        NormalizeZero = normalize;
        fm->UpDown3->SetPosition(270);
        fm->btnStartOper->click();
        fm->ComboBox1->setCurrentIndex(placement);
        fm->udSeance->SetPosition(1);
        Record(5, 1);
        prompts->Answers = {mrYes};
        fm->btnStop->click();
        const TZazoList* z = fm->Proc()->Items(0);
        auto* ys = static_cast<QLineSeries*>(z->YSer());
        QVERIFY(ys);
        QCOMPARE(ys->at(0).y(), z->Items(0)->FY / 1000.0 + offset);
        prompts->FileAnswers = {};
    }

    void choosesThePatientFromTheDirectory()
    {
        Open();
        const int idx = fm->ManList()->Add(QStringLiteral("Орлова О.О."), false, 20000);
        fm->ManList()->Items(idx)->SetFootLength(240);
        fm->Edit2->setText(QStringLiteral("Орлова О.О."));
        // The directory dialog is modal: OK it as soon as it shows (it
        // preselects the patient of the field).
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            auto* dlg = QApplication::activeModalWidget();
            dlg->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        });
        fm->Button2->click();
        QCOMPARE(fm->Edit2->text(), QStringLiteral("Орлова О.О."));
        QCOMPARE(fm->DateTimePicker2->date(), DateToQt(20000));
        QCOMPARE(fm->UpDown3->Position(), 240);
    }

    // A seance time typed into the field (the focus still in it) is the
    // planned time of "Старт" and of the automatic stop; out of the range it
    // is held at the nearest limit, text that is no number leaves the old time.
    void typedSeanceTimeCountsAtStart_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("planned");
        QTest::newRow("5") << "5" << 5;
        QTest::newRow("below the range") << "0" << 1;
        QTest::newRow("above the range") << "20000" << 12000;
        QTest::newRow("no number") << "1-5" << 60;
    }

    void typedSeanceTimeCountsAtStart()
    {
        QFETCH(QString, typed);
        QFETCH(int, planned);
        Open();
        fm->btnStartOper->click();
        fm->edSeance->setFocus();
        Type(fm->edSeance, typed);
        fm->btnStart->click();
        QCOMPARE(fm->LiveSeance()->TimeInterval(), planned);
        QCOMPARE(fm->edSeance->text(), QString::number(planned)); // shows what counts
        const TDateTime start = clock.Now();
        // Two lines a second all along: a seance without a gap.
        for (int i = 0; i < planned * 2; ++i) {
            clock.AdvanceMs(500);
            fm->ZazoDataEvent(nullptr, Line(70000, 1000 * (i % 10), 2000));
        }
        clock.Set(start + planned / 86400.0);
        fm->Timer1Timer();
        QVERIFY(fm->IsMeasuring());
        prompts->Answers = {mrYes};
        clock.Set(start + (planned + 1) / 86400.0);
        fm->Timer1Timer();
        QVERIFY(!fm->IsMeasuring());
        QVERIFY(prompts->Entries.last().Msg.startsWith(QStringLiteral("Сеанс проведен верно")));
        QCOMPARE(fm->Proc()->Count(), 1);
        QCOMPARE(fm->Proc()->Items(0)->TimeInterval(), planned);
        QCOMPARE(fm->Proc()->Items(0)->CurrInterval(), planned + 1);
        prompts->FileAnswers = {};
    }

    // Enter in a field takes the typed value as an arrow press would.
    void enterTakesTheTypedValue()
    {
        Open();
        fm->btnStartOper->click();
        Type(fm->edSeance, QStringLiteral("7"));
        QTest::keyClick(fm->edSeance, Qt::Key_Return);
        QCOMPARE(fm->udSeance->Position(), 7);
        QTest::keyClick(fm->edSeance, Qt::Key_Up);
        QCOMPARE(fm->edSeance->text(), QStringLiteral("8"));
        Type(fm->edSeance, QStringLiteral("0"));
        QTest::keyClick(fm->edSeance, Qt::Key_Enter);
        QCOMPARE(fm->edSeance->text(), QStringLiteral("1"));
        QCOMPARE(fm->udSeance->Position(), 1);
    }

    // A typed foot length reaches the procedure, the directory and the
    // settings file at "Создать", and the settings file at closing.
    void typedFootLengthIsStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("length");
        QTest::newRow("in range") << "285" << 285;
        QTest::newRow("below the range") << "20" << 50;
        QTest::newRow("no number") << "2-8" << 270;
    }

    void typedFootLengthIsStored()
    {
        QFETCH(QString, typed);
        QFETCH(int, length);
        Open();
        Type(fm->Edit2, QStringLiteral("Foot"));
        Type(fm->Edit3, typed);
        fm->btnStartOper->click();
        QCOMPARE(fm->Proc()->FootLength(), length);
        QCOMPARE(fm->Edit3->text(), QString::number(length));
        const int idx =
            fm->ManList()->IndexOf(QStringLiteral("Foot"), false, fm->Proc()->Birthday());
        QVERIFY(idx >= 0);
        QCOMPARE(fm->ManList()->Items(idx)->FootLength(), length);
        Settings() = TSettingsValues();
        QVERIFY(LoadSettings());
        QCOMPARE(Settings().FootLength, length);
        prompts->FileAnswers = {};
        fm->btnStopOper->click();

        // Closing.
        Type(fm->Edit3, typed == QStringLiteral("285") ? QStringLiteral("290") : typed);
        QVERIFY(fm->close());
        Settings() = TSettingsValues();
        QVERIFY(LoadSettings());
        QCOMPARE(Settings().FootLength, length == 285 ? 290 : length);
    }

    // Start times follow the wall clock from recording to recording (a
    // time-zone change of three hours between them), while the samples of
    // one recording keep monotonic intervals when the clock is set back
    // during it.
    void startTimesFollowTheWallClock()
    {
        guard.reset(); // the program's own clock, on a wall clock the test steps
        TDateTime wall = 45000.5;
        SetWallClock([&wall] { return wall; });
        Open();
        fm->btnStartOper->click();
        auto recordAndKeep = [&](bool stepBackDuring) {
            fm->btnStart->click();
            for (int i = 0; i < 20; ++i) {
                if (stepBackDuring && i == 10)
                    wall -= 1.0 / 24;
                fm->ZazoDataEvent(nullptr, Line(70000, 100 * i, 100 * i));
                QTest::qWait(2);
            }
            prompts->Answers = {mrYes};
            fm->btnStop->click();
        };
        const double second = 1.0 / 86400;
        recordAndKeep(false);
        QCOMPARE(fm->Proc()->Count(), 1);
        QVERIFY(qAbs(fm->Proc()->Items(0)->StartTime() - 45000.5) < 5 * second);
        wall = 45000.5 + 3.0 / 24;
        recordAndKeep(true);
        QCOMPARE(fm->Proc()->Count(), 2);
        const TZazoList* z = fm->Proc()->Items(1);
        QVERIFY(qAbs(z->StartTime() - (45000.5 + 3.0 / 24)) < 5 * second);
        for (int i = 1; i < z->Count(); ++i)
            QVERIFY(z->Items(i)->FT >= z->Items(i - 1)->FT);
        QVERIFY(z->Items(z->Count() - 1)->FT - z->Items(0)->FT < 5 * second);
        prompts->FileAnswers = {};
    }

    // A directory file that cannot be read whole (no backup) is reported by
    // name at start-up, and its bytes survive the saves that follow.
    void damagedDirectoryIsReportedAndKept()
    {
        auto good = TBaseItem::Make<TManList>();
        good->Add(QStringLiteral("Доктор А"), true, 0);
        good->Add(QStringLiteral("Пациент Б"), false, 30000);
        QVERIFY(good->SaveToFile(ManListFileName()));
        QFile::remove(TBaseList::BackupFileName(ManListFileName()));
        QFile f(ManListFileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray damaged = f.readAll().chopped(40) + "<Man Text=\"\xff";
        f.close();
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();

        Open();
        QCOMPARE(prompts->Entries.size(), 1);
        QCOMPARE(prompts->Entries[0].Kind, dkWarning);
        QVERIFY(prompts->Entries[0].Msg.contains(QDir::toNativeSeparators(ManListFileName())));
        const QString copy = fm->ManList()->DamagedCopy();
        QVERIFY(!copy.isEmpty());
        QVERIFY(prompts->Entries[0].Msg.contains(QDir::toNativeSeparators(copy)));
        for (int i = 0; i < 2; ++i) {
            fm->btnStartOper->click(); // saves the directory
            prompts->FileAnswers = {};
            fm->btnStopOper->click();
        }
        QFile c(copy);
        QVERIFY(c.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), damaged);
    }

    // The header strips keep their own height whatever the window's height,
    // at start, after "Создать" and while recording, and carry the grey of the
    // window services; the seance controls stay at the top of their block.
    void headerStripsKeepTheirHeight()
    {
        Open();
        fm->resize(1000, 900);
        const QColor grey(141, 142, 143);
        auto check = [&](const char* when) {
            QCoreApplication::processEvents();
            for (QFrame* strip : {fm->Panel11, fm->Panel4, fm->Panel12, fm->Panel7}) {
                if (!strip->isVisible())
                    continue;
                const QString where = QStringLiteral("%1, %2").arg(
                    QLatin1String(when), strip->findChild<QLabel*>()->text());
                QVERIFY2(strip->height() < 22, qPrintable(where));
                const QImage image = strip->grab().toImage();
                QVERIFY2(image.pixelColor(image.width() - 3, image.height() / 2) == grey,
                         qPrintable(where));
                // The caption shows on the grey: white text.
                bool white = false;
                for (int x = 0; x < image.width() / 2 && !white; ++x)
                    for (int y = 0; y < image.height() && !white; ++y)
                        white = image.pixelColor(x, y) == QColor(Qt::white);
                QVERIFY2(white, qPrintable(where));
            }
        };
        check("start");
        fm->btnStartOper->click();
        QVERIFY(fm->Panel7->isVisible());
        check("created");
        // The seance controls sit right below their strip.
        QVERIFY(fm->btnStart->mapTo(fm->pnSeance, QPoint()).y() < 200);
        fm->btnStart->click();
        check("recording");
        prompts->Answers = {mrNo};
        fm->btnStop->click();
        check("stopped");
    }

    void statoRectOfA400x300Box()
    {
        QCOMPARE(TFmMain::StatoRect(QSize(400, 300)), QRect(QPoint(60, 30), QPoint(339, 269)));
    }
};

QTEST_MAIN(TestFmMain)
#include "tst_fmmain.moc"
