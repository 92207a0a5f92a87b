/*
 * Plays the radio controller behind a simulated USB adapter: it answers the host's record requests
 * and keeps a link with a simulated air. A request is taken as a get or a put from its shape, and
 * its answer waits in one delay queue, while scans, searches, the self-test and loss timers wait
 * in a second one. The record store is the shared state: puts write it, and the link code takes
 * its settings from it and writes its status back. Enabling port 0 starts the search that leads to
 * a join. A generation counter lets search and loss timers notice that they are out of date.
 * Frames pass between host and air only while a link is up.
 */
#include "sim/rq630/mac.h"

#include <algorithm>
#include <cctype>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "base/words.h"
#include "firmware/images.h"
#include "sim/rq630/ids.h"

namespace sim::rq630 {

namespace {

// Counts the type word too, so sendWords keeps at most 1016 data words.
constexpr size_t kMaxAnswerWords = 1017;  // one answer fits a 2048-byte read
constexpr size_t kDescriptorSize = 46;
// Tally slots the MAC counts.
constexpr size_t kTxUnicastFrames = 0, kTxMulticastFrames = 1, kTxUnicastOctets = 3,
                 kTxMulticastOctets = 4;
constexpr size_t kRxUnicastFrames = 10, kRxMulticastFrames = 11, kRxUnicastOctets = 13,
                 kRxMulticastOctets = 14;

// An empty name or "ANY" in either case matches all networks. The elements are uint8_t, so toupper
// gets no negative value, which would be undefined.
bool anyNetwork(const std::vector<uint8_t>& ssid) {
    if (ssid.empty()) return true;
    if (ssid.size() != 3) return false;
    return std::toupper(ssid[0]) == 'A' && std::toupper(ssid[1]) == 'N' &&
           std::toupper(ssid[2]) == 'Y';
}

}  // namespace

// The references are kept, not copied, so their objects must outlive the Mac. A null air is
// allowed and leaves the adapter without networks or frames.
Mac::Mac(const AdapterOptions& options, Faults& faults, Violations& violations, Stats& stats,
         RecordSink& sink, air::Air* air)
    : options_(options),
      faults_(faults),
      violations_(violations),
      stats_(stats),
      sink_(sink),
      air_(air) {
    if (air_) air_->attach(this);
    powerOn();
}

Mac::~Mac() {
    // The air was handed a raw pointer to this object, so it has to drop it before the object
    // goes.
    if (air_) air_->detach(this);
}

void Mac::powerOn() {
    answers_.clear();
    linkWork_.clear();
    // Timers that captured an earlier generation do nothing if they still run.
    ++linkGeneration_;
    // Discards what the host wrote earlier and starts again from the built-in records, with the
    // configured overrides, address and serial on top.
    store_.reset(options_.recordOverrides, options_.mac,
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(options_.serial.data()),
                                          options_.serial.size()));
    production_ = fw::productionDataFor(options_.mac);
    download_.abort();
    firmware_ = true;
    apFirmware_ = false;
    ports_ = 0;
    link_ = Link::Off;
    bssid_ = {};
    tallies_ = {};
    testModes_.powerOn();
}

// Drops pending answers and timers and the link without telling the host. Records, tallies and the
// firmware flags keep their values until the next powerOn.
void Mac::powerOff() {
    answers_.clear();
    linkWork_.clear();
    ++linkGeneration_;
    link_ = Link::Off;
    ports_ = 0;
}

// Taken from the record, not from the options, so a host that writes RID_OWN_MAC_ADDRESS changes
// the address frames are matched against. A missing record or one that is not three words gives
// all zeros.
air::MacAddress Mac::address() const {
    air::MacAddress m{};
    const auto* d = store_.data(RID_OWN_MAC_ADDRESS);
    if (d && d->size() == 3) bytes::unpackWords(*d, m);
    return m;
}

// ---- Records

void Mac::send(std::vector<uint8_t> ltv) {
    answers_.after(options_.answerLatency,
                   [this, ltv = std::move(ltv)]() mutable { sink_.sendRecord(std::move(ltv)); });
}

