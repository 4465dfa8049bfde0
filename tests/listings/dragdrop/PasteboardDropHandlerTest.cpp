/*
 * Drops many kinds of pasteboard content into a temporary folder and checks which one is saved and
 * under what name. File URLs win; then images are preferred to rich text, rich text to HTML and
 * HTML to plain text. Content other than files gets a name made of a word, a UTC time stamp and an
 * extension, with a number added when that name is taken. The returned value tells whether usable
 * content was found, while a failed write is reported by a beep. Successful and refused drops both
 * arm a latch that tells of a drop inside the app.
 */
#include "dragdrop/PasteboardDropHandler.h"
#include "DropFixture.h"
#include "QtPrinters.h"
#include "net/Downloader.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QRegularExpression>

#include <functional>

namespace {

const QString kSaved = QStringLiteral("checkmark.circle.fill");

// Encodes a picture of 3 by 2 pixels in one colour. If Qt has no writer for the format the result
// is empty, and the row that uses it fails instead of passing by chance.
QByteArray smallImage(const char *format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

/// The generated name of content dropped at this moment.
QString stampNow(qint64 offsetSeconds = 0)
{
    // Follows the real clock and changes the ISO form to the one used in file names:
    // 2024-05-01T09:41:07Z becomes 2024-05-01T09-41-07Z.
    return QDateTime::currentDateTimeUtc()
            .addSecs(offsetSeconds)
            .toString(Qt::ISODate)
            .replace(':', '-');
}

struct RowCase
{
    const char *name;
    // Fills the data when the test runs rather than storing it, as QMimeData cannot be copied into
    // a table row.
    std::function<void(QMimeData &)> fill;
    const char *base;
    const char *ext;
    /// The bytes the new file must hold; null to check with `check`.
    QByteArray expected;
    // Empty by default, so rows that compare exact bytes can leave it out.
    std::function<bool(const QByteArray &)> check{};
};

// Without it GoogleTest would print a failing row as raw bytes.
void PrintTo(const RowCase &row, std::ostream *os)
{
    *os << row.name;
}

class DropRows : public DropFixture, public testing::WithParamInterface<RowCase>
{};

TEST_P(DropRows, SavesTheFirstContentFoundUnderItsGeneratedName)
{
    const auto &row = GetParam();
    m_dir.makeFolder("in");
    const QUrl into = m_dir.url("in");
    QMimeData data;
    row.fill(data);

    ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, into));

    const QStringList saved = names("in");
    ASSERT_EQ(saved.size(), 1) << saved.join(", ").toStdString();
    // Only the shape of the time is checked, as in image-2024-05-01T09-41-07Z.png, so the test
    // need not know the second in which the drop ran. The anchors at both ends also rule out an
    // added number.
    const QRegularExpression pattern(
            QStringLiteral("^%1-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.%2$")
                    .arg(row.base, row.ext));
    EXPECT_TRUE(pattern.match(saved[0]).hasMatch()) << saved[0].toStdString();
    const QByteArray bytes = contents("in/" + saved[0]);
    // A converted image is judged by its pixels, because its bytes depend on the encoder; all
    // other content has to arrive unchanged.
    if (row.check)
        EXPECT_TRUE(row.check(bytes));
    else
        EXPECT_EQ(bytes, row.expected);
    EXPECT_EQ(toastMessage(), "Saved " + saved[0] + " to in");
    EXPECT_EQ(toastIcon(), kSaved);
    EXPECT_EQ(m_changed, QList<QUrl>{ into });
    EXPECT_EQ(m_beeps.count(), 0);
    // Matters for the row that carries a link next to its image: the image at hand must be used
    // without starting a download.
    EXPECT_EQ(platform::Downloader::shared().pendingCount(), 0) << "nothing was downloaded";
}

bool isThePngOfTheSmallImage(const QByteArray &bytes)
{
    // PNG keeps colours exactly, so one pixel can be compared without a tolerance.
    const QImage image = QImage::fromData(bytes, "PNG");
    return !image.isNull() && image.size() == QSize(3, 2)
           && image.pixelColor(1, 1) == QColor(10, 200, 30);
}

