/*
 * Shows the first item of a data source on one of four stacked pages. reloadData fetches the item,
 * opens its file and picks the text, image or icon page by what it finds; each route ends in
 * present(), which switches the page and emits contentChanged. An image takes two steps: the icon
 * page at once, then the picture when a background decoding delivers it. m_decoding holds that
 * work's token, and a reload cancels it before showing another item.
 */
#include "windows/PreviewPanel.h"

#include "core/FileURL.h"
#include "core/SharedInstance.h"
#include "desktop/Workspace.h"
#include "files/RegularFile.h"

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
#include <QVBoxLayout>
#include <QWindow>

namespace platform {

namespace {

/// The image format the name suggests, tried before the content's, as a
/// reader given the path would.
QByteArray suffixFormat(const QString &path)
{
    return QFileInfo(path).suffix().toLower().toLatin1();
}

} // namespace

// Widgets need a QApplication, so with none, or with only a core or GUI one, the result is null
// and callers must check for it.
PreviewPanel *PreviewPanel::shared()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return &SharedInstance<PreviewPanel>::get([] { return new PreviewPanel; });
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
    // A label's minimum size otherwise follows its pixmap, which would keep the panel from being
    // made smaller than the image.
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
        // File names may contain markup, which a label would by default detect and render.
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

// Only the pointer is stored; what is shown changes at the next reloadData.
void PreviewPanel::setDataSource(PreviewPanelDataSource *dataSource)
{
    m_dataSource = dataSource;
}

void PreviewPanel::setParentWindow(QWidget *window)
{
    // A window cannot be its own transient parent; the call is ignored and the earlier parent
    // stays.
    if (window == this)
        return;
    m_parentWindow = window;
    // A transient parent keeps the panel above the parent without making the
    // parent own it, as a child widget would.
    winId();
    QWindow *parentHandle = nullptr;
    if (window) {
        // windowHandle() is null until the native window exists, and winId() creates it, here as
        // for the panel above.
        window->winId();
        parentHandle = window->windowHandle();
    }
    windowHandle()->setTransientParent(parentHandle);
}

// No data source, no items and a null item all lead to the empty page. Otherwise the title and
// m_shownURL are set first, so that they are current when present() emits contentChanged.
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
    m_decoding.cancel();

    // The type and the text come from the file opened, never from a second
    // look at the path, so that a pipe put there meanwhile is not waited on.
    if (url.isLocalFile()) {
        const auto path = QFileInfo(url.toLocalFile()).absoluteFilePath();
        const auto opened = RegularFile::open(path);
        // A file that could not be opened as a regular one falls through to the icon page, as a
        // URL that is not local does.
        if (opened && *opened) {
            QFile &file = *(*opened)->file;
            const auto type = QMimeDatabase().mimeTypeForFileNameAndData(path, &file);
            // Text is tested before images, so an image format whose type derives from text/plain
            // is shown as its source. Each seek makes the next reader start at the first byte,
            // whatever the one before consumed.
            if (type.inherits(QStringLiteral("text/plain")) && file.seek(0)) {
                showText(file.read(maximumTextBytes));
                return;
            }
            if (file.seek(0) && QImageReader(&file, suffixFormat(path)).canRead()) {
                showImage(path, type);
                return;
            }
            showIcon(url, type);
            return;
        }
    }
    showIcon(url);
}

void PreviewPanel::makeKeyAndOrderFront()
{
    // Showing a window that is already visible neither raises nor activates it, so both are asked
    // for separately.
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
    // The text page keeps its old text while another page is up, so the content kind decides.
    return m_content == Content::text ? m_text->toPlainText() : QString();
}

// The single place where the page changes. m_content is set before the signal, so a slot reading
// content() or shownText() sees the new state; callers fill the page first.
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
    m_decoding.cancel();
    m_shownURL.reset();
    m_image = {};
    setWindowTitle(QStringLiteral("Preview"));
    present(Content::none);
}

void PreviewPanel::showText(const QByteArray &head)
{
    // Bytes that are not valid UTF-8 become replacement characters rather than an error.
    m_text->setPlainText(QString::fromUtf8(head));
    present(Content::text);
}

void PreviewPanel::showImage(const QString &path, const QMimeType &type)
{
    // Decoding a large image takes long; the name and icon stand in until the
    // image arrives, and the decoding of an item no longer shown is cancelled.
    showIcon(QUrl::fromLocalFile(path), type);
    // The limit grows with the screen's scale: 2048 at a ratio of 1, 3072 at 1.5. Ratios below 1
    // count as 1.
    const auto side = int(maximumImageSide * std::max<qreal>(1.0, devicePixelRatioF()));
    // The path and side are captured by value, so the decoding never touches the widget; only the
    // second function does.
    m_decoding = BackgroundWork::run<QImage>(
            this,
            [path, side](const CancellationToken &token) -> QImage {
                // The file is opened again here, and may be a pipe by now.
                const auto opened = RegularFile::open(path);
                if (!opened || !*opened || token.isCancelled())
                    return {};
                QImageReader reader((*opened)->file.get(), suffixFormat(path));
                reader.setAutoTransform(true);
                const auto size = reader.size();
                // Scaling while reading avoids holding the full picture: 6000 by 4000 becomes 2048
                // by 1365 for a side of 2048. The size is the one before autotransform, but as the
                // box is square a quarter turn still fits. If the format reports no size, the
                // image is read unscaled.
                if (size.isValid() && (size.width() > side || size.height() > side))
                    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
                return reader.read();
            },
            [this](QImage image) {
                // A null image means a failed or abandoned decoding; the icon page already up
                // remains.
                if (image.isNull())
                    return;
                m_image = std::move(image);
                updateImageLabel();
                present(Content::image);
            });
}

void PreviewPanel::showIcon(const QUrl &url, QMimeType type)
{
    // With the image dropped, a later resize finds nothing to rescale in updateImageLabel.
    m_image = {};
    const QFileInfo info(FileURL::path(url));
    if (!type.isValid())
        type = QMimeDatabase().mimeTypeForFile(info);
    const auto icon = Workspace::icon(info.filePath());
    m_icon->setPixmap(icon.pixmap(QSize(iconSide, iconSide), devicePixelRatioF()));
    // Where the path yields no file name, the URL itself is shown.
    m_name->setText(info.fileName().isEmpty() ? url.toDisplayString() : info.fileName());
    QStringList facts{ type.comment() };
    if (info.isFile())
        facts << QLocale().formattedDataSize(info.size());
    if (info.lastModified().isValid())
        facts << QLocale().toString(info.lastModified(), QLocale::ShortFormat);
    // Empty entries, such as a type without a description, would leave stray separators.
    facts.removeAll(QString());
    m_facts->setText(facts.join(QStringLiteral(" · ")));
    present(Content::icon);
}

// Scales from m_image each time, not from the pixmap last shown, so repeated resizing loses no
// quality. The box is in device pixels: a 640 by 480 label at ratio 2 gives 1280 by 960, and a
// 2048 by 1365 image becomes 1280 by 853. Smaller images are not enlarged.
void PreviewPanel::updateImageLabel()
{
    if (m_image.isNull())
        return;
    const auto ratio = devicePixelRatioF();
    auto pixmap = QPixmap::fromImage(m_image);
    const auto box = m_imageLabel->size() * ratio;
    if (pixmap.width() > box.width() || pixmap.height() > box.height())
        pixmap = pixmap.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Set after scaling, so that the label draws one image pixel per device pixel.
    pixmap.setDevicePixelRatio(ratio);
    m_imageLabel->setPixmap(pixmap);
}

void PreviewPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateImageLabel();
}

} // namespace platform
