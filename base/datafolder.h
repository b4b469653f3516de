#pragma once
// Where the files kept "beside the executable" live: the settings file, the
// people directory, the language file and the placement folder.
//
// The executable's folder when it is writable (a copy unpacked by the user,
// the build tree), otherwise the per-user data folder ($XDG_DATA_HOME/kelvor,
// made readable by its owner only). An installed copy (one with the package's
// data folder beside its binary folder) always uses the per-user folder, even
// when run by root, so nothing is ever written into the system's folders.
// The environment variable KELVOR_DATA_DIR moves them elsewhere (tests,
// portable installs).
#include <QString>

namespace kelvor {

QString DataFolder();

// A file in the data folder. A name that starts with "." is a suffix for the
// executable's base name (".xml" gives "kelvor.xml"); any other name is used
// as it is ("Resources.lng").
QString DataFilePath(const QString& suffixOrName);

// The package's read-only data folder (share/kelvor beside the executable's
// binary folder), empty when there is none (the build tree).
QString PackageDataFolder();

// A file the program only reads ("Resources.lng"): the one in the data
// folder when it exists, otherwise the one shipped in the package's data
// folder when that exists (not when KELVOR_DATA_DIR is set), otherwise the
// data folder's path (which does not exist).
QString ReadDataFilePath(const QString& suffixOrName);

} // namespace kelvor
