#include "ResultChannel.h"

#include <cstdio>
#include <string>

#include <unistd.h>

namespace quarrylume::bench {

ResultChannel::ResultChannel()
{
    std::fflush(stdout);
    m_result = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

ResultChannel::~ResultChannel()
{
    if (m_result >= 0)
        ::close(m_result);
}

void ResultChannel::write(const nlohmann::ordered_json &result) const
{
    // Invalid UTF-8 in a file name or an error text must not lose the result.
    const std::string text = result.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(m_result, text.data() + written, text.size() - written);
        if (n <= 0)
            return;
        written += std::size_t(n);
    }
}

} // namespace quarrylume::bench
