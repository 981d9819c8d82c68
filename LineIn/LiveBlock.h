#pragma once

#include "base/SoundFormat.h"

#include <QtGlobal>

#include <mutex>

// The live block as it crosses from the capture thread to the window: the
// latest block published wins, and each comes with the count of blocks
// published up to it, so a reader knows a block is new by its count alone
// (two blocks of the same samples are still two blocks).
class TLiveBlock
{
public:
    using TSamples = SoundFormat::TBlock;

    struct TCopy
    {
        TSamples Samples{};
        quint64 Count = 0; // 0 while nothing has been published
    };

    // Capture thread: makes `samples` the latest block. Fixed work, nothing
    // allocated.
    void Publish(const TSamples& samples);
    // Any thread: the latest block and its count, never half of one block
    // and half of the next.
    TCopy Latest() const;

    // Held only for the copy in and out. Open so that a test can hold it as
    // a reader does; everyone else goes through Publish and Latest.
    mutable std::mutex LineInLock;
    TSamples LineInSamples{};    // guarded by LineInLock
    quint64 BlocksPublished = 0; // guarded by LineInLock
};
