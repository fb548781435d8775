#pragma once

#include <QLocale>
#include <QString>

namespace vesk {

// Finds applications by name as the user types: the query as typed, found anywhere in the name,
// letter case ignored under the rules of the user's language (full case folding, the Turkic dotted
// and dotless i apart), accents and other marks significant. Any thread.
class AppNameFilter {
public:
    explicit AppNameFilter(const QLocale& locale = QLocale());

    // The comparison form of a name or a query; fold names once and match many queries.
    QString fold(const QString& text) const;
    // Whether a folded name holds the folded query; an empty query matches every name.
    static bool holds(const QString& foldedName, const QString& foldedQuery)
    {
        return foldedName.contains(foldedQuery);
    }
    bool matches(const QString& name, const QString& query) const { return holds(fold(name), fold(query)); }

private:
    bool m_turkic;
};

} // namespace vesk
