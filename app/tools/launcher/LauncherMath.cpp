/*
 * Turns typed text into a number, and a number back into display text. `answer` reduces the text
 * to plain characters, refuses what has no digit or no operator past the first character, and
 * hands the rest to a recursive descent parser. There `sum` calls `product` and `product` calls
 * `signedFactor`, so precedence comes from the depth of the call, and an empty optional at one
 * level ends the whole evaluation. `format` stands apart and shares no state with the parser.
 */
#include "app/tools/launcher/LauncherMath.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace vesk::LauncherMath {

namespace {

// One evaluation over the cleaned sum; reads each character once and never backtracks.
class Parser {
public:
    explicit Parser(std::string characters) : m_characters(std::move(characters)) {}

    bool atEnd() const { return m_position == m_characters.size(); }

    // Products joined by "+" and "-", all left-associative.
    std::optional<double> sum()
    {
        auto value = product();
        if (!value)
            return std::nullopt;
        while (peek() == '+' || peek() == '-') {
            const char op = m_characters[m_position++];
            const auto term = product();
            if (!term)
                return std::nullopt;
            *value = op == '+' ? *value + *term : *value - *term;
        }
        // Stops at the first character that is neither sign, such as the ")" of an enclosing
        // bracket. The caller decides whether that character may follow.
        return value;
    }

private:
    char peek() const { return atEnd() ? '\0' : m_characters[m_position]; }

    std::optional<double> product()
    {
        auto value = signedFactor();
        if (!value)
            return std::nullopt;
        // Division by zero is not stopped here: it yields infinity or NaN, and `answer` refuses a
        // final value that is not finite.
        while (peek() == '*' || peek() == '/') {
            const char op = m_characters[m_position++];
            const auto factor = signedFactor();
            if (!factor)
                return std::nullopt;
            *value = op == '*' ? *value * *factor : *value / *factor;
        }
        return value;
    }

    // Takes one level of recursion, which bounds the stack used. A bracket costs two, one for its
    // factor and one for its content, so 29 nested pairs around a number fit (29 * 2 + 1 = 59) and
    // 30 do not. Failing paths leave the count raised, since the evaluation ends with them.
    bool enter()
    {
        if (m_depth + 1 > maxDepth)
            return false;
        ++m_depth;
        return true;
    }

    // One factor with its unary minus and its postfix "%" and "^".
    std::optional<double> signedFactor()
    {
        if (!enter())
            return std::nullopt;
        std::optional<double> value;
        // The minus covers the inner factor together with its postfixes, so "-2^2" is -(2^2) = -4.
        if (peek() == '-') {
            ++m_position;
            const auto inner = signedFactor();
            if (!inner)
                return std::nullopt;
            --m_depth;
            return -*inner;
        }
        if (peek() == '(') {
            ++m_position;
            if (!enter())
                return std::nullopt;
            value = sum();
            if (!value || peek() != ')')
                return std::nullopt;
            ++m_position;
            --m_depth;
        } else {
            value = number();
            if (!value)
                return std::nullopt;
        }
        // "%" may repeat and binds before a following "^": "50%^2" is 0.5^2 = 0.25. The exponent
        // is a full factor that consumes its own "%" and "^", so "2^3^2" is 2^9 = 512 and the loop
        // can end after it.
        for (;;) {
            if (peek() == '%') {
                ++m_position;
                *value /= 100;
            } else if (peek() == '^') {
                ++m_position;
                const auto exponent = signedFactor();
                if (!exponent)
                    return std::nullopt;
                *value = std::pow(*value, *exponent);
                break;
            } else {
                break;
            }
        }
        --m_depth;
        return value;
    }

    // The longest run of digits and "." as one decimal number.
    std::optional<double> number()
    {
        const std::size_t start = m_position;
        while (!atEnd() && (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '.'))
            ++m_position;
        if (m_position == start)
            return std::nullopt;
        const char* first = m_characters.data() + start;
        const char* last = m_characters.data() + m_position;
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
        // The run may hold several points. For "1.2.3" the conversion stops at the second one,
        // short of `last`, and the text is refused.
        if (end != last)
            return std::nullopt;
        // `value` is left untouched by this error, so the text itself has to tell which way the
        // number went out of range.
        if (error == std::errc::result_out_of_range) {
            // Too large is infinite, too small is zero, as a decimal reader rounds them.
            const bool large = std::find_if(first, std::find(first, last, '.'), [](char c) { return c != '0'; })
                != std::find(first, last, '.');
            return large ? HUGE_VAL : 0.0;
        }
        if (error != std::errc())
            return std::nullopt;
        return value;
    }

    std::string m_characters;
    std::size_t m_position = 0;
    int m_depth = 0;
};

bool isOperator(char c)
{
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '%';
}

} // namespace

std::optional<double> answer(const QString& text)
{
    std::string cleaned;
    cleaned.reserve(std::min<qsizetype>(text.size(), maxLength + 1));
    for (const QChar ch : text) {
        char c = 0;
        switch (ch.unicode()) {
        case u'×':
            c = '*';
            break;
        case u'÷':
            c = '/';
            break;
        case u'−':
            c = '-';
            break;
        case u',':
            c = '.';
            break;
        case u'=':
            continue;
        default:
            if (ch.isSpace())
                continue;
            if (ch.unicode() >= 0x80 || !std::strchr("0123456789.+-*/^()%", ch.toLatin1()))
                return std::nullopt;
            c = ch.toLatin1();
        }
        // Every kept character is one of the 19 above, so characters and code units agree.
        if (cleaned.size() == maxLength)
            return std::nullopt;
        cleaned.push_back(c);
    }
    if (cleaned.empty())
        return std::nullopt;
    const bool hasDigit = std::any_of(cleaned.begin(), cleaned.end(), [](char c) { return std::isdigit(c); });
    // The empty case has already returned, so `begin() + 1` is valid. Skipping the first character
    // keeps "-5" from counting as a sum, while "50%" does and gives 0.5.
    const bool operatorAfterFirst = std::any_of(cleaned.begin() + 1, cleaned.end(), isOperator);
    if (!hasDigit || !operatorAfterFirst)
        return std::nullopt;
    Parser parser(std::move(cleaned));
    const auto value = parser.sum();
    // A sum may end before the text does, as in "2+3)" or "2(3)"; such leftovers make the whole
    // text unreadable.
    if (!value || !parser.atEnd() || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString format(double value)
{
    // Fixed notation with 8 digits rounds the exact binary value, half to even.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8);
    if (error != std::errc())
        return {};
    std::string text(buffer, end);
    // With 8 decimals a finite value has a point, which stops this loop: "100.00000000" becomes
    // "100." and then "100", keeping the zeros of the whole part.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    // A negative value that rounds to nothing is plain zero.
    if (text == "-0")
        text = "0";
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace vesk::LauncherMath
