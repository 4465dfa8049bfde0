/*
 * Builds the whole popover column once, in the constructor, from a single URL: thumbnail, name,
 * then one row per fact. Nothing is updated later, so another item needs a new object.
 */
#include "InfoPopoverContent.h"

#include "FileMetadata.h"
#include "MetadataRow.h"
#include "MiniThumbnail.h"
#include "TruncatedLabel.h"
#include "core/FileURL.h"
#include "windows/Fonts.h"

#include <QVBoxLayout>

InfoPopoverContent::InfoPopoverContent(const QUrl &url, QWidget *parent)
    : QWidget(parent)
    , m_url(url)
{
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kSpacing);

    m_thumbnail = new MiniThumbnail(url);
    // The host view wraps the thumbnail and takes its place in the column, so the fixed size is
    // set on the host.
    m_host = ThumbnailView::itemHost(url).makeView(m_thumbnail, this);
    m_host->setFixedSize(MiniThumbnail::kSize);
    column->addWidget(m_host, 0, Qt::AlignLeft);

    m_name = new TruncatedLabel(kMaximumLines, this);
    m_name->setFont(platform::Fonts::sized(m_name->font(), kNameSize, QFont::DemiBold));
    m_name->setText(platform::FileURL::lastPathComponent(url));
    column->addWidget(m_name);

    auto *facts = new QVBoxLayout;
    facts->setSpacing(kFactSpacing);
    // The list is kept as a member so that facts() returns just what the rows were made from.
    m_facts = FileMetadata(url).facts();
    for (const auto &[label, value] : std::as_const(m_facts))
        facts->addWidget(new MetadataRow(label, value, this));
    column->addLayout(facts);
}

QString InfoPopoverContent::name() const
{
    return m_name->text();
}
