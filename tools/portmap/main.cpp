// skyduel-port-map: asks the home router to open a UDP port toward this machine, as a host's
// game does before it shows its room code, and says what the router answered. For a player
// or a maintainer who wants to know whether their router opens ports by UPnP or NAT-PMP, and
// for the router tests.
//
//   skyduel-port-map [--port N] [--no-upnp] [--no-nat-pmp] [--budget MS] [--lease S] [--hold]
//
// It opens the game socket on the port (default 7650), asks, and prints one line:
//   {"mapping":"mapped","external":"ADDR:PORT","protocol":"upnp|nat-pmp"}
//   {"mapping":"none","why":"no mapping: ..."}
// Without --hold it removes the mapping at once and exits. With --hold it keeps it and answers
// every datagram that reaches the socket with "echo " and what it carried, printing
// "received PAYLOAD from ADDR", and reads commands on standard input: "remove" (prints
// "removed yes|no" and keeps listening on the socket), "quit" (or the end of the input: the
// mapping goes with the program, as when a game ends).
// Exit status 0 when mapped, 1 when not, 2 for a bad command line.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "net/meeting/port_mapping.h"
#include "net/udp_socket.h"

namespace {

struct Arguments {
    uint16_t port = 7650;
    bool hold = false;
    net::PortMappingOptions options;
};

bool Parse(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        auto number = [&](long low, long high, long& out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            out = std::strtol(argv[++i], &end, 10);
            return *end == '\0' && out >= low && out <= high;
        };
        long value = 0;
        if (word == "--port" && number(1, 65535, value)) {
            arguments.port = uint16_t(value);
        } else if (word == "--budget" && number(1, 60000, value)) {
            arguments.options.budgetMs = int(value);
        } else if (word == "--lease" && number(1, 86400, value)) {
            arguments.options.leaseSeconds = int(value);
        } else if (word == "--no-upnp") {
            arguments.options.upnp = false;
        } else if (word == "--no-nat-pmp") {
            arguments.options.natPmp = false;
        } else if (word == "--hold") {
            arguments.hold = true;
        } else {
            std::cerr << "skyduel-port-map: unknown or incomplete argument '" << word << "'\n"
                      << "usage: skyduel-port-map [--port N] [--no-upnp] [--no-nat-pmp] "
                         "[--budget MS] [--lease S] [--hold]\n";
            return false;
        }
    }
    return true;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

// One command from standard input if a whole line is there; "quit" at its end.
std::string CommandWaiting() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return "";
    std::string line;
    if (!std::getline(std::cin, line)) return "quit";
    return line;
}

void Answer(net::UdpSocket& socket) {
    net::Address from;
    while (auto bytes = socket.Receive(from)) {
        std::string payload;
        for (uint8_t b : *bytes) payload += (b >= 0x20 && b < 0x7f) ? char(b) : '?';
        std::printf("received %s from %s\n", payload.c_str(), net::AddressText(from).c_str());
        std::fflush(stdout);
        std::string echo = "echo " + std::string(bytes->begin(), bytes->end());
        socket.SendTo(from, std::vector<uint8_t>(echo.begin(), echo.end()));
    }
}

void Hold(net::UdpSocket& socket, net::PortMapping& mapping) {
    for (;;) {
        std::string command = CommandWaiting();
        if (command == "quit") return;
        if (command == "remove") {
            std::printf("removed %s\n", mapping.Remove(3000) ? "yes" : "no");
            std::fflush(stdout);
        }
        socket.WaitReadable(20);
        Answer(socket);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!Parse(argc, argv, arguments)) return 2;
    net::UdpSocket socket;
    std::string error;
    if (!socket.Listen("", arguments.port, error)) {
        std::cerr << "skyduel-port-map: " << error << "\n";
        return 1;
    }
    net::PortMapping mapping(arguments.port, arguments.options);
    // As the game's meeting does it: asked once a frame, never waited on.
    while (mapping.Poll() == net::PortMapping::State::Asking) socket.WaitReadable(16);
    bool mapped = mapping.Poll() == net::PortMapping::State::Mapped;
    if (mapped) {
        std::printf("{\"mapping\":\"mapped\",\"external\":%s,\"protocol\":\"%s\"}\n",
                    Quoted(mapping.ExternalText()).c_str(),
                    net::MappingProtocolName(mapping.Protocol()));
    } else {
        std::printf("{\"mapping\":\"none\",\"why\":%s}\n", Quoted(mapping.Why()).c_str());
    }
    std::fflush(stdout);
    if (arguments.hold) Hold(socket, mapping);
    return mapped ? 0 : 1;
}
