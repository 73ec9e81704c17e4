/*
 * Sends a request as the exact bytes given and collects whatever comes back, with no HTTP library
 * between. exchange() joins the two halves: sendOnly() connects and writes, readAnswer() reads,
 * closes the socket and splits the answer. A failed connection passes through as -1 and ends as
 * status 0.
 */
#include "support/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support::rawhttp {

int connectFrom(int port, const std::string& source) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding first fixes the source address the server sees; the source port stays 0, so the
    // system picks it.
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int sendOnly(int port, const std::string& request, const std::string& source) {
    const int fd = connectFrom(port, source);
    if (fd < 0) return -1;
    size_t sent = 0;
    while (sent < request.size()) {
        // If the server has closed early, MSG_NOSIGNAL makes this an error instead of a SIGPIPE
        // that would end the test.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    return fd;
}

Answer readAnswer(int fd, std::chrono::milliseconds wait) {
    Answer a;
    if (fd < 0) return a;
    const auto until = std::chrono::steady_clock::now() + wait;
    char buf[8192];
    for (;;) {
        // Worked out anew each round, so the wait bounds the whole answer and not each pause.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        a.raw.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    const auto end = a.raw.find("\r\n\r\n");
    if (a.raw.rfind("HTTP/1.", 0) == 0 && a.raw.size() > 12 && end != std::string::npos) {
        // "HTTP/1.1 " is nine characters, so the status starts at 9.
        a.status = std::atoi(a.raw.c_str() + 9);
        a.head = a.raw.substr(0, end + 2);
        a.body = a.raw.substr(end + 4);
    }
    return a;
}

Answer exchange(int port, const std::string& request, const std::string& source, std::chrono::milliseconds wait) {
    return readAnswer(sendOnly(port, request, source), wait);
}

}  // namespace support::rawhttp
