// The development banner server as the browser build meets it: another
// origin, so every answer must carry CORS headers.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

class PromoServer : public ::testing::Test {
protected:
    void SetUp() override {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl(SIXPOCKETS_PROMO_SERVER, SIXPOCKETS_PROMO_SERVER, "--port", "0", "--demo", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        char line[512];
        // "promo-server: listening on http://127.0.0.1:PORT (...)"
        while (fgets(line, sizeof line, f)) {
            std::string l = line;
            auto at = l.find("http://127.0.0.1:");
            if (l.find("listening on") != std::string::npos && at != std::string::npos) {
                port_ = std::stoi(l.substr(at + 17));
                break;
            }
        }
        out_ = f;  // kept open so the server never writes into a closed pipe
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (out_) fclose(out_);
    }
    pid_t pid_ = -1;
    int port_ = 0;
    FILE* out_ = nullptr;
};

TEST_F(PromoServer, ListPicturesAndPreflightCarryCorsHeaders) {
    httplib::Client client("127.0.0.1", port_);
    const httplib::Headers origin = {{"Origin", "http://127.0.0.1:8000"}};

    auto list = client.Post("/Velmora/php/getstatistic.php", origin, "select=statistic&id=1",
                            "application/x-www-form-urlencoded");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_EQ(list->get_header_value("Access-Control-Allow-Origin"), "*");
    auto first = list->body.substr(0, list->body.find(';'));
    auto picture = first.substr(first.find('^') + 1);
    picture = picture.substr(0, picture.find('^'));
    ASSERT_EQ(picture.rfind("http://127.0.0.1:", 0), 0u) << list->body;
    picture = picture.substr(picture.find('/', 7));

    auto pic = client.Get(picture, origin);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->status, 200);
    EXPECT_EQ(pic->get_header_value("Access-Control-Allow-Origin"), "*");

    // Refusals and missing pictures carry them too, so the page sees the code, not a CORS error.
    for (const auto& res : {client.Post("/Velmora/php/getstatistic.php", origin, "select=other", "text/plain"),
                            client.Get("/pics/missing.png", origin)}) {
        ASSERT_TRUE(res);
        EXPECT_GE(res->status, 400);
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
    }

    auto preflight = client.Options("/Velmora/php/getstatistic.php",
                                    {{"Origin", "http://127.0.0.1:8000"}, {"Access-Control-Request-Method", "POST"},
                                     {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);
}

}  // namespace
