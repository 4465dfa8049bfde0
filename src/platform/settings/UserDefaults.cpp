#include "settings/UserDefaults.h"

#include "core/Log.h"
#include "core/MainThread.h"
#include "core/NotificationCenter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

const QString UserDefaults::didChangeNotification = QStringLiteral("UserDefaultsDidChange");

namespace {

// JSON has no byte strings: data is kept as {"$data": base64}. A dictionary
// that happens to have that one key is wrapped as {"$dict": {...}} so that it
// reads back as a dictionary.
const QString kDataTag = QStringLiteral("$data");
const QString kDictTag = QStringLiteral("$dict");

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
    , m_filePath(filePath)
{
    load();
}

UserDefaults &UserDefaults::standard()
{
    static auto *defaults = new UserDefaults(standardFilePath());
    return *defaults;
}

QString UserDefaults::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/quaddle/defaults.json");
}

void UserDefaults::reopen(const QString &filePath)
{
    m_filePath = filePath;
    m_quarantinedPath.clear();
    m_values.clear();
    load();
}

void UserDefaults::load()
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.exists())
        return;
    QJsonParseError error{};
    QJsonDocument document;
    if (file.open(QIODevice::ReadOnly))
        document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (document.isObject() && error.error == QJsonParseError::NoError) {
        const auto object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            m_values.insert(it.key(), fromJson(it.value()));
        return;
    }
    // Start empty, but keep the unreadable file for the user instead of
    // overwriting it with the next change.
    m_quarantinedPath
            = m_filePath + QStringLiteral(".corrupt-")
              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmss"));
    if (!QFile::rename(m_filePath, m_quarantinedPath))
        m_quarantinedPath.clear();
    log(QStringLiteral("[Quaddle] settings file %1 could not be read; %2")
                .arg(m_filePath, m_quarantinedPath.isEmpty()
                                         ? QStringLiteral("it was left in place")
                                         : QStringLiteral("kept as ") + m_quarantinedPath));
}

Status UserDefaults::save()
{
    if (m_filePath.isEmpty())
        return {};
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QJsonObject object;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    QSaveFile file(m_filePath);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return fail(QStringLiteral("The settings file %1 could not be written: %2")
                            .arg(m_filePath, file.errorString()));
    return {};
}

Status UserDefaults::changed()
{
    auto saved = save();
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
    if (value.typeId() == QMetaType::QString) {
        const auto text = value.toString().toLower();
        return text == QLatin1String("yes") || text == QLatin1String("true") || text.toInt() != 0;
    }
    return false;
}

double UserDefaults::doubleForKey(const QString &key) const
{
    const auto value = m_values.value(key);
    if (value.typeId() == QMetaType::Bool || isNumber(value.typeId())
        || value.typeId() == QMetaType::QString)
        return value.toDouble();
    return 0.0;
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return static_cast<qint64>(doubleForKey(key));
}

std::optional<QString> UserDefaults::stringForKey(const QString &key) const
{
    const auto value = m_values.value(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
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

bool UserDefaults::isStorable(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool || type == QMetaType::QString || type == QMetaType::QByteArray
        || isNumber(type))
        return true;
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const auto list = value.toList();
        return std::all_of(list.begin(), list.end(),
                           [](const QVariant &v) { return isStorable(v); });
    }
    if (type == QMetaType::QVariantMap) {
        const auto map = value.toMap();
        return std::all_of(map.begin(), map.end(), [](const QVariant &v) { return isStorable(v); });
    }
    return false;
}

Status UserDefaults::set(const QString &key, const QVariant &value)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    if (!value.isValid())
        return remove(key);
    if (!isStorable(value))
        return fail(QStringLiteral("A value of the type %1 cannot be stored in the settings.")
                            .arg(QString::fromLatin1(value.typeName())));
    m_values.insert(key, normalized(value));
    return changed();
}

Status UserDefaults::remove(const QString &key)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_values.remove(key);
    return changed();
}

} // namespace platform
