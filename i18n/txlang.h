#pragma once
// Language tables: user-interface texts by name, one text per language
// section, loaded from a language file (INI text, ".lng").
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace kelvor {

struct TxLangItem {
    QString FName;       // normalised entry name
    QString FText;       // the text the entry was created with
    QStringList FValues; // one text per section index; missing ones are empty
};
using PxLangItem = TxLangItem*;

class TxLang {
public:
    TxLang();
    ~TxLang();
    TxLang(const TxLang&) = delete;
    TxLang& operator=(const TxLang&) = delete;

    // Trimmed, then every character outside "0" … "z" becomes "_".
    static QString NormalizeName(const QString& name);

    int Count() const { return static_cast<int>(FList.size()); }
    int SectionCount() const { return static_cast<int>(FSections.size()); }
    QString SectionName(int index) const { return FSections.at(index); }
    void SetCurrSection(const QString& section) { FSection = section; }
    // The assigned name, or the executable's name with ".lng" in the data folder.
    QString FileName() const;
    void SetFileName(const QString& name) { FFileName = name; }

    // The entry at index; throws std::out_of_range outside the list.
    PxLangItem GetItem(int index) const;
    int IndexOf(const QString& name) const;
    int IndexOfSection(const QString& section) const;
    bool SectionExists(const QString& section) const { return IndexOfSection(section) >= 0; }
    int AddSection(const QString& section);
    // Stores text as the entry's text for the section (empty: CurrSection,
    // then "Russian"); returns the entry's index.
    int Add(const QString& name, const QString& text, const QString& section = QString());
    void Delete(int index);
    // Deletes the entries; the sections keep their indexes.
    void Clear();

    // Loads a language file (FileName when fileName does not exist); only
    // the given section unless it is empty. False when there is no file or
    // it cannot be read; entries read until then stay.
    bool LoadFromFile(const QString& fileName, const QString& section = QString());
    // The same on the bytes of a language file.
    bool LoadFromData(const QByteArray& data, const QString& section = QString());

    // The entry's text for the section, else for CurrentLanguage, else for
    // "English"; an empty text gives fallback, or the entry's first text.
    // "||" in the result becomes a line break. An unknown name gives fallback
    // unchanged.
    QString GetValue(const QString& name, const QString& section,
                     const QString& fallback = QString()) const;

private:
    QList<TxLangItem*> FList;
    QString FSection;
    QStringList FSections;
    QString FFileName;
};

// Name of the language section in use; "Russian".
extern QString CurrentLanguage;
// The process-wide table, or null until it is first asked for.
extern TxLang* GlobalLang;
// GlobalLang, created empty first when there is none and create is set. The
// table lives until the end of the run.
TxLang* GetGlobalLang(bool create);

} // namespace kelvor
