// The paths a joiner tries to reach the host it was paired with, in order, each for about two
// seconds: the host's own address when both are behind one router, the port the host's router
// opened for it, the host's router itself (a hole punched from both sides), the relay. A path
// the lobby gave nothing for is left out.
#pragma once

#include <vector>

#include "lobby/lobby_message.h"
#include "net/meeting/probes.h"

namespace net {

struct JoinStep {
    ProbeStep step;
    lobby::Address target;
};

std::vector<JoinStep> JoinPlan(const lobby::Matched& matched);

}  // namespace net
