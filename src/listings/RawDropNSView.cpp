/*
 * Turns a widget into a drop target by filtering its drag events, so the widget needs no subclass.
 * The callbacks onEnter, onExit and onPerformDrop carry the outcome to the owner. A drag passes
 * through enter, moves, then either leave or drop, and the copy-or-move choice is worked out again
 * at each step from the payload and the keys held.
 */
#include "RawDropNSView.h"

#include "Keyboard.h"

#include <QDropEvent>
#include <QMimeData>

RawDropNSView::RawDropNSView(QWidget *target)
    : QObject(target)
    , m_target(target)
{
    // Qt sends drag events only to widgets that accept drops, so without this the filter would see
    // none.
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

const QStringList &RawDropNSView::registeredTypes()
{
    static const QStringList types{
        QStringLiteral("public.file-url"),
        QStringLiteral("public.url"),
        QStringLiteral("public.png"),
        QStringLiteral("public.tiff"),
        QStringLiteral("com.adobe.pdf"),
        QStringLiteral("public.rtf"),
        QStringLiteral("public.html"),
        QStringLiteral("public.utf8-plain-text"),
        QStringLiteral("public.utf8-plain-text"),
        QStringLiteral("public.image"),
        QStringLiteral("public.jpeg"),
        QStringLiteral("com.compuserve.gif"),
        QStringLiteral("public.heic"),
        QStringLiteral("public.url"),
        QStringLiteral("public.data"),
        QStringLiteral("public.item"),
    };
    return types;
}

bool RawDropNSView::isOffered(const QMimeData *data)
{
    return data && !data->formats().isEmpty();
}

Qt::DropAction RawDropNSView::proposedOperation(const QMimeData *data)
{
    // One local file among the URLs is enough. Web links, text or null data give a copy; local
    // files give a move, or a copy while command is held.
    bool hasFileURLs = false;
    if (data && data->hasUrls()) {
        for (const QUrl &url : data->urls())
            hasFileURLs = hasFileURLs || url.isLocalFile();
    }
    if (!hasFileURLs)
        return Qt::CopyAction;
    const bool command
            = platform::Keyboard::currentModifierFlags() & platform::ModifierFlag::command;
    return command ? Qt::CopyAction : Qt::MoveAction;
}

bool RawDropNSView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        if (!isOffered(enter->mimeData())) {
            enter->ignore();
            return true;
        }
        if (onEnter)
            onEnter(enter->mimeData());
        // accept() keeps the action set here, whereas acceptProposedAction() would put the
        // source's own proposal back.
        enter->setDropAction(proposedOperation(enter->mimeData()));
        enter->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        move->setDropAction(proposedOperation(move->mimeData()));
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        if (onExit)
            onExit();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Read before the drop runs: the import may change what is on screen.
        const Qt::DropAction operation = proposedOperation(drop->mimeData());
        // Called through a copy, so the callable outlives a drop that replaces or deletes this
        // object; afterwards only the event is used.
        const auto perform = onPerformDrop;
        if (perform && perform(drop->mimeData())) {
            drop->setDropAction(operation);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}
