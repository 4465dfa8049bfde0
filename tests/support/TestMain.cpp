#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// CI runs as root, for whom permission bits mean nothing. Dropping the two
// capabilities that bypass them makes the tests meet files as a user would;
// dropping them from the bounding set too keeps the programs the tests start
// (a shell among them) from having them back.
void obeyFilePermissions()
{
    for (int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    __user_cap_header_struct header{ _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
        data[capability / 32].effective &= ~(1u << (capability % 32));
    ::syscall(SYS_capset, &header, data);
}

class PerTestEnvironment : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override { TestEnvironment::beginTest(); }
    void OnTestEnd(const testing::TestInfo &) override { TestEnvironment::endTest(); }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // A private runtime folder, as the session would provide.
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/quaddle-runtime-XXXXXX"));
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    obeyFilePermissions();
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quaddle-tests"));
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestEnvironment);
    return RUN_ALL_TESTS();
}
