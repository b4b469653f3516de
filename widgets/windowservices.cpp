#include "windowservices.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QHash>
#include <QPainter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBox>

#include <algorithm>
#include <vector>

namespace kelvor {

namespace {

const QString kMsSansSerif = QStringLiteral("MS Sans Serif");
const QString kTahoma = QStringLiteral("Tahoma");

// Children placed on the window, not windows of their own.
QList<QWidget*> ChildControls(QWidget* parent)
{
    QList<QWidget*> result;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            result.append(w);
    return result;
}

bool IsNamed(const QFont& font, const QString& name)
{
    return font.family().compare(name, Qt::CaseInsensitive) == 0;
}

// A control that holds other controls although it takes the focus itself.
bool IsFocusContainer(const QWidget* w)
{
    return qobject_cast<const QTabWidget*>(w) || qobject_cast<const QToolBox*>(w) ||
           qobject_cast<const QStackedWidget*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) &&
            w->metaObject()->className() == QByteArrayLiteral("QScrollArea"));
}

struct TTabStop {
    QWidget* Widget;
    std::vector<qint64> Key;
};

void CollectTabStops(QWidget* parent, const std::vector<qint64>& prefix, bool byPosition,
                     bool recursive, const QHash<QWidget*, int>& chain, std::vector<TTabStop>& out)
{
    const QWidget* proxy = parent->focusProxy();
    for (QWidget* child : ChildControls(parent)) {
        if (child == proxy)
            continue; // takes the focus for its parent
        std::vector<qint64> key = prefix;
        key.push_back(byPosition
                          ? qint64(parent->width()) * (child->y() + child->height()) + child->x()
                          : chain.value(child, 0));
        const bool tabStop = child->focusPolicy() & Qt::TabFocus;
        if (tabStop)
            out.push_back({child, key});
        if (!tabStop || IsFocusContainer(child))
            CollectTabStops(child, key, byPosition && recursive, recursive, chain, out);
    }
}

// The grey line of a separator: plain, drawn in the given colour.
void ColourLine(QFrame* line, const QColor& colour)
{
    QPalette pal = line->palette();
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Dark, QPalette::Mid, QPalette::Shadow, QPalette::Light})
        pal.setColor(role, colour);
    line->setPalette(pal);
    line->setFrameShadow(QFrame::Plain);
}

QColor ShadowColour()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Dark);
}

// At the top of its parent: the first item of a top-to-bottom layout, or
// placed at the top-left corner over the full width.
bool IsAtTop(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return false;
    if (auto* box = qobject_cast<const QBoxLayout*>(parent->layout());
        box && box->direction() == QBoxLayout::TopToBottom) {
        for (int i = 0; i < box->count(); ++i)
            if (QWidget* first = box->itemAt(i)->widget())
                return first == w;
        return false;
    }
    return w->x() == 0 && w->y() == 0 && w->width() >= parent->width();
}

// The filled shape laid into a header strip, following its size.
class THeaderStripShape : public QWidget {
public:
    explicit THeaderStripShape(QWidget* strip) : QWidget(strip)
    {
        setObjectName(QStringLiteral("HeaderStripShape"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(strip->contentsRect());
        strip->installEventFilter(this);
        lower();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->contentsRect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kHeaderStripColor); }
};

// A control that is a window of its own on the old platform: one that holds
// other controls or takes the focus. Labels and lines are drawn by their parent.
bool IsWindowed(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) || !ChildControls(const_cast<QWidget*>(w)).isEmpty();
}

void Rename(QWidget* w, const QString& name)
{
    // A font already of that name keeps its own fallbacks.
    if (IsNamed(w->font(), name))
        return;
    QFont f = w->font();
    f.setFamilies({name, QApplication::font().family()});
    w->setFont(f);
}

// Gives fonts named "MS Sans Serif" the new name. With windowedAlways every
// windowed control, the container first, gets the new name whatever its font.
void RenameFonts(QWidget* container, const QString& name, bool windowedAlways)
{
    for (QWidget* child : ChildControls(container)) {
        if (windowedAlways && IsWindowed(child))
            RenameFonts(child, name, true);
        else if (!windowedAlways)
            RenameFonts(child, name, false);
        if (IsNamed(child->font(), kMsSansSerif))
            Rename(child, name);
    }
    if (windowedAlways || IsNamed(container->font(), kMsSansSerif))
        Rename(container, name);
}

