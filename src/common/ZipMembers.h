#pragma once

// Reading archive members without trusting the sizes they claim: a member is
// read only when its stated size is within the caller's limit and within what
// the archive's bytes can inflate to, reading stops at that size, and a member
// that inflates to anything else is refused.

#include <juce_core/juce_core.h>

#include <optional>

namespace zelv
{
class ZipMemberReader
{
public:
    // `archiveSize` bounds every member by deflate's greatest expansion;
    // `totalBudget` bounds all members together, since entries may share data.
    ZipMemberReader (juce::ZipFile& archive, size_t archiveSize, size_t totalBudget);

    // The whole member at this index; nothing when it is missing, claims more
    // than `limit` bytes or more than the archive can hold, exceeds the budget,
    // or does not inflate to exactly its stated size.
    std::optional<juce::MemoryBlock> read (int index, size_t limit);

private:
    juce::ZipFile& archive;
    juce::int64 largestPossible;
    juce::int64 budgetLeft;
};
} // namespace zelv
