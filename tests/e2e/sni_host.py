#!/usr/bin/python3
"""A StatusNotifierItem panel of the suite's own on the session bus: it owns the watcher's name,
takes item registrations, and as the host logs, one line each, what the items do.

    sni_host.py LOG            run as watcher and host until killed; LOG gets lines
                               "registered SERVICE PATH", "signal SECONDS NAME SERVICE",
                               "dropped SERVICE PATH"; with SNI_HOST_DROPS=N in the environment
                               the first N registrations are dropped half a second after they
                               come, as GNOME's AppIndicator extension drops an item whose setup
                               failed
    sni_host.py tip SERVICE PATH         print the item's tip title
    sni_host.py icon SERVICE PATH OUT [SIZE]    write the item's picture of SIZE (WxH; the
                                         largest without one), offered by name in its icon
                                         theme or as a pixmap, to OUT (PPM, see-through pixels
                                         grey) and print the sizes offered,
                                         smallest first
    sni_host.py menu SERVICE PATH        print the exported menu, an item a line, nested items
                                         indented: "label [toggle state]"
    sni_host.py context-menu SERVICE PATH X Y    ask the item for its menu at X, Y
    sni_host.py click SERVICE PATH LABEL         click the exported menu's item so labelled
"""
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"

# Qt asks the watcher for its interface by introspection, properties included.
INTROSPECTION = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg type="s" direction="out"/></method>
  </interface>
</node>"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, log):
        self.items = []
        self.drops = int(__import__("os").environ.get("SNI_HOST_DROPS", "0"))
        self.log = log
        self.bus = bus
        super().__init__(bus, "/StatusNotifierWatcher")

    def write(self, line):
        self.log.write(line + "\n")
        self.log.flush()

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        path = "/StatusNotifierItem"
        if service.startswith("/"):
            path, service = service, sender
        self.items.append(service + path)
        self.write("registered %s %s" % (service, path))
        self.StatusNotifierItemRegistered(service + path)
        if self.drops > 0:
            self.drops -= 1
            from gi.repository import GLib
            GLib.timeout_add(500, self.drop, service, path)
        for name in ("NewIcon", "NewToolTip", "NewTitle", "NewStatus", "NewMenu"):
            self.bus.add_signal_receiver(
                lambda *args, _name=name, _service=service: self.write(
                    "signal %.3f %s %s" % (time.time(), _name, _service)),
                signal_name=name, dbus_interface=ITEM, bus_name=service)

    def drop(self, service, path):
        self.items.remove(service + path)
        self.write("dropped %s %s" % (service, path))
        self.StatusNotifierItemUnregistered(service)
        return False

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def properties(self):
        return {"RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": dbus.Boolean(True),
                "ProtocolVersion": dbus.Int32(0)}

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties()

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        return INTROSPECTION


def serve(log_name):
    from gi.repository import GLib
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    with open(log_name, "a") as log:
        watcher = Watcher(bus, log)
        name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
        bus.request_name("org.kde.StatusNotifierHost-%d" % __import__("os").getpid())
        watcher.StatusNotifierHostRegistered()
        watcher.write("watching")
        GLib.MainLoop().run()
        del name


def item(service, path):
    return dbus.SessionBus().get_object(service, path)


def get(service, path, name):
    return item(service, path).Get(ITEM, name, dbus_interface=dbus.PROPERTIES_IFACE)


def read_png(name):
    """(width, height, ARGB bytes) of an 8-bit RGBA PNG, not interlaced."""
    import struct
    import zlib
    with open(name, "rb") as png:
        data = png.read()
    width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    if (depth, kind, interlace) != (8, 6, 0):
        sys.exit("%s: not an 8-bit RGBA PNG" % name)
    at, packed = 8, b""
    while at < len(data):
        length, chunk = struct.unpack(">I4s", data[at:at + 8])
        if chunk == b"IDAT":
            packed += data[at + 8:at + 8 + length]
        at += 12 + length
    raw, stride, rows, previous = zlib.decompress(packed), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            up, corner = previous[x], previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))[2]
                row[x] = (row[x] + near) & 255
        rows.append(bytes(row))
        previous = row
    rgba = b"".join(rows)
    argb = bytearray(len(rgba))
    argb[0::4], argb[1::4], argb[2::4], argb[3::4] = rgba[3::4], rgba[0::4], rgba[1::4], rgba[2::4]
    return width, height, bytes(argb)


def named_pictures(service, path):
    """The item's pictures offered by name in its icon theme: (width, height, ARGB bytes) a
    size, read in one go (the item removes a name's files two pictures later)."""
    import glob
    import os
    for _ in range(3):
        name = str(get(service, path, "IconName"))
        theme = str(get(service, path, "IconThemePath"))
        if not name:
            return None
        try:
            files = glob.glob(os.path.join(theme, "hicolor", "*", "apps", name + ".png"))
            return [read_png(file) for file in files]
        except FileNotFoundError:
            continue
    sys.exit("the pictures named by the item keep going before they are read")


def write_icon(service, path, out, size=None):
    pixmaps = named_pictures(service, path)
    if pixmaps is None:
        pixmaps = get(service, path, "IconPixmap")
    pixmaps = sorted(pixmaps, key=lambda p: (int(p[0]), int(p[1])))
    offered = ["%dx%d" % (int(w), int(h)) for w, h, _ in pixmaps]
    print(" ".join(offered))
    if size is None:
        width, height, data = max(pixmaps, key=lambda p: int(p[0]) * int(p[1]))
    elif size in offered:
        width, height, data = pixmaps[offered.index(size)]
    else:
        sys.exit("no pixmap of " + size)
    data = bytes(data)
    with open(out, "w") as ppm:
        ppm.write("P3 %d %d 255\n" % (width, height))
        for i in range(0, len(data), 4):
            a, r, g, b = data[i:i + 4]  # ARGB32 in network byte order
            ppm.write("192 192 192\n" if a < 128 else "%d %d %d\n" % (r, g, b))


def menu_layout(service, path):
    menu = item(service, get(service, path, "Menu"))
    _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"),
                               dbus_interface="com.canonical.dbusmenu")
    return menu, layout


def click(service, path, label):
    menu, layout = menu_layout(service, path)

    def find(node):
        number, props, children = node
        if str(props.get("label", "")) == label:
            return number
        return next((found for found in map(find, children) if found is not None), None)

    number = find(layout)
    if number is None:
        sys.exit("no item labelled " + label)
    menu.Event(number, "clicked", dbus.String("", variant_level=1), dbus.UInt32(0),
               dbus_interface="com.canonical.dbusmenu")


def print_menu(service, path):
    _, layout = menu_layout(service, path)

    def walk(node, depth):
        _, props, children = node
        if depth:
            label = "-" if props.get("type") == "separator" else str(props.get("label", ""))
            state = ""
            if props.get("toggle-type"):
                state = " [on]" if int(props.get("toggle-state", 0)) == 1 else " [off]"
            print("  " * (depth - 1) + label + state)
        for child in children:
            walk(child, depth + 1)

    walk(layout, 0)


def main():
    if len(sys.argv) == 2:
        serve(sys.argv[1])
    elif sys.argv[1] == "tip":
        print(str(get(sys.argv[2], sys.argv[3], "ToolTip")[2]))
    elif sys.argv[1] == "icon":
        write_icon(*sys.argv[2:6])
    elif sys.argv[1] == "menu":
        print_menu(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "click":
        click(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "context-menu":
        item(sys.argv[2], sys.argv[3]).ContextMenu(int(sys.argv[4]), int(sys.argv[5]),
                                                   dbus_interface=ITEM)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
