#pragma once

// Internal to the pdf layer: the one header that includes MuPDF. Nothing
// outside src/pdf/*.cpp includes it.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace quarrylume::pdf::engine {

// The MuPDF context of the calling thread, created on first use. A context is
// never shared between threads; documents keep theirs alive, so one that
// outlives its thread still has a context to be released with.
class Context {
public:
    static std::shared_ptr<Context> forCurrentThread();

    Context();
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    fz_context *get() const { return m_ctx; }

private:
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
