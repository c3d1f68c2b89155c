// Every host service the driver calls: its library and its export ordinal.
// X(name, library, ordinal), grouped by library in the binder's order.
#pragma once

// Each list applies a macro X, supplied by the including code, to its rows, so one set of rows can
// generate declarations, an enumeration or a binding table without the copies drifting apart. A
// row joins a function name declared in services.h to a library tag and the ordinal under which
// that library exports it. The lists expand to nothing but the X calls, with no separators between
// them, so X must bring its own comma or semicolon, and the library tags must be in scope wherever
// a list is expanded.
#define ORM_ENGINE_SERVICES(X)              \
  X(EngAlloc, kEngine, 601)                 \
  X(EngFree, kEngine, 603)                  \
  X(EngFileCreate, kEngine, 608)            \
  X(EngFileWrite, kEngine, 609)             \
  X(EngFileSeek, kEngine, 610)              \
  X(EngFileOpen, kEngine, 611)              \
  X(EngFileClose, kEngine, 612)             \
  X(EngFileRead, kEngine, 613)              \
  X(EngFileDelete, kEngine, 627)            \
  X(EngFileOpenReadOnly, kEngine, 656)      \
  X(EngMakeTempName, kEngine, 660)          \
  X(EngFileExists, kEngine, 668)            \
  X(EngErrorReset, kEngine, 685)            \
  X(EngErrorAdd, kEngine, 686)              \
  X(EngEncodeDate, kEngine, 691)            \
  X(EngDecodeDate, kEngine, 692)            \
  X(EngEncodeTime, kEngine, 694)            \
  X(EngDecodeTime, kEngine, 695)            \
  X(EngDecodeTimestamp, kEngine, 697)       \
  X(EngEncodeTimestamp, kEngine, 698)       \
  X(EngFilterPrepare, kEngine, 731)         \
  X(EngLangDefault, kEngine, 785)           \
  X(EngLangOpen, kEngine, 789)              \
  X(EngLangName, kEngine, 798)              \
  X(EngLangClose, kEngine, 808)             \
  X(EngCursorResNew, kEngine, 823)          \
  X(EngCursorResFree, kEngine, 824)         \
  X(EngCursorResUse, kEngine, 825)          \
  X(EngCpuIs32Bit, kEngine, 966)            \
  X(EngSetExtension, kEngine, 970)          \
  X(EngBaseName, kEngine, 974)              \
  X(EngNormalizeName, kEngine, 977)         \
  X(EngScan, kEngine, 1000)                 \
  X(EngFormat, kEngine, 1001)               \
  X(EngParseDouble, kEngine, 1002)          \
  X(EngBlockNew, kEngine, 1005)             \
  X(EngBlockReleaseModified, kEngine, 1006) \
  X(EngBlockGet, kEngine, 1010)             \
  X(EngBlockRelease, kEngine, 1012)         \
  X(EngCacheClose, kEngine, 1013)           \
  X(EngCacheOpen, kEngine, 1017)            \
  X(EngCacheFlush, kEngine, 1018)           \
  X(EngCurrentContext, kEngine, 1019)       \
  X(EngDefaultDatabase, kEngine, 1021)      \
  X(EngKeptRemove, kEngine, 1024)           \
  X(EngKeptFind, kEngine, 1025)             \
  X(EngKeptReleaseAll, kEngine, 1027)       \
  X(EngFixedDigits, kEngine, 1029)          \
  X(EngSignificantDigits, kEngine, 1030)    \
  X(EngShortToText, kEngine, 1033)          \
  X(EngTextToShort, kEngine, 1034)          \
  X(EngFileStatus, kEngine, 1101)           \
  X(EngFileReserve, kEngine, 1102)          \
  X(EngFileTruncate, kEngine, 1103)         \
  X(EngFileSync, kEngine, 1104)             \
  X(EngFileWriterElsewhere, kEngine, 1105)  \
  X(EngFileLockWriter, kEngine, 1106)       \
  X(EngContextSlot, kEngine, 1107)          \
  X(EngFileWriteAt, kEngine, 1120)          \
  X(EngCacheWritePass, kEngine, 1121)

// The ordinals are numbered per library: 9 here is looked up in the sibling library and has
// nothing to do with the engine's numbers. A wrong ordinal still compiles, because nothing here
// ties it to the function's signature.
#define ORM_SIBLING_SERVICES(X)     \
  X(KrbFilterEvalList, kSibling, 9) \
  X(KrbFilterEvalOne, kSibling, 10) \
  X(KrbFileFind, kSibling, 19)      \
  X(KrbFileRemove, kSibling, 20)    \
  X(KrbFileAdd, kSibling, 21)

// The rows follow the ordinals, not the letters, so B (48) comes before A (49). Swapping two names
// without their numbers would bind each to the other's function.
#define ORM_LANGUAGE_SERVICES(X) \
  X(CsCompareB, kLanguage, 48)   \
  X(CsCompareA, kLanguage, 49)   \
  X(CsCompareC, kLanguage, 50)

// Tables expanded from this list with different definitions of X agree by position, since the
// order is fixed: engine rows, then sibling, then language.
#define ORM_ALL_SERVICES(X) ORM_ENGINE_SERVICES(X) ORM_SIBLING_SERVICES(X) ORM_LANGUAGE_SERVICES(X)
