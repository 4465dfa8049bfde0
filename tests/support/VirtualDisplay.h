#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

/// An X server of its own for one test (Xvfb on a free display number), so
/// that key grabs, root-window properties and client messages are tested
/// against a real server and never the user's display.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    /// False when Xvfb is not installed or did not start; the reason is in
    /// error().
    bool isRunning() const { return !m_name.isEmpty(); }
    QString error() const { return m_error; }
    /// The display's name, ":7".
    QByteArray name() const { return m_name; }

    /// Runs xdotool against this display (keys go through the XTEST
    /// extension, as a real keyboard's would) and waits for it; true when it
    /// succeeded.
    bool xdotool(const QStringList &arguments) const;

private:
    QProcess m_server;
    QByteArray m_name;
    QString m_error;
};
