#include "windows/PreviewPanel.h"

#include "core/FileURL.h"
#include "core/MainQueue.h"
#include "desktop/Workspace.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWindow>

namespace platform {

PreviewPanel *PreviewPanel::shared()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    static QPointer<PreviewPanel> panel;
    if (!panel)
        panel = new PreviewPanel;
    return panel;
}

PreviewPanel::PreviewPanel()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Preview"));
    resize(defaultSize);
    m_pages = new QStackedLayout(this);

    m_empty = new QLabel;
    m_pages->addWidget(m_empty);

    m_imageLabel = new QLabel;
    m_imageLabel->setAlignment(Qt::AlignCenter);
    m_imageLabel->setMinimumSize(1, 1);
    m_pages->addWidget(m_imageLabel);

    m_text = new QPlainTextEdit;
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pages->addWidget(m_text);

    m_iconPage = new QWidget;
    auto *iconLayout = new QVBoxLayout(m_iconPage);
    m_icon = new QLabel;
    m_name = new QLabel;
    m_facts = new QLabel;
    for (auto *label : { m_icon, m_name, m_facts }) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
    }
    auto font = m_name->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    m_name->setFont(font);
    m_name->setWordWrap(true);
    iconLayout->addStretch();
    iconLayout->addWidget(m_icon);
    iconLayout->addWidget(m_name);
    iconLayout->addWidget(m_facts);
    iconLayout->addStretch();
    m_pages->addWidget(m_iconPage);
}

PreviewPanel::~PreviewPanel() = default;

void PreviewPanel::setDataSource(PreviewPanelDataSource *dataSource)
{
    m_dataSource = dataSource;
}

void PreviewPanel::setParentWindow(QWidget *window)
{
    if (window == this)
        return;
    m_parentWindow = window;
    // A transient parent keeps the panel above the parent without making the
    // parent own it, as a child widget would.
    winId();
    QWindow *parentHandle = nullptr;
    if (window) {
        window->winId();
        parentHandle = window->windowHandle();
    }
    windowHandle()->setTransientParent(parentHandle);
}

void PreviewPanel::reloadData()
{
    const PreviewItem *item = nullptr;
    if (m_dataSource && m_dataSource->numberOfPreviewItems(*this) > 0)
        item = m_dataSource->previewItem(*this, 0);
    if (!item) {
        showNothing();
        return;
    }
    const auto url = item->previewItemURL();
    setWindowTitle(item->previewItemTitle());
    m_shownURL = url;
    ++m_generation;

    const QFileInfo info(url.toLocalFile());
    if (url.isLocalFile() && info.isFile()) {
        const auto type = QMimeDatabase().mimeTypeForFile(info);
        if (type.inherits(QStringLiteral("text/plain"))) {
            showText(info.absoluteFilePath());
            return;
        }
        if (QImageReader(info.absoluteFilePath()).canRead()) {
            showImage(info.absoluteFilePath());
            return;
        }
    }
    showIcon(url);
}

void PreviewPanel::makeKeyAndOrderFront()
{
    QWidget::show();
    raise();
    activateWindow();
}

void PreviewPanel::orderOut()
{
    hide();
}

QString PreviewPanel::shownText() const
{
    return m_content == Content::text ? m_text->toPlainText() : QString();
}

void PreviewPanel::present(Content content)
{
    m_content = content;
    switch (content) {
    case Content::none:
        m_pages->setCurrentWidget(m_empty);
        break;
    case Content::image:
        m_pages->setCurrentWidget(m_imageLabel);
        break;
    case Content::text:
        m_pages->setCurrentWidget(m_text);
        break;
    case Content::icon:
        m_pages->setCurrentWidget(m_iconPage);
        break;
    }
    Q_EMIT contentChanged();
}

void PreviewPanel::showNothing()
{
    ++m_generation;
    m_shownURL.reset();
    m_image = {};
    setWindowTitle(QStringLiteral("Preview"));
    present(Content::none);
}

void PreviewPanel::showText(const QString &path)
{
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(maximumTextBytes);
    m_text->setPlainText(QString::fromUtf8(head));
    present(Content::text);
}

void PreviewPanel::showImage(const QString &path)
{
    // Decoding a large image takes long; the name and icon stand in until the
    // image arrives, and an answer for an item no longer shown is dropped.
    showIcon(QUrl::fromLocalFile(path));
    const auto generation = m_generation;
    const auto side = int(maximumImageSide * std::max<qreal>(1.0, devicePixelRatioF()));
    QPointer<PreviewPanel> self(this);
    QThreadPool::globalInstance()->start(
            [self = std::move(self), generation, path, side]() mutable {
                QImageReader reader(path);
                reader.setAutoTransform(true);
                auto size = reader.size();
                if (size.isValid() && (size.width() > side || size.height() > side))
                    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
                auto image = reader.read();
                MainQueue::async([self = std::move(self), generation, image = std::move(image)] {
                    if (!self || self->m_generation != generation || image.isNull())
                        return;
                    self->m_image = image;
                    self->updateImageLabel();
                    self->present(Content::image);
                });
            });
}

void PreviewPanel::showIcon(const QUrl &url)
{
    m_image = {};
    const QFileInfo info(FileURL::path(url));
    const auto type = QMimeDatabase().mimeTypeForFile(info);
    const auto icon = Workspace::icon(info.filePath());
    m_icon->setPixmap(icon.pixmap(QSize(iconSide, iconSide), devicePixelRatioF()));
    m_name->setText(info.fileName().isEmpty() ? url.toDisplayString() : info.fileName());
    QStringList facts{ type.comment() };
    if (info.isFile())
        facts << QLocale().formattedDataSize(info.size());
    if (info.lastModified().isValid())
        facts << QLocale().toString(info.lastModified(), QLocale::ShortFormat);
    facts.removeAll(QString());
    m_facts->setText(facts.join(QStringLiteral(" · ")));
    present(Content::icon);
}

void PreviewPanel::updateImageLabel()
{
    if (m_image.isNull())
        return;
    const auto ratio = devicePixelRatioF();
    auto pixmap = QPixmap::fromImage(m_image);
    const auto box = m_imageLabel->size() * ratio;
    if (pixmap.width() > box.width() || pixmap.height() > box.height())
        pixmap = pixmap.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    m_imageLabel->setPixmap(pixmap);
}

void PreviewPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateImageLabel();
}

} // namespace platform