// The length word is 0 and so does not even count the type. This sets "no such value" apart from a
// record that exists with no data.
void Mac::sendEmpty(uint16_t type) {
    const uint16_t words[] = {0, type};
    bytes::Builder b;
    for (uint16_t w : words) b.u16(w);
    send(b.take());
}

void Mac::sendWords(uint16_t type, std::span<const uint16_t> data) {
    // Longer data is cut without notice to stay within one read.
    send(encodeLtv(type, data.first(std::min(data.size(), kMaxAnswerWords - 1))));
}

// A length of 1 means only a type was sent, which reads the record. RID_DL_END is the exception,
// because ending a download carries no data and still has to act as a put. In the production and
// parameter range, a length of 11 (the type and ten parameter words) is a read as well. Whatever
// is left is a put.
void Mac::request(const Ltv& ltv) {
    ++stats_.requests;
    // The request has been counted but has no effect: nothing is stored and no answer is queued.
    if (faults_.silent) return;
    const bool bare = ltv.length == 1;
    if (bare && ltv.type != RID_DL_END) {
        get(ltv.type, {}, false);
    } else if (ltv.type >= RID_PRODUCTION_DATA && ltv.type <= RID_PARAM_READ_6 &&
               ltv.length == 11) {
        get(ltv.type, ltv.data, true);
    } else {
        put(ltv);
    }
}

void Mac::get(uint16_t type, std::span<const uint16_t> params, bool parametrized) {
    if (type == RID_PRODUCTION_DATA) {
        std::vector<uint16_t> pd = production_;
        // Spoils the last word of a copy, so production_ stays intact and clearing the fault
        // brings the good data back.
        if (faults_.badProductionCrc && !pd.empty()) pd.back() ^= 0x5A5A;
        // The second parameter word is the number of words wanted. A request for 1500 is first cut
        // to 1000 and then to what exists; a bare get returns the whole block.
        size_t wanted = parametrized ? std::min<size_t>(params[1], 1000) : pd.size();
        pd.resize(std::min(pd.size(), wanted));
        sendWords(RID_PRODUCTION_DATA, pd);
        return;
    }
    const RecordRule* rule = store_.rule(type);
    const auto* data = store_.data(type);
    // Unknown, absent and write-only records get the same zero-length answer, so the host cannot
    // tell which case it met.
    if (!rule || !data || rule->access == Access::WriteOnly) {
        sendEmpty(type);
        return;
    }
    sendWords(type, *data);
}

void Mac::put(const Ltv& ltv) {
    const uint16_t type = ltv.type;
    // Each put is answered with the type and no data, even a refused one. A refusal shows up only
    // in the violations.
    auto answer = [&] { sendWords(type, {}); };
    if (type == RID_CHIP_COMMAND) {
        // Must run before the answer is queued, because a tallies inquiry queues its record from
        // inside this call and that one has to go out first.
        chipCommand(ltv.data);
        answer();
        return;
    }
    // The mode is checked for its length and acknowledged, but not stored.
    if (type == RID_ADAPTER_MODE) {
        if (ltv.data.size() != 1) violations_.add(Violation::PutWrongLength);
        answer();
        return;
    }
    if (type >= RID_DL_START && type <= RID_DL_END) {
        if (type == RID_DL_END) {
            if (!ltv.data.empty()) violations_.add(Violation::PutWrongLength);
            finishDownload();
        } else {
            download_.put(type, ltv.data, violations_);
        }
        answer();
        return;
    }
    const RecordRule* rule = store_.rule(type);
    if (!rule) {
        violations_.add(Violation::PutUnknownRecord);
    } else if (rule->access == Access::ReadOnly) {
        violations_.add(Violation::PutReadOnly);
    } else if (!store_.lengthFits(*rule, ltv.data.size())) {
        // A put of the wrong length leaves the old value in place.
        violations_.add(Violation::PutWrongLength);
    } else {
        store_.store(type, ltv.data);
    }
    answer();
}

