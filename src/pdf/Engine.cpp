/*
 * Makes and releases MuPDF contexts and turns the engine's caught errors into C++ exceptions. A
 * thread's ordinary context has no locks, while a shareable one carries mutexes that its clones
 * reuse. Each new context passes through started(), which rejects null before anything uses it.
 */
#include "pdf/Engine.h"

#include "model/Error.h"

#include <array>
#include <mutex>

namespace quarrylume::pdf::engine {

// The mutexes that contexts sharing one store lock with.
struct Locks {
    std::array<std::mutex, FZ_LOCK_MAX> mutexes;
    // `this` reaches the callbacks as user data, so the object has to stay at one address.
    fz_locks_context callbacks{this, &Locks::lock, &Locks::unlock};

    static void lock(void *user, int lock) { static_cast<Locks *>(user)->mutexes[lock].lock(); }
    static void unlock(void *user, int lock) { static_cast<Locks *>(user)->mutexes[lock].unlock(); }
};

namespace {

fz_context *started(fz_context *ctx)
{
    if (!ctx)
        throw Error(QStringLiteral("PDF"), -1, QStringLiteral("The PDF engine could not be started."));
    // Failures reach the caller as exceptions; MuPDF's own printing would only
    // repeat them (and every warning about a damaged file) on standard error.
    fz_set_error_callback(ctx, nullptr, nullptr);
    fz_set_warning_callback(ctx, nullptr, nullptr);
    return ctx;
}

} // namespace

std::shared_ptr<Context> Context::forCurrentThread()
{
    // The thread gives up its reference when it ends; whoever still holds another keeps the
    // context alive.
    thread_local std::shared_ptr<Context> context = std::make_shared<Context>();
    return context;
}

std::shared_ptr<Context> Context::shareable()
{
    auto locks = std::make_shared<Locks>();
    fz_context *ctx = started(fz_new_context(nullptr, &locks->callbacks, FZ_STORE_DEFAULT));
    return std::shared_ptr<Context>(new Context(ctx, std::move(locks), nullptr));
}

Context::Context() : m_ctx(started(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT))) {}

Context::Context(fz_context *ctx, std::shared_ptr<Locks> locks, std::shared_ptr<const Context> parent)
    : m_locks(std::move(locks)), m_parent(std::move(parent)), m_ctx(ctx)
{
}

std::shared_ptr<Context> Context::clone() const
{
    if (!m_locks)
        throw Error(QStringLiteral("PDF"), -1, QStringLiteral("The PDF engine's context cannot be shared."));
    return std::shared_ptr<Context>(new Context(started(fz_clone_context(m_ctx)), m_locks, shared_from_this()));
}

Context::~Context()
{
    // Runs before the members are destroyed, so the mutexes and the parent still exist while MuPDF
    // releases what the context holds.
    fz_drop_context(m_ctx);
}

void throwCaught(fz_context *ctx)
{
    throw Error(QStringLiteral("PDF"), fz_caught(ctx), QString::fromUtf8(fz_caught_message(ctx)));
}

} // namespace quarrylume::pdf::engine
