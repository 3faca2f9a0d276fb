// The range of a batch size (how many passages one batch request carries). Sizes from the
// server (its policy, a size limit) are kept in it: a larger one only makes requests the
// server refuses, and counts derived from it could overflow.
#pragma once

#include <algorithm>

inline constexpr int kMinBatchSize = 1;
inline constexpr int kMaxBatchSize = 100;

inline int clamp_batch_size(long long size) {
    return static_cast<int>(std::clamp<long long>(size, kMinBatchSize, kMaxBatchSize));
}
