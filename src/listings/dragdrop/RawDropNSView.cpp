/*
 * Routes a widget's drag events to callbacks through an event filter. A drag that carries at least
 * one format is accepted on entry, its operation is worked out again on each move and once more at
 * the drop, and the result of onPerformDrop then decides whether the drop is accepted. The
 * target's drag events stop here, while its other events pass through.
 */
#include "dragdrop/RawDropNSView.h"

#include "desktop/Keyboard.h"
#include "desktop/Pasteboard.h"

#include <QDropEvent>
#include <QMimeData>

RawDropNSView::RawDropNSView(QWidget *target)
    : QObject(target)
    , m_target(target)
{
    // Qt delivers drag events only to widgets that accept drops, so without this the filter would
    // see none.
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

const QStringList &RawDropNSView::registeredTypes()
{
    using platform::PasteboardType;
    using platform::PasteboardTypes;
    static const QStringList types = [] {
        QStringList list;
        for (PasteboardType type :
             { PasteboardType::fileURL, PasteboardType::URL, PasteboardType::png,
               PasteboardType::tiff, PasteboardType::pdf, PasteboardType::rtf, PasteboardType::html,
               PasteboardType::string }) {
            list.append(PasteboardTypes::identifier(type));
        }
        // Some of these repeat a type above; the list is registered as it is.
        for (const char *identifier :
             { "public.utf8-plain-text", "public.image", "public.jpeg", "public.gif", "public.heic",
               "public.url", "public.data", "public.item" }) {
            list.append(QString::fromLatin1(identifier));
        }
        return list;
    }();
    return types;
}

bool RawDropNSView::isOffered(const QMimeData *data)
{
    return data && !data->formats().isEmpty();
}

Qt::DropAction RawDropNSView::proposedOperation(const QMimeData *data)
{
    // Read as the import reads them, so that the cursor and the outcome agree.
    using platform::Pasteboard;
    // Null data and data without file URLs both end here, so Command has no effect on them.
    if (!data || Pasteboard::readURLs(data, Pasteboard::URLReading::fileURLsOnly).isEmpty())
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
        enter->setDropAction(proposedOperation(enter->mimeData()));
        enter->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        // Working this out on each move lets the cursor follow Command being pressed or released
        // in mid-drag.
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
        // The copy keeps the callable alive while it runs, even if the drop replaces onPerformDrop
        // or deletes this object; after the call only the event and locals are used.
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
