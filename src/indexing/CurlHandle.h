#pragma once

#include <curl/curl.h>

namespace quarrylume {

// Owns one libcurl easy handle. libcurl's global set-up runs once per process,
// before the first handle.
class CurlHandle {
public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle &) = delete;
    CurlHandle &operator=(const CurlHandle &) = delete;

    // Null when libcurl could not make a handle.
    CURL *get() const { return m_handle; }

private:
    CURL *m_handle;
};

} // namespace quarrylume
