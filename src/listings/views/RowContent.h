#pragma once

#include <QFont>
#include <QIcon>
#include <QMargins>
#include <QWidget>

/// The look of one row of a list: the item's icon, its name on one line
/// truncated in the middle, and for folders a chevron at the trailing edge;
/// white on the accent colour when selected.
class RowContent : public QWidget
{
    Q_OBJECT

public:
    struct Style
    {
        int iconSize{ 18 };
        int spacing{ 8 };
        QFont font;
        QMargins insets{ 12, 5, 12, 5 };
        /// The chevron is drawn as high as this font's letters.
        QFont chevronFont;
        /// The chevron's colour: the text colour at this opacity, or white
        /// at the selected opacity on a selected row.
        qreal chevronOpacity{ 0.3 };
        qreal selectedChevronOpacity{ 0.3 };
    };

    explicit RowContent(const Style &style, QWidget *parent = nullptr);

    /// The height of a row in the style: the taller of the icon and a line
    /// of text, with the insets.
    static int rowHeight(const Style &style);

    void setItem(const QIcon &icon, const QString &name, bool isDirectory, bool selected);
    void setSelected(bool selected);

    const QString &name() const { return m_name; }
    bool isSelected() const { return m_selected; }
    bool showsChevron() const { return m_isDirectory; }
    /// The colours as drawn now.
    QColor textColor() const;
    QColor backgroundColor() const;
    QColor chevronColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QIcon m_icon;
    QString m_name;
    bool m_isDirectory{ false };
    bool m_selected{ false };
};
