#pragma once
// The one way the program writes a file, so that a crash, a full disk or a
// folder it may not write into never leaves a file half written.
#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace kelvor {

// Writes AFileName whole or not at all: the content grows beside the target
// under a temporary name, is flushed and synced to the disk, and only then
// renamed over the target. On any failure the target keeps the bytes it had.
//
// AWrite puts the content on the device and returns false when it could not
// (the device then carries the reason). ABeforeReplace, when given, runs once
// the new content is safely on the disk, just before it replaces the target.
//
// A file this creates can be read and written by its owner only (it holds
// patient data, often on a shared computer); a file that exists already keeps
// its permissions.
//
// Returns an empty text on success, else the system's reason ("No space left
// on device"), ready to be shown after the file's name.
QString WriteFileSafely(const QString& AFileName, const std::function<bool(QIODevice&)>& AWrite,
                        const std::function<void()>& ABeforeReplace = {});
QString WriteFileSafely(const QString& AFileName, const QByteArray& ABytes,
                        const std::function<void()>& ABeforeReplace = {});

// Writes all of ABytes, going on after a short write so that the device can
// report why it stopped.
bool WriteAll(QIODevice& ADevice, const QByteArray& ABytes);

} // namespace kelvor
