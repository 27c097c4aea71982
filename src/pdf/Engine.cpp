#include "pdf/Engine.h"

#include "model/Error.h"

namespace quarrylume::pdf::engine {

std::shared_ptr<Context> Context::forCurrentThread()
{
    thread_local std::shared_ptr<Context> context = std::make_shared<Context>();
    return context;
}

Context::Context() : m_ctx(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT))
{
    if (!m_ctx)
        throw Error(QStringLiteral("PDF"), -1, QStringLiteral("The PDF engine could not be started."));
    // Failures reach the caller as exceptions; MuPDF's own printing would only
    // repeat them (and every warning about a damaged file) on standard error.
    fz_set_error_callback(m_ctx, nullptr, nullptr);
    fz_set_warning_callback(m_ctx, nullptr, nullptr);
}

Context::~Context()
{
    fz_drop_context(m_ctx);
}

void throwCaught(fz_context *ctx)
{
    throw Error(QStringLiteral("PDF"), fz_caught(ctx), QString::fromUtf8(fz_caught_message(ctx)));
}

} // namespace quarrylume::pdf::engine
