#include <gtest/gtest.h>

#include "core/Conversions.h"
#include "platform/Locale.h"
#include "platform/win32/WindowsSupport.h"

TEST(WindowsLocale, TheLongTimeFormatIsKeptWhole) {
  // The system's own text of 13:04:05 in the user's time format, AM/PM
  // marker and 12-hour clock included where the format has them.
  SYSTEMTIME Time{};
  Time.wYear = 2024, Time.wMonth = 2, Time.wDay = 29, Time.wHour = 13, Time.wMinute = 4, Time.wSecond = 5;
  wchar_t Buffer[128] = {};
  const int Length = ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &Time, nullptr, Buffer, 128);
  ASSERT_GT(Length, 1);
  const TFormatSettings Settings = platform::UserFormatSettings();
  const double OneFourFive = (13 * 3600 + 4 * 60 + 5) / 86400.0;
  EXPECT_EQ(TextToUtf8(FormatDateTime(Settings.LongTimeFormat, OneFourFive, Settings)),
            TextToUtf8(platform::win32::FromWide(Buffer, static_cast<size_t>(Length - 1))))
      << TextToUtf8(Settings.LongTimeFormat);
}
