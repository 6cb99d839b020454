#include "net/meeting/port_mapping.h"

#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <natpmp.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

int MsUntil(Clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    return int(std::max<int64_t>(0, left.count()));
}

// What the router must hold for the mapping to be ours: the address it gives as its own
// and the port it opened there.
struct Opened {
    uint32_t externalIp = 0;  // host order
    uint16_t externalPort = 0;
};

// A mapping the worker holds on the router, whichever protocol made it.
class RouterMapping {
  public:
    virtual ~RouterMapping() = default;
    virtual MappingProtocol Protocol() const = 0;
    virtual bool Renew() = 0;
    // True once the router holds it no more.
    virtual bool Delete() = 0;
    Opened opened;
    int leaseSeconds = 0;  // 0: the router keeps it until it is deleted
};

std::optional<uint32_t> ParseIpv4(const char* text) {
    in_addr address{};
    if (inet_pton(AF_INET, text, &address) != 1) return std::nullopt;
    return ntohl(address.s_addr);
}

std::string Ipv4Text(uint32_t hostOrder) {
    in_addr address{htonl(hostOrder)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// --- UPnP-IGD ----------------------------------------------------------------------------------

// The error codes of AddPortMapping that change what is tried next.
constexpr int kUpnpConflict = 718;     // another machine of the LAN holds that port
constexpr int kUpnpNoSuchEntry = 714;  // deleting what is already gone
constexpr int kUpnpPermanentLeasesOnly = 725;

class UpnpMapping : public RouterMapping {
  public:
    ~UpnpMapping() override { FreeUPNPUrls(&urls_); }
    MappingProtocol Protocol() const override { return MappingProtocol::Upnp; }

    // Discovery, the IGD, its external address, then the mapping. "" when mapped, else why not.
    std::string Map(uint16_t port, const PortMappingOptions& options, Clock::time_point deadline) {
        description_ = options.description;
        internalPort_ = std::to_string(port);
        // Every kind of gateway asked at once, the answers collected for one second (the
        // shortest wait SSDP allows, its MX of 1): a router answers within milliseconds, and
        // NAT-PMP keeps the rest of the budget after a silent LAN. Asked one kind after the
        // other, as upnpDiscover does, a LAN without UPnP would take four seconds.
        static const char* const kGateways[] = {
            "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
            "urn:schemas-upnp-org:service:WANIPConnection:1",
            "urn:schemas-upnp-org:service:WANPPPConnection:1", nullptr};
        int delay = std::clamp(MsUntil(deadline) / 2, 100, 1000);
        int error = 0;
        UPNPDev* devices = upnpDiscoverDevices(kGateways, delay, nullptr, nullptr,
                                               UPNP_LOCAL_PORT_ANY, 0, 2, &error, 1);
        if (devices == nullptr) return "no UPnP router answered";
        char lan[64] = {};
        int igd = UPNP_GetValidIGD(devices, &urls_, &data_, lan, sizeof lan);
        freeUPNPDevlist(devices);
        // 2: an IGD that calls itself not connected; its external address decides below.
        if (igd != 1 && igd != 2) return "no UPnP internet gateway among the devices that answered";
        if (!ParseIpv4(lan)) return "UPnP gave no IPv4 address of this machine";
        lanAddress_ = lan;
        char external[40] = {};
        if (UPNP_GetExternalIPAddress(urls_.controlURL, data_.first.servicetype, external) != 0)
            return "the UPnP router did not tell its external address";
        auto ip = ParseIpv4(external);
        if (!ip || !ReachableFromInternet(*ip))
            return std::string("the UPnP router's external address ") +
                   (external[0] ? external : "(none)") + " cannot be reached from the internet";
        opened.externalIp = *ip;
        leaseSeconds = options.leaseSeconds;
        return AddAsked(port);
    }

    bool Renew() override { return Add(externalPort_) == 0; }

    bool Delete() override {
        int result = UPNP_DeletePortMapping(urls_.controlURL, data_.first.servicetype,
                                            externalPort_.c_str(), "UDP", nullptr);
        return result == 0 || result == kUpnpNoSuchEntry;
    }

  private:
    std::string AddAsked(uint16_t port) {
        externalPort_ = std::to_string(port);
        int result = Add(externalPort_);
        if (result == kUpnpPermanentLeasesOnly) {
            // Such a router keeps it until it is deleted: Remove and the destructor do that.
            leaseSeconds = 0;
            result = Add(externalPort_);
        }
        if (result == kUpnpConflict) result = AddAny();
        if (result != 0) {
            const char* words = strupnperror(result);
            return "the UPnP router refused the mapping (" + std::to_string(result) +
                   (words ? std::string(" ") + words : "") + ")";
        }
        auto external = std::stoi(externalPort_);
        opened.externalPort = uint16_t(external);
        return "";
    }

    int Add(const std::string& externalPort) {
        auto lease = std::to_string(leaseSeconds);
        return UPNP_AddPortMapping(urls_.controlURL, data_.first.servicetype, externalPort.c_str(),
                                   internalPort_.c_str(), lanAddress_.c_str(), description_.c_str(),
                                   "UDP", nullptr, lease.c_str());
    }

    // The port asked for is taken by another machine: an IGD of version 2 picks a free one.
    int AddAny() {
        auto lease = std::to_string(leaseSeconds);
        char reserved[8] = {};
        int result = UPNP_AddAnyPortMapping(
            urls_.controlURL, data_.first.servicetype, externalPort_.c_str(), internalPort_.c_str(),
            lanAddress_.c_str(), description_.c_str(), "UDP", nullptr, lease.c_str(), reserved);
        if (result != 0) return result;
        char* end = nullptr;
        long given = std::strtol(reserved, &end, 10);
        if (end == reserved || *end != '\0' || given < 1 || given > 65535) return kUpnpConflict;
        externalPort_ = std::to_string(given);
        return 0;
    }

    UPNPUrls urls_{};
    IGDdatas data_{};
    std::string lanAddress_, internalPort_, externalPort_, description_;
};

// --- NAT-PMP -----------------------------------------------------------------------------------

std::string FailureWords(int result) {
    switch (result) {
        case NATPMP_ERR_NETWORKFAILURE:
            return "the NAT-PMP gateway has no external address (it is behind another router)";
        case NATPMP_ERR_NOTAUTHORIZED:
            return "the NAT-PMP gateway refused";
        case NATPMP_ERR_OUTOFRESOURCES:
            return "the NAT-PMP gateway has no room for a mapping";
        case NATPMP_ERR_UNSUPPORTEDVERSION:
        case NATPMP_ERR_UNSUPPORTEDOPCODE:
        case NATPMP_ERR_UNDEFINEDERROR:
            return "the NAT-PMP gateway's answer was not understood";
        default:
            return "no NAT-PMP gateway answered";
    }
}

class NatPmpMapping : public RouterMapping {
  public:
    NatPmpMapping() = default;
    ~NatPmpMapping() override {
        if (open_) closenatpmp(&natpmp_);
    }
    MappingProtocol Protocol() const override { return MappingProtocol::NatPmp; }

    std::string Map(uint16_t port, const PortMappingOptions& options, Clock::time_point deadline) {
        privatePort_ = port;
        if (initnatpmp(&natpmp_, 0, 0) != 0) return "no default gateway to ask by NAT-PMP";
        open_ = true;
        natpmpresp_t answer{};
        if (sendpublicaddressrequest(&natpmp_) < 0) return "NAT-PMP could not be asked";
        if (int result = Await(answer, deadline, NATPMP_RESPTYPE_PUBLICADDRESS); result != 0)
            return FailureWords(result);
        uint32_t ip = ntohl(answer.pnu.publicaddress.addr.s_addr);
        if (!ReachableFromInternet(ip))
            return "the NAT-PMP gateway's external address " + Ipv4Text(ip) +
                   " cannot be reached from the internet";
        opened.externalIp = ip;
        leaseSeconds = std::max(1, options.leaseSeconds);
        if (int result = Request(port, uint32_t(leaseSeconds), deadline, answer); result != 0)
            return result == NATPMP_TRYAGAIN ? FailureWords(result)
                                             : "the NAT-PMP gateway refused the mapping";
        if (answer.pnu.newportmapping.mappedpublicport == 0 ||
            answer.pnu.newportmapping.lifetime == 0)
            return "the NAT-PMP gateway gave no port";
        opened.externalPort = answer.pnu.newportmapping.mappedpublicport;
        leaseSeconds = int(std::min<uint32_t>(answer.pnu.newportmapping.lifetime, 1u << 30));
        return "";
    }

    bool Renew() override {
        natpmpresp_t answer{};
        return Request(opened.externalPort, uint32_t(leaseSeconds),
                       Clock::now() + std::chrono::seconds(2), answer) == 0;
    }

    bool Delete() override {
        // A lifetime of 0 deletes; the suggested external port is 0 then.
        natpmpresp_t answer{};
        return Request(0, 0, Clock::now() + std::chrono::seconds(1), answer) == 0;
    }

  private:
    // 0 when the gateway answered for our port, else the library's error.
    int Request(uint16_t publicPort, uint32_t lifetime, Clock::time_point until,
                natpmpresp_t& answer) {
        if (sendnewportmappingrequest(&natpmp_, NATPMP_PROTOCOL_UDP, privatePort_, publicPort,
                                      lifetime) < 0)
            return NATPMP_ERR_SENDERR;
        int result = Await(answer, until, NATPMP_RESPTYPE_UDPPORTMAPPING);
        if (result == 0 && answer.pnu.newportmapping.privateport != privatePort_)
            return NATPMP_ERR_UNDEFINEDERROR;
        return result;
    }

    // The gateway's answer to the pending request, sending it again on libnatpmp's schedule
    // (250 ms, doubling) until `until`. 0, or the library's error.
    int Await(natpmpresp_t& answer, Clock::time_point until, uint16_t type) {
        for (;;) {
            timeval retry{};
            int wait = MsUntil(until);
            if (getnatpmprequesttimeout(&natpmp_, &retry) == 0)
                wait = std::min<int64_t>(
                    wait, std::max<int64_t>(0, retry.tv_sec * 1000 + retry.tv_usec / 1000));
            pollfd readable{natpmp_.s, POLLIN, 0};
            poll(&readable, 1, wait);
            int result = readnatpmpresponseorretry(&natpmp_, &answer);
            if (result == 0) return answer.type == type ? 0 : NATPMP_ERR_UNSUPPORTEDOPCODE;
            if (result != NATPMP_TRYAGAIN) return result;
            if (Clock::now() >= until) return NATPMP_TRYAGAIN;
        }
    }

    natpmp_t natpmp_{};
    bool open_ = false;
    uint16_t privatePort_ = 0;
};

}  // namespace

bool ReachableFromInternet(uint32_t ip) {
    struct Block {
        uint32_t base;
        int bits;
    };
    static constexpr Block kUnreachable[] = {
        {0x00000000, 8},   // "this network", 0.0.0.0 among it
        {0x0a000000, 8},   // private
        {0x64400000, 10},  // shared by carrier-grade NAT
        {0x7f000000, 8},   // loopback
        {0xa9fe0000, 16},  // link-local
        {0xac100000, 12},  // private
        {0xc0a80000, 16},  // private
        {0xe0000000, 3},   // multicast, reserved, broadcast
    };
    for (const Block& block : kUnreachable) {
        uint32_t mask = ~uint32_t(0) << (32 - block.bits);
        if ((ip & mask) == block.base) return false;
    }
    return true;
}

const char* MappingProtocolName(MappingProtocol protocol) {
    switch (protocol) {
        case MappingProtocol::Upnp:
            return "upnp";
        case MappingProtocol::NatPmp:
            return "nat-pmp";
        case MappingProtocol::None:
            break;
    }
    return "none";
}

struct PortMapping::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    Clock::time_point deadline;
    State state = State::Asking;
    bool removeAsked = false;
    bool finished = false;     // the worker has returned, or is about to
    bool stillMapped = false;  // the router kept a mapping the worker could not delete
    Address external;
    MappingProtocol protocol = MappingProtocol::None;
    std::string why;
};

