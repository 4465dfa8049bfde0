/*
 * Settings are held in memory twice: m_values has the variants the getters return, m_document the
 * same entries as JSON for the disk, and a change must touch both. set() and remove() update
 * memory, then changed() appends one journal line through save() and posts the notification. A
 * successful append also schedules a delayed fold, which writes the whole of m_document in the
 * background while later changes go to a fresh journal. load() takes the document first, then the
 * journal lines on top. m_generation ties delayed and running folds to the file they were begun
 * for, so that reopen() can switch files.
 */
#include "settings/UserDefaults.h"

#include "core/BackgroundWork.h"
#include "core/BaseDirectories.h"
#include "core/Log.h"
#include "core/MainQueue.h"
#include "core/MainThread.h"
#include "core/NotificationCenter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <cmath>
#include <utility>

namespace platform {

// Posted by changed() with a pointer to the instance, once memory is updated and the journal
// append was tried. reopen() replaces the values without posting it.
const QString UserDefaults::didChangeNotification = QStringLiteral("UserDefaultsDidChange");

namespace {

// JSON has no byte strings: data is kept as {"$data": base64}. A dictionary
// that happens to have that one key is wrapped as {"$dict": {...}} so that it
// reads back as a dictionary.
const QString kDataTag = QStringLiteral("$data");
const QString kDictTag = QStringLiteral("$dict");

// A journal line: {"k": key, "v": value} stores a value, {"k": key} removes it.
const QString kChangeKey = QStringLiteral("k");
const QString kChangeValue = QStringLiteral("v");

// Recurses through lists and dictionaries. A type without a case of its own is written as a
// double, so a value must have passed refusal() first; set() sees to that.
QJsonValue toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QJsonObject{ { kDataTag, QString::fromLatin1(value.toByteArray().toBase64()) } };
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const auto &element : value.toList())
            array.append(toJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const auto map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), toJson(it.value()));
        // Checked once the members are encoded: {"$data": "x"} becomes {"$dict": {"$data": "x"}},
        // and fromJson() takes off just that one wrapper. Without it the text would be decoded as
        // base64 and come back as bytes.
        if (object.size() == 1 && (object.contains(kDataTag) || object.contains(kDictTag)))
            return QJsonObject{ { kDictTag, object } };
        return object;
    }
    default:
        return value.toDouble();
    }
}

QVariant fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const auto &element : value.toArray())
            list.append(fromJson(element));
        return list;
    }
    case QJsonValue::Object: {
        const auto object = value.toObject();
        // The data tag counts only with a string under it and the dictionary tag only with an
        // object, so {"$data": 5} reads as a plain dictionary.
        if (object.size() == 1 && object.value(kDataTag).isString())
            return QByteArray::fromBase64(object.value(kDataTag).toString().toLatin1());
        const auto source = (object.size() == 1 && object.value(kDictTag).isObject())
                                    ? object.value(kDictTag).toObject()
                                    : object;
        QVariantMap map;
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    default:
        return {};
    }
}

// Bool is not among them, so normalized() keeps true as a Bool instead of turning it into 1.0.
bool isNumber(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// What a value reads back as from the file: numbers as doubles, lists of texts
// as plain lists. Keeping memory in that form makes a value read the same
// before and after a restart.
QVariant normalized(const QVariant &value)
{
    const int type = value.typeId();
    // Whole numbers stay exact up to 2^53; beyond that they are rounded, so 9007199254740993 is
    // kept as 9007199254740992.
    if (isNumber(type))
        return value.toDouble();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QVariantList list;
        for (const auto &element : value.toList())
            list.append(normalized(element));
        return list;
    }
    if (type == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = normalized(it.value());
        return map;
    }
    return value;
}

} // namespace

