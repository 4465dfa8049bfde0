/*
 * Tests a key-value store that keeps its values in a JSON document with a journal beside it. A set
 * is appended to the journal before it returns, and the journal is later folded into the document,
 * either by synchronize() or by a delayed run after a series of changes. Most tests write through
 * one instance and open a second one on the same path, which sees only what reached the disk.
 * Others put broken, unreadable or half-written files in place first, and the last kills a writing
 * process over and over.
 */
#include "settings/UserDefaults.h"
#include "TestDir.h"
#include "core/BackgroundWork.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "testing/LogRecorder.h"
#include "testing/ManualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::UserDefaults;

namespace {

/// The names in a folder, hidden ones included.
std::string entries(const QString &folder)
{
    // The System filter adds pipes and other special files to the listing, and sorting by name
    // gives a fixed text to compare.
    return QDir(folder)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDir::Name)
            .join(QStringLiteral(", "))
            .toStdString();
}

} // namespace

TEST(UserDefaults, EveryTypeReadsBackTheSameAfterAReopen)
{
    TestDir dir;
    const auto path = dir.path(QStringLiteral("quaddle/defaults.json"));
    // A stored dictionary may have a key called $data of its own. It has to come back as an
    // ordinary entry with its bytes intact.
    const QVariantMap dictionary{ { QStringLiteral("n"), 3 },
                                  { QStringLiteral("$data"), QByteArray("tag clash") } };
    {
        // The block ends this instance before the second one opens, so nothing can be answered
        // from its memory.
        UserDefaults defaults(path);
        EXPECT_TRUE(defaults.set(QStringLiteral("flag"), true));
        EXPECT_TRUE(defaults.set(QStringLiteral("width"), 612.5));
        EXPECT_TRUE(defaults.set(QStringLiteral("count"), 7));
        EXPECT_TRUE(defaults.set(QStringLiteral("text"), QStringLiteral("ä/€")));
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end.
        EXPECT_TRUE(defaults.set(QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)));
        EXPECT_TRUE(defaults.set(QStringLiteral("paths"), QStringList({ "/a", "/b" })));
        EXPECT_TRUE(defaults.set(QStringLiteral("bookmarks"),
                                 QVariantList({ QByteArray("one"), QByteArray("two") })));
        EXPECT_TRUE(defaults.set(QStringLiteral("dict"), dictionary));
    }
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("flag")));
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("width")), 612.5);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("count")), 7);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("text")), QStringLiteral("ä/€"));
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("data")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(defaults.stringArrayForKey(QStringLiteral("paths")), QStringList({ "/a", "/b" }));
    const auto bookmarks = defaults.arrayForKey(QStringLiteral("bookmarks"));
    ASSERT_TRUE(bookmarks.has_value());
    EXPECT_EQ(bookmarks->value(1).toByteArray(), QByteArray("two"));
    const auto dict = defaults.dictionaryForKey(QStringLiteral("dict"));
    ASSERT_TRUE(dict.has_value());
    EXPECT_EQ(dict->value(QStringLiteral("$data")).toByteArray(), QByteArray("tag clash"));
    // Read as a double since JSON has a single number type, so the test does not insist on getting
    // an int back.
    EXPECT_DOUBLE_EQ(dict->value(QStringLiteral("n")).toDouble(), 3.0);
}

TEST(UserDefaults, AbsentAndMistypedValuesReadAsEmpty)
{
    UserDefaults defaults;
    EXPECT_TRUE(defaults.set(QStringLiteral("text"), QStringLiteral("hello")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("missing")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("missing")));
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("missing")), 0.0);
    // The typed getters do not convert: a string is neither a one-element list nor bytes, and
    // asking for those gives no value.
    EXPECT_FALSE(defaults.stringArrayForKey(QStringLiteral("text")).has_value());
    EXPECT_FALSE(defaults.dataForKey(QStringLiteral("text")).has_value());
    EXPECT_FALSE(defaults.dictionaryForKey(QStringLiteral("text")).has_value());
    // One element that is not a string makes the whole list unavailable as strings, rather than
    // being dropped or converted.
    EXPECT_TRUE(defaults.set(QStringLiteral("mixed"), QVariantList({ QStringLiteral("a"), 1 })));
    EXPECT_FALSE(defaults.stringArrayForKey(QStringLiteral("mixed")).has_value());
}

