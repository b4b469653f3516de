#include "zazolist.h"

#include "base/clock.h"
#include "devline.h"
#include "base/errors.h"
#include "procedure.h"

#include <QFile>
#include <QRandomGenerator>
#include <cmath>
#include <limits>

namespace kelvor {

const QColor SeanceColors[8] = {
    QColor(0, 128, 0),     QColor(255, 0, 0), QColor(0, 0, 128),   QColor(0, 128, 128),
    QColor(128, 128, 128), QColor(128, 0, 0), QColor(128, 128, 0), QColor(128, 0, 128),
};

namespace {
// Nearest integer, halves to even (the default rounding mode). Saturates, so
// an extreme crossing point of a wild reading cannot overflow before it is bounded.
inline qint32 RoundEven(double v)
{
    const double r = std::nearbyint(v);
    if (!(r > -2147483648.0))
        return r != r ? 0 : std::numeric_limits<qint32>::min();
    if (r >= 2147483647.0)
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(r);
}
} // namespace

TZazoList::TZazoList(TZazoProcedure* AOwner) : FOwner(AOwner)
{
    if (!FOwner) {
        FColor = QColor(0, 0, 255);
        return;
    }
    FOwner->FList.append(this);
    FIndex = static_cast<int>(FOwner->FList.size()) - 1;
    if (FIndex < 8) {
        FColor = SeanceColors[FIndex];
    } else {
        auto* rng = QRandomGenerator::global();
        const int r = static_cast<int>(rng->bounded(128));
        const int g = static_cast<int>(rng->bounded(128));
        const int b = static_cast<int>(rng->bounded(128));
        FColor = QColor(r, g, b);
    }
}

TZazoList::~TZazoList()
{
    if (FOwner)
        FOwner->FList.removeOne(this);
    Clear();
}

void TZazoList::SetFootLength(qint32 Value)
{
    if (Value == FFootLength)
        return;
    FFootLength = Value;
    const double L = Value;
    FFootBeg = FootBase[FStandFeet];
    FFootEnd[sftUSA] = QPoint(FootBase[sftUSA].x(), FootBase[sftUSA].y() + Value);
    FFootEnd[sftEuro] = QPoint(RoundEven(L * 0.2588130463959359) + FootBase[sftEuro].x(),
                               RoundEven(L * 0.965927262441975) + FootBase[sftEuro].y());
    if (LineA < 0)
        LineA = 0;
    const int zEuro = RoundEven(L * 0.59 - 18);
    FFootZero[sftEuro] = QPoint(zEuro, HalfFieldY - LineA - zEuro);
    const int zUsa = RoundEven(L * 0.5);
    FFootZero[sftUSA] = QPoint(zUsa, HalfFieldY - LineA - zUsa);
}

void TZazoList::RefreshGeometry()
{
    const qint32 len = FFootLength;
    FFootLength = -1;
    SetFootLength(len);
}

bool TZazoList::Accept(qint32& W, qint32& X, qint32& Y, qint32& RX, qint32& RY)
{
    if (W < 0)
        W = 0;
    if (W == 0 && !FZeroPossible)
        return false;
    if (FList.empty())
        RefreshGeometry();
    RX = X;
    RY = Y;
    if (FCalcCoord) {
        const TStandFeetType sf = FStandFeet;
        const qint64 yBeg = FFootBeg.y();
        const qint64 yEnd = FFootEnd[sf].y();
        const qint64 yTop = yEnd * 1000;
        const qint64 yBottom = yBeg * 1000;
        if (Y > yTop || Y < yBottom) {
            const qint64 y1 = Y > yTop ? yTop : yBottom;
            if (!FList.empty()) {
                const TZazoData& p = FList.back();
                if (Y != p.FRY) {
                    // Where the line from the previous raw reading crosses the boundary.
                    const double x = p.FRX + double(y1 - p.FRY) * (double(X) - p.FRX) /
                                                 double(qint64(Y) - p.FRY);
                    X = RoundEven(x);
                }
            }
            Y = static_cast<qint32>(y1);
        }
        // An outline of zero height has no lateral bound: the reading keeps its X.
        if (yEnd != yBeg) {
            const double b =
                (FFootBeg.x() + (Y / 1000.0 - double(yBeg)) *
                                    double(FFootEnd[sf].x() - FFootBeg.x()) / double(yEnd - yBeg)) *
                1000.0;
            if (X < -b)
                X = RoundEven(-b);
            else if (X > b)
                X = RoundEven(b);
        }
    }
    FCurrData.FW = W;
    FCurrData.FX = X;
    FCurrData.FY = Y;
    FCurrData.FRX = RX;
    FCurrData.FRY = RY;
    return true;
}

int TZazoList::Store(qint32 W, qint32 X, qint32 Y, qint32 RX, qint32 RY, TDateTime AStamp)
{
    TZazoData d;
    d.FT = AStamp;
    d.FW = W;
    d.FX = X;
    d.FY = Y;
    d.FRX = RX;
    d.FRY = RY;
    if (!FList.empty()) {
        d.FD = RoundEven((AStamp - FList.back().FT) * MSecsPerDay);
        d.FS = RoundEven((AStamp - FList.front().FT) * MSecsPerDay);
    }
    FList.push_back(d);
    FValuesIsCalced = false;
    FMeasures.reset();
    FEnvelopeBlocks.reset();
    return Count() - 1;
}

int TZazoList::Add(qint32 W, qint32 X, qint32 Y, bool ACurrDataOnly)
{
    qint32 rx, ry;
    if (!Accept(W, X, Y, rx, ry) || ACurrDataOnly)
        return -1;
    return Store(W, X, Y, rx, ry, Now());
}

int TZazoList::AddStamped(qint32 W, qint32 X, qint32 Y, TDateTime AStamp)
{
    qint32 rx, ry;
    if (!Accept(W, X, Y, rx, ry))
        return -1;
    return Store(W, X, Y, rx, ry, AStamp);
}

int TZazoList::Add(const QByteArray& s, bool ACurrData)
{
    qint32 w, x, y;
    if (!DecodeDeviceLine(s, w, x, y))
        return -1;
    return Add(w, x, y, ACurrData);
}

void TZazoList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    FList.erase(static_cast<std::size_t>(Index));
    FValuesIsCalced = false;
    FMeasures.reset();
    FEnvelopeBlocks.reset();
}

