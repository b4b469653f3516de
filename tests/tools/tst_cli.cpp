// kelvor-cli end to end: import a device log, read it back with params and
// samples, decode lines, and fail cleanly on bad input.
#include "core/measures.h"
#include "core/procedure.h"
#include "core/zazolist.h"
#include "tests/common/clirun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kelvor;
using namespace kelvor::test;

namespace {

// A JSON number equals the measure exactly (shortest round-trip), and null
// stands for an undefined one.
bool SameMeasure(const QJsonValue& v, const TMeasure& m)
{
    return m ? v.isDouble() && v.toDouble() == *m : v.isNull();
}

const QString kLog = QStringLiteral(KELVOR_TEST_DATA "/sway.log");

} // namespace

class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString std;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The program's data folder of every run here: no settings file yet.
        qputenv("KELVOR_DATA_DIR", dir.filePath(QStringLiteral("data")).toUtf8());
        std = dir.filePath(QStringLiteral("out.std"));
        const TRun r = Cli({QStringLiteral("import"),
                            kLog,
                            kLog,
                            QStringLiteral("-o"),
                            std,
                            QStringLiteral("--rate"),
                            QStringLiteral("100"),
                            QStringLiteral("--date"),
                            QStringLiteral("2017-03-15T14:30:05"),
                            QStringLiteral("--doctor"),
                            QStringLiteral("Петров П.П."),
                            QStringLiteral("--patient"),
                            QStringLiteral("Иванов И.И."),
                            QStringLiteral("--birthday"),
                            QStringLiteral("1950-02-03"),
                            QStringLiteral("--foot-length"),
                            QStringLiteral("260"),
                            QStringLiteral("--placement"),
                            QStringLiteral("euro"),
                            QStringLiteral("--eyes"),
                            QStringLiteral("closed")});
        QVERIFY2(r.code == 0, r.err.constData());
    }

    void paramsJson()
    {
        const TRun r = Cli({QStringLiteral("params"), std, QStringLiteral("--json")});
        QVERIFY2(r.code == 0, r.err.constData());
        QJsonParseError pe;
        const QJsonObject o = QJsonDocument::fromJson(r.out, &pe).object();
        QCOMPARE(pe.error, QJsonParseError::NoError);
        QCOMPARE(o.keys().size(), 8);
        QVERIFY(o[QStringLiteral("settings")].isObject()); // which settings were used
        // Both seances were recorded with the eyes closed: no quotient.
        QVERIFY(o[QStringLiteral("romberg")].isNull());
        QCOMPARE(o[QStringLiteral("doctor")].toString(), QStringLiteral("Петров П.П."));
        QCOMPARE(o[QStringLiteral("patient")].toString(), QStringLiteral("Иванов И.И."));
        QCOMPARE(o[QStringLiteral("procDate")].toString(),
                 QStringLiteral("2017-03-15T14:30:05.000"));
        QCOMPARE(o[QStringLiteral("birthday")].toString(), QStringLiteral("1950-02-03"));
        QCOMPARE(o[QStringLiteral("footLength")].toInt(), 260);
        const QJsonArray seances = o[QStringLiteral("seances")].toArray();
        QCOMPARE(seances.size(), 2);
        const QJsonObject s = seances[0].toObject();
        QCOMPARE(s[QStringLiteral("startTime")].toString(),
                 QStringLiteral("2017-03-15T14:30:05.000"));
        QCOMPARE(s[QStringLiteral("openEyes")].toBool(true), false);
        QCOMPARE(s[QStringLiteral("standFeet")].toString(), QStringLiteral("euro"));
        QCOMPARE(s[QStringLiteral("enabled")].toBool(false), true);
        // 22 lines: one is no device line, one has no weight.
        QCOMPARE(s[QStringLiteral("samples")].toInt(), 20);
        QCOMPARE(s[QStringLiteral("currInterval")].toInt(), 0);

        // The printed values read back as the very floats the core computes.
        TZazoProcedure proc;
        QVERIFY(proc.LoadFromFile(std));
        TZazoList* z = proc.Items(0);
        z->CalcValues();
        const QJsonArray params = s[QStringLiteral("parameters")].toArray();
        QCOMPARE(params.size(), 26);
        for (int k = 0; k < 26; ++k) {
            const QJsonObject p = params[k].toObject();
            QCOMPARE(p[QStringLiteral("name")].toString(), z->ValueNames()[k]);
            QCOMPARE(float(p[QStringLiteral("value")].toDouble()), float(z->GetValue(k)));
        }
        // Sample times follow the rate: the last of 22 lines is 210 ms after the first.
        QCOMPARE(float(params[22].toObject()[QStringLiteral("value")].toDouble()), 0.21f);

        // The measures, each the very double the core computes, null when undefined.
        const QJsonObject m = s[QStringLiteral("measures")].toObject();
        const QStringList keys{"n",
                               "rate",
                               "sdX",
                               "sdY",
                               "covXY",
                               "rangeX",
                               "rangeY",
                               "ellipseArea",
                               "lengthOverArea",
                               "principalDirection",
                               "swayAreaPerSecond",
                               "meanFrequency",
                               "x",
                               "y"};
        const QStringList got = m.keys();
        QCOMPARE(QSet<QString>(got.begin(), got.end()), QSet<QString>(keys.begin(), keys.end()));
        const TMeasures& core = z->Measures();
        QCOMPARE(m[QStringLiteral("n")].toInt(), 20);
        QVERIFY(SameMeasure(m[QStringLiteral("rate")], core.rate));
        QVERIFY(SameMeasure(m[QStringLiteral("covXY")], core.covXY));
        for (const TMeasureInfo& info : MeasureInfos()) {
            const QString key = QString::fromLatin1(info.key);
            const QJsonValue v =
                key.startsWith(QLatin1String("x."))   ? m[QStringLiteral("x")][key.mid(2)]
                : key.startsWith(QLatin1String("y.")) ? m[QStringLiteral("y")][key.mid(2)]
                                                      : m[key];
            QVERIFY2(!v.isUndefined(), info.key.constData());
            QVERIFY2(SameMeasure(v, info.get(core)), info.key.constData());
        }
        for (const char* axis : {"x", "y"})
            QCOMPARE(m[QLatin1String(axis)].toObject().keys().size(), 6);
        // 20 samples: enough for every measure.
        QVERIFY(m[QStringLiteral("ellipseArea")].toDouble() > 0);
        QVERIFY(m[QStringLiteral("x")][QStringLiteral("f50")].isDouble());
    }

    // With eyes open and closed both recorded: the quotient, null outside its set.
    void paramsJsonRomberg()
    {
        TZazoProcedure proc;
        for (int k = 0; k < 3; ++k) {
            TZazoList* z = proc.Add(45000, k != 1, sftUSA, 60);
            for (int i = 0; i < 300; ++i)
                z->AddStamped(70000, static_cast<int>(3000 * (k + 1) * std::sin(i / 7.0)),
                              k == 0 ? 0 : static_cast<int>(4000 * std::cos(i / 5.0)),
                              45000 + i / 50.0 / 86400);
        }
        const QString file = dir.filePath(QStringLiteral("romberg.std"));
        QVERIFY(proc.SaveToFile(file));
        const TRun r = Cli({QStringLiteral("params"), file, QStringLiteral("--json")});
        QVERIFY2(r.code == 0, r.err.constData());
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        const QJsonObject rq = o[QStringLiteral("romberg")].toObject();
        QCOMPARE(rq.keys(), (QStringList{"measures", "parameters"}));
        TZazoProcedure back;
        QVERIFY(back.LoadFromFile(file));
        const auto core = RombergQuotient(back);
        QVERIFY(core);
        const QJsonArray params = rq[QStringLiteral("parameters")].toArray();
        QCOMPARE(params.size(), 26);
        for (int k = 0; k < 26; ++k) {
            QVERIFY2(SameMeasure(params[k], core->parameters[k]), qPrintable(QString::number(k)));
            QCOMPARE(params[k].isNull(), k < 13 || k == 22);
        }
        const QJsonObject measures = rq[QStringLiteral("measures")].toObject();
        const QStringList keys{"sdX",          "sdY",         "rangeX",
                               "rangeY",       "ellipseArea", "swayAreaPerSecond",
                               "x.totalPower", "y.totalPower"};
        const QStringList got = measures.keys();
        QCOMPARE(QSet<QString>(got.begin(), got.end()), QSet<QString>(keys.begin(), keys.end()));
        // Seance 1 does not move along Y, seance 3 does: the eyes-open mean is
        // not zero and the quotient exists.
        QVERIFY(measures[QStringLiteral("sdY")].isDouble());
        QCOMPARE(measures[QStringLiteral("sdX")].toDouble(), *core->measures[0]);

        const TRun text = Cli({QStringLiteral("params"), file});
        QVERIFY(QString::fromUtf8(text.out).contains(QStringLiteral("Romberg quotient, %")));
    }

    void paramsSettingsOptions()
    {
        const TRun on = Cli({QStringLiteral("params"), std, QStringLiteral("--json")});
        const TRun off = Cli({QStringLiteral("params"), std, QStringLiteral("--json"),
                              QStringLiteral("--normalize-zero"), QStringLiteral("0")});
        QCOMPARE(off.code, 0);
        auto meanY = [](const QByteArray& json) {
            return QJsonDocument::fromJson(json)[QStringLiteral("seances")][0][QStringLiteral(
                "parameters")][1][QStringLiteral("value")]
                .toDouble();
        };
        // European placement, L 260, line A 25: the zero line is 200 - 25 - 135 = 40 mm up.
        QCOMPARE(qRound(meanY(on.out) - meanY(off.out)), 40);
        const TRun bad =
            Cli({QStringLiteral("params"), std, QStringLiteral("--line-a"), QStringLiteral("x")});
        QCOMPARE(bad.code, 2);
    }

    // Line A and the zero mode come from the program's settings file, as in
    // the results table; the options override them; the output says which.
    void paramsReadTheProgramsSettings()
    {
        auto meanY = [](const QByteArray& json) {
            return QJsonDocument::fromJson(json)[QStringLiteral("seances")][0][QStringLiteral(
                "parameters")][1][QStringLiteral("value")]
                .toDouble();
        };
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        const QString ini = data + QStringLiteral("/kelvor.ini");
        const TRun builtIn = Cli({QStringLiteral("params"), std, QStringLiteral("--json")});
        QCOMPARE(builtIn.code, 0);
        QCOMPARE(
            QJsonDocument::fromJson(builtIn.out)[QStringLiteral("settings")][QStringLiteral("file")]
                .type(),
            QJsonValue::Null);
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[GLOBAL]\r\nOffsetA=35\r\nZeroMode=1\r\n");
        f.close();
        const TRun fromFile = Cli({QStringLiteral("params"), std, QStringLiteral("--json")});
        QCOMPARE(fromFile.code, 0);
        const QJsonObject used =
            QJsonDocument::fromJson(fromFile.out)[QStringLiteral("settings")].toObject();
        QCOMPARE(QDir::cleanPath(used[QStringLiteral("file")].toString()), QDir::cleanPath(ini));
        QCOMPARE(used[QStringLiteral("lineA")].toInt(), 35);
        // Line A 10 mm higher moves the zero line 10 mm lower: mean Y 10 mm less.
        QCOMPARE(qRound(meanY(builtIn.out) - meanY(fromFile.out)), 10);
        const TRun option = Cli({QStringLiteral("params"), std, QStringLiteral("--json"),
                                 QStringLiteral("--line-a"), QStringLiteral("25")});
        QCOMPARE(meanY(option.out), meanY(builtIn.out));

        const TRun table = Cli({QStringLiteral("params"), std, QStringLiteral("--normalize-zero"),
                                QStringLiteral("0")});
        const QString text = QString::fromUtf8(table.out);
        QVERIFY2(text.contains(QStringLiteral("Settings:    ") + QDir::toNativeSeparators(ini) +
                               QStringLiteral(": line A 35 mm (settings file), zero mode 0 "
                                              "(option), half field 200 mm (built in)")),
                 qPrintable(text));
        const TRun other = Cli({QStringLiteral("params"), std, QStringLiteral("--settings"),
                                dir.filePath(QStringLiteral("none.ini"))});
        QCOMPARE(other.code, 2);
        const TRun help = Cli({QStringLiteral("params"), QStringLiteral("--help")});
        QVERIFY(QString::fromUtf8(help.out).contains(QStringLiteral("kelvor.ini")));
        QVERIFY(QFile::remove(ini));
    }

    void paramsTable()
    {
        const TRun r = Cli({QStringLiteral("params"), std});
        QCOMPARE(r.code, 0);
        const QString text = QString::fromUtf8(r.out);
        QVERIFY(text.contains(QStringLiteral("Иванов И.И.")));
        QVERIFY(text.contains(QStringLiteral("Seance 2:")));
        QVERIFY(text.contains(QStringLiteral("Скорость ЦД, V(мм/с)")));
        // The measures follow the 26, numbered on.
        QVERIFY(text.contains(QStringLiteral("27. Стандартное отклонение ЦД во фронтальной")));
        QVERIFY(text.contains(QStringLiteral("Площадь статокинезиограммы, S(мм2)")));
        QVERIFY(text.contains(QStringLiteral("Romberg quotient: none")));
    }

    void samplesCsv()
    {
        const TRun r =
            Cli({QStringLiteral("samples"), std, QStringLiteral("--seance"), QStringLiteral("2")});
        QCOMPARE(r.code, 0);
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines[0], QByteArray("time,W,X,Y"));
        QCOMPARE(lines[1], QByteArray("0.000,70000,0,-17000"));
        // The seventh sample came after the line that was no device line.
        QVERIFY(lines[7].startsWith("0.070,70060,"));
        QVERIFY(lines[20].startsWith("0.210,70190,"));
        QCOMPARE(
            Cli({QStringLiteral("samples"), std, QStringLiteral("--seance"), QStringLiteral("3")})
                .code,
            1);
    }

    void decode()
    {
        QFile f(kLog);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const TRun r = Cli({QStringLiteral("decode")}, f.readAll());
        QCOMPARE(r.code, 0);
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 22);
        QCOMPARE(lines[0], QByteArray("70000,0,-17000"));
        QCOMPARE(lines[6], QByteArray("-"));
        QCOMPARE(lines[11], QByteArray("0,16,32")); // decoded; only a seance rejects it
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate")} << 2 << QStringLiteral("unknown command");
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("params"), QStringLiteral("/nonexistent/x.std")} << 1
            << QStringLiteral("no such file");
        QTest::newRow("no output")
            << QStringList{QStringLiteral("import"), kLog} << 2 << QStringLiteral("-o");
        QTest::newRow("bad placement")
            << QStringList{QStringLiteral("import"),      kLog,
                           QStringLiteral("-o"),          QStringLiteral("/tmp/x.std"),
                           QStringLiteral("--placement"), QStringLiteral("left")}
            << 2 << QStringLiteral("usa or euro");
        QTest::newRow("log without readings")
            << QStringList{QStringLiteral("import"),
                           QStringLiteral(KELVOR_TEST_DATA "/../tst_cli.cpp"), QStringLiteral("-o"),
                           QStringLiteral("/tmp/kelvor-never.std")}
            << 1 << QStringLiteral("no reading");
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const TRun r = Cli(args);
        QCOMPARE(r.code, code);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/kelvor-never.std")));
    }

    void damagedFileGivesTheReadersMessage()
    {
        QFile f(std);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString cut = dir.filePath(QStringLiteral("cut.std"));
        QFile g(cut);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(bytes.left(bytes.size() / 2));
        g.close();
        const TRun r = Cli({QStringLiteral("params"), cut});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Stream read error"), r.err.constData());
    }

    void everyCommandHasHelp_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* c : {"params", "import", "samples", "decode", "table"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    void everyCommandHasHelp()
    {
        QFETCH(QString, command);
        const TRun r = Cli({command, QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("Usage"));
    }

    // The version comes from the block built into the file: the project's.
    void version()
    {
        const TRun r = Cli({QStringLiteral("--version")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QByteArray("kelvor-cli " KELVOR_VERSION_TEXT "\n"));
        QVERIFY(QByteArray(KELVOR_VERSION_TEXT).count('.') == 3);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
