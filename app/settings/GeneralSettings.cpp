/*
 * Builds the General tab as a column of sections and keeps its controls in step with the objects
 * that own the settings. Each build function creates one section's widgets and connects them, and
 * where a section shows state, a sync function copies that state back into the widgets. A click
 * goes to the owner, and the owner's change signal or a direct call then runs the sync. The
 * launcher hot key and the login item work from copies held here, which are refreshed after a
 * change made in this tab. The privacy policy opens as a separate dialog over the window.
 */
#include "app/settings/GeneralSettings.h"

#include "app/notch/QuickPanelController.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsPalette.h"
#include "app/settings/SupportContact.h"
#include "app/shell/AppUpdater.h"
#include "app/shell/VeskLifecycle.h"
#include "app/shell/VeskModel.h"
#include "app/tools/clipboard/ClipboardHistory.h"
#include "app/tools/notices/DownloadWatcher.h"
#include "app/tools/notices/HeadphonesWatcher.h"
#include "app/tools/launcher/LauncherController.h"
#include "app/tools/notices/NotchControls.h"
#include "app/tools/timer/TimerAlert.h"
#include "app/tools/timer/TimerSoundSetting.h"
#include "platform/defaults/Defaults.h"
#include "shared/Module.h"
#include "shared/Json.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

namespace {

using namespace settingsForm;

// Raises only the first letter, so a raw text of "dark" would show as "Dark". The raw text must
// not be empty, because its first character is accessed directly.
QString appearanceTitle(VeskAppearance appearance)
{
    QString raw = rawText(appearance);
    raw[0] = raw[0].toUpper();
    return raw;
}

} // namespace

