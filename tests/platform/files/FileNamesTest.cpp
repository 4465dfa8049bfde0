/*
 * Checks that cutting a string to a number of UTF-8 bytes keeps whole characters, with a table of
 * texts, byte limits and expected prefixes.
 */
#include "files/FileNames.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::FileNames;

namespace {

TEST(FileNames, Utf8PrefixCutsBetweenCharactersWithinTheBytes)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // four bytes, two units
    // Half a surrogate pair has no UTF-8 form of its own. Its row expects it to count as three
    // bytes: 1 for a and 3 for it fill the limit of 4, so b is left out.
    const QString lone(QChar(0xD800));
    const struct
    {
        QString text;
        qsizetype bytes;
        QString prefix;
    } cases[] = {
        { QStringLiteral("abc"), 2, QStringLiteral("ab") },
        { QStringLiteral("abc"), 3, QStringLiteral("abc") },
        { QStringLiteral("abc"), 10, QStringLiteral("abc") },
        { QStringLiteral("abc"), 0, QString() },
        { QStringLiteral("abc"), -1, QString() },
        { QString(), 5, QString() },
        { QString::fromUtf8("a\xC3\xA9"), 2, QStringLiteral("a") },
        { QString::fromUtf8("a\xC3\xA9"), 3, QString::fromUtf8("a\xC3\xA9") },
        { QString::fromUtf8("\xE2\x82\xAC\xE2\x82\xAC"), 5, QString::fromUtf8("\xE2\x82\xAC") },
        { QStringLiteral("a") + emoji, 4, QStringLiteral("a") },
        { QStringLiteral("a") + emoji, 5, QStringLiteral("a") + emoji },
        { emoji + emoji, 7, emoji },
        { QStringLiteral("a") + lone + QStringLiteral("b"), 4, QStringLiteral("a") + lone },
    };
    for (const auto &test : cases) {
        const QString prefix = FileNames::utf8Prefix(test.text, test.bytes);
        EXPECT_EQ(prefix, test.prefix) << test.text.toStdString() << " in " << test.bytes;
        // A negative limit counts as zero here, so the prefix has to be empty.
        EXPECT_LE(prefix.toUtf8().size(), std::max<qsizetype>(test.bytes, 0));
    }
}

} // namespace
