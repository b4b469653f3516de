#include "about.h"

#include "servicekey.h"
#include "app/verinfo.h"
#include "widgets/windowservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace kelvor {

namespace {

const QColor kTitleGreen(0, 85, 0);
const QColor kLineGrey(72, 72, 72);
const QString kSiteAddress = QStringLiteral("www.kelvor.example");
const QString kMailAddress = QStringLiteral("support@kelvor.example");

// The product picture: the platform seen from above with both feet and a
// sway trace of the centre of pressure.
QPixmap ProductPicture()
{
    QPixmap pm(96, 96);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(QColor(225, 228, 232));
    p.drawRoundedRect(QRectF(6, 6, 84, 84), 10, 10);
    p.setPen(QPen(QColor(120, 120, 120), 1.5));
    p.setBrush(QColor(250, 250, 250));
    for (const qreal x : {22.0, 54.0}) {
        QPainterPath foot;
        foot.addEllipse(QRectF(x, 16, 20, 38));
        foot.addEllipse(QRectF(x + 3, 52, 14, 24));
        p.drawPath(foot.simplified());
    }
    p.setPen(QPen(QColor(200, 30, 30), 1.5));
    p.setBrush(Qt::NoBrush);
    const QPointF trace[] = {{48, 50}, {45, 46}, {51, 43}, {53, 49}, {47, 55},
                             {43, 51}, {46, 44}, {52, 47}, {50, 53}, {48, 50}};
    p.drawPolyline(trace, int(std::size(trace)));
    return pm;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

QFrame* NewLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, kLineGrey);
    line->setPalette(pal);
    return line;
}

void SetBold(QWidget* w, int pointSize = 0)
{
    QFont f = w->font();
    f.setBold(true);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    w->setFont(f);
}

// Values of an os-release file: KEY=value, the value possibly quoted.
QString OsReleaseValue(const QByteArray& text, const QByteArray& key)
{
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith(key + '='))
            continue;
        QByteArray value = line.mid(key.size() + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return QString();
}

} // namespace

TfmAbout::TfmAbout(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("fmAbout"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont f = font();
    f.setFamilies({QStringLiteral("Tahoma"), QApplication::font().family()});
    f.setPointSize(8);
    setFont(f);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);

    Image1 = NewLabel(this, "Image1", QString());
    Image1->setPixmap(ProductPicture());
    Image1->setFixedSize(Image1->pixmap().size());
    grid->addWidget(Image1, 0, 0, 4, 1, Qt::AlignLeft | Qt::AlignTop);

    Label17 = NewLabel(this, "Label17", QStringLiteral("Кельвор"));
    SetBold(Label17, 14);
    QPalette green = Label17->palette();
    green.setColor(QPalette::WindowText, kTitleGreen);
    Label17->setPalette(green);
    grid->addWidget(Label17, 0, 1);

    Label3 = NewLabel(this, "Label3", QStringLiteral("Регистратор смещения центра тяжести"));
    grid->addWidget(Label3, 1, 1);

    lbVersion = NewLabel(this, "lbVersion", QString());
    SetBold(lbVersion);
    grid->addWidget(lbVersion, 2, 1);

    Shape2 = NewLine(this, "Shape2");
    grid->addWidget(Shape2, 4, 0, 1, 2);

    grid->addWidget(NewLabel(this, "Label1", QStringLiteral("Операционная система:")), 5, 0);
    lblWinVersion = NewLabel(this, "lblWinVersion", QString());
    grid->addWidget(lblWinVersion, 5, 1);
    grid->addWidget(NewLabel(this, "Label2", QStringLiteral("Пользователь:")), 6, 0);
    Label7 = NewLabel(this, "Label7", QString());
    grid->addWidget(Label7, 6, 1);

    cbxDemoData = new QCheckBox(QStringLiteral("Демо"), this);
    cbxDemoData->setObjectName(QStringLiteral("cbxDemoData"));
    cbxDemoData->setChecked(false);
    // Opening the page must not put the keyboard on the box (one Space would
    // switch the platform off): the page itself takes the focus that the
    // tab switch hands in, and Tab goes on to the box.
    setFocusPolicy(Qt::TabFocus);
    grid->addWidget(cbxDemoData, 7, 1);

    auto* credits = NewLabel(this, "Label4",
                             QStringLiteral("Регистрация и анализ колебаний центра давления стоп\n"
                                            "на стабилометрической платформе."));
    grid->addWidget(credits, 8, 0, 1, 2);

    Label6 = NewLabel(this, "Label6", kSiteAddress);
    Label8 = NewLabel(this, "Label8", kMailAddress);
    for (QLabel* link : {Label6, Label8}) {
        link->setCursor(Qt::PointingHandCursor);
        QPalette lp = link->palette();
        lp.setColor(QPalette::WindowText,
                    QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
        link->setPalette(lp);
        link->installEventFilter(this);
    }
    grid->addWidget(NewLabel(this, "Label5", QStringLiteral("Сайт:")), 9, 0);
    grid->addWidget(Label6, 9, 1);
    grid->addWidget(NewLabel(this, "Label9", QStringLiteral("Почта:")), 10, 0);
    grid->addWidget(Label8, 10, 1);

    pnDev = new QWidget(this);
    pnDev->setObjectName(QStringLiteral("pnDev"));
    auto* dev = new QVBoxLayout(pnDev);
    dev->setContentsMargins(0, 8, 0, 0);
    dev->addWidget(NewLine(pnDev, "Shape3"));
    auto* header = NewLabel(pnDev, "Label10", QStringLiteral("Разработчик "));
    SetBold(header);
    dev->addWidget(header);
    dev->addWidget(NewLine(pnDev, "Shape4"));
    Memo1 = new QPlainTextEdit(pnDev);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setPlainText(QStringLiteral("Программа: команда разработчиков «Кельвор»\n"
                                       "Qt %1, C++20")
                            .arg(QString::fromLatin1(qVersion())));
    QTextOption option = Memo1->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight);
    Memo1->document()->setDefaultTextOption(option);
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 3 + 8);
    dev->addWidget(Memo1);
    grid->addWidget(pnDev, 11, 0, 1, 2);
    pnDev->hide();

    grid->setColumnStretch(1, 1);
    grid->setRowStretch(12, 1);

    FormCreate();
}

