// Arms the fault the test asks for (VANDREL_CALL_FAULT) before the viewer's
// entry runs, in the test build of the viewer whose C library calls are
// wrapped at the link. At the end it says on standard error which file the
// armed call failed in: pictures can render alike, the log tells them apart.
#include "tests/support/call_faults.h"

#include <cstdio>
#include <cstdlib>

namespace {

void tellFault()
{
    const CallRecord record = callRecord();
    if (record.faulted)
        std::fprintf(stderr, "call fault: failed in %s\n", record.faultFile);
    else
        std::fprintf(stderr, "call fault: never reached\n");
}

bool arm()
{
    armCallFaultFromEnvironment();
    std::atexit(tellFault);
    return true;
}

}  // namespace

static const bool armed = arm();
