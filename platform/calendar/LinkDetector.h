#pragma once

#include <QString>

#include <vector>

namespace platform::calendar {

// Finds the links written out with a scheme ("https://…") in free text, in the order they appear.
// Punctuation that closes a sentence or an unopened bracket is not part of a link.
class LinkDetector {
public:
    std::vector<QString> links(const QString& text) const;
};

} // namespace platform::calendar
