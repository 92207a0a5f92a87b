/*
 * Brings up a driver on the simulated machine and then puts the fake adapter in the card's place,
 * so that later requests are logged and answered by the fake. The simulated card must still serve
 * the start itself; only then are its records copied and the device pointer switched. The put
 * queries filter the log that the fake has kept since it was last cleared.
 */
#include "driver/tests/core_fixture.h"

#include "adapter/shared/record_types.h"
#include "driver/cxf/cxf_codes.h"
#include "firmware/images.h"

namespace coretest {

namespace {
// What the enable and the download read of the card.
constexpr uint16_t kCardRecords[] = {0xFD00, 0xFD01, 0xFD02, 0xFD03, 0xFD04, 0xFD09,
                                     0xFD0A, 0xFD0B, 0xFD0C, 0xFD0D, 0xFD14, 0xFD21,
                                     0xFD22, 0xFD23, 0xFDC0, 0xFC01, 0xFD86};
}  // namespace

// A failed ASSERT returns from this function only, not from the test. Before the core is found, a
// stays null, which is why each test checks r.a after the call.
void CoreRig::start(const std::function<void(kern::MapConfigSource&)>& values) {
    m = std::make_unique<DriverMachine>();
    ASSERT_EQ(m->load(), kern::STATUS_SUCCESS);
    m->addCard();
    if (values) values(m->config(0));
    adapter = m->start(0);
    ASSERT_TRUE(adapter->started());
    a = m->core(adapter);
    ASSERT_NE(a, nullptr);
    const sim::rq630::RecordStore& card = m->card(0).mac().records();
    for (uint16_t type : kCardRecords)
        if (const auto* data = card.data(type)) fake.records[type] = *data;
    fake.records[RID_PRODUCTION_DATA] = m->card(0).mac().productionData();
    // The identity is set by hand, below the version reported after a download, so that at DLT 1
    // an enable has a reason to load the image.
    fake.records[RID_STA_IDENTITY] = {31, 2, 8, 40};
    fake.identityAfterDownload = {31, 2, 8, 42};
    a->ifb->device = &fake;
    // Tests count from an empty log.
    fake.log.clear();
}

std::vector<uint16_t> CoreRig::configurationPuts() const {
    std::vector<uint16_t> out;
    for (const FakeRequest& r : fake.log)
        if (!r.get && r.type != RID_CHIP_COMMAND && r.type != RID_ERROR_BITS &&
            r.type != RID_ADAPTER_MODE)
            out.push_back(r.type);
    return out;
}

std::vector<FakeRequest> CoreRig::putsOf(uint16_t type) const {
    std::vector<FakeRequest> out;
    for (const FakeRequest& r : fake.requestsOf(type))
        if (!r.get) out.push_back(r);
    return out;
}

}  // namespace coretest
