#pragma once
// The clinic's settings for the commands that compute like the program: the
// program's own settings file (kelvor.ini in its data folder) supplies line A
// and the zero mode, as it does for the results table; the options override.
#include <QString>

namespace kelvor::cli {

// The data folder of the program kelvor as the program finds it:
// KELVOR_DATA_DIR, else the folder of the kelvor executable beside this tool
// (or of the build tree's tools/kelvor) when it is writable, else kelvor's
// per-user data folder.
QString ProgramDataFolder();
// kelvor.ini in that folder.
QString ProgramSettingsFile();

// Reads AFile (the program's settings file when empty) into the measurement
// settings; returns whether it was found. Remembers it for SettingsUsed.
bool LoadProgramSettings(const QString& AFile);
// One line saying where each setting came from, for the readable output:
// "/data/kelvor.ini: line A 40 mm, zero mode 0; half field 200 mm (built in)".
// AOverridden names the settings an option set ("line A", "zero mode",
// "half field").
QString SettingsUsed(const QStringList& AOverridden);
// The settings file read, or empty.
QString SettingsFileUsed();

} // namespace kelvor::cli
