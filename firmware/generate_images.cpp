// Writes the synthetic firmware images and production data as C++ source.
// Run by the build; the output is the data half of tarnet_firmware_images.
//
// Each MAC image starts (at its start address) with a directory the adapter
// reads before it runs the image: magic, kind, identity, the segment list, the
// production-data plugs and the records the image answers once it runs.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "firmware/crc16.h"
#include "firmware/images.h"

namespace {

struct Filler {
    uint32_t state;
    uint8_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<uint8_t>(state >> 11);
    }
};

struct GenPlug {
    uint32_t code;
    uint32_t offset;  // within segment 0
    uint32_t length;
};

struct GenSegment {
    uint32_t load;
    uint16_t crcFlag;
    std::vector<uint8_t> bytes;
};

struct GenImage {
    std::string name;
    uint16_t kind;
    uint16_t component, variant, major, minor;
    std::vector<GenSegment> segments;
    std::vector<GenPlug> productionPlugs;
    std::vector<GenPlug> infoPlugs;
    std::vector<std::vector<uint16_t>> compatibility;  // LTVs
};

// Data lengths (bytes) of the production-data records the images plug.
struct ProductionRecord {
    uint16_t code;
    std::vector<uint8_t> data;
};

std::vector<ProductionRecord> productionRecords() {
    std::vector<ProductionRecord> r;
    r.push_back({0x0001, {0x01, 0x00, 0x02, 0x00}});  // production-data format version
    r.push_back({fw::kProductionMacCode,
                 std::vector<uint8_t>(fw::kDefaultMac.begin(), fw::kDefaultMac.end())});
    r.push_back({0x0103, {0x1E, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00}});  // card identity copy
    r.push_back({0x0108, {0x0A, 0x00}});
    r.push_back(
        {0x0110, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}});  // radio calibration, old form
    r.push_back({0x0120, std::vector<uint8_t>(12, 0x20)});
    r.push_back({0x0121, std::vector<uint8_t>{0x21, 0x01, 0x21, 0x02, 0x21, 0x03, 0x21, 0x04, 0x21,
                                              0x05, 0x21, 0x06}});
    r.push_back({0x0160, {0x60, 0x01}});
    return r;
}

// The records a driver stands in for when the adapter lacks them.
std::vector<ProductionRecord> defaultRecords() {
    return {
        {0x0005, {0x05, 0x00, 0x00, 0x00}}, {0x0108, {0x08, 0x00}}, {0x0109, {0x09, 0x00}},
        {0x0150, {0x50, 0x00, 0x01, 0x00}}, {0x0160, {0x60, 0x00}}, {0x0161, {0x61, 0x00}},
    };
}

std::vector<uint16_t> recordsToWords(const std::vector<ProductionRecord>& recs, bool withEnd) {
    bytes::Builder b;
    for (const auto& r : recs) {
        b.u16(static_cast<uint16_t>(r.data.size() / 2 + 1));
        b.u16(r.code);
        b.put(r.data);
    }
    if (withEnd) {
        b.u16(2);
        b.u16(0x0000);
        b.u16(fw::crc16Arc(b.data()));
    }
    std::vector<uint16_t> words(b.size() / 2);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(b.data()[2 * i] | (b.data()[2 * i + 1] << 8));
    return words;
}

std::vector<uint16_t> rangeRecord(uint16_t type, uint16_t role, uint16_t id,
                                  std::vector<std::array<uint16_t, 3>> triples) {
    std::vector<uint16_t> r{0, type, role, id};
    for (auto& t : triples) r.insert(r.end(), t.begin(), t.end());
    r[0] = static_cast<uint16_t>(r.size() - 1);
    return r;
}

