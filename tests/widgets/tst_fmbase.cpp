// The base form component: unique names, the registry, broadcasts, the
// settings folder and placement file, progress state and the paint-box
// gradient.
#include "widgets/fmbase.h"
#include "base/inifile.h"
#include "widgets/formstorage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

using namespace kelvor;

// A window kind of its own: its instances are named after it.
class TW : public QWidget {
    Q_OBJECT
public:
    TW() : Base(new TFmBase(this)) {}
    TFmBase* Base;
};

namespace {

struct TDelivery {
    QString Receiver;
    QString Sender;
    TBaseEventType Type;
    QString Info;
};

void Record(TFmBase* receiver, std::vector<TDelivery>& log)
{
    receiver->SetOnBaseEvent(
        [receiver, &log](TFmBase* sender, TBaseEventType type, const QString& info) {
            log.push_back({receiver->Name(), sender->Name(), type, info});
        });
}

QStringList Receivers(const std::vector<TDelivery>& log)
{
    QStringList names;
    for (const TDelivery& d : log)
        names << d.Receiver;
    return names;
}

} // namespace

class TstFmBase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void namesOfTheSameKind();
    void namesFromOwner_data();
    void namesFromOwner();
    void registryLivesWithItsInstances();
    void broadcast();
    void reloadReachesNobody();
    void createAndDestroyEvents();
    void handlerFreesAnInstance();
    void placementFileAndSections();
    void progress();
    void gradientBands_data();
    void gradientBands();
    void markedPaintBoxIsPainted();

private:
    QTemporaryDir FDir;
};

void TstFmBase::initTestCase()
{
    qputenv("KELVOR_DATA_DIR", FDir.path().toUtf8());
}

void TstFmBase::init()
{
    QVERIFY(TFmBase::Registry() == nullptr);
}

void TstFmBase::namesOfTheSameKind()
{
    auto w = std::make_unique<TW>();
    auto w1 = std::make_unique<TW>();
    auto w2 = std::make_unique<TW>();
    QCOMPARE(w->Base->Name(), QStringLiteral("W"));
    QCOMPARE(w1->Base->Name(), QStringLiteral("W1"));
    QCOMPARE(w2->Base->Name(), QStringLiteral("W2"));
    // A freed name is taken again.
    w1.reset();
    auto again = std::make_unique<TW>();
    QCOMPARE(again->Base->Name(), QStringLiteral("W1"));
}

void TstFmBase::namesFromOwner_data()
{
    QTest::addColumn<QString>("ownerA");
    QTest::addColumn<QString>("ownerB");
    QTest::addColumn<QString>("nameA");
    QTest::addColumn<QString>("nameB");
    QTest::newRow("dialog") << "TfdlgMan"
                            << "TfdlgMan"
                            << "fdlgMan"
                            << "fdlgMan1";
    QTest::newRow("no leading T") << "dlgMan"
                                  << "dlgMan"
                                  << "dlgMan"
                                  << "dlgMan1";
    QTest::newRow("only a capital T goes") << "tfdlg"
                                           << "tfdlg"
                                           << "tfdlg"
                                           << "tfdlg1";
    QTest::newRow("letter case ignored") << "TW"
                                         << "Tw"
                                         << "W"
                                         << "w1";
    QTest::newRow("blanks and controls") << "Tmy form\tx"
                                         << "Tmy form\tx"
                                         << "my_form_x"
                                         << "my_form_x1";
}

void TstFmBase::namesFromOwner()
{
    QFETCH(QString, ownerA);
    QFETCH(QString, ownerB);
    QFETCH(QString, nameA);
    QFETCH(QString, nameB);
    QWidget a, b;
    a.setObjectName(ownerA);
    b.setObjectName(ownerB);
    auto* baseA = new TFmBase(&a);
    auto* baseB = new TFmBase(&b);
    QCOMPARE(baseA->Name(), nameA);
    QCOMPARE(baseB->Name(), nameB);
    QCOMPARE(baseB->IniSection(), nameB);

    TFmBase orphan(nullptr);
    QCOMPARE(orphan.Name(), QStringLiteral("FmBase"));
}

