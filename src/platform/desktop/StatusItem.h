#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class QMenu;
class QMimeData;

namespace platform {

/// The application's item in the desktop's status area: a tray icon, of
/// the StatusNotifier kind or of the older XEmbed kind, whichever the
/// desktop hosts. Under a platform without any tray (offscreen) it keeps
/// its state and shows nothing.
///
/// A tray icon of the XEmbed kind is a small window of this application
/// inside the tray, so drags entering it reach the application and are
/// reported; the icon never takes the drop. A StatusNotifier tray draws the
/// icon itself: no drag reaches the application, and the icon's rectangle
/// is not known, so hosts are placed at the cursor instead (anchorRect()).
class StatusItem : public QObject
{
    Q_OBJECT

public:
    enum class Button { left, right };

    /// What makes status items in place of the desktop while one is
    /// installed with ScopedOverride<StatusItem::Override>.
    class Override
    {
    public:
        virtual ~Override() = default;
        virtual std::unique_ptr<StatusItem> make() = 0;
    };

    /// The desktop's item, not yet visible.
    static std::unique_ptr<StatusItem> create();

    ~StatusItem() override;

    QIcon image() const { return m_image; }
    virtual void setImage(const QIcon &image);
    /// The text that names the item to the user and to assistive tools.
    QString toolTip() const { return m_toolTip; }
    virtual void setToolTip(const QString &toolTip);
    bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible);

    /// The icon's rectangle on screen, in global coordinates; empty when the
    /// tray does not tell it, or has not placed the icon yet.
    virtual QRect geometry() const { return {}; }
    /// Whether drags entering the icon reach the application.
    virtual bool reportsDrags() const { return false; }
    /// What a host hangs from: the icon's rectangle, or, when that is not
    /// known, a point's rectangle at the mouse cursor.
    QRect anchorRect() const;

    /// Shows the menu under the icon (at the cursor when its rectangle is
    /// not known) and returns when the menu has closed.
    virtual void popUpMenu(QMenu &menu);

Q_SIGNALS:
    void clicked(platform::StatusItem::Button button);
    /// A drag entered the icon. It is refused: the icon takes no drop.
    void dragEntered(const QMimeData &data);
    /// The tray placed the icon, so geometry() tells where it is now. An
    /// XEmbed tray places it a moment after it is shown: a host hung from
    /// the item before then hangs from the cursor until this comes.
    void geometryChanged();

protected:
    StatusItem() = default;

private:
    QIcon m_image;
    QString m_toolTip;
    bool m_visible{ false };
};

} // namespace platform
