// The engine's exports by ordinal: every service the driver binds, under the
// ordinal the driver's service list gives it, ended by {0, nullptr}.
#include "orm/service_list.h"
#include "orm/abi.h"
#include "orm/services.h"

#define ORM_ENGINE_ORDINAL(name, library, ordinal) ORM_ORDINAL(ordinal, name),

ORM_ORDINAL_EXPORTS = {
    ORM_ENGINE_SERVICES(ORM_ENGINE_ORDINAL){0, nullptr},
};
