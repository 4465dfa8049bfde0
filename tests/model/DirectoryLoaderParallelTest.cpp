#include "DirectoryLoader.h"
#include "ListingRoad.h"
#include "TestDir.h"

#include <QFile>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString nameOf(const QUrl &url)
{
    auto path = url.path();
    if (path.endsWith('/'))
        path.chop(1);
    return path.mid(path.lastIndexOf('/') + 1);
}

// Restores the default locale when a test changed it.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

const QDateTime day = QDateTime(QDate(2022, 6, 1), QTime(8, 0), Qt::UTC);

// A folder of what makes orders hard: names equal but for letter case or
// accents, long shared stems (whose keys tie in their first sixteen bytes),
// non-ASCII letters, folders and packages among files, sizes and dates that
// tie, kinds that differ only in case, and files without a suffix.
void fillFolder(TestDir &dir)
{
    const QStringList stems{ "Report", "report", "REPORT",   "Äpfel",  "apfel", "Apfel",
                             "Zürich", "zebra",  "Ångström", "émigré", "Émile", "emile",
                             "résumé", "resume", "日本",     "ß",      "ss",    "_under",
                             "#hash",  "10",     "9",        "Ω" };
    const QStringList suffixes{ ".txt", ".TXT", ".pdf", ".png", ".JPG", "", ".tar.gz", ".md" };
    int n = 0;
    for (const auto &stem : stems) {
        for (const auto &suffix : suffixes) {
            const auto name = stem + suffix;
            ++n;
            if (n % 11 == 0)
                dir.makeFolder(name);
            else if (n % 13 == 0)
                dir.makeFile(name + ".app/Contents/Info.plist");
            else
                dir.makeFile(name, QByteArray(n % 5 * 10, 'x'));
            dir.setModified(n % 13 == 0 ? name + ".app" : name, day.addDays(n % 4));
        }
    }
    for (int i = 0; i < 60; ++i) {
        const auto name
                = QStringLiteral("a very long stem that many names share %1.txt").arg(i % 20);
        dir.makeFile(name + QString(i / 20, u'~'), QByteArray(i % 3, 'y'));
    }
}

} // namespace

// The list and its order are the same on every road, for every sort key,
// direction, filter and locale: batches meet only in the sort, and the
// sort must put them together as if they had never been apart.
TEST(DirectoryLoaderParallel, EveryRoadGivesTheSameList)
{
    TestDir dir;
    fillFolder(dir);
    const std::vector<ListingRoad> roads{ ListingRoad::spread(1), ListingRoad::spread(5, 50),
                                          ListingRoad::spread(64) };
    for (const auto *locale : { "C", "en_US", "de_DE", "sv_SE" }) {
        DefaultLocale scope{ QLocale(locale) };
        for (const auto *filter : { "", " e ", "Ü" }) {
            for (const auto key : SortKey::allCases()) {
                for (const bool ascending : { true, false }) {
                    const auto expected = [&] {
                        ScopedListingRoad single(ListingRoad::singleThreaded());
                        return DirectoryLoader::load(dir.url(), filter, key, ascending);
                    }();
                    ASSERT_FALSE(QString(filter).isEmpty() ? expected.size() < 200
                                                           : expected.isEmpty())
                            << filter;
                    for (const auto &road : roads) {
                        ScopedListingRoad scoped(road);
                        const auto entries
                                = DirectoryLoader::load(dir.url(), filter, key, ascending);
                        EXPECT_EQ(entries, expected)
                                << locale << " \"" << filter << "\" "
                                << key.rawValue().toStdString()
                                << (ascending ? " ascending " : " descending ") << road.name();
                        // Comparing whole entries, sorting them again in
                        // batches keeps them as they are.
                        EXPECT_EQ(DirectoryLoader::sorted(entries, key, ascending), expected);
                    }
                }
            }
        }
    }
}

