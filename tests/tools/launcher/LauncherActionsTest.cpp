// The launcher's colour picker, display switch, keep-awake notice and Shortcuts tool.
#include "tests/tools/launcher/LauncherFixture.h"

#include "tests/notch/PanelFixture.h"
#include "tests/support/FixtureFiles.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

namespace vesk {
namespace {

// Runs LauncherActions and ShortcutsTool against simulated backends and small shell scripts that
// take the place of real programs. A colour answered by the simulated sampler ends as hex text on
// the clipboard, a keep-awake run ends as a notice on the panel, and a display or Shortcuts run
// ends as a file of arguments which the script leaves beside itself. The test has to wait for that
// file, so recorded() polls for it before reading.
TEST(LauncherColor, WritesEachComponentAsTwoHexDigits)
{
    struct Case {
        platform::screens::SampledColor color;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0, 0}, "#000000"},
        {{1, 1, 1}, "#FFFFFF"},
        {{1, 0, 0}, "#FF0000"},
        {{0.5, 0.5, 0.5}, "#808080"}, // 127.5 rounds away from zero
        {{30 / 255.0, 144 / 255.0, 1}, "#1E90FF"},
        {{1, 0.5019, 0}, "#FF8000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LauncherActions::hex(c.color), QString::fromLatin1(c.text));
    }
}

class LauncherActionsTest : public test::LauncherFixture {};

// The notice after each run of "Keep This Computer Awake", on a desktop that agrees and on one with
// no inhibitor at all, whose refusal says why rather than only "Can sleep".
class KeepAwakeNotice : public test::PanelFixture {
protected:
    void SetUp() override
    {
        // Drops a stored glance choice before the panel is made, so the notice does not depend on
        // a value left in the settings.
        defaults->remove(NotchGlances::glancesKey);
        installPanel();
        // The actions hold the model, which installPanel makes.
        actions = std::make_unique<LauncherActions>(*model, keepAwake, sampler);
    }
    QString noticeAfterRun()
    {
        actions->run(LauncherAction::awake, panel.get());
        settle();
        const auto glance = panel->glances().glance();
        // A missing glance, or one of another kind, turns into readable text, so a failed
        // comparison shows what was wrong instead of reading through a null pointer.
        const auto* notice = glance ? std::get_if<Glance::Notice>(&glance->kind) : nullptr;
        return notice ? notice->text : QStringLiteral("(no notice)");
    }

    platform::power::SimulatedKeepAwake keepAwake;
    platform::screens::SimulatedColorSampler sampler;
    std::unique_ptr<LauncherActions> actions;
};

TEST_F(KeepAwakeNotice, SaysWhetherTheComputerStaysAwakeAndWhyNot)
{
    EXPECT_EQ(noticeAfterRun(), QStringLiteral("Awake"));
    // The second run switches off what the first switched on, so the refusal below is met from the
    // sleeping state.
    EXPECT_EQ(noticeAfterRun(), QStringLiteral("Can sleep"));
    keepAwake.setRefuses(true);
    EXPECT_EQ(noticeAfterRun(), QStringLiteral("This desktop offers no way to keep the computer awake."));
    EXPECT_FALSE(keepAwake.active());
    EXPECT_EQ(noticeAfterRun(), QStringLiteral("This desktop offers no way to keep the computer awake."))
        << "each run asks again";
}

TEST_F(LauncherActionsTest, APickedColorGoesToTheClipboardAndACancelChangesNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    actions->run(LauncherAction::color, nullptr);
    ASSERT_TRUE(sampler.picking());
    sampler.answer(std::nullopt);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

    // The middle value gives 0.5 × 255 = 127.5, which rounds to 128, or 80 in hex.
    actions->run(LauncherAction::color, nullptr);
    sampler.answer(platform::screens::SampledColor{0.5, 0, 1});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#8000FF"));
}

// A program on PATH that writes each argument on a line of `<name>.args` beside itself.
QString recorder(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    // The script writes to a ".part" file and renames it at the end, so whoever sees the ".args"
    // file finds it complete.
    EXPECT_TRUE(test::writeFixture(path,
        "#!/bin/sh\nout=\"$0.args\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\nmv \"$out.part\" "
        "\"$out\"\n",
        true));
    return path;
}

QStringList recorded(const QString& program)
{
    QFile file(program + QStringLiteral(".args"));
    // Waits up to ten seconds with events still handled; a script that did not run gives a marker
    // text rather than an empty list, which could pass for a run without arguments.
    if (!QTest::qWaitFor([&] { return file.exists(); }, 10000) || !file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(never ran)")};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(LauncherActionsTest, TurningTheDisplayOffRunsXsetFromThePath)
{
    const QString bin = test::TestEnvironment::current().makeFolder(QStringLiteral("bin"));
    const QString xset = recorder(bin, QStringLiteral("xset"));
    const QByteArray path = qgetenv("PATH");
    // The test's folder goes first so that its xset wins over an installed one, while the rest of
    // the path stays for the tools the script itself calls.
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    actions->run(LauncherAction::displayOff, nullptr);
    qputenv("PATH", path);
    EXPECT_EQ(recorded(xset), (QStringList{QStringLiteral("dpms"), QStringLiteral("force"), QStringLiteral("off")}));

    // Without the tool nothing happens.
    LauncherActions missing(*model, keepAwake, sampler, bin + QStringLiteral("/no-such-tool"));
    missing.run(LauncherAction::displayOff, nullptr);
}

TEST(ShortcutsTool, ListsLinesAndRunsANameAsOneArgument)
{
    const QString bin = test::TestEnvironment::current().makeFolder(QStringLiteral("bin"));
    const QString tool = bin + QStringLiteral("/shortcuts");
    ASSERT_TRUE(test::writeFixture(tool,
        "#!/bin/sh\nif [ \"$1\" = list ]; then printf ' Padded \\nTwo Words\\n\\n\\377\\n'; echo noise >&2; exit 3; "
        "fi\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\nmv \"$0.part\" \"$0.args\"\n",
        true));
    // Padding is part of a name, the blank line is dropped and the lone byte 377 (octal) becomes
    // the replacement character. The noise on the error stream and the exit status 3 do not spoil
    // the list.
    EXPECT_EQ(ShortcutsTool(tool).names(),
        (QStringList{QStringLiteral(" Padded "), QStringLiteral("Two Words"), QString(QChar(0xFFFD))}));
    ShortcutsTool(tool).run(QStringLiteral("Two Words"));
    // The script writes one line for each argument, so a name split at its space would give three
    // entries here instead of two.
    EXPECT_EQ(recorded(tool), (QStringList{QStringLiteral("run"), QStringLiteral("Two Words")}));

    // The program's own tool has no path: nothing is listed or run.
    EXPECT_TRUE(ShortcutsTool().names().isEmpty());
    EXPECT_TRUE(ShortcutsTool(bin + QStringLiteral("/missing")).names().isEmpty());
    ShortcutsTool().run(QStringLiteral("Two Words"));
}

} // namespace
} // namespace vesk