UserDefaults::UserDefaults(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_file(filePath)
{
    load();
}

// Nothing is written here: changes that were appended are already in the journal, and a fold still
// waiting for its delay finds its QPointer null and does nothing.
UserDefaults::~UserDefaults() = default;

UserDefaults &UserDefaults::standard()
{
    // Allocated once and not deleted here, so it is not torn down with the other statics when the
    // program exits.
    static auto *defaults = new UserDefaults(standardFilePath());
    return *defaults;
}

QString UserDefaults::standardFilePath()
{
    return BaseDirectories::configHome() + QStringLiteral("/quaddle/defaults.json");
}

void UserDefaults::reopen(const QString &filePath)
{
    // The path and all state of the old file go before load() runs, because load() builds on
    // whatever m_values and m_document hold and would mix the two files.
    m_file.setPath(filePath);
    m_quarantinedPath.clear();
    m_unreadable.clear();
    m_values.clear();
    m_document = QJsonObject();
    // A fold still due or running belongs to the file this instance wrote before.
    ++m_generation;
    // The completion of an old fold returns early on the changed generation and no longer resets
    // these flags. Left set, m_folding would make scheduleFold() wait for a fold that never
    // reports back.
    m_foldScheduled = false;
    m_folding = false;
    m_changedDuringFold = false;
    load();
}

void UserDefaults::load()
{
    const auto contents = m_file.read();
    if (!contents) {
        // Whatever the files hold stays there for the next run; this one
        // keeps its values in memory rather than replace what it never saw.
        m_unreadable = contents.error();
        log(QStringLiteral("[Quaddle] The settings file %1 could not be read (%2). It is left as "
                           "it is, and changes are kept for this run only.")
                    .arg(filePath(), m_unreadable));
        // From here on the text in m_unreadable makes save() and synchronize() fail before they
        // touch the files, until reopen() clears it.
        return;
    }
    // A damaged document leaves the values empty, and the journal lines below are still applied on
    // top of that.
    if (contents->document)
        loadDocument(*contents->document);
    int damaged = 0;
    for (const QByteArray &line : contents->changes) {
        // A line that does not parse gives an empty object, so it has no key and is counted as
        // damaged below.
        const QJsonObject change = QJsonDocument::fromJson(line).object();
        const QJsonValue key = change.value(kChangeKey);
        if (!key.isString()) {
            ++damaged;
            continue;
        }
        // The last line for a key wins: {"k":"a","v":1} followed by {"k":"a"} leaves no value for
        // a. An empty text under "v" is still a value and is stored.
        const QJsonValue value = change.value(kChangeValue);
        if (value.isUndefined() || value.isNull()) {
            m_values.remove(key.toString());
            m_document.remove(key.toString());
        } else {
            m_values.insert(key.toString(), fromJson(value));
            m_document.insert(key.toString(), value);
        }
    }
    if (damaged > 0)
        log(QStringLiteral("[Quaddle] %1 damaged changes in %2 were passed over")
                    .arg(damaged)
                    .arg(m_file.journalPath()));
}

void UserDefaults::loadDocument(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (document.isObject() && error.error == QJsonParseError::NoError) {
        const auto object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A null (a hand edit) is no value that any set could store.
            if (it.value().isNull())
                continue;
            m_values.insert(it.key(), fromJson(it.value()));
            m_document.insert(it.key(), it.value());
        }
        return;
    }
    // Start from empty defaults, but keep the damaged file for the user
    // instead of overwriting it with the next change.
    const auto aside = m_file.moveDocumentAside(
            QStringLiteral(".corrupt-")
            + MainQueue::currentDate().toString(QStringLiteral("yyyyMMddThhmmss")));
    // Stays empty when the move failed; the reason is then found only in the log.
    m_quarantinedPath = aside.valueOr(QString());
    log(QStringLiteral("[Quaddle] The settings file %1 is damaged (%2); %3")
                .arg(filePath(),
                     error.error == QJsonParseError::NoError ? QStringLiteral("not an object")
                                                             : error.errorString(),
                     aside ? QStringLiteral("it is kept as ") + *aside
                           : QStringLiteral("it could not be moved aside: ") + aside.error()));
}

