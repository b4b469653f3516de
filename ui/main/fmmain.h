#pragma once
// The operator's window: patient and doctor, the procedure, the seance
// settings and recording on the left; statokinesiogram, stabilogram, results,
// the hidden settings page and the About page on the right.
#include "base/datetime.h"
#include "core/tracecache.h"

#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

class QChart;
class QChartView;
class QLineSeries;

namespace kelvor {

class TCsvWriter;
class TZazoList;
struct TEllipse;
class TZazoProcedure;
class TManList;
class TfmUSBZazo;
class TfclsCalcRes;
class TUpDown;
class TPieGauge;
class TStabilogram;
class TPaintBox;
class THeaderPanel;

class TFmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFmMain(QWidget* parent = nullptr);
    ~TFmMain() override;

    // ---- workflow (procedure, people, settings) ----
    void btnStartOperClick(QObject* Sender);
    void btnOpenProcClick();
    void pmiSaveAsClick();
    void pmiSaveWorrdClick();
    // The same report as a PDF file, or through the print dialog.
    void pmiSavePdfClick();
    void pmiPrintClick();
    // ---- CSV for spreadsheets (the results table, the samples) ----
    void pmiSaveTableCsvClick();
    // The current seance's samples, or every seance's with a seance column.
    void pmiSaveSamplesCsvClick(bool AAll);
    void Button1Click(QObject* Sender);
    void ComboBox1Change();
    void UpdateVisio();
    void SetWeightPresent(bool Value);

    // ---- recording loop ----
    bool IsMeasuring() const;
    void btnStartClick(QObject* Sender);
    void Timer1Timer();
    void ZazoDataEvent(QObject* Sender, const QByteArray& AData);

    // ---- views ----
    void pbwPaint(QPainter* ACanvas);
    void pbwRepaint();
    void pbwMouseDown(Qt::MouseButton Button, int X, int Y);
    void pbwMouseMove(int X, int Y);
    void pbwMouseUp(Qt::MouseButton Button, int X, int Y);
    void UpdateSeances(int AIndex);
    void clbSeancesClickCheck(QListWidgetItem* AItem);
    void UpdateChart(TZazoList* ASeance);
    // The rectangle the statokinesiogram is drawn into, for a paint box of ASize.
    static QRect StatoRect(const QSize& ASize);
    static QString SeanceCaption(const TZazoList* ASeance);
    // The seance whose 95 % ellipse the statokinesiogram shows: the live one
    // while it holds samples, otherwise the one selected in the seance list.
    TZazoList* EllipseSeance() const;
    // The ellipse drawn over the statokinesiogram: that of the seance above
    // while "Эллипс 95 %" is ticked, otherwise none (not valid).
    TEllipse ShownEllipse() const;
    // The part of the field the statokinesiogram shows: fitted to the trace of
    // the seance above, the ticked seances drawn with it and the shown
    // ellipse ("Вписать"), or as the operator zoomed it. While recording, the
    // fit shows the whole field: the live reading may be anywhere on the
    // platform.
    TStatoView StatoView() const;
    TStatoView StatoView(const TEllipse& AShownEllipse) const;
    // Magnifies by AFactor about a point of the paint box (the operator takes
    // over from the fit).
    void ZoomStato(QPoint APoint, double AFactor);
    void SetStatoFit(bool AFit);

    // ---- start-up, keys ----
    bool HandleServiceKey(QKeyEvent* AKey);
    bool DemoDataChecked() const;

    // State, for the views and tests.
    TZazoProcedure* Proc() const { return FProc; }
    TZazoList* LiveSeance() const { return FData.get(); }
    TManList* ManList() const { return FManList.get(); }
    bool LoadedData() const { return FLoadedData; }
    bool Unsaved() const { return FUnsaved; }
    bool WeightPresent() const { return FWeightPresent; }

