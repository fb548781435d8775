#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// How well a launcher query matches a name, and a query typed on the Greek keyboard layout retyped
// with the Latin letters of the same keys. Pure functions, safe on any thread.
namespace vesk::LauncherMatch {

// 100 when the text equals the query, 80 when it begins with it, 60 when one of its words does, 50
// when its words' initials do, 30 when it holds the query anywhere; nothing otherwise or for an
// empty query. Letter case and diacritics are ignored.
std::optional<int> score(const QString& query, const QString& text);

// The query retyped with Latin letters ("σαφαρι" gives "safari"), or nothing when it holds no letter
// of the Greek layout.
std::optional<QString> latinKeys(const QString& query);

// The form `score` compares: folded, then trimmed of spaces and tabs.
QString prepare(const QString& text);

// A name prepared once for scoring many queries against it: its compared form, its words (start
// and length in `text`) and their initials.
struct Name {
    QString text;
    std::vector<std::pair<qsizetype, qsizetype>> words;
    QString initials;
    std::uint64_t characters = 0; // which characters it holds, for rejecting a query quickly
};
Name prepareName(const QString& name);
// `score` of a query already prepared against a prepared name.
std::optional<int> score(const QString& preparedQuery, const Name& name);

} // namespace vesk::LauncherMatch
