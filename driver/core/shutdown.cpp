#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf.h"

using namespace kern;

NDIS_STATUS QLShutdown(QLAdapter* a) {
    // A tool that holds the adapter keeps its port as it is.
    if (a && a->ifb && !a->blocked) CXFDisablePort(*a->ifb, 0);
    return NDIS_STATUS_SUCCESS;
}