// Bytes such as PNGBYTES are no real image, so these rows also show that PNG and JPEG data is
// written without being decoded. Only TIFF is converted, and it is kept as it is when decoding
// fails. Empty text is still content and gives an empty file, unlike empty image data, which is
// refused further down.
INSTANTIATE_TEST_SUITE_P(
        Cascade, DropRows,
        testing::Values(RowCase{ "png", [](QMimeData &d) { d.setData("image/png", "PNGBYTES"); },
                                 "image", "png", "PNGBYTES" },
                        RowCase{ "jpeg", [](QMimeData &d) { d.setData("image/jpeg", "JPEGBYTES"); },
                                 "image", "jpg", "JPEGBYTES" },
                        RowCase{ "tiffThatDecodesBecomesPng",
                                 [](QMimeData &d) { d.setData("image/tiff", smallImage("tiff")); },
                                 "image",
                                 "png",
                                 {},
                                 isThePngOfTheSmallImage },
                        RowCase{ "tiffThatDoesNotDecodeStaysTiff",
                                 [](QMimeData &d) { d.setData("image/tiff", "II*-not-really"); },
                                 "image", "tiff", "II*-not-really" },
                        RowCase{ "heic", [](QMimeData &d) { d.setData("image/heic", "HEIC"); },
                                 "image", "heic", "HEIC" },
                        RowCase{ "rtf", [](QMimeData &d) { d.setData("text/rtf", "{\\rtf1 hi}"); },
                                 "Snippet", "rtf", "{\\rtf1 hi}" },
                        RowCase{ "rtfUnderItsOtherName",
                                 [](QMimeData &d) { d.setData("application/rtf", "{\\rtf1 x}"); },
                                 "Snippet", "rtf", "{\\rtf1 x}" },
                        RowCase{ "html", [](QMimeData &d) { d.setHtml("<p>hi</p>"); }, "Snippet",
                                 "html", "<p>hi</p>" },
                        RowCase{ "text", [](QMimeData &d) { d.setText(QStringLiteral("grüße\n")); },
                                 "Clipping", "txt", QStringLiteral("grüße\n").toUtf8() },
                        RowCase{ "emptyTextIsAnEmptyFile",
                                 [](QMimeData &d) { d.setText(QString()); }, "Clipping", "txt",
                                 QByteArray("") },
                        RowCase{ "imagesComeBeforeEverythingElse",
                                 [](QMimeData &d) {
                                     // JPEG goes in before PNG, so PNG cannot win merely by being
                                     // the first format on the pasteboard.
                                     d.setData("image/jpeg", "JPEG");
                                     d.setData("image/png", "PNG");
                                     d.setHtml("<img>");
                                     d.setText("text");
                                 },
                                 "image", "png", "PNG" },
                        RowCase{ "jpegBeforeTiff",
                                 [](QMimeData &d) {
                                     // This TIFF can be decoded and would be usable by itself, so
                                     // JPEG wins by rank and not because the other failed.
                                     d.setData("image/tiff", smallImage("tiff"));
                                     d.setData("image/jpeg", "JPEG");
                                 },
                                 "image", "jpg", "JPEG" },
                        RowCase{ "imageWithItsLinkIsSavedNotDownloaded",
                                 [](QMimeData &d) {
                                     // Puts the link first; it would need a download, whereas the
                                     // image beside it is already complete.
                                     d.setUrls({ QUrl("http://127.0.0.1:9/never-fetched.png") });
                                     d.setData("image/png", "PNG");
                                 },
                                 "image", "png", "PNG" },
                        RowCase{ "rtfBeforeHtmlBeforeText",
                                 [](QMimeData &d) {
                                     // Added from the lowest rank to the highest, so the order of
                                     // insertion would give the wrong answer.
                                     d.setText("text");
                                     d.setHtml("<b>b</b>");
                                     d.setData("text/rtf", "{\\rtf1}");
                                 },
                                 "Snippet", "rtf", "{\\rtf1}" },
                        RowCase{ "htmlBeforeText",
                                 [](QMimeData &d) {
                                     // Text is again put in first although HTML has to win.
                                     d.setText("text");
                                     d.setHtml("<b>b</b>");
                                 },
                                 "Snippet", "html", "<b>b</b>" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(DropFixture, FileURLsWinOverEveryOtherContent)
{
    m_dir.makeFile("src/photo.png", "the file");
    m_dir.makeFolder("in");
    QMimeData data;
    data.setUrls({ m_dir.url("src/photo.png") });
    // This would be saved as a new image with a generated name; the test tells the two apart both
    // by the name and by the bytes.
    data.setData("image/png", "a preview");
    data.setText("photo.png");

    ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, m_dir.url("in")));
    EXPECT_EQ(names("in"), QStringList{ "photo.png" });
    EXPECT_EQ(contents("in/photo.png"), QByteArray("the file"));
}

struct RefusalCase
{
    const char *name;
    std::function<void(QMimeData &)> fill;
};

void PrintTo(const RefusalCase &row, std::ostream *os)
{
    *os << row.name;
}

class DropRefusals : public DropFixture, public testing::WithParamInterface<RefusalCase>
{};

TEST_P(DropRefusals, NothingUsableIsRefusedButStillArmsTheLatch)
{
    m_dir.makeFolder("in");
    QMimeData data;
    // Each row leaves the pasteboard with nothing that can be saved, for a different reason.
    GetParam().fill(data);
    EXPECT_FALSE(PasteboardDropHandler::routeDrop(&data, m_dir.url("in")));
    // The latch tells that a drop happened, not that it was of use, so it has to be set before or
    // apart from the search for content.
    EXPECT_TRUE(InAppDropLatch::armed());
    EXPECT_TRUE(names("in").isEmpty());
    EXPECT_EQ(toastMessage(), std::nullopt);
    EXPECT_TRUE(m_changed.isEmpty());
    // A refusal is silent here: the beep is kept for content that was found but could not be
    // written.
    EXPECT_EQ(m_beeps.count(), 0);
}

// PDF and GIF are offered during a drag but have no form in which they are saved. The lone
// surrogate 0xD800 has no UTF-8 encoding, and the byte E9 at the end of the plain text starts a
// sequence that never continues. The URI list holds words without a scheme, so it names neither a
// file nor a link.
INSTANTIATE_TEST_SUITE_P(
        Contents, DropRefusals,
        testing::Values(
                RefusalCase{ "empty", [](QMimeData &) {} },
                RefusalCase{ "pdfOnly",
                             [](QMimeData &d) { d.setData("application/pdf", "%PDF"); } },
                RefusalCase{ "gifOnly", [](QMimeData &d) { d.setData("image/gif", "GIF89a"); } },
                RefusalCase{ "emptyImageData", [](QMimeData &d) { d.setData("image/png", {}); } },
                RefusalCase{ "textThatCannotBeUtf8",
                             [](QMimeData &d) { d.setText(QString(QChar(0xD800)) + "x"); } },
                RefusalCase{ "textBytesThatAreNotUtf8",
                             [](QMimeData &d) { d.setData("text/plain", "caf\xe9"); } },
                RefusalCase{ "relativeURIsOnly",
                             [](QMimeData &d) { d.setData("text/uri-list", "just words\r\n"); } }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(DropFixture, NoPasteboardOrNoFolderIsRefusedAndArmsTheLatch)
{
    // A null pointer stands for a missing pasteboard and has to be handled before its formats are
    // read.
    EXPECT_FALSE(PasteboardDropHandler::routeDrop(nullptr, m_dir.url()));
    EXPECT_TRUE(InAppDropLatch::armed());

    // The first call has armed the latch, so it is released here; otherwise the second check would
    // pass whatever the next call did.
    InAppDropLatch::setArmed(false);
    QMimeData text;
    text.setText("x");
    // The text is usable, so it is the place that causes the refusal: this URL is not a folder on
    // disk.
    EXPECT_FALSE(PasteboardDropHandler::routeDrop(&text, QUrl("quaddle:///recents")));
    EXPECT_TRUE(InAppDropLatch::armed());
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(DropFixture, EveryDropArmsTheLatchAlsoASuccessfulOne)
{
    QMimeData text;
    text.setText("x");
    EXPECT_TRUE(PasteboardDropHandler::routeDrop(&text, m_dir.url()));
    EXPECT_TRUE(InAppDropLatch::armed());
}

TEST_F(DropFixture, ClippingsOfTheSameSecondGetNumbers)
{
    // Names are taken for every second the drops could fall in, so the test
    // does not depend on where the clock's second boundary lies.
    QStringList stamps;
    // Six stamps, from the current second to five seconds later, leave time for both drops of this
    // test.
    for (int s = 0; s <= 5; ++s)
        stamps << stampNow(s);
    for (const auto &stamp : stamps)
        m_dir.makeFile("Clipping-" + stamp + ".txt", "earlier");

    QMimeData data;
    data.setText("second");
    ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, m_dir.url()));
    QStringList added = names();
    // Removes the names made beforehand, so what is left is the file the drop added.
    for (const auto &stamp : stamps)
        added.removeAll("Clipping-" + stamp + ".txt");
    ASSERT_EQ(added.size(), 1);
    const QString second = added[0];
    // The number goes before the extension and counting starts at 2, as the name without a number
    // is the first.
    EXPECT_TRUE(second.endsWith(" 2.txt")) << second.toStdString();
    // The word and its hyphen take 9 characters and the stamp takes 20, so this cuts out the stamp
    // alone.
    EXPECT_TRUE(stamps.contains(second.mid(9, 20))) << second.toStdString();
    EXPECT_EQ(contents(second), QByteArray("second"));
    EXPECT_EQ(toastMessage(), "Saved " + second + " to " + QFileInfo(m_dir.path()).fileName());

    // Now both the plain name and number 2 are taken for each of the seconds, which forces the
    // search on to 3. One of these names is already the file of the second drop.
    for (const auto &stamp : stamps)
        m_dir.makeFile("Clipping-" + stamp + " 2.txt", "earlier");
    data.setText("third");
    ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, m_dir.url()));
    const auto third = names().filter(" 3.txt");
    ASSERT_EQ(third.size(), 1);
    EXPECT_EQ(contents(third[0]), QByteArray("third"));
}

