'''A desktop portal that serves only its Settings interface, for the appearance tests.

Parameters: {"settings": {"<group>": {"<key>": value}}}. Integers are served as uint32, as the
portal serves the colour scheme.
'''

import dbus

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Settings'
MOCK_IFACE = 'org.freedesktop.DBus.Mock'
SYSTEM_BUS = False


def typed(value):
    if isinstance(value, bool):
        return dbus.Boolean(value, variant_level=1)
    if isinstance(value, int):
        return dbus.UInt32(value, variant_level=1)
    if isinstance(value, float):
        return dbus.Double(value, variant_level=1)
    return dbus.String(value, variant_level=1)


def load(mock, parameters):
    mock.portal_settings = {}
    for group, keys in parameters.get('settings', {}).items():
        for key, value in keys.items():
            mock.portal_settings[(group, key)] = typed(value)


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='v')
def Read(self, group, key):
    if (group, key) not in self.portal_settings:
        raise dbus.exceptions.DBusException('no such setting', name='org.freedesktop.portal.Error.NotFound')
    return self.portal_settings[(group, key)]


@dbus.service.method(MOCK_IFACE, in_signature='sss', out_signature='')
def SetSetting(self, group, key, json_value):
    import json
    value = typed(json.loads(json_value))
    self.portal_settings[(group, key)] = value
    self.EmitSignal(MAIN_IFACE, 'SettingChanged', 'ssv', [group, key, value])
