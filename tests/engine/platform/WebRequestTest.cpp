/*
 * Drives WebRequest against real files and a small loopback server, polling it from the test's own
 * thread. Requests start in Get() and move on only while PollAll() runs, so the tests first check
 * that nothing is done yet, then poll within a bound and look at error, status and body. The
 * server runs on a second thread and tells the tests what it saw through atomic flags. Each test
 * ends by dropping the operations still pending.
 */
#include "engine/platform/WebRequest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A one-thread HTTP server on 127.0.0.1 with a fixed answer per path. "/hang" reads the
// request, never answers and notes whether the client closed the connection.
class TestHttpServer {
public:
    TestHttpServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so test runs side by side do not collide;
        // getsockname then reads back the chosen one for Url().
        address.sin_port = 0;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (::bind(m_listener, generic, sizeof address) != 0 || ::listen(m_listener, 8) != 0)
            throw std::runtime_error("test server cannot listen");
        socklen_t length = sizeof address;
        ::getsockname(m_listener, generic, &length);
        m_port = ntohs(address.sin_port);
        // The thread starts last, once the socket listens and every member is initialised,
        // including the flags declared after m_thread. A client may connect before Serve() first
        // accepts, because the connection waits in the listen queue.
        m_thread = std::thread([this] { Serve(); });
    }
    ~TestHttpServer() {
        // The flag must be set before the join, or Serve() would never return. The listener is
        // closed after the join because the thread still polls it until then.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    bool sawHungClientClose() const { return m_hungClientClosed; }
    bool hungRequestArrived() const { return m_hungRequestArrived; }

private:
    static bool WaitReadable(int fd, int milliseconds) {
        pollfd p{fd, POLLIN, 0};
        // A closed or failed connection also counts as readable, so the recv that follows returns
        // at once. A timeout (0) and a failed poll (-1) both give false.
        return ::poll(&p, 1, milliseconds) > 0;
    }

    void Serve() {
        while (!m_stop) {
            // The short wait makes the loop look at m_stop about every 10 ms instead of blocking
            // in accept for good.
            if (!WaitReadable(m_listener, 10)) continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            Answer(client);
            ::close(client);
        }
    }

    void Answer(int client) {
        std::string request;
        char buffer[1024];
        // A request can arrive in several pieces, so reading goes on until the blank line that
        // ends the headers, or until the client has been silent for five seconds.
        while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(client, 5000)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // In "GET /hello HTTP/1.1" the first space is at 3, so start is 4; the next is at 10,
        // which leaves the six characters "/hello". Without any space, npos + 1 wraps to 0 and the
        // search still stays in range.
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        if (path == "/hang") {
            m_hungRequestArrived = true;
            // Bounded, so a client that never lets go cannot stop the test from ending.
            for (int i = 0; i < 1000 && !m_stop; ++i) {
                if (!WaitReadable(client, 10)) continue;
                // recv returns 0 only for an orderly close by the client; further data or a reset
                // connection leaves the flag false.
                m_hungClientClosed = ::recv(client, buffer, sizeof buffer, 0) == 0;
                return;
            }
            return;
        }
        const auto route = kRoutes.find(path);
        const std::string response = route != kRoutes.end()
                                         ? route->second
                                         : Response("404 Not Found", "", "nothing here");
        ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
    }

    // Each entry in headers must end with its own CRLF, since the next CRLF written is the blank
    // line before the body. Content-Length counts bytes, which is what size() gives for the
    // Chinese text too.
    static std::string Response(const std::string& status, const std::string& headers, const std::string& body) {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

    const std::map<std::string, std::string> kRoutes = {
        {"/hello", Response("200 OK", "Content-Type: text/plain\r\n", "你好 from the test server")},
        {"/moved", Response("302 Found", "Location: /hello\r\n", "")},
        {"/to-ftp", Response("302 Found", "Location: ftp://127.0.0.1/secret\r\n", "")},
    };

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hungRequestArrived{false};
    std::atomic<bool> m_hungClientClosed{false};
};

class WebRequestTest : public ::testing::Test {
protected:
    // Operations live in a list shared by all tests, so one left by a failed test would otherwise
    // be polled in the next, after the locals its callbacks refer to are gone.
    void TearDown() override { AsyncOperation::DropAll(); }

    // Polls the way the frames do, with a bound so a fault fails the test instead of hanging it.
    static bool PollUntilDone(const WebRequest& request) {
        for (int round = 0; round < 10000 && !request.isDone(); ++round) {
            AsyncOperation::PollAll();
            // The second look at isDone() saves a sleep after the finishing poll. With 1 ms a
            // round, the bound is at least ten seconds.
            if (!request.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return request.isDone();
    }

    test::TempFolder m_temp;
};

TEST_F(WebRequestTest, ReadsALocalFileWithBlanksAndChineseInItsName) {
    const fs::path folder = m_temp.path() / "Streaming Assets";
    fs::create_directories(folder);
    const fs::path file = folder / "故事 一.bin";
    // The explicit length carries the string past the embedded NUL, where a plain literal would
    // end after the newline. The 0xff byte is not valid UTF-8, so text() must pass bytes through
    // unchanged.
    const std::string content("line 1\n\0\xff binary", 17);
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the request opens the file.
    std::ofstream(file, std::ios::binary) << content;

    auto request = WebRequest::Get(FileUri(file));
    int completions = 0;
    request->AddCompleted([&](AsyncOperation&) { ++completions; });
    EXPECT_FALSE(request->isDone()) << "finished inside Get()";

    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), content);
    EXPECT_EQ(request->bytes(), std::vector<unsigned char>(content.begin(), content.end()));
    // A file has no HTTP status, so the code stays 0 even on success.
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(WebRequestTest, AMissingFileFinishesWithAnError) {
    auto request = WebRequest::Get(FileUri(m_temp.path() / "absent.txt"));
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_NE(request->error(), "");
    EXPECT_EQ(request->text(), "");
}

TEST_F(WebRequestTest, FileUrisEncodeWhatAUrlCannotHoldAsItIs) {
    // Escapes work on UTF-8 bytes: 中 is the three bytes E4 B8 AD and becomes three escapes.
    // Slashes stay as separators, and a percent sign becomes %25 so that it is not read as an
    // escape itself.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/plain-name_1.0~x", "file:///tmp/plain-name_1.0~x"},
        {"/tmp/a b/c", "file:///tmp/a%20b/c"},
        {"/tmp/中", "file:///tmp/%E4%B8%AD"},
        {"/tmp/100%#?&+", "file:///tmp/100%25%23%3F%26%2B"},
    };
    for (const auto& [path, uri] : cases) EXPECT_EQ(FileUri(path), uri);
    EXPECT_EQ(FileUri("relative"), FileUri(fs::current_path() / "relative"));
}

TEST_F(WebRequestTest, GetsFromAnHttpServerAndReportsErrorStatuses) {
    TestHttpServer server;
    // All three are in flight together. The server answers one connection at a time while the
    // others queue, and PollAll() advances every request, so the later waits may find theirs
    // already finished.
    auto ok = WebRequest::Get(server.Url("/hello"));
    auto moved = WebRequest::Get(server.Url("/moved"));
    auto missing = WebRequest::Get(server.Url("/missing"));
    EXPECT_FALSE(ok->isDone());

    ASSERT_TRUE(PollUntilDone(*ok));
    ASSERT_TRUE(PollUntilDone(*moved));
    ASSERT_TRUE(PollUntilDone(*missing));

    EXPECT_EQ(ok->url(), server.Url("/hello"));
    EXPECT_EQ(ok->error(), "");
    EXPECT_EQ(ok->responseCode(), 200);
    EXPECT_EQ(ok->text(), "你好 from the test server");

    EXPECT_EQ(moved->error(), "");
    EXPECT_EQ(moved->text(), "你好 from the test server");

    // An error status sets error() but keeps the body readable.
    EXPECT_EQ(missing->error(), "HTTP 404");
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(missing->text(), "nothing here");
}

TEST_F(WebRequestTest, ARedirectToAnotherProtocolIsRefused) {
    TestHttpServer server;
    auto request = WebRequest::Get(server.Url("/to-ftp"));
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_NE(request->error().find("Protocol \"ftp\""), std::string::npos) << request->error();
    // The redirect's own status remains, because no later response replaced it.
    EXPECT_EQ(request->responseCode(), 302);
}

TEST_F(WebRequestTest, AUrlThatCannotBeFetchedFailsOnTheFirstPoll) {
    // The second value is a piece of the expected error text. The last URL is given its length of
    // 15 so that the NUL and the letter after it stay in the string.
    const std::pair<std::string, const char*> bad[] = {
        {"", "bad/illegal format"},
        {"no scheme at all", "bad/illegal format"},
        {"https://127.0.0.1/", "Protocol \"https\""},
        {"ftp://127.0.0.1/x", "Protocol \"ftp\""},
        {"gopher://127.0.0.1/", "Protocol \"gopher\""},
        {std::string("file:///tmp/a\0b", 15), "NUL"},
    };
    for (const auto& [url, reason] : bad) {
        SCOPED_TRACE(url);
        auto request = WebRequest::Get(url);
        EXPECT_FALSE(request->isDone());
        // Exactly one poll: Get() must not report the failure itself, and it must not take a
        // second round either.
        AsyncOperation::PollAll();
        EXPECT_TRUE(request->isDone());
        EXPECT_NE(request->error().find(reason), std::string::npos) << request->error();
    }
}

TEST_F(WebRequestTest, ARequestDroppedInFlightClosesItsConnection) {
    TestHttpServer server;
    {
        auto request = WebRequest::Get(server.Url("/hang"));
        // Dropping makes sense only once the server holds the whole request, so polling goes on
        // until its flag says so.
        for (int round = 0; round < 5000 && !server.hungRequestArrived(); ++round) {
            AsyncOperation::PollAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(server.hungRequestArrived());
        AsyncOperation::PollAll();
        EXPECT_FALSE(request->isDone());
        AsyncOperation::DropAll();
    }
    // The server notices the close on its own thread, so the flag may come a little later. This
    // wait of about five seconds fits inside the ten or so that "/hang" keeps listening.
    for (int wait = 0; wait < 5000 && !server.sawHungClientClose(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(server.sawHungClientClose());
}

}  // namespace
}  // namespace engine