TEST_F(DropFixture, TimeStampsAreTheClocksCurrentDateInUTC)
{
    // The second case ends in 999 ms and still gives 08, so fractions are cut off, not rounded up.
    // The third is 23:30 in a zone one hour behind UTC, which is 00:30 the next day and carries
    // the date into a new year.
    const std::pair<QDateTime, const char *> cases[] = {
        { QDateTime(QDate(2024, 5, 1), QTime(9, 41, 7), Qt::UTC), "2024-05-01T09-41-07Z" },
        { QDateTime(QDate(2024, 5, 1), QTime(9, 41, 8, 999), Qt::UTC), "2024-05-01T09-41-08Z" },
        { QDateTime(QDate(1999, 12, 31), QTime(23, 30, 0), Qt::OffsetFromUTC, -3600),
          "2000-01-01T00-30-00Z" },
    };
    for (const auto &[date, stamp] : cases) {
        SCOPED_TRACE(stamp);
        // Sets the date the handler reads. The three stamps differ, so no name is taken twice and
        // none gets a number.
        m_clock.setCurrentDate(date);
        QMimeData data;
        data.setText("text");
        ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, m_dir.url()));
        const QString name = QStringLiteral("Clipping-%1.txt").arg(stamp);
        EXPECT_TRUE(names().contains(name)) << names().join(", ").toStdString();
        EXPECT_EQ(toastMessage(), "Saved " + name + " to " + QFileInfo(m_dir.path()).fileName());
    }
}