void TZazoList::Clear()
{
    FValueNames.clear();
    FValueData.clear();
    FList.clear();
    FValuesIsCalced = false;
    FMeasures.reset();
    FEnvelopeBlocks.reset();
}

void TZazoList::Assign(const TZazoList* Source)
{
    if (!Source || Source == this)
        return;
    Clear();
    FStartTime = Source->FStartTime;
    FOpenEyes = Source->FOpenEyes;
    FStandFeet = Source->FStandFeet;
    FTimeInterval = Source->FTimeInterval;
    FCurrInterval = Source->FCurrInterval;
    FEnabled = Source->FEnabled;
    FCalcCoord = Source->FCalcCoord;
    if (!FOwner)
        SetFootLength(Source->FFootLength);
    Source->ForEachRun([this](const TZazoData* run, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            // The raw coordinates of a copy are those of the copied sample.
            FList.push_back(run[i]);
        }
    });
    FValuesIsCalced = false;
    FMeasures.reset();
    FEnvelopeBlocks.reset();
}

bool TZazoList::LoadFromTextFile(const QString& AFileName)
{
    QFile f(AFileName);
    if (!f.exists())
        return false;
    Clear();
    try {
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // Lines end with CR LF, LF or CR alone (recordings from other systems).
        QByteArray line;
        bool afterCr = false;
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        qint64 n = 0;
        while ((n = f.read(chunk.data(), chunk.size())) > 0) {
            const char* p = chunk.constData();
            const char* end = p + n;
            while (p < end) {
                if (afterCr && *p == '\n') {
                    afterCr = false;
                    ++p;
                    continue;
                }
                afterCr = false;
                const char* brk = p;
                while (brk < end && *brk != '\r' && *brk != '\n')
                    ++brk;
                line.append(p, brk - p);
                if (brk == end)
                    break;
                afterCr = *brk == '\r';
                Add(line, false);
                line.clear();
                p = brk + 1;
            }
        }
        if (n < 0)
            return false;
        if (!line.isEmpty())
            Add(line, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

PZazoData TZazoList::GetItem(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return &FList[static_cast<std::size_t>(Index)];
}

const TZazoData* TZazoList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return &FList[static_cast<std::size_t>(Index)];
}

double TZazoList::GetValue(int Index) const
{
    if (Index < 0 || Index >= FValueData.size())
        return 0;
    return FValueData[Index];
}

int TZazoList::AddNamedValue(const QString& AName, double Value)
{
    FValueNames.append(AName);
    FValueData.append(static_cast<float>(Value));
    return static_cast<int>(FValueNames.size()) - 1;
}

void FreeAndNilProcedure(TZazoProcedure*& AProc)
{
    TZazoProcedure* p = AProc;
    AProc = nullptr;
    delete p;
}

} // namespace kelvor
