/*
 * Checks the reading of single values from property list files in the preferences folder under
 * home. Most tests write a domain file, then ask Preferences::appValue(), whose result has three
 * outcomes: a value, no value, or an error. A missing file or key is no value, while a file that
 * exists but can't be used is an error. The last test puts a FakePreferences in front of the files
 * for the length of a scope.
 */
#include "settings/Preferences.h"
#include "TestEnvironment.h"
#include "testing/FakePreferences.h"
#include "testing/PropertyListWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::FakePreferences;
using platform::Preferences;
using platform::PropertyList;
using platform::PropertyListWriter;

namespace {

const QString kDomain = QStringLiteral("com.example.viewer");

// Replaces the whole domain file, so a test can call it repeatedly and see only the newest
// contents.
void writeDomain(const QByteArray &contents)
{
    const QString path = Preferences::domainFilePath(kDomain);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

/// The value as read without an error.
std::optional<QVariant> found(const QString &key, const QString &domain)
{
    // Separates the two layers of the result: an error fails the test, and what remains is either
    // the value or nullopt for an absent one.
    const auto value = Preferences::appValue(key, domain);
    EXPECT_TRUE(value) << value.error().toStdString();
    return value.valueOr(std::nullopt);
}

} // namespace

TEST(Preferences, ReadsTheDomainFileUnderHomeInBothForms)
{
    EXPECT_EQ(Preferences::domainFilePath(kDomain),
              TestEnvironment::home() + "/Library/Preferences/com.example.viewer.plist");
    // The list goes in as a QStringList but is expected back as a QVariantList, because reading
    // does not narrow an array to strings.
    const QVariantMap values{ { "History", QStringList{ "/a", "/b" } }, { "Count", qint64(3) } };
    for (auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
        writeDomain(*PropertyListWriter::write(values, format));
        EXPECT_EQ(found("History", kDomain), QVariant(QVariantList{ "/a", "/b" }));
        EXPECT_EQ(found("Count", kDomain), QVariant(qint64(3)));
        EXPECT_EQ(found("Missing", kDomain), std::nullopt);
        EXPECT_EQ(found("History", "com.example.other"), std::nullopt) << "no such file";
    }
}

TEST(Preferences, UnreadableOrMalformedFilesAreErrors)
{
    // The first three are empty or cut short. The last is a well-formed list, refused because a
    // domain file must have a dictionary at its root.
    const QList<QByteArray> broken{
        QByteArray(),
        QByteArray("bplist00 truncated"),
        QByteArray("<plist><dict><key>History</key>"),
        *PropertyListWriter::writeBinary(QVariantList{ "History" }),
    };
    for (const auto &contents : broken) {
        writeDomain(contents);
        const auto value = Preferences::appValue("History", kDomain);
        EXPECT_FALSE(value) << contents.left(20).constData();
        // The error starts with the file's path, so a message shown or logged by itself tells
        // which file is at fault.
        EXPECT_TRUE(value.error().startsWith(Preferences::domainFilePath(kDomain)))
                << value.error().toStdString();
    }
    // The contents are valid this time, so only the missing read permission can cause the error.
    writeDomain(*PropertyListWriter::writeBinary(QVariantMap{ { "History", true } }));
    QFile::setPermissions(Preferences::domainFilePath(kDomain), QFileDevice::WriteOwner);
    EXPECT_FALSE(Preferences::appValue("History", kDomain)) << "unreadable";
}

TEST(Preferences, OnlyARegularFileIsOpened)
{
    const QString path = Preferences::domainFilePath(kDomain);
    QDir().mkpath(QFileInfo(path).path());
    // A pipe with no writer would hold the main thread for as long as the
    // reading waits.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const auto fromPipe = Preferences::appValue("History", kDomain);
    EXPECT_FALSE(fromPipe);
    EXPECT_TRUE(fromPipe.error().startsWith(path)) << fromPipe.error().toStdString();
    // The pipe has to go first, since the folder is made under the same name.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_FALSE(Preferences::appValue("History", kDomain)) << "a folder";
}

TEST(Preferences, FakeAnswersInsteadOfTheFilesWhileItLives)
{
    writeDomain(*PropertyListWriter::writeBinary(QVariantMap{ { "History", "from file" } }));
    {
        // The file written above still holds a value, so nullopt here shows that the fake does not
        // fall through to the disk for keys it lacks.
        FakePreferences fake;
        EXPECT_EQ(std::nullopt, found("History", kDomain));
        fake.setValue("History", kDomain, "faked");
        EXPECT_EQ(found("History", kDomain), QVariant("faked"));
        EXPECT_EQ(std::nullopt, found("History", "com.example.other"));
        fake.removeValue("History", kDomain);
        EXPECT_EQ(std::nullopt, found("History", kDomain));
    }
    // The end of the block destroyed the fake, and the untouched file answers again.
    EXPECT_EQ(found("History", kDomain), QVariant("from file"));
}