// Word 0 holds the command in its low byte and the port in its high byte, so 0x0302 disables port
// 3. Cases that reject their operands break out of the switch to the violation at the end;
// accepted ones return before it.
void Mac::chipCommand(std::span<const uint16_t> data) {
    if (data.size() == CHIP_TEST_COMMAND_WORDS) {
        // The type-approval commands: kept for tests, no air to disturb.
        if (testModes_.handle(data, violations_)) ++stats_.testCommands;
        return;
    }
    if (data.size() != 4) {
        violations_.add(Violation::BadChipCommand);
        return;
    }
    const uint16_t sub = data[0];
    const unsigned port = sub >> 8;
    switch (sub & 0xFF) {
        case 0x00:
            if (sub != 0x0000 && sub != 0x0100) break;
            // Initialize: ports off, records kept.
            for (unsigned p = 0; p < 8; ++p) disablePort(p);
            // The ports go down first; if port 0 had a link, the host has been sent a Disconnected
            // status by now.
            testModes_.initialize();
            return;
        case 0x01:
            enablePort(port);
            return;
        case 0x02:
            // A port of 8 or more is ignored here, whereas enablePort records a violation for it.
            disablePort(port);
            return;
        case 0x03:
            if (sub != 0x0003 || data[1] != 0xDC23 || data[2] != 0x23DC) break;
            // The fault fields are read when the delay ends, so a result set after the command was
            // given still counts.
            linkWork_.after(options_.selfTestDelay, [this] {
                const uint16_t result[] = {faults_.selfTestResult, faults_.selfTestDetail};
                sink_.sendRecord(encodeLtv(RID_DIAGNOSE, result));
            });
            return;
        case 0x11:
            if (sub != 0x0011) break;
            if (data[1] == RID_TALLIES) {
                sendTallies();  // before the command's own answer
                return;
            }
            if (data[1] == RID_SCAN_RESULTS) {
                // Not tied to linkGeneration_: a join or leave in the meantime does not cancel the
                // scan, but a power-off clears it with the queue.
                linkWork_.after(options_.scanDelay, [this] { scanResults(); });
                return;
            }
            break;
        default:
            break;
    }
    violations_.add(Violation::BadChipCommand);
}

// Each counter goes out low half first, so 0x00012345 becomes 0x2345, 0x0001, and 23 counters make
// 46 words. Reading clears them, so the host gets the counts since its last inquiry.
void Mac::sendTallies() {
    std::vector<uint16_t> words;
    for (uint32_t t : tallies_) {
        words.push_back(static_cast<uint16_t>(t));
        words.push_back(static_cast<uint16_t>(t >> 16));
    }
    tallies_ = {};
    sendWords(RID_TALLIES, words);
}

// Sends one block of 25 words for each matching network: eight of radio data and address, then a
// 17-word counted name. A record goes out even when nothing matched.
void Mac::scanResults() {
    std::vector<uint16_t> words;
    const std::vector<uint8_t> wanted = countedStringBytes(*store_.data(RID_SCAN_SSID));
    const uint16_t channels = store_.value(RID_CHANNEL_LIST);
    size_t n = 0;
    if (air_) {
        for (const air::AccessPoint* ap : air_->audibleAccessPoints()) {
            // This record bypasses the cut in sendWords, so the limit here bounds its size: 32
            // networks of 25 words are 800 words.
            if (n == 32) break;
            // Channel 1 is bit 0. The default list 0x1FFF therefore lets channels 1 to 13 through
            // and leaves out 14, which would need bit 13.
            if (!((channels >> (ap->channel - 1)) & 1)) continue;
            if (!anyNetwork(wanted) &&
                std::vector<uint8_t>(ap->ssid.begin(), ap->ssid.end()) != wanted)
                continue;
            words.push_back(ap->channel);
            words.push_back(ap->noise);
            words.push_back(ap->signal);
            for (uint16_t w : macWords(ap->bssid)) words.push_back(w);
            words.push_back(ap->beaconInterval);
            words.push_back(ap->capability);
            const auto ssid =
                countedString({reinterpret_cast<const uint8_t*>(ap->ssid.data()), ap->ssid.size()});
            words.insert(words.end(), ssid.begin(), ssid.end());
            ++n;
        }
    }
    sink_.sendRecord(encodeLtv(RID_SCAN_RESULTS, words));
}

