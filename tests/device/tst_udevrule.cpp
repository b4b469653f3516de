// The udev rule shipped for the platform: it must match the hidraw node of a
// device whose product string contains "RERUDERA" in any case, and only that.
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <fnmatch.h>

class TestUdevRule : public QObject {
    Q_OBJECT

    QString FRule;
    QByteArray FProductGlob;

private slots:
    void initTestCase()
    {
        QFile f(QStringLiteral(KELVOR_UDEV_RULE));
        QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(f.errorString()));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        QStringList rules;
        for (const QString& l : lines)
            if (!l.trimmed().isEmpty() && !l.trimmed().startsWith(QLatin1Char('#')))
                rules.append(l.trimmed());
        QCOMPARE(rules.size(), 1);
        FRule = rules.first();
        const auto m =
            QRegularExpression(QStringLiteral("ATTRS\\{product\\}==\"([^\"]*)\"")).match(FRule);
        QVERIFY(m.hasMatch());
        FProductGlob = m.captured(1).toUtf8();
    }

    void grantsAccessToHidrawNodes()
    {
        QVERIFY(FRule.contains(QLatin1String("SUBSYSTEM==\"hidraw\"")));
        QVERIFY(FRule.contains(QLatin1String("TAG+=\"uaccess\"")));
    }

    // udev matches with fnmatch(3) and no flags.
    void matchesTheProductString_data()
    {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << QByteArray("RERUDERA") << true;
        QTest::newRow("inside") << QByteArray("Stabilo RERUDERA v2") << true;
        QTest::newRow("lower case") << QByteArray("rerudera") << true;
        QTest::newRow("mixed case") << QByteArray("ReRuDeRa-01") << true;
        QTest::newRow("keyboard") << QByteArray("USB Keyboard") << false;
        QTest::newRow("part only") << QByteArray("RERUDER") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void matchesTheProductString()
    {
        QFETCH(QByteArray, product);
        QFETCH(bool, matches);
        QCOMPARE(fnmatch(FProductGlob.constData(), product.constData(), 0) == 0, matches);
    }
};

QTEST_GUILESS_MAIN(TestUdevRule)
#include "tst_udevrule.moc"