Status UserDefaults::unreadableFailure() const
{
    return fail(QStringLiteral("The settings file %1 could not be read (%2), so changes are kept "
                               "for this run only.")
                        .arg(filePath(), m_unreadable));
}

Status UserDefaults::save(const QString &key)
{
    // Without a path the values live in memory only, and a change counts as saved.
    if (filePath().isEmpty())
        return {};
    if (!m_unreadable.isEmpty())
        return unreadableFailure();
    // The value is looked up in m_document rather than passed in, so callers must update that
    // first. For a removed key "v" is left out, which load() reads as a removal.
    QJsonObject change{ { kChangeKey, key } };
    if (const auto value = m_document.constFind(key); value != m_document.constEnd())
        change.insert(kChangeValue, *value);
    // The compact form has no line breaks, and JSON escapes those inside texts, so the change
    // stays one journal line.
    auto written = m_file.append(QJsonDocument(change).toJson(QJsonDocument::Compact));
    // A failed append leaves the change in memory, and the next fold that succeeds still writes
    // it, since a fold takes all of m_document.
    if (written)
        scheduleFold();
    return written;
}

// At most one fold of the current file is waiting or running through here. Changes made during the
// delay share the waiting fold; those made while one runs set a flag, and its completion schedules
// the next.
void UserDefaults::scheduleFold()
{
    if (m_folding) {
        m_changedDuringFold = true;
        return;
    }
    if (m_foldScheduled)
        return;
    m_foldScheduled = true;
    const QPointer<UserDefaults> self(this);
    const quint64 generation = m_generation;
    MainQueue::asyncAfter(syncDelay, [self, generation] {
        if (self && self->m_generation == generation)
            self->startFold();
    });
}

void UserDefaults::startFold()
{
    m_foldScheduled = false;
    m_folding = true;
    // The journal is switched and m_document copied in one go on the main thread. A change
    // slipping in between would already be in the fresh journal; one made before must be in the
    // copy, because the fold removes the old journal.
    const auto fold = m_file.beginFold();
    // The worker turns its own copy into text, so the main thread can go on changing m_document.
    const QJsonObject document = m_document;
    const quint64 generation = m_generation;
    BackgroundWork::run<Status>(
            this,
            [fold, document](const CancellationToken &) {
                return DefaultsFile::fold(fold,
                                          QJsonDocument(document).toJson(QJsonDocument::Indented));
            },
            [this, generation](Status folded) {
                // A failure is only logged. It is not retried by itself: the next change, or one
                // made during this fold, schedules another.
                if (!folded)
                    log(QStringLiteral("[Quaddle] %1").arg(folded.error()));
                // After reopen() the flags describe the new file, which may have a fold of its own
                // running, so they must not be touched.
                if (generation != m_generation)
                    return;
                m_folding = false;
                if (std::exchange(m_changedDuringFold, false))
                    scheduleFold();
            },
            BackgroundWork::low);
}

Status UserDefaults::synchronize()
{
    QUADDLE_ASSERT_MAIN_THREAD();
    if (filePath().isEmpty())
        return {};
    if (!m_unreadable.isEmpty())
        return unreadableFailure();
    // Folds on the calling thread and waits for the disk. A background fold may still be running;
    // it has a lower number and so leaves this later document in place.
    return DefaultsFile::fold(m_file.beginFold(),
                              QJsonDocument(m_document).toJson(QJsonDocument::Indented));
}

// Observers are told even when saving failed, because the value in memory has changed all the
// same. The returned status is that of the save alone.
Status UserDefaults::changed(const QString &key)
{
    auto saved = save(key);
    NotificationCenter::defaultCenter().post(didChangeNotification, QVariant::fromValue(this));
    return saved;
}

bool UserDefaults::contains(const QString &key) const
{
    return m_values.contains(key);
}