// An ignored end changes nothing. Otherwise the controller restarts its records whether the image
// was accepted or rejected, and what the host had configured is lost.
void Mac::finishDownload() {
    const auto outcome = download_.finish(production_, fw::defaultProductionRecords(), violations_);
    if (outcome == DownloadReceiver::Outcome::Ignored) return;
    // Before the reset, so that the link is closed while its records are still there and the
    // status records leave() writes are then replaced by defaults.
    for (unsigned p = 0; p < 8; ++p) disablePort(p);
    // The new image starts with its own defaults; a rejected one leaves the
    // controller without station firmware.
    store_.reset(options_.recordOverrides, options_.mac,
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(options_.serial.data()),
                                          options_.serial.size()));
    // These describe a running station image. Once erased they get the zero-length answer until an
    // accepted image supplies its own.
    for (uint16_t t : {uint16_t{RID_STA_IDENTITY}, uint16_t{RID_STA_SUP_RANGE},
                       uint16_t{RID_MFI_ACT_RANGES}, uint16_t{RID_CFI_ACT_RANGES_STA}})
        store_.erase(t);
    firmware_ = false;
    apFirmware_ = false;
    if (outcome == DownloadReceiver::Outcome::Accepted) {
        const StartedImage& img = *download_.started();
        // Word 1 of an image record is its type and the data starts at word 2, so anything shorter
        // than two words is skipped. Access rules are not applied, which lets an image set its
        // read-only identities.
        for (const auto& rec : img.records)
            if (rec.size() >= 2)
                store_.store(rec[1], std::vector<uint16_t>(rec.begin() + 2, rec.end()));
        // An image of neither kind leaves both flags false, and enabling port 0 then starts no
        // search.
        firmware_ = img.kind == fw::kKindStation;
        apFirmware_ = img.kind == fw::kKindAccessPoint;
        ++stats_.downloads;
    }
}

// ---- Link

void Mac::linkStatus(LinkStatus s) {
    const uint16_t v[] = {static_cast<uint16_t>(s)};
    // Goes straight to the sink, so it can overtake answers still waiting out their latency.
    sink_.sendRecord(encodeLtv(RID_LINK_STATUS, v));
}

void Mac::enablePort(unsigned port) {
    if (port >= 8) {
        violations_.add(Violation::BadChipCommand);
        return;
    }
    // A repeated enable must not restart the search, which would throw away a link that is already
    // up.
    if (portEnabled(port)) return;
    ports_ = static_cast<uint8_t>(ports_ | 1u << port);
    if (port != 0 || !firmware_) return;  // only the station port joins networks
    startSearch(options_.joinDelay);
}

void Mac::disablePort(unsigned port) {
    if (port >= 8 || !portEnabled(port)) return;
    ports_ = static_cast<uint8_t>(ports_ & ~(1u << port));
    // The host hears of a disconnect only if it had a link, counting one that is out of range; a
    // search that found nothing ends quietly.
    if (port == 0) leave(link_ != Link::Off && link_ != Link::Searching);
}

// Replaces a search that is already waiting. If that one captured generation 7, this call moves
// the counter to 8 and the older timer finds a mismatch and does nothing.
void Mac::startSearch(sched::Nanos after) {
    link_ = Link::Searching;
    store_.store(RID_PORT_STATUS, {2});
    const uint64_t gen = ++linkGeneration_;
    linkWork_.after(after, [this, gen] {
        if (gen == linkGeneration_) search();
    });
}

