/*
 * Checks that text is ordered by the rules of a locale, both by comparing strings directly and by
 * comparing their sort keys. One table of cases drives the comparison test and also supplies the
 * strings for the threading test, where copies must produce the same keys as their original.
 * Another test changes the process-wide default locale and puts it back.
 */
#include "files/LocalizedCollator.h"

#include <gtest/gtest.h>

using platform::LocalizedCollator;

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// Only the sign of a comparison matters, not its size: 7 gives 1 - 0 = 1, -3 gives 0 - 1 = -1, and
// 0 stays 0.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The expected value is the sign of a compared with b, so -1 means a sorts first.
struct CollationCase
{
    const char *locale;
    const char *a;
    const char *b;
    int expected;
};

const CollationCase cases[]{
    // Letter case never counts, accents do; digits are not read as numbers.
    { "C", "Foo", "foo", 0 },
    { "C", "apple", "Banana", -1 },
    { "C", "file10", "file2", -1 },
    { "C", "e", "é", -1 },
    { "en_US", "Foo", "foo", 0 },
    { "en_US", "ÉCOLE", "école", 0 },
    { "en_US", "apple", "Banana", -1 },
    { "en_US", "file10", "file2", -1 },
    { "en_US", "e", "é", -1 },
    { "en_US", "é", "f", -1 },
    // Localized: the same letter sorts where each language puts it.
    { "de_DE", "Äpfel", "Birne", -1 },
    { "sv_SE", "Äpfel", "Zebra", 1 },
};

} // namespace

TEST(LocalizedCollator, ComparesCaseInsensitivelyInTheLocalesOrder)
{
    for (const auto &[locale, a, b, expected] : cases) {
        const LocalizedCollator collator{ QLocale(locale) };
        const auto context = std::string(locale) + ": " + a + " vs " + b;
        EXPECT_EQ(sign(collator.compare(a, b)), expected) << context;
        // Swapping the operands must flip the sign; equal strings stay at 0.
        EXPECT_EQ(sign(collator.compare(b, a)), -expected) << context;
        EXPECT_EQ(sign(LocalizedCollator::compareKeys(collator.sortKey(a), collator.sortKey(b))),
                  expected)
                << context;
    }
}

TEST(LocalizedCollator, CurrentFollowsTheDefaultLocale)
{
    // A default-constructed QLocale takes on the default of this moment. The checks below are
    // EXPECTs, so a failure still reaches the line that restores it for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale("sv_SE"));
    EXPECT_EQ(LocalizedCollator::current().locale(), QLocale("sv_SE"));
    EXPECT_GT(LocalizedCollator::current().compare("Äpfel", "Zebra"), 0);
    QLocale::setDefault(QLocale("de_DE"));
    EXPECT_LT(LocalizedCollator::current().compare("Äpfel", "Zebra"), 0);
    QLocale::setDefault(saved);
}

TEST(LocalizedCollator, CopiesOnOtherThreadsOrderAsTheOriginal)
{
    for (const auto *locale : { "C", "en_US", "de_DE", "sv_SE" }) {
        const LocalizedCollator original{ QLocale(locale) };
        // Copied on several threads at once, while the original is in use.
        std::vector<std::vector<QByteArray>> keys(4);
        std::vector<std::thread> threads;
        // Each thread fills its own element, so no lock is needed. The outer vector has its final
        // size already, which keeps these references valid.
        for (auto &threadKeys : keys) {
            threads.emplace_back([&] {
                const LocalizedCollator copy(original);
                for (const auto &[caseLocale, a, b, expected] : cases)
                    threadKeys.push_back(copy.sortKey(a));
            });
        }
        std::vector<QByteArray> expected;
        for (const auto &[caseLocale, a, b, order] : cases)
            expected.push_back(original.sortKey(a));
        // The keys may be read only once their threads have finished.
        for (auto &thread : threads)
            thread.join();
        for (const auto &threadKeys : keys)
            EXPECT_EQ(threadKeys, expected) << locale;
        EXPECT_EQ(LocalizedCollator(original).locale(), original.locale());
    }
}
