// The people directory in memory: finding and adding doctors and patients.
#include "directory/manlist.h"

#include <QLocale>
#include <QTest>

using namespace kelvor;

namespace {

TDateTime Day(int y, int m, int d)
{
    return ManDateFromQt(QDate(y, m, d));
}

QStringList Texts(const TManList& list)
{
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.append(list.BaseItems(i)->Text());
    return texts;
}

} // namespace

class TestManList : public QObject {
    Q_OBJECT

    std::unique_ptr<TManList> list;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(Day(1990, 1, 1), 32874.0);
        QCOMPARE(ManDateToQt(32874.99), QDate(1990, 1, 1));
    }

    void init() { list = TBaseItem::Make<TManList>(); }

    void registeredNames()
    {
        QCOMPARE(FindXMLClass(QStringLiteral("ManItem")), &TManItem::ClassInfo);
        QCOMPARE(FindXMLClass(QStringLiteral("ManList")), &TManList::ClassInfo);
        QCOMPARE(list->XMLIdent(), QStringLiteral("ManList"));
        QCOMPARE(list->XMLIdentList(), QStringLiteral("BaseListItem"));
        QVERIFY(list->UTF8());
    }

    void addsAnEntry()
    {
        int changes = 0;
        list->OnChange = [&](TBaseItem*) { ++changes; };
        QCOMPARE(list->Add(QStringLiteral("Иванов И.И."), false, Day(1990, 1, 1) + 0.25), 0);
        TManItem* man = list->Items(0);
        QVERIFY(man);
        QCOMPARE(man->Text(), QStringLiteral("Иванов И.И."));
        QVERIFY(!man->IsDoctor());
        QCOMPARE(man->FootLength(), 0);
        QCOMPARE(man->Birthday(), Day(1990, 1, 1) + 0.25);
        QCOMPARE(man->Name(), QString());
        QVERIFY(man->UTF8());
        QVERIFY(changes > 0);
        QVERIFY(list->Modify());
    }

    void sameNameKindAndDayIsFound()
    {
        QCOMPARE(list->Add(QStringLiteral("Иванов"), false, Day(1990, 1, 1) + 0.1), 0);
        // Another time of the same day, another letter case.
        QCOMPARE(list->Add(QStringLiteral("ИВАНОВ"), false, Day(1990, 1, 1) + 0.9), 0);
        QCOMPARE(list->Count(), 1);
        QCOMPARE(list->IndexOf(QStringLiteral("иванов"), false, Day(1990, 1, 1)), 0);
        QCOMPARE(list->IndexOf(QStringLiteral("иванов"), true, Day(1990, 1, 1)), -1);
        QCOMPARE(list->IndexOf(QStringLiteral("иванов"), false, Day(1990, 1, 2)), -1);
        // Below 100 any birthday matches.
        QCOMPARE(list->IndexOf(QStringLiteral("Иванов"), false, 99.9), 0);
        QCOMPARE(list->IndexOf(QStringLiteral("Иванов "), false, 0), -1); // text as given
    }

    void foundByTheTextItHasNow()
    {
        list->Add(QStringLiteral("Ёлкин"), false, 0);
        QCOMPARE(list->IndexOf(QStringLiteral("ёЛКИН"), false, 0), 0);
        list->Items(0)->SetText(QStringLiteral("Палкин"));
        QCOMPARE(list->IndexOf(QStringLiteral("Ёлкин"), false, 0), -1);
        QCOMPARE(list->IndexOf(QStringLiteral("палкин"), false, 0), 0);
        // An entry without text goes by its name, then by its class name.
        list->AddName(QStringLiteral("Безымянный"), &TManItem::ClassInfo);
        QCOMPARE(list->IndexOf(QStringLiteral("безымянный"), false, 0), 1);
        list->Items(1)->SetName(QStringLiteral("Другой"));
        QCOMPARE(list->IndexOf(QStringLiteral("Другой"), false, 0), 1);
        list->Items(1)->SetName(QString());
        QCOMPARE(list->IndexOf(QStringLiteral("TManItem"), false, 0), 1);
    }

    void anotherBirthdayExtendsTheText()
    {
        list->Add(QStringLiteral("Петров"), false, Day(1980, 3, 3));
        QCOMPARE(list->Add(QStringLiteral("Петров"), false, Day(1991, 5, 1)), 1);
        QCOMPARE(Texts(*list),
                 QStringList({QStringLiteral("Петров"), QStringLiteral("Петров 01.05.1991")}));
        QCOMPARE(list->Items(1)->Birthday(), Day(1991, 5, 1));
        // That entry is found again by its own name and day.
        QCOMPARE(list->Add(QStringLiteral("Петров 01.05.1991"), false, Day(1991, 5, 1)), 1);
        QCOMPARE(list->Count(), 2);
    }

    void birthdayZeroFindsAnyBirthday()
    {
        list->Add(QStringLiteral("Сидоров"), false, Day(1970, 7, 7));
        QCOMPARE(list->Add(QStringLiteral("Сидоров"), false, 0), 0);
        QCOMPARE(list->Count(), 1);
    }

    void doctorAndPatientOfOneName()
    {
        QCOMPARE(list->Add(QStringLiteral("Смирнов"), true, 0), 0);
        QCOMPARE(list->Add(QStringLiteral("Смирнов"), false, Day(1960, 1, 1)), 1);
        QCOMPARE(Texts(*list), QStringList({QStringLiteral("Смирнов"), QStringLiteral("Смирнов")}));
        QVERIFY(list->Items(0)->IsDoctor());
        QVERIFY(!list->Items(1)->IsDoctor());
    }

    void earlyBirthdaysAreStoredAsNone_data()
    {
        QTest::addColumn<double>("birthday");
        QTest::addColumn<double>("stored");
        QTest::newRow("500") << 500.0 << 0.0;
        QTest::newRow("1000") << 1000.0 << 0.0;
        QTest::newRow("1000.5") << 1000.5 << 1000.5;
        QTest::newRow("negative") << -5.0 << 0.0;
    }

    void earlyBirthdaysAreStoredAsNone()
    {
        QFETCH(double, birthday);
        QFETCH(double, stored);
        list->Add(QStringLiteral("Новиков"), false, birthday);
        QCOMPARE(list->Items(0)->Birthday(), stored);
    }

    void emptyNamesAreNotAdded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("  \t ");
    }

    void emptyNamesAreNotAdded()
    {
        QFETCH(QString, text);
        QCOMPARE(list->Add(text, true, 0), -1);
        QCOMPARE(list->Add(text, false, Day(2000, 1, 1)), -1);
        QCOMPARE(list->Count(), 0);
    }

    void kindsAndItems()
    {
        list->Add(QStringLiteral("Доктор А"), true, 0);
        list->Add(QStringLiteral("Пациент Б"), false, 0);
        list->Add(QStringLiteral("Доктор В"), true, 0);
        list->AddName(QStringLiteral("not a person")); // a plain list item
        QVERIFY(!list->Items(3));
        QVERIFY(!list->GetManList(true, nullptr));

        TStringItems doctors{{QStringLiteral("kept"), nullptr}};
        QVERIFY(list->GetManList(true, &doctors));
        QCOMPARE(doctors.size(), 3); // appended, not replaced
        QCOMPARE(doctors.at(1).Text, QStringLiteral("Доктор А"));
        QCOMPARE(doctors.at(1).Item, list->Items(0));
        QCOMPARE(doctors.at(2).Item, list->Items(2));
        TStringItems patients;
        QVERIFY(list->GetManList(false, &patients));
        QCOMPARE(patients.size(), 1);
    }

    void entryFields()
    {
        list->Add(QStringLiteral("Кузнецов"), false, 0);
        TManItem* man = list->Items(0);
        man->SetModify(false);
        man->SetFootLength(265);
        man->SetBirthday(Day(1985, 2, 2));
        QVERIFY(man->Modify());
        QCOMPARE(man->FootLength(), 265);
        man->SetBirthday(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(man->Birthday(), 0.0);
    }

    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }
};

QTEST_GUILESS_MAIN(TestManList)
#include "tst_manlist.moc"
