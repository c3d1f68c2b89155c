// The field-sized copies and fills do what memmove and memset do, at every
// length and offset, overlapping ranges included, and touch nothing else.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "convert/small_bytes.h"

namespace {

TEST(SmallBytes, CopyAndFillAsTheLibraryDoes) {
  char source[128];
  for (size_t i = 0; i < sizeof source; ++i) source[i] = static_cast<char>('A' + i % 50);
  for (size_t n = 0; n <= 80; ++n)
    for (size_t at = 0; at < 8; ++at) {
      char got[128], want[128];
      std::memset(got, '#', sizeof got);
      std::memset(want, '#', sizeof want);
      convert::bytes::Copy(got + at, source + 3, n);
      std::memcpy(want + at, source + 3, n);
      ASSERT_EQ(std::string(got, sizeof got), std::string(want, sizeof want)) << "copy " << n << " at " << at;
      convert::bytes::Fill(got + at, ' ', n);
      std::memset(want + at, ' ', n);
      ASSERT_EQ(std::string(got, sizeof got), std::string(want, sizeof want)) << "fill " << n << " at " << at;
      // Overlapping either way.
      std::memcpy(got, source, sizeof got);
      std::memcpy(want, source, sizeof want);
      convert::bytes::Copy(got + at, got + 5, n);
      std::memmove(want + at, want + 5, n);
      ASSERT_EQ(std::string(got, sizeof got), std::string(want, sizeof want)) << "move " << n << " at " << at;
    }
}

}  // namespace
