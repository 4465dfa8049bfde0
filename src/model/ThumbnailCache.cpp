/*
 * Serves thumbnails from a cache limited by bytes and merges requests for the same key into one
 * decode. On a miss, load() calls State::add(), which queues the key and lets startWaiting() fill
 * the free decode slots. start() hands a request to the generator; answer() keeps the image, runs
 * the completions and fills the slot again. Request handles and generator callbacks hold State
 * weakly, so both may outlive the cache.
 */
#include "ThumbnailCache.h"

#include "core/MainThread.h"
#include "core/SharedInstance.h"
#include "images/ThumbnailGenerator.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <cmath>
#include <list>
#include <set>
#include <tuple>
#include <vector>

namespace {

// One caller waiting for a thumbnail; its id stays 0 until add() assigns one.
struct Waiter
{
    quint64 id{ 0 };
    /// None for callers that cannot be withdrawn and have no owner.
    std::optional<platform::TaskOwner> owner;
    ThumbnailCache::Completion completion;

    bool isAlive() const { return !owner || owner->isAlive(); }
};

/// Where a request stands in the queue: higher priority first, then the
/// most recent. The key breaks no ties (orders are unique) but finds it.
using QueuePlace = std::tuple<int, quint64, QString>;

// One decode shared by every caller of a key. While it is queued, its priority and order must not
// change unless its place is first taken out of the queue, since the place is built from them.
struct Entry
{
    platform::ThumbnailRequest request;
    std::vector<Waiter> waiters;
    int priority{ 0 };
    quint64 order{ 0 };
    /// Tells the answer of this request from one of an earlier request for
    /// the same key that was cancelled.
    quint64 serial{ 0 };
    bool running{ false };
    platform::CancellationToken token;

    QueuePlace place(const QString &key) const { return { priority, order, key }; }
};

} // namespace

struct ThumbnailCache::State : std::enable_shared_from_this<State>
{
    explicit State(qint64 byteBudget)
        : budget(byteBudget)
    {}

    struct Kept
    {
        QImage image;
        /// The thumbnail's place in `recency`.
        std::list<QString>::iterator use;
    };
    // `cache` and `recency` hold the same keys, once each, and `bytes` is the sum of the kept
    // images' sizes. Every change must touch all three.
    QHash<QString, Kept> cache;
    /// Keys of the kept thumbnails, the most recently used first.
    std::list<QString> recency;
    qint64 bytes{ 0 };
    const qint64 budget;
    /// Requests queued or being made, by key.
    QHash<QString, Entry> requests;
    // Sorted ascending, so the next request to start is the last element. Running requests are not
    // in it.
    std::set<QueuePlace> queue;
    // Leads from a waiter's id to its key; an id found here is still pending.
    QHash<quint64, QString> waiterKeys;
    int running{ 0 };
    // Supplies both serials and orders, so no two of them are equal.
    quint64 nextOrder{ 0 };
    // Incremented before use, so ids begin at 1 and 0 can mean no waiter.
    quint64 nextWaiter{ 0 };

    quint64 add(const QString &key, const platform::ThumbnailRequest &request, Waiter waiter,
                Priority priority);
    void withdraw(quint64 waiterId);
    void startWaiting();
    void start(const QString &key, Entry &entry);
    void answer(const QString &key, quint64 serial, const std::optional<QImage> &image);
    /// The kept thumbnail, now the most recently used.
    std::optional<QImage> use(const QString &key);
    void keep(const QString &key, const QImage &image);
};

std::optional<QImage> ThumbnailCache::State::use(const QString &key)
{
    const auto found = cache.find(key);
    if (found == cache.end())
        return std::nullopt;
    // Splicing moves the list node itself, so the iterator stored in the cache stays valid.
    recency.splice(recency.begin(), recency, found->use);
    return found->image;
}

void ThumbnailCache::State::keep(const QString &key, const QImage &image)
{
    // A former image for the key goes first; otherwise its bytes would be counted twice and its
    // key would stand twice in `recency`.
    if (const auto found = cache.find(key); found != cache.end()) {
        bytes -= found->image.sizeInBytes();
        recency.erase(found->use);
        cache.erase(found);
    }
    recency.push_front(key);
    cache.insert(key, Kept{ image, recency.begin() });
    bytes += image.sizeInBytes();
    // The newest stays even when it alone is over the budget: its callers
    // are about to draw it.
    while (bytes > budget && recency.size() > 1) {
        // With a budget of 100, images of 40 (oldest) and 50 plus a new one of 30 make 120;
        // dropping the 40 leaves 80 and the loop ends.
        const auto oldest = cache.find(recency.back());
        bytes -= oldest->image.sizeInBytes();
        cache.erase(oldest);
        recency.pop_back();
    }
}