// Picks the strongest network that matches the desired name, the encryption setting and, if
// encrypted, the key. Returns null if none fits.
const air::AccessPoint* Mac::bestAccessPoint() const {
    if (!air_) return nullptr;
    const std::vector<uint8_t> desired = countedStringBytes(*store_.data(RID_DESIRED_SSID));
    const bool any = anyNetwork(desired);
    const bool wep = store_.value(RID_ENCRYPTION_SWITCH) != 0;
    const auto* keys = store_.data(RID_DEFAULT_KEYS);
    const air::AccessPoint* best = nullptr;
    for (const air::AccessPoint* ap : air_->audibleAccessPoints()) {
        if (!any && std::vector<uint8_t>(ap->ssid.begin(), ap->ssid.end()) != desired) continue;
        // Works both ways: with encryption on, open networks are passed over too.
        if (ap->privacy() != wep) continue;
        if (ap->privacy()) {
            // No default exists for the keys, so encrypted networks are skipped until the host has
            // written them.
            if (!ap->key || !keys || keys->size() != 32) continue;
            // The record is four slots of eight words, each a length word and seven words of key.
            // Index 2 starts at word 16, with its key bytes in words 17 to 23.
            const size_t at = ap->key->index * 8u;
            const size_t len = (*keys)[at];
            const auto key = bytes::bytesOf(std::span<const uint16_t>(keys->data() + at + 1, 7));
            if (len != ap->key->bytes.size() ||
                !std::equal(ap->key->bytes.begin(), ap->key->bytes.end(), key.begin()))
                continue;
        }
        // Strictly greater, so of two equally strong networks the one listed first is kept.
        if (!best || ap->signal > best->signal) best = ap;
    }
    return best;
}

void Mac::search() {
    if (!portEnabled(0)) return;
    if (store_.value(RID_PORT_TYPE) != 1) {
        // Ad-hoc: a cell of our own on our channel, named by our address.
        link_ = Link::AdHoc;
        bssid_ = address();
        // Sets the locally administered bit and clears the group bit, so a first byte of 0x09
        // becomes 0x0A. The cell then has a valid individual address that differs from a
        // vendor-assigned one.
        bssid_[0] = static_cast<uint8_t>((bssid_[0] | 0x02) & ~0x01);
        store_.store(RID_PORT_STATUS, {3});
        const auto desired = countedStringBytes(*store_.data(RID_DESIRED_SSID));
        store_.store(RID_CURRENT_SSID, countedString(desired));
        store_.store(RID_CURRENT_BSSID, macWords(bssid_));
        store_.store(RID_CURRENT_CHANNEL,
                     {store_.value(RID_OWN_CHANNEL) ? store_.value(RID_OWN_CHANNEL) : uint16_t{3}});
        linkStatus(LinkStatus::Connected);
        return;
    }
    if (const air::AccessPoint* ap = bestAccessPoint()) {
        join(*ap, LinkStatus::Connected);
        return;
    }
    // Tries again after each searchRetry until a network fits or the port is disabled. Port status
    // stays 2 meanwhile.
    startSearch(options_.searchRetry);
}

void Mac::join(const air::AccessPoint& ap, LinkStatus report) {
    // Cancels a waiting search or loss timer, which could otherwise tear down the new link.
    ++linkGeneration_;
    link_ = Link::Joined;
    bssid_ = ap.bssid;
    store_.store(RID_PORT_STATUS, {4});
    store_.store(RID_CURRENT_SSID,
                 countedString({reinterpret_cast<const uint8_t*>(ap.ssid.data()), ap.ssid.size()}));
    store_.store(RID_CURRENT_BSSID, macWords(ap.bssid));
    store_.store(RID_CURRENT_CHANNEL, {ap.channel});
    store_.store(RID_CURRENT_BEACON_INTERVAL, {ap.beaconInterval});
    store_.store(RID_CURRENT_TX_RATE, {11});
    updateLinkRecords(&ap);
    // Sent last, so a host that reads the link records on this status finds the new network in
    // them.
    linkStatus(report);
}