// Lays out segment 0: directory first, then the plug areas, then filler.
void buildImage(GenImage& img, const std::vector<uint16_t>& segLengths,
                std::vector<uint16_t> crcFlags, const std::vector<uint32_t>& loads,
                std::vector<GenPlug> plugs, std::vector<GenPlug> infoPlugs, uint32_t seed) {
    Filler fill{seed};
    for (size_t i = 0; i < segLengths.size(); ++i) {
        GenSegment s{loads[i], crcFlags[i], std::vector<uint8_t>(segLengths[i])};
        for (auto& byte : s.bytes) byte = fill.next();
        if (s.crcFlag) s.bytes[s.bytes.size() - 2] = s.bytes[s.bytes.size() - 1] = 0;
        img.segments.push_back(std::move(s));
    }
    bytes::Builder dir;
    dir.u32(fw::kDirectoryMagic);
    for (uint16_t w : {img.kind, img.component, img.variant, img.major, img.minor}) dir.u16(w);
    dir.u16(static_cast<uint16_t>(img.segments.size()));
    for (auto& s : img.segments) {
        dir.u32(s.load);
        dir.u16(static_cast<uint16_t>(s.bytes.size()));
        dir.u16(s.crcFlag);
    }
    // Plug areas follow the directory, each zeroed until the driver plugs it.
    const size_t dirEstimate = 256;
    uint32_t at = static_cast<uint32_t>(dirEstimate);
    for (auto& p : plugs) {
        p.offset = at;
        at += (p.length + 1) & ~1u;
    }
    for (auto& p : infoPlugs) {
        p.offset = at;
        at += (p.length + 1) & ~1u;
    }
    dir.u16(static_cast<uint16_t>(plugs.size()));
    for (auto& p : plugs) {
        dir.u16(static_cast<uint16_t>(p.code));
        dir.u32(img.segments[0].load + p.offset);
        dir.u16(static_cast<uint16_t>(p.length));
    }
    dir.u16(static_cast<uint16_t>(img.compatibility.size() + 1));
    for (uint16_t w : {uint16_t{5}, img.kind, img.component, img.variant, img.major, img.minor})
        dir.u16(w);
    for (auto& rec : img.compatibility)
        for (uint16_t w : rec) dir.u16(w);
    if (dir.size() > dirEstimate || at > img.segments[0].bytes.size() - 2) {
        std::cerr << "firmware layout does not fit segment 0 of " << img.name << "\n";
        std::exit(1);
    }
    auto& seg0 = img.segments[0].bytes;
    std::copy(dir.data().begin(), dir.data().end(), seg0.begin());
    for (size_t i = dir.size(); i < dirEstimate; ++i) seg0[i] = 0;
    for (auto* list : {&plugs, &infoPlugs})
        for (auto& p : *list)
            for (uint32_t i = 0; i < p.length; ++i) seg0[p.offset + i] = 0;
    img.productionPlugs = plugs;
    img.infoPlugs = infoPlugs;
}

std::string hexBytes(const std::vector<uint8_t>& v) {
    std::string out;
    char buf[8];
    for (size_t i = 0; i < v.size(); ++i) {
        std::snprintf(buf, sizeof buf, "0x%02X,", v[i]);
        out += buf;
        out += (i % 16 == 15) ? "\n" : "";
    }
    return out;
}

std::string hexWords(const std::vector<uint16_t>& v) {
    std::string out;
    char buf[10];
    for (size_t i = 0; i < v.size(); ++i) {
        std::snprintf(buf, sizeof buf, "0x%04X,", v[i]);
        out += buf;
        out += (i % 12 == 11) ? "\n" : "";
    }
    return out;
}

