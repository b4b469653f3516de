#pragma once
// hidraw hands over an input report as the device sent it: with the report ID
// in front for a device that numbers its reports, without it otherwise. The
// layer's form always has the report ID in byte 0 (0 for a device without
// report IDs). Whether a device numbers its reports is written in its report
// descriptor.
#include <QByteArrayView>

namespace kelvor {

// Whether a report descriptor declares a Report ID item. A truncated or
// malformed descriptor is read as far as it goes.
bool HidDescriptorUsesReportIds(QByteArrayView descriptor);

// Copies a report read from hidraw (raw, rawLength bytes) into out in the
// layer's form and returns the number of bytes stored: rawLength with report
// IDs, rawLength + 1 without; truncated to outLength. 0 for an empty read or
// no room.
int NormalizeHidrawReport(bool usesReportIds, const quint8* raw, int rawLength, quint8* out,
                          int outLength);

} // namespace kelvor