void Mac::leave(bool report) {
    ++linkGeneration_;
    link_ = Link::Off;
    bssid_ = {};
    store_.store(RID_PORT_STATUS, {1});
    store_.store(RID_CURRENT_BSSID, {0, 0, 0});
    store_.store(RID_CURRENT_SSID, countedString({}));
    store_.store(RID_COMMS_QUALITY, {0, 0, 0});
    store_.store(RID_CURRENT_TX_RATE, {0});
    if (report) linkStatus(LinkStatus::Disconnected);
}

void Mac::updateLinkRecords(const air::AccessPoint* ap) {
    if (!ap) return;
    // Signal 80 over noise 30 gives 50. A signal below the noise gives 0, not a negative number
    // that would wrap in the unsigned record.
    const int snr = std::clamp(int{ap->signal} - int{ap->noise}, 0, 92);
    store_.store(RID_COMMS_QUALITY, {static_cast<uint16_t>(snr), ap->signal, ap->noise});
}

void Mac::airChanged() {
    if (!air_ || !portEnabled(0)) return;
    // Only in these two states does bssid_ name an access point; in an ad-hoc cell it is an
    // address made up by search().
    const air::AccessPoint* current =
        link_ == Link::Joined || link_ == Link::OutOfRange ? air_->accessPoint(bssid_) : nullptr;
    switch (link_) {
        case Link::Joined:
            if (current && current->inRange) {
                updateLinkRecords(current);
                return;
            }
            // Reported before looking for a replacement, so a host that roams sees OutOfRange
            // first and then ApChanged.
            link_ = Link::OutOfRange;
            store_.store(RID_PORT_STATUS, {5});
            linkStatus(LinkStatus::OutOfRange);
            if (const air::AccessPoint* other = bestAccessPoint()) {
                join(*other, LinkStatus::ApChanged);
                return;
            }
            {
                const uint64_t gen = ++linkGeneration_;
                linkWork_.after(options_.beaconLoss, [this, gen] {
                    // A return into range or a move to another access point has raised the
                    // generation, and the link then survives this timer.
                    if (gen != linkGeneration_ || link_ != Link::OutOfRange) return;
                    leave(true);
                    startSearch(options_.searchRetry);
                });
            }
            return;
        case Link::OutOfRange:
            // The old access point is preferred once it is back, even if another is stronger.
            if (current && current->inRange) {
                ++linkGeneration_;
                link_ = Link::Joined;
                store_.store(RID_PORT_STATUS, {4});
                updateLinkRecords(current);
                linkStatus(LinkStatus::InRange);
            } else if (const air::AccessPoint* other = bestAccessPoint()) {
                join(*other, LinkStatus::ApChanged);
            }
            return;
        case Link::Searching:
            // A usable network has appeared, so the wait shrinks from the retry interval to the
            // join delay. A further air change starts that delay again.
            if (bestAccessPoint()) startSearch(options_.joinDelay);
            return;
        default:
            return;
    }
}

// ---- Frames

void Mac::frame(const Ltv& ltv) {
    // {zero word, 802.3 frame (padded to even)}
    if (ltv.data.empty() || ltv.data[0] != 0 || ltv.data.size() < 8 ||
        ltv.data.size() > 1 + 2346 / 2) {
        // Eight words are the zero word and a 14-byte Ethernet header; the upper limit is the zero
        // word and 2346 bytes.
        violations_.add(Violation::BadFrame);
        return;
    }
    std::vector<uint8_t> f = bytes::bytesOf(std::span<const uint16_t>(ltv.data).subspan(1));
    // Sent high byte first. Up to 1500 it is a length: 45 makes a 59-byte frame, which arrived as
    // 60. Above that it is a protocol type, which says nothing about padding, so the frame stays
    // as it is.
    const uint16_t lengthField = static_cast<uint16_t>(f[12] << 8 | f[13]);
    if (lengthField <= 1500)
        f.resize(std::min<size_t>(f.size(), 14u + lengthField));  // drop the padding
    const bool joined = link_ == Link::Joined || link_ == Link::AdHoc;
    if (!joined || !air_) {
        // Sending without a link is counted as a drop, not as a violation by the host.
        ++stats_.framesDropped;
        return;
    }
    const bool group = f[0] & 1;
    ++tallies_[group ? kTxMulticastFrames : kTxUnicastFrames];
    tallies_[group ? kTxMulticastOctets : kTxUnicastOctets] += static_cast<uint32_t>(f.size());
    ++stats_.framesToAir;
    // A joined station sends through its access point; an ad-hoc one has none and is placed by its
    // channel.
    air::Position where;
    if (link_ == Link::Joined)
        where.joined = air_->accessPoint(bssid_);
    else
        where.channel = store_.value(RID_CURRENT_CHANNEL);
    air_->transmit(this, where, f);
}

