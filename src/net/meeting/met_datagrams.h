// The datagrams a met game runs over: the meeting's own socket (or relay), with what the
// meeting left behind taken out. Probes and answers still in flight and the lobby's late
// answers are dropped here without a word, so the link neither counts them as forgeries nor
// reads them; and the joiner's opening, which the host's meeting read to learn that the joiner
// was there, is handed out first so the link answers it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "net/datagrams.h"

namespace net {

struct HeldDatagram {
    Address from;
    std::vector<uint8_t> bytes;
};

class MetDatagrams : public Datagrams {
  public:
    // `lobby`: where the lobby's datagrams come from (nullopt: no lobby was asked).
    MetDatagrams(std::unique_ptr<Datagrams> inner, std::optional<Address> lobby,
                 std::optional<HeldDatagram> first);
    void SendTo(const Address& to, const std::vector<uint8_t>& bytes) override;
    std::optional<std::vector<uint8_t>> Receive(Address& from) override;
    void WaitReadable(int ms) override;

  private:
    std::unique_ptr<Datagrams> inner_;
    std::optional<Address> lobby_;
    std::optional<HeldDatagram> first_;
};

}  // namespace net
