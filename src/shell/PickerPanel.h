#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class AppSettings;
class PanelTitleRow;

namespace platform {
class FramelessWindowFrame;
class UserDefaults;
class WindowFrameAutosave;
} // namespace platform

/// The floating panel's own top-level window class. The browser-window test
/// recognises the panel by this class, so the browser must live in an
/// instance of it (or of a subclass).
///
/// It floats above other windows on every desktop, draws its own title row
/// (a close button and, at the trailing end, the title-bar accessory) and is
/// moved by that row and resized by its edges through the window manager.
/// Its frame is kept under the autosave name "QuaddlePanel" and brought back
/// onto a screen that still exists. Its content (contentView(), or any
/// layout set on it) lies below the title row.
class PickerPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kInitialSize{ 720, 460 };
    /// The frame's smallest size and the content's largest.
    static constexpr QSize kMinimumSize{ 280, 300 };
    static constexpr QSize kMaximumContentSize{ 1400, 1000 };
    static inline const QString autosaveName = QStringLiteral("QuaddlePanel");

    /// A panel of the shared settings, keeping its frame in the standard
    /// user defaults.
    PickerPanel();
    PickerPanel(AppSettings &settings, platform::UserDefaults &defaults);
    ~PickerPanel() override;

    /// The view below the title row; the panel takes it over.
    QWidget *contentView() const { return m_content; }
    void setContentView(QWidget *view);

    /// The control at the trailing end of the title row.
    QWidget *titlebarAccessory() const;
    void setTitlebarAccessory(QWidget *accessory);
    PanelTitleRow *titleRow() const { return m_titleRow; }

    /// Shows the panel in front, with the keyboard focus.
    void makeKeyAndOrderFront();
    /// Hides the panel; it is never destroyed by it.
    void orderOut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void endEditingOutside(const QPointF &position);

    AppSettings &m_settings;
    PanelTitleRow *m_titleRow{ nullptr };
    QPointer<QWidget> m_content;
    platform::FramelessWindowFrame *m_frame{ nullptr };
    std::unique_ptr<platform::WindowFrameAutosave> m_autosave;
    QPointer<QWindow> m_watchedWindow;
};
