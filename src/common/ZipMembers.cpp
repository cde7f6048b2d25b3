#include "common/ZipMembers.h"

namespace zelv
{
namespace
{
// Deflate never expands by more than about 1032 to 1; stored members not at all.
constexpr juce::int64 maxDeflateRatio = 1032;
} // namespace

ZipMemberReader::ZipMemberReader (juce::ZipFile& zip, size_t archiveSize, size_t totalBudget)
    : archive (zip),
      largestPossible ((juce::int64) juce::jmin (archiveSize, (size_t) 1 << 40) * maxDeflateRatio),
      budgetLeft ((juce::int64) totalBudget)
{
}

std::optional<juce::MemoryBlock> ZipMemberReader::read (int index, size_t limit)
{
    const auto* entry = archive.getEntry (index);
    if (entry == nullptr)
        return std::nullopt;

    const juce::int64 claimed = entry->uncompressedSize;
    if (claimed < 0 || claimed > (juce::int64) limit || claimed > largestPossible || claimed > budgetLeft)
        return std::nullopt;
    budgetLeft -= claimed;

    std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (index));
    if (in == nullptr)
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (claimed > 0 && in->readIntoMemoryBlock (bytes, (ssize_t) claimed) != (size_t) claimed)
        return std::nullopt;

    // One byte more would mean the member is longer than it says.
    char extra;
    if (in->read (&extra, 1) > 0)
        return std::nullopt;
    return bytes;
}
} // namespace zelv
