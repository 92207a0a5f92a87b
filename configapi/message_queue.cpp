/*
 * Polls the driver's queue until the wanted record comes, the queue is empty, a request fails or
 * time runs out. Each round clears the buffer, writes the length and queue type, sleeps and calls
 * UILGetInfo. The type word that comes back decides between returning and another round.
 */
#include "configapi/message_queue.h"

#include <algorithm>

#include "configapi/frame.h"
#include "configapi/record_buffers.h"
#include "platform/win32/time.h"

uint32_t QLReceiveData(std::span<uint16_t> ltv, uint16_t wordsWanted, uint16_t queueType,
                       uint16_t wantedType, const RecordWanted& wanted) {
    Call call("QLReceiveData");
    if (ltv.size() < 2) return call.fail(qltext::kLtvNull, QL_INVALID_PARAMETER);
    // The length word takes one place in ltv, so a smaller buffer shortens the request.
    const auto words = static_cast<uint16_t>(std::min<size_t>(wordsWanted, ltv.size() - 1));
    const int64_t start = win32::crtTime();
    for (;;) {
        // Zero before each poll, so that nothing of an earlier record is
        // taken for part of this one.
        std::fill(ltv.begin(), ltv.end(), uint16_t{0});
        ltv[0] = words;
        ltv[1] = queueType;
        win32::Sleep(kQueuePollMs);
        if (UILGetInfo(ltv) != QL_SUCCESS) return call.end(QL_DATA_NOT_AVAILABLE);
        const uint16_t type = ltv[1];
        if (type == wantedType && (!wanted || wanted(presentRecord(ltv))))
            return call.end(QL_SUCCESS);
        if (type == queueType) return call.end(QL_DATA_NOT_AVAILABLE);  // the queue is empty
        // Looked at only after a record has been dropped.
        if (win32::crtTime() - start > kQueueGiveUpSeconds) return call.end(QL_DATA_NOT_AVAILABLE);
    }
}