// Joins the request already under way for the key or creates one, and returns the new waiter's id.
quint64 ThumbnailCache::State::add(const QString &key, const platform::ThumbnailRequest &request,
                                   Waiter waiter, Priority priority)
{
    waiter.id = ++nextWaiter;
    waiterKeys.insert(waiter.id, key);
    auto found = requests.find(key);
    if (found == requests.end()) {
        found = requests.insert(key, Entry{});
        found->request = request;
        found->serial = ++nextOrder;
    } else if (!found->running) {
        // Taken out under its old place, which could no longer be found once priority or order
        // changes.
        queue.erase(found->place(key));
    }
    // A request asked for again moves to the front of its priority.
    found->priority = std::max(found->priority, int(priority));
    // If keys A and B were queued with orders 2 and 4, asking for A again gives it 5, so it starts
    // before B at equal priority. The priority only rises: a visible caller lifts a background
    // request.
    found->order = ++nextOrder;
    found->waiters.push_back(std::move(waiter));
    // Copied before startWaiting(), which may erase the entry and leave `found` dangling.
    const quint64 id = found->waiters.back().id;
    if (!found->running)
        queue.insert(found->place(key));
    startWaiting();
    return id;
}

// Removes one waiter, and the request with it when nobody else waits. An unknown id, such as 0 or
// one already answered, does nothing.
void ThumbnailCache::State::withdraw(quint64 waiterId)
{
    const auto keyFound = waiterKeys.constFind(waiterId);
    if (keyFound == waiterKeys.cend())
        return;
    // Copied first, because erasing the map entry destroys the string it refers to.
    const QString key = *keyFound;
    waiterKeys.erase(keyFound);
    auto found = requests.find(key);
    if (found == requests.end())
        return;
    auto &waiters = found->waiters;
    std::erase_if(waiters, [waiterId](const Waiter &waiter) { return waiter.id == waiterId; });
    if (!waiters.empty())
        return;
    // The slot is free at once; should the cancelled decode still answer, answer() finds no entry
    // with its serial and ignores it.
    if (found->running) {
        found->token.cancel();
        --running;
    } else {
        queue.erase(found->place(key));
    }
    requests.erase(found);
    startWaiting();
}

void ThumbnailCache::State::startWaiting()
{
    while (running < maximumDecodes && !queue.empty()) {
        // Places with priority and order (1, 8), (1, 5) and (0, 9) start in that sequence: visible
        // is 1, background 0, and order counts only within a priority.
        const QString key = std::get<2>(*queue.rbegin());
        queue.erase(std::prev(queue.end()));
        auto found = requests.find(key);
        if (found == requests.end())
            continue;
        // Callers whose owners went away wait no longer; a request nobody
        // waits for is dropped before it is decoded.
        std::erase_if(found->waiters, [this](const Waiter &waiter) {
            if (waiter.isAlive())
                return false;
            waiterKeys.remove(waiter.id);
            return true;
        });
        if (found->waiters.empty()) {
            requests.erase(found);
            continue;
        }
        start(key, *found);
    }
}

void ThumbnailCache::State::start(const QString &key, Entry &entry)
{
    entry.running = true;
    ++running;
    // A strong pointer here would keep State alive until the decode ends. The serial is copied to
    // identify this request even if the key is requested anew.
    std::weak_ptr<State> weakState = weak_from_this();
    entry.token = platform::ThumbnailGenerator::shared().generateBestRepresentation(
            entry.request,
            [weakState, key, serial = entry.serial](const std::optional<QImage> &image) {
                if (const auto state = weakState.lock())
                    state->answer(key, serial, image);
            });
}

void ThumbnailCache::State::answer(const QString &key, quint64 serial,
                                   const std::optional<QImage> &image)
{
    const auto found = requests.find(key);
    // If a request with serial 3 was cancelled and its key now has serial 7, the answer for 3
    // stops here and does not reach the new waiters.
    if (found == requests.end() || found->serial != serial || !found->running)
        return;
    // The entry is gone before any completion runs, so a completion that loads the same key meets
    // the cache or a fresh request, not this finished one.
    const auto waiters = std::move(found->waiters);
    requests.erase(found);
    --running;
    for (const auto &waiter : waiters)
        waiterKeys.remove(waiter.id);
    // A failure is not remembered, so the next load() asks the generator again.
    if (image)
        keep(key, *image);
    // Completions may load or cancel again; the cache is consistent by now.
    const auto keepAlive = shared_from_this();
    if (image) {
        for (const auto &waiter : waiters) {
            // Checked right before each call, since an earlier completion may have destroyed this
            // owner.
            if (waiter.isAlive())
                waiter.completion(*image);
        }
    }
    startWaiting();
}

ThumbnailCache::Request::Request(std::weak_ptr<State> state, quint64 waiter)
    : m_state(std::move(state))
    , m_waiter(waiter)
{}

ThumbnailCache::Request::~Request()
{
    cancel();
}

// The source is left with waiter 0 and no state, so its destructor withdraws nothing.
ThumbnailCache::Request::Request(Request &&other) noexcept
    : m_state(std::move(other.m_state))
    , m_waiter(std::exchange(other.m_waiter, 0))
{}

