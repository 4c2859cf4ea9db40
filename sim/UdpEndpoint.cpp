#include "sim/UdpEndpoint.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/Header.h"

namespace glintra::sim {

namespace {

// Big enough for a burst of poll replies from a few thousand controllers.
constexpr int kSocketBuffer = 8 * 1024 * 1024;

void setBuffer(int fd, int forced, int capped) {
    const int size = kSocketBuffer;
    // Beyond the kernel's maximum only with the right to force it.
    if (setsockopt(fd, SOL_SOCKET, forced, &size, sizeof size) != 0)
        setsockopt(fd, SOL_SOCKET, capped, &size, sizeof size);
}

bool isTemporary(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS;
}

}  // namespace

UdpEndpoint::~UdpEndpoint() {
    if (fd_ >= 0) close(fd_);
}

bool UdpEndpoint::open(uint16_t port, std::string& error) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);  // diagnostics before a poll
    setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    const int off = 0;
    setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
    setBuffer(fd_, SO_RCVBUFFORCE, SO_RCVBUF);
    setBuffer(fd_, SO_SNDBUFFORCE, SO_SNDBUF);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot bind UDP port " + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool UdpEndpoint::join(const Ipv4& group, const Ipv4& interfaceAddress, bool& full,
                       std::string& error) {
    ip_mreqn request{};
    std::memcpy(&request.imr_multiaddr.s_addr, group.data(), 4);
    std::memcpy(&request.imr_address.s_addr, interfaceAddress.data(), 4);
    full = false;
    if (setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0) return true;
    // Already a member on that interface (another controller's address on the same link).
    if (errno == EADDRINUSE) return true;
    full = errno == ENOBUFS;
    error = std::strerror(errno);
    return false;
}

UdpEndpoint::Result UdpEndpoint::receive(Received& datagram, std::string& error) {
    datagram.bytes.resize(kMaxDatagram);
    iovec payload{datagram.bytes.data(), datagram.bytes.size()};
    sockaddr_in from{};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;

    const ssize_t n = recvmsg(fd_, &message, 0);
    if (n < 0) {
        if (isTemporary(errno)) return Result::Empty;
        error = std::strerror(errno);
        return Result::Failed;
    }
    datagram.bytes.resize(static_cast<std::size_t>(n));
    std::memcpy(datagram.sender.data(), &from.sin_addr.s_addr, 4);
    datagram.senderPort = ntohs(from.sin_port);
    datagram.destination = {};
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            std::memcpy(datagram.destination.data(), &info.ipi_addr.s_addr, 4);
        }
    }
    return Result::Done;
}

UdpEndpoint::Result UdpEndpoint::send(const Outbound& datagram, std::string& error) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr.s_addr, datagram.to.data(), 4);
    to.sin_port = htons(datagram.port);

    iovec payload{const_cast<uint8_t*>(datagram.bytes.data()), datagram.bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // The source address of the datagram: the sending controller's.
    std::memcpy(&info.ipi_spec_dst.s_addr, datagram.from.data(), 4);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);

    if (sendmsg(fd_, &message, 0) >= 0) return Result::Done;
    if (isTemporary(errno)) return Result::TryLater;
    error = std::strerror(errno);
    return Result::Failed;
}

}  // namespace glintra::sim
