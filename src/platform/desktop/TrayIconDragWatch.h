#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMimeData;

namespace platform {

/// Makes a window report the drags that enter it without ever taking one:
/// the tray icon's window, which the window system then names as a drop
/// target (XdndAware), so a drag passing over the icon is seen.
class TrayIconDragWatch : public QObject
{
public:
    using Handler = std::function<void(const QMimeData &data)>;

    TrayIconDragWatch(QWidget *window, Handler handler);
    ~TrayIconDragWatch() override;

    QWidget *window() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
};

} // namespace platform
