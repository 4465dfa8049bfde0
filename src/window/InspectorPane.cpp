/*
 * Holds two alternatives in one column, a centred label for no selection and a scroll area
 * describing an item, and shows one of them at a time. The constructor builds both, and
 * setSelection() switches between them. The thumbnail, its host and the name label are reused from
 * item to item, while the fact rows are thrown away and rebuilt.
 */
#include "InspectorPane.h"

#include "FileMetadata.h"
#include "MetadataRow.h"
#include "ThumbnailView.h"
#include "TruncatedLabel.h"
#include "WindowColors.h"
#include "core/FileURL.h"
#include "dragdrop/FileDragHost.h"
#include "windows/Fonts.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

InspectorPane::InspectorPane(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_noSelection = new QLabel(QStringLiteral("No Selection"), this);
    m_noSelection->setFont(platform::Fonts::sized(m_noSelection->font(), kFactSize));
    m_noSelection->setAlignment(Qt::AlignCenter);
    QPalette secondary = m_noSelection->palette();
    secondary.setColor(QPalette::WindowText, WindowColors::secondary(secondary));
    m_noSelection->setPalette(secondary);
    layout->addWidget(m_noSelection, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport. With the horizontal scroll bar off, a wider
    // content could not be scrolled to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kSpacing);

    m_thumbnail = new ThumbnailView;
    // There is no item yet, so the host starts with an empty URL; setSelection() gives it the real
    // one through updateView().
    m_thumbnailHost = ThumbnailView::itemHost(QUrl()).makeView(m_thumbnail, content);
    m_thumbnailHost->setFixedHeight(kThumbnailHeight);
    column->addWidget(m_thumbnailHost);

    m_name = new TruncatedLabel(kMaximumLines, content);
    m_name->setFont(platform::Fonts::sized(m_name->font(), kNameSize, QFont::DemiBold));
    column->addWidget(m_name);

    m_facts = new QVBoxLayout;
    m_facts->setSpacing(kFactSpacing);
    column->addLayout(m_facts);
    column->addStretch(1);
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);
    m_scroll->hide();
}

QList<QPair<QString, QString>> InspectorPane::metadata(const QUrl &url)
{
    return FileMetadata(url).facts();
}

void InspectorPane::setSelection(const std::optional<QUrl> &selection)
{
    m_selection = selection;
    if (!selection) {
        m_scroll->hide();
        m_noSelection->show();
        // The scroll area is only hidden, so the thumbnail is emptied as well and does not hold on
        // to the former item.
        m_thumbnail->setUrl(QUrl());
        return;
    }
    m_noSelection->hide();
    ThumbnailView::itemHost(*selection).updateView(m_thumbnailHost);
    m_thumbnail->setUrl(*selection);
    m_name->setText(platform::FileURL::lastPathComponent(*selection));
    showFacts(*selection);
    m_scroll->show();
}

void InspectorPane::showFacts(const QUrl &url)
{
    m_shownFacts = metadata(url);
    // takeAt() hands over the layout item without deleting it or its widget, so both are deleted
    // here. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_facts->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The rows are made without a parent; adding them to the layout makes them children of the
    // scrolled content.
    for (const auto &[label, value] : std::as_const(m_shownFacts))
        m_facts->addWidget(new MetadataRow(label, value));
}

bool InspectorPane::showsNoSelection() const
{
    return !m_selection;
}

QList<QPair<QString, QString>> InspectorPane::facts() const
{
    // m_shownFacts still holds the last item's facts after the selection is cleared, hence the
    // test. name() does the same for its label.
    return m_selection ? m_shownFacts : QList<QPair<QString, QString>>();
}

QString InspectorPane::name() const
{
    return m_selection ? m_name->text() : QString();
}
