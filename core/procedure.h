#pragma once
// One examination of one patient: doctor, patient, dates, foot length and the
// owned seances; saved to and loaded from procedure files (*.std).
#include "base/datetime.h"
#include "settings.h"

#include <QList>
#include <QString>

class QIODevice;

namespace kelvor {

class TZazoList;

class TZazoProcedure {
public:
    TZazoProcedure();
    ~TZazoProcedure();
    TZazoProcedure(const TZazoProcedure&) = delete;
    TZazoProcedure& operator=(const TZazoProcedure&) = delete;

    TZazoList* Add(TDateTime AStartTime, bool AOpenEyes, TStandFeetType AStandFeet,
                   qint32 ATimeInterval);
    void Delete(int Index);
    void Clear();
    TZazoList* GetItem(int Index) const;
    TZazoList* Items(int Index) const { return GetItem(Index); }
    int Count() const { return static_cast<int>(FList.size()); }

    bool SaveToStream(QIODevice* AStream) const;
    bool LoadFromStream(QIODevice* AStream);
    // Writes a new file beside the old one and replaces it only when complete.
    // False when the file cannot be created (the system's reason in AReason
    // when given); EWriteError with the reason when writing it fails.
    bool SaveToFile(const QString& AFileName, QString* AReason = nullptr) const;
    bool LoadFromFile(const QString& AFileName);
    QString CreateFileName() const;

    TDateTime ProcDate() const { return FProcDate; }
    void SetProcDate(TDateTime v) { FProcDate = v; }
    TDateTime Birthday() const { return FBirthday; }
    void SetBirthday(TDateTime v) { FBirthday = v; }
    QString DoctorFIO() const { return FDoctorFIO; }
    void SetDoctorFIO(const QString& v) { FDoctorFIO = v; }
    QString PacientFIO() const { return FPacientFIO; }
    void SetPacientFIO(const QString& v) { FPacientFIO = v; }
    qint32 FootLength() const { return FFootLength; }
    void SetFootLength(qint32 v) { FFootLength = v; }
    qint32 Version() const { return FVersion; }
    bool CalcCoord() const { return FCalcCoord; }
    void SetCalcCoord(bool v) { FCalcCoord = v; }

private:
    friend class TZazoList;
    QList<TZazoList*> FList;
    TDateTime FProcDate;
    TDateTime FBirthday = 0;
    QString FDoctorFIO;
    QString FPacientFIO;
    qint32 FFootLength = 0;
    qint32 FVersion = 0;
    bool FCalcCoord = false;
};

} // namespace kelvor