TEST_F(DropFixture, AFailedWriteBeepsAndShowsNothing)
{
    m_dir.makeFolder("locked");
    // Files cannot be created in a folder without write permission, so the failure comes only at
    // the write, after the content was chosen.
    m_dir.setPermissions("locked", 0555);
    QMimeData data;
    data.setText("text");

    EXPECT_TRUE(PasteboardDropHandler::routeDrop(&data, m_dir.url("locked")))
            << "the content was found; the failure is reported by the beep";
    EXPECT_EQ(m_beeps.count(), 1);
    EXPECT_EQ(toastMessage(), std::nullopt);
    EXPECT_TRUE(m_changed.isEmpty());
    EXPECT_TRUE(names("locked").isEmpty());

    // A missing folder fails in the same way and must not be created on the way. The beeps add up
    // over both drops, hence 2.
    EXPECT_TRUE(PasteboardDropHandler::routeDrop(&data, m_dir.url("missing")));
    EXPECT_EQ(m_beeps.count(), 2);
    EXPECT_FALSE(QFileInfo::exists(m_dir.path("missing")));
}

TEST_F(DropFixture, GeneratedNamesNeverWriteThroughADanglingLink)
{
    // A link waiting under the name a drop would pick must neither be
    // replaced nor followed to create a file where it points.
    m_dir.makeFolder("outside");
    // The targets do not exist, so a check that follows links would report these names as free.
    // The link itself has to be seen as taking the name.
    for (int s = 0; s <= 5; ++s)
        QFile::link(m_dir.path("outside/target-" + QString::number(s)),
                    m_dir.path("Clipping-" + stampNow(s) + ".txt"));
    QMimeData data;
    data.setText("text");
    ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, m_dir.url()));
    // A file in here would mean that the write went through a link.
    EXPECT_TRUE(names("outside").isEmpty());
    // The drop still succeeds, under the next number beside the link.
    EXPECT_EQ(names().filter(" 2.txt").size(), 1);
}

} // namespace