void Mac::hear(const air::Heard& heard) {
    const auto& f = heard.frame;
    if (f.size() < 14 || (link_ != Link::Joined && link_ != Link::AdHoc)) {
        ++stats_.framesDropped;
        return;
    }
    const air::MacAddress own = address();
    const bool group = f[0] & 1;
    const bool broadcast =
        std::all_of(f.begin(), f.begin() + 6, [](uint8_t b) { return b == 0xFF; });
    const bool promiscuous = store_.value(RID_PROMISCUOUS) != 0;
    // Covers promiscuous mode, our own address and broadcast. Other group addresses need multicast
    // reception switched on and an entry in the list.
    bool accept =
        promiscuous || (!group && std::equal(own.begin(), own.end(), f.begin())) || broadcast;
    if (!accept && group && store_.value(RID_MULTICAST_RECEIVE)) {
        const auto& list = *store_.data(RID_MULTICAST_LIST);
        // Three words make one address; the bound stops before an incomplete one at the end.
        for (size_t i = 0; i + 3 <= list.size() && !accept; i += 3)
            accept = bytes::bytesOf(std::span<const uint16_t>(list.data() + i, 3)) ==
                     std::vector<uint8_t>(f.begin(), f.begin() + 6);
    }
    if (!accept) {
        ++stats_.framesDropped;
        return;
    }
    // Encapsulation from the SNAP header: 1 RFC 1042, 2 bridge tunnel, 3 our link test.
    uint16_t encapsulation = 0;
    // 22 bytes are the 14-byte header, three LLC bytes, a three-byte organization code and a
    // two-byte type. Frames without this header keep encapsulation 0.
    if (f.size() >= 22 && f[14] == 0xAA && f[15] == 0xAA && f[16] == 0x03) {
        const bool linkTest =
            std::equal(kLinkTestOui.begin(), kLinkTestOui.end(), f.begin() + 17) && f[20] == 0 &&
            f[21] == 1;
        if (linkTest)
            encapsulation = 3;
        else if (f[17] == 0 && f[18] == 0 && f[19] == 0)
            encapsulation = 1;
        else if (f[17] == 0 && f[18] == 0 && f[19] == 0xF8)
            encapsulation = 2;
    }
    bytes::Builder b;
    // The encapsulation sits in the top three bits: 1 gives 0x2000 and 3 gives 0x6000.
    b.u16(static_cast<uint16_t>(encapsulation << 13));
    b.zeros(4);
    b.u8(heard.noise);
    b.u8(heard.signal);
    b.u8(heard.rateCode);
    b.u8(heard.rateCode);
    b.zeros(4);
    b.u16(0);  // flag word
    // 16 bytes are written so far and the length word below takes 2, so 28 zeros bring the
    // descriptor to 46.
    b.zeros(kDescriptorSize - 16 - 2);
    // The length leaves out the 14-byte header, although the whole frame follows.
    b.u16(static_cast<uint16_t>(f.size() - 14));
    b.put(f);
    // Counted only here, past the filter, so frames meant for other stations stay out of the
    // tallies.
    ++tallies_[group ? kRxMulticastFrames : kRxUnicastFrames];
    tallies_[group ? kRxMulticastOctets : kRxUnicastOctets] += static_cast<uint32_t>(f.size());
    ++stats_.framesFromAir;
    sink_.sendRecord(encodeLtvBytes(RID_FRAME_IN, b.data()));
}

}  // namespace sim::rq630
