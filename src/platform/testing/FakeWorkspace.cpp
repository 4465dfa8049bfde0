/*
 * Appends one record per call, in call order, and gives both opening methods the preset result. An
 * icon's path is stored as a file URL to fit the same record.
 */
#include "testing/FakeWorkspace.h"

namespace platform {

bool FakeWorkspace::open(const QUrl &url)
{
    m_calls.push_back({ Call::open, { url } });
    return m_succeeds;
}

void FakeWorkspace::activateFileViewerSelecting(const QList<QUrl> &urls)
{
    m_calls.push_back({ Call::activateFileViewerSelecting, urls });
}

void FakeWorkspace::iconRequested(const QString &path)
{
    m_calls.push_back({ Call::icon, { QUrl::fromLocalFile(path) } });
}

bool FakeWorkspace::openInTerminal(const QUrl &folder)
{
    m_calls.push_back({ Call::openInTerminal, { folder } });
    return m_succeeds;
}

} // namespace platform