namespace {

using Shared = PortMapping::Shared;

std::unique_ptr<RouterMapping> MapOnRouter(uint16_t port, const PortMappingOptions& options,
                                           Clock::time_point deadline, std::string& why) {
    std::vector<std::string> reasons;
    if (options.upnp) {
        auto upnp = std::make_unique<UpnpMapping>();
        std::string failed = upnp->Map(port, options, deadline);
        if (failed.empty()) return upnp;
        reasons.push_back(failed);
    }
    if (options.natPmp && Clock::now() < deadline) {
        auto natPmp = std::make_unique<NatPmpMapping>();
        std::string failed = natPmp->Map(port, options, deadline);
        if (failed.empty()) return natPmp;
        reasons.push_back(failed);
    }
    why = "no mapping";
    for (size_t i = 0; i < reasons.size(); ++i) why += (i ? "; " : ": ") + reasons[i];
    if (reasons.empty()) why += ": neither UPnP nor NAT-PMP is to be tried";
    return nullptr;
}

Address AddressOf(const Opened& opened) {
    Address address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(opened.externalIp);
    v4->sin_port = htons(opened.externalPort);
    address.length = sizeof(sockaddr_in);
    return address;
}

// Holds the mapping until it is to be removed, renewing the lease at its half; a renewal the
// router refuses is tried again a minute later (the lease it had still runs).
void HoldMapping(Shared& shared, RouterMapping& mapping, std::unique_lock<std::mutex>& lock) {
    for (;;) {
        // A permanent mapping is asked for again once a day, in case the router restarted and
        // forgot it (a finite wait also keeps clear of the clock's far end).
        auto renewIn = mapping.leaseSeconds > 0 ? mapping.leaseSeconds / 2 + 1 : 86400;
        auto renewAt = Clock::now() + std::chrono::seconds(renewIn);
        while (!shared.removeAsked) {
            if (shared.changed.wait_until(lock, renewAt) == std::cv_status::timeout) break;
        }
        if (shared.removeAsked) return;
        lock.unlock();
        bool renewed = mapping.Renew();
        lock.lock();
        if (!renewed && !shared.removeAsked) {
            shared.changed.wait_for(lock, std::chrono::minutes(1),
                                    [&] { return shared.removeAsked; });
        }
    }
}

void Work(std::shared_ptr<Shared> shared, uint16_t port, PortMappingOptions options) {
    std::string why;
    auto mapping = MapOnRouter(port, options, shared->deadline, why);
    std::unique_lock lock(shared->mutex);
    bool wanted = shared->state == PortMapping::State::Asking && !shared->removeAsked;
    if (mapping && wanted) {
        shared->state = PortMapping::State::Mapped;
        shared->external = AddressOf(mapping->opened);
        shared->protocol = mapping->Protocol();
        shared->changed.notify_all();
        HoldMapping(*shared, *mapping, lock);
    } else if (!mapping && shared->state == PortMapping::State::Asking) {
        shared->state = PortMapping::State::NoMapping;
        shared->why = why;
    }
    if (mapping) {
        // Asked to go, or too late to be used (the player was told there is none): the router
        // is left as it was found.
        lock.unlock();
        bool deleted = mapping->Delete();
        mapping.reset();
        lock.lock();
        shared->stillMapped = !deleted;
    }
    shared->finished = true;
    shared->changed.notify_all();
}

}  // namespace

