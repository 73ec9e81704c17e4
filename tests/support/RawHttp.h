#pragma once
// HTTP as an attacker or a proxy sends it: raw bytes on a socket of 127.0.0.x
// (any loopback source address), the answer read until the server closes.
#include <chrono>
#include <string>

namespace support::rawhttp {

struct Answer {
    int status = 0;  // 0: no answer
    std::string head, body, raw;
};

// A connection from SOURCE (e.g. "127.0.0.7") to 127.0.0.1:PORT; -1 when it fails.
int connectFrom(int port, const std::string& source);
// Sends REQUEST whole on a new connection; the socket, to read the answer from.
int sendOnly(int port, const std::string& request, const std::string& source = "127.0.0.1");
// Reads until the server closes (or WAIT passes) and closes FD.
Answer readAnswer(int fd, std::chrono::milliseconds wait);
Answer exchange(int port, const std::string& request, const std::string& source = "127.0.0.1",
                std::chrono::milliseconds wait = std::chrono::seconds(30));

}  // namespace support::rawhttp
