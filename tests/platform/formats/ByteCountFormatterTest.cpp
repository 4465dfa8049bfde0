/*
 * Checks the text that fileStyle() gives for a byte count: over the range of sizes in US English,
 * with other locales passed in, and with the default locale.
 */
#include "formats/ByteCountFormatter.h"

#include <gtest/gtest.h>

using platform::ByteCountFormatter;

TEST(ByteCountFormatter, WritesFileSizesInDecimalUnits)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // KB has no decimals, MB at most one and larger units at most two, without trailing zeros.
    // Rounding can move a value up a unit: 999,500 would read 1000 KB and becomes 1 MB. Halves go
    // away from zero, as -1500 shows.
    const struct
    {
        qint64 bytes;
        const char *text;
    } cases[] = {
        { 0, "Zero KB" },
        { 1, "1 byte" },
        { 2, "2 bytes" },
        { 999, "999 bytes" },
        { 1000, "1 KB" },
        { 1499, "1 KB" },
        { 1500, "2 KB" },
        { 999'499, "999 KB" },
        { 999'500, "1 MB" },
        { 1'000'000, "1 MB" },
        { 1'234'567, "1.2 MB" },
        { 12'345'678, "12.3 MB" },
        { 999'949'999, "999.9 MB" },
        { 999'950'000, "1 GB" },
        { 1'500'000'000, "1.5 GB" },
        { 1'234'567'890, "1.23 GB" },
        { 2'000'000'000'000, "2 TB" },
        { 9'223'372'036'854'775'807, "9.22 EB" },
        { -1500, "-2 KB" },
    };
    for (const auto &row : cases)
        EXPECT_EQ(ByteCountFormatter::fileStyle(row.bytes, english), QString::fromUtf8(row.text))
                << row.bytes;
}

TEST(ByteCountFormatter, UsesTheLocalesNumbers)
{
    // The locale sets the digits and the decimal separator, while the unit stays the same, even in
    // Arabic.
    const struct
    {
        QLocale locale;
        qint64 bytes;
        const char *text;
    } cases[] = {
        { QLocale(QLocale::German, QLocale::Germany), 1'234'567, "1,2 MB" },
        { QLocale(QLocale::German, QLocale::Germany), 1'234'567'890, "1,23 GB" },
        { QLocale(QLocale::French, QLocale::France), 1'500'000'000, "1,5 GB" },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), 12'345'678, "12.3 MB" },
        { QLocale(QLocale::Arabic, QLocale::Egypt), 1'234'567, "١٫٢ MB" },
        { QLocale::c(), 1'234'567, "1.2 MB" },
    };
    for (const auto &row : cases)
        EXPECT_EQ(ByteCountFormatter::fileStyle(row.bytes, row.locale), QString::fromUtf8(row.text))
                << row.locale.name().toStdString();
}

TEST(ByteCountFormatter, FollowsTheDefaultLocale)
{
    // Holds the default from before the change. That default is shared by the whole process, so
    // later tests would see German if it were not put back.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ByteCountFormatter::fileStyle(2'500'000), QStringLiteral("2,5 MB"));
    QLocale::setDefault(previous);
}