TEST(UserDefaults, EverySetIsOnDiskAtOnceAndRemoveDeletes)
{
    TestDir dir;
    const auto path = dir.path(QStringLiteral("defaults.json"));
    UserDefaults writer(path);
    EXPECT_TRUE(writer.set(QStringLiteral("popoverMode"), true));
    // A fresh instance reads the files while the writer is still alive, which shows that the set
    // did not wait for a destructor or a timer.
    EXPECT_TRUE(UserDefaults(path).boolForKey(QStringLiteral("popoverMode")));
    EXPECT_TRUE(writer.remove(QStringLiteral("popoverMode")));
    EXPECT_FALSE(UserDefaults(path).contains(QStringLiteral("popoverMode")));
    // A QUrl is not among the storable types. Refusing it leaves no trace under the key.
    EXPECT_FALSE(writer.set(QStringLiteral("bad"), QVariant::fromValue(QUrl())))
            << "values of other types are refused";
    EXPECT_FALSE(UserDefaults(path).contains(QStringLiteral("bad")));
}

TEST(UserDefaults, AWriteThatCannotReachTheDiskIsReported)
{
    TestDir dir;
    dir.makeFolder(QStringLiteral("locked"));
    const auto path = dir.path(QStringLiteral("locked/defaults.json"));
    UserDefaults defaults(path);
    // The folder loses its write permission after the store was opened, so no file can be created
    // in it and the set fails. This works only for a user without superuser rights.
    ASSERT_TRUE(dir.setPermissions(QStringLiteral("locked"), 0500));
    const auto written = defaults.set(QStringLiteral("showInDock"), true);
    EXPECT_FALSE(written);
    EXPECT_TRUE(written.error().contains(path)) << written.error().toStdString();
    // A failed write still changes the value in memory. The error therefore means that the value
    // won't outlast this run, not that it was rejected.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("showInDock"))) << "kept for this run";
}

TEST(UserDefaults, CorruptFileGivesEmptyDefaultsAndIsKeptAside)
{
    TestDir dir;
    const auto path = dir.makeFile(QStringLiteral("defaults.json"), "{ \"showInDock\": tr");
    // Has to exist before the store, because the corrupt file is found and logged while the store
    // is being constructed.
    platform::LogRecorder log;
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.contains(QStringLiteral("showInDock")));
    ASSERT_FALSE(defaults.quarantinedPath().isEmpty());
    // The damaged bytes are kept unchanged under another name, so whatever they hold can still be
    // recovered by hand.
    QFile kept(defaults.quarantinedPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ \"showInDock\": tr"));
    EXPECT_EQ(log.lines().size(), 1);

    // With the damaged file out of the way, the original path works as a normal store again.
    EXPECT_TRUE(defaults.set(QStringLiteral("showInDock"), true));
    EXPECT_TRUE(UserDefaults(path).boolForKey(QStringLiteral("showInDock")));
}

TEST(UserDefaults, PostsDidChangeOnEveryChange)
{
    UserDefaults defaults;
    int changes = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
            UserDefaults::didChangeNotification, [&](const platform::Notification &n) {
                // The notification center is shared, so changes posted by other instances have to
                // be left out of the count.
                if (n.object.value<UserDefaults *>() == &defaults)
                    ++changes;
            });
    EXPECT_TRUE(defaults.set(QStringLiteral("a"), 1));
    // Setting an equal value still posts, so observers must not take a notification as proof of a
    // different value. Two sets and one removal make three.
    EXPECT_TRUE(defaults.set(QStringLiteral("a"), 1));
    EXPECT_TRUE(defaults.remove(QStringLiteral("a")));
    EXPECT_EQ(changes, 3);
}

TEST(UserDefaults, StandardDomainLivesInTheTestsConfigHome)
{
    auto &standard = UserDefaults::standard();
    EXPECT_TRUE(standard.filePath().startsWith(QDir::homePath()));
    EXPECT_TRUE(standard.filePath().endsWith(QStringLiteral("/quaddle/defaults.json")));
    EXPECT_TRUE(standard.set(QStringLiteral("probe"), true));
    EXPECT_TRUE(UserDefaults(standard.filePath()).boolForKey(QStringLiteral("probe")));
    // A set alone leaves the value in the journal, so the document itself is only sure to exist
    // after this call.
    EXPECT_TRUE(standard.synchronize());
    EXPECT_TRUE(QFile::exists(standard.filePath()));
}