void emitImage(std::ostream& o, const GenImage& img) {
    const std::string& n = img.name;
    for (size_t i = 0; i < img.segments.size(); ++i) {
        std::vector<uint8_t> withSpare(4, 0);
        withSpare.insert(withSpare.end(), img.segments[i].bytes.begin(),
                         img.segments[i].bytes.end());
        o << "uint8_t " << n << "Seg" << i << "[] = {\n" << hexBytes(withSpare) << "};\n";
    }
    o << "Segment " << n << "Segments[] = {\n";
    for (size_t i = 0; i < img.segments.size(); ++i)
        o << "  {0x" << std::hex << img.segments[i].load << std::dec << "u, "
          << img.segments[i].bytes.size() << ", " << img.segments[i].crcFlag << ", " << n << "Seg"
          << i << "},\n";
    o << "  {0, 0, 0, nullptr}};\n";
    auto plugList = [&](const char* suffix, const std::vector<GenPlug>& plugs) {
        o << "const Plug " << n << suffix << "[] = {\n";
        for (auto& p : plugs)
            o << "  {0x" << std::hex << p.code << "u, 0x" << (img.segments[0].load + p.offset)
              << "u, " << std::dec << p.length << "},\n";
        o << "  {0, 0, 0}};\n";
    };
    plugList("ProductionPlugs", img.productionPlugs);
    plugList("InfoPlugs", img.infoPlugs);
    o << "const CompatibilitySlot " << n << "Compatibility[] = {\n";
    for (auto& rec : img.compatibility) o << "  {" << hexWords(rec) << "},\n";
    o << "  {0}};\n";
    o << "const uint16_t " << n << "Identity[] = {5, 0x" << std::hex << img.kind << std::dec << ", "
      << img.component << ", " << img.variant << ", " << img.major << ", " << img.minor << "};\n";
    o << "FirmwareImage " << n << "Image = {" << n << "Segments, 0x" << std::hex
      << img.segments[0].load << std::dec << "u, " << n << "ProductionPlugs, " << n << "InfoPlugs, "
      << n << "Compatibility, " << n << "Identity};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: generate_images OUTPUT.cpp\n";
        return 2;
    }
    // Compatibility: the adapter's MFI and CFI supplier ranges are {1, 1..1}.
    GenImage station{"station", fw::kKindStation, 31, 2, 8, 42, {}, {}, {}, {}};
    station.compatibility = {rangeRecord(RID_MFI_ACT_RANGES, 1, 1, {{1, 1, 1}}),
                             rangeRecord(RID_CFI_ACT_RANGES_STA, 1, 2, {{1, 1, 1}}),
                             rangeRecord(RID_STA_SUP_RANGE, 0, 4, {{1, 8, 8}})};
    buildImage(station, {3072, 2000}, {1, 0}, {0x00010000, 0x00020000},
               {{fw::kProductionMacCode, 0, 6},
                {0x0005, 0, 4},
                {0x0108, 0, 2},
                {0x0109, 0, 2},
                {0x0110, 0, 8},
                {0x0120, 0, 12},
                {0x0150, 0, 4},
                {0x0160, 0, 2},
                {0x0161, 0, 2},
                {0xFF01, 0, 4}},
               {{RID_NIC_IDENTITY, 0, 16}, {RID_DOWNLOAD, 0, 16}, {RID_PHY_TYPE, 0, 8}},
               0x5354A001u);

    GenImage ap{"accessPoint", fw::kKindAccessPoint, 331, 1, 8, 42, {}, {}, {}, {}};
    ap.compatibility = {rangeRecord(RID_MFI_ACT_RANGES, 1, 1, {{1, 1, 1}}),
                        rangeRecord(RID_CFI_ACT_RANGES_STA, 1, 2, {{1, 1, 1}})};
    buildImage(ap, {2560, 1500}, {1, 1}, {0x00010000, 0x00030000},
               {{fw::kProductionMacCode, 0, 6}, {0x0110, 0, 8}, {0x0120, 0, 12}, {0x0005, 0, 4}},
               {{RID_NIC_IDENTITY, 0, 16}}, 0x41504B01u);

    // The bridge image: a header the boot loader does not look at, then code.
    std::vector<uint8_t> bridge(fw::kBridgeImageSize);
    Filler fill{0x42524731u};
    for (auto& b : bridge) b = fill.next();
    bridge[0] = 0x02;  // never 0xFF: that would mean "no image"
    bridge[fw::kBridgeScratchByte] = 0x5A;

    std::ofstream o(argv[1]);
    o << "// Generated by generate_images; do not edit.\n#include \"firmware/images.h\"\n\n"
         "namespace fw::generated {\n\n";
    emitImage(o, station);
    emitImage(o, ap);
    o << "extern const uint8_t kBridge[] = {\n" << hexBytes(bridge) << "};\n";
    o << "extern const uint16_t kProduction[] = {\n"
      << hexWords(recordsToWords(productionRecords(), true)) << "};\n";
    o << "extern const size_t kProductionWords = "
      << recordsToWords(productionRecords(), true).size() << ";\n";
    o << "extern const uint16_t kDefaults[] = {\n"
      << hexWords(recordsToWords(defaultRecords(), false)) << "};\n";
    o << "extern const size_t kDefaultsWords = " << recordsToWords(defaultRecords(), false).size()
      << ";\n";
    o << "FirmwareImage& stationImageData() { return stationImage; }\n";
    o << "FirmwareImage& accessPointImageData() { return accessPointImage; }\n";
    o << "\n}  // namespace fw::generated\n";
    return o.good() ? 0 : 1;
}
