#include "procedure.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/savefile.h"
#include "filer.h"
#include "zazolist.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kelvor {

namespace {

constexpr int kWriterBuffer = 4096;

bool SameName(const QString& a, QLatin1StringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- seance block -------------------------------------------------------

bool TZazoList::Read(TReader* AReader, qint64 ALimit)
{
    if (!AReader)
        return false;
    Clear();
    while (AReader->Position() < ALimit) {
        const QString name = AReader->ReadString();
        if (SameName(name, QLatin1StringView("StartTime"))) {
            FStartTime = AReader->ReadDate();
        } else if (SameName(name, QLatin1StringView("OpenEyes"))) {
            FOpenEyes = AReader->ReadBoolean();
        } else if (SameName(name, QLatin1StringView("StandFeet"))) {
            const qint32 v = AReader->ReadInteger();
            // Only the two placements exist; anything else is a damaged file
            // (and would index the outline tables out of range).
            if (v != sftUSA && v != sftEuro)
                throw EReadError(SInvalidPropertyValue);
            FStandFeet = static_cast<TStandFeetType>(v);
        } else if (SameName(name, QLatin1StringView("TimeInterval"))) {
            FTimeInterval = AReader->ReadInteger();
        } else if (SameName(name, QLatin1StringView("CurrInterval"))) {
            FCurrInterval = AReader->ReadInteger();
        } else if (SameName(name, QLatin1StringView("Enabled"))) {
            FEnabled = AReader->ReadBoolean();
        } else if (SameName(name, QLatin1StringView("FDataCount"))) {
            const qint32 m = AReader->ReadInteger();
            // No reservation up front: a damaged count must not allocate.
            for (qint32 i = 0; i < m; ++i) {
                const qint32 w = AReader->ReadInteger();
                const qint32 x = AReader->ReadInteger();
                const qint32 y = AReader->ReadInteger();
                const int idx = AddStamped(w, x, y, 0);
                if (idx < 0)
                    throw EListError(idx);
                TZazoData& d = FList[static_cast<std::size_t>(idx)];
                d.FT = AReader->ReadFloat();
                d.FD = AReader->ReadInteger();
                d.FS = AReader->ReadInteger();
            }
            break;
        }
        // Any other name: nothing is read for it.
    }
    return true;
}

bool TZazoList::Write(TWriter* AWriter) const
{
    if (!AWriter)
        return false;
    AWriter->WriteString(QStringLiteral("StartTime"));
    AWriter->WriteDate(FStartTime);
    AWriter->WriteString(QStringLiteral("OpenEyes"));
    AWriter->WriteBoolean(FOpenEyes);
    AWriter->WriteString(QStringLiteral("StandFeet"));
    AWriter->WriteInteger(FStandFeet);
    AWriter->WriteString(QStringLiteral("TimeInterval"));
    AWriter->WriteInteger(FTimeInterval);
    AWriter->WriteString(QStringLiteral("CurrInterval"));
    AWriter->WriteInteger(FCurrInterval);
    AWriter->WriteString(QStringLiteral("Enabled"));
    AWriter->WriteBoolean(FEnabled);
    AWriter->WriteString(QStringLiteral("FDataCount"));
    AWriter->WriteInteger(Count());
    ForEachRun([AWriter](const TZazoData* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            AWriter->WriteInteger(p[i].FW);
            AWriter->WriteInteger(p[i].FX);
            AWriter->WriteInteger(p[i].FY);
            AWriter->WriteFloat(p[i].FT);
            AWriter->WriteInteger(p[i].FD);
            AWriter->WriteInteger(p[i].FS);
        }
    });
    return true;
}

// ---- procedure ----------------------------------------------------------

TZazoProcedure::TZazoProcedure() : FProcDate(Now()) {}

TZazoProcedure::~TZazoProcedure()
{
    Clear();
}

TZazoList* TZazoProcedure::Add(TDateTime AStartTime, bool AOpenEyes, TStandFeetType AStandFeet,
                               qint32 ATimeInterval)
{
    if (AStartTime < 100)
        AStartTime = Now();
    auto* z = new TZazoList(this);
    z->SetStartTime(AStartTime);
    z->SetOpenEyes(AOpenEyes);
    z->SetStandFeet(AStandFeet);
    z->SetTimeInterval(ATimeInterval);
    z->SetFootLength(FFootLength);
    z->SetCalcCoord(FCalcCoord);
    return z;
}

void TZazoProcedure::Delete(int Index)
{
    TZazoList* z = GetItem(Index);
    if (z->Owner() != this)
        FList.removeAt(Index);
    delete z;
}

void TZazoProcedure::Clear()
{
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
    FList.clear();
}

TZazoList* TZazoProcedure::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return FList[Index];
}

