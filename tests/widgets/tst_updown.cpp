// The spinner takes what the operator types exactly as an arrow press would:
// the position follows the typed number, and leaving the field, Enter or
// TakeTyped settle the field as the spinner's mode says.
#include "widgets/updown.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kelvor;

class TestUpDown : public QObject {
    Q_OBJECT

    // A field with its spinner (range 50-500, at 270) in a shown window.
    struct TForm {
        QWidget window;
        QLineEdit* edit = new QLineEdit(&window);
        QLineEdit* other = new QLineEdit(&window);
        TUpDown* spin = new TUpDown(50, 500, &window);
        explicit TForm(TUpDown::TTypedEntry mode)
        {
            auto* l = new QVBoxLayout(&window);
            l->addWidget(edit);
            l->addWidget(spin);
            l->addWidget(other);
            spin->SetAssociate(edit);
            spin->SetTypedEntry(mode);
            spin->SetPosition(270);
        }
    };

    static void Type(QLineEdit* e, const QString& text)
    {
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }

private slots:
    void typedEntry_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("settled"); // the field after Enter
        const int kept = TUpDown::teKept, bounded = TUpDown::teBounded;
        QTest::newRow("bounded in range") << bounded << "285" << 285 << "285";
        QTest::newRow("bounded below") << bounded << "20" << 50 << "50";
        QTest::newRow("bounded above") << bounded << "9000" << 500 << "500";
        QTest::newRow("bounded blanks") << bounded << " 75 " << 75 << "75";
        QTest::newRow("bounded not a number") << bounded << "1-2" << 270 << "270";
        QTest::newRow("bounded empty") << bounded << "" << 270 << "270";
        QTest::newRow("kept in range") << kept << "285" << 285 << "285";
        QTest::newRow("kept below") << kept << "20" << 50 << "20";
        QTest::newRow("kept above") << kept << "9000" << 500 << "9000";
        QTest::newRow("kept not a number") << kept << "abc" << 270 << "abc";
    }

    void typedEntry()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(int, position);
        QFETCH(QString, settled);
        {
            // Enter.
            TForm f{TUpDown::TTypedEntry(mode)};
            f.window.show();
            Type(f.edit, typed);
            QCOMPARE(f.spin->Position(), position); // from the keystroke on
            QCOMPARE(f.edit->text(), typed);
            QTest::keyClick(f.edit, Qt::Key_Return);
            QCOMPARE(f.spin->Position(), position);
            QCOMPARE(f.edit->text(), settled);
            // The next arrow press steps from there, inside the range.
            f.spin->UpButton()->click();
            QCOMPARE(f.spin->Position(), qMin(position + 1, 500));
            QCOMPARE(f.edit->text(), QString::number(qMin(position + 1, 500)));
        }
        {
            // An action that reads the spinner while the field keeps the focus.
            TForm f{TUpDown::TTypedEntry(mode)};
            f.window.show();
            Type(f.edit, typed);
            f.spin->TakeTyped();
            QCOMPARE(f.spin->Position(), position);
            QCOMPARE(f.edit->text(), settled);
        }
        {
            // Leaving the field.
            TForm f{TUpDown::TTypedEntry(mode)};
            f.window.show();
            QVERIFY(QTest::qWaitForWindowActive(&f.window));
            f.edit->setFocus();
            Type(f.edit, typed);
            QTest::keyClick(f.edit, Qt::Key_Tab);
            QVERIFY(!f.edit->hasFocus());
            QCOMPARE(f.spin->Position(), position);
            QCOMPARE(f.edit->text(), settled);
        }
    }

    void arrowKeysStepFromTheTypedNumber()
    {
        TForm f(TUpDown::teBounded);
        f.window.show();
        Type(f.edit, QStringLiteral("499"));
        QTest::keyClick(f.edit, Qt::Key_Up);
        QTest::keyClick(f.edit, Qt::Key_Up);
        QCOMPARE(f.spin->Position(), 500);
        QCOMPARE(f.edit->text(), QStringLiteral("500"));
    }
};

QTEST_MAIN(TestUpDown)
#include "tst_updown.moc"
