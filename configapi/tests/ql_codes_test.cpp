// Names of the result codes: the library's first, then the request layer's,
// then the control layer's.
#include "configapi/ql_codes.h"

#include <gtest/gtest.h>

TEST(CodeName, TakesTheFirstTableThatNamesTheCode) {
    struct Case {
        uint32_t code;
        const char* name;
    };
    const Case cases[] = {
        {0, "QL_SUCCESS"},
        {9000, "QL_GENERAL_ERROR"},
        {9011, "QL_COMPATIBILITY_UNCHECKED"},
        {4, "UIL_ERR_TIME_OUT"},
        {8, "UIL_ERR_LEN"},
        {255, "UIL_FAILURE"},
        {70, "UIL_ERR_WRONG_IFB"},
        {9, "CXF_ERR_INCOMP_PRI"},
        {136, "CXF_ERR_DEFUNCT_FREEZE"},
        {256, "CXF_ERR_CMD"},
        {1, "unrecognized error"},
        {9012, "unrecognized error"},
        {0xFFFFFFFF, "unrecognized error"},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeName(c.code), c.name) << c.code;
}
