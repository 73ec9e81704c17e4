#pragma once
// A throw-away certificate authority and a server certificate for 127.0.0.1
// and localhost, made with OpenSSL when a test asks for them and written as
// PEM files into a fresh temporary directory (removed again on destruction).
// Lets HTTPS tests run a loopback server that the client can verify.
#include <filesystem>
#include <string>

class TestCerts {
public:
    // Throws std::runtime_error when OpenSSL fails. `altNames` is the server
    // certificate's subjectAltName list.
    explicit TestCerts(const std::string& altNames = "DNS:localhost,IP:127.0.0.1");
    TestCerts(const TestCerts&) = delete;
    TestCerts& operator=(const TestCerts&) = delete;
    ~TestCerts();

    const std::filesystem::path& dir() const { return dir_; }
    const std::filesystem::path& caFile() const { return caFile_; }      // the CA's certificate
    const std::filesystem::path& certFile() const { return certFile_; }  // the server's certificate
    const std::filesystem::path& keyFile() const { return keyFile_; }    // the server's private key

private:
    std::filesystem::path dir_, caFile_, certFile_, keyFile_;
};
