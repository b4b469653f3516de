// Version information: the block embedded into this test executable at build
// time (1.3.1.16, built 05.03.2017), and files with damaged or missing parts.
#include "app/widgets/about.h"
#include "app/verinfo.h"
#include "app/versionblock.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

using namespace kelvor;

namespace {

verblock::TSpec BlockLayout(bool withDate)
{
    verblock::TSpec conf;
    const std::uint16_t v[4] = {2, 0, 5, 7};
    for (int i = 0; i < 4; ++i)
        conf.FileVersion[i] = conf.ProductVersion[i] = v[i];
    conf.Strings[0] = {"FileVersion", "2.0.5.7"};
    conf.Strings[1] = {"ProductName", "Кельвор"};
    conf.StringCount = 2;
    if (withDate) {
        conf.Strings[2] = {"DateBuild", "01.02.2020"};
        conf.StringCount = 3;
    }
    return conf;
}

QByteArray Block(const verblock::TSpec& conf)
{
    std::vector<unsigned char> bytes(verblock::BlockSize(conf));
    verblock::WriteBlock(conf, bytes.data());
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray Magic()
{
    return QByteArray(reinterpret_cast<const char*>(verblock::kMagic.data()),
                      qsizetype(verblock::kMagic.size()));
}

} // namespace

class TstVerInfo : public QObject {
    Q_OBJECT

private slots:
    void runningExecutableHasItsVersion();
    void aboutPageShowsTheVersion();
    void blockInsideOtherBytes();
    void errors_data();
    void errors();
    void dateFromFileWithoutDateBuild();
    void fileWithoutBlockGivesNoText();
    void buildFlags();
    void stringTablePaths();

private:
    QString Write(const QString& name, const QByteArray& bytes);
    QTemporaryDir FDir;
};

QString TstVerInfo::Write(const QString& name, const QByteArray& bytes)
{
    QFile f(FDir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
    return f.fileName();
}

void TstVerInfo::runningExecutableHasItsVersion()
{
    const TRFileInfo info(QCoreApplication::applicationFilePath());
    QCOMPARE(info.FileVersion(), QStringLiteral("1.3.1.16"));
    QCOMPARE(info.GetFileInfo(vikVersion), QStringLiteral("1.3.1.16"));
    QCOMPARE(info.GetFileInfo(vikProductVersion), QStringLiteral("1.3.1.16"));
    QCOMPARE(info.GetFileInfo(vikDateBuild), QStringLiteral("05.03.2017"));
    QCOMPARE(info.GetFileInfo(vikProductName), QStringLiteral("Кельвор"));
    QCOMPARE(info.GetFileInfo(vikInternalName), QStringLiteral("tst_verinfo"));
    QCOMPARE(info.GetFileInfo(vikOriginalFilename), QStringLiteral("tst_verinfo"));
    QCOMPARE(info.GetFileInfo(vikCompanyName), QString());
    QVERIFY(info.ErrorGenearate());
    QVERIFY(!info.Error());

    QCOMPARE(GetVersionText(false), QStringLiteral("1.3.1.16"));
    QCOMPARE(GetVersionText(true), QStringLiteral("1.3.1.16 (05.03.2017)"));
}

void TstVerInfo::aboutPageShowsTheVersion()
{
    TfmAbout about;
    QCOMPARE(about.lbVersion->text(), QStringLiteral("Версия \"Омуста\" 1.3.1.16"));
}

void TstVerInfo::blockInsideOtherBytes()
{
    // A stray magic before the block (as in the reader's own code) is passed over.
    const QString name = Write(QStringLiteral("inside.bin"),
                               QByteArray(1000, 'x') + Magic() + QByteArray(40, '\x07') +
                                   Block(BlockLayout(true)) + QByteArray(5000, '\0'));
    const TRFileInfo info(name);
    QCOMPARE(info.FileVersion(), QStringLiteral("2.0.5.7"));
    QCOMPARE(info.GetFileInfo(vikDateBuild), QStringLiteral("01.02.2020"));
}

void TstVerInfo::errors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    const QByteArray good = Block(BlockLayout(true));
    QByteArray damaged = good;
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] ^ 0x40;
    verblock::TSpec noTranslation = BlockLayout(true);
    noTranslation.WithTranslation = false;
    verblock::TSpec noFixed = BlockLayout(true);
    noFixed.WithFixed = false;

