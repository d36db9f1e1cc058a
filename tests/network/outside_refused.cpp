// Preloaded into every run of the outside-address check: a connect or send to an address
// off this machine is refused before it leaves, and written down for the check to read.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool outside(const sockaddr* a) {
    if (!a) return false;
    if (a->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(a);
        return (ntohl(in->sin_addr.s_addr) >> 24) != 127;
    }
    if (a->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return false;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) return in6->sin6_addr.s6_addr[12] != 127;
        return true;
    }
    return false;  // local sockets (the display, the desktop's bus) and netlink stay on the machine
}

// One line a refusal: what was asked, where, and by which program.
void record(const char* call, const sockaddr* a) {
    const char* file = getenv("FD_OUTSIDE_LOG");
    if (!file) return;
    char host[INET6_ADDRSTRLEN] = "?";
    unsigned port = 0;
    if (a->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(a);
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
    } else {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        port = ntohs(in6->sin6_port);
    }
    char exe[256] = "";
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = '\0';
    char line[512];
    int len = snprintf(line, sizeof line, "%s %s port %u from %s\n", call, host, port, exe);
    int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (len > 0) (void)!write(fd, line, static_cast<size_t>(len) < sizeof line ? len : sizeof line - 1);
    close(fd);
}

template <class Fn>
Fn real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int connect(int fd, const sockaddr* a, socklen_t len) {
    if (outside(a)) {
        record("connect", a);
        errno = ENETUNREACH;
        return -1;
    }
    static auto next = real<int (*)(int, const sockaddr*, socklen_t)>("connect");
    return next(fd, a, len);
}

ssize_t sendto(int fd, const void* buf, size_t n, int flags, const sockaddr* a, socklen_t len) {
    if (outside(a)) {
        record("sendto", a);
        errno = ENETUNREACH;
        return -1;
    }
    static auto next = real<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
    return next(fd, buf, n, flags, a, len);
}

ssize_t sendmsg(int fd, const msghdr* m, int flags) {
    const auto* a = m ? static_cast<const sockaddr*>(m->msg_name) : nullptr;
    if (outside(a)) {
        record("sendmsg", a);
        errno = ENETUNREACH;
        return -1;
    }
    static auto next = real<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    return next(fd, m, flags);
}

}  // extern "C"
