// The one Windows-1251 codec: both directions, all 256 bytes, and agreement
// with ICU's converter wherever ICU knows the code page.
#include "base/cp1251.h"
#include "base/text8.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace kelvor;

class TestCp1251 : public QObject {
    Q_OBJECT

private slots:
    void knownCharacters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("Hello, 123\r\n") << QStringLiteral("Hello, 123\r\n");
        QTest::newRow("Russian alphabet ends")
            << QByteArray("\xc0\xdf\xe0\xff") << QStringLiteral("АЯая");
        QTest::newRow("yo") << QByteArray("\xa8\xb8") << QStringLiteral("Ёё");
        QTest::newRow("Ukrainian and Belarusian")
            << QByteArray("\xaa\xba\xb2\xb3\xaf\xbf\xa1\xa2\xa5\xb4")
            << QStringLiteral("ЄєІіЇїЎўҐґ");
        QTest::newRow("signs") << QByteArray("\x88\xb9\x96\x97\xab\xbb\x85\xa0")
                               << QStringLiteral("€№–—«»…\u00a0");
        QTest::newRow("unused 0x98") << QByteArray("\x98") << QStringLiteral("\u0098");
        QTest::newRow("NUL") << QByteArray("a\0b", 3)
                             << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    }

    void knownCharacters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Cp1251ToUnicode(bytes), text);
        QCOMPARE(UnicodeToCp1251(text), bytes);
        QVERIFY(IsCp1251Encodable(text));
    }

    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        const QString text = Cp1251ToUnicode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(UnicodeToCp1251(text), all);
    }

    void charactersOutsideTheCodePage()
    {
        // One "?" per character, a surrogate pair included.
        const QString text = QStringLiteral("a漢😀b") + QChar(0xD800);
        QCOMPARE(UnicodeToCp1251(text), QByteArray("a??b?"));
        QVERIFY(!IsCp1251Encodable(QStringLiteral("漢")));
        QVERIFY(!IsCp1251Encodable(QStringLiteral("ä")));
    }

    void agreesWithIcu()
    {
        QStringDecoder decoder("windows-1251");
        QStringEncoder encoder("windows-1251");
        if (!decoder.isValid() || !encoder.isValid())
            QSKIP("Qt is built without ICU here");
        for (int b = 0; b < 256; ++b) {
            if (b == 0x98)
                continue; // unused in the code page; ICU has no mapping
            const QByteArray byte(1, static_cast<char>(b));
            const QString icu = decoder.decode(byte);
            QCOMPARE(Cp1251ToUnicode(byte), icu);
            const QByteArray back = encoder.encode(icu);
            QCOMPARE(UnicodeToCp1251(icu), back);
        }
    }

    void utf8OrCodePage()
    {
        QCOMPARE(Utf8OrCp1251ToUnicode(QStringLiteral("Ёжик").toUtf8()), QStringLiteral("Ёжик"));
        QCOMPARE(Utf8OrCp1251ToUnicode("\xa8\xe6\xe8\xea"), QStringLiteral("Ёжик"));
        QCOMPARE(Utf8OrCp1251ToUnicode(""), QString());
    }
};

QTEST_GUILESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
