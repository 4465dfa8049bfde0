#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <memory>

/// Synthesized drag events, delivered as the platform would deliver them
/// to the widget under the pointer. Each returns whether the widget
/// accepted, and the operation it answered. As in a real drag, moves, the
/// leave and the drop reach only the widget that accepted the last enter.
struct DragAnswer
{
    bool accepted{ false };
    Qt::DropAction action{ Qt::IgnoreAction };
};

constexpr Qt::DropActions kOfferedByFileManagers = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

/// Delivers one enter, move or drop event over the widget's centre.
template<typename Event>
DragAnswer sendDragEvent(QWidget *widget, const QMimeData *data, Qt::KeyboardModifiers modifiers)
{
    Event event(widget->rect().center(), kOfferedByFileManagers, data, Qt::LeftButton, modifiers);
    event.ignore();
    QApplication::sendEvent(widget, &event);
    return { event.isAccepted(), event.dropAction() };
}

inline DragAnswer sendDragEnter(QWidget *widget, const QMimeData *data,
                                Qt::KeyboardModifiers modifiers = {})
{
    return sendDragEvent<QDragEnterEvent>(widget, data, modifiers);
}

inline DragAnswer sendDragMove(QWidget *widget, const QMimeData *data,
                               Qt::KeyboardModifiers modifiers = {})
{
    return sendDragEvent<QDragMoveEvent>(widget, data, modifiers);
}

inline void sendDragLeave(QWidget *widget)
{
    QDragLeaveEvent event;
    QApplication::sendEvent(widget, &event);
}

inline DragAnswer sendDrop(QWidget *widget, const QMimeData *data,
                           Qt::KeyboardModifiers modifiers = {})
{
    return sendDragEvent<QDropEvent>(widget, data, modifiers);
}

inline std::unique_ptr<QMimeData> fileDrag(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}
