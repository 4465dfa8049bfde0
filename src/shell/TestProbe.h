#pragma once

#include <QJsonObject>
#include <QObject>
#include <QStringList>

class QLocalServer;

/// What the end-to-end run cannot see from outside the process: the browser
/// state, the toasts, which window is which, and where the controls are.
/// It exists only when QUADDLE_E2E_PROBE names a socket path: then a client
/// that connects there and sends a line gets one line of JSON back (see
/// describe()). In any other run nothing is created and nothing listens.
class TestProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kEnvironmentVariable = "QUADDLE_E2E_PROBE";

    /// Starts the probe when the environment asks for it; a second instance
    /// of the application, which finds the socket taken, starts none.
    static void startIfRequested();

    explicit TestProbe(QObject *parent = nullptr);
    ~TestProbe() override;

    /// Listens on the socket path; false when it is taken or cannot be made.
    bool listen(const QString &path);

    /// The snapshot a client gets:
    /// - "state": the browser's current folder, focused item and selected set;
    /// - "toasts": every toast message shown so far, in order, and "toast",
    ///   the one shown now (or null);
    /// - "browserShows", "browserHides": how often a window of the browser
    ///   (the panel or the popover) was shown and hidden;
    /// - "dragging": whether a drag this application started is running;
    /// - "windows": every top-level widget with its X window id, class,
    ///   title, geometry, visibility and whether it is one of the browser's;
    /// - "widgets": the visible buttons, text fields, items (with their URL),
    ///   drop highlights (with their levels, and their item's URL), root
    ///   views (mini or full, cross-fading or not), toast cards (with how far
    ///   they have come in) and shortcut recorders, with their rectangles on
    ///   the screen.
    QJsonObject describe() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answer();

    QLocalServer *m_server = nullptr;
    QStringList m_toasts;
    int m_browserShows = 0;
    int m_browserHides = 0;
};
