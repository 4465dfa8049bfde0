/*
 * Sets up the surroundings a drop needs and reads its results back for the tests. The toast and
 * the in-app drop latch are shared by the whole process, so the constructor resets both before a
 * test can drop anything. Notifications are collected from construction on, while the file and
 * toast accessors read the state at the moment of the call.
 */
#pragma once

#include "FolderDidChange.h"
#include "TestDir.h"
#include "ToastCenter.h"
#include "core/NotificationCenter.h"
#include "desktop/Beep.h"
#include "desktop/Keyboard.h"
#include "dragdrop/InAppDropLatch.h"
#include "testing/BeepRecorder.h"
#include "testing/FakeKeyboard.h"
#include "testing/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

/// A drop's whole world: a real folder, virtual time, no modifier held, and
/// records of the beeps, the folder-changed notifications and the toast.
class DropFixture : public testing::Test
{
protected:
    DropFixture()
    {
        ToastCenter::shared().setCurrent(std::nullopt);
        InAppDropLatch::setArmed(false);
        m_observer = platform::NotificationCenter::defaultCenter().addObserver(
                quaddleFolderDidChange(),
                [this](const platform::Notification &n) { m_changed << n.object.toUrl(); });
    }

    ~DropFixture() override { ToastCenter::shared().setCurrent(std::nullopt); }

    std::optional<QString> toastMessage() const
    {
        const auto &toast = ToastCenter::shared().current();
        return toast ? std::optional(toast->message) : std::nullopt;
    }

    std::optional<QString> toastIcon() const
    {
        const auto &toast = ToastCenter::shared().current();
        return toast ? std::optional(toast->icon) : std::nullopt;
    }

    /// The names in a folder of the test folder, sorted.
    QStringList names(const QString &relative = QStringLiteral(".")) const
    {
        // Hidden and System entries are included so that a leftover dot file or a dangling link
        // also shows up.
        return QDir(m_dir.path(relative))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                           QDir::Name);
    }

    QByteArray contents(const QString &relative) const
    {
        QFile file(m_dir.path(relative));
        // The marker keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    platform::ManualClock m_clock;
    platform::BeepRecorder m_beeps;
    platform::FakeKeyboard m_keyboard;
    TestDir m_dir;
    QList<QUrl> m_changed;
    // Declared after m_changed, so it is destroyed before the list its callback writes to.
    platform::ObserverToken m_observer;
};
