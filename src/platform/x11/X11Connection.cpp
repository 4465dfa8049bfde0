/*
 * Wraps an xcb connection for window hints and hot keys: requests go out through it, and events
 * come back through one ordered table of handlers. On Qt's connection a native event filter passes
 * each event to dispatch, while a connection made by open reads its own socket through a notifier
 * and processPendingEvents. The property, atom-list and message calls build on atom, which caches
 * names. Calls that need an answer wait for the server; those that only change something flush,
 * since xcb buffers requests.
 */
#include "x11/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Replies from xcb are allocated with malloc, so they must be released with free and not delete.
template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes over a reply, which may be null when the request failed, so callers test it before reading
// from it.
template<typename Reply>
ReplyPointer<Reply> owned(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

/// Hands the events Qt reads from its connection to the connection's
/// handlers, on the main thread, before Qt handles them.
class NativeEventFilter : public QAbstractNativeEventFilter
{
public:
    explicit NativeEventFilter(X11Connection &connection)
        : m_connection(connection)
    {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // The message is an xcb event only under this type name; on other platforms the cast below
        // would read something else.
        if (eventType != "xcb_generic_event_t")
            return false;
        return m_connection.dispatch(*static_cast<const xcb_generic_event_t *>(message));
    }

private:
    X11Connection &m_connection;
};

// Walks the server's list of screens to the given number, counting from 0; null when the number
// lies beyond the last screen.
xcb_screen_t *screenOf(xcb_connection_t *connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
        if (i == number)
            return it.data;
    }
    return nullptr;
}

} // namespace

// The first call settles the answer for the whole process, null included, so it must come after
// the QGuiApplication is made.
X11Connection *X11Connection::application()
{
    // Made once and never destroyed: Qt's connection lives as long as the
    // application, and handlers may be removed during static destruction.
    static X11Connection *const instance = []() -> X11Connection * {
        auto *x11
                = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return nullptr;
        // Not owned: Qt goes on reading and closing this connection, so no notifier is made for
        // it.
        auto *result = new X11Connection(connection, 0, false);
        static NativeEventFilter filter(*result);
        QCoreApplication::instance()->installNativeEventFilter(&filter);
        return result;
    }();
    return instance;
}

Result<std::unique_ptr<X11Connection>> X11Connection::open(const QByteArray &displayName)
{
    // Set by xcb_connect from the display name: ":3.1" gives 1, and ":3" gives 0.
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(displayName.constData(), &screen);
    // A failed xcb_connect still hands back an object that carries the error, and that too has to
    // be disconnected to be freed.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return fail(QStringLiteral("Couldn't connect to the X display “%1”.")
                            .arg(QString::fromLocal8Bit(displayName)));
    }
    return std::unique_ptr<X11Connection>(new X11Connection(connection, screen, true));
}

X11Connection::X11Connection(xcb_connection_t *connection, int screen, bool owned)
    : m_connection(connection)
    , m_owned(owned)
{
    // The root stays 0 when the connection has no screen of that number.
    if (xcb_screen_t *data = screenOf(connection, screen))
        m_root = data->root;
    if (owned) {
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection),
                                                       QSocketNotifier::Read);
        // The notifier is also the context object, so the lambda's use of this ends when the
        // notifier is destroyed.
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { processPendingEvents(); });
    }
}

X11Connection::~X11Connection()
{
    // The notifier goes first, as disconnecting closes the descriptor it watches.
    m_notifier.reset();
    if (m_owned)
        xcb_disconnect(m_connection);
}

// Looks in the cache first, and only an unknown name costs a round trip. The 0 passed to the
// request makes the server create the atom if it doesn't exist yet.
quint32 X11Connection::atom(const QByteArray &name)
{
    const auto found = m_atoms.constFind(name);
    if (found != m_atoms.constEnd())
        return found.value();
    const auto reply = owned(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData()),
            nullptr));
    const quint32 value = reply ? reply->atom : quint32(XCB_ATOM_NONE);
    // A failed lookup isn't cached, so the next call asks again.
    if (value != XCB_ATOM_NONE)
        m_atoms.insert(name, value);
    return value;
}

