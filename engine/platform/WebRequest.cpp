#include "engine/platform/WebRequest.h"

#include <curl/curl.h>

#include <string>
#include <utility>

#include "engine/platform/SharedLibrary.h"

namespace engine {
namespace {

// libcurl, with the TLS, LDAP and SSH libraries under it, is two dozen shared libraries and
// about 5 MB of resident memory that most runs never use, so it is opened with the first request
// rather than with the program. curl_global_init must run once before any handle exists and
// curl_global_cleanup only after the last one is gone. Each transfer holds a share of the
// library, so requests that outlive other static objects at exit still clean up in the right
// order; the library itself stays mapped for the rest of the run.
struct CurlLibrary {
    // The soname, as the package's dependency on libcurl4 provides it.
    SharedLibrary library{"libcurl.so.4", "curl"};
    std::string whyNot;  // why it cannot be used; empty when it can
    CURLcode (*global_init)(long) = nullptr;
    void (*global_cleanup)() = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    const char* (*multi_strerror)(CURLMcode) = nullptr;

    CurlLibrary() {
        library.Find(global_init, "curl_global_init");
        library.Find(global_cleanup, "curl_global_cleanup");
        library.Find(easy_init, "curl_easy_init");
        library.Find(easy_cleanup, "curl_easy_cleanup");
        library.Find(easy_setopt, "curl_easy_setopt");
        library.Find(easy_getinfo, "curl_easy_getinfo");
        library.Find(easy_strerror, "curl_easy_strerror");
        library.Find(multi_init, "curl_multi_init");
        library.Find(multi_cleanup, "curl_multi_cleanup");
        library.Find(multi_add_handle, "curl_multi_add_handle");
        library.Find(multi_remove_handle, "curl_multi_remove_handle");
        library.Find(multi_perform, "curl_multi_perform");
        library.Find(multi_info_read, "curl_multi_info_read");
        library.Find(multi_strerror, "curl_multi_strerror");
        whyNot = library.whyNot();
        if (!whyNot.empty()) return;
        if (const CURLcode status = global_init(CURL_GLOBAL_DEFAULT); status != CURLE_OK) {
            whyNot = std::string("curl cannot start: ") + easy_strerror(status);
            global_cleanup = nullptr;
        }
    }
    ~CurlLibrary() {
        if (whyNot.empty()) global_cleanup();
    }
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;
};

std::shared_ptr<CurlLibrary> SharedCurlLibrary() {
    static const std::shared_ptr<CurlLibrary> library = std::make_shared<CurlLibrary>();
    return library;
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(user);
    const size_t n = size * count;
    bytes->insert(bytes->end(), data, data + n);
    return n;
}

}  // namespace

struct WebRequest::Transfer {
    std::shared_ptr<CurlLibrary> library = SharedCurlLibrary();
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool added = false;
    char errorText[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (added) library->multi_remove_handle(multi, easy);
        if (easy) library->easy_cleanup(easy);
        if (multi) library->multi_cleanup(multi);
    }

    // The error text curl wrote for this transfer, or the general text for the code.
    std::string Describe(CURLcode code) const {
        if (errorText[0] != '\0') return errorText;
        return library->easy_strerror(code);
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
    auto transfer = std::make_unique<Transfer>();
    const CurlLibrary& curl = *transfer->library;
    if (!curl.whyNot.empty()) {
        m_setupError = curl.whyNot;
        return;
    }
    transfer->multi = curl.multi_init();
    transfer->easy = curl.easy_init();
    if (!transfer->multi || !transfer->easy) {
        m_setupError = "curl cannot make a transfer handle";
        return;
    }
    CURL* easy = transfer->easy;
    // Options are checked one by one so the first refusal is the one reported.
    const auto set = [&](CURLcode code) {
        if (code != CURLE_OK && m_setupError.empty())
            m_setupError = "cannot set up the request for \"" + m_url + "\": " + transfer->Describe(code);
    };
    set(curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText));
    set(curl.easy_setopt(easy, CURLOPT_URL, m_url.c_str()));
    set(curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "file,http"));
    set(curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "file,http"));
    set(curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 10L));
    // No signals: a name lookup's timeout must not interrupt the game.
    set(curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    set(curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody));
    set(curl.easy_setopt(easy, CURLOPT_WRITEDATA, &m_bytes));
    if (!m_setupError.empty()) return;
    const CURLMcode added = curl.multi_add_handle(transfer->multi, easy);
    if (added != CURLM_OK) {
        m_setupError = std::string("curl cannot start the request: ") + curl.multi_strerror(added);
        return;
    }
    transfer->added = true;
    m_transfer = std::move(transfer);
    // One step now, so the connection is under way before the next frame; even a transfer
    // that completes here is only reported when polled.
    int running = 0;
    curl.multi_perform(m_transfer->multi, &running);
}

void WebRequest::Poll() {
    if (!m_transfer) {
        Complete(m_setupError);
        return;
    }
    const CurlLibrary& curl = *m_transfer->library;
    int running = 0;
    const CURLMcode performed = curl.multi_perform(m_transfer->multi, &running);
    if (performed != CURLM_OK) {
        Complete(std::string("curl failed: ") + curl.multi_strerror(performed));
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curl.multi_info_read(m_transfer->multi, &queued)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != m_transfer->easy) continue;
        const CURLcode result = message->data.result;
        curl.easy_getinfo(m_transfer->easy, CURLINFO_RESPONSE_CODE, &m_responseCode);
        if (result != CURLE_OK) {
            Complete(m_transfer->Describe(result));
            return;
        }
        Complete(m_responseCode >= 400 ? "HTTP " + std::to_string(m_responseCode) : std::string());
        return;
    }
    curl_off_t received = 0;
    curl_off_t expected = -1;
    curl.easy_getinfo(m_transfer->easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl.easy_getinfo(m_transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    if (expected > 0 && received <= expected)
        SetProgress(static_cast<float>(static_cast<double>(received) / static_cast<double>(expected)));
}

void WebRequest::Complete(std::string error) {
    m_error = std::move(error);
    // The connection is of no further use; let it go now rather than with the request.
    m_transfer.reset();
    Finish();
}

}  // namespace engine
