#pragma once

#include "core/BackgroundWork.h"

#include <QImage>
#include <QMimeType>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

namespace platform {

/// Something the preview panel can show.
class PreviewItem
{
public:
    virtual ~PreviewItem() = default;
    virtual QUrl previewItemURL() const = 0;
    virtual QString previewItemTitle() const = 0;
};

class PreviewPanel;

/// Where the panel takes its items from; asked again on every reloadData().
class PreviewPanelDataSource
{
public:
    virtual ~PreviewPanelDataSource() = default;
    virtual int numberOfPreviewItems(const PreviewPanel &panel) const = 0;
    virtual const PreviewItem *previewItem(const PreviewPanel &panel, int index) const = 0;
};

/// The application's one preview window: an image scaled to fit, the first
/// part of a text file, or else a large icon with the name and a few facts.
/// It floats above ordinary windows and can be made to stay above a parent
/// window.
class PreviewPanel : public QWidget
{
    Q_OBJECT

public:
    enum class Content { none, image, text, icon };

    /// The most of a text file that is read and shown.
    static constexpr qint64 maximumTextBytes{ 64 * 1024 };
    /// Images are decoded to fit this many pixels at most on either side.
    static constexpr int maximumImageSide{ 2048 };
    static constexpr QSize defaultSize{ 640, 480 };
    static constexpr int iconSide{ 128 };

    /// The shared panel, created on first use (and, like the stores, made
    /// again for each test case); none without a GUI application.
    static PreviewPanel *shared();

    PreviewPanel();
    ~PreviewPanel() override;

    /// Held weakly: the owner clears it before it goes away.
    PreviewPanelDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(PreviewPanelDataSource *dataSource);

    /// The window the panel stays above, or none. The parent does not own
    /// the panel: it outlives any parent.
    QWidget *parentWindow() const { return m_parentWindow; }
    void setParentWindow(QWidget *window);

    /// Asks the data source again and shows its first item.
    void reloadData();
    /// Shows the panel in front and gives it the keyboard focus.
    void makeKeyAndOrderFront();
    void orderOut();

    Content content() const { return m_content; }
    /// The URL of the item shown, none when nothing is.
    const std::optional<QUrl> &shownURL() const { return m_shownURL; }
    QString shownText() const;

Q_SIGNALS:
    /// Emitted whenever what is shown changed, also when a decoded image
    /// arrives after the reload that asked for it.
    void contentChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void present(Content content);
    void showNothing();
    void showText(const QByteArray &head);
    void showImage(const QString &path, const QMimeType &type);
    void showIcon(const QUrl &url, QMimeType type = {});
    void updateImageLabel();

    PreviewPanelDataSource *m_dataSource{ nullptr };
    QPointer<QWidget> m_parentWindow;
    Content m_content{ Content::none };
    std::optional<QUrl> m_shownURL;
    QImage m_image;
    /// The decoding of the image shown, cancelled when another item is.
    CancellationToken m_decoding;

    QStackedLayout *m_pages{ nullptr };
    QLabel *m_empty{ nullptr };
    QLabel *m_imageLabel{ nullptr };
    QPlainTextEdit *m_text{ nullptr };
    QWidget *m_iconPage{ nullptr };
    QLabel *m_icon{ nullptr };
    QLabel *m_name{ nullptr };
    QLabel *m_facts{ nullptr };
};

} // namespace platform
