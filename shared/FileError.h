#pragma once

#include <QString>

#include <exception>
#include <string>

namespace vesk {

// A file-system failure with the platform's own text; `code` lets callers tell a missing file apart.
class FileError : public std::exception {
public:
    enum class Code { noSuchFile, noPermission, readFailed, writeFailed, tooLarge };

    FileError(Code code, QString message) : m_code(code), m_message(std::move(message)), m_utf8(m_message.toStdString())
    {}

    static FileError noSuchFile()
    {
        return FileError(Code::noSuchFile, QStringLiteral("The file couldn’t be opened because it doesn’t exist."));
    }

    Code code() const noexcept { return m_code; }
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    Code m_code;
    QString m_message;
    std::string m_utf8;
};

} // namespace vesk