    // Controls (component names of the window).
    QFrame* Panel1;
    QLabel* Image1;
    QLabel* Label17;
    QLabel* Label4;
    QLabel* lbVersion;
    QLabel* Label2;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QLabel* Label1;
    QDateEdit* DateTimePicker1;
    QWidget* Panel2;
    QFrame* Panel11; // header strip
    QLabel* Label3;
    QLineEdit* Edit2;
    QPushButton* Button2;
    QLabel* Label8;
    QDateEdit* DateTimePicker2;
    QFrame* Panel4; // header strip
    QLabel* Label7;
    QLineEdit* Edit3;
    TUpDown* UpDown3;
    QFrame* Panel12; // header strip
    QPushButton* btnOpenProc;
    QPushButton* btnStartOper;
    QPushButton* btnStopOper;
    // The results table's save and Word commands, where the operator sees them.
    QPushButton* btnSaveProc;
    QPushButton* btnSaveWord;
    QWidget* pnSeance;
    QFrame* Panel7; // header strip
    QLabel* Label12;
    QComboBox* ComboBox1;
    QLabel* Label13;
    QComboBox* ComboBox2;
    QCheckBox* CheckBox1;
    QLabel* Label15;
    QLineEdit* edSeance;
    TUpDown* udSeance;
    QPushButton* btnStart;
    QPushButton* btnStop;
    TPieGauge* Gauge1;
    QLabel* lbSec;
    // A warning beside the recording controls: the platform stopped sending,
    // or the window cannot close while recording. Never a modal box, so it
    // cannot stay open under the questions of the automatic stop.
    QLabel* lbRecWarning;
    QWidget* pnSeances;
    QListWidget* clbSeances;
    QMenu* pmSeances = nullptr; // the seance list's context menu
    QAction* pmiSaveSamplesCsv = nullptr;
    QAction* pmiSaveAllSamplesCsv = nullptr;
    QSplitter* Splitter1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    TPaintBox* pbw;
    QMenu* pmStato = nullptr;      // the statokinesiogram's context menu
    QAction* pmiEllipse = nullptr; // "Эллипс 95 %", checked: the ellipse is drawn
    // The statokinesiogram's zoom bar; the mouse wheel zooms too.
    QToolButton* btnZoomOut = nullptr;
    QLabel* lbZoom = nullptr; // the magnification shown, "×2,5"
    QToolButton* btnZoomIn = nullptr;
    QToolButton* btnZoomFit = nullptr; // checked: fitted to the current seance
    QToolButton* btnZoomWhole = nullptr;
    QWidget* TabSheet2;
    QChartView* Chart1View;
    QChart* Chart1;
    QLineSeries* Series1;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QWidget* TabSheet5;
    QLabel* StatusPanel0;
    // Shown while the About page's "Демо" box is ticked: the platform's
    // lines are then ignored, whatever the platform panel says.
    QLabel* StatusDemo;
    QTimer* Timer1;

    // Hosted pages.
    TfmUSBZazo* fmUSBZazo = nullptr;
    TfclsCalcRes* fclsCalcRes = nullptr;
    QWidget* fmAbout = nullptr;

    // Tab indexes of the pages.
    int SettingsTabIndex() const;
    bool SettingsTabVisible() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormCreate();
    void FormShow();
    void StartStopTail();
    // The platform's state in the status bar: found or delivering, or not found.
    void ShowPlatformState();
    void ShowRecWarning(const QString& AText);
    // Warns while a recording has had no line for over a second.
    void ShowSilence(TDateTime ANow);
    // Seconds since the recording started, and those covered by data.
    double RecordedSeconds() const;
    // The closing question's note when data came for clearly less than the
    // recording lasted; empty otherwise.
    QString DropoutNote() const;
    void StopRecording();
    void FreeProcedure();
    // The procedure reader's message in the operator's language.
    static QString ReaderMessage(const QString& AText);
    // Tells the operator about a directory file that could not be read whole.
    void ReportDamagedDirectory();
    // True when there are no unsaved seances, or the operator lets them go.
    bool ConfirmDiscard();
    // "Could not write" lines for the files, with what to check.
    static QString UnsavedFilesText(const QStringList& AFiles);
    void RemoveAllSeries();
    void CreateExchangeMenus();
    // The procedure file's proposed name with another extension (".pdf").
    QString ProposedFileName(const QString& AExtension) const;
    // Whether the open procedure has seances to save, report or export; says
    // "Данные пусты!" when not.
    bool SeancesPresent() const;
    // Runs a report writer; its failure is shown to the operator and gives
    // false.
    bool RunReportWriter(const std::function<void()>& AWrite);
    // Asks for a .csv name (the procedure's) and writes it; false when
    // cancelled or failed (the failure shown).
    bool SaveCsv(const QString& ATitle, const std::function<void(TCsvWriter&)>& AWrite);

    std::unique_ptr<TManList> FManList;
    bool FLoadedData = false;
    std::unique_ptr<TZazoList> FData;
    TZazoProcedure* FProc = nullptr;
    TDateTime FStartTime = 0;
    TDateTime FTimerSec = 0;
    bool FWeightPresent = false;
    // The clock at the last device line, and the seconds of the recording
    // covered by lines no more than a second apart.
    TDateTime FLastLine = 0;
    double FCoveredSeconds = 0;
    bool FDropout = false; // the platform was silent for over a second while recording
    bool FMeasureDowning = false;
    bool FMouseDowning = false;
    QPoint FMousePoint;
    bool FTimerBusy = false; // the tag of Timer1
    int FSecShown = 0;       // the tag of lbSec
    int FPlayback = 0;       // the tag of pbw
    bool FShownOnce = false;
    bool FUnsaved = false; // seances kept since the last save or open
    TTraceCache FTraceCache;
    TStatoView FStatoView; // the operator's zoom, when not fitted
    bool FStatoFit = true;
    std::unique_ptr<TStabilogram> FStabilogram;
};

} // namespace kelvor
