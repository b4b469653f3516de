// Window services: tab order by position, font normalisation and renaming,
// header strips.
#include "widgets/windowservices.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

using namespace kelvor;

namespace {

// The tab order of the given widgets as the focus chain has it.
QList<QWidget*> ChainOrder(QWidget* form, const QList<QWidget*>& of)
{
    QList<QWidget*> order;
    QWidget* w = form;
    do {
        w = w->nextInFocusChain();
        if (of.contains(w) && !order.contains(w))
            order.append(w);
    } while (w != form);
    return order;
}

template <class T>
T* Place(QWidget* parent, const char* name, int left, int top, int width = 80, int height = 20)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, width, height);
    return w;
}

QFont Font(const QString& family, int size)
{
    QFont f(family);
    f.setPointSize(size);
    return f;
}

void Grab(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("KELVOR_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TstWindowServices : public QObject {
    Q_OBJECT

private slots:
    void tabOrderByLowerEdgeThenLeft();
    void tabOrderInsideContainers_data();
    void tabOrderInsideContainers();
    void normalizeFonts_data();
    void normalizeFonts();
    void highlightTextBecomesNavy();
    void replaceFontName();
    void aboutVariantRenamesOnlyOldFonts();
    void headerStrips();
    void separatorLines();
};

void TstWindowServices::tabOrderByLowerEdgeThenLeft()
{
    // A window 400 pixels wide: keys 12 300 and 12 800.
    QWidget form;
    form.resize(400, 300);
    auto* b = Place<QLineEdit>(&form, "b", 0, 12);
    auto* spin = Place<QSpinBox>(&form, "spin", 100, 100);
    auto* a = Place<QLineEdit>(&form, "a", 300, 10);
    auto* label = Place<QLabel>(&form, "label", 0, 0); // takes no focus
    Q_UNUSED(label);
    QCOMPARE(ChainOrder(&form, {a, b, spin}), (QList<QWidget*>{b, spin, a}));

    SetTabOrderByPosition(&form, true);
    QCOMPARE(ChainOrder(&form, {a, b, spin}), (QList<QWidget*>{a, b, spin}));
    // The spin box keeps its editor right behind it.
    QCOMPARE(spin->nextInFocusChain(), spin->findChild<QLineEdit*>());
}

void TstWindowServices::tabOrderInsideContainers_data()
{
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("recursive") << true << QStringList{"top", "inner_left", "inner_right", "last"};
    QTest::newRow("children keep their order")
        << false << QStringList{"top", "inner_right", "inner_left", "last"};
}

void TstWindowServices::tabOrderInsideContainers()
{
    QFETCH(bool, recursive);
    QFETCH(QStringList, order);

    QWidget form;
    form.resize(400, 300);
    auto* last = Place<QPushButton>(&form, "last", 10, 250);
    auto* box = Place<QGroupBox>(&form, "box", 0, 100, 400, 100);
    auto* right = Place<QLineEdit>(box, "inner_right", 200, 30);
    auto* left = Place<QLineEdit>(box, "inner_left", 10, 30);
    auto* top = Place<QLineEdit>(&form, "top", 10, 10);

    SetTabOrderByPosition(&form, recursive);
    QStringList names;
    for (QWidget* w : ChainOrder(&form, {last, right, left, top}))
        names << w->objectName();
    QCOMPARE(names, order);
}

void TstWindowServices::normalizeFonts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("secondFont");
    QTest::addColumn<int>("expected");

    QTest::newRow("MS Sans Serif 10") << "MS Sans Serif" << 10 << false << 8;
    QTest::newRow("MS Sans Serif 7") << "MS Sans Serif" << 7 << false << 8;
    QTest::newRow("any letter case") << "ms sans serif" << 11 << false << 8;
    QTest::newRow("MS Sans Serif 12 stays") << "MS Sans Serif" << 12 << false << 12;
    QTest::newRow("MS Sans Serif 8 stays") << "MS Sans Serif" << 8 << false << 8;
    QTest::newRow("Tahoma without second font") << "Tahoma" << 9 << false << 9;
    QTest::newRow("Tahoma with second font") << "Tahoma" << 9 << true << 8;
    QTest::newRow("other face") << "Courier New" << 10 << true << 10;
}

void TstWindowServices::normalizeFonts()
{
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(bool, secondFont);
    QFETCH(int, expected);

    QWidget form;
    auto* panel = new QWidget(&form);
    auto* label = new QLabel(QStringLiteral("Пациент"), panel);
    label->setFont(Font(family, size));
    NormalizeFonts(&form, secondFont);
    QCOMPARE(label->font().pointSize(), expected);
    QCOMPARE(label->font().family(), family);
}

void TstWindowServices::highlightTextBecomesNavy()
{
    QWidget form;
    auto* link = new QLabel(QStringLiteral("www"), &form);
    auto* plain = new QLabel(QStringLiteral("text"), &form);
    QPalette pal = link->palette();
    pal.setColor(QPalette::WindowText, QGuiApplication::palette().color(QPalette::Highlight));
    link->setPalette(pal);
    const QColor before = plain->palette().color(QPalette::WindowText);
    NormalizeFonts(&form);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(plain->palette().color(QPalette::WindowText), before);
}

