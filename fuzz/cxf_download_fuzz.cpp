// The control layer's initialization and the firmware download against an
// adapter whose answers come from the input: each request is passed to a
// compatible adapter, or answered with a result code, or with arbitrary
// words of an arbitrary length; the board descriptor is arbitrary too.
// Nothing may crash, read out of bounds or loop, whatever the adapter says.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "driver/cxf/cxf.h"
#include "driver/cxf/download.h"
#include "driver/cxf/release_image.h"
#include "driver/tests/cxf_fake_adapter.h"
#include "firmware/images.h"
#include "platform/sched/scheduler.h"

namespace {

class FuzzAdapter : public FakeAdapter {
  public:
    explicit FuzzAdapter(bytes::Reader& input) : in_(input) {
        // The release's own production data, so that a download can get as
        // far as the segments when the input leaves its answer alone.
        const auto pd = fw::productionData();
        records[RID_PRODUCTION_DATA].assign(pd.begin(), pd.end());
    }

    uint16_t request(uint16_t type, std::span<const uint16_t> data, LTV* answer) override {
        const uint8_t how = in_.remaining() ? in_.u8() : 0;
        switch (how % 4) {
            case 1:
                return in_.remaining() ? in_.u8() : CXF_ERR_TIME_OUT;
            case 2: {
                if (!answer) return CXF_SUCCESS;
                // An answer of any length, cut to the room as the USB half does.
                const size_t length =
                    std::max<size_t>(in_.remaining() >= 2 ? in_.u16() % 1100 : 1, 1);
                const size_t room = answer->length();
                answer->type = in_.remaining() >= 2 && (how & 0x80) ? in_.u16() : type;
                answer->words.assign(std::min(length, room) - 1, 0);
                for (auto& w : answer->words) w = in_.remaining() >= 2 ? in_.u16() : 0;
                return room < length ? CXF_ERR_LEN : CXF_SUCCESS;
            }
            default:
                return FakeAdapter::request(type, data, answer);
        }
    }

  private:
    bytes::Reader& in_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sched::Scheduler scheduler;
    bytes::Reader in({data, size});
    FuzzAdapter adapter(in);
    if (in.remaining() >= 1 && in.u8() & 1) {
        const size_t boardBytes = in.remaining() ? in.u8() : 0;
        const auto board = in.take(std::min(boardBytes, in.remaining()));
        adapter.board.assign(board.begin(), board.end());
    }
    IFB ifb{adapter};
    std::vector<uint16_t> ring(64);
    CXFConnect(ifb, 0);
    CXFRegisterRing(ifb, ring);
    CXFControl(ifb, CXF_CTL_INITIALIZE);
    LTV pri{RID_DRV_ACT_RANGES_PRI, std::vector<uint16_t>(126), true};
    CXFGetInfo(ifb, pri);
    CXFDownload(ifb, pri, (size & 1) ? accessPointDownloadImage() : stationDownloadImage());
    for (uint16_t type : {RID_USB_BOARD_IDENTITY, RID_USB_LOADER_ACT_RANGES, RID_MESSAGE_QUEUE}) {
        LTV r{type, std::vector<uint16_t>(8), true};
        CXFGetInfo(ifb, r);
    }
    return 0;
}
