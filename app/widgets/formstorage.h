#pragma once
// Window placement kept in an INI file section: "Flags", "ShowCmd",
// "PixelsPerInch", "MinMaxPos", "NormPos" (left, top, right, bottom of the
// normal bounds), "Visible" and "ActiveControl". While active, the placement
// is restored when the window is first shown and saved when it is hidden or
// closed. A placement that lies off every screen is moved back onto one.
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace kelvor
{

class TFormStorage : public QObject
{
    Q_OBJECT
public:
    explicit TFormStorage(QWidget* AForm);

    bool Active() const { return FActive; }
    void SetActive(bool AValue) { FActive = AValue; }
    QString IniFileName() const { return FIniFileName; }
    void SetIniFileName(const QString& AName) { FIniFileName = AName; }
    QString IniSection() const { return FIniSection; }
    void SetIniSection(const QString& ASection) { FIniSection = ASection; }

    // False when the file cannot be written.
    bool SavePlacement();
    // False when the section holds no placement.
    bool RestorePlacement();

    // rect moved (and shrunk when larger) into the available area of the
    // screen that holds most of it, or of the primary screen.
    static QRect FitOnScreen(const QRect& rect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FForm;
    bool FActive = false;
    bool FRestored = false;
    QString FIniFileName;
    QString FIniSection;
};

// A small INI file: sections of Key=Value lines, names in any letter case.
// Read as UTF-8 with a byte-order mark, else Windows-1251; written the same
// way (Windows-1251 when every text fits).
class TIniFile
{
public:
    explicit TIniFile(const QString& AFileName);

    QString ReadString(const QString& ASection, const QString& AKey,
                       const QString& ADefault = QString()) const;
    int ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const;
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;
    void WriteString(const QString& ASection, const QString& AKey, const QString& AValue);
    void WriteInteger(const QString& ASection, const QString& AKey, int AValue);
    void WriteBool(const QString& ASection, const QString& AKey, bool AValue);
    bool SectionExists(const QString& ASection) const;
    // Writes the file anew; false on failure.
    bool UpdateFile() const;

private:
    struct TSection {
        QString Name;
        QList<QPair<QString, QString>> Values;
    };
    TSection* Find(const QString& ASection);
    const TSection* Find(const QString& ASection) const;

    QString FFileName;
    QList<TSection> FSections;
};

} // namespace kelvor
