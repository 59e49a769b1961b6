#include "engine/net/curl_get.h"

namespace engine {

void setUpGet(const CurlLibrary& curl, CURL* c, const std::string& url, long timeoutMs) {
    curl.easySetopt(c, CURLOPT_URL, url.c_str());
    curl.easySetopt(c, CURLOPT_HTTPGET, 1L);
    curl.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl.easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easySetopt(c, CURLOPT_MAXREDIRS, 5L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl.easySetopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl.easySetopt(c, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
}

} // namespace engine
