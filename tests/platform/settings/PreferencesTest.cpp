#include "settings/Preferences.h"
#include "TestEnvironment.h"
#include "testing/PropertyListWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

using platform::FakePreferences;
using platform::Preferences;
using platform::PropertyList;
using platform::PropertyListWriter;

namespace {

const QString kDomain = QStringLiteral("com.example.viewer");

void writeDomain(const QByteArray &contents)
{
    const QString path = Preferences::domainFilePath(kDomain);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

} // namespace

TEST(Preferences, ReadsTheDomainFileUnderHomeInBothForms)
{
    EXPECT_EQ(Preferences::domainFilePath(kDomain),
              TestEnvironment::home() + "/Library/Preferences/com.example.viewer.plist");
    const QVariantMap values{ { "History", QStringList{ "/a", "/b" } }, { "Count", qint64(3) } };
    for (auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
        writeDomain(*PropertyListWriter::write(values, format));
        EXPECT_EQ(Preferences::appValue("History", kDomain), QVariant(QVariantList{ "/a", "/b" }));
        EXPECT_EQ(Preferences::appValue("Count", kDomain), QVariant(qint64(3)));
        EXPECT_FALSE(Preferences::appValue("Missing", kDomain));
        EXPECT_FALSE(Preferences::appValue("History", "com.example.other"));
    }
}

TEST(Preferences, MissingUnreadableOrMalformedFilesGiveNoValue)
{
    EXPECT_FALSE(Preferences::appValue("History", kDomain)) << "no file at all";
    const QList<QByteArray> broken{
        QByteArray(),
        QByteArray("bplist00 truncated"),
        QByteArray("<plist><dict><key>History</key>"),
        *PropertyListWriter::writeBinary(QVariantList{ "History" }),
    };
    for (const auto &contents : broken) {
        writeDomain(contents);
        EXPECT_FALSE(Preferences::appValue("History", kDomain)) << contents.left(20).constData();
    }
    writeDomain(*PropertyListWriter::writeBinary(QVariantMap{ { "History", true } }));
    QFile::setPermissions(Preferences::domainFilePath(kDomain), QFileDevice::WriteOwner);
    EXPECT_FALSE(Preferences::appValue("History", kDomain)) << "unreadable";
}

TEST(Preferences, FakeAnswersInsteadOfTheFilesWhileItLives)
{
    writeDomain(*PropertyListWriter::writeBinary(QVariantMap{ { "History", "from file" } }));
    {
        FakePreferences fake;
        EXPECT_FALSE(Preferences::appValue("History", kDomain));
        fake.setValue("History", kDomain, "faked");
        EXPECT_EQ(Preferences::appValue("History", kDomain), QVariant("faked"));
        EXPECT_FALSE(Preferences::appValue("History", "com.example.other"));
        fake.removeValue("History", kDomain);
        EXPECT_FALSE(Preferences::appValue("History", kDomain));
    }
    EXPECT_EQ(Preferences::appValue("History", kDomain), QVariant("from file"));
}
