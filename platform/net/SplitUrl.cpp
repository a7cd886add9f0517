/*
 * Cuts a picture URL into host, path and port text by plain searches, each step working on what
 * the one before left.
 */
#include "platform/net/SplitUrl.h"

int SplitUrl(std::string url, std::string& host, std::string& path, std::string& port) {
    // Every kind of blank: an entry read from a line-by-line reply may end in "\r".
    const char* blanks = " \t\r\n\v\f";
    const size_t b = url.find_first_not_of(blanks);
    url = b == std::string::npos ? std::string() : url.substr(b, url.find_last_not_of(blanks) - b + 1);
    if (const size_t p = url.find("http://"); p != std::string::npos) url.erase(0, p + 7);
    if (const size_t p = url.find('/'); p != std::string::npos) {
        host = url.substr(0, p);
        path = url.substr(p + 1);
    } else {
        host.clear();
        path = url;
    }
    port = "80";
    if (const size_t p = host.find(':'); p != std::string::npos) {
        port = host.substr(p + 1);
        host.erase(p);
    }
    return 1;
}
