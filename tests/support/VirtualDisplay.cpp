/*
 * Starts an Xvfb server, reads back the display number it chose and runs xdotool against it. The
 * constructor leaves either a name or an error behind, and the destructor ends a server that is
 * still running.
 */
#include "VirtualDisplay.h"

#include <QStandardPaths>

VirtualDisplay::VirtualDisplay()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return;
    }
    // The server writes its display number to the descriptor once it takes
    // clients: standard output here.
    m_server.start(program,
                   { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1024x768x24") });
    QByteArray output;
    // The 10 seconds limit a single wait, not the whole loop; a timeout or the server's exit ends
    // it too.
    while (!output.contains('\n') && m_server.waitForReadyRead(10000))
        output += m_server.readAllStandardOutput();
    const QByteArray number = output.trimmed();
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb did not start: ")
                  + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    // Output of "7\n" gives the name ":7".
    m_name = ':' + number;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    // A server that has not gone after 5 seconds is killed, and the last wait collects it before
    // the QProcess is destroyed.
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished(5000);
}

bool VirtualDisplay::xdotool(const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the child alone, so the test process keeps its own display.
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}