void TfmAbout::FormCreate()
{
    lbVersion->setText(QStringLiteral("Версия \"Омуста\" ") + GetVersionText(false));
    lblWinVersion->setText(OsNameAndVersion());
    Label7->setText(LoggedOnUserName());
    StyleAboutForm(this, true);
}

QString TfmAbout::OsNameAndVersion()
{
#ifdef Q_OS_LINUX
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = f.read(64 * 1024);
        const QString name = OsReleaseValue(text, "NAME");
        const QString version = OsReleaseValue(text, "VERSION_ID");
        if (!name.isEmpty())
            return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
    }
    return QString();
#else
    const QString name = QSysInfo::prettyProductName();
    return name.startsWith(QLatin1String("Unknown"), Qt::CaseInsensitive) ? QString() : name;
#endif
}

QString TfmAbout::LoggedOnUserName()
{
    QString name;
#ifdef Q_OS_UNIX
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        name = QString::fromLocal8Bit(pw->pw_name);
#endif
    if (name.isEmpty())
        name = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return name.left(256);
}

QString TfmAbout::LinkAddress(const QString& ACaption)
{
    const QString caption = ACaption.trimmed();
    if (caption.contains(QLatin1Char('@')) && !caption.contains(QLatin1Char(':')))
        return QStringLiteral("mailto:") + caption;
    return QUrl::fromUserInput(caption).toString();
}

void TfmAbout::Label6Click(QLabel* Sender)
{
    if (Sender)
        QDesktopServices::openUrl(QUrl(LinkAddress(Sender->text())));
}

bool TfmAbout::FormKeyDown(QKeyEvent* AKey)
{
    if (!IsServiceKey(AKey, Qt::Key_F12))
        return false;
    if (pnDev->isHidden() && !AskServicePassword())
        return true;
    pnDev->setVisible(pnDev->isHidden());
    return true;
}

void TfmAbout::keyPressEvent(QKeyEvent* e)
{
    // Hosted in the main window, the main window passes the keys on.
    if (isWindow() && FormKeyDown(e))
        return;
    QWidget::keyPressEvent(e);
}

bool TfmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (watched == Label6 || watched == Label8)) {
        Label6Click(static_cast<QLabel*>(watched));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvor
