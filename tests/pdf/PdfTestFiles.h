/*
 * Helpers that write a PdfFixture to a file in a test's temporary folder and open it as a
 * Document.
 */
#pragma once

#include "pdf/Document.h"
#include "support/PdfFixture.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace quarrylume::testing {

// Writes the fixture into the folder's scratch area and returns the path.
inline QString writeFixture(const TempDataFolder &folder, const PdfFixture &fixture,
                            const QString &name = QStringLiteral("document.pdf"))
{
    const QString path = folder.scratch() + u'/' + name;
    fixture.writeTo(path);
    return path;
}

// EXPECT_NE records a failure but does not stop, so nullptr can be returned; callers need their
// own ASSERT_NE.
inline std::unique_ptr<pdf::Document> openFixture(const TempDataFolder &folder, const PdfFixture &fixture)
{
    auto document = pdf::Document::open(writeFixture(folder, fixture));
    EXPECT_NE(document, nullptr);
    return document;
}

} // namespace quarrylume::testing
