#pragma once

#include "support/PdfFixture.h"
#include "support/TestScale.h"

#include <QString>

namespace quarrylume::testing {

// A long book whose pages from page 100 on are landscape (rotated by 90°), so the sizes read
// after the first page's differ from its estimate for most of the book; smaller under a
// sanitizer. Each page holds "Page N first line" and passageOnLongBookPage(N - 1).
struct LongMixedBook {
    static constexpr int FIRST_LANDSCAPE_PAGE = 99; // 0-based
    static inline const int PAGE_COUNT = scaleForBuild(1200, 300);

    static QString passageOn(int pageIndex) { return QStringLiteral("second line of page %1").arg(pageIndex + 1); }

    static void writeTo(const QString &path)
    {
        PdfFixture fixture;
        for (int i = 0; i < PAGE_COUNT; ++i) {
            FixturePage page{QStringLiteral("Page %1 first line\n").arg(i + 1) + passageOn(i)};
            page.rotation = i >= FIRST_LANDSCAPE_PAGE ? 90 : 0;
            fixture.pages.append(page);
        }
        fixture.writeTo(path);
    }
};

} // namespace quarrylume::testing
