// TextToInt, the lenient conversion of numeric fields, and the prompt seam
// through which it shows what it cannot convert.
#include "base/prompt.h"
#include "base/texttoint.h"

#include <QTest>

using namespace kelvor;

class TestTextToInt : public QObject {
    Q_OBJECT

private slots:
    void converts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("unit and leading blank") << " 270 mm" << 270 << "";
        QTest::newRow("negative") << "-5" << -5 << "";
        QTest::newRow("no digits") << "abc" << 0 << "";
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("minus alone") << " - " << 0 << "";
        QTest::newRow("digits between letters") << "1a2b3" << 123 << "";
        QTest::newRow("minus inside") << "12-3" << 0 << "12-3";
        QTest::newRow("two minus signs") << "--5" << 0 << "--5";
        QTest::newRow("trimmed text shown") << "  1 - 2 " << 0 << "1 - 2";
        QTest::newRow("largest") << "2147483647" << 2147483647 << "";
        QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL) << "";
        QTest::newRow("too large") << "2147483648" << 0 << "2147483648";
        QTest::newRow("far too large") << "99999999999999999999" << 0 << "99999999999999999999";
        QTest::newRow("plus is dropped") << "+7" << 7 << "";
        QTest::newRow("other digits are not digits") << "٣4" << 4 << "";
    }

    void converts()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(QString, message);
        TPromptLog prompts;
        QCOMPARE(TextToInt(text), value);
        if (message.isEmpty()) {
            QVERIFY(prompts.Entries.isEmpty());
        } else {
            QCOMPARE(prompts.Entries.size(), 1);
            QCOMPARE(prompts.Entries.first().Msg, message);
            QCOMPARE(prompts.Entries.first().Kind, dkCustom);
            QCOMPARE(prompts.Entries.first().Buttons, DialogButtons({dbOK}));
        }
    }

    void promptSeam()
    {
        // Without a prompter the message is logged and the cautious answer given.
        QTest::ignoreMessage(QtWarningMsg, "Delete?");
        QCOMPARE(
            PromptMessage(QStringLiteral("Delete?"), dkConfirmation, DialogButtons({dbYes, dbNo})),
            mrNo);
        {
            TPromptLog outer;
            outer.Answers = {mrYes};
            {
                TPromptLog inner;
                inner.DefaultAnswer = mrCancel;
                QCOMPARE(PromptMessage(QStringLiteral("a"), dkWarning, DialogButtons({dbOK})),
                         mrCancel);
                QCOMPARE(Prompter(), &inner);
            }
            QCOMPARE(Prompter(), &outer); // restored
            QCOMPARE(
                PromptMessage(QStringLiteral("b"), dkConfirmation, DialogButtons({dbYes, dbNo})),
                mrYes);
            QCOMPARE(PromptMessage(QStringLiteral("c"), dkError, DialogButtons({dbOK})), mrOk);
            QCOMPARE(outer.Entries.size(), 2);
            QCOMPARE(outer.Entries.first().Kind, dkConfirmation);
        }
        QVERIFY(Prompter() != nullptr);
        QCOMPARE(ButtonResult(dbNoToAll), mrNoToAll);
        QCOMPARE(ButtonResult(dbHelp), mrNone);
        QVERIFY(HasButton(DialogButtons({dbYes, dbClose}), dbClose));
        QVERIFY(!HasButton(DialogButtons({dbYes, dbClose}), dbNo));
    }
};

QTEST_GUILESS_MAIN(TestTextToInt)
#include "tst_texttoint.moc"