// The launcher and login states are copied from their owners here, before any widget exists, and
// the first sync shows those copies.
GeneralSettings::GeneralSettings(Owners owners, VeskPrivacyPolicy::Contact contact, QWidget* parent)
    : QWidget(parent),
      m_owners(owners),
      m_contact(std::move(contact)),
      m_launcherHotKey(owners.launcher.hotKeyEnabled()),
      m_launcherFailed(owners.launcher.hotKeyFailed()),
      m_loginStatus(owners.loginItems.status())
{
    setObjectName(QStringLiteral("settings-general"));
    setAutoFillBackground(true);
    followSettingsPalette(*this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settings-general-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the form take the viewport's width; with the horizontal bar off, there is no scrolling
    // to content that is wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the form leave their backgrounds unpainted so the tab's own palette color
    // shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settings-general-form"));
    content->setAutoFillBackground(false);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(20, 14, 20, 20);
    form->setSpacing(6);

    buildLauncher(*form);
    buildNotch(*form);
    buildStartup(*form);
    buildAppearance(*form);
    buildTaskbar(*form);
    buildDesk(*form);
    buildUpdates(*form);
    buildSupport(*form);
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    form->addStretch(1);

    scroll->setWidget(content);
    outer->addWidget(scroll);

    // The sync functions dereference widgets made by the build functions, so they run only after
    // all sections are built. They also hide the lines that do not apply at the start.
    syncLauncher();
    syncNotch();
    syncLogin();
    syncAppearance();
    syncTaskbar();
    syncUpdates();
}

GeneralSettings::~GeneralSettings()
{
    // The dialog's parent is the window rather than this tab, so it would otherwise outlive the
    // tab. Nothing happens when none is open.
    delete m_privacy.data();
}

void GeneralSettings::buildLauncher(QVBoxLayout& form)
{
    auto& rows = section(form, QStringLiteral("Launcher"));
    m_hotKey = toggle(rows, "settings-launcher-hotkey", QStringLiteral("Open with Alt+Space"));
    // Built with the rest and then shown or hidden by `syncLauncher`, depending on whether taking
    // the hot key failed.
    m_hotKeyFailedLine = helpLine(
        rows, QStringLiteral("Another app already uses Alt+Space. The Launcher still opens from the tray menu."));
    m_clipboard = toggle(rows, "settings-clipboard", QStringLiteral("Clipboard history"));

    auto& history = m_owners.launcher.history();
    // The controls here are connected through `clicked`, which a user's click emits but
    // `setChecked` does not. The sync functions can therefore set the switches without writing the
    // value back to the owner.
    connect(m_hotKey, &QAbstractButton::clicked, this, &GeneralSettings::setLauncherHotKey);
    connect(m_clipboard, &QAbstractButton::clicked, &history, &ClipboardHistory::setEnabled);
    // Only the clipboard switch follows its owner; the hot-key switch shows the tab's copy.
    connect(&history, &ClipboardHistory::enabledChanged, this, &GeneralSettings::syncLauncher);
}

void GeneralSettings::buildNotch(QVBoxLayout& form)
{
    auto& rows = section(form, QStringLiteral("Notch"));
    m_notchControls = toggle(rows, "settings-notch-controls", QStringLiteral("Volume and brightness keys"));
    helpLine(rows, QStringLiteral("Shows the change in the notch instead of the desktop’s own overlay."));
    // This row is visible only while the controls report that they need access.
    m_needsAccess = labelledRow(rows, QStringLiteral("Another program is using these keys"));
    m_needsAccess->setObjectName(QStringLiteral("settings-notch-access"));
    m_downloads = toggle(rows, "settings-downloads", QStringLiteral("Finished downloads"));
    m_headphones = toggle(rows, "settings-headphones", QStringLiteral("Headphones and battery"));
    helpLine(rows, QStringLiteral("Says when Bluetooth headphones connect, with their battery."));
    m_timerSound = toggle(rows, "settings-timer-sound", QStringLiteral("Sound when a timer ends"));

    auto& controls = m_owners.notchControls;
    connect(m_notchControls, &QAbstractButton::clicked, &controls, &NotchControls::setWanted);
    connect(m_downloads, &QAbstractButton::clicked, &m_owners.downloads, &DownloadWatcher::setEnabled);
    connect(m_headphones, &QAbstractButton::clicked, &m_owners.headphones, &HeadphonesWatcher::setEnabled);
    // The switch is written and read through the model's timer alert, while the change signal
    // below comes from its timer sound setting.
    connect(m_timerSound, &QAbstractButton::clicked, this,
        [this](bool on) { m_owners.model.timerAlert().setPlaysSound(on); });
    // All five signals lead to the same function, which reads every switch of the section again,
    // so it does not matter which owner changed.
    connect(&controls, &NotchControls::wantedChanged, this, &GeneralSettings::syncNotch);
    connect(&controls, &NotchControls::needsAccessChanged, this, &GeneralSettings::syncNotch);
    connect(&m_owners.downloads, &DownloadWatcher::enabledChanged, this, &GeneralSettings::syncNotch);
    connect(&m_owners.headphones, &HeadphonesWatcher::enabledChanged, this, &GeneralSettings::syncNotch);
    connect(&m_owners.model.timerSound(), &TimerSoundSetting::onChanged, this, &GeneralSettings::syncNotch);
}

void GeneralSettings::buildStartup(QVBoxLayout& form)
{
    auto& rows = section(form, QStringLiteral("Startup"));
    m_login = toggle(rows, "settings-login", QStringLiteral("Open at Login"));
    helpLine(rows, QStringLiteral("Start with the notch when you sign in. Live Music also appears if enabled."));
    m_approval = labelledRow(rows, QStringLiteral("Approval required"));
    m_approval->setObjectName(QStringLiteral("settings-login-approval"));
    // Starts without text; `syncLogin` fills it in and shows it when a registration or its removal
    // fails.
    m_loginErrorLine = helpLine(rows, QString());
    m_loginErrorLine->setObjectName(QStringLiteral("settings-login-error"));
    // No change signal is connected for the login item. The switch is updated after a click here
    // or when `refreshLoginStatus` is called.
    connect(m_login, &QAbstractButton::clicked, this, &GeneralSettings::setOpensAtLogin);
}

void GeneralSettings::buildAppearance(QVBoxLayout& form)
{
    auto& rows = section(form, QStringLiteral("Appearance"));
    m_appearance = picker(rows, "settings-appearance", QStringLiteral("App appearance"));
    // Each entry carries its enum value as an int, so a choice is read and found by value and the
    // order of the entries can change freely.
    for (const auto appearance : {VeskAppearance::system, VeskAppearance::light, VeskAppearance::dark})
        m_appearance->addItem(appearanceTitle(appearance), QVariant::fromValue(int(appearance)));
    m_finish = picker(rows, "settings-finish", QStringLiteral("Instrument finish"));
    for (const auto finish : {VeskFinish::graphite, VeskFinish::monochrome})
        m_finish->addItem(title(finish), QVariant::fromValue(int(finish)));

    auto& model = m_owners.model;
    // `activated` comes only from the user's choice, not from `setCurrentIndex`, so
    // `syncAppearance` cannot set off another write.
    connect(m_appearance, &QComboBox::activated, this, [this](int index) {
        const auto chosen = VeskAppearance(m_appearance->itemData(index).toInt());
        // The dashboard reads the key itself, so it is written before the model hears of the choice.
        m_owners.defaults.setText(VeskModel::appearanceKey, rawText(chosen));
        m_owners.model.setAppearance(chosen);
        // Shows what the model now holds, even if it sent no change signal.
        syncAppearance();
    });
    connect(m_finish, &QComboBox::activated, this, [this](int index) {
        m_owners.model.setFinish(VeskFinish(m_finish->itemData(index).toInt()));
        syncAppearance();
    });
    connect(&model, &VeskModel::appearanceChanged, this, &GeneralSettings::syncAppearance);
    connect(&model, &VeskModel::finishChanged, this, &GeneralSettings::syncAppearance);
}

void GeneralSettings::buildTaskbar(QVBoxLayout& form)
{
    auto& rows = section(form, QStringLiteral("Taskbar"));
    m_keepInTaskbar = toggle(rows, "settings-keep-in-dock", QStringLiteral("Keep in taskbar after closing"));
    // The defaults are the only holder of this value: the click writes the key, and the change
    // signal brings the switch up to date, also when the key is written elsewhere.
    connect(m_keepInTaskbar, &QAbstractButton::clicked, this,
        [this](bool on) { m_owners.defaults.setBoolean(VeskLifecycle::keepInDockKey, on); });
    // The signal carries the key that changed, so changes to other keys are passed over.
    connect(&m_owners.defaults, &platform::defaults::Defaults::changed, this, [this](const QString& key) {
        if (key == VeskLifecycle::keepInDockKey)
            syncTaskbar();
    });
}

void GeneralSettings::buildDesk(QVBoxLayout& form)
{
    auto& rows = section(form, QStringLiteral("Your desk"));
    auto* open = new ControlButton(QStringLiteral("Open My Desk"));
    open->setObjectName(QStringLiteral("settings-open-desk"));
    auto* line = new QHBoxLayout;
    line->addWidget(open);
    line->addStretch(1);
    rows.addLayout(line);
    helpLine(rows,
        QStringLiteral(
            "Select an item in My Desk to change its size, position or behavior. Add something new from the Library."));
    helpLine(rows,
        QStringLiteral(
            "Live Music stays on the desktop when you quit Tallowmere. Use × on the player or My Desk to remove it."));
    // Opens the quick panel at its overview module; this section holds no state and needs no sync.
    connect(open, &QAbstractButton::clicked, this, [this] { m_owners.quickPanel.open(Module::overview); });
}

void GeneralSettings::buildUpdates(QVBoxLayout& form)
{
    auto& rows = section(form, QStringLiteral("Updates"));
    auto& updater = m_owners.updater;
    m_update = new ControlButton;
    m_update->setObjectName(QStringLiteral("settings-update"));
    m_update->setSmall(true);
    auto* versionRow = labelledRow(rows, QStringLiteral("Version ") + updater.version(), m_update);
    // The label is found by type within the row, as `labelledRow` returns the row and not its
    // label. The object name is given only afterwards.
    m_version = versionRow->findChild<QLabel*>();
    m_version->setObjectName(QStringLiteral("settings-version"));
    m_checksDaily = toggle(rows, "settings-update-daily", QStringLiteral("Check for updates every day"));
    m_installs = toggle(rows, "settings-update-install", QStringLiteral("Install updates when Tallowmere quits"));
    m_noFeedLine = helpLine(rows, QStringLiteral("This build does not check for updates."));
    m_noFeedLine->setObjectName(QStringLiteral("settings-update-no-feed"));

    connect(m_update, &QAbstractButton::clicked, &updater, &AppUpdater::check);
    // The updater may keep its value (before it starts); the switches show what it holds.
    connect(m_checksDaily, &QAbstractButton::clicked, this, [this](bool on) {
        m_owners.updater.setChecksDaily(on);
        syncUpdates();
    });
    connect(m_installs, &QAbstractButton::clicked, this, [this](bool on) {
        m_owners.updater.setInstallsAutomatically(on);
        syncUpdates();
    });
    connect(&updater, &AppUpdater::availableChanged, this, &GeneralSettings::syncUpdates);
    connect(&updater, &AppUpdater::checksDailyChanged, this, &GeneralSettings::syncUpdates);
    connect(&updater, &AppUpdater::installsAutomaticallyChanged, this, &GeneralSettings::syncUpdates);
}

void GeneralSettings::buildSupport(QVBoxLayout& form)
{
    auto& rows = section(form, QStringLiteral("Support"));
    auto* privacy = new ControlButton(QStringLiteral("Privacy Policy"));
    privacy->setObjectName(QStringLiteral("settings-privacy-policy"));
    auto* line = new QHBoxLayout;
    line->addWidget(privacy);
    line->addStretch(1);
    rows.addLayout(line);
    connect(privacy, &QAbstractButton::clicked, this, [this] { setShowsPrivacyPolicy(true); });

    // The link needs an address to write to; a build without one shows none.
    const QUrl mail = SupportContact::mailLink(SupportContact::address());
    if (mail.isValid()) {
        // The address is escaped because it sits inside a quoted HTML attribute, where a quote or
        // an ampersand in the link would be read as markup.
        auto* link =
            new QLabel(QStringLiteral("<a href=\"%1\">Email support</a>").arg(mail.toString().toHtmlEscaped()));
        link->setObjectName(QStringLiteral("settings-email-support"));
        link->setFont(Fonts::font(13));
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // The label does not open links by itself, so the click is handed to the desktop here. The
        // URL is captured by value because it is a local of this function.
        connect(link, &QLabel::linkActivated, this, [mail] { QDesktopServices::openUrl(mail); });
        rows.addWidget(link);
    }
}

void GeneralSettings::syncLauncher()
{
    // Shows the copy kept by the tab, so the switch stays where the user put it even when the hot
    // key could not be taken; the line below then explains why.
    m_hotKey->setChecked(m_launcherHotKey);
    m_hotKeyFailedLine->setVisible(m_launcherFailed);
    m_clipboard->setChecked(m_owners.launcher.history().enabled());
}

void GeneralSettings::syncNotch()
{
    const auto& controls = m_owners.notchControls;
    m_notchControls->setChecked(controls.wanted());
    m_needsAccess->setVisible(controls.needsAccess());
    m_downloads->setChecked(m_owners.downloads.enabled());
    m_headphones->setChecked(m_owners.headphones.enabled());
    m_timerSound->setChecked(m_owners.model.timerAlert().playsSound());
}

void GeneralSettings::syncLogin()
{
    // A registration waiting for approval counts as on: with `requiresApproval` the switch is
    // checked and the approval row is visible, with `enabled` the switch is checked and the row
    // hidden.
    m_login->setChecked(m_loginStatus == LoginStatus::enabled || m_loginStatus == LoginStatus::requiresApproval);
    m_approval->setVisible(m_loginStatus == LoginStatus::requiresApproval);
    m_loginErrorLine->setText(m_loginError.value_or(QString()));
    m_loginErrorLine->setVisible(m_loginError.has_value());
}

void GeneralSettings::syncAppearance()
{
    // A value without an entry gives index -1, which leaves the picker with nothing selected.
    m_appearance->setCurrentIndex(m_appearance->findData(int(m_owners.model.appearance())));
    m_finish->setCurrentIndex(m_finish->findData(int(m_owners.model.finish())));
}

void GeneralSettings::syncTaskbar()
{
    // A key that was never written reads as off.
    m_keepInTaskbar->setChecked(m_owners.defaults.boolean(VeskLifecycle::keepInDockKey).value_or(false));
}

void GeneralSettings::syncUpdates()
{
    const auto& updater = m_owners.updater;
    m_update->setText(updater.menuTitle());
    // Without a feed the switches would store choices that nothing ever acts on.
    const bool feed = updater.hasFeed();
    m_checksDaily->setChecked(feed && updater.checksDaily());
    m_checksDaily->setEnabled(feed);
    m_installs->setChecked(feed && updater.installsAutomatically());
    // Installing depends on the daily check. With a feed, daily checks off and installs on, the
    // install switch shows checked but cannot be clicked until daily checks are turned on again.
    m_installs->setEnabled(feed && updater.checksDaily());
    m_noFeedLine->setVisible(!feed);
}

void GeneralSettings::setLauncherHotKey(bool on)
{
    m_launcherHotKey = on;
    // The failure state is read only after this call, since the attempt to take the hot key
    // decides it.
    m_owners.launcher.setHotKeyEnabled(on);
    m_launcherFailed = m_owners.launcher.hotKeyFailed();
    syncLauncher();
}

// Reads the status again for changes made outside this tab. An error from the last click stays
// shown, as only `setOpensAtLogin` clears it.
void GeneralSettings::refreshLoginStatus()
{
    m_loginStatus = m_owners.loginItems.status();
    syncLogin();
}

void GeneralSettings::setOpensAtLogin(bool on)
{
    auto& items = m_owners.loginItems;
    // Clears the previous attempt's error first, so a success leaves no old text on screen.
    m_loginError.reset();
    const auto failure = on ? items.registerItem() : items.unregisterItem();
    // A registration the desktop holds for the user's approval is no failure to report.
    if (failure && !(on && items.status() == LoginStatus::requiresApproval))
        m_loginError = *failure;
    // Read back after the attempt, so the switch shows the actual registration and not the click:
    // if registering fails and the status is still off, the switch goes back to off.
    m_loginStatus = items.status();
    syncLogin();
}

void GeneralSettings::setShowsPrivacyPolicy(bool shows)
{
    // Asking for the state already shown does nothing, so a second request neither opens another
    // dialog nor emits the signal.
    if (shows == showsPrivacyPolicy())
        return;
    if (!shows) {
        // Rejecting the dialog emits `finished`, and the handler below clears the pointer and
        // reports the change. Emitting here too would report it twice.
        m_privacy->reject();
        return;
    }
    m_privacy = new VeskPrivacyPolicy(m_contact, m_visibleHeight, window());
    // Any way the sheet closes leaves the state false.
    connect(m_privacy, &QDialog::finished, this, [this] {
        // Deleted later rather than at once, because the dialog is still in the middle of emitting
        // this signal.
        if (m_privacy)
            m_privacy->deleteLater();
        // Cleared before the signal, so that whoever listens already finds the policy closed.
        m_privacy = nullptr;
        emit showsPrivacyPolicyChanged();
    });
    // `open` returns at once and does not wait for the dialog to close, so the signal below
    // reports the opening; the closing is reported by the handler above.
    m_privacy->open();
    emit showsPrivacyPolicyChanged();
}

} // namespace vesk
