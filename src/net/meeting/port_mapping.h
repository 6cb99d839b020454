// A UDP port opened on the home router toward this machine's game socket, so a player on the
// internet can reach a host behind it without a hand-made port forward.
//
//   net::PortMapping mapping(7650);       // starts asking the router at once, in the background
//   ... every frame (or every Service of the meeting), never blocking:
//   switch (mapping.Poll()) {
//       case net::PortMapping::State::Asking:    break;  // at most about 2 s
//       case net::PortMapping::State::Mapped:    *mapping.External(), mapping.Protocol(); break;
//       case net::PortMapping::State::NoMapping: mapping.Why(); break;  // "no mapping: ..."
//   }
//   mapping.Remove();                     // or let the destructor do it: the router is left
//                                         // as it was found
//
// UPnP-IGD is asked first (SSDP discovery, the IGD's WAN connection service, AddPortMapping
// for "UDP" with a 2 hour lease, or a permanent one where the router takes no leases); NAT-PMP
// (the default gateway, port 5351) only when no IGD answers or it refuses. The router's answers
// are checked: an external address that is private, shared (100.64/10), loopback, link-local,
// multicast or 0.0.0.0 is of no use to a player outside, and gives NoMapping.
//
// The attempt runs on a worker thread of its own and Poll() only reads its result, so a frame
// loop never waits on the router: Poll() reports NoMapping when the budget (2 s) is spent even
// if the router is still being asked, and a mapping the worker gets after that is removed again
// at once. While mapped, the worker renews the lease at its half, and removes the mapping when
// told to (Remove, the destructor).
//
// One PortMapping per port: the watch socket (game port + 1) gets a second one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "net/udp_socket.h"

namespace net {

enum class MappingProtocol { None, Upnp, NatPmp };
// "upnp", "nat-pmp", "none": as logs and the simulator print it.
const char* MappingProtocolName(MappingProtocol protocol);

struct PortMappingOptions {
    int budgetMs = 2000;      // the whole attempt, both protocols
    int leaseSeconds = 7200;  // renewed at its half while mapped
    bool upnp = true;
    bool natPmp = true;
    std::string description = "Skyduel";  // what the router's page lists the mapping as
};

// True for an IPv4 address a player on the internet could send to: not 0/8, 10/8, 100.64/10,
// 127/8, 169.254/16, 172.16/12, 192.168/16, nor multicast or above (224/3). A router that
// names one of these as its own external address is itself behind another NAT.
bool ReachableFromInternet(uint32_t hostOrderIpv4);

class PortMapping {
  public:
    enum class State { Asking, Mapped, NoMapping };

    // Asks the router to forward UDP `localPort` (the external port asked for is the same one;
    // the router may give another) to this machine.
    explicit PortMapping(uint16_t localPort, PortMappingOptions options = {});
    // Removes the mapping, waiting at most about a second for the router to confirm; an
    // attempt still asking is told to stop and not waited for (it removes what it gets).
    ~PortMapping();
    PortMapping(const PortMapping&) = delete;
    PortMapping& operator=(const PortMapping&) = delete;

    // Where the attempt is. Never blocks.
    State Poll();
    // The router's external address and port, once Mapped.
    std::optional<Address> External() const;
    // "203.0.113.7:7650", once Mapped; "" before.
    std::string ExternalText() const;
    MappingProtocol Protocol() const;
    // Why there is no mapping, in words beginning "no mapping", once NoMapping.
    std::string Why() const;
    uint16_t LocalPort() const { return localPort_; }

    // Stops asking, or removes the mapping from the router. Waits at most `waitMs` for the
    // router's confirmation; true once the router holds no mapping of ours (also when there
    // never was one). Safe to call more than once.
    bool Remove(int waitMs = 1000);

    struct Shared;  // what the worker and this object both see

  private:
    uint16_t localPort_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace net
