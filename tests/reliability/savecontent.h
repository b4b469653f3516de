#pragma once
// The two versions a save loop alternates between, for each kind of file.
// The save-loop program writes them; the kill test loads what a killed save
// left and finds out which version it is. Both sides build them the same way
// (a fixed clock, no randomness), so the bytes are the same in both.
#include <QString>
#include <memory>

namespace kelvor {

class TZazoProcedure;
class TManList;

enum class TSaveKind { Procedure, Directory, Settings, Placement, Report };

// "procedure", "directory", "settings", "placement" or "report"; false for
// anything else.
bool SaveKindFromName(const QString& name, TSaveKind& kind);

// Version 0 is the larger one, so a truncated version 0 can never pass for
// version 1 and the other way round.
std::unique_ptr<TZazoProcedure> MakeProcedureVersion(int version);
std::unique_ptr<TManList> MakeDirectoryVersion(int version);
// Sets the process-wide settings to the version.
void SetSettingsVersion(int version);
// The value a window placement file of the version holds in every section
// under "ActiveControl".
QString PlacementMark(int version);
// The text of the report of the version.
QString ReportText(int version);

// Writes the version of the kind to the file the way the program does.
bool SaveVersion(TSaveKind kind, int version, const QString& fileName);

} // namespace kelvor
