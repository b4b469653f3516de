#pragma once
// Version information of an executable, read from the version block the build
// embeds into it (see versionblock.h), and the version text shown in the main
// window's caption and on the About page.
#include "base/errors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelvor {

// Failures of version reading.
class EVerInfo : public EKelvorError {
public:
    explicit EVerInfo(const QString& msg) : EKelvorError(msg.toStdString()) {}
};

enum TVerInfoKey : std::uint8_t {
    vikCompanyName,
    vikDescription,
    vikVersion,
    vikInternalName,
    vikLegalCopyright,
    vikLegalTrademarks,
    vikOriginalFilename,
    vikProductName,
    vikProductVersion,
    vikComments,
    vikDateBuild
};

enum TFileMaskInfo { fmiPreRelease, fmiPrivateBuild, fmiSpecialBuild, fmiDebug };
// A set of TFileMaskInfo, one bit per value.
using TFileMaskInfos = std::uint8_t;

constexpr bool HasMask(TFileMaskInfos set, TFileMaskInfo m)
{
    return (set >> m) & 1u;
}

// The name an entry is looked up under ("FileVersion" for vikVersion, …).
QString VerInfoKeyName(TVerInfoKey key);

class TRFileInfo {
public:
    // Reads the version block of the file; throws EVerInfo ("File … not
    // found", "Cannot obtain size of version info", "Cannot obtain version
    // info", "Cannot obtain language", "Cannot obtain fixed file info").
    explicit TRFileInfo(const QString& AFileName);

    // major.minor.release.build; empty without a fixed part.
    QString FileVersion() const;
    TFileMaskInfos MaskFile() const { return FMaskFile; }
    bool ErrorGenearate() const { return FErrorGenerate; }
    bool Error() const { return FError; }
    QString FileName() const { return FFileName; }

    // An entry of the string table, empty when absent.
    QString GetFileInfo(TVerInfoKey AVerKey) const;
    // A value of the block by its path: "\" (the fixed part as bytes),
    // "\VarFileInfo\Translation", "\StringFileInfo\<lang><cp>\<name>".
    std::optional<QByteArray> QueryValue(const QString& APath) const;

private:
    struct TTranslation {
        std::uint16_t Language;
        std::uint16_t CodePage;
    };

    [[noreturn]] void Fail(const QString& msg);
    void ReadBlock();

    QString FFileName;
    std::uint32_t FHandle = 0;
    std::int32_t FSize = 0;
    QByteArray FBuffer; // the payload
    std::optional<TTranslation> FTable;
    TFileMaskInfos FMaskFile = 0;
    std::optional<QByteArray> FFileInfo; // the fixed part
    bool FErrorGenerate = true;
    bool FError = false;
};

// The version of the running executable, "1.3.1.16"; empty when it has no
// version block. With AWithDate, " (" + the build date + ")" follows: the
// "DateBuild" entry, or else the file's modification date "dd.mm.yyyy".
QString GetVersionText(bool AWithDate);
// The same for any file.
QString GetVersionTextOf(const QString& AFileName, bool AWithDate);

} // namespace kelvor
