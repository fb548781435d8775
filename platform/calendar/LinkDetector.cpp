#include "platform/calendar/LinkDetector.h"

#include <QRegularExpression>

namespace platform::calendar {

namespace {

// A scheme that starts a word, "://", then everything up to white space or a character that never
// belongs to a written link.
const QRegularExpression& candidate()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![A-Za-z0-9+.\-])[A-Za-z][A-Za-z0-9+.\-]*://[^\s<>"'`]+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QChar opening(QChar closing)
{
    switch (closing.unicode()) {
    case ')':
        return QLatin1Char('(');
    case ']':
        return QLatin1Char('[');
    case '}':
        return QLatin1Char('{');
    default:
        return {};
    }
}

QString trimmed(QString link)
{
    while (!link.isEmpty()) {
        const QChar last = link.back();
        if (QStringLiteral(".,;:!?").contains(last)) {
            link.chop(1);
            continue;
        }
        const QChar open = opening(last);
        if (!open.isNull() && link.count(open) < link.count(last)) {
            link.chop(1);
            continue;
        }
        break;
    }
    return link;
}

} // namespace

std::vector<QString> LinkDetector::links(const QString& text) const
{
    std::vector<QString> found;
    auto matches = candidate().globalMatch(text);
    while (matches.hasNext()) {
        QString link = trimmed(matches.next().captured());
        // A scheme with nothing after it is no link.
        if (!link.endsWith(QStringLiteral("://")))
            found.push_back(std::move(link));
    }
    return found;
}

} // namespace platform::calendar
