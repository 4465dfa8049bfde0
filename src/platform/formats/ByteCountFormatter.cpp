/*
 * Turns a signed byte count into short text by working on its magnitude and putting the sign back
 * in front. Larger counts are divided by 1,000 until the value, rounded to its unit's digits,
 * drops below 1,000.
 */
#include "formats/ByteCountFormatter.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

struct Unit
{
    const char *name;
    int fractionDigits;
};

constexpr std::array<Unit, 6> units{
    { { "KB", 0 }, { "MB", 1 }, { "GB", 2 }, { "TB", 2 }, { "PB", 2 }, { "EB", 2 } }
};

double rounded(double value, int fractionDigits)
{
    const double scale = std::pow(10.0, fractionDigits);
    return std::round(value * scale) / scale;
}

QString number(double value, int fractionDigits, const QLocale &locale)
{
    QString text = locale.toString(value, 'f', fractionDigits);
    // Without this guard a whole number such as 100 would lose its own zeros.
    if (fractionDigits > 0) {
        // Trailing zeros go, and the separator with them when nothing is left.
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(locale.decimalPoint()))
            text.chop(locale.decimalPoint().size());
    }
    return text;
}

} // namespace

QString ByteCountFormatter::fileStyle(qint64 bytes, const QLocale &locale)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    // The conversion comes before the absolute value because the lowest qint64 has no positive
    // counterpart.
    const double magnitude = std::abs(double(bytes));
    const QString sign = bytes < 0 ? locale.negativeSign() : QString();
    if (magnitude < 1000) {
        return sign + locale.toString(qint64(magnitude))
               + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    }
    std::size_t unit = 0;
    double value = magnitude / 1000;
    // Comparing the rounded value matters: 999,950 is 999.95 KB, which rounds to 1,000, so it
    // moves on and becomes "1 MB".
    while (unit + 1 < units.size() && rounded(value, units[unit].fractionDigits) >= 1000) {
        value /= 1000;
        ++unit;
    }
    const int digits = units[unit].fractionDigits;
    return sign + number(rounded(value, digits), digits, locale) + QLatin1Char(' ')
           + QLatin1String(units[unit].name);
}

} // namespace platform
