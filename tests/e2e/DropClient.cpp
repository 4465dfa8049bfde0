// A small X client for the end-to-end run: another application's window that
// files can be dragged into, and that can drag a file out itself. Everything
// it sees is written to an event log, one JSON object per line, so that the
// harness can wait for each step of a drag instead of guessing at times.
//
//   quaddle-e2e-dropclient --log FILE [--title TEXT] [--frame X,Y,W,H] [--drag PATH]
//
// Without --drag the window is a drop target: it accepts text/uri-list as a
// copy and logs the bytes it was given. With --drag a press and a move in the
// window start a drag of PATH as a file URL, offering copy and move.

#include <QApplication>
#include <QCommandLineParser>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

const char *uriListType = "text/uri-list";

QString actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return QStringLiteral("copy");
    case Qt::MoveAction:
        return QStringLiteral("move");
    case Qt::LinkAction:
        return QStringLiteral("link");
    default:
        return QStringLiteral("none");
    }
}

class EventLog
{
public:
    explicit EventLog(const QString &path)
        : m_file(path)
    {}

    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Append); }

    void write(const QString &event, QJsonObject fields = {})
    {
        fields.insert(QStringLiteral("event"), event);
        m_file.write(QJsonDocument(fields).toJson(QJsonDocument::Compact));
        m_file.write("\n");
        m_file.flush();
    }

private:
    QFile m_file;
};

class ClientWindow : public QWidget
{
public:
    ClientWindow(EventLog &log, const QString &dragPath)
        : m_log(log)
        , m_dragPath(dragPath)
    {
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(dragPath.isEmpty() ? QStringLiteral("Drop files here")
                                                    : QStringLiteral("Drag me: %1").arg(dragPath));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
        setAcceptDrops(dragPath.isEmpty());
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window,
                         dragPath.isEmpty() ? QColor(0xd8, 0xe8, 0xf8) : QColor(0xf8, 0xe8, 0xd0));
        setPalette(colours);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (!m_announced) {
            m_announced = true;
            m_log.write(QStringLiteral("shown"),
                        { { QStringLiteral("window"), QString::number(winId()) } });
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_pressPosition = event->position().toPoint();
            m_pressed = true;
            m_log.write(QStringLiteral("press"));
        }
    }

    void mouseReleaseEvent(QMouseEvent *) override { m_pressed = false; }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_pressed || m_dragPath.isEmpty())
            return;
        if ((event->position().toPoint() - m_pressPosition).manhattanLength()
            < QApplication::startDragDistance())
            return;
        m_pressed = false;
        startDrag();
    }

    void dragEnterEvent(QDragEnterEvent *event) override
    {
        const bool wanted = event->mimeData()->hasFormat(QString::fromLatin1(uriListType));
        m_log.write(QStringLiteral("drag-enter"),
                    { { QStringLiteral("formats"), event->mimeData()->formats().join(u' ') },
                      { QStringLiteral("accepted"), wanted } });
        if (wanted) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    }

    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (!event->mimeData()->hasFormat(QString::fromLatin1(uriListType)))
            return;
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // Every move is logged: a source sends the next position only once
        // it has the answer to the last, so a second one means the source
        // knows the drop would be taken.
        m_log.write(QStringLiteral("drag-over"));
    }

    void dragLeaveEvent(QDragLeaveEvent *) override { m_log.write(QStringLiteral("drag-leave")); }

    void dropEvent(QDropEvent *event) override
    {
        const QByteArray uris = event->mimeData()->data(QString::fromLatin1(uriListType));
        event->setDropAction(Qt::CopyAction);
        event->accept();
        m_log.write(QStringLiteral("drop"),
                    { { QStringLiteral("uri-list"), QString::fromUtf8(uris) } });
    }

private:
    void startDrag()
    {
        auto *drag = new QDrag(this);
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({ QUrl::fromLocalFile(m_dragPath) });
        drag->setMimeData(mime.release());
        QObject::connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
            m_log.write(QStringLiteral("drag-action"),
                        { { QStringLiteral("action"), actionName(action) } });
        });
        m_log.write(QStringLiteral("drag-start"));
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        m_log.write(QStringLiteral("drag-end"),
                    { { QStringLiteral("action"), actionName(result) } });
    }

    EventLog &m_log;
    QString m_dragPath;
    QPoint m_pressPosition;
    bool m_pressed = false;
    bool m_announced = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quaddle-e2e-dropclient"));

    QCommandLineParser parser;
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Event log"),
                                       QStringLiteral("file"));
    const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("Window title"),
                                         QStringLiteral("text"),
                                         QStringLiteral("Quaddle test client"));
    const QCommandLineOption frameOption(QStringLiteral("frame"),
                                         QStringLiteral("Window geometry x,y,width,height"),
                                         QStringLiteral("rect"));
    const QCommandLineOption dragOption(
            QStringLiteral("drag"), QStringLiteral("Drag this file out instead of taking drops"),
            QStringLiteral("path"));
    parser.addOptions({ logOption, titleOption, frameOption, dragOption });
    parser.addHelpOption();
    parser.process(app);

    if (!parser.isSet(logOption)) {
        std::fprintf(stderr, "quaddle-e2e-dropclient: --log is required\n");
        return 2;
    }
    EventLog log(parser.value(logOption));
    if (!log.open()) {
        std::fprintf(stderr, "quaddle-e2e-dropclient: cannot write the log\n");
        return 2;
    }

    ClientWindow window(log, parser.value(dragOption));
    window.setWindowTitle(parser.value(titleOption));
    const QStringList rect = parser.value(frameOption).split(u',');
    if (rect.size() == 4)
        window.setGeometry(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt());
    else
        window.resize(320, 240);
    window.show();
    return QApplication::exec();
}
