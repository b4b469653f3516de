#include "dlgbaseex.h"

#include "widgets/formstorage.h"
#include "widgets/windowservices.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace kelvor {

namespace {

QColor ShadowColour()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Dark);
}

// A panel filled with the button-shadow colour.
QWidget* ShadowPanel(QWidget* parent, const QString& name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ShadowColour());
    panel->setPalette(pal);
    return panel;
}

// A 1-pixel separator line in the button-shadow colour.
QFrame* Line(QWidget* parent, const QString& name, bool horizontal)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, ShadowColour());
    line->setPalette(pal);
    if (horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// The banner picture: two people, for the directory of people.
QPixmap BannerPicture()
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(46, 48) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const auto person = [&p](qreal x, qreal y, qreal s, const QColor& colour) {
        p.setPen(QPen(colour.darker(150), 1));
        p.setBrush(colour);
        p.drawEllipse(QPointF(x, y), 5 * s, 5 * s);
        QPainterPath body;
        body.moveTo(x - 9 * s, y + 19 * s);
        body.cubicTo(x - 9 * s, y + 7 * s, x + 9 * s, y + 7 * s, x + 9 * s, y + 19 * s);
        body.closeSubpath();
        p.drawPath(body);
    };
    person(29, 14, 0.9, QColor(120, 150, 190));
    person(18, 20, 1.0, QColor(70, 110, 170));
    return pixmap;
}

} // namespace

TfdlgBaseEx::TfdlgBaseEx(QWidget* AOwner, const QString& AName)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(AName);
    setWindowTitle(QStringLiteral("fdlgBaseEx"));
    setSizeGripEnabled(true);
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Tahoma"), QApplication::font().family()});
    font.setPointSize(8);
    setFont(font);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The banner.
    Panel3 = ShadowPanel(this, QStringLiteral("Panel3"));
    Panel3->setFixedWidth(48);
    auto* bannerLayout = new QVBoxLayout(Panel3);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    PaintBox3 = new QWidget(Panel3);
    PaintBox3->setObjectName(QStringLiteral("PaintBox3"));
    PaintBox3->setProperty("Tag", kGradientPaintBoxTag);
    bannerLayout->addWidget(PaintBox3);
    Image3 = new QLabel(PaintBox3);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setAttribute(Qt::WA_TranslucentBackground);
    Image3->setGeometry(1, 0, 46, 48);
    Image3->setPixmap(BannerPicture());
    outer->addWidget(Panel3);
    outer->addWidget(Line(this, QStringLiteral("Bevel3"), false));

    // The client area: caption strip, work area, bottom line, buttons.
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    outer->addLayout(right, 1);

    pnClient = new QWidget(this);
    pnClient->setObjectName(QStringLiteral("pnClient"));
    auto* clientLayout = new QVBoxLayout(pnClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    Panel4 = ShadowPanel(pnClient, QStringLiteral("Panel4"));
    Panel4->setFixedHeight(19);
    auto* stripLayout = new QHBoxLayout(Panel4);
    stripLayout->setContentsMargins(8, 0, 0, 0);
    lblCaption = new QLabel(QStringLiteral("Заголовок"), Panel4);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette captionPal = lblCaption->palette();
    captionPal.setColor(QPalette::WindowText,
                        QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
    lblCaption->setPalette(captionPal);
    stripLayout->addWidget(lblCaption);
    // The strip must stay the first item of its parent's layout: that is how
    // PaintHeaderStrips knows it is at the top.
    clientLayout->addWidget(Panel4);
    pnWork = new QWidget(pnClient);
    pnWork->setObjectName(QStringLiteral("pnWork"));
    clientLayout->addWidget(pnWork, 1);
    clientLayout->addWidget(Line(pnClient, QStringLiteral("Bevel2"), true));
    right->addWidget(pnClient, 1);

    _Panel1 = new QWidget(this);
    _Panel1->setObjectName(QStringLiteral("_Panel1"));
    _Panel1->setFixedHeight(49);
    auto* buttons = new QHBoxLayout(_Panel1);
    buttons->setContentsMargins(9, 12, 9, 12);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), _Panel1);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), _Panel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    for (QPushButton* b : {btnOk, btnCancel}) {
        b->setFixedSize(92, 25);
        buttons->addWidget(b);
    }
    right->addWidget(_Panel1);
    connect(btnOk, &QPushButton::clicked, this, &TfdlgBaseEx::OkPressed);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(383, 263);

    FormStorage1 = new TFormStorage(this);
    FormStorage1->SetActive(true);
    // Installed after the store's own filter, so it runs first: the file is
    // made writable before the store saves into it.
    installEventFilter(this);

    // The banner exists now, so the component finds the paint box.
    FBase = new TFmBase(this);
    FBase->SetOnBaseEvent([this](TFmBase* Sender, TBaseEventType AEventType, const QString& AInfo) {
        FormBaseEvent(Sender, AEventType, AInfo);
    });

    layout()->activate();
    PaintHeaderStrips(this);
}

TfdlgBaseEx::~TfdlgBaseEx()
{
    // No broadcast may reach a half-destroyed dialog.
    FBase->SetOnBaseEvent(nullptr);
}

void TfdlgBaseEx::FormBaseEvent(TFmBase*, TBaseEventType AEventType, const QString& AInfo)
{
    if (AEventType == betCommand && AInfo == QLatin1String("EXIT_APPLICATION"))
        done(QDialog::Rejected);
}

QRect TfdlgBaseEx::MoveOntoScreen(const QRect& AWindow, const QRect& AScreen)
{
    QRect r = AWindow;
    if (r.left() + r.width() > AScreen.left() + AScreen.width())
        r.moveLeft(AScreen.left() + AScreen.width() - r.width());
    if (r.top() + r.height() > AScreen.top() + AScreen.height())
        r.moveTop(AScreen.top() + AScreen.height() - r.height());
    if (r.top() < AScreen.top())
        r.moveTop(AScreen.top());
    if (r.left() < AScreen.left())
        r.moveLeft(AScreen.left());
    return r;
}

void TfdlgBaseEx::OkPressed()
{
    if (!btnOk->isEnabled())
        return;
    btnOkClick();
    accept();
}

void TfdlgBaseEx::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system's own show events (a minimised dialog restored, the
    // window mapped) are no new opening: the steps ran when it was opened.
    if (event->spontaneous())
        return;
    FBase->FormStorageInit(FormStorage1);
    FormStorage1->RestorePlacement();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect frame = frameGeometry();
        const QRect moved = MoveOntoScreen(frame, screen->availableGeometry());
        if (moved.topLeft() != frame.topLeft())
            move(moved.topLeft());
    }
}

bool TfdlgBaseEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && FormStorage1->Active() &&
        (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // A placement file made read-only (copied from a CD, say) would keep
        // the dialog's placement from ever being saved.
        const QString file = FormStorage1->IniFileName();
        if (!file.isEmpty() && QFile::exists(file)) {
            const QFile::Permissions perms = QFile::permissions(file);
            if (!(perms & QFile::WriteOwner))
                QFile::setPermissions(file, perms | QFile::WriteOwner | QFile::WriteUser);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kelvor
