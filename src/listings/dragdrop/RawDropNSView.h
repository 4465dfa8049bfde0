#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QMimeData;

/// Makes a widget accept drags without taking anything else from it: it
/// filters the widget's drag events only, so clicks, scrolling and item drags
/// still reach the widget and its children. It proposes the operation to
/// every drag it is offered and hands the drop to onPerformDrop.
class RawDropNSView : public QObject
{
    Q_OBJECT

public:
    std::function<void(const QMimeData *)> onEnter;
    std::function<void()> onExit;
    std::function<bool(const QMimeData *)> onPerformDrop;

    /// Attaches to the widget and lives as long as it.
    explicit RawDropNSView(QWidget *target);

    QWidget *target() const { return m_target; }

    /// The pasteboard types a drop target registers, in order. Because
    /// "public.data" and "public.item" are among them, every drag that
    /// carries any data is offered; the import decides what it takes.
    static const QStringList &registeredTypes();
    static bool isOffered(const QMimeData *data);

    /// Move for file URLs, copy while Command is held; copy for every other
    /// content (images, text, web links). What the source offers is not
    /// consulted, and the import applies the same Command rule on drop.
    static Qt::DropAction proposedOperation(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_target;
};
