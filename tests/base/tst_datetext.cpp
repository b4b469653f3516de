// The one date form of the program: the locale's short format, four-digit
// years, Russian when no locale is set.
#include "base/datetime.h"

#include <QTest>

using namespace kelvor;

class TestDateText : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void followsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");

        // 13 December 2026 and a birthday of the last century.
        QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << "dd.MM.yyyy"
                                 << "13.12.2026|05.03.1947";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "dd.MM.yyyy"
                                << "13.12.2026|05.03.1947";
        // Two-digit years would lose the century of a birthday.
        QTest::newRow("US English")
            << QLocale(QLocale::English, QLocale::UnitedStates) << "M/d/yyyy"
            << "12/13/2026|3/5/1947";
        // No locale set: not the C locale's "13 Dec 2026".
        QTest::newRow("C") << QLocale::c() << "dd.MM.yyyy"
                           << "13.12.2026|05.03.1947";
    }

    void followsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        QCOMPARE(ShortDateFormat(), format);
        const QStringList texts = text.split(QLatin1Char('|'));
        QCOMPARE(DateText(QDate(2026, 12, 13)), texts.at(0));
        QCOMPARE(DateText(QDate(1947, 3, 5)), texts.at(1));
        // The text reads back as the same day in the same form.
        QCOMPARE(QDate::fromString(texts.at(1), format), QDate(1947, 3, 5));
        QCOMPARE(DateText(QDate()), QString());
    }
};

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
