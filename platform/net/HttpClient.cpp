/*
 * Fetches a URL into memory with libcurl, under a size limit and time limits. Each call makes its
 * own easy handle, and received data flows through a callback into the result's body. With a token
 * that can be stopped, the transfer is driven through a multi handle in short waits; otherwise
 * libcurl's blocking call does it. Both ways yield a CURLcode, which decides between a body and an
 * error text.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stop_token>

namespace {
struct Sink {
    std::string* body;
    size_t max;
};

size_t Append(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Tested before appending, so the body never grows past max; a block that lands exactly on it
    // is still taken.
    if (sink->body->size() + n > sink->max) return 0;  // aborts the transfer
    sink->body->append(data, n);
    return n;
}
// The transfer in short waits, so that a stop request ends it at once rather than when libcurl
// next looks at its progress.
CURLcode PerformStoppable(CURL* h, std::stop_token stop) {
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), h) != CURLM_OK) return CURLE_FAILED_INIT;
    // Stays the result when a stop breaks the loop, so HttpGet reports a stopped transfer as a
    // failure.
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        if (stop.stop_requested()) break;
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            const CURLMsg* msg = curl_multi_info_read(multi.get(), &left);
            // The result is copied out here because the message does not outlive the handle's
            // removal below.
            code = msg && msg->msg == CURLMSG_DONE ? msg->data.result : CURLE_RECV_ERROR;
            break;
        }
        // Wakes early on socket activity and otherwise after 100 ms, which bounds how long a stop
        // request goes unnoticed.
        curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
    }
    // The easy handle belongs to HttpGet, so it is detached before the multi handle is destroyed.
    curl_multi_remove_handle(multi.get(), h);
    return code;
}
}  // namespace

HttpGetResult HttpGet(const std::string& url, const HttpGetOptions& options) {
    static std::once_flag once;
    // Global setup must not run twice at once, so threads making their first requests together
    // wait here for one of them.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpGetResult result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.error = "cannot create a transfer";
        return result;
    }
    Sink sink{&result.body, options.maxBytes};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The star matches every host, so proxy settings from the environment are not used.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMs));
    curl_easy_setopt(h, CURLOPT_HTTP09_ALLOWED, options.allowHttp09 ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    const CURLcode code =
        options.stop.stop_possible() ? PerformStoppable(h, options.stop) : curl_easy_perform(h);
    if (code != CURLE_OK) {
        // Drops what arrived before the failure, so a partial body is not taken for an answer.
        result.body.clear();
        result.error = curl_easy_strerror(code);
        return result;
    }
    result.ok = true;
    return result;
}
