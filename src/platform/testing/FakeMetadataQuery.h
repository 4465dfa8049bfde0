#pragma once

#include "search/MetadataQuery.h"

namespace platform {

/// Test double: nothing is crawled; the test sets the results, which are
/// announced as the gathering or as an update, like a real pass.
class FakeMetadataQuery : public MetadataQuery
{
    Q_OBJECT

public:
    using MetadataQuery::MetadataQuery;

    /// Delivers the items as they are, in their order.
    void setResults(const QList<MetadataItem> &items) { deliver(generation(), items); }
    int gatherCount() const { return m_gatherCount; }

protected:
    void gather(quint64) override { ++m_gatherCount; }

private:
    int m_gatherCount{ 0 };
};

} // namespace platform
