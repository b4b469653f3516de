// Creation, showing, closing and destruction of the main window, its layout,
// page hosting and the service key.
#include "fmmain.h"

#include "app/cmdline.h"
#include "base/prompt.h"
#include "app/settingsfile.h"
#include "app/widgets/servicekey.h"
#include "base/clock.h"
#include "base/datetime.h"
#include "base/draw.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/widgets/calcres.h"
#include "core/widgets/stabilogram.h"
#include "core/zazolist.h"
#include "widgets/updown.h"
#include "device/widgets/usbzazo.h"
#include "directory/manlist.h"
#include "i18n/txlang.h"
#include "shell.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace kelvor {

namespace {

// One wheel notch or button press: three of them about double the size.
constexpr double kZoomStep = 1.25;

// A header strip of a block ("Пациент", "Процедура", "Сеанс"): a panel with
// its caption. The panel has the shadow colour, by which the window styling
// finds the strips and gives them the header grey; the caption stays above
// the shape the styling lays into the panel.
QFrame* HeaderStrip(const QString& text, QWidget* parent)
{
    auto* strip = new QFrame(parent);
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Active, QPalette::Dark));
    strip->setPalette(pal);
    // A strip, not a block: its own height from the start (the styling runs
    // before the first layout), whatever space the layout has to spare.
    strip->setFixedHeight(19);
    auto* l = new QHBoxLayout(strip);
    l->setContentsMargins(6, 0, 6, 0);
    auto* caption = new QLabel(text, strip);
    caption->setObjectName(QStringLiteral("Caption"));
    QPalette cp = caption->palette();
    cp.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(cp);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    l->addWidget(caption);
    return strip;
}

QDateEdit* DatePicker(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(ShortDateFormat());
    d->setMinimumDate(QDate(1899, 12, 30));
    return d;
}

// Hosts a page window inside a tab page: borderless, filling, hidden.
template <typename T, typename... Args> T* CreatePageForm(QWidget* ASheet, Args&&... args)
{
    T* form = nullptr;
    try {
        form = new T(std::forward<Args>(args)...);
    } catch (const std::exception&) {
        return nullptr;
    }
    form->setParent(ASheet);
    form->setWindowFlags(Qt::Widget);
    auto* lay = new QVBoxLayout(ASheet);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(form);
    form->hide();
    return form;
}

void ShowPageForm(QWidget* AForm, QWidget* ASheet)
{
    if (!AForm)
        return;
    if (ASheet && AForm->parentWidget() != ASheet) {
        AForm->setParent(ASheet);
        ASheet->layout()->addWidget(AForm);
    }
    AForm->setWindowFlags(Qt::Widget);
    AForm->show();
    if (ASheet)
        ASheet->layout()->activate();
}

// Closes and hides a hosted page; it stays owned by the main window.
void HidePageForm(QWidget* AForm, QWidget* AOwner)
{
    if (!AForm)
        return;
    AForm->close();
    AForm->hide();
    if (AForm->parentWidget() && AForm->parentWidget()->layout())
        AForm->parentWidget()->layout()->removeWidget(AForm);
    AForm->setParent(AOwner);
    AForm->hide();
}

} // namespace

TFmMain::TFmMain(QWidget* parent) : QMainWindow(parent)
{
    BuildControls();
    FormCreate();
}

TFmMain::~TFmMain()
{
    // FormDestroy: detach the results table's commands, free the procedure
    // and the live seance.
    // Nothing may reach the seances while they are freed: the timer stops, the
    // panel (and with it the reading threads) goes first.
    Timer1->stop();
    qApp->removeEventFilter(this);
    if (fmUSBZazo) {
        fmUSBZazo->SetOnDataEvent({});
        delete fmUSBZazo;
        fmUSBZazo = nullptr;
    }
    if (fclsCalcRes) {
        fclsCalcRes->pmiSaveAs->disconnect(this);
        fclsCalcRes->pmiSaveWorrd->disconnect(this);
        fclsCalcRes->pmiSavePdf->disconnect(this);
        fclsCalcRes->pmiPrint->disconnect(this);
        fclsCalcRes->pmiSaveCsv->disconnect(this);
        fclsCalcRes->UpdateData(nullptr);
    }
    RemoveAllSeries();
    FreeAndNilProcedure(FProc);
    FData.reset();
}

