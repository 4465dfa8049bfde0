#pragma once

#include <QList>
#include <QPair>
#include <QUrl>
#include <QWidget>

#include <optional>

class DragHostView;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ThumbnailView;
class TruncatedLabel;

/// The 220-point column on the right of the full browser that describes the
/// focused item: a large thumbnail that drags as the item, shows it in Quick
/// Look on a click and opens it on a double click, the item's name, and its
/// kind, dimensions, size and modification date, those it has. With nothing
/// focused it says "No Selection". Its facts are read afresh every time the
/// browser hands it the selection.
class InspectorPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 220;
    static constexpr int kInset = 12;
    static constexpr int kSpacing = 10;
    static constexpr int kThumbnailHeight = 170;
    static constexpr int kNameSize = 12;
    static constexpr int kFactSize = 11;
    static constexpr int kFactSpacing = 4;
    static constexpr int kMaximumLines = 3;

    explicit InspectorPane(QWidget *parent = nullptr);

    const std::optional<QUrl> &selection() const { return m_selection; }
    /// Describes the item, reading its facts again.
    void setSelection(const std::optional<QUrl> &selection);

    bool showsNoSelection() const;
    /// The facts shown, label and value, in order.
    QList<QPair<QString, QString>> facts() const;
    QString name() const;
    ThumbnailView *thumbnail() const { return m_thumbnail; }
    DragHostView *thumbnailHost() const { return m_thumbnailHost; }

    /// The fact rows of the item in order, as the inspector and the info
    /// popover show them: "Kind", "Dimensions", "Size", "Modified", each only
    /// when the item has it.
    static QList<QPair<QString, QString>> metadata(const QUrl &url);

private:
    void showFacts(const QUrl &url);

    std::optional<QUrl> m_selection;
    QLabel *m_noSelection{ nullptr };
    QScrollArea *m_scroll{ nullptr };
    DragHostView *m_thumbnailHost{ nullptr };
    ThumbnailView *m_thumbnail{ nullptr };
    TruncatedLabel *m_name{ nullptr };
    QVBoxLayout *m_facts{ nullptr };
    QList<QPair<QString, QString>> m_shownFacts;
};
