#include "indexing/CurlHandle.h"

namespace quarrylume {

namespace {

void initialiseCurlOnce()
{
    // Never cleaned up: handles may still be in use on worker threads at exit.
    [[maybe_unused]] static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
}

} // namespace

CurlHandle::CurlHandle()
{
    initialiseCurlOnce();
    m_handle = curl_easy_init();
}

CurlHandle::~CurlHandle()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
}

} // namespace quarrylume