void TFmMain::BuildControls()
{
    setObjectName(QStringLiteral("FmMain"));
    setMinimumSize(720, 668);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header.
    auto* header = new THeaderPanel(central);
    Panel1 = header;
    Panel1->setFixedHeight(76);
    auto* hl = new QHBoxLayout(Panel1);
    hl->setContentsMargins(1, 1, 8, 1);
    auto* logo = new TLogo(Panel1);
    logo->Normal = LogoPicture(74, false);
    logo->Hover = LogoPicture(74, true);
    logo->setToolTip(QStringLiteral("Новости Кельвор: последние версии и методики"));
    logo->OnClick = [] { shell::OpenUrl(QStringLiteral("https://kelvor.example/news")); };
    Image1 = new QLabel(Panel1); // the picture whose top-left pixel starts the gradient
    Image1->setPixmap(logo->Normal);
    Image1->hide();
    hl->addWidget(logo);
    auto* titles = new QVBoxLayout;
    Label17 = new QLabel(QStringLiteral("Кельвор"), Panel1);
    QFont tf = Label17->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 4);
    Label17->setFont(tf);
    Label4 = new QLabel(QStringLiteral("Регистратор смещения центра тяжести"), Panel1);
    lbVersion = new QLabel(Panel1);
    titles->addWidget(Label17);
    titles->addWidget(Label4);
    titles->addWidget(lbVersion);
    hl->addLayout(titles, 1);
    auto* Shape1 = new QFrame(Panel1);
    Shape1->setFrameShape(QFrame::VLine);
    hl->addWidget(Shape1);
    auto* hf = new QGridLayout;
    Label2 = new QLabel(QStringLiteral("ФИО врача"), Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(220);
    Button1 = new QPushButton(QStringLiteral("..."), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedWidth(28);
    Label1 = new QLabel(QStringLiteral("Дата процедуры"), Panel1);
    DateTimePicker1 = DatePicker(Panel1);
    hf->addWidget(Label2, 0, 0);
    hf->addWidget(Edit1, 0, 1);
    hf->addWidget(Button1, 0, 2);
    hf->addWidget(Label1, 1, 0);
    hf->addWidget(DateTimePicker1, 1, 1);
    hl->addLayout(hf);
    root->addWidget(Panel1);

    // Left panel and pages.
    Splitter1 = new QSplitter(Qt::Horizontal, central);
    root->addWidget(Splitter1, 1);
    Panel2 = new QWidget(Splitter1);
    Panel2->setMinimumWidth(345);
    auto* left = new QVBoxLayout(Panel2);
    left->setContentsMargins(4, 4, 4, 4);

    // Each header strip stands at the top of its block.
    auto* Panel10 = new QWidget(Panel2);
    auto* patient = new QVBoxLayout(Panel10);
    patient->setContentsMargins(0, 0, 0, 0);
    Panel11 = HeaderStrip(QStringLiteral("Пациент"), Panel10);
    patient->addWidget(Panel11);
    auto* pg = new QGridLayout;
    Label3 = new QLabel(QStringLiteral("ФИО пациента"), Panel10);
    Edit2 = new QLineEdit(Panel10);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button2 = new QPushButton(QStringLiteral("..."), Panel10);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedWidth(28);
    Label8 = new QLabel(QStringLiteral("Дата рождения"), Panel10);
    DateTimePicker2 = DatePicker(Panel10);
    pg->addWidget(Label3, 0, 0);
    pg->addWidget(Edit2, 0, 1);
    pg->addWidget(Button2, 0, 2);
    pg->addWidget(Label8, 1, 0);
    pg->addWidget(DateTimePicker2, 1, 1);
    patient->addLayout(pg);
    auto* anthropology = new QWidget(Panel10);
    auto* al = new QVBoxLayout(anthropology);
    al->setContentsMargins(0, 0, 0, 0);
    Panel4 = HeaderStrip(QStringLiteral("Антропология пациента "), anthropology);
    al->addWidget(Panel4);
    auto* fl = new QHBoxLayout;
    Label7 = new QLabel(QStringLiteral("Длина стопы (мм)"), anthropology);
    Edit3 = new QLineEdit(QStringLiteral("270"), anthropology);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    UpDown3 = new TUpDown(50, 500, anthropology);
    UpDown3->SetAssociate(Edit3);
    UpDown3->SetTypedEntry(TUpDown::teBounded);
    UpDown3->SetPosition(270);
    fl->addWidget(Label7);
    fl->addWidget(Edit3);
    fl->addWidget(UpDown3);
    fl->addStretch(1);
    al->addLayout(fl);
    patient->addWidget(anthropology);
    left->addWidget(Panel10);

    auto* Panel3 = new QWidget(Panel2);
    auto* procedure = new QVBoxLayout(Panel3);
    procedure->setContentsMargins(0, 0, 0, 0);
    Panel12 = HeaderStrip(QStringLiteral("Процедура"), Panel3);
    procedure->addWidget(Panel12);
    auto* bl = new QHBoxLayout;
    btnOpenProc = new QPushButton(QStringLiteral("Открыть"), Panel3);
    btnStartOper = new QPushButton(QStringLiteral("Создать"), Panel3);
    btnStopOper = new QPushButton(QStringLiteral("Закончить"), Panel3);
    btnStopOper->setEnabled(false);
    bl->addWidget(btnOpenProc);
    bl->addWidget(btnStartOper);
    bl->addWidget(btnStopOper);
    procedure->addLayout(bl);
    auto* sv = new QHBoxLayout;
    btnSaveProc = new QPushButton(QStringLiteral("Сохранить процедуру"), Panel3);
    btnSaveProc->setObjectName(QStringLiteral("btnSaveProc"));
    btnSaveWord = new QPushButton(QStringLiteral("Выгрузить в MS WORD"), Panel3);
    btnSaveWord->setObjectName(QStringLiteral("btnSaveWord"));
    btnSaveProc->setEnabled(false);
    btnSaveWord->setEnabled(false);
    sv->addWidget(btnSaveProc);
    sv->addWidget(btnSaveWord);
    procedure->addLayout(sv);
    left->addWidget(Panel3);

    pnSeance = new QWidget(Panel2);
    auto* sl = new QVBoxLayout(pnSeance);
    sl->setContentsMargins(0, 0, 0, 0);
    Panel7 = HeaderStrip(QStringLiteral("Сеанс"), pnSeance);
    sl->addWidget(Panel7);
    auto* sg = new QGridLayout;
    Label12 = new QLabel(QStringLiteral("Вариант постановки ног"), pnSeance);
    ComboBox1 = new QComboBox(pnSeance);
    ComboBox1->addItems({QStringLiteral("Американский"), QStringLiteral("Европейский")});
    Label13 = new QLabel(QStringLiteral("Методика"), pnSeance);
    ComboBox2 = new QComboBox(pnSeance);
    ComboBox2->addItems({QStringLiteral("Тест Ромберга"), QStringLiteral("Универсальная")});
    // Nothing reads the choice yet; say so rather than let it look effective.
    const QString noEffect = QStringLiteral("Выбор методики пока ни на что не влияет: запись, "
                                            "расчёт и отчёт от него не зависят.");
    Label13->setToolTip(noEffect);
    ComboBox2->setToolTip(noEffect);
    CheckBox1 = new QCheckBox(QStringLiteral("Глаза открыты"), pnSeance);
    Label15 = new QLabel(QStringLiteral("Время сеанса"), pnSeance);
    edSeance = new QLineEdit(QStringLiteral("60"), pnSeance);
    edSeance->setObjectName(QStringLiteral("edSeance"));
    udSeance = new TUpDown(1, 12000, pnSeance);
    udSeance->SetAssociate(edSeance);
    udSeance->SetTypedEntry(TUpDown::teBounded);
    udSeance->SetPosition(60);
    sg->addWidget(Label12, 0, 0);
    sg->addWidget(ComboBox1, 0, 1, 1, 2);
    sg->addWidget(Label13, 1, 0);
    sg->addWidget(ComboBox2, 1, 1, 1, 2);
    sg->addWidget(CheckBox1, 2, 1, 1, 2);
    sg->addWidget(Label15, 3, 0);
    sg->addWidget(edSeance, 3, 1);
    sg->addWidget(udSeance, 3, 2);
    sl->addLayout(sg);
    auto* rl = new QHBoxLayout;
    btnStart = new QPushButton(QStringLiteral("Старт"), pnSeance);
    btnStop = new QPushButton(QStringLiteral("Остановить"), pnSeance);
    btnStop->setEnabled(false);
    Gauge1 = new TPieGauge(pnSeance);
    Gauge1->hide();
    lbSec = new QLabel(QStringLiteral("0"), pnSeance);
    QFont bf = lbSec->font();
    bf.setBold(true);
    lbSec->setFont(bf);
    lbSec->hide();
    rl->addWidget(btnStart);
    rl->addWidget(btnStop);
    rl->addWidget(Gauge1);
    rl->addWidget(lbSec);
    rl->addStretch(1);
    sl->addLayout(rl);
    lbRecWarning = new QLabel(pnSeance);
    lbRecWarning->setObjectName(QStringLiteral("lbRecWarning"));
    lbRecWarning->setWordWrap(true);
    QPalette wp = lbRecWarning->palette();
    wp.setColor(QPalette::WindowText, QColor(200, 0, 0));
    lbRecWarning->setPalette(wp);
    lbRecWarning->setFont(bf);
    lbRecWarning->hide();
    sl->addWidget(lbRecWarning);
    pnSeances = new QWidget(pnSeance);
    auto* ll = new QVBoxLayout(pnSeances);
    ll->setContentsMargins(0, 0, 0, 0);
    clbSeances = new QListWidget(pnSeances);
    ll->addWidget(clbSeances);
    pnSeances->hide();
    sl->addWidget(pnSeances, 1);
    // Without the seance list the controls stay at the top.
    sl->addStretch(0);
    left->addWidget(pnSeance, 1);
    pnSeance->hide();
    left->addStretch(0);

    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setTabPosition(QTabWidget::South);
    TabSheet1 = new QWidget;
    auto* t1 = new QVBoxLayout(TabSheet1);
    t1->setContentsMargins(0, 0, 0, 0);
    auto* zoomBar = new QHBoxLayout;
    zoomBar->setContentsMargins(4, 2, 4, 0);
    zoomBar->setSpacing(2);
    zoomBar->addWidget(new QLabel(QStringLiteral("Масштаб:"), TabSheet1));
    auto zoomButton = [this, zoomBar](const QString& AName, const QString& AText,
                                      const QString& AHint) {
        auto* b = new QToolButton(TabSheet1);
        b->setObjectName(AName);
        b->setText(AText);
        b->setToolTip(AHint);
        b->setFocusPolicy(Qt::TabFocus);
        zoomBar->addWidget(b);
        return b;
    };
    btnZoomOut = zoomButton(QStringLiteral("btnZoomOut"), QStringLiteral("−"),
                            QStringLiteral("Уменьшить (колесо мыши над статокинезиограммой)"));
    lbZoom = new QLabel(QStringLiteral("×1"), TabSheet1);
    lbZoom->setObjectName(QStringLiteral("lbZoom"));
    lbZoom->setMinimumWidth(lbZoom->fontMetrics().horizontalAdvance(QStringLiteral("×64,0")) + 4);
    lbZoom->setAlignment(Qt::AlignCenter);
    zoomBar->addWidget(lbZoom);
    btnZoomIn = zoomButton(QStringLiteral("btnZoomIn"), QStringLiteral("+"),
                           QStringLiteral("Увеличить (колесо мыши над статокинезиограммой)"));
    btnZoomFit = zoomButton(QStringLiteral("btnZoomFit"), QStringLiteral("Вписать"),
                            QStringLiteral("Подбирать масштаб по траектории текущего сеанса"));
    btnZoomFit->setCheckable(true);
    btnZoomFit->setChecked(FStatoFit);
    btnZoomWhole = zoomButton(QStringLiteral("btnZoomWhole"), QStringLiteral("Всё поле"),
                              QStringLiteral("Показать всё поле платформы"));
    zoomBar->addStretch(1);
    t1->addLayout(zoomBar);
    pbw = new TPaintBox(TabSheet1);
    t1->addWidget(pbw, 1);
    pmStato = new QMenu(pbw);
    pmStato->setObjectName(QStringLiteral("pmStato"));
    pmiEllipse = pmStato->addAction(QStringLiteral("Эллипс 95 %"));
    pmiEllipse->setObjectName(QStringLiteral("pmiEllipse"));
    pmiEllipse->setCheckable(true);
    pmiEllipse->setChecked(true);
    pbw->setContextMenuPolicy(Qt::CustomContextMenu);
    PageControl1->addTab(TabSheet1, QStringLiteral("Статокинезиограмма"));

    TabSheet2 = new QWidget;
    auto* t2 = new QVBoxLayout(TabSheet2);
    t2->setContentsMargins(0, 0, 0, 0);
    FStabilogram = std::make_unique<TStabilogram>();
    Chart1 = FStabilogram->TakeChart(); // the view owns it from here
    Series1 = FStabilogram->Series1();
    Chart1View = new QChartView(Chart1, TabSheet2);
    t2->addWidget(Chart1View);
    PageControl1->addTab(TabSheet2, QStringLiteral("Стабилограмма"));

    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet3, QStringLiteral("Результаты"));
    TabSheet4 = new QWidget;
    PageControl1->addTab(TabSheet4, QStringLiteral("Настроить"));
    TabSheet5 = new QWidget;
    PageControl1->addTab(TabSheet5, QStringLiteral("О программе"));
    Splitter1->setStretchFactor(1, 1);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setMinimumWidth(200);
    statusBar()->addWidget(StatusPanel0);
    StatusDemo =
        new QLabel(QStringLiteral("Демо: платформа отключена, сеанс записывается мышью"), this);
    StatusDemo->setObjectName(QStringLiteral("StatusDemo"));
    QPalette demoPal = StatusDemo->palette();
    demoPal.setColor(QPalette::WindowText, QColor(170, 0, 0));
    StatusDemo->setPalette(demoPal);
    StatusDemo->setVisible(false);
    statusBar()->addWidget(StatusDemo);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);

    // Handlers.
    header->OnPaint = [this](QPainter* p, const QRect& r) {
        const QColor from = Image1->pixmap().toImage().pixelColor(0, 0);
        GradientFill(p, r, from, false, palette().color(QPalette::Window));
    };
    connect(btnStartOper, &QPushButton::clicked, this, [this] { btnStartOperClick(btnStartOper); });
    connect(btnStopOper, &QPushButton::clicked, this, [this] { btnStartOperClick(btnStopOper); });
    connect(btnOpenProc, &QPushButton::clicked, this, [this] { btnOpenProcClick(); });
    connect(btnSaveProc, &QPushButton::clicked, this, [this] { pmiSaveAsClick(); });
    connect(btnSaveWord, &QPushButton::clicked, this, [this] { pmiSaveWorrdClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button1Click(Button2); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { ComboBox1Change(); });
    connect(Edit3, &QLineEdit::textChanged, this, [this] { ComboBox1Change(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(btnStart); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStartClick(btnStop); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(clbSeances, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { clbSeancesClickCheck(item); });
    pbw->OnPaint = [this](QPainter* p) { pbwPaint(p); };
    connect(pbw, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        FMouseDowning = false; // the menu takes the button's release
        pmStato->popup(pbw->mapToGlobal(APos));
    });
    connect(pmiEllipse, &QAction::toggled, this, [this] { pbwRepaint(); });
    pbw->OnMouseDown = [this](Qt::MouseButton b, int x, int y) { pbwMouseDown(b, x, y); };
    pbw->OnMouseMove = [this](int x, int y) { pbwMouseMove(x, y); };
    pbw->OnMouseUp = [this](Qt::MouseButton b, int x, int y) { pbwMouseUp(b, x, y); };
    pbw->OnWheel = [this](QPoint APoint, double ANotches) {
        ZoomStato(APoint, std::pow(kZoomStep, ANotches));
    };
    connect(btnZoomIn, &QToolButton::clicked, this,
            [this] { ZoomStato(pbw->rect().center(), kZoomStep); });
    connect(btnZoomOut, &QToolButton::clicked, this,
            [this] { ZoomStato(pbw->rect().center(), 1 / kZoomStep); });
    connect(btnZoomFit, &QToolButton::toggled, this, [this](bool on) { SetStatoFit(on); });
    connect(btnZoomWhole, &QToolButton::clicked, this, [this] {
        SetStatoFit(false);
        FStatoView = TStatoView();
        pbwRepaint();
    });
}

void TFmMain::FormCreate()
{
    CurrentLanguage = QStringLiteral("Russian");
    FTimerSec = Now();
    const QString version = shell::VersionText();
    lbVersion->setText(QStringLiteral("Версия \"Омуста\" ") + version);
    setWindowTitle(QStringLiteral("Кельвор \"Омуста\" ") + version);

    FManList = TBaseItem::Make<TManList>();
    FManList->LoadFromFile(ManListFileName());
    if (FManList->FoundDamaged()) {
        FManList->KeepDamagedCopy();
        ReportDamagedDirectory();
    }

    FProc = nullptr;
    FData = std::make_unique<TZazoList>();
    DateTimePicker1->setDate(QDate::currentDate());
    PageControl1->setCurrentWidget(TabSheet4);
    LoadSettings();

    fmUSBZazo = CreatePageForm<TfmUSBZazo>(TabSheet4);
    if (fmUSBZazo)
        fmUSBZazo->SetOnDataEvent(
            [this](QObject* sender, const QByteArray& line) { ZazoDataEvent(sender, line); });
    const bool debug =
        !FindSwitch(QStringLiteral("DEBUG"), GetCommandLineText(), QString()).isEmpty();
    PageControl1->setTabVisible(SettingsTabIndex(), debug);

    fmAbout = shell::CreateAboutPage(TabSheet5);
    if (fmAbout) {
        auto* lay = new QVBoxLayout(TabSheet5);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(fmAbout);
        fmAbout->hide();
        if (QCheckBox* demo = shell::AboutDemoBox(fmAbout))
            connect(demo, &QCheckBox::toggled, StatusDemo, &QWidget::setVisible);
    }
    fclsCalcRes = CreatePageForm<TfclsCalcRes>(TabSheet3);
    if (fclsCalcRes) {
        fclsCalcRes->UpdateData(nullptr);
        connect(fclsCalcRes->pmiSaveAs, &QAction::triggered, this, [this] { pmiSaveAsClick(); });
        connect(fclsCalcRes->pmiSaveWorrd, &QAction::triggered, this,
                [this] { pmiSaveWorrdClick(); });
        connect(fclsCalcRes->pmiSavePdf, &QAction::triggered, this, [this] { pmiSavePdfClick(); });
        connect(fclsCalcRes->pmiPrint, &QAction::triggered, this, [this] { pmiPrintClick(); });
    }
    CreateExchangeMenus();
    FWeightPresent = true;
    SetWeightPresent(false);
    shell::StyleMainForm(this);
    qApp->installEventFilter(this);

    // Centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        resize(qMax(minimumWidth(), 1000), qMax(minimumHeight(), 700));
        move(s->availableGeometry().center() - rect().center());
    }
}

void TFmMain::ReportDamagedDirectory()
{
    const QString file = QDir::toNativeSeparators(ManListFileName());
    const QString text =
        QStringLiteral("Файл справочника врачей и пациентов \"%1\" повреждён, прочитать его "
                       "полностью не удалось.\r\n")
            .arg(file);
    if (!FManList->DamagedCopy().isEmpty())
        PromptMessage(text +
                          QStringLiteral("Его полная копия сохранена в файле \"%1\"; "
                                         "в справочнике сейчас только то, что удалось прочитать.")
                              .arg(QDir::toNativeSeparators(FManList->DamagedCopy())),
                      dkWarning, DialogButtons({dbOK}));
    else if (FManList->DamagedCopyFailed())
        PromptMessage(text + QStringLiteral("Сохранить его копию не удалось, поэтому справочник "
                                            "не будет записан поверх этого файла."),
                      dkWarning, DialogButtons({dbOK}));
}

int TFmMain::SettingsTabIndex() const
{
    return PageControl1->indexOf(TabSheet4);
}

bool TFmMain::SettingsTabVisible() const
{
    return PageControl1->isTabVisible(SettingsTabIndex());
}

void TFmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FShownOnce)
        return;
    FShownOnce = true;
    FormShow();
}

