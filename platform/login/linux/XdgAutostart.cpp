/*
 * Keeps the login item as a desktop entry file and reads its state back from disk on each call, so
 * changes made elsewhere are noticed. `standard` and `widgetHost` settle the folders, program and
 * texts once; the other methods work from that Place. Registering writes the user's entry.
 * Unregistering removes it and, if a system-wide entry would still start the program, writes a
 * hidden entry over that one. Text written to Exec passes through `quoted` and then
 * `escapedValue`; reading undoes the two in reverse order.
 */
#include "platform/login/linux/XdgAutostart.h"

#include "platform/bundle/InstallTree.h"
#include "platform/login/LoginLog.h"
#include "platform/updates/InstallLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <glib.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace platform::login {

namespace {

constexpr const char* group = "Desktop Entry";

QString failedToAdd(const QString& reason)
{
    return QStringLiteral("Tallowmere could not be set to open at login: %1.").arg(reason);
}

QString failedToRemove(const QString& reason)
{
    return QStringLiteral("Tallowmere could not be kept from opening at login: %1.").arg(reason);
}

// One argument as the Exec key quotes it: whole in double quotes when it holds a reserved character,
// with the four characters that stay special inside them escaped; "%" doubled everywhere.
QString quoted(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString out;
    // An empty argument needs quotes too, or it would disappear when the line is split.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c))
            needsQuotes = true;
        if (c == u'%')
            out += QStringLiteral("%%");
        else if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            // The four characters escaped here are all in `reserved`, so a backslash is added only
            // to text that ends up in quotes.
            out += u'\\';
            out += c;
        } else
            out += c;
    }
    // The path /opt/My App/50% becomes "/opt/My App/50%%", with the quotes included.
    return needsQuotes ? u'"' + out + u'"' : out;
}

// The string escapes of a key file value; they apply on top of the Exec quoting.
QString escapedValue(const QString& value)
{
    // Exec quoting turns /opt/a$b into "/opt/a\$b", and this step then doubles the backslash to
    // give "/opt/a\\$b". Reading the key file removes one level and splitting the command removes
    // the other.
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The program an Exec value starts: "%%" is a percent sign and field codes expand to nothing here,
// then the value splits as the shell would.
std::optional<QString> execProgram(const char* exec)
{
    QByteArray expanded;
    for (const char* c = exec; *c; ++c) {
        if (*c != '%') {
            expanded += *c;
            continue;
        }
        // A doubled percent sign adds one, and the character after any percent sign is skipped.
        // The check for a following character keeps a lone "%" at the end from moving past the
        // terminator.
        if (c[1] == '%')
            expanded += '%';
        if (c[1])
            ++c;
    }
    gchar** argv = nullptr;
    // Splitting fails on an unclosed quote or an empty command, and the entry then names no
    // program.
    if (!g_shell_parse_argv(expanded.constData(), nullptr, &argv, nullptr))
        return std::nullopt;
    std::optional<QString> program;
    if (argv && argv[0])
        program = QString::fromUtf8(argv[0]);
    g_strfreev(argv);
    return program;
}

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

} // namespace

XdgAutostart::XdgAutostart(Place place) : m_place(std::move(place)) {}

XdgAutostart::Place XdgAutostart::standard()
{
    Place place;
    place.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as an empty string, which is not absolute either, so unset and
    // relative values both fall back to ~/.config.
    if (!QDir::isAbsolutePath(place.configHome))
        place.configHome = QDir::homePath() + QStringLiteral("/.config");
    for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            place.configDirs << dir;
    if (place.configDirs.isEmpty())
        place.configDirs << QStringLiteral("/etc/xdg");

    const QString root = bundle::InstallTree::root();
    const auto location = updates::InstallLocation::of(root);
    QString program = location.kind() == updates::InstallLocation::Kind::versioned
        ? location.currentLink() + QStringLiteral("/bin/tallowmere")
        : bundle::InstallTree::mainProgram();
    const QFileInfo file(program);
    // When the check fails `program` stays empty, which makes `status` report notFound and
    // `registerItem` refuse.
    if (file.isFile() && file.isExecutable())
        place.program = program;
    else
        qCInfo(lcLogin) << "The program that would start at login is missing:" << program;
    return place;
}

XdgAutostart::Place XdgAutostart::widgetHost()
{
    Place place = standard();
    const QString program = bundle::InstallTree::widgetHost();
    const QFileInfo file(program);
    // Assigned in both cases, because `standard` may have filled in the main program; left there,
    // a missing widget host would make this entry start the main program.
    place.program = file.isFile() && file.isExecutable() ? std::optional(program) : std::nullopt;
    place.file = QStringLiteral("tallowmere-widgets.desktop");
    place.name = QStringLiteral("Tallowmere Widgets");
    place.comment = QStringLiteral("Show Tallowmere’s widgets on the desktop when you sign in");
    return place;
}

QString XdgAutostart::entryPath() const
{
    return m_place.configHome + QStringLiteral("/autostart/") + m_place.file;
}

QString XdgAutostart::execLine(const QString& program)
{
    return quoted(program) + u' ' + loginArgument;
}

bool XdgAutostart::startsProgram(const QString& path) const
{
    // Only a regular file can be an entry; a pipe in its place would block the read.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads at most 1 MiB (1 << 20 bytes), which bounds the memory an oversized file can take.
    const QByteArray bytes = file.read(1 << 20);
    std::unique_ptr<GKeyFile, KeyFileFree> keys(g_key_file_new());
    if (!g_key_file_load_from_data(keys.get(), bytes.constData(), gsize(bytes.size()), G_KEY_FILE_NONE, nullptr))
        return false;
    // A key that is missing or not a Boolean leaves the entry as it is.
    auto flag = [&](const char* key, bool absent) {
        GError* error = nullptr;
        const gboolean value = g_key_file_get_boolean(keys.get(), group, key, &error);
        if (error) {
            g_error_free(error);
            return absent;
        }
        return bool(value);
    };
    // Either key can switch an entry off: Hidden when true, the GNOME key when false.
    if (flag("Hidden", false) || !flag("X-GNOME-Autostart-enabled", true))
        return false;
    // This call already undoes the key file escapes, so `execProgram` has only the Exec quoting
    // left to handle.
    gchar* exec = g_key_file_get_string(keys.get(), group, "Exec", nullptr);
    if (!exec)
        return false;
    const auto program = execProgram(exec);
    g_free(exec);
    if (!program || !m_place.program)
        return false;
    // Equal paths match without touching the disk. Otherwise both are resolved, so an entry that
    // reaches the same file through a symbolic link counts as well.
    if (*program == *m_place.program)
        return true;
    const QString named = QFileInfo(*program).canonicalFilePath();
    // A path that does not exist resolves to an empty string; without the check, two missing files
    // would be taken for the same program.
    return !named.isEmpty() && named == QFileInfo(*m_place.program).canonicalFilePath();
}

std::optional<QString> XdgAutostart::systemEntry() const
{
    for (const QString& dir : m_place.configDirs) {
        const QString path = dir + QStringLiteral("/autostart/") + m_place.file;
        // The first file found wins even if it is disabled, since it hides those of the same name
        // in later folders.
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

LoginItems::Status XdgAutostart::status() const
{
    if (!m_place.program)
        return Status::notFound;
    // The user's entry, whatever it holds, hides a system one of the same name.
    const QFileInfo own(entryPath());
    // `exists` follows links and is false for a broken one, so the link is tested separately. A
    // broken link still counts as the user's entry and gives notRegistered.
    if (own.exists() || own.isSymLink())
        return startsProgram(own.filePath()) ? Status::enabled : Status::notRegistered;
    const auto system = systemEntry();
    return system && startsProgram(*system) ? Status::enabled : Status::notRegistered;
}

QByteArray XdgAutostart::entry(bool hidden) const
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + escapedValue(m_place.name) + u'\n';
    text += QStringLiteral("Comment=") + escapedValue(m_place.comment) + u'\n';
    // Both callers of `write` have made sure of a program by this point, so the empty fallback
    // only keeps the expression valid.
    text += QStringLiteral("Exec=") + escapedValue(execLine(m_place.program.value_or(QString()))) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    // A hidden entry counts as deleted, which is how it cancels a system entry of the same name.
    text += hidden ? QStringLiteral("Hidden=true\n") : QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

std::optional<QString> XdgAutostart::write(bool hidden) const
{
    std::error_code error;
    // Creates missing parent folders too; a folder that already exists is no error.
    std::filesystem::create_directories(
        QFile::encodeName(m_place.configHome + QStringLiteral("/autostart")).toStdString(), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The data goes to a temporary file that replaces the entry on commit, so a failure leaves the
    // old entry whole. A failed write makes `commit` fail, which is why its result is not checked
    // here.
    file.write(entry(hidden));
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> XdgAutostart::registerItem()
{
    if (!m_place.program)
        return failedToAdd(QStringLiteral("its program file could not be found"));
    // Replaces whatever entry is there, including a hidden one left by `unregisterItem`, so
    // registering again works.
    if (auto failure = write(false)) {
        qCWarning(lcLogin) << "Writing" << entryPath() << "failed:" << *failure;
        return failedToAdd(*failure);
    }
    return std::nullopt;
}

std::optional<QString> XdgAutostart::unregisterItem()
{
    std::error_code error;
    // The user's entry goes first, so a hidden one is left behind only when a system entry calls
    // for it.
    std::filesystem::remove(QFile::encodeName(entryPath()).toStdString(), error);
    // A missing folder or file means there is nothing to remove.
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        qCWarning(lcLogin) << "Removing" << entryPath() << "failed:" << error.message().c_str();
        return failedToRemove(QString::fromLocal8Bit(error.message().c_str()));
    }
    // A system entry would start the program still; an entry of the same name marked hidden overrides it.
    if (const auto system = systemEntry(); system && startsProgram(*system)) {
        // If the override cannot be written, the system entry still starts the program, so the
        // call reports failure although the user's own entry is gone.
        if (auto failure = write(true)) {
            qCWarning(lcLogin) << "Writing the override" << entryPath() << "failed:" << *failure;
            return failedToRemove(*failure);
        }
    }
    return std::nullopt;
}

} // namespace platform::login
