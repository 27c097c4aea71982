#pragma once

// Internal to the pdf layer: the one header that includes MuPDF. Nothing
// outside src/pdf/*.cpp includes it.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace quarrylume::pdf::engine {

struct Locks;

// A MuPDF context. A context is used by one thread at a time; documents keep
// theirs alive, so one that outlives its thread still has a context to be
// released with.
class Context : public std::enable_shared_from_this<Context> {
public:
    // The calling thread's own, created on first use.
    static std::shared_ptr<Context> forCurrentThread();
    // One of its own with locks, so that another thread can go on with a clone.
    static std::shared_ptr<Context> shareable();

    Context();
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    fz_context *get() const { return m_ctx; }
    bool isShareable() const { return m_locks != nullptr; }
    // A context for the calling thread sharing this one's store; throws for a
    // context made without locks.
    std::shared_ptr<Context> clone() const;

private:
    Context(fz_context *ctx, std::shared_ptr<Locks> locks, std::shared_ptr<const Context> parent);

    std::shared_ptr<Locks> m_locks; // outlives the context that locks with it
    // A clone's parent outlives it: what the engine made with the parent's
    // context (its font library's allocator) keeps pointing at it.
    std::shared_ptr<const Context> m_parent;
    fz_context *m_ctx;
};

// Throws the error MuPDF caught last in `ctx` as quarrylume::Error (domain "PDF").
[[noreturn]] void throwCaught(fz_context *ctx);

// Runs `body` inside fz_try and turns a MuPDF error into one C++ exception
// after the fz_try has ended. `body` must call MuPDF only and hold nothing with
// a destructor: a MuPDF error leaves it by longjmp.
template <typename Body>
void guarded(fz_context *ctx, Body &&body)
{
    bool failed = false;
    fz_try(ctx) { body(); }
    fz_catch(ctx) { failed = true; }
    if (failed)
        throwCaught(ctx);
}

// Owners of MuPDF handles.
inline void drop(fz_context *ctx, pdf_document *p) { pdf_drop_document(ctx, p); }
inline void drop(fz_context *ctx, pdf_page *p) { fz_drop_page(ctx, &p->super); }
inline void drop(fz_context *ctx, fz_stext_page *p) { fz_drop_stext_page(ctx, p); }
inline void drop(fz_context *ctx, fz_pixmap *p) { fz_drop_pixmap(ctx, p); }
inline void drop(fz_context *ctx, fz_device *p) { fz_drop_device(ctx, p); }
inline void drop(fz_context *ctx, fz_display_list *p) { fz_drop_display_list(ctx, p); }

template <typename T>
struct Dropper {
    fz_context *ctx = nullptr;
    void operator()(T *p) const { drop(ctx, p); }
};

template <typename T>
using Owned = std::unique_ptr<T, Dropper<T>>;

// Calls `make` (which returns a new MuPDF handle) under guarded() and owns the result.
template <typename Make>
auto create(fz_context *ctx, Make &&make)
{
    using T = std::remove_pointer_t<decltype(make())>;
    T *raw = nullptr;
    guarded(ctx, [&] { raw = make(); });
    return Owned<T>(raw, Dropper<T>{ctx});
}

} // namespace quarrylume::pdf::engine
