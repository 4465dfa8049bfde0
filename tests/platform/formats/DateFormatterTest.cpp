/*
 * Checks the text that mediumDateShortTime() makes from a date, a locale and a time zone,
 * including an invalid date and a changed default locale. The dates are given in UTC and must come
 * out in the zone passed in.
 */
#include "formats/DateFormatter.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using platform::DateFormatter;

TEST(DateFormatter, WritesTheMediumDateAndShortTimeOfTheLocale)
{
    // The 42 seconds must not show up in the text. In January Berlin is one hour ahead of UTC and
    // New York five behind, so 15:07 becomes 16:07 and 10:07.
    const QDateTime date(QDate(2024, 1, 5), QTime(15, 7, 42), Qt::UTC);
    const QTimeZone utc = QTimeZone::utc();
    // ICU puts a narrow no-break space before the day period.
    const struct
    {
        QLocale locale;
        QTimeZone zone;
        const char *text;
    } cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), utc, "Jan 5, 2024, 3:07\u202fPM" },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), utc, "5 Jan 2024, 15:07" },
        { QLocale(QLocale::German, QLocale::Germany), utc, "05.01.2024, 15:07" },
        { QLocale(QLocale::French, QLocale::France), utc, "5 janv. 2024, 15:07" },
        { QLocale(QLocale::Japanese, QLocale::Japan), utc, "2024/01/05 15:07" },
        { QLocale::c(), utc, "Jan 5, 2024, 3:07\u202fPM" },
        { QLocale(QLocale::German, QLocale::Germany), QTimeZone("Europe/Berlin"),
          "05.01.2024, 16:07" },
        { QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("America/New_York"),
          "Jan 5, 2024, 10:07\u202fAM" },
    };
    for (const auto &row : cases) {
        EXPECT_EQ(DateFormatter::mediumDateShortTime(date, row.locale, row.zone),
                  QString::fromUtf8(row.text))
                << row.locale.name().toStdString() << " " << row.zone.id().constData();
    }
}

TEST(DateFormatter, GivesNothingForAnInvalidDate)
{
    EXPECT_TRUE(DateFormatter::mediumDateShortTime(QDateTime()).isEmpty());
}

TEST(DateFormatter, FollowsTheDefaultLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime date(QDate(2023, 12, 24), QTime(18, 30), Qt::UTC);
    // QLocale() is built after setDefault(), so it is German. The zone is passed explicitly, which
    // keeps the expected hour independent of the machine.
    EXPECT_EQ(DateFormatter::mediumDateShortTime(date, QLocale(), QTimeZone::utc()),
              QStringLiteral("24.12.2023, 18:30"));
    QLocale::setDefault(previous);
}
