/*
 * Keeps three parallel vectors with one entry per request, so one index finds a request, its
 * completion and its token. Answering posts the completion to the main queue instead of calling it
 * directly.
 */
#include "testing/FakeThumbnailGenerator.h"

#include "core/MainQueue.h"

namespace platform {

CancellationToken
FakeThumbnailGenerator::generateBestRepresentation(const ThumbnailRequest &request,
                                                   Completion completion)
{
    m_requests.push_back(request);
    m_completions.push_back(std::move(completion));
    m_tokens.emplace_back();
    return m_tokens.back();
}

bool FakeThumbnailGenerator::isCancelled(std::size_t index) const
{
    return index < m_tokens.size() && m_tokens[index].isCancelled();
}

void FakeThumbnailGenerator::answer(std::size_t index, const std::optional<QImage> &image)
{
    if (index >= m_completions.size() || !m_completions[index])
        return;
    // The exchange leaves an empty completion behind, so a second answer for the same index
    // returns early.
    MainQueue::async(
            [completion = std::exchange(m_completions[index], {}), image, token = m_tokens[index]] {
                if (!token.isCancelled())
                    completion(image);
            });
}

} // namespace platform
