#pragma once
// Where the files kept "beside the executable" live: the settings file, the
// people directory, the language file and the placement folder.
//
// The executable's folder when it is writable (a copy unpacked by the user,
// the build tree), otherwise the per-user application data folder (an
// installed copy). The environment variable KELVOR_DATA_DIR moves them
// elsewhere (tests, portable installs).
#include <QString>

namespace kelvor {

QString DataFolder();

// A file in the data folder. A name that starts with "." is a suffix for the
// executable's base name (".xml" gives "kelvor.xml"); any other name is used
// as it is ("Resources.lng").
QString DataFilePath(const QString& suffixOrName);

} // namespace kelvor