void NormalizeSizes(QWidget* form, bool secondFont)
{
    QList<QWidget*> all = form->findChildren<QWidget*>();
    all.prepend(form);
    for (QWidget* w : all) {
        const QFont font = w->font();
        const bool old = IsNamed(font, kMsSansSerif) || (secondFont && IsNamed(font, kTahoma));
        const int size = font.pointSize();
        if (old && (size == 7 || size == 9 || size == 10 || size == 11)) {
            QFont f = font;
            f.setPointSize(8);
            f.setFixedPitch(false);
            w->setFont(f);
        }
    }
    const QColor highlight =
        QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    for (QWidget* w : all) {
        QPalette pal = w->palette();
        if (pal.color(QPalette::Active, w->foregroundRole()) == highlight) {
            pal.setColor(w->foregroundRole(), QColor(0, 0, 128));
            w->setPalette(pal);
        }
    }
}

} // namespace

void SetTabOrderByPosition(QWidget* AContainer, bool ARecursive)
{
    if (!AContainer)
        return;
    // The present order decides ties and, without ARecursive, the order inside children.
    QHash<QWidget*, int> chain;
    int index = 0;
    for (QWidget* w = AContainer->nextInFocusChain(); w && w != AContainer && !chain.contains(w);
         w = w->nextInFocusChain())
        chain.insert(w, index++);

    std::vector<TTabStop> stops;
    CollectTabStops(AContainer, {}, true, ARecursive, chain, stops);
    std::stable_sort(stops.begin(), stops.end(), [&](const TTabStop& a, const TTabStop& b) {
        return chain.value(a.Widget, 0) < chain.value(b.Widget, 0);
    });
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TTabStop& a, const TTabStop& b) { return a.Key < b.Key; });
    if (stops.empty())
        return;
    // The toolkit keeps one ring per window and leaves a ring that is only
    // rotated as it is: the first stop is put right behind the container, the
    // container taking the focus for that moment.
    const Qt::FocusPolicy policy = AContainer->focusPolicy();
    AContainer->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(AContainer, stops.front().Widget);
    AContainer->setFocusPolicy(policy);
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].Widget, stops[i].Widget);
}

void NormalizeFonts(QWidget* AForm, bool ASecondFont)
{
    if (AForm)
        NormalizeSizes(AForm, ASecondFont);
}

void ReplaceFontName(QWidget* AContainer, const QString& AFontName)
{
    if (AContainer)
        RenameFonts(AContainer, AFontName, true);
}

void PaintHeaderStrips(QWidget* AForm)
{
    if (!AForm)
        return;
    const QColor shadow = ShadowColour();
    for (QFrame* frame : AForm->findChildren<QFrame*>()) {
        const QFrame::Shape shape = frame->frameShape();
        if ((shape == QFrame::HLine || shape == QFrame::VLine) &&
            (frame->width() < 4 || frame->height() < 4)) {
            const QColor pen = frame->frameShadow() == QFrame::Plain
                                   ? frame->palette().color(QPalette::Active, QPalette::WindowText)
                                   : frame->palette().color(QPalette::Active, QPalette::Dark);
            if (pen == shadow)
                ColourLine(frame, kHeaderStripColor);
        }
    }
    for (QWidget* panel : AForm->findChildren<QWidget*>()) {
        if (panel->height() >= 22 || !panel->autoFillBackground() || !IsAtTop(panel) ||
            panel->palette().color(QPalette::Active, panel->backgroundRole()) != shadow)
            continue;
        QPalette pal = panel->palette();
        pal.setColor(panel->backgroundRole(), kHeaderStripColor);
        panel->setPalette(pal);
        new THeaderStripShape(panel);
    }
}

void StyleForm(QWidget* AForm, bool ASecondFont)
{
    if (!AForm)
        return;
    SetTabOrderByPosition(AForm, true);
    NormalizeFonts(AForm, ASecondFont);
    ReplaceFontName(AForm, kTahoma);
    PaintHeaderStrips(AForm);
}

void StyleAboutForm(QWidget* AForm, bool ANormalizeSizes)
{
    if (!AForm)
        return;
    SetTabOrderByPosition(AForm, true);
    if (ANormalizeSizes)
        NormalizeFonts(AForm, false);
    RenameFonts(AForm, kTahoma, false);
    PaintHeaderStrips(AForm);
}

} // namespace kelvor
