#include "PickerPanel.h"

#include "AppSettings.h"
#include "PanelTitleRow.h"
#include "TitlebarMenu.h"
#include "events/KeyEvent.h"
#include "settings/UserDefaults.h"
#include "windows/FramelessWindowFrame.h"
#include "windows/Screen.h"
#include "windows/WindowFrameAutosave.h"
#include "windows/WindowHints.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

PickerPanel::PickerPanel()
    : PickerPanel(AppSettings::shared(), platform::UserDefaults::standard())
{}

PickerPanel::PickerPanel(AppSettings &settings, platform::UserDefaults &defaults)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_settings(settings)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(kMinimumSize);
    setMaximumSize(kMaximumContentSize.width(),
                   kMaximumContentSize.height() + PanelTitleRow::kHeight);
    // Whatever lies in the panel lies below the title row, also a layout set
    // on the panel itself.
    setContentsMargins(0, PanelTitleRow::kHeight, 0, 0);
    setAutoFillBackground(true);

    m_titleRow = new PanelTitleRow(this);
    connect(m_titleRow, &PanelTitleRow::closeRequested, this, &PickerPanel::orderOut);
    m_frame = new platform::FramelessWindowFrame(this);
    m_frame->setTitleArea(m_titleRow);
    m_titleRow->setAccessory(new TitlebarMenu(m_settings));

    // Made at its first size, with its origin where a window's origin is
    // when nothing placed it (the main screen's bottom left, as placement
    // counts), then at the frame it was left at.
    setGeometry(platform::Screen::fromYUp(QRectF(QPointF(0, 0), QSizeF(kInitialSize))).toRect());
    m_autosave = std::make_unique<platform::WindowFrameAutosave>(this, autosaveName, defaults);
    m_autosave->restore();
    m_settings.updateLayoutMode(width());
}

PickerPanel::~PickerPanel() = default;

void PickerPanel::setContentView(QWidget *view)
{
    if (m_content == view)
        return;
    delete m_content;
    m_content = view;
    if (!view)
        return;
    if (!layout()) {
        auto *contentLayout = new QVBoxLayout(this);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->setSpacing(0);
    }
    layout()->addWidget(view);
}

QWidget *PickerPanel::titlebarAccessory() const
{
    return m_titleRow->accessory();
}

void PickerPanel::setTitlebarAccessory(QWidget *accessory)
{
    m_titleRow->setAccessory(accessory);
}

void PickerPanel::makeKeyAndOrderFront()
{
    show();
    raise();
    activateWindow();
}

void PickerPanel::orderOut()
{
    hide();
}

bool PickerPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton)
            endEditingOutside(press->position());
    }
    return false;
}

void PickerPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    platform::WindowHints::setOnAllDesktops(this, true);
    if (windowHandle() && windowHandle() != m_watchedWindow) {
        m_watchedWindow = windowHandle();
        m_watchedWindow->installEventFilter(this);
    }
}

void PickerPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_titleRow->setGeometry(0, 0, width(), PanelTitleRow::kHeight);
    m_settings.updateLayoutMode(width());
}

void PickerPanel::endEditingOutside(const QPointF &position)
{
    // A press outside the field being edited ends the editing (the field
    // keeps or drops its text as it does on losing the focus); the press
    // itself goes on to what it hit.
    if (!platform::KeyEvent::isEditingText(this))
        return;
    QWidget *field = focusWidget();
    if (!field)
        return;
    const QPoint inField = field->mapFrom(this, position.toPoint());
    if (!field->rect().contains(inField))
        field->clearFocus();
}