QVariant UserDefaults::object(const QString &key) const
{
    return m_values.value(key);
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const auto value = m_values.value(key);
    if (value.typeId() == QMetaType::Bool || isNumber(value.typeId()))
        return value.toBool();
    // Case does not matter: "YES" and "True" are true, and so is a text that is a whole number
    // other than 0. Others, such as "on" or "1.5", are false.
    if (value.typeId() == QMetaType::QString) {
        const auto text = value.toString().toLower();
        return text == QLatin1String("yes") || text == QLatin1String("true") || text.toInt() != 0;
    }
    return false;
}

// A Bool gives 1.0 or 0.0. A text that is not a number gives 0.0, the same as an absent key, so
// contains() is needed to tell them apart.
double UserDefaults::doubleForKey(const QString &key) const
{
    const auto value = m_values.value(key);
    if (value.typeId() == QMetaType::Bool || isNumber(value.typeId())
        || value.typeId() == QMetaType::QString)
        return value.toDouble();
    return 0.0;
}

// The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2.
qint64 UserDefaults::integerForKey(const QString &key) const
{
    return static_cast<qint64>(doubleForKey(key));
}

std::optional<QString> UserDefaults::stringForKey(const QString &key) const
{
    const auto value = m_values.value(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Numbers are held as doubles, yet a stored 3 reads as "3". A Bool is not turned into text and
    // gives nothing.
    if (isNumber(value.typeId()))
        return value.toString();
    return std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString &key) const
{
    const auto value = m_values.value(key);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return std::nullopt;
}

std::optional<QVariantList> UserDefaults::arrayForKey(const QString &key) const
{
    const auto value = m_values.value(key);
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringArrayForKey(const QString &key) const
{
    const auto array = arrayForKey(key);
    if (!array)
        return std::nullopt;
    QStringList texts;
    for (const auto &element : *array) {
        // One element that is not a text refuses the whole list, rather than returning a shortened
        // one. An empty list still gives an empty list.
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString &key) const
{
    const auto value = m_values.value(key);
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    return std::nullopt;
}

namespace {

// Why a value cannot be stored; nothing when it can.
std::optional<QString> refusal(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool || type == QMetaType::QString || type == QMetaType::QByteArray)
        return std::nullopt;
    if (isNumber(type)) {
        // JSON has no NaN or infinity: such a number would come back as no
        // value under a key that still reads as present.
        if (!std::isfinite(value.toDouble()))
            return QStringLiteral("The number %1 cannot be stored in the settings: only finite "
                                  "numbers can.")
                    .arg(value.toDouble());
        return std::nullopt;
    }
    // The first element that cannot be stored decides for the whole container, at any depth.
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        for (const auto &element : value.toList()) {
            if (auto reason = refusal(element))
                return reason;
        }
        return std::nullopt;
    }
    if (type == QMetaType::QVariantMap) {
        const auto map = value.toMap();
        for (const auto &element : map) {
            if (auto reason = refusal(element))
                return reason;
        }
        return std::nullopt;
    }
    // An invalid variant inside a container ends here as "none"; set() takes an invalid one at the
    // top for a removal before asking.
    return QStringLiteral("A value of the type %1 cannot be stored in the settings.")
            .arg(QString::fromLatin1(value.isValid() ? value.typeName() : "none"));
}

} // namespace

// False for an invalid variant, although set() accepts that as a removal.
bool UserDefaults::isStorable(const QVariant &value)
{
    return !refusal(value);
}

Status UserDefaults::set(const QString &key, const QVariant &value)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    if (!value.isValid())
        return remove(key);
    // Checked before memory is touched, so a refused value leaves the old one in place and posts
    // nothing.
    if (const auto reason = refusal(value))
        return fail(*reason);
    QVariant stored = normalized(value);
    // The JSON is made first because the next line moves the variant away.
    m_document.insert(key, toJson(stored));
    m_values.insert(key, std::move(stored));
    return changed(key);
}

Status UserDefaults::remove(const QString &key)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    // Removing an absent key is not a special case: it still appends a line and posts the
    // notification.
    m_values.remove(key);
    m_document.remove(key);
    return changed(key);
}

} // namespace platform