void TstWindowServices::replaceFontName()
{
    QWidget form;
    form.setFont(Font(QStringLiteral("Courier New"), 10));
    auto* panel = new QWidget(&form);
    auto* old = new QLabel(panel);
    old->setFont(Font(QStringLiteral("MS Sans Serif"), 8));
    auto* other = new QLabel(panel);
    other->setFont(Font(QStringLiteral("DejaVu Serif"), 8));
    auto* edit = new QLineEdit(panel);
    edit->setFont(Font(QStringLiteral("DejaVu Serif"), 8));

    ReplaceFontName(&form, QStringLiteral("Tahoma"));
    // Containers and controls that take the focus are renamed whatever their font.
    QCOMPARE(panel->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(edit->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(old->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(old->font().families().value(1), QApplication::font().family());
    QCOMPARE(old->font().pointSize(), 8);
    QCOMPARE(other->font().family(), QStringLiteral("DejaVu Serif"));
    // The container's own font is renamed whatever it was.
    QCOMPARE(form.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(form.font().pointSize(), 10);

    // A font already named Tahoma keeps the fallbacks it was given.
    QWidget page;
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
    page.setFont(tahoma);
    ReplaceFontName(&page, QStringLiteral("Tahoma"));
    QCOMPARE(page.font().families(), tahoma.families());
}

void TstWindowServices::aboutVariantRenamesOnlyOldFonts()
{
    QWidget form;
    form.setFont(Font(QStringLiteral("Courier New"), 10));
    auto* old = new QLabel(&form);
    old->setFont(Font(QStringLiteral("MS Sans Serif"), 10));
    auto* edit = new QLineEdit(&form);
    edit->setFont(Font(QStringLiteral("DejaVu Serif"), 8));
    StyleAboutForm(&form, false);
    QCOMPARE(form.font().family(), QStringLiteral("Courier New"));
    QCOMPARE(edit->font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(old->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(old->font().pointSize(), 10);

    QWidget sized;
    auto* label = new QLabel(&sized);
    label->setFont(Font(QStringLiteral("MS Sans Serif"), 10));
    StyleAboutForm(&sized, true);
    QCOMPARE(label->font().pointSize(), 8);
}

void TstWindowServices::headerStrips()
{
    const QColor shadow = QGuiApplication::palette().color(QPalette::Active, QPalette::Dark);
    auto strip = [&](QWidget* parent, const char* name, int height) {
        auto* w = new QWidget(parent);
        w->setObjectName(QLatin1String(name));
        w->setFixedHeight(height);
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, shadow);
        w->setPalette(pal);
        return w;
    };
    QWidget form;
    form.resize(300, 120);
    auto* layout = new QVBoxLayout(&form);
    QWidget* header = strip(&form, "header", 20);
    new QLabel(QStringLiteral("Пациенты"), header);
    QWidget* notAtTop = strip(&form, "notAtTop", 20);
    layout->addWidget(header);
    layout->addWidget(notAtTop);
    // At the top of its window over the full width, but too high for a strip.
    QWidget tallForm;
    tallForm.resize(300, 100);
    QWidget* tall = strip(&tallForm, "tall", 30);
    tall->setGeometry(0, 0, 300, 30);
    layout->addStretch(1);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    PaintHeaderStrips(&form);
    PaintHeaderStrips(&tallForm);
    QCOMPARE(header->palette().color(QPalette::Window), kHeaderStripColor);
    QCOMPARE(notAtTop->palette().color(QPalette::Window), shadow);
    QCOMPARE(tall->palette().color(QPalette::Window), shadow);

    auto* shape = header->findChild<QWidget*>(QStringLiteral("HeaderStripShape"));
    QVERIFY(shape);
    QCOMPARE(shape->geometry(), header->contentsRect());
    QVERIFY(shape->isVisible());
    // Behind the strip's other children, and following its size.
    QCOMPARE(header->children().indexOf(shape), 0);
    form.resize(500, 120);
    QTRY_COMPARE(shape->width(), header->width());
    const QImage image = header->grab().toImage();
    QCOMPARE(image.pixelColor(image.width() - 2, 1), kHeaderStripColor);
    Grab(&form, QStringLiteral("header_strips"));

    // A second pass finds no strip in the shadow colour and adds nothing.
    PaintHeaderStrips(&form);
    QCOMPARE(header->findChildren<QWidget*>(QStringLiteral("HeaderStripShape")).size(), 1);
}

void TstWindowServices::separatorLines()
{
    QWidget form;
    auto line = [&](QFrame::Shape shape, QFrame::Shadow shadow, int w, int h) {
        auto* f = new QFrame(&form);
        f->setFrameShape(shape);
        f->setFrameShadow(shadow);
        f->setGeometry(0, 0, w, h);
        return f;
    };
    QFrame* sunken = line(QFrame::HLine, QFrame::Sunken, 200, 3);
    QFrame* vertical = line(QFrame::VLine, QFrame::Sunken, 2, 100);
    QFrame* black = line(QFrame::HLine, QFrame::Plain, 200, 1);
    QFrame* thick = line(QFrame::HLine, QFrame::Sunken, 200, 10);
    QPalette pal = black->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    black->setPalette(pal);

    PaintHeaderStrips(&form);
    for (QFrame* f : {sunken, vertical}) {
        QCOMPARE(f->frameShadow(), QFrame::Plain);
        QCOMPARE(f->palette().color(QPalette::WindowText), kHeaderStripColor);
    }
    QCOMPARE(black->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(thick->frameShadow(), QFrame::Sunken);
}

QTEST_MAIN(TstWindowServices)
#include "tst_windowservices.moc"
