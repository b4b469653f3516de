// Qt's own texts in Russian: the translations of Qt's translations folder are
// installed; a folder without them is no error and leaves Qt's texts as they
// are.
#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;

class TestQtTranslations : public QObject {
    Q_OBJECT

    static QString LookIn() { return QCoreApplication::translate("QFileDialog", "Look in:"); }

private slots:
    void missingFileIsNoError()
    {
        QTemporaryDir empty;
        QVERIFY(!InstallQtTranslations(empty.path()));
        QCOMPARE(LookIn(), QStringLiteral("Look in:"));
    }

    void qtTextsSpeakRussian()
    {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(folder + QStringLiteral("/qtbase_ru.qm"))) {
            if (!qEnvironmentVariableIsEmpty("CI"))
                QFAIL("qtbase_ru.qm missing (qt6-translations-l10n, installed by scripts/setup)");
            QSKIP("Qt's Russian translations are not installed");
        }
        QVERIFY(InstallQtTranslations());
        QCOMPARE(LookIn(), QStringLiteral("Перейти к:"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Копировать"));
    }
};

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