// JSON has no notation for NaN or infinity, so such numbers are turned away before they touch
// memory or disk.
TEST(UserDefaults, NonFiniteNumbersAreRefusedAndTheKeyKeepsItsValue)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    TestDir dir;
    const auto path = dir.path(QStringLiteral("defaults.json"));
    UserDefaults defaults(path);
    ASSERT_TRUE(defaults.setDouble(QStringLiteral("width"), 640));
    // Covers both floating-point types and values nested in a list or a dictionary, so looking at
    // the outermost value alone would not be enough.
    const QList<QVariant> refused{
        nan,
        infinity,
        -infinity,
        QVariant(std::numeric_limits<float>::quiet_NaN()),
        QVariantList{ 1.0, nan },
        QVariantMap{ { QStringLiteral("height"), infinity } },
    };
    for (const QVariant &value : refused) {
        const auto written = defaults.set(QStringLiteral("width"), value);
        EXPECT_FALSE(written) << value.toString().toStdString();
        EXPECT_FALSE(written.error().isEmpty());
        // Unlike a write that fails on disk, a refused value does not replace the one in memory.
        EXPECT_EQ(defaults.doubleForKey(QStringLiteral("width")), 640);
        EXPECT_FALSE(defaults.set(QStringLiteral("fresh"), value));
        EXPECT_FALSE(defaults.contains(QStringLiteral("fresh")));
    }
    EXPECT_FALSE(defaults.setDouble(QStringLiteral("height"), nan));
    EXPECT_FALSE(defaults.contains(QStringLiteral("height")));

    // Read from the files, to show that no refused value was journalled before the check.
    UserDefaults reread(path);
    EXPECT_EQ(reread.doubleForKey(QStringLiteral("width")), 640);
    EXPECT_FALSE(reread.contains(QStringLiteral("fresh")));
    EXPECT_FALSE(reread.contains(QStringLiteral("height")));

    // A file edited by hand may hold a null, which no set can store.
    TestDir edited;
    UserDefaults withNull(edited.makeFile(QStringLiteral("defaults.json"),
                                          R"({ "width": null, "height": 300 })"));
    // The null counts as an absent key, and it does not make the document corrupt: the height next
    // to it is still read.
    EXPECT_FALSE(withNull.contains(QStringLiteral("width")));
    EXPECT_EQ(withNull.doubleForKey(QStringLiteral("height")), 300);
}

TEST(UserDefaults, ARunOfChangesIsFoldedIntoTheDocumentOnceAfterIt)
{
    using namespace std::chrono_literals;
    // Takes the place of real time, so the delayed fold runs only when the test advances the
    // clock. It is created before the store, which schedules on it.
    platform::ManualClock clock;
    TestDir dir;
    const auto path = dir.path(QStringLiteral("defaults.json"));
    UserDefaults defaults(path);
    // A drag of the popover's grip: a set on every frame.
    for (int width = 600; width < 660; ++width) {
        ASSERT_TRUE(defaults.setDouble(QStringLiteral("popoverWidth"), width));
        EXPECT_EQ(UserDefaults(path).doubleForKey(QStringLiteral("popoverWidth")), width)
                << "each value is in the files when the set returns";
        // Sixty steps of 15 ms are 900 ms in total. The steps are meant to stay within one run,
        // with no fold between them.
        clock.advance(15ms);
    }
    EXPECT_FALSE(QFile::exists(path)) << "no set rewrites the document";
    EXPECT_EQ(clock.pendingCount(), 1u) << "one fold waits for the whole run";

    // The order matters: the clock starts the fold, the wait lets background work finish, the
    // posted events bring its result back to this thread, and the last call runs what that
    // scheduled.
    clock.advance(UserDefaults::syncDelay);
    ASSERT_TRUE(platform::BackgroundWork::waitForDone(10000));
    QCoreApplication::sendPostedEvents();
    clock.runPending();
    EXPECT_EQ(entries(dir.path()), "defaults.json") << "the folded journal is gone";
    QFile document(path);
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    // The loop counts from 600 to 659, so the document must hold the last width and none of the
    // earlier ones.
    EXPECT_EQ(QJsonDocument::fromJson(document.readAll()).object().value("popoverWidth"), 659);

    ASSERT_TRUE(defaults.setBool(QStringLiteral("showInDock"), true));
    // The first fold is finished, so this change has to schedule a new one. Until then it is
    // readable through the journal.
    EXPECT_EQ(clock.pendingCount(), 1u) << "a later change is folded in turn";
    EXPECT_TRUE(UserDefaults(path).boolForKey(QStringLiteral("showInDock")));
}

