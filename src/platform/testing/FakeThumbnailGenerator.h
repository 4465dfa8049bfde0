#pragma once

#include "core/ScopedOverride.h"
#include "images/ThumbnailGenerator.h"

#include <vector>

namespace platform {

/// Test double: while it lives it is the shared generator. It records each
/// request and answers only when the test says so.
class FakeThumbnailGenerator final : public ThumbnailGenerator
{
public:
    FakeThumbnailGenerator() = default;

    CancellationToken generateBestRepresentation(const ThumbnailRequest &request,
                                                 Completion completion) override;

    const std::vector<ThumbnailRequest> &requests() const { return m_requests; }

    /// Whether the requester cancelled request number `index`.
    bool isCancelled(std::size_t index) const;

    /// Hands the answer to request number `index` to the main queue, as the
    /// real generator does when it is done; a cancelled request is not
    /// answered, also when it is cancelled after this call.
    void answer(std::size_t index, const std::optional<QImage> &image);

private:
    std::vector<ThumbnailRequest> m_requests;
    std::vector<Completion> m_completions;
    std::vector<CancellationToken> m_tokens;
    ScopedOverride<ThumbnailGenerator> m_override{ this };
};

} // namespace platform
