#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace platform {

/// Dates and times as the locale writes them, from the locale data of ICU.
class DateFormatter
{
public:
    /// The medium date style with the short time style ("Jan 5, 2024, 3:07 PM"
    /// in American English, "05.01.2024, 15:07" in German), in the time
    /// zone given (the user's own unless told otherwise). The C locale
    /// writes as American English does. Empty for an invalid date.
    static QString mediumDateShortTime(const QDateTime &date, const QLocale &locale = QLocale(),
                                       const QTimeZone &zone = QTimeZone::systemTimeZone());
};

} // namespace platform