PortMapping::PortMapping(uint16_t localPort, PortMappingOptions options)
    : localPort_(localPort), shared_(std::make_shared<Shared>()) {
    shared_->deadline = Clock::now() + std::chrono::milliseconds(options.budgetMs);
    worker_ = std::thread(Work, shared_, localPort, std::move(options));
}

PortMapping::~PortMapping() {
    // A mapping the router holds is removed before the game goes on (one round trip on the
    // LAN); an attempt still under way (a player backing out while it asks) is told to stop
    // and not waited for: the worker removes whatever it gets by itself.
    bool held = Poll() == State::Mapped;
    Remove(held ? 1000 : 0);
    std::unique_lock lock(shared_->mutex);
    // A router that stopped answering mid-request may keep the worker in the UPnP library's
    // own timeouts for a few seconds more: it is let finish on its own, holding only the
    // shared state, rather than holding up the end of the game.
    if (shared_->finished) {
        lock.unlock();
        worker_.join();
    } else {
        worker_.detach();
    }
}

PortMapping::State PortMapping::Poll() {
    std::lock_guard lock(shared_->mutex);
    if (shared_->state == State::Asking && Clock::now() >= shared_->deadline) {
        shared_->state = State::NoMapping;
        shared_->why = "no mapping: the router did not answer in time";
    }
    return shared_->state;
}

std::optional<Address> PortMapping::External() const {
    std::lock_guard lock(shared_->mutex);
    if (shared_->state != State::Mapped) return std::nullopt;
    return shared_->external;
}

std::string PortMapping::ExternalText() const {
    auto external = External();
    return external ? AddressText(*external) : "";
}

MappingProtocol PortMapping::Protocol() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state == State::Mapped ? shared_->protocol : MappingProtocol::None;
}

std::string PortMapping::Why() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->why;
}

bool PortMapping::Remove(int waitMs) {
    std::unique_lock lock(shared_->mutex);
    shared_->removeAsked = true;
    if (shared_->state != State::NoMapping) {
        shared_->why = "no mapping: removed";
        shared_->state = State::NoMapping;
    }
    shared_->changed.notify_all();
    shared_->changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                              [&] { return shared_->finished; });
    return shared_->finished && !shared_->stillMapped;
}

}  // namespace net
