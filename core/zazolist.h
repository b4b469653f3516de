#pragma once
// One seance: the timed samples of a recording, the live reading, the
// recording settings, the feet outline the coordinates are held within, and
// the 26 named parameters.
#include "base/datetime.h"
#include "samplestore.h"
#include "settings.h"
#include "statoview.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

namespace kelvor {

class TReader;
class TWriter;
class TZazoProcedure;
struct TMeasures;
struct TEnvelopeBlocks;

struct TZazoData {
    TDateTime FT = 0; // local date-time the sample was added
    qint32 FD = 0;    // ms since the previous sample
    qint32 FS = 0;    // ms since the first sample
    qint32 FW = 0;    // weight, grams
    qint32 FX = 0;    // corrected X, 1/1000 mm
    qint32 FY = 0;    // corrected Y, 1/1000 mm
    qint32 FRX = 0;   // raw X as delivered
    qint32 FRY = 0;   // raw Y as delivered
};
using PZazoData = TZazoData*;

// Heel-line point of the outline per placement, mm.
inline constexpr QPoint FootBase[2] = {QPoint(100, -170), QPoint(31, -170)};

// Colours of the first eight seances of a procedure.
extern const QColor SeanceColors[8];

class TZazoList {
public:
    explicit TZazoList(TZazoProcedure* AOwner = nullptr);
    ~TZazoList();
    TZazoList(const TZazoList&) = delete;
    TZazoList& operator=(const TZazoList&) = delete;

    // Offers one reading; returns the index of the stored sample or -1.
    int Add(qint32 W, qint32 X, qint32 Y, bool ACurrDataOnly);
    // Decodes one device text line and offers its reading.
    int Add(const QByteArray& s, bool ACurrData);
    void Delete(int Index);
    void Clear();
    void Assign(const TZazoList* Source);
    bool LoadFromTextFile(const QString& AFileName);

    int Count() const { return static_cast<int>(FList.size()); }
    PZazoData GetItem(int Index);
    const TZazoData* GetItem(int Index) const;
    PZazoData Items(int Index) { return GetItem(Index); }
    const TZazoData* Items(int Index) const { return GetItem(Index); }
    const TZazoData& CurrData() const { return FCurrData; }

    // Named parameters.
    int ValueCount() const { return static_cast<int>(FValueNames.size()); }
    const QStringList& ValueNames() const { return FValueNames; }
    double GetValue(int Index) const;
    double Values(int Index) const { return GetValue(Index); }
    int AddNamedValue(const QString& AName, double Value);
    bool ValuesIsCalced() const { return FValuesIsCalced; }
    void CalcValues();
    // The standard measures (measures.h), computed on first use and kept
    // until the samples change.
    const TMeasures& Measures() const;
    // Extremes per block of samples for the stabilogram's envelopes
    // (envelope.h), built on first use and kept until the samples change.
    const TEnvelopeBlocks& EnvelopeBlocks() const;

    // Procedure file block (names and values after the unnamed start time).
    bool Read(TReader* AReader, qint64 ALimit);
    bool Write(TWriter* AWriter) const;

    // Statokinesiogram.
    // AView magnifies part of the field (statoview.h); the default is the
    // whole field.
    void Draw(QPainter* ACanvas, const QRect& ARect, int AIndex, bool AWithValue,
              bool AWithCurrData, bool ADrawGrid, const QList<TZazoList*>* AList,
              const TStatoView& AView = TStatoView()) const;
    TZazoData MouseToMeasure(int X, int Y, const QRect& ARect,
                             const TStatoView& AView = TStatoView()) const;

    bool ZeroPossible() const { return FZeroPossible; }
    void SetZeroPossible(bool v) { FZeroPossible = v; }
    TDateTime StartTime() const { return FStartTime; }
    void SetStartTime(TDateTime v) { FStartTime = v; }
    bool OpenEyes() const { return FOpenEyes; }
    void SetOpenEyes(bool v) { FOpenEyes = v; }
    TStandFeetType StandFeet() const { return FStandFeet; }
    void SetStandFeet(TStandFeetType v) { FStandFeet = v; }
    qint32 TimeInterval() const { return FTimeInterval; }
    void SetTimeInterval(qint32 v) { FTimeInterval = v; }
    qint32 CurrInterval() const { return FCurrInterval; }
    void SetCurrInterval(qint32 v) { FCurrInterval = v; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    QColor Color() const { return FColor; }
    void SetColor(const QColor& v) { FColor = v; }
    void* Data() const { return FData; }
    void SetData(void* v) { FData = v; }
    void* XSer() const { return FXSer; }
    void SetXSer(void* v) { FXSer = v; }
    void* YSer() const { return FYSer; }
    void SetYSer(void* v) { FYSer = v; }
    bool CalcCoord() const { return FCalcCoord; }
    void SetCalcCoord(bool v) { FCalcCoord = v; }
    qint32 FootLength() const { return FFootLength; }
    void SetFootLength(qint32 Value);

    TZazoProcedure* Owner() const { return FOwner; }
    int Index() const { return FIndex; }
    QPoint FootBeg() const { return FFootBeg; }
    QPoint FootEnd(TStandFeetType sf) const { return FFootEnd[sf]; }
    QPoint FootZero(TStandFeetType sf) const { return FFootZero[sf]; }

    // Stores a sample stamped with the given time (the recording path stamps
    // with the clock; readers of stored samples overwrite the stamp anyway).
    int AddStamped(qint32 W, qint32 X, qint32 Y, TDateTime AStamp);

    // Contiguous runs of samples in order, for fast passes.
    template <typename F> void ForEachRun(F&& f) const { FList.forEachRun(std::forward<F>(f)); }

private:
    friend class TZazoProcedure;
    // Shared by both Add paths: correction, current data; false when rejected.
    bool Accept(qint32& W, qint32& X, qint32& Y, qint32& RX, qint32& RY);
    int Store(qint32 W, qint32 X, qint32 Y, qint32 RX, qint32 RY, TDateTime AStamp);
    void RefreshGeometry();

    TChunkedStore<TZazoData> FList;
    TZazoProcedure* FOwner = nullptr;
    QColor FColor;
    int FIndex = -1;
    TZazoData FCurrData;
    bool FZeroPossible = false;
    QStringList FValueNames;
    QList<float> FValueData;
    bool FValuesIsCalced = false;
    mutable std::shared_ptr<const TMeasures> FMeasures;
    mutable std::shared_ptr<const TEnvelopeBlocks> FEnvelopeBlocks;
    TDateTime FStartTime = 0;
    bool FOpenEyes = false;
    TStandFeetType FStandFeet = sftUSA;
    qint32 FTimeInterval = 0;
    qint32 FCurrInterval = 0;
    bool FEnabled = true;
    void* FData = nullptr;
    void* FXSer = nullptr;
    void* FYSer = nullptr;
    bool FCalcCoord = false;
    qint32 FFootLength = 0;
    QPoint FFootBeg;
    QPoint FFootEnd[2];
    QPoint FFootZero[2];
};

// The stored names of the 26 parameters, in order.
QStringList ParameterNames();

// Frees a procedure and clears the reference that held it.
void FreeAndNilProcedure(TZazoProcedure*& AProc);

} // namespace kelvor