quint64 X11Connection::addEventHandler(EventHandler handler)
{
    // Ids only grow and the map is sorted by them, which is what makes handlers run in the order
    // they were added.
    const quint64 id = m_nextHandler++;
    m_handlers.emplace(id, std::make_shared<EventHandler>(std::move(handler)));
    return id;
}

void X11Connection::removeEventHandler(quint64 id)
{
    m_handlers.erase(id);
}

bool X11Connection::dispatch(const xcb_generic_event_t &event)
{
    // A copy, so that a handler may add or remove handlers while it runs.
    std::vector<std::pair<quint64, std::shared_ptr<EventHandler>>> handlers(m_handlers.begin(),
                                                                            m_handlers.end());
    for (const auto &[id, handler] : handlers) {
        // The count check skips a handler that an earlier one removed during this same event. The
        // shared pointer in the copy keeps a handler alive even while it removes itself. One added
        // meanwhile first sees the next event.
        if (m_handlers.count(id) && (*handler)(event))
            return true;
    }
    return false;
}

void X11Connection::processPendingEvents()
{
    if (!m_owned)
        return;
    // Polling doesn't block: it gives null once nothing is waiting. Each event belongs to the
    // caller and is freed after its handlers have run.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        dispatch(*event);
        std::free(event);
    }
}

void X11Connection::selectRootEvents(quint32 mask)
{
    const auto attributes = owned(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr));
    // This is the mask of this connection alone, not of other clients.
    const quint32 current = attributes ? attributes->your_event_mask : 0;
    if ((current & mask) == mask)
        return;
    // The server replaces the whole mask, so the old bits are sent again; on Qt's connection,
    // leaving them out would cut off root events Qt relies on. With 0x1 selected and 0x4 asked
    // for, 0x5 is sent.
    const quint32 values[]{ current | mask };
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, values);
    xcb_flush(m_connection);
}

std::optional<QList<quint32>> X11Connection::property32(quint32 window, const QByteArray &name,
                                                        quint32 type)
{
    const quint32 property = atom(name);
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    // The length is counted in 32-bit units, so at most 1024 values are read.
    const auto reply = owned(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024),
            nullptr));
    // A missing property comes back with type None, and one of another type with its actual type;
    // both give none. A property that exists but is empty gives an empty list instead.
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes are 3 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return QList<quint32>(data, data + count);
}

// Replaces the old value entirely; an empty list leaves the property in place with no values.
void X11Connection::setProperty32(quint32 window, const QByteArray &name, quint32 type,
                                  const QList<quint32> &values)
{
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(name), type, 32,
                        quint32(values.size()), values.constData());
    xcb_flush(m_connection);
}

void X11Connection::changeAtomList(quint32 window, const QByteArray &property,
                                   const QByteArray &name, bool present)
{
    QList<quint32> atoms = property32(window, property, XCB_ATOM_ATOM).value_or(QList<quint32>());
    const quint32 value = atom(name);
    // Nothing is written when the list is already as wanted, which spares other clients a needless
    // property change event.
    if (atoms.contains(value) == present)
        return;
    if (present)
        atoms.append(value);
    else
        atoms.removeAll(value);
    setProperty32(window, property, XCB_ATOM_ATOM, atoms);
}

void X11Connection::sendRootMessage(quint32 window, const QByteArray &type,
                                    const std::array<quint32, 5> &data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // The window the message is about; the message itself goes to the root, as the destination
    // below.
    event.window = window;
    event.type = atom(type);
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    // The event masks pick the receivers: clients that selected substructure events on the root,
    // which the window manager does to manage windows.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

bool X11Connection::windowManagerSupports(const QByteArray &hint)
{
    // Read afresh on each call, so a window manager started later is noticed. Without the property
    // the answer is false.
    const auto supported = property32(m_root, "_NET_SUPPORTED", XCB_ATOM_ATOM);
    return supported && supported->contains(atom(hint));
}

void X11Connection::flush()
{
    xcb_flush(m_connection);
}

} // namespace platform
