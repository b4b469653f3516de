#include "savecontent.h"

#include "app/settingsfile.h"
#include "base/inifile.h"
#include "base/clock.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"
#include "directory/manlist.h"
#include "report/worddocument.h"

#include <exception>

namespace kelvor {

bool SaveKindFromName(const QString& name, TSaveKind& kind)
{
    if (name == QLatin1String("procedure"))
        kind = TSaveKind::Procedure;
    else if (name == QLatin1String("directory"))
        kind = TSaveKind::Directory;
    else if (name == QLatin1String("settings"))
        kind = TSaveKind::Settings;
    else if (name == QLatin1String("placement"))
        kind = TSaveKind::Placement;
    else if (name == QLatin1String("report"))
        kind = TSaveKind::Report;
    else
        return false;
    return true;
}

std::unique_ptr<TZazoProcedure> MakeProcedureVersion(int version)
{
    // Time stamps come from the clock: a fixed one gives the same bytes in
    // every process.
    TManualClock clock(45000.25 + version);
    TClockGuard guard(&clock);
    auto proc = std::make_unique<TZazoProcedure>();
    proc->SetDoctorFIO(version == 0 ? QStringLiteral("Петров П.П.") : QStringLiteral("Doc"));
    proc->SetPacientFIO(QStringLiteral("Иванов И.И. %1").arg(version));
    proc->SetFootLength(260 + version);
    const int seances = version == 0 ? 3 : 1;
    const int samples = version == 0 ? 20000 : 6000;
    for (int s = 0; s < seances; ++s) {
        TZazoList* z = proc->Add(clock.Now(), s % 2 == 0, sftEuro, 60);
        for (int i = 0; i < samples; ++i) {
            z->Add(70000 + (i % 1000), 1000 * (i % 17) - 8000, 500 * (i % 13) - 3000, false);
            clock.AdvanceMs(10);
        }
    }
    return proc;
}

std::unique_ptr<TManList> MakeDirectoryVersion(int version)
{
    auto list = TBaseItem::Make<TManList>();
    const int people = version == 0 ? 3000 : 1000;
    for (int i = 0; i < people; ++i) {
        const int p = list->Add(QStringLiteral("Пациент %1 версии %2").arg(i).arg(version),
                                i % 50 == 0, 30000 + i);
        if (p >= 0)
            list->Items(p)->SetFootLength(220 + i % 60);
    }
    return list;
}

void SetSettingsVersion(int version)
{
    TSettingsValues& s = Settings();
    // Long names make the write take long enough to be caught in the middle.
    s.DoctorFIO = QStringLiteral("Доктор %1 ").arg(version).repeated(version == 0 ? 4000 : 1000) +
                  QStringLiteral("конец");
    s.PacientFIO = QStringLiteral("Пациент %1").arg(version);
    s.Birthday = 30000 + version;
    s.FootLength = 250 + version;
    LineA = 40 + version;
    NormalizeZero = version;
}

QString PlacementMark(int version)
{
    return QStringLiteral("Поле_%1_").arg(version).repeated(version == 0 ? 12 : 2);
}

QString ReportText(int version)
{
    QString text;
    const int lines = version == 0 ? 20000 : 6000;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("Отчёт версии %1, строка %2: %3\r")
                    .arg(version)
                    .arg(i)
                    .arg(i * 7919 % 10007);
    return text;
}

namespace {

// As the windows keep their placement: the file is read, its sections
// changed and written anew. Both versions hold the same sections and keys,
// so the result does not depend on what was there.
bool SavePlacementVersion(int version, const QString& fileName)
{
    TIniFile ini(fileName);
    for (int form = 0; form < 300; ++form) {
        const QString section = QStringLiteral("TfdlgMan%1").arg(form);
        ini.WriteInteger(section, QStringLiteral("Flags"), 0);
        ini.WriteInteger(section, QStringLiteral("ShowCmd"), 1 + version);
        ini.WriteInteger(section, QStringLiteral("PixelsPerInch"), 96);
        ini.WriteString(section, QStringLiteral("MinMaxPos"), QStringLiteral("-1,-1,-1,-1"));
        ini.WriteString(section, QStringLiteral("NormPos"),
                        QStringLiteral("%1,%2,%3,%4").arg(form).arg(version).arg(640).arg(480));
        ini.WriteBool(section, QStringLiteral("Visible"), version == 0);
        ini.WriteString(section, QStringLiteral("ActiveControl"), PlacementMark(version));
    }
    return ini.UpdateFile();
}

bool SaveReportVersion(int version, const QString& fileName)
{
    TWordDocument doc;
    doc.Range().SetText(ReportText(version));
    try {
        doc.SaveAs(fileName);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace

bool SaveVersion(TSaveKind kind, int version, const QString& fileName)
{
    switch (kind) {
    case TSaveKind::Procedure:
        return MakeProcedureVersion(version)->SaveToFile(fileName);
    case TSaveKind::Directory:
        return MakeDirectoryVersion(version)->SaveToFile(fileName);
    case TSaveKind::Settings:
        SetSettingsVersion(version);
        return SaveSettings(fileName);
    case TSaveKind::Placement:
        return SavePlacementVersion(version, fileName);
    case TSaveKind::Report:
        return SaveReportVersion(version, fileName);
    }
    return false;
}

} // namespace kelvor
