/*
 * Formats a moment through ICU in the given locale and time zone, and falls back to Qt's short
 * format when ICU yields no locale or formatter.
 */
#include "formats/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace platform {

QString DateFormatter::mediumDateShortTime(const QDateTime &date, const QLocale &locale,
                                           const QTimeZone &zone)
{
    if (!date.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale
            = locale.language() == QLocale::C
                      ? icu::Locale("en_US_POSIX")
                      : icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    std::unique_ptr<icu::DateFormat> format;
    if (U_SUCCESS(status)) {
        format.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium,
                                                             icu::DateFormat::kShort, icuLocale));
    }
    // Still null if the language tag was rejected or ICU could not create the formatter.
    if (!format)
        return QLocale(locale).toString(date.toTimeZone(zone), QLocale::ShortFormat);
    const QByteArray zoneID = zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
    // The formatter takes ownership of the new zone, so it must not be deleted here.
    format->adoptTimeZone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
    icu::UnicodeString text;
    format->format(UDate(date.toMSecsSinceEpoch()), text);
    // Both sides hold UTF-16, and QString copies the units, so the result outlives the local ICU
    // string.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace platform
