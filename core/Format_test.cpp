/*
 * Checks placeholder order and argument types, and that a mismatch raises EConvertError instead of
 * giving partial text.
 */
#include "core/Format.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"

TEST(Format, FillsPlaceholdersInOrder) {
  EXPECT_EQ(Format(u"Expected %d bytes but %d are read.", {4, 2}), u"Expected 4 bytes but 2 are read.");
  EXPECT_EQ(Format(u"Expected header \"%s\" but found \"%s\".", {u"X", Text(u"Y")}),
            u"Expected header \"X\" but found \"Y\".");
  // Above the 32-bit range, so the value must stay 64-bit throughout.
  EXPECT_EQ(Format(u"%d%%", {int64_t{5000000000}}), u"5000000000%");
  EXPECT_EQ(Format(u"%d", {INT32_MIN}), u"-2147483648");
}

TEST(Format, MismatchRaisesConvertError) {
  EXPECT_THROW(Format(u"%d", {u"text"}), EConvertError);
  EXPECT_THROW(Format(u"%s %s", {u"one"}), EConvertError);
  // A percent sign at the very end has no placeholder letter.
  EXPECT_THROW(Format(u"100%", {}), EConvertError);
  try {
    // The argument is a valid number, so the unknown letter alone causes the error.
    Format(u"%x", {1});
    FAIL();
  } catch (const Exception& Error) {
    EXPECT_EQ(Error.Kind(), u"EConvertError");
  }
}