ThumbnailCache::Request &ThumbnailCache::Request::operator=(Request &&other) noexcept
{
    // Without this test, assigning a handle to itself would cancel its own wait.
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
        m_waiter = std::exchange(other.m_waiter, 0);
    }
    return *this;
}

void ThumbnailCache::Request::cancel()
{
    if (const auto state = m_state.lock())
        state->withdraw(m_waiter);
    m_state.reset();
    m_waiter = 0;
}

bool ThumbnailCache::Request::isPending() const
{
    const auto state = m_state.lock();
    return state && state->waiterKeys.contains(m_waiter);
}

ThumbnailCache::ThumbnailCache(qint64 byteBudget)
    : m_state(std::make_shared<State>(byteBudget))
{}

// Only running requests have reached the generator; queued ones simply go with State. No
// completion is called.
ThumbnailCache::~ThumbnailCache()
{
    for (auto &entry : m_state->requests) {
        if (entry.running)
            entry.token.cancel();
    }
}

ThumbnailCache &ThumbnailCache::shared()
{
    return platform::SharedInstance<ThumbnailCache>::get([] { return new ThumbnailCache; });
}

QString ThumbnailCache::key(const QUrl &url, qreal size)
{
    // 64.9 becomes 64; an infinite or NaN size becomes 0, as it has no integer value to convert
    // to.
    const auto points = std::isfinite(size) ? static_cast<qint64>(std::trunc(size)) : 0;
    return QString::fromUtf8(url.toEncoded()) + QLatin1Char('|') + QString::number(points);
}

qreal ThumbnailCache::defaultScale()
{
    const auto *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : fallbackScale;
}

namespace {

/// The key, and the scale after it when that is not the main screen's, so
/// that a thumbnail for another screen is kept apart.
QString keyAtScale(const QUrl &url, qreal size, qreal scale)
{
    // With a main screen of scale 2, a size of 64 at scale 1 gives a key ending in `|64@1`, and at
    // scale 2 one ending in `|64`.
    const auto base = ThumbnailCache::key(url, size);
    if (scale == ThumbnailCache::defaultScale())
        return base;
    return base + QLatin1Char('@') + QString::number(scale);
}

platform::ThumbnailRequest thumbnailRequest(const QUrl &url, qreal size, qreal scale)
{
    platform::ThumbnailRequest request;
    request.url = url;
    request.size = QSizeF(size, size);
    request.scale = scale;
    request.representationTypes = platform::ThumbnailRequest::LowQualityThumbnail
                                  | platform::ThumbnailRequest::Thumbnail;
    return request;
}

} // namespace

std::optional<QImage> ThumbnailCache::cached(const QUrl &url, qreal size) const
{
    return cached(url, size, defaultScale());
}

std::optional<QImage> ThumbnailCache::cached(const QUrl &url, qreal size, qreal scale) const
{
    // Counts as a use although the method is const: the thumbnail moves to the front of `recency`.
    return m_state->use(keyAtScale(url, size, scale));
}

void ThumbnailCache::load(const QUrl &url, qreal size, Completion completion)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    const auto scale = defaultScale();
    const auto thumbnailKey = keyAtScale(url, size, scale);
    if (const auto found = m_state->use(thumbnailKey)) {
        completion(*found);
        return;
    }
    // Without an owner this waiter always counts as alive, so the request goes on even when all
    // other callers withdraw.
    m_state->add(thumbnailKey, thumbnailRequest(url, size, scale),
                 Waiter{ 0, std::nullopt, std::move(completion) }, Priority::visible);
}

ThumbnailCache::Request ThumbnailCache::load(const QUrl &url, qreal size, qreal scale,
                                             platform::TaskOwner owner, Completion completion,
                                             Priority priority)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    // Written as a negation so that NaN is replaced too, along with zero and negative scales.
    if (!(scale > 0))
        scale = defaultScale();
    const auto thumbnailKey = keyAtScale(url, size, scale);
    if (const auto found = m_state->use(thumbnailKey)) {
        // A hit for an owner already gone still counts as a use, but nothing is called.
        if (owner.isAlive())
            completion(*found);
        return {};
    }
    const auto waiter
            = m_state->add(thumbnailKey, thumbnailRequest(url, size, scale),
                           Waiter{ 0, std::move(owner), std::move(completion) }, priority);
    return Request(m_state, waiter);
}

int ThumbnailCache::pendingCount() const
{
    // Counts keys, not callers: three waiters for one thumbnail make one.
    return int(m_state->requests.size());
}

qint64 ThumbnailCache::cachedBytes() const
{
    return m_state->bytes;
}

qint64 ThumbnailCache::byteBudget() const
{
    return m_state->budget;
}

QStringList ThumbnailCache::keptKeys() const
{
    return QStringList(m_state->recency.cbegin(), m_state->recency.cend());
}
