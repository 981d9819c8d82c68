/*
 * Hands sample blocks between threads by copying them under one mutex.
 */
#include "LineIn/LiveBlock.h"

void TLiveBlock::Publish(const TSamples& samples)
{
    const std::lock_guard lock(LineInLock);
    LineInSamples = samples;
    ++BlocksPublished;
}

TLiveBlock::TCopy TLiveBlock::Latest() const
{
    const std::lock_guard lock(LineInLock);
    // The result is built before the lock is released.
    return {LineInSamples, BlocksPublished};
}
