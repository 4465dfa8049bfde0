#pragma once

#include <QLocale>
#include <QString>

namespace platform {

/// Byte counts as the file browser writes them for files.
class ByteCountFormatter
{
public:
    /// The file style: decimal units (1 KB is 1,000 bytes), whole kilobytes,
    /// megabytes to one decimal and larger units to two, without trailing
    /// zeros; counts under 1,000 in bytes ("1 byte", "999 bytes"), and zero
    /// as "Zero KB". A count that rounds up to 1,000 of a unit is written in
    /// the next one ("1 MB", not "1,000 KB"). Numbers use the locale's
    /// digits and separators.
    static QString fileStyle(qint64 bytes, const QLocale &locale = QLocale());
};

} // namespace platform