    QTest::newRow("text file") << QByteArray("no version here\n")
                               << "Cannot obtain size of version info";
    QTest::newRow("empty file") << QByteArray() << "Cannot obtain size of version info";
    QTest::newRow("stray magic") << Magic() + QByteArray(64, '\x01')
                                 << "Cannot obtain size of version info";
    QTest::newRow("checksum") << damaged << "Cannot obtain version info";
    QTest::newRow("cut short") << good.left(good.size() - 10) << "Cannot obtain version info";
    QTest::newRow("no translation") << Block(noTranslation) << "Cannot obtain language";
    QTest::newRow("no fixed part") << Block(noFixed) << "Cannot obtain fixed file info";
}

void TstVerInfo::errors()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString name = Write(QStringLiteral("case.bin"), content);
    try {
        TRFileInfo info(name);
        QFAIL("no error");
    } catch (const EVerInfo& e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    QCOMPARE(GetVersionTextOf(name, false), QString());
}

void TstVerInfo::dateFromFileWithoutDateBuild()
{
    const QString name = Write(QStringLiteral("nodate.bin"), Block(BlockLayout(false)));
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime(QDate(2017, 3, 5), QTime(12, 0)),
                          QFileDevice::FileModificationTime));
    f.close();
    QCOMPARE(GetVersionTextOf(name, true), QStringLiteral("2.0.5.7 (05.03.2017)"));
    QCOMPARE(GetVersionTextOf(name, false), QStringLiteral("2.0.5.7"));

    const QString dated = Write(QStringLiteral("dated.bin"), Block(BlockLayout(true)));
    QCOMPARE(GetVersionTextOf(dated, true), QStringLiteral("2.0.5.7 (01.02.2020)"));
}

void TstVerInfo::fileWithoutBlockGivesNoText()
{
    const QString missing = FDir.filePath(QStringLiteral("missing.exe"));
    try {
        TRFileInfo info(missing);
        QFAIL("no error");
    } catch (const EVerInfo& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("File ") + missing + QStringLiteral(" not found"));
    }
    QCOMPARE(GetVersionTextOf(missing, true), QString());
    const QString plain = Write(QStringLiteral("plain.exe"), QByteArray(4096, 'a'));
    QCOMPARE(GetVersionTextOf(plain, true), QString());
}

void TstVerInfo::buildFlags()
{
    verblock::TSpec conf = BlockLayout(true);
    conf.Flags = verblock::ffDebug | verblock::ffPreRelease | 0x40; // 0x40 is outside the mask
    const TRFileInfo info(Write(QStringLiteral("flags.bin"), Block(conf)));
    QVERIFY(HasMask(info.MaskFile(), fmiDebug));
    QVERIFY(HasMask(info.MaskFile(), fmiPreRelease));
    QVERIFY(!HasMask(info.MaskFile(), fmiPrivateBuild));
    QVERIFY(!HasMask(info.MaskFile(), fmiSpecialBuild));

    const TRFileInfo self(QCoreApplication::applicationFilePath());
    QCOMPARE(HasMask(self.MaskFile(), fmiDebug), QByteArray(KELVOR_BUILD_TYPE) == "Debug");
}

void TstVerInfo::stringTablePaths()
{
    const TRFileInfo info(Write(QStringLiteral("paths.bin"), Block(BlockLayout(true))));
    QCOMPARE(info.QueryValue(QStringLiteral("\\StringFileInfo\\041904b0\\FileVersion")),
             std::optional<QByteArray>("2.0.5.7"));
    QCOMPARE(info.QueryValue(QStringLiteral("\\StringFileInfo\\040904b0\\FileVersion")),
             std::nullopt);
    QCOMPARE(info.QueryValue(QStringLiteral("\\VarFileInfo\\Translation")),
             std::optional<QByteArray>(QByteArray("\x19\x04\xb0\x04", 4)));
    QCOMPARE(info.QueryValue(QStringLiteral("\\"))->size(), 52);
    QCOMPARE(info.GetFileInfo(vikComments), QString());
}

QTEST_MAIN(TstVerInfo)
#include "tst_verinfo.moc"
