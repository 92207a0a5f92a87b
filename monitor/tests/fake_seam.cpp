/*
 * Answers record reads from what a test has scripted. getInfo logs the request, looks up a result
 * for the record type and has answerGet fill the buffer unless that result is a failure;
 * healthyAdapter sets the records that such reads then find.
 */
#include "monitor/tests/fake_seam.h"

#include "adapter/shared/record_reads.h"

namespace monitor::testing {

uint32_t FakeSeam::getInfo(std::span<uint16_t> ltv) {
    // The type is the second word, so the buffer must hold at least two.
    const uint16_t rid = ltv[1];
    calls.push_back("get " + std::to_string(rid));
    auto r = getResults.find(rid);
    const uint32_t result = r != getResults.end() ? r->second : 0;
    // A failure answers nothing; 8 (more data) answers what fits.
    if (result != 0 && result != 8) return result;
    // The queue's answers and its empty answer carry no result of their own.
    const bool fromQueue = rid == 0x0820 && (!queue.empty() || !records.count(rid));
    // fromQueue is settled before this call, so it goes by the queue as the request found it. With
    // the queue empty and a record set for 0x0820, a scripted 8 is still returned; otherwise that
    // type returns 0.
    answerGet(ltv, rid);
    return fromQueue ? 0 : result;
}

void FakeSeam::healthyAdapter() {
    setWords(rid::DRVIdentity, {51, 1, 7, 64});
    setWords(rid::DRVSupRange, {0, 5, 51, 7, 7});
    std::vector<uint16_t> info(14, 0);
    info[10] = 0xC000;
    setWords(rid::DRVInfo, info);
    setWords(rid::Warning, {0, 0});
    setWords(rid::USBBoardIdentity, {61, 1, 1, 0});
    setWords(rid::USBLoaderIdentity, {65, 1, 1, 0});
    setWords(rid::PRIIdentity, {10, 2, 1, 1});
    setWords(rid::PRISupRange, {0, 3, 2, 1, 1});
    setWords(rid::HSISupRange, {0, 6, 1, 1, 1});
    setWords(rid::NICSerialNumber, {0x3130, 0x3332, 0x3534, 0, 0, 0});
    setWords(rid::NICIdentity, {2, 1, 1, 0});
    setWords(rid::CardProfile, {0x0105, 1, 3});
    setWords(rid::STAIdentity, {31, 1, 8, 42});
    setWords(rid::STASupRange, {0, 4, 1, 8, 8});
    setWords(rid::ScaleThreshold, std::vector<uint16_t>(8, 0));
    setWords(rid::EncryptionEnabled, {0});
    setWords(rid::MicrowaveRobustness, {0});
    setWords(rid::DesiredSSID, {6, 0x6174, 0x6E72, 0x7465});
    setWords(rid::OwnMACAddress, {0x5402, 0x004E, 0x1000});
    setWords(rid::PortStatus, {4});
    // Same words as DesiredSSID, so the adapter is on the network it was told to join; the leading
    // 6 counts bytes, which fill three words.
    setWords(rid::CurrentSSID, {6, 0x6174, 0x6E72, 0x7465});
    setWords(rid::CurrentBSSID, {0x5402, 0xAA4E, 0x0100});
    setWords(rid::CurrentChannel, {3});
    setWords(rid::CommunicationsQuality, {30, 120, 45});
    setWords(rid::CurrentTXRate, {11});
    setWords(rid::CurrentRemoteRates, {15});
    setWords(rid::CurrentUsedRates, {15});
}

}  // namespace monitor::testing
