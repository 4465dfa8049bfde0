#pragma once

#include "Binding.h"

#include <QPixmap>
#include <QWidget>

class NoAutoFocusSearchField;
class QLabel;

/// The toolbar's search box: the magnifier and the search field on a
/// rounded control background, outlined in the accent colour while the
/// search is being edited and with a hairline otherwise.
class ToolbarSearchBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFieldWidth = 140;
    static constexpr int kInset = 8;
    static constexpr int kSpacing = 4;
    static constexpr qreal kCornerRadius = 6;
    static constexpr qreal kFocusedOutline = 2;
    static constexpr qreal kOutline = 0.5;

    ToolbarSearchBox(Binding<QString> text, Binding<bool> isFocused, qreal height,
                     QWidget *parent = nullptr);

    NoAutoFocusSearchField *searchField() const { return m_field; }

    /// Draws the outline for the focus flag and brings the field up to date.
    void update(Binding<QString> text, Binding<bool> isFocused);

    bool showsFocus() const { return m_focused; }
    QColor outlineColor() const;
    qreal outlineWidth() const { return m_focused ? kFocusedOutline : kOutline; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /// What the box's drawing depends on.
    struct Look
    {
        QSize size;
        qreal pixelRatio{ 1 };
        QRgb fill{ 0 };
        QRgb outline{ 0 };
        qreal outlineWidth{ 0 };
        bool operator==(const Look &) const = default;
    };
    QPixmap drawn(const Look &look) const;

    NoAutoFocusSearchField *m_field{ nullptr };
    QLabel *m_magnifier{ nullptr };
    bool m_focused{ false };
    Look m_look;
    QPixmap m_box;
};
