#pragma once

#include "windows/Popover.h"

#include <QPointer>
#include <QToolButton>
#include <QUrl>

class InfoPopoverContent;

/// The info button at the end of a mini-browser row: a click opens a
/// popover beside it with the item's thumbnail, name and facts, and leaves
/// the selection as it was; a click outside closes the popover again.
class InfoButton : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 12;

    InfoButton(const QUrl &url, bool isSelected, QWidget *parent = nullptr);
    ~InfoButton() override;

    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url);
    bool isSelected() const { return m_selected; }
    /// White on a selected row, the secondary colour otherwise.
    void setSelected(bool selected);
    QColor symbolColor() const;

    bool isShowing() const { return m_showing; }
    platform::Popover *popover() const { return m_popover; }
    InfoPopoverContent *content() const;

private:
    void toggle();
    void setShowing(bool showing);
    void updateSymbol();

    QUrl m_url;
    bool m_selected{ false };
    bool m_showing{ false };
    QPointer<platform::Popover> m_popover;
};
