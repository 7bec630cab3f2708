// Loose conversions of the variant, as callers read record fields and arguments.

#include "Variant.h"

#include <gtest/gtest.h>

using namespace fleet;

TEST(Variant, KindsAndConversions) {
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_TRUE(Variant::null().isNull());
    // Empty and null are distinct kinds that do not compare equal, although both convert to 0 and
    // "".
    EXPECT_NE(Variant(), Variant::null());
    struct Case {
        Variant v;
        std::int64_t i;
        double d;
        std::string t;
    };
    // Conversions are loose. 2.5 converts to the integer 3, so it is not truncated. " 17 " parses
    // as 17 but keeps its spaces as text. "1.25" gives the integer 1. true shows as "True". Byte
    // arrays and non-numeric texts convert to 0.
    const Case cases[] = {
        {Variant(), 0, 0, ""},
        {Variant::null(), 0, 0, ""},
        {Variant(42), 42, 42, "42"},
        {Variant(2.5), 3, 2.5, "2.5"},
        {Variant(true), 1, 1, "True"},
        {Variant(" 17 "), 17, 17, " 17 "},
        {Variant("1.25"), 1, 1.25, "1.25"},
        {Variant("abc"), 0, 0, "abc"},
        {Variant(ByteArray{1, 2}), 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.toInt(), c.i) << KindName(c.v.kind());
        EXPECT_EQ(c.v.toDouble(), c.d) << KindName(c.v.kind());
        EXPECT_EQ(c.v.toText(), c.t) << KindName(c.v.kind());
    }
    // Unlike toInt, integer() does not convert, and it throws when the variant holds text.
    EXPECT_THROW((void)Variant("x").integer(), std::bad_variant_access);
}