void TstFmBase::registryLivesWithItsInstances()
{
    QVERIFY(!TFmBase::FindBaseForm(QStringLiteral("W")));
    auto w = std::make_unique<TW>();
    QVERIFY(TFmBase::Registry());
    auto w1 = std::make_unique<TW>();
    QCOMPARE(TFmBase::Registry()->size(), 2);
    QCOMPARE(TFmBase::FindBaseForm(QStringLiteral(" w1 ")), w1->Base);
    QCOMPARE(TFmBase::FindBaseForm(QStringLiteral("W")), w->Base);
    w.reset();
    QCOMPARE(TFmBase::Registry()->size(), 1);
    QVERIFY(!TFmBase::FindBaseForm(QStringLiteral("W")));
    w1.reset();
    QVERIFY(TFmBase::Registry() == nullptr);
    QVERIFY(!TFmBase::FindBaseForm(QStringLiteral("W1")));
}

void TstFmBase::broadcast()
{
    std::vector<TDelivery> log; // outlives the windows, which send betDestroy
    TW a, b, c;
    for (TW* w : {&a, &b, &c})
        Record(w->Base, log);
    b.Base->SendEvent(betCommand, QStringLiteral("SELECT:5"));
    QCOMPARE(Receivers(log), (QStringList{"W", "W1", "W2"}));
    for (const TDelivery& d : log) {
        QCOMPARE(d.Sender, QStringLiteral("W1"));
        QCOMPARE(d.Type, betCommand);
        QCOMPARE(d.Info, QStringLiteral("SELECT:5"));
    }
}

void TstFmBase::reloadReachesNobody()
{
    std::vector<TDelivery> log;
    TW a, b;
    Record(a.Base, log);
    Record(b.Base, log);
    a.Base->SendEvent(betCommand, QStringLiteral("RELOAD:Man"));
    a.Base->SendEvent(betCommand, QStringLiteral("x RELOAD: y"));
    QVERIFY(log.empty());
    // Only a command is held back.
    a.Base->SendEvent(betChange, QStringLiteral("RELOAD:Man"));
    QCOMPARE(Receivers(log), (QStringList{"W", "W1"}));
}

void TstFmBase::createAndDestroyEvents()
{
    std::vector<TDelivery> log;
    auto first = std::make_unique<TW>();
    Record(first->Base, log);
    auto second = std::make_unique<TW>();
    QCOMPARE(log.size(), std::size_t(1));
    QCOMPARE(log[0].Type, betCreate);
    QCOMPARE(log[0].Sender, QStringLiteral("W1"));
    log.clear();

    Record(second->Base, log);
    second.reset();
    // Reaches the others only.
    QCOMPARE(log.size(), std::size_t(1));
    QCOMPARE(log[0].Receiver, QStringLiteral("W"));
    QCOMPARE(log[0].Type, betDestroy);
    log.clear();
    first.reset();
    QVERIFY(log.empty());
}

void TstFmBase::handlerFreesAnInstance()
{
    std::vector<TDelivery> log;
    auto a = std::make_unique<TW>();
    auto b = std::make_unique<TW>();
    auto c = std::make_unique<TW>();
    Record(c->Base, log);
    a->Base->SetOnBaseEvent([&](TFmBase*, TBaseEventType type, const QString&) {
        if (type == betCommand)
            b.reset();
    });
    a->Base->SendEvent(betCommand, QStringLiteral("GO"));
    QVERIFY(!b);
    QCOMPARE(TFmBase::Registry()->size(), 2);
    // c still got the command (and before it, b's betDestroy).
    QCOMPARE(log.size(), std::size_t(2));
    QCOMPARE(log[0].Type, betDestroy);
    QCOMPARE(log[1].Type, betCommand);
}

void TstFmBase::placementFileAndSections()
{
    TW w, w1;
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString folder = QDir(FDir.path()).filePath(base) + QLatin1Char('/');
    QCOMPARE(w1.Base->GetSettingDir(), folder);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(w1.Base->IniFileName(), folder + base + QStringLiteral("_Unknown.ini"));
    QCOMPARE(w1.Base->IniSection(), QStringLiteral("W1"));

    TFormStorage storage(&w1);
    w1.Base->FormStorageInit(&storage);
    QVERIFY(storage.Active());
    QCOMPARE(storage.IniFileName(), w1.Base->IniFileName());
    QCOMPARE(storage.IniSection(), QStringLiteral("W1"));
    w1.setGeometry(40, 50, 300, 200);
    QVERIFY(storage.SavePlacement());
    const TIniFile ini(w1.Base->IniFileName());
    QCOMPARE(ini.ReadString(QStringLiteral("W1"), QStringLiteral("NormPos")),
             QStringLiteral("40,50,340,250"));
    QVERIFY(!ini.SectionExists(QStringLiteral("W")));
}

