#pragma once

#include "images/ThumbnailGenerator.h"

#include <vector>

namespace platform {

/// Test double: while it lives it is the shared generator. It records each
/// request and answers only when the test says so.
class FakeThumbnailGenerator final : public ThumbnailGenerator
{
public:
    FakeThumbnailGenerator();
    ~FakeThumbnailGenerator() override;
    FakeThumbnailGenerator(const FakeThumbnailGenerator &) = delete;
    FakeThumbnailGenerator &operator=(const FakeThumbnailGenerator &) = delete;

    void generateBestRepresentation(const ThumbnailRequest &request,
                                    Completion completion) override;

    const std::vector<ThumbnailRequest> &requests() const { return m_requests; }

    /// Hands the answer to request number `index` to the main queue, as the
    /// real generator does when it is done.
    void answer(std::size_t index, const std::optional<QImage> &image);

private:
    std::vector<ThumbnailRequest> m_requests;
    std::vector<Completion> m_completions;
    ThumbnailGenerator *m_previous{ nullptr };
};

} // namespace platform