TEST(UserDefaults, AChangeCutShortByAKillIsPassedOverAndLaterOnesStayWhole)
{
    TestDir dir;
    const auto path = dir.path(QStringLiteral("defaults.json"));
    dir.makeFile(QStringLiteral("defaults.json"), R"({ "kept": "document" })");
    // Three records, one to a line. The first sets a to 1, the second has no v and so removes kept
    // from the document's values, and the third breaks off before its closing brace and line
    // break, as a write cut short would leave it.
    dir.makeFile(QStringLiteral("defaults.json.journal"),
                 "{\"k\":\"a\",\"v\":1}\n{\"k\":\"kept\"}\n{\"k\":\"b\",\"v\":2");
    UserDefaults defaults(path);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("a")), 1);
    EXPECT_FALSE(defaults.contains(QStringLiteral("kept"))) << "a journalled removal";
    EXPECT_FALSE(defaults.contains(QStringLiteral("b"))) << "the line without its end";

    // Appended straight after the unfinished record, this one would share its line and be lost
    // with it, so the store has to deal with the cut end first.
    ASSERT_TRUE(defaults.setDouble(QStringLiteral("c"), 3));
    UserDefaults reread(path);
    EXPECT_EQ(reread.doubleForKey(QStringLiteral("a")), 1);
    // The new record must not complete the broken one either, so b stays absent after the next
    // reading.
    EXPECT_FALSE(reread.contains(QStringLiteral("b")));
    EXPECT_EQ(reread.doubleForKey(QStringLiteral("c")), 3) << "not joined to the cut line";
}

