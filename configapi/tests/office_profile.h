// The profile the profile tests make and push, whichever driver answers:
// "Office" on network "tarnet-office", channel 11, encryption on with one
// 40-bit key in hex, stored beside "Default". A session is a fixture whose
// call<F>(name, args...) runs one export of the library.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "configapi/ql_codes.h"
#include "configapi/tests/typed_buffer_testing.h"
#include "platform/win32/registry_path.h"

namespace configapitest {

template <class Session>
void makeOfficeProfile(Session& s) {
    using Plain = uint32_t();
    using Number = uint32_t(uint32_t);
    using NumberOut = uint32_t(uint32_t*);
    using TextSet = uint32_t(const char*, uint32_t);
    const auto setText = [&](const char* name, const std::string& text) {
        return s.template call<TextSet>(name, text.c_str(), static_cast<uint32_t>(text.size()));
    };
    uint32_t n = 0;
    ASSERT_EQ(s.template call<NumberOut>("QLProfileIns", &n), QL_SUCCESS);
    EXPECT_EQ(n, 2u);  // 1 is "Default"
    EXPECT_EQ(setText("QLCurrentProfileNameSet", "Office"), QL_SUCCESS);
    EXPECT_EQ(setText("QLCurrentProfileDesiredSSIDSet", "tarnet-office"), QL_SUCCESS);
    EXPECT_EQ(s.template call<Number>("QLCurrentProfileChannelSet", 11u), QL_SUCCESS);
    EXPECT_EQ(s.template call<Number>("QLCurrentProfileEncryptionEnabledSet", 1u), QL_SUCCESS);
    auto keys = typedBuffer<KeyBuffer>(KeyBufferType);
    keys.AsciiHex = QL_KEYHEX;
    keys.KeyId = 0;
    keys.Key[0].Len = 10;
    std::memcpy(keys.Key[0].Keypos, "0102030405", 10);
    EXPECT_EQ(s.template call<uint32_t(const KeyBuffer*)>("QLCurrentProfileEncryptionSet", &keys),
              QL_SUCCESS);
    ASSERT_EQ(s.template call<Plain>("QLCurrentProfileSet"), QL_SUCCESS);
}

// Profile 2 made active: the library answers 100 and the driver's key holds
// the profile's network and channel.
template <class Session>
void pushOfficeProfile(Session& s, const std::string& driverKey) {
    uint32_t active = 0;
    ASSERT_EQ(s.template call<uint32_t(uint32_t*)>("QLActiveProfileSet", &active), QL_SUCCESS);
    EXPECT_EQ(active, 100u);
    EXPECT_EQ(win32::reg::readString(win32::HKEY_LOCAL_MACHINE, driverKey, "DesiredSSID"),
              "tarnet-office");
    EXPECT_EQ(win32::reg::readDword(win32::HKEY_LOCAL_MACHINE, driverKey, "OwnChannel"), 11u);
}

}  // namespace configapitest
