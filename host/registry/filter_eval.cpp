// The filter evaluators: one prepared filter expression on a record image,
// and a cursor's whole filter list.
//
// A prepared expression is the engine's checked copy of a FilterExpression
// block: a byte range of the record image, trailing blanks dropped, compared
// byte by byte (unsigned) with a NUL-terminated operand; a range that is a
// prefix of the operand is the smaller. The block is checked again here, so
// that a malformed one rejects the record instead of being read past its end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "orm/abi.h"
#include "orm/records.h"
#include "orm/services.h"
#include "orm/tables.h"

namespace {

constexpr uint16_t kKindRange = 1;
constexpr size_t kHeaderSize = offsetof(orm::FilterExpression, operand);

enum Op : uint16_t { kEqual = 1, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual };

constexpr int16_t kReject = 0;
constexpr int16_t kAccept = 1;
constexpr int16_t kStop = -2;

int CompareRange(const uint8_t* range, size_t width, const uint8_t* operand, size_t operandLength) {
  while (width > 0 && range[width - 1] == ' ') --width;
  const size_t common = width < operandLength ? width : operandLength;
  if (const int c = common == 0 ? 0 : std::memcmp(range, operand, common); c != 0) return c;
  return width < operandLength ? -1 : (width > operandLength ? 1 : 0);
}

bool Holds(uint16_t op, int order) {
  switch (op) {
    case kEqual:
      return order == 0;
    case kNotEqual:
      return order != 0;
    case kLess:
      return order < 0;
    case kLessEqual:
      return order <= 0;
    case kGreater:
      return order > 0;
    case kGreaterEqual:
      return order >= 0;
    default:
      return false;
  }
}

}  // namespace

extern "C" {

ORM_EXPORT int16_t KrbFilterEvalOne(const void* prepared, const void* record, int32_t /*recordNumber*/) {
  if (prepared == nullptr) return kReject;
  const auto* expr = static_cast<const orm::FilterExpression*>(prepared);
  const uint16_t length = expr->length;
  const uint16_t op = expr->op;
  if (expr->kind != kKindRange || length <= kHeaderSize || op < kEqual || op > kGreaterEqual) return kReject;
  const auto* operand = reinterpret_cast<const uint8_t*>(expr->operand);
  const void* nul = std::memchr(operand, '\0', length - kHeaderSize);
  if (nul == nullptr) return kReject;
  const uint16_t width = expr->width;
  if (record == nullptr && width != 0) return kReject;
  const auto* range = static_cast<const uint8_t*>(record) + (width != 0 ? expr->offset : 0);
  const int order = CompareRange(range, width, operand, static_cast<const uint8_t*>(nul) - operand);
  return Holds(op, order) ? kAccept : kReject;
}

ORM_EXPORT int16_t KrbFilterEvalList(const orm::FilterNode* list, uint16_t /*a*/, uint16_t /*tag*/,
                                     uint16_t /*b*/, uint16_t /*c*/, const void* record,
                                     int32_t recordNumber) {
  for (const orm::FilterNode* node = list; node != nullptr; node = node->next) {
    if (node->active == 0) continue;
    const int16_t verdict = node->callback != nullptr
                                ? node->callback(node->clientValue, record, recordNumber)
                                : KrbFilterEvalOne(node->prepared, record, recordNumber);
    if (verdict == kStop || verdict == kReject) return verdict;
  }
  return kAccept;
}

}  // extern "C"
