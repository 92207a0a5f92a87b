// Waiting for a record the adapter sends later (scan results, a link-test
// reply): the driver queues such records in its message queue, and each
// poll takes the oldest one out. Records of other kinds that come first are
// dropped, and are lost to the other tools that read the same queue.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

// Between two polls, and how long records of other kinds may keep coming.
inline constexpr uint32_t kQueuePollMs = 500;
inline constexpr int64_t kQueueGiveUpSeconds = 8;

// Whether a record of the wanted type (its words as they came back) is the
// one waited for; one that is not counts as a record of another kind.
using RecordWanted = std::function<bool(std::span<const uint16_t> record)>;

// Polls the queue into ltv (words wanted + 1 words: the length word and the
// record) until a record of the wanted type comes: 0, the record in ltv.
// QL_DATA_NOT_AVAILABLE when a request fails, the queue is empty, or other
// records keep coming for more than 8 seconds. The caller holds the
// connection.
uint32_t QLReceiveData(std::span<uint16_t> ltv, uint16_t wordsWanted, uint16_t queueType,
                       uint16_t wantedType, const RecordWanted& wanted = {});
