/*
 * Builds the running adapter that the request tests share and turns a tool's calls into raw
 * request buffers. The constructor loads the driver, puts the tap between bus and card, starts the
 * adapter and lets simulated time pass. The named Tool calls lay out their bytes with uilBuffer
 * and hand them to send, which runs the query on the machine and returns the same buffer with the
 * answer in it. Reply decodes that buffer at fixed offsets. Connect has to succeed first, because
 * the later calls carry the handle it stored.
 */
#include "driver/tests/req_fixture.h"

#include <cctype>

#include "base/bytes.h"

namespace reqtest {

std::string caseName(const char* behaviour) {
    std::string n;
    // Each other character becomes its own underscore, so behaviours that differ only in
    // punctuation give the same name. The cast matters because isalnum is undefined for negative
    // char values.
    for (const char* p = behaviour; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

RunningAdapter::RunningAdapter(const std::function<void(kern::MapConfigSource&)>& configure,
                               sim::rq630::AdapterOptions options) {
    EXPECT_EQ(m.load(), kern::STATUS_SUCCESS);
    m.addCard(std::move(options), false);
    // The tap forwards every call through this pointer, so it is set before the tap is plugged in.
    tap.card = &m.card(0);
    m.bus.port(0).plug(&tap);
    if (configure) configure(m.config(0));
    adapter = m.start(0);
    // EXPECT is used because gtest's ASSERT macros cannot return from a constructor.
    EXPECT_TRUE(adapter && adapter->started());
    // Time to join the network.
    m.runFor(sched::seconds(2));
}

namespace {
uint16_t at16(const std::vector<uint8_t>& b, size_t offset) {
    uint16_t v = 0;
    bytes::load16(b, offset, v);
    return v;
}
}  // namespace

uint32_t Reply::handle() const {
    uint32_t v = 0;
    bytes::load32(bytes, kUilHandleOffset, v);
    return v;
}
uint16_t Reply::status() const {
    return at16(bytes, kUilStatusOffset);
}
uint16_t Reply::length() const {
    return at16(bytes, kUilLengthOffset);
}
uint16_t Reply::type() const {
    return at16(bytes, kUilTypeOffset);
}
uint16_t Reply::word(size_t index) const {
    return at16(bytes, kUilDataOffset + 2 * index);
}

std::vector<uint8_t> uilBuffer(uint32_t handle, uint16_t function, uint16_t length, uint16_t type,
                               const std::vector<uint16_t>& words, size_t size) {
    // The head takes 4 + 4 * 2 = 12 bytes, so the words start at offset 12 and the rest stays
    // zero.
    std::vector<uint8_t> b(size, 0);
    bytes::Writer w(b);
    w.u32(handle);
    w.u16(UIL_ERR_NSTL);
    w.u16(function);
    w.u16(length);
    w.u16(type);
    for (uint16_t v : words) w.u16(v);
    return b;
}

Reply Tool::send(std::vector<uint8_t> buffer) {
    Reply r;
    // The driver works directly on the reply's own bytes, so they show whatever it wrote.
    r.bytes = std::move(buffer);
    a_.m.run([&] {
        r.ndis =
            a_.adapter->request(true, OID_UIL_REQUEST, r.bytes.empty() ? nullptr : r.bytes.data(),
                                kern::ULONG(r.bytes.size()), &r.written, &r.needed);
    });
    return r;
}

uint16_t Tool::connect() {
    const Reply r = send(uilBuffer(0, UIL_FUNC_CONNECT, 2, 0));
    if (r.ndis == kern::NDIS_STATUS_SUCCESS && r.status() == UIL_SUCCESS) handle = r.handle();
    // A failure at the NDIS level leaves no status to read, so it is reported as UIL_ERR_NO_DRV.
    return r.ndis == kern::NDIS_STATUS_SUCCESS ? r.status() : UIL_ERR_NO_DRV;
}

uint16_t Tool::disconnect() {
    const Reply r = send(uilBuffer(handle, UIL_FUNC_DISCONNECT, 0, 0));
    return r.ndis == kern::NDIS_STATUS_SUCCESS ? r.status() : UIL_ERR_NO_DRV;
}

Reply Tool::action(uint16_t code) {
    return send(uilBuffer(handle, UIL_FUNC_ACTION, kUilMaxLength, code));
}

Reply Tool::get(uint16_t type, uint16_t length, const std::vector<uint16_t>& params) {
    return send(uilBuffer(handle, UIL_FUNC_GET_INFO, length, type, params));
}

// The length counts the type word too: one value word gives 2.
Reply Tool::put(uint16_t type, const std::vector<uint16_t>& value) {
    return send(
        uilBuffer(handle, UIL_FUNC_PUT_INFO, static_cast<uint16_t>(value.size() + 1), type, value));
}

// Here the length is the frame's size in bytes, without a type word.
Reply Tool::diag(const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> b =
        uilBuffer(handle, UIL_FUNC_SEND_DIAG_MSG, static_cast<uint16_t>(frame.size()), 0);
    std::copy(frame.begin(), frame.end(), b.begin() + kUilDataOffset);
    return send(std::move(b));
}

}  // namespace reqtest