TEST(UserDefaults, AFileThatCannotBeReadIsLeftAsItIsAndValuesLiveInMemory)
{
    // Valid contents, so the permission case differs from a good file only in that it can't be
    // read.
    const QByteArray contents = R"({ "showInDock": true })";
    const struct
    {
        const char *name;
        std::function<void(const QString &)> make;
    } cases[] = {
        { "no read permission",
          [&](const QString &path) {
              QFile file(path);
              ASSERT_TRUE(file.open(QIODevice::WriteOnly));
              file.write(contents);
              file.close();
              // Mode 0200 leaves write permission alone. The store could still write to this file,
              // but must not do so without knowing what it would replace.
              ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
          } },
        { "a named pipe",
          [](const QString &path) {
              // An ordinary open for reading would wait here for a writer, so a hang in the
              // constructor would also show up in this case.
              ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
          } },
        { "a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkdir(path)); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const auto path = dir.path(QStringLiteral("defaults.json"));
        c.make(path);
        // The file's identity is recorded before the store sees it and compared at the end.
        // Reading the status needs no read permission on the file itself.
        struct stat before
        {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

        platform::LogRecorder log;
        UserDefaults defaults(path);
        // Setting a file aside is for contents that were read and found corrupt. Here nothing is
        // known about the contents, so the file stays where it is.
        EXPECT_TRUE(defaults.quarantinedPath().isEmpty());
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().contains(path)) << log.lines().first().toStdString();
        EXPECT_FALSE(defaults.contains(QStringLiteral("showInDock")));

        // The set reports failure on every call of this kind, but the value is still available
        // from memory afterwards.
        const auto written = defaults.set(QStringLiteral("showInDock"), false);
        EXPECT_FALSE(written) << "the value did not reach the file";
        EXPECT_TRUE(defaults.contains(QStringLiteral("showInDock"))) << "kept for this run";

        struct stat after
        {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        // Writing a new file and renaming it over the old one would give a different inode even if
        // the size and mode were the same.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the unread file was not replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        // No journal, temporary file or renamed copy may appear beside the file after the failed
        // set.
        EXPECT_EQ(entries(dir.path()), "defaults.json");
    }
}

namespace {

/// The state after the first `count` sets of the sequence in which set n
/// stores n under "slot<n % slots>".
constexpr int kSlots = 4;

// The keys repeat every four numbers: 4 goes to slot0 again and replaces 0. For numbers from zero
// on, the newest value of each slot can be worked out from the last number alone.
QString slotKey(qint64 n)
{
    return QStringLiteral("slot%1").arg(n % kSlots);
}

/// A child process that stores the sequence from `first` on, reporting each
/// set that returned on the pipe, until it is killed.
[[noreturn]] void runSetter(const QString &path, qint64 first, int reportTo)
{
    // Nobody advances this clock, so no delayed fold starts in the child and the document is
    // rewritten only by the explicit synchronize() below.
    platform::ManualClock clock;
    UserDefaults defaults(path);
    const QByteArray padding(24 * 1024, 'p'); // long writes, so kills land inside them
    for (qint64 n = first;; ++n) {
        // Each failure has its own exit code, which the parent prints. _exit() is used because the
        // child is a copy of the test process and must not run that process's exit handlers.
        if (!defaults.set(slotKey(n), QVariantList{ n, padding }))
            ::_exit(2);
        // Now and then the journal is folded into the document, as the
        // application does a while after a run of changes.
        if (n % 5 == 4 && !defaults.synchronize())
            ::_exit(4);
        // The number is sent only after the set returned, so a number seen by the parent stands
        // for a value that has to survive the kill. Eight bytes are written to a pipe in one
        // piece, so a kill can't leave half a number.
        if (::write(reportTo, &n, sizeof n) != sizeof n)
            ::_exit(3);
    }
}

} // namespace

// Each round forks a child that stores numbers, kills it at a shifting moment and checks the files
// it left. The files are carried over from round to round, so damage done by one kill would also
// show in later rounds.
TEST(UserDefaults, AProcessKilledAtAnyMomentLeavesAWholeFileWithItsLastValues)
{
    TestDir dir;
    const auto path = dir.path(QStringLiteral("quaddle/defaults.json"));
    qint64 next = 0;
    for (int round = 0; round < 24; ++round) {
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            // Does not return, so the child never gets to the parent's checks below. The child
            // starts at the number after the last one found on disk.
            runSetter(path, next, channel[1]);
        }
        ::close(channel[1]);
        // Kill after a varying number of sets, wherever the child then is.
        const int reports = 1 + (round * 7) % 29;
        // The reads below block until the child has sent that many numbers, from 1 up to at most
        // 29. Round 5, for example, waits for 1 + 35 % 29 = 7.
        qint64 lastReported = -1;
        for (int i = 0; i < reports; ++i)
            ASSERT_EQ(::read(channel[0], &lastReported, sizeof lastReported),
                      ssize_t(sizeof lastReported));
        // A varying stretch of work moves the kill across the child's set:
        // building the document, writing it, renaming it into place.
        volatile int work = 0;
        // The remainder is taken before the multiplication, so the 24 rounds use each factor from
        // 0 to 23 once, up to 1,150,000 turns. The volatile counter keeps the loop from being
        // optimized away.
        for (int spin = 0; spin < (round * 5) % 24 * 50000; ++spin)
            work = work + 1;
        ::kill(child, SIGKILL);
        // Waiting comes before the pipe is drained, so the child is certainly gone and can't add
        // any more numbers.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that left through one of its own exit codes had a failing set, fold or report,
        // and the round would prove nothing about kills.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own: " << status;
        // Picks up numbers sent between the last read and the kill. The parent closed its own
        // writing end, so the loop stops at the end of the data instead of blocking.
        qint64 late = 0;
        while (::read(channel[0], &late, sizeof late) == ssize_t(sizeof late))
            lastReported = late;
        ::close(channel[0]);

        UserDefaults after(path);
        // A quarantined file would mean that the kill left a document that can't be parsed.
        ASSERT_TRUE(after.quarantinedPath().isEmpty()) << "round " << round;
        // The highest number in the slots is the last set that reached the disk. Slots not yet
        // written count as -1.
        qint64 last = -1;
        for (int slot = 0; slot < kSlots; ++slot)
            last = std::max(last, after.arrayForKey(slotKey(slot))
                                          .value_or(QVariantList{ -1 })
                                          .value(0)
                                          .toLongLong());
        // The stored number may be ahead of the reported one, since the kill can fall between the
        // set and its report.
        EXPECT_GE(last, lastReported) << "round " << round << ": every set that returned is kept";
        for (int slot = 0; slot < kSlots; ++slot) {
            // The newest set of the slot up to the last one in the file.
            const qint64 expected = last - ((last - slot) % kSlots + kSlots) % kSlots;
            const auto stored = after.arrayForKey(slotKey(slot));
            if (expected < 0) {
                EXPECT_FALSE(stored) << "round " << round << ", slot " << slot;
                continue;
            }
            ASSERT_TRUE(stored) << "round " << round << ", slot " << slot;
            EXPECT_EQ(stored->value(0).toLongLong(), expected)
                    << "round " << round << ", slot " << slot;
        }
        // Continues without a gap or a repeat, on which the calculation of the expected numbers
        // depends in later rounds.
        next = last + 1;
    }
    // Shows that the rounds made real progress, with more numbers stored than there were rounds.
    EXPECT_GT(next, 24);
    // Opened once more after the last kill, since clearing away leftover temporary files is the
    // job of a later instance and not of the killed one.
    UserDefaults reopened(path);
    EXPECT_EQ(QDir(QFileInfo(path).path())
                      .entryList({ QStringLiteral("*.tmp") }, QDir::Files | QDir::Hidden)
                      .join(' ')
                      .toStdString(),
              "")
            << "what killed writers left behind is cleared away";
}
