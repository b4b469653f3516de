#pragma once
// The settings file beside the executable (INI, section "GLOBAL"): the last
// doctor and patient, the patient's birth date and foot length, and the two
// calibration values LineA ("OffsetA") and NormalizeZero ("ZeroMode").
#include <QString>

namespace kelvor {

struct TSettingsValues {
    QString DoctorFIO = QStringLiteral("Администратор");
    QString PacientFIO = QStringLiteral("Пациент");
    double Birthday = 0; // day count; below 1000: no date
    int FootLength = 270;
};

// The process-wide values (OffsetA and ZeroMode are the measurement settings
// LineA and NormalizeZero themselves).
TSettingsValues& Settings();

// The executable's name with ".ini", in the data folder.
QString SettingsFileName();
// False when the file does not exist (every value keeps its value). A missing
// key or a number that does not parse keeps the value it had.
bool LoadSettings(const QString& AFileName = QString());
// Takes the values found in the text of a settings file (the reading part of
// LoadSettings).
void ReadSettingsText(const QByteArray& bytes);
// Writes the six keys anew; a new file replaces the old one only when it is
// complete, so a crash never leaves it half-written. False on any failure.
bool SaveSettings(const QString& AFileName = QString());

} // namespace kelvor