void TFmMain::FormShow()
{
    const TSettingsValues& s = Settings();
    Edit1->setText(s.DoctorFIO);
    Edit2->setText(s.PacientFIO);
    DateTimePicker2->setDate(s.Birthday >= 1000 ? DateToQt(s.Birthday) : QDate::currentDate());
    UpDown3->SetPosition(s.FootLength);
    // The live seance takes the placement, eyes and foot length shown now,
    // also when the spinner already stood at that position.
    ComboBox1Change();
    Series1->setVisible(false);
    ShowPageForm(fclsCalcRes, TabSheet3);
    ShowPageForm(fmUSBZazo, TabSheet4);
    ShowPageForm(fmAbout, TabSheet5);
    UpdateVisio();
    PageControl1->setCurrentWidget(TabSheet1);
    Timer1->start();
}

void TFmMain::closeEvent(QCloseEvent* event)
{
    if (IsMeasuring()) {
        // Shown in the window, not in a box: the automatic stop may ask its
        // question any moment, and a box left open beneath it would be stale.
        ShowRecWarning(QStringLiteral("Идёт запись сеанса! Остановите её перед выходом."));
        QApplication::beep();
        event->ignore();
        return;
    }
    if (!btnStartOper->isEnabled()) {
        PromptMessage(QStringLiteral("Необходимо закончить процедуру!"), dkWarning,
                      DialogButtons({dbOK}));
        event->ignore();
        return;
    }
    if (!ConfirmDiscard()) {
        event->ignore();
        return;
    }
    UpDown3->TakeTyped();
    TSettingsValues& s = Settings();
    s.DoctorFIO = Edit1->text().trimmed();
    s.PacientFIO = Edit2->text().trimmed();
    s.Birthday = DateFromQt(DateTimePicker2->date());
    s.FootLength = UpDown3->Position();
    // A directory whose last save failed is tried once more; what still
    // cannot be written is lost on closing, so the operator decides.
    QStringList unsaved;
    if (FManList && FManList->LastSaveFailed() && !FManList->SaveToFile(ManListFileName()))
        unsaved << ManListFileName();
    if (!SaveSettings())
        unsaved << SettingsFileName();
    if (!unsaved.isEmpty() &&
        PromptMessage(UnsavedFilesText(unsaved) +
                          QStringLiteral("Закрыть программу без сохранения этих данных?"),
                      dkWarning, DialogButtons({dbYes, dbNo}), dbNo) != mrYes) {
        event->ignore();
        return;
    }
    Timer1->stop();
    HidePageForm(fmAbout, this);
    HidePageForm(fmUSBZazo, this);
    HidePageForm(fclsCalcRes, this);
    event->accept();
}

bool TFmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees every key press before its controls do.
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w)) && w->window() == this) {
            if (HandleServiceKey(static_cast<QKeyEvent*>(event)))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFmMain::HandleServiceKey(QKeyEvent* AKey)
{
    if (IsServiceKey(AKey, Qt::Key_F5)) {
        if (!SettingsTabVisible() && !shell::ServicePasswordGiven())
            return true;
        PageControl1->setTabVisible(SettingsTabIndex(), !SettingsTabVisible());
    }
    // Every other key, and F5 once handled, goes on to the About page.
    if (IsServiceKey(AKey, Qt::Key_F5) || IsServiceKey(AKey, Qt::Key_F12)) {
        shell::AboutKeyDown(fmAbout, AKey);
        return true;
    }
    return false;
}

bool TFmMain::DemoDataChecked() const
{
    QCheckBox* box = shell::AboutDemoBox(fmAbout);
    return box && box->isChecked();
}

} // namespace kelvor