bool TZazoProcedure::SaveToStream(QIODevice* AStream) const
{
    if (!AStream)
        return false;
    AStream->seek(0);
    TWriter w(AStream, kWriterBuffer);
    w.WriteString(QStringLiteral("Version"));
    w.WriteInteger(1);
    w.WriteString(QStringLiteral("ProcDate"));
    w.WriteFloat(FProcDate);
    w.WriteString(QStringLiteral("Birthday"));
    w.WriteDate(FBirthday);
    w.WriteString(QStringLiteral("DoctorFIO"));
    w.WriteString(FDoctorFIO);
    w.WriteString(QStringLiteral("PacientFIO"));
    w.WriteString(FPacientFIO);
    w.WriteString(QStringLiteral("FootLength"));
    w.WriteInteger(FFootLength);
    w.WriteString(QStringLiteral("ZazoListCount"));
    w.WriteInteger(Count());
    for (const TZazoList* z : FList) {
        w.WriteDate(z->StartTime());
        z->Write(&w);
    }
    w.FlushBuffer();
    return true;
}

bool TZazoProcedure::LoadFromStream(QIODevice* AStream)
{
    if (!AStream)
        return false;
    AStream->seek(0);
    Clear();
    const qint64 size = AStream->size();
    TReader r(AStream, static_cast<int>(qMin<qint64>(size, 1 << 30)));
    while (r.Position() < size) {
        const QString name = r.ReadString();
        if (SameName(name, QLatin1StringView("Version"))) {
            FVersion = r.ReadInteger();
        } else if (SameName(name, QLatin1StringView("ProcDate"))) {
            FProcDate = r.ReadFloat();
        } else if (SameName(name, QLatin1StringView("Birthday"))) {
            FBirthday = r.ReadDate();
        } else if (SameName(name, QLatin1StringView("DoctorFIO"))) {
            FDoctorFIO = r.ReadString();
        } else if (SameName(name, QLatin1StringView("PacientFIO"))) {
            FPacientFIO = r.ReadString();
        } else if (SameName(name, QLatin1StringView("FootLength"))) {
            FFootLength = r.ReadInteger();
        } else if (SameName(name, QLatin1StringView("ZazoListCount"))) {
            const qint32 n = r.ReadInteger();
            for (qint32 i = 0; i < n; ++i) {
                const TDateTime d = r.ReadDate();
                TZazoList* z = Add(d, true, sftUSA, 60);
                z->Read(&r, size);
            }
        }
    }
    return true;
}

bool TZazoProcedure::SaveToFile(const QString& AFileName, QString* AReason) const
{
    const QString name = AFileName.isEmpty() ? CreateFileName() : AFileName;
    // The old file stays in place until the new one is complete.
    bool created = false;
    const QString reason = WriteFileSafely(name, [this, &created](QIODevice& f) {
        created = true;
        SaveToStream(&f);
        return true;
    });
    if (AReason)
        *AReason = reason;
    if (reason.isEmpty())
        return true;
    if (!created)
        return false;
    throw EWriteError(reason.toStdString());
}

bool TZazoProcedure::LoadFromFile(const QString& AFileName)
{
    QFile f(AFileName);
    if (AFileName.isEmpty() || !f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(AFileName, f.errorString())
                              .toStdString());
    return LoadFromStream(&f);
}

QString TZazoProcedure::CreateFileName() const
{
    const QDateTime dt = DateTimeToQt(FProcDate);
    QString name = dt.isValid() ? dt.toString(QStringLiteral("yyMMdd_HHmmss"))
                                : QStringLiteral("000000_000000");
    name += QLatin1Char('_') + FPacientFIO.trimmed();
    // Blanks and punctuation as the clinic expects, and every character that
    // cannot stand in a file name on Windows or Linux (a "/" would direct the
    // file into another folder).
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u < 32 || u == ' ' || u == ',' || u == '.' || u == ':' || u == ';' || u == '/' ||
            u == '\\' || u == '<' || u == '>' || u == '"' || u == '|' || u == '?' || u == '*' ||
            u == 0x7F)
            c = QLatin1Char('_');
    }
    return name + QLatin1Char('.') + ProcFileExt;
}

} // namespace kelvor
