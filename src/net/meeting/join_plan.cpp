#include "net/meeting/join_plan.h"

namespace net {

std::vector<JoinStep> JoinPlan(const lobby::Matched& m) {
    std::vector<JoinStep> plan;
    // One public address for both: the same router, so the host's own address on that network
    // reaches it without the router's help.
    const bool sameRouter = m.peerPublic.Known() && m.yourPublic.Known() &&
                            m.peerPublic.WithoutPort() == m.yourPublic.WithoutPort();
    if (sameRouter && m.peerPrivate.Known()) plan.push_back({ProbeStep::Lan, m.peerPrivate});
    if (m.peerMapped.Known()) plan.push_back({ProbeStep::Mapped, m.peerMapped});
    if (m.peerPublic.Known()) plan.push_back({ProbeStep::Punched, m.peerPublic});
    if (m.peerRelay.Known()) plan.push_back({ProbeStep::Relayed, m.peerRelay});
    return plan;
}

}  // namespace net
