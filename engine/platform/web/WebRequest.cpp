// Web requests in the browser: a file:// URL names a file of the program's file system (the
// site's asset packages, unpacked there before the program starts), read on the first poll; an
// http(s):// URL, or one relative to the page, is fetched by the browser while the frames go on.
#include "engine/platform/WebRequest.h"

#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace engine {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a file:// URL (with or without the empty host), percent-decoding undone; false
// for a malformed one.
bool FilePath(const std::string& url, std::string& path) {
    std::string rest = url.substr(7);
    if (rest.starts_with("localhost/")) rest = rest.substr(9);
    if (!rest.starts_with('/')) return false;
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        if (i + 2 >= rest.size() || HexValue(rest[i + 1]) < 0 || HexValue(rest[i + 2]) < 0) return false;
        path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
        i += 2;
    }
    return path.find('\0') == std::string::npos;
}

}  // namespace

// A fetch the browser runs; its callbacks come between frames, on the program's one thread.
struct WebRequest::Transfer {
    int handle = -1;
    bool finished = false;
    std::vector<unsigned char> body;
    std::string error;
    int status = 0;
    unsigned received = 0, expected = 0;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (handle >= 0 && !finished) emscripten_async_wget2_abort(handle);
    }

    static void Loaded(unsigned, void* self, void* data, unsigned size) {
        auto& t = *static_cast<Transfer*>(self);
        const auto* bytes = static_cast<const unsigned char*>(data);
        t.body.assign(bytes, bytes + size);
        t.status = 200;
        t.finished = true;
    }
    static void Failed(unsigned, void* self, int status, const char* message) {
        auto& t = *static_cast<Transfer*>(self);
        t.status = status;
        t.error = status > 0 ? "HTTP " + std::to_string(status) : std::string(message && *message ? message : "the transfer failed");
        t.finished = true;
    }
    static void Progress(unsigned, void* self, int loaded, int total) {
        auto& t = *static_cast<Transfer*>(self);
        t.received = static_cast<unsigned>(loaded);
        t.expected = static_cast<unsigned>(total);
    }
};

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    std::shared_ptr<WebRequest> request(new WebRequest(url));
    request->Start();
    Track(request);
    return request;
}

WebRequest::WebRequest(std::string url) : m_url(std::move(url)) {}

WebRequest::~WebRequest() = default;

void WebRequest::Start() {
    if (m_url.find('\0') != std::string::npos) {
        m_setupError = "the URL contains a NUL byte";
        return;
    }
    if (m_url.starts_with("file://")) return;  // read on the first poll
    const std::size_t colon = m_url.find(':');
    const std::size_t slash = m_url.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash) && !m_url.starts_with("http://") &&
        !m_url.starts_with("https://")) {
        m_setupError = "cannot request \"" + m_url + "\": only file, http and https URLs are read";
        return;
    }
    m_transfer = std::make_unique<Transfer>();
    m_transfer->handle = emscripten_async_wget2_data(m_url.c_str(), "GET", "", m_transfer.get(), 1, &Transfer::Loaded,
                                                     &Transfer::Failed, &Transfer::Progress);
}

void WebRequest::Poll() {
    if (!m_setupError.empty()) {
        Complete(m_setupError);
        return;
    }
    if (!m_transfer) {
        std::string path;
        if (!FilePath(m_url, path)) {
            Complete("cannot read \"" + m_url + "\": not a file URL of an absolute path");
            return;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Complete("cannot read \"" + path + "\": no such file in the site's assets");
            return;
        }
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        Complete(in.bad() ? "cannot read \"" + path + "\"" : std::string());
        return;
    }
    if (!m_transfer->finished) {
        if (m_transfer->expected > 0 && m_transfer->received <= m_transfer->expected)
            SetProgress(static_cast<float>(m_transfer->received) / static_cast<float>(m_transfer->expected));
        return;
    }
    m_responseCode = m_transfer->status;
    m_bytes = std::move(m_transfer->body);
    Complete(std::move(m_transfer->error));
}

void WebRequest::Complete(std::string error) {
    m_error = std::move(error);
    m_transfer.reset();
    Finish();
}

}  // namespace engine
