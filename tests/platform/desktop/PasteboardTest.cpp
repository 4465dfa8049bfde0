/*
 * Checks how URLs, typed data and text are read from and written to MIME data. Most tests fill a
 * QMimeData of their own and hand its address over, so they do not touch the clipboard; the last
 * one goes through the application's clipboard. Absent content is reported as nullopt or as an
 * empty list, and for text that is kept apart from a string that is present but empty.
 */
#include "desktop/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <functional>

using platform::Pasteboard;
using platform::PasteboardType;
using URLReading = platform::Pasteboard::URLReading;

namespace {

// The encoder writes a byte order mark only if asked, so a case can offer the same text with or
// without a hint about its byte order.
QByteArray utf16(const QString &text, QStringConverter::Encoding encoding, bool bom = false)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    return encoder(text);
}

struct URLCase
{
    const char *name;
    // Puts the formats of the case into fresh data; it runs inside the test body, not when the
    // cases are registered.
    std::function<void(QMimeData &)> fill;
    QStringList any;
    QStringList fileOnly;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// URLCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const URLCase &row, std::ostream *os)
{
    *os << row.name;
}

class PasteboardURLs : public testing::TestWithParam<URLCase>
{};

// The same data is read twice, once with the default reading and once for files alone. The
// comparison uses toString(), which decodes %20, so the expected lists show a space in /tmp/a
// b.txt.
TEST_P(PasteboardURLs, ReadsTheURLsThatStandForTheDrag)
{
    QMimeData data;
    GetParam().fill(data);
    QStringList any;
    for (const auto &url : Pasteboard::readURLs(&data))
        any << url.toString();
    QStringList fileOnly;
    for (const auto &url : Pasteboard::readURLs(&data, URLReading::fileURLsOnly))
        fileOnly << url.toString();
    EXPECT_EQ(any, GetParam().any);
    EXPECT_EQ(fileOnly, GetParam().fileOnly);
}

// Lines alternate between a URL and its title. Two URLs are expected from these four lines, and
// the titles must not turn up among them.
const QString kMozPairs
        = QStringLiteral("https://example.com/a.pdf\nA title\nhttps://example.org/\nB");

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
        Cases, PasteboardURLs,
        testing::Values(
                URLCase{ "uriListKeepsOrderAndSchemes",
                         [](QMimeData &d) {
                             // The lines end in CR LF, and the one starting with a hash is a
                             // comment in this format, so three URLs come out of four lines.
                             d.setData("text/uri-list",
                                       "file:///tmp/b.txt\r\nhttps://example.com/x\r\n"
                                       "# a comment\r\nfile:///tmp/a%20b.txt\r\n");
                         },
                         { "file:///tmp/b.txt", "https://example.com/x", "file:///tmp/a b.txt" },
                         { "file:///tmp/b.txt", "file:///tmp/a b.txt" } },
                URLCase{ "fileURLsOfOtherMachinesAreNoFiles",
                         [](QMimeData &d) {
                             // With two slashes, etc is the host and /passwd the path, so this URL
                             // names a file on another machine. The host localhost means this
                             // machine and counts as local.
                             d.setData("text/uri-list", "file://etc/passwd\r\n"
                                                        "file://localhost/tmp/local\r\n");
                         },
                         { "file://etc/passwd", "file://localhost/tmp/local" },
                         { "file:///tmp/local" } },
                URLCase{ "setUrlsRoundTrips",
                         [](QMimeData &d) {
                             Pasteboard::writeURLs(
                                     &d, { QUrl::fromLocalFile("/tmp/one"), QUrl("http://h/two") });
                         },
                         { "file:///tmp/one", "http://h/two" },
                         { "file:///tmp/one" } },
                URLCase{ "relativeAndEmptyLinesAreNoURLs",
                         [](QMimeData &d) { d.setData("text/uri-list", "\r\nnot a url\r\n"); },
                         {},
                         {} },
                URLCase{ "mozUrlLittleEndianWithoutMark",
                         [](QMimeData &d) {
                             // Nothing in the bytes announces the encoding here, yet the result
                             // must equal that of the marked and the UTF-8 variants below.
                             d.setData("text/x-moz-url",
                                       utf16(kMozPairs, QStringConverter::Utf16LE));
                         },
                         { "https://example.com/a.pdf", "https://example.org/" },
                         {} },
                URLCase{ "mozUrlBigEndianWithMark",
                         [](QMimeData &d) {
                             // The mark at the front tells the byte order and must not end up in
                             // the first URL.
                             d.setData("text/x-moz-url",
                                       utf16(kMozPairs, QStringConverter::Utf16BE, true));
                         },
                         { "https://example.com/a.pdf", "https://example.org/" },
                         {} },
                URLCase{ "mozUrlInUtf8",
                         [](QMimeData &d) { d.setData("text/x-moz-url", kMozPairs.toUtf8()); },
                         { "https://example.com/a.pdf", "https://example.org/" },
                         {} },
                URLCase{ "uriListWinsOverMozUrl",
                         [](QMimeData &d) {
                             // The formats are alternatives and are not merged: the two URLs of
                             // the second one must not appear in the result.
                             d.setData("text/uri-list", "https://first.example/\r\n");
                             d.setData("text/x-moz-url", kMozPairs.toUtf8());
                         },
                         { "https://first.example/" },
                         {} },
                URLCase{ "plainTextIsNeverAURL",
                         [](QMimeData &d) { d.setText("https://example.com/page"); },
                         {},
                         {} }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(Pasteboard, DataIsReadUnderEverySpellingOfItsType)
{
    QMimeData data;
    data.setData("image/png", "PNG");
    // Stored under image/jpg instead of the registered image/jpeg, and the RTF below under
    // application/rtf, so both are found by an alternative spelling.
    data.setData("image/jpg", "JPG");
    data.setData("application/rtf", "{\\rtf1}");
    data.setData("text/html", "<b>x</b>");
    EXPECT_EQ(Pasteboard::data(&data, PasteboardType::png), QByteArray("PNG"));
    EXPECT_EQ(Pasteboard::data(&data, PasteboardType::jpeg), QByteArray("JPG"));
    EXPECT_EQ(Pasteboard::data(&data, PasteboardType::rtf), QByteArray("{\\rtf1}"));
    EXPECT_EQ(Pasteboard::data(&data, PasteboardType::html), QByteArray("<b>x</b>"));
    EXPECT_EQ(Pasteboard::data(&data, PasteboardType::tiff), std::nullopt);
    EXPECT_EQ(Pasteboard::data(&data, PasteboardType::heic), std::nullopt);
    EXPECT_FALSE(data.hasImage()) << "PNG bytes alone are no QImage, hence data()";

    // Both RTF spellings are now present with different contents, which shows the order in which
    // they are tried.
    data.setData("text/rtf", "{\\rtf1 own}");
    EXPECT_EQ(Pasteboard::data(&data, PasteboardType::rtf), QByteArray("{\\rtf1 own}"))
            << "the type's own MIME type comes first";
}

TEST(Pasteboard, EmptyDataCountsAsNone)
{
    QMimeData data;
    data.setData("image/png", QByteArray());
    EXPECT_EQ(Pasteboard::data(&data, PasteboardType::png), std::nullopt);
    // A null source is accepted and treated like one without the type.
    EXPECT_EQ(Pasteboard::data(nullptr, PasteboardType::png), std::nullopt);
}

TEST(Pasteboard, StringPrefersUtf8AndKeepsEmptyText)
{
    QMimeData both;
    both.setData("text/plain", "plain");
    both.setData("text/plain;charset=utf-8", QStringLiteral("grüße").toUtf8());
    EXPECT_EQ(Pasteboard::string(&both), QStringLiteral("grüße"));

    QMimeData empty;
    empty.setText(QString());
    // The result must hold a value, the empty string; nullopt would not compare equal to it.
    EXPECT_EQ(Pasteboard::string(&empty), QString());

    QMimeData invalid;
    // The last byte is é in Latin-1 but an unfinished sequence in UTF-8. Text like this gives
    // nullopt and not a string with replacement characters.
    invalid.setData("text/plain", QByteArray("caf\xe9", 4));
    EXPECT_EQ(Pasteboard::string(&invalid), std::nullopt) << "not UTF-8: unreadable without loss";

    QMimeData urlsOnly;
    urlsOnly.setUrls({ QUrl("https://example.com/") });
    EXPECT_TRUE(urlsOnly.hasText()) << "Qt counts URLs as text";
    EXPECT_EQ(Pasteboard::string(&urlsOnly), std::nullopt) << "but they are not plain text";
}

TEST(Pasteboard, WritesTypedDataAndText)
{
    QMimeData data;
    Pasteboard::writeData(&data, PasteboardType::tiff, "TIFF");
    Pasteboard::writeString(&data, QStringLiteral("/home/me/a file"));
    EXPECT_EQ(data.data("image/tiff"), QByteArray("TIFF"));
    EXPECT_EQ(Pasteboard::data(&data, PasteboardType::tiff), QByteArray("TIFF"));
    EXPECT_EQ(Pasteboard::string(&data), QStringLiteral("/home/me/a file"));
    EXPECT_EQ(data.data("text/plain"), QByteArray("/home/me/a file"));
}

TEST(Pasteboard, GeneralStringReplacesEverythingElse)
{
    auto *previous = new QMimeData;
    previous->setUrls({ QUrl::fromLocalFile("/tmp/x") });
    previous->setData("image/png", "PNG");
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(previous);

    ASSERT_TRUE(Pasteboard::setGeneralString(QStringLiteral("/tmp/some path")));

    // Fetched after the change, because a pointer to the clipboard's earlier contents must not be
    // used once they are replaced.
    const QMimeData *general = Pasteboard::general();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(Pasteboard::string(general), QStringLiteral("/tmp/some path"));
    EXPECT_FALSE(general->hasUrls());
    EXPECT_FALSE(general->hasFormat("image/png"));
    // A prefix is compared because the text may also be offered with a charset parameter, as in
    // text/plain;charset=utf-8.
    for (const auto &format : general->formats())
        EXPECT_TRUE(format.startsWith("text/plain")) << format.toStdString();
}

} // namespace