namespace {

// Changes a folder from another thread until stopped: renames items to new
// names, deletes them, creates new ones, and turns files into folders by
// renaming a link to a folder over them. Every name it ever makes is
// recorded before it is made.
class FolderChurn
{
public:
    FolderChurn(TestDir &dir, int seeds)
        : m_dir(dir)
    {
        dir.makeFolder(".target");
        for (int i = 0; i < seeds; ++i) {
            const auto name = QStringLiteral("seed %1").arg(i);
            dir.makeFile(name);
            m_everThere.insert(name);
        }
        m_thread = std::thread([this, seeds] { run(seeds); });
    }
    ~FolderChurn() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    QSet<QString> everThere()
    {
        std::lock_guard lock(m_mutex);
        return m_everThere;
    }
    int changes() const { return m_changes; }

private:
    QByteArray path(const QString &name) const { return QFile::encodeName(m_dir.path(name)); }

    void record(const QString &name)
    {
        std::lock_guard lock(m_mutex);
        m_everThere.insert(name);
    }

    // Every name comes back pass after pass, so that the folder stays within
    // four times the seeds however long the listing takes: a folder that grew
    // with every change would make a slow run slower still. Each seed meets
    // the four changes in turn, one a pass.
    void run(int seeds)
    {
        for (int round = 0; !m_stop; ++round) {
            const int i = round % seeds;
            const auto seed = QStringLiteral("seed %1").arg(i);
            const auto created = QStringLiteral("new %1").arg(i);
            switch ((round + round / seeds) % 4) {
            case 0: {
                const auto renamed = QStringLiteral("renamed %1").arg(i);
                record(renamed);
                ::rename(path(seed), path(renamed));
                break;
            }
            case 1:
                ::unlink(path(seed));
                ::unlink(path(created));
                break;
            case 2: {
                record(created);
                const int fd = ::open(path(created), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
                break;
            }
            case 3: {
                const auto link = QStringLiteral("link %1").arg(i);
                record(link);
                if (::symlink(".target", path(link)) == 0)
                    ::rename(path(link), path(seed));
                break;
            }
            }
            ++m_changes;
        }
    }

    TestDir &m_dir;
    std::mutex m_mutex;
    QSet<QString> m_everThere;
    std::atomic<bool> m_stop{ false };
    std::atomic<int> m_changes{ 0 };
    std::thread m_thread;
};

} // namespace

TEST(DirectoryLoaderParallel, FolderChangedWhileItIsListedGivesItemsThatWereThere)
{
    TestDir dir;
    ScopedListingRoad road(ListingRoad::spread(16));
    FolderChurn churn(dir, 3'000);

    std::vector<QList<FileEntry>> listings;
    const auto keys = SortKey::allCases();
    for (int round = 0; round < 40; ++round) {
        const auto key = keys[round % keys.size()];
        const bool ascending = round % 3 != 0;
        auto entries = DirectoryLoader::load(dir.url(), round % 5 == 4 ? "1" : "", key, ascending);
        // In order: sorting the list again changes nothing.
        EXPECT_EQ(DirectoryLoader::sorted(entries, key, ascending), entries)
                << key.rawValue().toStdString();
        listings.push_back(std::move(entries));
    }
    churn.stop();
    EXPECT_GT(churn.changes(), 0);

    const auto everThere = churn.everThere();
    for (const auto &entries : listings) {
        QSet<QString> seen;
        for (const auto &entry : entries) {
            const auto name = nameOf(entry.url);
            EXPECT_TRUE(everThere.contains(name)) << name.toStdString();
            EXPECT_FALSE(seen.contains(name)) << "twice: " << name.toStdString();
            seen.insert(name);
            // A folder's URL has its slash, whatever the item was before.
            EXPECT_EQ(entry.url.path().endsWith('/'), entry.isDirectory) << name.toStdString();
            EXPECT_TRUE(entry.size);
        }
    }
}
