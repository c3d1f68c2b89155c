// The allocation fault sweep: a call is made again and again with one of its
// allocations failing, the first one, then the second, and so on, until the
// call succeeds. After each failed attempt the test checks what it left.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "orm/host_api.h"
#include "orm/result_codes.h"

namespace testing_support {

// `call()` makes the attempt and returns its result; `failed(code)` checks a
// failed one (the failure injection is off again by then); `succeeded(k)`
// gets the attempt that succeeded, after k failed ones.
template <typename Call, typename Failed, typename Succeeded>
void SweepAllocations(Call call, Failed failed, Succeeded succeeded, int32_t limit = 200) {
  for (int32_t failAt = 0;; ++failAt) {
    ASSERT_LT(failAt, limit) << "the call never succeeded";
    SCOPED_TRACE(::testing::Message() << "allocation " << failAt << " failing");
    EngHostFailAlloc(failAt);
    const uint16_t code = call();
    EngHostFailAlloc(-1);
    if (code == orm::kOk) {
      succeeded(failAt);
      return;
    }
    failed(code);
  }
}

}  // namespace testing_support
