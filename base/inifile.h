#pragma once
// The one INI file of the program (settings, window placement): sections of
// Key=Value lines, names in any letter case, blanks around names and values
// ignored. Read as UTF-8 with a byte-order mark, else Windows-1251; written
// the same way (Windows-1251 when every text fits). When a key stands twice
// in a section, the first one counts, as with the system's own INI services.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kelvor {

class TIniFile {
public:
    // An empty file that writes to AFileName; nothing is read.
    TIniFile() = default;
    // Reads AFileName (missing or unreadable: empty).
    explicit TIniFile(const QString& AFileName);
    // Reads the text of a file; UpdateFile writes to AFileName.
    static TIniFile FromBytes(const QByteArray& ABytes, const QString& AFileName = QString());

    QString ReadString(const QString& ASection, const QString& AKey,
                       const QString& ADefault = QString()) const;
    int ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const;
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;
    // A number with either decimal separator, so the file survives a change
    // of locale; ADefault when the key is missing or does not parse.
    double ReadFloat(const QString& ASection, const QString& AKey, double ADefault) const;
    bool ValueExists(const QString& ASection, const QString& AKey) const;
    void WriteString(const QString& ASection, const QString& AKey, const QString& AValue);
    void WriteInteger(const QString& ASection, const QString& AKey, int AValue);
    void WriteBool(const QString& ASection, const QString& AKey, bool AValue);
    bool SectionExists(const QString& ASection) const;

    // Whether a blank line follows every section (default yes).
    void SetBlankLineAfterSection(bool AValue) { FBlankLine = AValue; }
    // The file's bytes as UpdateFile writes them.
    QByteArray Bytes() const;
    // Writes the file anew, crash-safely. False on failure, with the system's
    // reason in AReason when given.
    bool UpdateFile(QString* AReason = nullptr) const;

private:
    struct TSection {
        QString Name;
        QList<QPair<QString, QString>> Values;
    };
    void Parse(const QByteArray& ABytes);
    TSection* Find(const QString& ASection);
    const TSection* Find(const QString& ASection) const;
    const QString* FindValue(const QString& ASection, const QString& AKey) const;

    QString FFileName;
    QList<TSection> FSections;
    bool FBlankLine = true;
};

} // namespace kelvor
