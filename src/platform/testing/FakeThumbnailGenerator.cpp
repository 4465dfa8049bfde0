#include "testing/FakeThumbnailGenerator.h"

#include "core/MainQueue.h"

namespace platform {

FakeThumbnailGenerator::FakeThumbnailGenerator()
    : m_previous(replaceShared(this))
{}

FakeThumbnailGenerator::~FakeThumbnailGenerator()
{
    replaceShared(m_previous);
}

void FakeThumbnailGenerator::generateBestRepresentation(const ThumbnailRequest &request,
                                                        Completion completion)
{
    m_requests.push_back(request);
    m_completions.push_back(std::move(completion));
}

void FakeThumbnailGenerator::answer(std::size_t index, const std::optional<QImage> &image)
{
    if (index >= m_completions.size() || !m_completions[index])
        return;
    MainQueue::async(
            [completion = std::exchange(m_completions[index], {}), image] { completion(image); });
}

} // namespace platform
