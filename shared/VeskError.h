/*
 * Carries one message twice, as a QString and as the UTF-8 text behind the pointer what() returns.
 */
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace vesk {

// The error that carries one user-facing message.
class VeskError : public std::exception {
public:
    explicit VeskError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    // Must stay declared before m_utf8, which is initialised from it.
    QString m_message;
    std::string m_utf8;
};

} // namespace vesk
