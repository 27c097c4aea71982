#pragma once

#include <QString>

#include <cstddef>

namespace quarrylume {

// The list a library window shows, chosen in its sidebar.
class SidebarItem {
public:
    enum class Kind {
        Tag, // papers carrying a tag
        All, // every paper
        CurrentlyReading, // papers carrying "_currently_reading"
        RecentlyImported, // papers indexed at or after the start of the last import
    };

    SidebarItem() = default; // All
    static SidebarItem tag(QString name) { return SidebarItem(Kind::Tag, std::move(name)); }
    static SidebarItem all() { return SidebarItem(Kind::All); }
    static SidebarItem currentlyReading() { return SidebarItem(Kind::CurrentlyReading); }
    static SidebarItem recentlyImported() { return SidebarItem(Kind::RecentlyImported); }

    Kind kind() const { return m_kind; }
    bool isTag() const { return m_kind == Kind::Tag; }
    // The tag's name; empty for the other kinds.
    const QString &tagName() const { return m_tagName; }

    // Same kind and, for tags, canonically equal names (case matters).
    friend bool operator==(const SidebarItem &a, const SidebarItem &b);

private:
    explicit SidebarItem(Kind kind, QString tagName = {}) : m_kind(kind), m_tagName(std::move(tagName)) {}

    Kind m_kind = Kind::All;
    QString m_tagName;
};

size_t qHash(const SidebarItem &item, size_t seed = 0);

} // namespace quarrylume