void TstFmBase::progress()
{
    std::vector<TDelivery> log;
    TW w;
    Record(w.Base, log);
    w.Base->StartProcess(QStringLiteral("Загрузка"));
    QVERIFY(w.Base->Processed());
    QVERIFY(w.Base->ProcessShow());
    QCOMPARE(w.Base->ProcessText(), QStringLiteral("Загрузка"));
    w.Base->SetProcessed(false);
    QVERIFY(!w.Base->Processed());
    QVERIFY(!w.Base->ProcessShow());
    QCOMPARE(w.Base->ProcessComplit(), 0.0);
    QCOMPARE(log.size(), std::size_t(2));
    QCOMPARE(log[0].Type, betStartProcess);
    QCOMPARE(log[0].Info, QStringLiteral("Загрузка"));
    QCOMPARE(log[1].Type, betStopProcess);
    QCOMPARE(log[1].Info, QString());

    // Writing the same value sends nothing; a suppressed display stays off.
    w.Base->SetProcessed(false);
    QCOMPARE(log.size(), std::size_t(2));
    w.Base->SetDisbleShowProcessForm(true);
    w.Base->SetProcessed(true);
    QVERIFY(w.Base->Processed());
    QVERIFY(!w.Base->ProcessShow());
    w.Base->SetProcessShow(true);
    QVERIFY(!w.Base->ProcessShow());
    w.Base->SetDisbleShowProcessForm(false);
    w.Base->SetProcessShow(true);
    QVERIFY(w.Base->ProcessShow());
    QVERIFY(w.Base->GetAction(QStringLiteral("anything")));
}

void TstFmBase::gradientBands_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("grey");

    // Band height max(1, round(h / 20)), halves to even; band k darkened by
    // 2k + 2 per cent, each component less round(255 × per cent / 100).
    QTest::newRow("100 first band") << 100 << 0 << 250;  // 2 %: 5.1
    QTest::newRow("100 second band") << 100 << 5 << 245; // 4 %: 10.2
    QTest::newRow("100 band 4") << 100 << 20 << 229;     // 10 %: 25.5 → 26
    QTest::newRow("100 band 14") << 100 << 70 << 179;    // 30 %: 76.5 → 76
    QTest::newRow("100 last row") << 100 << 99 << 153;   // 40 %: 102
    QTest::newRow("50: bands of 2") << 50 << 2 << 245;   // 2.5 → 2
    QTest::newRow("30: bands of 2") << 30 << 2 << 245;   // 1.5 → 2
    QTest::newRow("10: bands of 1") << 10 << 9 << 204;   // 20 %: 51
}

void TstFmBase::gradientBands()
{
    QFETCH(int, height);
    QFETCH(int, row);
    QFETCH(int, grey);
    const QImage image = TFmBase::PaintBoxImage(QSize(40, height));
    QCOMPARE(image.size(), QSize(40, height));
    QCOMPARE(image.pixelColor(0, row), QColor(grey, grey, grey));
    QCOMPARE(image.pixelColor(39, row), QColor(grey, grey, grey));
}

void TstFmBase::markedPaintBoxIsPainted()
{
    QWidget form;
    form.resize(200, 200);
    auto* marked = new QWidget(&form);
    marked->setProperty("Tag", kGradientPaintBoxTag);
    marked->setGeometry(0, 0, 60, 100);
    auto* other = new QWidget(&form);
    other->setProperty("Tag", 5);
    other->setGeometry(100, 0, 60, 100);
    auto* base = new TFmBase(&form);
    Q_UNUSED(base);

    const QImage painted = marked->grab().toImage();
    QCOMPARE(painted.pixelColor(10, 0), QColor(250, 250, 250));
    QCOMPARE(painted.pixelColor(10, 99), QColor(153, 153, 153));
    const QImage plain = other->grab().toImage();
    QCOMPARE(plain.pixelColor(10, 99), plain.pixelColor(10, 0));
}

QTEST_MAIN(TstFmBase)
#include "tst_fmbase.moc"
