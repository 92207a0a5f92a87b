/*
 * Turns requests, replies and notices into the bodies and frames the socket carries, and received
 * bytes back into them, refusing malformed ones. Encoding cuts oversized fields to their limits
 * and writes a message in one pass. Decoding reads field after field from a reader that remembers
 * a failure, and judges the body at the end, where leftover bytes count as malformed too. Control
 * messages can also be built as small heads around the caller's own buffers; those heads must
 * agree byte for byte with what the builder writes. A backward scan for zeros decides how much of
 * an out buffer is sent.
 */
#include "platform/win32/host_protocol.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>

#include "base/bytes.h"

namespace win32::host {

namespace {

// The cut keeps the count within what the reading side accepts: a 5000-byte string goes out as
// count 4096 and its first 4096 bytes, with no sign to the reader that it was cut.
void putText(bytes::Builder& b, const std::string& s) {
    const size_t n = std::min(s.size(), kMaxText);
    b.u16(static_cast<uint16_t>(n));
    b.text(std::string_view(s).substr(0, n));
}

void putBuffer(bytes::Builder& b, std::span<const uint8_t> data) {
    const size_t n = std::min(data.size(), kMaxBuffer);
    b.u32(static_cast<uint32_t>(n));
    b.put(data.first(n));
}

// An 8192-byte buffer whose last non-zero byte is at index 99 is written as 8192, 100 and then 100
// bytes; one of zeros alone as its size and a count of 0.
void putZeroTailed(bytes::Builder& b, std::span<const uint8_t> data) {
    data = data.first(std::min(data.size(), kMaxBuffer));
    // Scanned after the cut: a count taken from the uncut buffer could exceed the size written, or
    // end on a zero byte, and the reading side refuses both.
    const size_t sent = bytesBeforeZeroTail(data);
    b.u32(static_cast<uint32_t>(data.size()));
    b.u32(static_cast<uint32_t>(sent));
    b.put(data.first(sent));
}

std::string text(bytes::Reader& r) {
    const uint16_t n = r.u16();
    // A failure here does not stop the caller; it shows when the decoder asks ok() at the end.
    if (n > kMaxText) r.fail();
    auto s = r.take(n);
    return std::string(s.begin(), s.end());
}

// Into what into holds already, so that a buffer kept from one request to
// the next is not allocated again.
void bufferInto(bytes::Reader& r, std::vector<uint8_t>& into) {
    const uint32_t n = r.u32();
    if (n > kMaxBuffer) r.fail();
    // A count already refused must not be used as a length, so a failed reader is asked for 0
    // bytes.
    auto s = r.take(r.ok() ? n : 0);
    into.assign(s.begin(), s.end());
}

// A count beyond the size, or bytes sent that end in a zero (a second form
// of the same buffer), are malformed. Of what into holds, bytes past dirty
// are zero already: an 8 KiB buffer that comes back with a short record is
// then not cleared whole for the next.
void zeroTailedInto(bytes::Reader& r, std::vector<uint8_t>& into, size_t dirty = kUnknownDirty) {
    const uint32_t size = r.u32();
    const uint32_t sent = r.u32();
    if (size > kMaxBuffer || sent > size) r.fail();
    auto s = r.take(r.ok() ? sent : 0);
    if (!s.empty() && s.back() == 0) r.fail();
    // Leaves before into is touched, because size and sent may be out of range here.
    if (!r.ok()) return;
    // Past the old size the bytes the resize adds are zero too.
    const size_t dirtyEnd = std::min({dirty, into.size(), size_t{size}});
    // dirtyEnd had to be worked out before this, while into still had its old size. With dirty at
    // its default it is the smaller of the old and new sizes, so old bytes that stay in the buffer
    // are treated as possibly non-zero.
    into.resize(size, 0);
    std::copy(s.begin(), s.end(), into.begin());
    // If 100 bytes were dirty and 40 arrive, bytes 40 to 99 are cleared and the rest is taken to
    // be zero already. A dirty count given too low would leave bytes of an earlier request in the
    // buffer.
    if (dirtyEnd > sent) std::fill(into.begin() + sent, into.begin() + dirtyEnd, 0);
}

std::vector<uint8_t> buffer(bytes::Reader& r) {
    std::vector<uint8_t> v;
    bufferInto(r, v);
    return v;
}

// A presence byte: 0 or 1, nothing else.
bool present(bytes::Reader& r) {
    const uint8_t has = r.u8();
    if (has > 1) r.fail();
    return has == 1;
}

// The range test relies on the operations being numbered without gaps from Open to Power; an
// operation added after Power needs the upper bound moved.
std::optional<Op> opOf(uint8_t v) {
    if (v < static_cast<uint8_t>(Op::Open) || v > static_cast<uint8_t>(Op::Power))
        return std::nullopt;
    return static_cast<Op>(v);
}

// A frame is written in one pass: its length is patched in at the end.
void beginFrame(bytes::Builder& b, bool framed) {
    if (framed) b.u32(0);
}

// The length goes in as two 16-bit halves, low half first: a body of 70000 bytes gives 4464 at
// offset 0 and 1 at offset 2. This needs the frame to start at the builder's first byte, as
// beginFrame leaves it.
std::vector<uint8_t> endFrame(bytes::Builder& b, bool framed) {
    if (framed) {
        const auto n = static_cast<uint32_t>(b.size() - kFrameHeader);
        b.patch16(0, static_cast<uint16_t>(n));
        b.patch16(2, static_cast<uint16_t>(n >> 16));
    }
    return b.take();
}

void putControl(bytes::Builder& b, DWORD code, std::span<const uint8_t> in,
                std::span<const uint8_t> out) {
    // An upper bound: out is counted whole, although its zero tail is not written.
    b.reserve(b.size() + 4 + 4 + std::min(in.size(), kMaxBuffer) + 4 + 4 +
              std::min(out.size(), kMaxBuffer));
    b.u32(code);
    putBuffer(b, in);
    putZeroTailed(b, out);
}

std::vector<uint8_t> requestBytes(const Request& r, bool framed) {
    bytes::Builder b;
    beginFrame(b, framed);
    b.u8(static_cast<uint8_t>(r.op));
    switch (r.op) {
        case Op::Open:
            b.u32(r.access);
            b.u32(r.share);
            // Open and Define have no presence byte for the name, so a text must be written even
            // when none is set; Query has one and can leave the text out.
            putText(b, r.name.value_or(""));
            break;
        case Op::Control:
            putControl(b, r.code, r.in, r.out);
            break;
        case Op::Define:
            b.u32(r.flags);
            putText(b, r.name.value_or(""));
            b.u8(r.target ? 1 : 0);
            if (r.target) putText(b, *r.target);
            break;
        case Op::Query:
            b.u8(r.name ? 1 : 0);
            if (r.name) putText(b, *r.name);
            break;
        case Op::Stop:
            break;
        case Op::Power:
            b.u8(r.sleep ? 1 : 0);
            break;
    }
    return endFrame(b, framed);
}

// The error stands before the operation's own fields, and those follow even when it is not zero,
// since decodeReply reads them regardless of its value.
std::vector<uint8_t> replyBytes(const Reply& r, bool framed) {
    bytes::Builder b;
    if (r.op == Op::Control)
        b.reserve(kFrameHeader + controlReplyBodyBytes(std::min(r.out.size(), kMaxBuffer)));
    beginFrame(b, framed);
    b.u8(static_cast<uint8_t>(r.op));
    b.u32(static_cast<uint32_t>(r.error));
    switch (r.op) {
        case Op::Control:
            b.u32(r.returned);
            putZeroTailed(b, r.out);
            break;
        case Op::Query: {
            const size_t n = std::min(r.names.size(), kMaxNames);
            b.u16(static_cast<uint16_t>(n));
            for (size_t i = 0; i < n; ++i) putText(b, r.names[i]);
            break;
        }
        case Op::Stop:
        case Op::Power: {
            const std::string_view report(r.report);
            putBuffer(b, std::span(reinterpret_cast<const uint8_t*>(report.data()), report.size()));
            break;
        }
        case Op::Open:
        case Op::Define:
            break;
    }
    return endFrame(b, framed);
}

}  // namespace

std::vector<uint8_t> encodeRequest(const Request& r) {
    return requestBytes(r, false);
}
std::vector<uint8_t> encodeRequestFrame(const Request& r) {
    return requestBytes(r, true);
}
std::vector<uint8_t> encodeReply(const Reply& r) {
    return replyBytes(r, false);
}
std::vector<uint8_t> encodeReplyFrame(const Reply& r) {
    return replyBytes(r, true);
}

// True means that the fields were in range and used up the body exactly. Apart from an unknown
// operation, a bad field only marks the reader, so into may be half filled when false comes back.
bool decodeRequest(std::span<const uint8_t> body, Request& q, size_t outDirty) {
    bytes::Reader r(body);
    const auto op = opOf(r.u8());
    if (!op) return false;
    // A fresh request that keeps the buffers' room (and out its contents,
    // which a Control request writes over).
    std::vector<uint8_t> in = std::move(q.in), out = std::move(q.out);
    // Resetting the whole request keeps a name or target of the previous one from showing up in
    // this one, as Query and Define set them only when present.
    q = Request{};
    q.op = *op;
    q.in = std::move(in);
    q.out = std::move(out);
    q.in.clear();
    // For Control the old contents stay, since zeroTailedInto clears them by outDirty. After
    // another operation out is empty, and the next Control grows it with zeros.
    if (q.op != Op::Control) q.out.clear();
    switch (q.op) {
        case Op::Open:
            q.access = r.u32();
            q.share = r.u32();
            q.name = text(r);
            break;
        case Op::Control:
            q.code = r.u32();
            bufferInto(r, q.in);
            zeroTailedInto(r, q.out, outDirty);
            break;
        case Op::Define:
            q.flags = r.u32();
            q.name = text(r);
            if (present(r)) q.target = text(r);
            break;
        case Op::Query:
            if (present(r)) q.name = text(r);
            break;
        case Op::Stop:
            break;
        case Op::Power:
            q.sleep = present(r);
            break;
    }
    return r.ok() && r.remaining() == 0;
}

std::optional<Request> decodeRequest(std::span<const uint8_t> body) {
    Request q;
    if (!decodeRequest(body, q)) return std::nullopt;
    return q;
}

std::optional<Reply> decodeReply(std::span<const uint8_t> body) {
    bytes::Reader r(body);
    const auto op = opOf(r.u8());
    if (!op) return std::nullopt;
    Reply p;
    p.op = *op;
    p.error = static_cast<LONG>(r.u32());
    switch (p.op) {
        case Op::Control:
            p.returned = r.u32();
            zeroTailedInto(r, p.out);
            break;
        case Op::Query: {
            const uint16_t n = r.u16();
            if (n > kMaxNames) r.fail();
            // Asking ok() on each turn ends the loop at the first bad text, so a malformed body
            // does not fill names up to its claimed count.
            for (uint16_t i = 0; r.ok() && i < n; ++i) p.names.push_back(text(r));
            break;
        }
        case Op::Stop:
        case Op::Power: {
            const auto report = buffer(r);
            p.report.assign(report.begin(), report.end());
            break;
        }
        case Op::Open:
        case Op::Define:
            break;
    }
    if (!r.ok() || r.remaining() != 0) return std::nullopt;
    return p;
}

namespace {

// A request's tail is most of its 8 KiB, and every get scans two such
// buffers: they are passed over in all-zero blocks of 128 bytes from the end,
// by 256-bit loads where the processor has them.
constexpr size_t kZeroBlock = 128;

// Copying allows an address that is not aligned for a 64-bit load. The byte order does not matter,
// since the callers only ask whether the word is zero.
uint64_t load64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Blocks are counted from the end, so an odd remainder lies at the front: 300 zero bytes give 172,
// then 44, and the caller finishes those. When a block holds a non-zero byte, n still includes
// that whole block.
size_t beforeZeroBlocksByWords(const uint8_t* p, size_t n) {
    for (; n >= kZeroBlock; n -= kZeroBlock) {
        uint64_t any = 0;
        for (size_t at = n - kZeroBlock; at < n; at += sizeof any) any |= load64(p + at);
        if (any) break;
    }
    return n;
}

#if defined(__x86_64__)
// The attribute lets this one function use AVX2 while the rest is built for the plain processor;
// calling it where wideZeroTailScan() is false would hit an illegal instruction. It must return
// the same n as the word version.
[[gnu::target("avx2")]] size_t beforeZeroBlocksWide(const uint8_t* p, size_t n) {
    for (; n >= kZeroBlock; n -= kZeroBlock) {
        const auto* v = reinterpret_cast<const __m256i*>(p + n - kZeroBlock);
        const __m256i any =
            _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                            _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
        if (!_mm256_testz_si256(any, any)) break;
    }
    return n;
}
#endif

}  // namespace

bool wideZeroTailScan() {
#if defined(__x86_64__)
    // The processor is asked once, at the first call; later calls read the stored answer.
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
#else
    return false;
#endif
}

size_t bytesBeforeZeroTail(std::span<const uint8_t> buffer) {
    return bytesBeforeZeroTail(buffer, wideZeroTailScan());
}

// Narrows in three steps. With 8192 bytes and the last non-zero one at index 99, blocks bring n to
// 128, words to 104 and single bytes to 100. An empty buffer gives 0 without a load.
size_t bytesBeforeZeroTail(std::span<const uint8_t> buffer, [[maybe_unused]] bool wide) {
    const uint8_t* p = buffer.data();
#if defined(__x86_64__)
    size_t n =
        wide ? beforeZeroBlocksWide(p, buffer.size()) : beforeZeroBlocksByWords(p, buffer.size());
#else
    size_t n = beforeZeroBlocksByWords(p, buffer.size());
#endif
    // Then by words, and the last bytes of the last word that is not zero.
    while (n >= 8 && load64(p + n - 8) == 0) n -= 8;
    while (n > 0 && p[n - 1] == 0) --n;
    return n;
}

ControlRequestParts controlRequestParts(DWORD code, size_t inBytes, size_t outBytes,
                                        size_t outSent) {
    ControlRequestParts p{};
    inBytes = std::min(inBytes, kMaxBuffer);
    outBytes = std::min(outBytes, kMaxBuffer);
    // Held against the size already cut, so the count cannot exceed the size sent beside it.
    outSent = std::min(outSent, outBytes);
    bytes::Writer head(p.head);
    // The length covers the body alone: 16 bytes of in and 100 sent of out give 1 + 4 + 4 + 16 + 4
    // + 4 + 100 = 133. The caller must then write exactly those 16 and 100 bytes, or the next
    // frame starts in the wrong place.
    head.u32(static_cast<uint32_t>(1 + 4 + 4 + inBytes + 4 + 4 + outSent));
    head.u8(static_cast<uint8_t>(Op::Control));
    head.u32(code);
    head.u32(static_cast<uint32_t>(inBytes));
    bytes::store32(p.middle, 0, static_cast<uint32_t>(outBytes));
    bytes::store32(p.middle, 4, static_cast<uint32_t>(outSent));
    return p;
}

// Same layout as replyBytes gives a framed Control reply, so a reader cannot tell which of the two
// wrote it. With 100 bytes to follow, the length is 117.
std::array<uint8_t, kControlReplyHead> controlReplyHead(LONG error, DWORD returned, size_t outBytes,
                                                        size_t outSent) {
    std::array<uint8_t, kControlReplyHead> head{};
    outBytes = std::min(outBytes, kMaxBuffer);
    outSent = std::min(outSent, outBytes);
    bytes::Writer w(head);
    w.u32(static_cast<uint32_t>(controlReplyBodyBytes(outSent)));
    w.u8(static_cast<uint8_t>(Op::Control));
    w.u32(static_cast<uint32_t>(error));
    w.u32(returned);
    w.u32(static_cast<uint32_t>(outBytes));
    w.u32(static_cast<uint32_t>(outSent));
    return head;
}

std::optional<size_t> readControlReplyHead(std::span<const uint8_t, kControlReplyHead> head,
                                           size_t outBytes, LONG& error, DWORD& returned) {
    bytes::Reader r(head);
    const uint32_t length = r.u32();
    const uint8_t op = r.u8();
    const auto e = static_cast<LONG>(r.u32());
    const uint32_t got = r.u32();
    const uint32_t n = r.u32();
    const uint32_t sent = r.u32();
    // The length must match the count exactly: with 100 bytes sent only 117 passes. On a mismatch
    // error and returned keep their old values.
    if (outBytes > kMaxBuffer || op != static_cast<uint8_t>(Op::Control) || n != outBytes ||
        sent > n || length != controlReplyBodyBytes(sent) || got > n)
        return std::nullopt;
    error = e;
    returned = got;
    return sent;
}

std::optional<size_t> frameBodyLength(std::span<const uint8_t, kFrameHeader> header) {
    bytes::Reader r(header);
    const uint32_t n = r.u32();
    // The upper limit also bounds what readFrame allocates for a length the peer claims.
    if (n == 0 || n > kMaxFrameBody) return std::nullopt;
    return n;
}

std::array<uint8_t, kNoticeFrame> noticeFrame(Notice n) {
    std::array<uint8_t, kNoticeFrame> f{};
    bytes::store32(f, 0, 1);
    f[kFrameHeader] = static_cast<uint8_t>(n);
    return f;
}

// The notice values lie outside the range opOf accepts, so a one-byte body cannot be both a notice
// and an operation.
std::optional<Notice> noticeOf(std::span<const uint8_t> body) {
    if (body.size() != 1) return std::nullopt;
    switch (body[0]) {
        case uint8_t(Notice::Busy):
        case uint8_t(Notice::Idle):
            return static_cast<Notice>(body[0]);
        default:
            return std::nullopt;
    }
}

std::optional<Notice> noticeIn(std::span<const uint8_t> bytes) {
    uint32_t length = 0;
    // The length alone is not enough: the fifth byte must have come before it is read. Bytes after
    // it are ignored.
    if (!bytes::load32(bytes, 0, length) || length != 1 || bytes.size() < kNoticeFrame)
        return std::nullopt;
    return noticeOf(bytes.subspan(kFrameHeader, 1));
}

}  // namespace win32::host
