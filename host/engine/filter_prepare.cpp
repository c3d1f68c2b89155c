// EngFilterPrepare: checks an engine filter expression block and hands back
// its prepared form, a counted copy of the block that the driver frees with
// EngFree and the sibling library's evaluator reads.
#include <cstring>

#include "engine/memory.h"
#include "orm/abi.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace engine {
namespace {

constexpr uint16_t kHeaderSize = offsetof(orm::FilterExpression, operand);

bool WellFormed(const orm::FilterExpression& e) {
  uint16_t length = e.length;
  if (e.kind != 1 || length < kHeaderSize + 1) return false;
  if (e.op < 1 || e.op > 6 || e.width < 1) return false;
  // The operand's NUL must lie inside the block.
  return std::memchr(e.operand, '\0', length - kHeaderSize) != nullptr;
}

}  // namespace
}  // namespace engine

extern "C" ORM_EXPORT uint16_t EngFilterPrepare(orm::CursorObject*, const void* expression, void** prepared) {
  if (prepared == nullptr) return orm::kEngBadArgument;
  if (expression == nullptr) return orm::kEngBadFilter;
  const auto& e = *static_cast<const orm::FilterExpression*>(expression);
  if (!engine::WellFormed(e)) return orm::kEngBadFilter;
  void* copy = engine::Alloc(e.length);
  if (copy == nullptr) return orm::kEngNoMemory;
  std::memcpy(copy, expression, e.length);
  *prepared = copy;
  return orm::kOk;
}
