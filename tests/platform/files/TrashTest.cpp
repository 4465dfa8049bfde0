#include "files/Trash.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

using platform::Trash;

namespace {

/// Sets a variable for one case and puts the old value back.
class EnvironmentValue
{
public:
    EnvironmentValue(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(Trash, IsTheFilesFolderOfTheDataHomesTrash)
{
    const struct
    {
        QByteArray dataHome;
        QByteArray home;
        std::optional<QString> folder;
    } cases[] = {
        { "/data/me", "/home/me", QStringLiteral("file:///data/me/Trash/files/") },
        { "/data/me/", "/home/me", QStringLiteral("file:///data/me/Trash/files/") },
        { "", "/home/me", QStringLiteral("file:///home/me/.local/share/Trash/files/") },
        { "relative/data", "/home/me",
          QStringLiteral("file:///home/me/.local/share/Trash/files/") },
        { "", "", std::nullopt },
    };
    for (const auto &row : cases) {
        EnvironmentValue dataHome("XDG_DATA_HOME", row.dataHome);
        EnvironmentValue home("HOME", row.home);
        const auto folder = Trash::filesFolder();
        EXPECT_EQ(folder.has_value(), row.folder.has_value()) << row.dataHome.constData();
        if (folder && row.folder) {
            EXPECT_EQ(*folder, QUrl(*row.folder)) << row.dataHome.constData();
        }
    }
}

TEST(Trash, FollowsTheTestsOwnDataHome)
{
    const auto folder = Trash::filesFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->toLocalFile(), TestEnvironment::dataHome() + QStringLiteral("/Trash/files/"));
}

} // namespace
