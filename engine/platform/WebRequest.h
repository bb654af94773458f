#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

// A GET of a file:// or http:// URL that runs while the frames go on. It starts at once and
// advances without blocking each time the engine polls the async operations; it is never
// done inside Get(). Any other scheme, a malformed URL, a failed transfer or an HTTP status
// of 400 or more finishes it with error() set.
class WebRequest : public AsyncOperation {
public:
    static std::shared_ptr<WebRequest> Get(const std::string& url);
    // A request still in flight is abandoned: its connection is closed.
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return m_url; }
    // The body, as received (for an HTTP error status, the server's error page).
    std::string text() const { return std::string(m_bytes.begin(), m_bytes.end()); }
    const std::vector<unsigned char>& bytes() const { return m_bytes; }
    // Empty on success; otherwise curl's account of the failure, or "HTTP <status>".
    const std::string& error() const { return m_error; }
    // The HTTP status; 0 for file:// and for a transfer that never got an answer.
    long responseCode() const { return m_responseCode; }

protected:
    void Poll() override;

private:
    struct Transfer;

    explicit WebRequest(std::string url);
    void Start();
    void Complete(std::string error);

    std::string m_url;
    std::vector<unsigned char> m_bytes;
    std::string m_error;
    long m_responseCode = 0;
    std::unique_ptr<Transfer> m_transfer;
    // Why the transfer could not be set up; reported on the first poll.
    std::string m_setupError;
};

// "file://" followed by the absolute path, every byte outside the unreserved URI characters
// and "/" percent-encoded (blanks, "%", non-ASCII names). A relative path is taken from the
// current folder.
std::string FileUri(const std::filesystem::path& path);

}  // namespace engine
